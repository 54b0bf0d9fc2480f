#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class DataServices;
class ImportPreview;

// A value the import refuses: the preview's row and column, the value as the sheet gives it and
// why it cannot be imported.
struct ImportIssue
{
    int row = 0;
    int column = 0;
    QString value;
    QString reason;
};

struct ImportCheckResult
{
    QList<ImportIssue> issues;
    // Rows of the asset table left without both code and name: they would be removed right after
    // the import, so they are not written.
    QList<int> blankRows;
    bool cancelled = false;
};

// Every check made before anything is written: each value converts to its column's type; for
// assets, a row with a code or a name has a name and years of use other than 0 where given, and
// no code repeats one in the sheet or in the register. Codes compare as the register's unique
// code key compares them.
namespace ImportCheck {

// Whether table is the asset table, whose rows get the asset card's rules.
bool IsAssetTable(const QString& table);
// The code keys of the register's assets; ok false after a database failure (not shown).
QSet<QString> RegisterCodeKeys(DataServices& dm, bool* ok);
// progress(done, total) returns false to stop (the result is then marked cancelled).
ImportCheckResult Run(const ImportPreview& preview, bool assets, const QSet<QString>& registerKeys,
    const std::function<bool(int, int)>& progress = {});

} // namespace ImportCheck
