/*
 * Turns a count file into scans and hands them to StocktakeScan::ScanBatch. Run opens the file,
 * loads one sheet into a SheetTable, lets Read turn its rows into ScanInput values and stops
 * before touching the database if a single value was refused. Read first looks for a heading row
 * to learn which column holds which field, and otherwise falls back to fixed positions. Rights and
 * the state of the stocktake are checked by ScanBatch, so a faulty file is reported first.
 */
#include "StocktakeCountFile.h"

#include "SheetTable.h"
#include "SpreadsheetReader.h"

#include <QFileInfo>

namespace StocktakeCountFile {

namespace {

// These values index the column list, headingNames and kCaptions alike, so a new field needs an
// entry at the same position in each; ColumnCount stays last.
enum Column { Code, Place, Time, Counter, Note, ColumnCount };

const QList<QStringList>& headingNames()
{
    static const QList<QStringList> names = {
        {QStringLiteral("资产编号"), QStringLiteral("编号"), QStringLiteral("资产编码"),
            QStringLiteral("编码"), QStringLiteral("条码"), QStringLiteral("code")},
        {QStringLiteral("盘点地点"), QStringLiteral("地点"), QStringLiteral("存放地点"),
            QStringLiteral("place")},
        {QStringLiteral("盘点时间"), QStringLiteral("时间"), QStringLiteral("time")},
        {QStringLiteral("盘点人"), QStringLiteral("counter")},
        {QStringLiteral("备注"), QStringLiteral("note")},
    };
    return names;
}

const char* const kCaptions[ColumnCount] = {"资产编号", "盘点地点", "盘点时间", "盘点人", "备注"};

// The column of each field in the heading row; -1 when the row names no code column.
QList<int> columnsOf(const SheetTable& t, int headingRow)
{
    QList<int> at(ColumnCount, -1);
    const SheetRow& heading = t.row(headingRow);
    for (int c = 0; c < heading.size(); ++c) {
        const QString key = SheetTable::matchKey(heading[c].display());
        // The leftmost matching column wins, whatever the order of the names: with 编号 in column 0
        // and 资产编号 in column 2, the code is read from column 0.
        for (int f = 0; f < ColumnCount; ++f)
            for (const QString& n : headingNames()[f])
                if (at[f] < 0 && key == SheetTable::matchKey(n))
                    at[f] = c;
    }
    return at;
}

// A code holds printable characters only; a file read in the wrong encoding shows replacement
// or control characters.
bool printable(const QString& s)
{
    // The test runs on UTF-16 units; the halves of a surrogate pair have a category of their own
    // and pass, so rarer characters beyond the basic plane are accepted.
    for (QChar c : s)
        if (c == QChar::ReplacementCharacter || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_NotAssigned)
            return false;
    return true;
}

bool timeOf(const SheetCell& cell, QDateTime* at)
{
    // No time is not an error: the invalid value left here makes the scan use the current time.
    if (cell.isEmpty()) {
        *at = {};
        return true;
    }
    if (cell.kind == SheetCell::Kind::Date) {
        *at = cell.dateTime();
        return at->isValid();
    }
    const QString text = cell.display().trimmed();
    // The whole text must fit a format: "2024-03-05 14:30" fails the first for want of seconds and
    // fits the second. A date alone gives midnight.
    for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy/MM/dd hh:mm:ss",
             "yyyy/MM/dd hh:mm", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd", "yyyy/MM/dd"}) {
        *at = QDateTime::fromString(text, QLatin1String(f));
        if (at->isValid())
            return true;
    }
    return false;
}

} // namespace

QString Refusal::line() const
{
    // The three texts are filled in by one call, so a percent sign in a refused value is not taken
    // for a place marker.
    return QStringLiteral("%1\t%2\t%3\t%4").arg(row).arg(column, value, reason);
}

QList<ScanInput> Read(const SheetTable& t, const QString& defaultPlace, QList<Refusal>* refused)
{
    QList<ScanInput> out;
    int first = 0;
    // Used when no heading is found: code, place, time and counter by position, and no note
    // column.
    QList<int> at = {0, 1, 2, 3, -1};
    const int scanRows = qMin(t.rowCount(), 20);
    // Lines above the heading, such as a title, are skipped with it: a heading at index 2 makes
    // index 3 the first data row. Without one in the first 20 rows, reading starts at index 0.
    for (int r = 0; r < scanRows; ++r) {
        const QList<int> c = columnsOf(t, r);
        if (c[Code] >= 0) {
            at = c;
            first = r + 1;
            break;
        }
    }
    auto cell = [&](int row, int field) -> const SheetCell* {
        // A field can lack a column, and a row can be shorter than the heading; both read as an
        // absent cell.
        const int c = at[field];
        if (c < 0 || c >= t.row(row).size())
            return nullptr;
        return &t.row(row)[c];
    };
    auto text = [&](int row, int field) {
        const SheetCell* c = cell(row, field);
        return c ? c->display().trimmed() : QString();
    };
    for (int r = first; r < t.rowCount(); ++r) {
        const int number = t.rowNumber(r);
        auto refuse = [&](int field, const QString& value, const QString& reason) {
            refused->append({number, QString::fromUtf8(kCaptions[field]), value.left(60), reason});
        };
        ScanInput in;
        in.code = text(r, Code);
        bool good = true;
        if (in.code.isEmpty()) {
            refuse(Code, {}, QStringLiteral("资产编号为空"));
            good = false;
        } else if (!printable(in.code)) {
            refuse(Code, in.code, QStringLiteral("含有无法识别的字符（文件的字符编码不对？）"));
            good = false;
        } else if (in.code.size() > StocktakeScan::MaxCodeLength) {
            refuse(Code, in.code,
                QStringLiteral("编号过长（超过 %1 个字符），不是资产编号").arg(StocktakeScan::MaxCodeLength));
            good = false;
        }
        in.address = text(r, Place);
        if (in.address.size() > 255) {
            refuse(Place, in.address, QStringLiteral("盘点地点过长（超过 255 个字符）"));
            good = false;
        } else if (in.address.isEmpty()) {
            // A place still blank after this can be filled in ScanBatch from a place label further
            // up in the file.
            in.address = defaultPlace.trimmed();
        }
        if (const SheetCell* c = cell(r, Time); c && !timeOf(*c, &in.time)) {
            refuse(Time, c->display(), QStringLiteral("不是日期时间"));
            good = false;
        }
        in.counter = text(r, Counter);
        if (in.counter.size() > 50) {
            refuse(Counter, in.counter, QStringLiteral("盘点人过长（超过 50 个字符）"));
            good = false;
        }
        in.note = text(r, Note);
        // A row may be refused for several fields at once, each reported; it is passed on only if
        // none failed.
        if (good)
            out << in;
    }
    return out;
}

Outcome Run(DataServices& dm, const OperState& oper, int stocktakeId, const QString& path,
    const QString& defaultPlace)
{
    Outcome o;
    QString error;
    std::unique_ptr<SpreadsheetReader> reader = SpreadsheetReader::open(path, &error);
    if (!reader) {
        o.message = error;
        return o;
    }
    SheetTable table;
    if (!table.load(*reader, 0, {}, &error)) {
        o.message = error;
        return o;
    }
    const QList<ScanInput> inputs = Read(table, defaultPlace, &o.refused);
    if (!o.refused.isEmpty()) {
        o.message = QStringLiteral("盘点文件 %1 有 %2 行不正确，没有导入任何盘点记录。")
                        .arg(QFileInfo(path).fileName())
                        .arg(o.refused.size());
        return o;
    }
    if (inputs.isEmpty()) {
        o.message = QStringLiteral("盘点文件中没有资产编号。");
        return o;
    }
    o.batch = StocktakeScan::ScanBatch(dm, oper, stocktakeId, inputs);
    o.ok = o.batch.ok;
    o.message = o.batch.message;
    return o;
}

} // namespace StocktakeCountFile
