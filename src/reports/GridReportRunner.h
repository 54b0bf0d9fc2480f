#pragma once

#include "ReportRunner.h"

#include <QString>

// The report engine behind the list forms: "frxDM" is the grid's rows in its current order with
// every field of its statement, the variables the form's answers.
class GridReportRunner : public ReportRunner
{
public:
    // folder: where the templates are; empty for ReportFolder().
    explicit GridReportRunner(const QString& folder = {})
        : m_folder(folder)
    {
    }

    void preview(const QString& templateName, DataGrid* source, const Variables& variables) override;
    void previewWithTexts(const QString& templateName, DataGrid* source, const Variables& variables,
        const QHash<QString, QString>& texts) override;
    void design(const QString& templateName, DataGrid* source, const Variables& variables) override;
    void printGrid(GridPrint& job) override;

private:
    void run(bool design, const QString& templateName, DataGrid* source, const Variables& variables,
        const QHash<QString, QString>& texts = {});

    QString m_folder;
};
