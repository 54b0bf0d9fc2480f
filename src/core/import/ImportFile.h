#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DataServices;

// An import without the wizard, for moving a large register in from the command line: the file
// read, the stored mapping with the same pre-selection, the same conversions and checks, and the
// same one-transaction commit. While any cell is refused nothing is written.
namespace ImportFile {

struct Request
{
    QString path;
    QString table = QStringLiteral("t_Assets");
    QString sheet; // by name; the first sheet when empty
    int headingRow = 0; // the sheet's row number; 0: the row holding the mapping's captions
    QString operName;
    QDate today;
    // Categories the sheet names and the tree lacks are added, in the import's transaction, when
    // they are all that is refused.
    bool addMissingCategories = false;
};

struct Outcome
{
    bool ok = false;
    int inserted = 0;
    int skippedBlank = 0; // rows without code and name
    QStringList refused; // one line per refused cell: row, column, value and reason, tab-separated
    QString error; // why nothing was imported, for the operator
    QStringList addedCategories; // the categories added (addMissingCategories)
    QStringList missingCategories; // those that would be added, when refused for them alone
};

Outcome Run(DataServices& dm, const Request& request);

} // namespace ImportFile
