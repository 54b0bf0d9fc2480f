#pragma once

#include "DateRangeFilter.h"
#include "RowVersion.h"
#include "SqlStatement.h"

#include <QDate>
#include <QString>

class DataServices;
class Dialect;

struct OperState;

// Disposing of an asset keeps its row: the disposed flag with the date, kind and reason is all
// that is written, and the card's "报废否" box is the way back.
namespace AssetDisposal {

enum class Outcome {
    Disposed,
    Changed, // another workstation changed the row since it was read: nothing written, told
    Gone, // the row was deleted meanwhile: nothing written, told
    Failed // a database error: nothing written, reported
};

// Marks the asset disposed on date (its date part) with the kind (outer blanks dropped) and the
// reason as typed, if the row still holds the version it was read with. Every outcome but
// Disposed has been reported through the message service.
Outcome DisposeAsset(
    DataServices& dm, const RowRef& asset, const QDate& date, const QString& type, const QString& reason);

} // namespace AssetDisposal

// The conditions of the disposed-asset history; texts as typed.
struct DisposedAssetFilter
{
    DateRangeFilter delDate;
    QString type; // category path: the category and those below it
    QString dept; // one department of the flat list "usedept"
    QString code; // substring of the code
    QString name; // substring of the name
};

// "select * from t_assets" of the disposed assets (F_delFlag set; NULL is not) within the
// operator's departments, narrowed by each condition given (blank texts set none), ordered by
// F_code. Every value is a parameter; % _ and quotes in the texts are plain text.
SqlStatement BuildDisposedAssets(
    const DisposedAssetFilter& filter, const OperState& oper, const Dialect& dialect);
