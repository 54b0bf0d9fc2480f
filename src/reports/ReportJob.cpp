#include "ReportJob.h"

#include "AppPaths.h"
#include "DataSource.h"
#include "HostServices.h"
#include "TemplateXml.h"
#include "TfrmReportDesigner.h"
#include "TfrmReportPreview.h"

#include <QDir>

namespace {

// The folder the job's template is read from: the operator's edited copy when there is one.
QString folderOf(const ReportJob& job)
{
    return job.folder.isEmpty() ? AppPaths::current().reportFolderFor(job.templateName) : job.folder;
}

// Where the designer saves: the shipped folder is not the operator's to write once installed.
QString saveFolderOf(const ReportJob& job)
{
    return job.folder.isEmpty() ? AppPaths::current().userReportFolder() : job.folder;
}

// The template of the job; false (after saying why) when its file cannot be used.
bool loadTemplate(const ReportJob& job, ReportTemplate* report, QStringList* notes)
{
    QString error;
    if (TemplateXml::load(folderOf(job), job.templateName, report, &error, notes))
        return true;
    ShowMess(error, MessError);
    return false;
}

void showPreview(QWidget* parent, const ReportJob& job, ReportTemplate report, const QStringList& notes)
{
    TfrmReportPreview form(report, job, folderOf(job), parent);
    form.addNotes(notes);
    HostServices::instance().runDialog(&form);
}

} // namespace

QString ReportFolder()
{
    return AppPaths::current().shippedReportFolder();
}

void PreviewReport(QWidget* parent, const ReportJob& job)
{
    // Without a "frxDM" source, or when first() returns false, nothing opens and no message
    // appears. The test comes before loading, so template errors are not reported then either.
    if (job.requireRows) {
        DataSource* rows = job.sources.value(QStringLiteral("frxDM"));
        if (!rows || !rows->first())
            return;
    }
    ReportTemplate report;
    QStringList notes;
    if (loadTemplate(job, &report, &notes))
        showPreview(parent, job, report, notes);
}

void DesignReport(QWidget* parent, const ReportJob& job)
{
    ReportTemplate report;
    QStringList notes;
    if (!loadTemplate(job, &report, &notes))
        return;
    if (!job.keepVariables)
        report.useFormVariables();
    TfrmReportDesigner form(report, job, TemplateXml::pathFor(saveFolderOf(job), job.templateName), parent);
    if (!notes.isEmpty())
        ShowMess(notes.join(QLatin1Char('\n')), MessInfo);
    HostServices::instance().runDialog(&form);
}
