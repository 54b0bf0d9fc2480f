/*
 * Packs a grid's rows and the form's variables into a ReportJob and opens it in the preview or the
 * designer; the public methods differ just in what they pass to run. Without a grid that is open
 * and has a model, the job carries no "frxDM" source.
 */
#include "GridReportRunner.h"

#include "DataGrid.h"
#include "ReportJob.h"
#include "RowSourceCursor.h"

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
    RowSource* rows = source && source->isOpen() && source->model() ? source->model()->rows() : nullptr;
    // The job holds a pointer to this cursor, so it must stay in scope until the report call below
    // returns.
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
