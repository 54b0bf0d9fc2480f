#include "ReportJob.h"

#include "DataSource.h"
#include "HostServices.h"
#include "TemplateXml.h"
#include "TfrmReportPreview.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString folderOf(const ReportJob& job)
{
    return job.folder.isEmpty() ? ReportFolder() : job.folder;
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

void showPreview(
    QWidget* parent, const ReportJob& job, const ReportTemplate& report, const QStringList& notes)
{
    TfrmReportPreview form(report, job, folderOf(job), parent);
    form.addNotes(notes);
    HostServices::instance().runDialog(&form);
}

} // namespace

QString ReportFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Qr"));
}

void PreviewReport(QWidget* parent, const ReportJob& job)
{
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
    ShowMess(QStringLiteral("报表设计器尚未提供，将以预览方式打开该报表。"), MessInfo);
    showPreview(parent, job, report, notes);
}
