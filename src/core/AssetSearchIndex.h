#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class DataServices;
struct AssetListFilter;

// The quick search's index on SQLite, where a substring test of folded text cannot use a B-tree
// and so reads every asset of the register at each keystroke.
//
// What it holds: for each asset, the folded text (FoldText) of the eight searchable columns in
// t_assetSearchText, and in the full-text table t_assetSearch one token per character of each:
// the column, that character and the next one (or the end of the text), written in hexadecimal
// so that no tokenizer rule can split or fold it. Such a token is in an asset's row exactly when
// the folded column holds those two characters side by side: a search of one or two characters
// is answered by the index alone, a longer one by the tokens of each neighbouring pair, and every
// candidate is then tested with the search's own condition, so the index only ever narrows the
// rows that condition reads, never what it finds.
//
// Who keeps it: plain triggers on t_assets note the key of every asset inserted, deleted or with
// a searchable text changed in t_assetSearchPending (whatever client writes), and the program
// brings those into the index later (catchUp). The search takes the noted assets as candidates
// too, so an asset is found whether or not it has been brought in yet. Writes pay one small
// insert each; folding and the index's own writes happen outside them (an import brings its
// assets in after its commit, a keystroke a few before it searches, the upgrade all).
namespace AssetSearchIndex {

// Whether the database has the index (SQLite with schema 12 or later).
bool Exists(QSqlDatabase db);
// Creates the tables and triggers where missing, then brings the index up to the register:
// filled whole when new, else every asset written without the triggers (by an older program or
// while the table was rebuilt) is noted and the notes are brought in. Runs inside the caller's
// transaction (the schema upgrade's). False on failure, error says why.
bool Ensure(QSqlDatabase db, QString* error);
// The statements that remove the index, its tables and its triggers (a generated register is
// filled without them, and the upgrade then fills the index whole).
QStringList DropSql();
// Brings up to limit noted assets into the index, in one transaction of its own; the count
// brought in goes to *done. A register emptied since (data clearing) is let go of at once.
// False on a failure (error says why), which changes nothing.
bool CatchUp(DataServices& dm, int limit, QString* error, int* done = nullptr); // limit < 0: all

// The full-text query of the candidates of a quick search of column item (1..8, as
// QuickSearchColumn) for the folded text folded; empty when the index cannot narrow it (no
// text, an item outside 1..8).
QString MatchQuery(int item, const QString& folded);
// The tokens of one column's folded text, separated by blanks.
QString Tokens(int item, const QString& folded);

// Sets filter->searchMatch when the index should answer the filter's quick search: on SQLite,
// with the index, for a search the index narrows to a small share of the register (a wide one is
// read faster by the scan, which reads each page of the table once). Brings a few noted assets in
// first. Failures leave the filter as it was: the search then scans, and finds the same rows.
void Prepare(DataServices& dm, AssetListFilter* filter);

} // namespace AssetSearchIndex
