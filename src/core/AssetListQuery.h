#pragma once

#include "DataServices.h"
#include "RowQuery.h"

class Dialect;

struct OperState;

// The asset list of the main window as a statement with its parameters.
struct AssetListFilter
{
    // Quick search: the item of the search drop-down (0 none, 1 F_code … 8 F_memo2) and its text.
    int searchItem = 0;
    QString searchText;
    // On SQLite, the search index's query of the candidates (AssetSearchIndex::Prepare); empty:
    // the search reads every asset. Either way the same rows are found.
    QString searchMatch;
    // Navigation pane page: 0 the item list, 1 the category tree.
    int navPage = 0;
    // Item list: the kind of list (0 department, 1 state, 2 keeper, 3 acquisition type, 4 method)
    // and the chosen name; listAll is the "全部" row.
    int listType = 0;
    bool listAll = true;
    QString listValue;
    // Category tree: the chosen node's path; categoryRoot when the root (or nothing) is chosen.
    bool categoryRoot = true;
    QString categoryPath;
    bool includeDisposed = false;
};

struct AssetListStatement
{
    QString where; // the statement without its ordering (kept as AssetListWhere)
    SqlParams params;
    QList<RowOrder> orderBy {{QStringLiteral("F_ID")}};
    bool windowsByKeys = false; // see RowQuery

    // The statement with its ordering, and the same as a query keyed by F_ID.
    QString sql() const { return query().statement(); }
    RowQuery query() const
    {
        return RowQuery {where, params, QStringLiteral("F_ID"), orderBy, windowsByKeys};
    }
};

// "select * from t_Assets where (1=1) " followed by, in this order: the operator's department
// restriction, the quick search (a substring match, literal: % _ and quotes are plain text), the
// navigation filter (an exact item, or the category and everything below it) and, unless
// disposed assets are included, "not disposed" (NULL counts as not disposed). Every value is a
// parameter; NULL columns compare as empty text. Ordered by F_ID. The dialect gives the forms
// its engine's indexes answer.
AssetListStatement BuildAssetList(
    const AssetListFilter& filter, const OperState& oper, const Dialect& dialect);

// A statement head followed by the operator's department restriction, with its parameters.
AssetListStatement RestrictedAssetStatement(const QString& head, const OperState& oper);

// Appends " and " + the dialect's textLike() condition on pattern, its values bound under names
// beginning with name. Every substring and prefix search of the register is written this one way.
void AddLikeCondition(QString* where, SqlParams* params, const Dialect& dialect, const QString& column,
    const QString& name, const QString& pattern);
// Appends " and " + the condition that column equals value, NULL taken as empty text. A value
// that is not empty is compared with the bare column, which its index answers.
void AddEqualsCondition(
    QString* where, SqlParams* params, const QString& column, const QString& name, const QString& value);

// The column of a quick-search item (1..8) and of an item-list kind (0..4); empty outside.
QString QuickSearchColumn(int item);
QString ItemListColumn(int kind);
