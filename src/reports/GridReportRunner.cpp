/*
 * Turns a grid into a report job and opens it for preview or design, or lays the grid itself out
 * as a report and previews that. The template methods all pass through run, which exposes the
 * grid's rows as the source frxDM. The jobs hold pointers to row sources, which must stay alive
 * while a report is open.
 */
#include "GridReportRunner.h"

#include "DataGrid.h"
#include "GridPrint.h"
#include "HostServices.h"
#include "ReportJob.h"
#include "RowSourceCursor.h"
#include "TfrmReportPreview.h"

#include <optional>

void GridReportRunner::preview(const QString& templateName, DataGrid* source, const Variables& variables)
{
    run(false, templateName, source, variables);
}

void GridReportRunner::previewWithTexts(const QString& templateName, DataGrid* source,
    const Variables& variables, const QHash<QString, QString>& texts)
{
    run(false, templateName, source, variables, texts);
}

void GridReportRunner::design(const QString& templateName, DataGrid* source, const Variables& variables)
{
    run(true, templateName, source, variables);
}

void GridReportRunner::run(bool design, const QString& templateName, DataGrid* source,
    const Variables& variables, const QHash<QString, QString>& texts)
{
    // A missing, closed or model-less grid gives null; the job then runs without the frxDM source
    // but keeps its variables and texts.
    RowSource* rows = source && source->isOpen() && source->model() ? source->model()->rows() : nullptr;
    // Declared before the job and outside the block below, because the job stores a pointer to the
    // cursor and both must last until the report call returns.
    std::optional<RowSourceCursor> cursor;
    ReportJob job;
    job.templateName = templateName;
    job.folder = m_folder;
    job.variables = variables;
    job.texts = texts;
    if (rows) {
        cursor.emplace(rows);
        job.sources.insert(QStringLiteral("frxDM"), &*cursor);
    }
    QWidget* parent = source ? source->window() : nullptr;
    if (design)
        DesignReport(parent, job);
    else
        PreviewReport(parent, job);
}

void GridReportRunner::printGrid(GridPrint& job)
{
    const GridPrintTemplate::Result fitted = job.layout();
    ReportJob report;
    report.templateName = job.title();
    report.requireRows = false;
    report.sources.insert(GridPrintTemplate::sourceName(), job.source());
    report.texts = fitted.texts;
    TfrmReportPreview form(fitted.report, report, QString(), job.grid()->window());
    form.setDesignAllowed(false);
    // New paper is fitted as the first was, but keeps the orientation the operator chose.
    form.setRefit([&job](ReportTemplate* paper, QString* why) {
        const GridPrintTemplate::Result refitted
            = job.layout(*paper, GridPrintTemplate::Orientation::AsGiven);
        if (!refitted.fits) {
            *why = refitted.problem;
            return false;
        }
        *paper = refitted.report;
        return true;
    });
    // A first layout that does not fit is still shown, with the problem as a note.
    if (!fitted.fits)
        form.addNotes({fitted.problem});
    HostServices::instance().runDialog(&form);
}
