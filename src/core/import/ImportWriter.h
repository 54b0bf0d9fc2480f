#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class DataServices;
class ImportPreview;
struct ImportCheckResult;

struct ImportCommitResult
{
    bool ok = false;
    bool cancelled = false;
    int inserted = 0;
    QString error; // why the database refused, for the operator
};

// Writes the preview's rows into the target table: the values converted as the checks converted
// them, in batches of prepared multi-row inserts, every value bound. Asset rows are written as the
// asset card writes them (the code key, the operator and the day of the entry, not disposed, the
// residual value from the residual rate where the sheet gives a rate and no residual value), and
// rows without code and name are left out. Then, in the same transaction, the import's clean-up:
// rows without code and name removed, missing card links (F_mainID) set and missing residual
// values set to 0. A failure or a cancel leaves the table exactly as it was.
namespace ImportWriter {

// progress(rowsWritten, rowsTotal) returns false to cancel. Run the checks first: a value that
// does not convert refuses the whole import. checked, the checks' result for this preview, saves
// converting every value again when the preview has not changed since; the categories are looked
// up again in the writing transaction either way, so one deleted meanwhile refuses the import.
// newCategories (ImportCategories::NewPath paths the tree lacks) are added first, in the same
// transaction: they exist afterwards exactly when the rows do.
ImportCommitResult Commit(DataServices& dm, const QString& table, const ImportPreview& preview,
    const QString& operName, const QDate& today, const std::function<bool(int, int)>& progress = {},
    const ImportCheckResult* checked = nullptr, const QStringList& newCategories = {});

// The clean-up statements, in their order, as the dialect-neutral text the data services take.
const QStringList& CleanupStatements();

} // namespace ImportWriter
