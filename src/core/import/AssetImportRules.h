#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class ImportPreview;

// What an import into the asset table does beyond converting each value to its column's type,
// as the asset card would do it: the columns with a conversion of their own, the checks of one
// row, the residual value, and the columns every written row is stamped with. The checks and the
// writer both take them from here, so what is checked is what is written.
namespace AssetImportRules {

// What a column of the asset table means to the conversion of its values.
enum class Role : quint8 {
    Plain,
    Category, // a category the tree holds, written as its stored path
    UseYears // no years of use given: the card's default
};
Role RoleOf(const QString& field);
// The years of use a row gets when the sheet gives none: the asset card's default.
int DefaultUseYears();

// Where the rules find their columns among a preview's fields; -1 for one not imported.
struct Columns
{
    int code = -1;
    int name = -1;
    int useYears = -1;
    int type = -1;
    int originValue = -1;
    int rate = -1;
    int endValue = -1;
};
Columns Find(const ImportPreview& preview);

// A row with neither code nor name: removed by the import's clean-up, so it is not written.
bool IsBlank(const QString& code, const QString& name);
// The checks of one row that is not blank, each refusal given to issue(column, reason): a name,
// and years of use other than 0 where given (years -1: none given).
void CheckRow(const Columns& at, const QString& name, int years,
    const std::function<void(int column, const QString& reason)>& issue);

// The residual value column, written whether or not the sheet gives it.
QString EndValueField();
// The residual value of a row from its origin value and residual rate, when the sheet gives a
// rate and no residual value; null otherwise.
QVariant ResidualValue(const QVariant& origin, const QVariant& rate);

// The columns every asset row is stamped with, after the imported ones: the code key, the day
// of the entry, the operator and not disposed.
const QStringList& StampColumns();
// Writes the stamp values of a row with code into values, from index at on.
void Stamp(
    QVariantList& values, qsizetype at, const QString& code, const QDate& today, const QString& operName);

} // namespace AssetImportRules
