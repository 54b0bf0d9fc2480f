#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class DataGrid;
class GridPrint;

// The report engine as the list forms see it: preview and design of a template fed from a list's
// result. The application installs one implementation at start-up; until then there is none and
// the forms keep their print and design commands disabled rather than pretend to print.
class ReportRunner
{
public:
    // Answers the engine's request for a report variable by name ("memoDate", "sCurKHname"); an
    // invalid QVariant for a name the form does not answer.
    using Variables = std::function<QVariant(const QString& name)>;

    virtual ~ReportRunner() = default;

    // Shows the preview of the template (a name from the folder "Qr", without extension) with
    // "frxDM" bound to the rows of source in their current order, every field of its statement
    // readable. Callers only ask for it when source has rows.
    virtual void preview(const QString& templateName, DataGrid* source, const Variables& variables) = 0;
    // The same, with texts for named text objects of the template (a date line a form words
    // itself), shown exactly as given. A runner that places no texts shows the template's own.
    virtual void previewWithTexts(const QString& templateName, DataGrid* source, const Variables& variables,
        const QHash<QString, QString>& texts)
    {
        Q_UNUSED(texts)
        preview(templateName, source, variables);
    }
    // Opens the designer on the template, bound the same way; source may be empty.
    virtual void design(const QString& templateName, DataGrid* source, const Variables& variables) = 0;

    // Shows the grid print in the report preview (print, export, page setup).
    virtual void printGrid(GridPrint& job) { Q_UNUSED(job) }

    // The installed runner; null while none is.
    static ReportRunner* instance();
    // Installs a runner (not owned); nullptr removes it. Returns the previous one.
    static ReportRunner* install(ReportRunner* runner);
};
