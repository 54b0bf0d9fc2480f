#pragma once

#include "Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

class DataServices;

// One importable column of a target table, as the mapping table cfg_import describes it.
struct ImportField
{
    QString field; // the table's column (S_Field)
    QString caption; // its name in the program (F_FieldName)
    QString source; // the spreadsheet column feeding it (F_Field); empty: not imported
    ColumnType type = ColumnType::Text;
    int length = 0;
};

namespace ImportMapping {

// The offered columns of table (F_iFlag = 1) in the order of the table's own columns, typed by the
// schema; mapping rows naming no column of the table are left out. ok is false after a database
// failure (already shown).
QList<ImportField> Load(DataServices& dm, const QString& table, bool* ok = nullptr);
// For every field whose source is empty or names no heading: the heading equal to its caption or
// its column name (blanks and case aside), when there is one; else the source is cleared.
void Preselect(QList<ImportField>& fields, const QStringList& headings);

} // namespace ImportMapping
