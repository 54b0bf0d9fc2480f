#pragma once

#include "AssetImportRules.h"
#include "ImportCategories.h"
#include "ImportConversion.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

class DataServices;
class ImportPreview;
struct ImportField;
struct SheetCell;

// A value the import refuses: the preview's row and column, the value as the sheet gives it and
// why it cannot be imported.
struct ImportIssue
{
    int row = 0;
    int column = 0;
    QString value;
    QString reason;
    bool missingCategory = false; // a category the tree lacks: adding it would clear the issue
};

struct ImportCheckResult
{
    QList<ImportIssue> issues;
    // Rows of the asset table left without both code and name: they would be removed right after
    // the import, so they are not written.
    QList<int> blankRows;
    bool cancelled = false;
    // With no issue: every row's converted values, row by row, as the writer stores them, for the
    // preview as it was at revision (a later edit makes them stale).
    QList<QVariant> values;
    int revision = -1;
    // The paths of the categories the sheet names and the tree lacks (ImportCategories::NewPath),
    // each once, in the order met.
    QStringList missingCategories;

    // Whether every issue is a missing category: adding missingCategories clears them all.
    bool onlyMissingCategories() const;
};

// What the register holds that the checks compare with.
struct ImportRegister
{
    QSet<QString> codeKeys; // the register's assets' code keys
    ImportCategories categories;
};

// Converts a preview's cells to the values written: the type's conversion and, for assets, the
// asset card's rules for single fields (the category a stored one, written as its stored path;
// no years of use given: the card's default).
class ImportFieldConverter
{
public:
    // categories may be null for a table other than the assets.
    ImportFieldConverter(const QList<ImportField>& fields, bool assets, const ImportCategories* categories);
    ImportConversion::Result convert(const SheetCell& cell, int column) const;

private:
    using Role = AssetImportRules::Role;
    QList<ImportField> m_fields;
    QList<Role> m_roles;
    const ImportCategories* m_categories = nullptr;
};

// Every check made before anything is written: each value converts to its column's type; for
// assets, a row with a code or a name has a name and years of use other than 0 where given, a
// category the tree holds, and no code repeats one in the sheet or in the register. Codes compare as the
// register's unique code key compares them.
namespace ImportCheck {

// Whether table is the asset table, whose rows get the asset card's rules.
bool IsAssetTable(const QString& table);
// The code keys of the register's assets; ok false after a database failure (not shown).
QSet<QString> RegisterCodeKeys(DataServices& dm, bool* ok);
// The code keys and the categories; ok false after a database failure (not shown).
ImportRegister LoadRegister(DataServices& dm, bool* ok);
// The years of use a row gets when the sheet gives none: the asset card's default.
int DefaultUseYears();
// The register's categories with the missing ones of a check added, for checking again before
// an import that adds them.
ImportRegister WithCategories(ImportRegister known, const QStringList& paths);
// progress(done, total) returns false to stop (the result is then marked cancelled).
ImportCheckResult Run(const ImportPreview& preview, bool assets, const ImportRegister& known,
    const std::function<bool(int, int)>& progress = {});

} // namespace ImportCheck
