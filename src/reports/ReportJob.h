#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class DataSource;
class QWidget;

// What an operation hands the report engine: a template by name and the sources and variables
// it is filled from.
struct ReportJob
{
    QString templateName; // name in the folder Qr, without extension
    QHash<QString, DataSource*> sources; // "frxDM", "frxMain", "frxDetail1".. (not owned)
    std::function<QVariant(const QString&)> variables; // "sCurKHname", "memoDate"; may be empty
    bool requireRows = true; // PreviewReport does nothing when frxDM has no rows
    // Empty: the operator's edited copy of the template, else the shipped one; the designer saves
    // into the operator's folder (the same folder when the program runs beside its files).
    QString folder;
    bool keepVariables = false; // DesignReport leaves the template's variables as they are
    // Texts for named text objects (a voucher's "memBGDate"…), shown exactly as given: nothing
    // in them is read as an expression. A template without one of the objects prints all the same.
    // The preview hands them to its document (ReportDocument::setText), as the command-line
    // renderer does, so the template itself is left as its file says.
    QHash<QString, QString> texts;
};

// The folder of the shipped templates: "Qr" beside the program, or under the installed share
// folder.
QString ReportFolder();

// Shows the report in the preview window (modal), freshly laid out. Does nothing when rows are
// required and "frxDM" has none; a damaged template file opens nothing and says which file and
// why; a missing one gives an empty report.
void PreviewReport(QWidget* parent, const ReportJob& job);

// Opens the template in the designer (modal) with the form variables "sCurKHname" and "memoDate"
// in place of its own (unless the job keeps them) and the job's sources bound. No check for rows.
// A missing file starts an empty A4 portrait page with 10 mm margins; a damaged one opens
// nothing and says which file and why, so it is never overwritten by an empty one.
void DesignReport(QWidget* parent, const ReportJob& job);
