// Writes the report templates the program ships (reports/Qr/*.qxr). The columns, captions, widths
// and display patterns come from the delivered grid layouts, so a report prints what its form
// shows. Run again after changing a layout here; the files are committed.
//
//   make_report_templates <db/seed/cfg_Grid.tsv> <output folder>

#include "NumberFormat.h"
#include "PageItem.h"
#include "ReportTemplate.h"
#include "TemplateXml.h"
#include "TextMeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QTextStream>
#include <cstdio>
#include <map>

namespace {

// The values are the bits Qt uses in Qt::Alignment, so a horizontal and a vertical flag can be
// joined with a bitwise or: right and vertically centred gives 0x0082.
constexpr int AlignLeft = 0x0001;
constexpr int AlignRight = 0x0002;
constexpr int AlignCenter = 0x0004;
constexpr int AlignVCenter = 0x0080;

// Used for the money fields of forms and cards. Table columns take their pattern from the grid
// instead, and the width code below recognises money there by the text 0.00 inside the pattern.
const QString Money = QStringLiteral("￥,0.00");
const QString DatePattern = QStringLiteral("yyyy-MM-dd");
// The name of the main data set in the expressions built here. The label, chart and grand-total
// expressions further down spell the same name out inside longer literals, so a change here has to
// be made there too.
const QString Master = QStringLiteral("frxDM");

// One column of a grid layout as the delivered seed describes it.
struct Column
{
    // Kept in the seed's own spelling, which goes unchanged into the expressions of the templates.
    QString field;
    QString caption;
    // A weight, not a final size: widths() shares the page out in proportion to it.
    int width = 80;
    QString format;
    int align = 0; // 0 left, 1 centre, 2 right
    // Decides whether the totals rows print a SUM for this column, and where their label ends.
    bool sum = false;
};

// Filled once by readGrids() and keyed by the grid's name in lower case, so lookups must use lower
// case as well. Looking up an unknown grid with the index operator adds an empty list; pick() then
// reports the first column asked of it.
std::map<QString, QList<Column>> g_grids;

// Loads every grid of the tab-separated seed into g_grids. It returns false when the file cannot
// be opened or yields no usable row, and main() then prints the usage text and stops.
bool readGrids(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&f);
    in.readLine(); // the heading
    // Rows are first collected by grid and by their order number, because the file need not list
    // them in order. The integer key sorts 2 before 10, which a text key would not. Two rows of
    // one grid with the same number leave just the later one.
    std::map<QString, std::map<int, Column>> ordered;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        // Empty cells are kept by the split, so a column's position in the line stays fixed. The
        // highest index read below is 10, hence the demand for eleven cells; shorter lines are
        // passed over.
        const QStringList c = line.split(QLatin1Char('\t'));
        if (c.size() < 11)
            continue;
        Column col;
        col.field = c[1];
        col.caption = c[2];
        // Text that is no number gives 0 here, not the default of 80. Such a column has no weight
        // when the page is shared out.
        col.width = c[3].toInt();
        col.format = c[6];
        // Only the exact text 2 marks a summed column; other values in this cell leave it without
        // a total.
        col.sum = c[8] == QLatin1String("2");
        col.align = c[9].toInt();
        ordered[c[0].toLower()][c[10].toInt()] = col;
    }
    // Both maps iterate in key order, so each list ends up in the order of the layout and the
    // order numbers are no longer needed.
    for (auto& [grid, cols] : ordered)
        for (auto& [order, col] : cols)
            g_grids[grid].append(col);
    return !g_grids.empty();
}

// The named columns of a grid, in the order given.
QList<Column> pick(const QString& grid, const QStringList& fields)
{
    // The result follows the order of the fields asked for, not that of the grid. Names match
    // without regard to case, and the copy keeps the seed's spelling: asking for S_spec may return
    // s_spec.
    QList<Column> out;
    const QList<Column>& all = g_grids[grid];
    for (const QString& f : fields) {
        bool found = false;
        for (const Column& c : all)
            if (c.field.compare(f, Qt::CaseInsensitive) == 0) {
                out.append(c);
                found = true;
            }
        if (!found) {
            // A misspelt or removed column ends the run at once. Templates are all built before
            // the first is written, so the output folder then still holds the files of the
            // previous run.
            std::fprintf(stderr, "grid %s has no column %s\n", qPrintable(grid), qPrintable(f));
            std::exit(1);
        }
    }
    return out;
}

int qtAlign(int gridAlign)
{
    // Translates the seed's code into flags: 2 gives right (0x0082), 1 gives centre (0x0084), and
    // 0 or an unknown code gives left (0x0081). Vertical centring is added in each case.
    return (gridAlign == 2 ? AlignRight : gridAlign == 1 ? AlignCenter : AlignLeft) | AlignVCenter;
}

// The base of nearly every printed text: no frame, left-aligned and 9 points unless told
// otherwise. Positions are relative to the band the element is put in.
ReportElement text(
    int x, int y, int w, int h, const QString& content, double size = 9, int align = AlignLeft | AlignVCenter)
{
    ReportElement e;
    e.geometry = QRect(x, y, w, h);
    e.content = content;
    e.font.pointSize = size;
    e.alignment = align;
    return e;
}

// A framed text that may wrap and make its row taller. Forms switch stretch off again because they
// place the next row at a computed position, and oneLine() switches wrapping off for figures.
ReportElement cell(int x, int y, int w, int h, const QString& content, double size, int align)
{
    ReportElement e = text(x, y, w, h, content, size, align);
    e.frame = ReportElement::All;
    e.wordWrap = true;
    e.stretch = true;
    return e;
}

// An empty source means the band is not tied to a data set, as with titles, footers and totals.
// The name is left empty, so callers set it where a band needs one.
ReportBand band(ReportBand::Kind kind, int height, const QString& source = {})
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.source = source;
    return b;
}

ReportTemplate page(const QString& name, bool landscape)
{
    ReportTemplate t;
    t.name = name;
    t.landscape = landscape;
    // Both variables are declared in every template made through this function. The title band
    // prints sCurKHname, and list reports print memoDate unless their period says otherwise.
    t.variables = {QStringLiteral("sCurKHname"), QStringLiteral("memoDate")};
    return t;
}

// The report's name, the organisation and, when the report has one, the period under it.
ReportBand titleBand(
    const ReportTemplate& t, const QString& title, const QString& period, const QString& titleObject = {})
{
    // The texts below end at 150 in a band of 160. recordForm() and the other one-record forms
    // take just the elements and put them in their own band, which is why those forms start their
    // cells at 170.
    const int w = t.bodyWidth();
    ReportBand b = band(ReportBand::Kind::ReportTitle, 160);
    b.name = QStringLiteral("ReportTitle1");
    ReportElement head = text(0, 0, w, 100, title, 16, AlignCenter | AlignVCenter);
    head.font.bold = true;
    // The object name lets a form find the title and replace it. Reports whose form expects
    // another name pass it as titleObject.
    head.name = titleObject.isEmpty() ? QStringLiteral("memTitle") : titleObject;
    b.elements.append(head);
    b.elements.append(text(0, 100, w / 2, 50, QStringLiteral("单位：[sCurKHname]")));
    // An empty period leaves the MemoDate object out. A single blank is not empty, so it keeps the
    // object, printing nothing until a form fills it.
    if (!period.isEmpty()) {
        // The right half takes w - w / 2 rather than w / 2, so an odd width still reaches the
        // right edge.
        ReportElement p = text(w / 2, 100, w - w / 2, 50, period, 9, AlignRight | AlignVCenter);
        p.name = QStringLiteral("MemoDate");
        b.elements.append(p);
    }
    return b;
}

ReportBand pageFooter(const ReportTemplate& t)
{
    // The page number sits in the middle third and the print date in the right one, under a rule
    // of the full width; the left third stays empty. The last text is placed from the right edge,
    // so the rounding of w / 3 does not pull it inwards.
    const int w = t.bodyWidth();
    ReportBand b = band(ReportBand::Kind::PageFooter, 60);
    b.name = QStringLiteral("PageFooter1");
    ReportElement rule;
    rule.kind = ReportElement::Kind::Line;
    rule.geometry = QRect(0, 5, w, 0);
    b.elements.append(rule);
    b.elements.append(text(w / 3, 10, w / 3, 50, QStringLiteral("第 [Page] 页 共 [TotalPages] 页"), 9,
        AlignCenter | AlignVCenter));
    b.elements.append(text(w - w / 3, 10, w / 3, 50,
        QStringLiteral("打印日期：[FORMAT(Date, 'yyyy年MM月dd日')]"), 9, AlignRight | AlignVCenter));
    return b;
}

bool isDate(const Column& c)
{
    // The name alone is enough, in any case: F_begDate and fl_fileDate count as dates even when
    // the grid gives them no pattern.
    return c.field.contains(QLatin1String("date"), Qt::CaseInsensitive) || c.format == DatePattern;
}

// Declared early because measuredLeast() and widths() need it before its definition.
bool isFigure(const Column& c);

// The least widths measured from the widest values a register holds: eight-digit sums, seven-digit
// amounts, full dates, codes; text columns two characters. A table of many figure columns (the
// yearly table) gets them all at its size instead of sharing out too little, so no figure shrinks
// under the legible floor.
QList<int> measuredLeast(const QList<Column>& cols, double size, bool staggered)
{
    // Rows and totals share a column, and totals print in bold, so the sample is measured in bold
    // at the table's own size.
    TextMeasure m;
    ReportFont bold;
    bold.pointSize = size;
    // Staggered totals have two columns' room: the cells need only the rows' values.
    bold.bold = !staggered;
    QList<int> least;
    // The tests run from the most specific to the least: a date has a pattern too, and money is
    // also a figure, so a later test would give either the wrong sample. A summed money column is
    // measured with 99999999.99, an unsummed one with 1234567.
    for (const Column& c : cols) {
        QString widest = QStringLiteral("汉字");
        if (isDate(c))
            widest = QStringLiteral("2026-11-10");
        else if (c.format.contains(QLatin1String("0.00")))
            widest = NumberFormat(c.format).format(staggered || !c.sum ? 1234567.0 : 99999999.99);
        else if (isFigure(c))
            widest = QStringLiteral("1234567");
        else if (c.field.endsWith(QLatin1String("code"), Qt::CaseInsensitive))
            widest = QStringLiteral("ZC000001");
        // The cell's padding on both sides is added to the measured text, plus 4 to spare, so a
        // value that just fits is not shrunk because of rounding.
        least.append(m.width(widest, bold) + 2 * PageItem::PadX + 4);
    }
    return least;
}

// Column widths: the grid's proportions over the width given, dates, money and codes wide
// enough for one line (measured, when given).
QList<int> widths(const QList<Column>& cols, int total, double size, const QList<int>& measured = {})
{
    // The estimates hold for 9 points and are scaled to the size asked for: a date needs 195 at 9
    // points and 130 at 6. Other text gets a least width of 0, so it takes whatever its weight
    // brings. A measured list replaces the estimates whole and must have one entry for each
    // column.
    QList<int> least;
    for (const Column& c : cols) {
        int w = 0;
        if (isDate(c))
            w = 195;
        else if (c.format.contains(QLatin1String("0.00")))
            w = 265;
        else if (c.field.endsWith(QLatin1String("code"), Qt::CaseInsensitive))
            w = 210;
        least.append(int(w * size / 9));
    }
    if (!measured.isEmpty())
        least = measured;
    // A table of many money columns cannot give each its one-line width: the least widths then
    // share four fifths of the page, so the text columns keep room and the last column does not
    // run off the edge.
    int leastSum = 0;
    for (int w : least)
        leastSum += w;
    // Worked through: eight money columns at 9 points need 8 * 265 = 2120. With a total of 1800
    // they may share 1440, so each falls to 265 * 1440 / 2120 = 180 and 360 is left for text.
    // Measured widths skip this step, since scaling them would undo the measuring.
    if (measured.isEmpty() && leastSum > total * 4 / 5)
        for (int& w : least)
            w = w * (total * 4 / 5) / leastSum;
    // A pinned column has its least width and takes no further part in the sharing.
    QList<bool> pinned(cols.size(), false);
    // Measured figures need no more than their width: what is left goes to the text columns.
    if (!measured.isEmpty())
        for (int i = 0; i < cols.size(); ++i)
            pinned[i] = isFigure(cols[i]);
    QList<int> out(cols.size(), 0);
    // Shares what the pinned columns leave, by weight, until no open column falls under its least
    // width. With a total of 1000 and weights 100, 50 and 250, the middle one a date, the first
    // pass gives 250, 125 and 625. The date is pinned at 195, and the second pass shares 805 as
    // 230, 195 and 575. Every extra pass pins at least one more column and none is released, so
    // the loop ends.
    for (bool again = true; again;) {
        again = false;
        int fixed = 0;
        int weights = 0;
        for (int i = 0; i < cols.size(); ++i) {
            if (pinned[i])
                fixed += least[i];
            else
                weights += cols[i].width;
        }
        for (int i = 0; i < cols.size(); ++i) {
            // The sums fixed and weights stay as they were at the start of the pass even when a
            // column is pinned below; the next pass counts it. The lower bound of 1 avoids a
            // division by zero when the open columns have no weight.
            out[i] = pinned[i] ? least[i] : cols[i].width * (total - fixed) / qMax(1, weights);
            if (!pinned[i] && out[i] < least[i]) {
                pinned[i] = true;
                again = true;
            }
        }
    }
    int used = 0;
    for (int i = 0; i + 1 < cols.size(); ++i)
        used += out[i];
    // The last column takes the remainder, so integer division leaves no gap and the widths add up
    // to exactly the total. This needs at least one column.
    out.last() = total - used;
    return out;
}

QString fieldFormat(const Column& c)
{
    return c.format;
}

// Numbers, sums and dates: the grid gives them a pattern or right-aligns them.
bool isFigure(const Column& c)
{
    // A column without pattern or right alignment still counts when its name marks it as a date.
    // The answer controls three things: single-line cells, the sample width in measuredLeast() and
    // the pinning in widths().
    return !c.format.isEmpty() || c.align == 2 || isDate(c);
}

// A figure broken over two lines is misread, so its cell keeps to one line and takes a smaller
// font when the value is too wide for the column.
void oneLine(ReportElement* e)
{
    // Call it after cell(), which turns wrapping on. The row's other cells may still wrap and
    // stretch.
    e->wordWrap = false;
    e->shrink = true;
}

// A table's caption row: a caption "上|下" puts the upper part over every neighbour sharing it.
ReportBand headerRow(ReportBand::Kind kind, const QList<Column>& cols, const QList<int>& w, double size,
    const QString& source = {})
{
    // One divided caption makes the whole band two rows high. Captions without a bar then span
    // both rows.
    bool twoRows = false;
    for (const Column& c : cols)
        twoRows = twoRows || c.caption.contains(QLatin1Char('|'));
    // Below 9 points a row is 45 high, otherwise 55. A band with a single row gets 10 more, so at
    // 9 points it is 65 high against 110 for two rows.
    const int rowH = size < 9 ? 45 : 55;
    ReportBand b = band(kind, twoRows ? 2 * rowH : rowH + 10, source);
    int x = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const QStringList parts = cols[i].caption.split(QLatin1Char('|'));
        ReportElement e;
        if (parts.size() == 2) {
            // Only the first column of a run draws the shared upper cell. The bar is part of the
            // comparison, so an upper part that merely begins with the same characters does not
            // join the run.
            if (i == 0 || !cols[i - 1].caption.startsWith(parts[0] + QLatin1Char('|'))) {
                // Adds up the run's widths: two neighbours of 100 and 120 under one upper part
                // give a single cell 220 wide, with two lower cells beneath it.
                int span = 0;
                for (int j = i; j < cols.size() && cols[j].caption.startsWith(parts[0] + QLatin1Char('|'));
                     ++j)
                    span += w[j];
                ReportElement top = cell(x, 0, span, rowH, parts[0], size, AlignCenter | AlignVCenter);
                top.font.bold = true;
                // The lower captions start at the fixed height rowH, so the upper cell must not
                // grow down over them.
                top.stretch = false;
                b.elements.append(top);
            }
            e = cell(x, rowH, w[i], rowH, parts[1], size, AlignCenter | AlignVCenter);
        } else {
            // An undivided caption fills the band's whole height. A caption with more than one bar
            // also comes here and prints as it stands.
            e = cell(x, 0, w[i], b.height, cols[i].caption, size, AlignCenter | AlignVCenter);
        }
        e.font.bold = true;
        b.elements.append(e);
        x += w[i];
    }
    return b;
}

ReportBand dataRow(
    ReportBand::Kind kind, const QString& source, const QList<Column>& cols, const QList<int>& w, double size)
{
    ReportBand b = band(kind, size < 9 ? 45 : 50, source);
    // The main rows carry a fixed name; a detail band is named after its data set, which matches
    // the header name set in detailTable().
    b.name = kind == ReportBand::Kind::MasterData ? QStringLiteral("MasterData1") : source;
    int x = 0;
    for (int i = 0; i < cols.size(); ++i) {
        // Content such as [frxDM.F_code] is resolved when the report runs. Both arguments are
        // passed in one call to arg(), so a percent sign in a field name is not taken for a place
        // marker.
        ReportElement e = cell(x, 0, w[i], b.height, QStringLiteral("[%1.%2]").arg(source, cols[i].field),
            size, qtAlign(cols[i].align));
        e.format = fieldFormat(cols[i]);
        if (isFigure(cols[i]))
            oneLine(&e);
        b.elements.append(e);
        x += w[i];
    }
    return b;
}

// A totals row: the label over the leading columns up to the first summed one, then the sums.
ReportBand staggeredTotals(ReportBand::Kind kind, const QString& label, const QList<Column>& cols,
    const QList<int>& w, double size, int first);

ReportBand totalsRow(ReportBand::Kind kind, const QString& label, const QList<Column>& cols,
    const QList<int>& w, double size, const QString& dataBand = {}, bool staggered = false)
{
    // Staggered rows have their own layout. The first sum is looked up here and raised to at least
    // 1, because the label needs a column to stand over.
    if (staggered) {
        int first = 0;
        while (first < cols.size() && !cols[first].sum)
            ++first;
        return staggeredTotals(kind, label, cols, w, size, qMax(1, first));
    }
    ReportBand b = band(kind, size < 9 ? 45 : 50);
    // If no column is summed, first reaches the number of columns and the label covers the whole
    // row. If the very first one is summed, the label takes its cell and the sums start at the
    // second column.
    int first = 0;
    while (first < cols.size() && !cols[first].sum)
        ++first;
    if (first == 0)
        first = 1;
    int labelW = 0;
    for (int i = 0; i < first; ++i)
        labelW += w[i];
    ReportElement l = cell(0, 0, labelW, b.height, label, size, AlignLeft | AlignVCenter);
    l.font.bold = true;
    b.elements.append(l);
    int x = labelW;
    // From here on this local name hides the function band(), which is why the band is created
    // above. A data band named X would make the content [SUM(frxDM.F_price, X)].
    const QString band = dataBand.isEmpty() ? QString() : QStringLiteral(", ") + dataBand;
    for (int i = first; i < cols.size(); ++i) {
        // Columns without a sum still get an empty framed cell, so the lines of the grid run on
        // through the totals row.
        QString content;
        if (cols[i].sum)
            content = QStringLiteral("[SUM(%1.%2%3)]").arg(Master, cols[i].field, band);
        ReportElement e = cell(x, 0, w[i], b.height, content, size, qtAlign(cols[i].align));
        e.format = cols[i].format;
        e.font.bold = true;
        if (isFigure(cols[i]))
            oneLine(&e);
        b.elements.append(e);
        x += w[i];
    }
    return b;
}

// Totals of a table whose columns are too narrow for them (the yearly table's months): two
// lines, the sums taking turns, each right-aligned in its own and its left neighbour's width so it
// prints whole at the table's size. The cells keep their frames; the label takes the upper line.
ReportBand staggeredTotals(ReportBand::Kind kind, const QString& label, const QList<Column>& cols,
    const QList<int>& w, double size, int first)
{
    // With 6-point type the lines are 40 high and the band 80. Here first must be the index of an
    // existing column, since the label's width is read from left[first].
    const int line = size < 9 ? 40 : 50;
    ReportBand b = band(kind, 2 * line);
    // The left edge of each column, kept because a sum starts at the edge of the neighbour before
    // it.
    QList<int> left;
    int x = 0;
    for (int i = 0; i < cols.size(); ++i) {
        left.append(x);
        x += w[i];
    }
    // Frames are separate empty texts over the full height of the band. The sums reach across a
    // column border and could not carry the frame themselves.
    auto frame = [&](int from, int width) {
        ReportElement f = text(from, 0, width, b.height, QString(), size);
        f.frame = ReportElement::All;
        b.elements.append(f);
    };
    frame(0, left[first]);
    for (int i = first; i < cols.size(); ++i)
        frame(left[i], w[i]);
    ReportElement l = text(0, 0, left[first], line, label, size, AlignLeft | AlignVCenter);
    l.font.bold = true;
    l.shrink = true;
    b.elements.append(l);
    int k = 0;
    // Take widths 200, 100, 100 and 100 with sums from the second column on. The first sum goes on
    // the lower line from 0 to 300, the second on the upper line from 200 to 400, the third on the
    // lower line from 300 to 500. Sums on one line are at least two columns apart, so they meet
    // but do not overlap, and the upper line stays free for the label up to 200.
    for (int i = first; i < cols.size(); ++i) {
        if (!cols[i].sum)
            continue;
        // The first sum on the lower line, under the label's free end.
        const int top = (k++ % 2 == 0) ? line : 0;
        // The room begins one column to the left; right alignment then puts the last digit at the
        // column's own right edge, so a reader can still tell which column the sum belongs to.
        const int from = i > 0 ? left[i - 1] : left[i];
        ReportElement e = text(from, top, left[i] + w[i] - from, line,
            QStringLiteral("[SUM(%1.%2)]").arg(Master, cols[i].field), size, AlignRight | AlignVCenter);
        e.format = cols[i].format;
        e.font.bold = true;
        oneLine(&e);
        b.elements.append(e);
    }
    return b;
}

struct ListSpec
{
    // Lets the common reports be written as one braced list in this order. The settings the
    // constructor does not take, such as measured and staggered, are assigned by name on a
    // ListSpec variable before listReport() is called.
    ListSpec(QString name, QString title, QString grid, QStringList fields, bool landscape = false,
        double size = 9, QString period = QStringLiteral("[memoDate]"), QString groupField = {},
        QString groupCaption = {})
        : name(std::move(name))
        , title(std::move(title))
        , grid(std::move(grid))
        , fields(std::move(fields))
        , landscape(landscape)
        , size(size)
        , period(std::move(period))
        , groupField(std::move(groupField))
        , groupCaption(std::move(groupCaption))
    {
    }
    QString name;
    QString title;
    QString grid;
    QStringList fields;
    bool landscape = false;
    double size = 9;
    // An empty string drops the period from the title; the default prints the memoDate variable.
    QString period;
    // Grouped reports: the field a group follows and its caption.
    QString groupField;
    QString groupCaption;
    // Passed to titleBand(); when empty the title object is called memTitle.
    QString titleObject;
    QString summary = QStringLiteral("合计：[COUNT()] 项");
    // The least widths measured (measuredLeast) rather than estimated.
    bool measured = false;
    // Money fields printed without the currency sign.
    QStringList plainMoney;
    // The totals on two lines, each with its own and its left neighbour's width (measured only).
    bool staggered = false;
};

ReportTemplate listReport(const ListSpec& s)
{
    // The columns and widths are settled first and shared by the header, the rows and both kinds
    // of totals, so the borders of all bands line up. The bands are then added from top to bottom:
    // title, captions, group header, rows, group footer, summary, page footer.
    ReportTemplate t = page(s.name, s.landscape);
    QList<Column> cols = pick(s.grid, s.fields);
    // The pattern is changed on the copies pick() returned, before the widths are measured. The
    // measured width therefore allows for no currency sign, and g_grids keeps the pattern for
    // other reports. The comparison is case-sensitive against the seed's spelling.
    for (Column& c : cols)
        if (s.plainMoney.contains(c.field))
            c.format = QStringLiteral(",0.00;-,0.00");
    const QList<int> w = widths(
        cols, t.bodyWidth(), s.size, s.measured ? measuredLeast(cols, s.size, s.staggered) : QList<int>());
    t.bands.append(titleBand(t, s.title, s.period, s.titleObject));
    ReportBand header = headerRow(ReportBand::Kind::ColumnHeader, cols, w, s.size);
    header.name = QStringLiteral("ColumnHeader1");
    t.bands.append(header);
    if (!s.groupField.isEmpty()) {
        ReportBand g = band(ReportBand::Kind::GroupHeader, 55);
        g.name = QStringLiteral("GroupHeader1");
        // A condition such as frxDM.F_useDept names the field whose value the group follows. The
        // header and the footer are added under the same test, so a report has both or neither.
        g.condition = QStringLiteral("%1.%2").arg(Master, s.groupField);
        ReportElement e = cell(0, 0, t.bodyWidth(), 55,
            QStringLiteral("%1：[%2.%3]").arg(s.groupCaption, Master, s.groupField), s.size,
            AlignLeft | AlignVCenter);
        e.font.bold = true;
        g.elements.append(e);
        t.bands.append(g);
    }
    t.bands.append(dataRow(ReportBand::Kind::MasterData, Master, cols, w, s.size));
    if (!s.groupField.isEmpty()) {
        ReportBand f
            = totalsRow(ReportBand::Kind::GroupFooter, QStringLiteral("小计：[COUNT()] 项"), cols, w, s.size);
        f.name = QStringLiteral("GroupFooter1");
        t.bands.append(f);
    }
    ReportBand sum = totalsRow(ReportBand::Kind::ReportSummary, QStringLiteral("合计：[COUNT()] 项"), cols, w,
        s.size, QString(), s.staggered);
    sum.name = QStringLiteral("ReportSummary1");
    t.bands.append(sum);
    t.bands.append(pageFooter(t));
    return t;
}

// A labelled field of a form: its caption and its value.
struct Field
{
    // The arguments after the content can be left out, so a plain field needs two values. To name
    // an object, format and wide have to be given as well.
    Field(QString caption, QString content, QString format = {}, bool wide = false, QString object = {})
        : caption(std::move(caption))
        , content(std::move(content))
        , format(std::move(format))
        , wide(wide)
        , object(std::move(object))
    {
    }
    QString caption;
    QString content;
    // Set on the value's cell, not on the caption's. An empty pattern is passed on as it is.
    QString format;
    bool wide = false; // the whole row, with room for several lines
    QString object; // the name a form fills the text by
};

// Rows of caption/value cells, two fields a row unless a field is wide.
void formCells(ReportBand* b, int top, int width, const QList<Field>& fields, double size = 10)
{
    // With a width of 1900 a half row is 950: 260 for the caption and 690 for the value. A wide
    // field has 1640 for its value and is two rows high.
    const int capW = 260;
    const int half = width / 2;
    const int rowH = 65;
    int y = top;
    int col = 0;
    for (const Field& f : fields) {
        // A wide field cannot share a row, so a single field before it keeps its row to itself and
        // the right half stays blank.
        if (f.wide && col == 1) {
            y += rowH;
            col = 0;
        }
        const int x = col * half;
        const int valueW = f.wide ? width - capW : half - capW;
        const int h = f.wide ? 2 * rowH : rowH;
        // Example from top 170: two normal fields stand at 170, a wide one at 235 with a height of
        // 130, and a next normal one at 365. The block then ends at 430.
        ReportElement c = cell(x, y, capW, h, f.caption, size, AlignCenter | AlignVCenter);
        c.stretch = false;
        c.font.bold = true;
        b->elements.append(c);
        ReportElement v = cell(x + capW, y, valueW, h, f.content, size, AlignLeft | AlignVCenter);
        v.stretch = false;
        v.format = f.format;
        v.name = f.object;
        b->elements.append(v);
        if (f.wide) {
            y += h;
            col = 0;
        } else if (++col == 2) {
            y += rowH;
            col = 0;
        }
    }
    // A last field alone on its row has not moved y yet; without this step the band would end
    // above that row.
    if (col == 1)
        y += rowH;
    // The height only grows. Callers use it as the top of the next block, so forms are stacked by
    // calling the block functions in printing order.
    b->height = qMax(b->height, y);
}

QString f(const QString& source, const QString& field)
{
    return QStringLiteral("[%1.%2]").arg(source, field);
}

void signatures(ReportBand* b, int width, const QStringList& who)
{
    // Placed 40 below whatever the band holds so far, so this is called after the last block. The
    // band grows by 120 in all: the gap, 60 for the text and 20 under it. The list of names must
    // not be empty, because the width is divided by its length.
    const int y = b->height + 40;
    const int w = width / who.size();
    for (int i = 0; i < who.size(); ++i)
        b->elements.append(text(i * w, y, w, 60, who[i] + QStringLiteral("：________________"), 10));
    b->height = y + 80;
}

// One value changed by a change record: its caption, and what prints before and after it.
struct Change
{
    QString caption;
    QString before;
    QString after;
    // Rows that print from the data leave both names empty; a voucher's rows have names here and
    // no content, and the form fills them.
    QString beforeObject = {};
    QString afterObject = {};
};

// The changed values side by side: a heading row "项目 / 变更前 / 变更后", then one row each.
void changeTable(ReportBand* b, int top, int width, const QList<Change>& changes, double size = 10)
{
    const int capW = 260;
    // A width of 1900 leaves 820 for each of the two value columns. In the rows the last cell
    // takes the rest of the width, so an odd remainder does not leave a gap at the right.
    const int valueW = (width - capW) / 2;
    const int rowH = 65;
    const QStringList heads
        = {QStringLiteral("项    目"), QStringLiteral("变 更 前"), QStringLiteral("变 更 后")};
    for (int i = 0; i < 3; ++i) {
        ReportElement h = cell(i == 0 ? 0 : capW + (i - 1) * valueW, top, i == 0 ? capW : valueW, rowH,
            heads[i], size, AlignCenter | AlignVCenter);
        h.stretch = false;
        h.font.bold = true;
        b->elements.append(h);
    }
    int y = top + rowH;
    for (const Change& c : changes) {
        ReportElement cap = cell(0, y, capW, rowH, c.caption, size, AlignCenter | AlignVCenter);
        cap.stretch = false;
        cap.font.bold = true;
        b->elements.append(cap);
        ReportElement before = cell(capW, y, valueW, rowH, c.before, size, AlignLeft | AlignVCenter);
        before.stretch = false;
        before.name = c.beforeObject;
        b->elements.append(before);
        ReportElement after
            = cell(capW + valueW, y, width - capW - valueW, rowH, c.after, size, AlignLeft | AlignVCenter);
        after.stretch = false;
        after.name = c.afterObject;
        b->elements.append(after);
        y += rowH;
    }
    // The heading is one row of 65 and each change another, so six changes take 455. The end is
    // kept in the band's height for the block that follows.
    b->height = qMax(b->height, y);
}

// The asset a voucher is about, as the form names it.
QList<Field> voucherAsset()
{
    // Two normal fields and a wide one fill their rows completely, so the record's own fields
    // begin on a fresh row, 195 below the start.
    return {
        {QStringLiteral("资产编号"), {}, {}, false, QStringLiteral("memZCcode")},
        {QStringLiteral("资产名称"), {}, {}, false, QStringLiteral("memZCname")},
        {QStringLiteral("规格型号"), {}, {}, true, QStringLiteral("memSpec")},
    };
}

// A voucher of one record: the form fills its named text objects, no data source is read. The
// asset comes first, then the record's fields, then (change vouchers) the values before and after.
ReportTemplate voucher(const QString& name, const QString& title, const QList<Field>& fields,
    const QStringList& who, const QList<Change>& changes = {}, const QList<Field>& after = {})
{
    ReportTemplate t = page(name, false);
    // The whole voucher lives in the title band. That band needs no data row, so the page prints
    // once even though no data set is bound.
    ReportBand b = titleBand(t, title, QString());
    // Moves the start of the cells below the title texts and agrees with the top passed to
    // formCells(). The later blocks start at the height the one before has left.
    b.height = 170;
    formCells(&b, 170, t.bodyWidth(), voucherAsset() + fields);
    if (!changes.isEmpty())
        changeTable(&b, b.height, t.bodyWidth(), changes);
    if (!after.isEmpty())
        formCells(&b, b.height, t.bodyWidth(), after);
    signatures(&b, t.bodyWidth(), who);
    t.bands.append(b);
    t.bands.append(pageFooter(t));
    return t;
}

// One record of frxDM a page, as a form with a title and signatures.
ReportTemplate recordForm(
    const QString& name, const QString& title, const QList<Field>& fields, const QStringList& who)
{
    ReportTemplate t = page(name, false);
    ReportBand b = band(ReportBand::Kind::MasterData, 170, Master);
    b.name = QStringLiteral("MasterData1");
    // Each record starts a new page, and since the title's elements are copied into this band,
    // each page has its own title.
    b.newPage = true;
    const ReportBand head = titleBand(t, title, QString());
    b.elements = head.elements;
    formCells(&b, 170, t.bodyWidth(), fields);
    signatures(&b, t.bodyWidth(), who);
    t.bands.append(b);
    t.bands.append(pageFooter(t));
    return t;
}

// A detail table of the current asset: a heading and the captions, then its rows.
void detailTable(ReportTemplate* t, const QString& source, const QString& heading, const QString& grid,
    const QStringList& fields, double size = 8)
{
    const QList<Column> cols = pick(grid, fields);
    const QList<int> w = widths(cols, t->bodyWidth(), size);
    // The header gets the name of its data set with Header added, so frxDetail1Header stands
    // before frxDetail1. The header must be appended directly before the data band it belongs to.
    ReportBand h = headerRow(ReportBand::Kind::DetailHeader, cols, w, size);
    h.name = source + QStringLiteral("Header");
    // headerRow() places its cells from the top of the band, so they are moved down by 60 to make
    // room for the heading, and the height grows by the same amount. At 8 points a single caption
    // row of 55 becomes a band of 115.
    const int headH = 60;
    for (ReportElement& e : h.elements)
        e.geometry.translate(0, headH);
    ReportElement cap = text(0, 10, t->bodyWidth(), headH - 10, heading, 10);
    cap.font.bold = true;
    h.elements.prepend(cap);
    h.height += headH;
    t->bands.append(h);
    t->bands.append(dataRow(ReportBand::Kind::DetailData, source, cols, w, size));
}

// Shared by the asset card and the detailed list. assetDetailsReport() picks fields by position,
// so inserting or moving an entry here also changes which fields that report prints.
QList<Field> cardFields(const QString& s)
{
    return {
        {QStringLiteral("资产编号"), f(s, "F_code")},
        {QStringLiteral("资产名称"), f(s, "F_name")},
        {QStringLiteral("资产分类"), f(s, "F_type")},
        {QStringLiteral("规格型号"), f(s, "F_spec")},
        {QStringLiteral("制造厂家"), f(s, "F_factory")},
        {QStringLiteral("国标编码"), f(s, "F_GBcode")},
        {QStringLiteral("使用部门"), f(s, "F_useDept")},
        {QStringLiteral("使用情况"), f(s, "F_useState")},
        {QStringLiteral("保管人员"), f(s, "F_user")},
        {QStringLiteral("放置地点"), f(s, "F_Address")},
        {QStringLiteral("数量"), QStringLiteral("[FORMAT(%1.F_amount, '0.##')] [%1.F_unit]").arg(s)},
        {QStringLiteral("单价"), f(s, "F_price"), Money},
        {QStringLiteral("增加方式"), f(s, "F_addtype")},
        {QStringLiteral("折旧方法"), f(s, "F_Method")},
        {QStringLiteral("出厂日期"), f(s, "F_buildDate")},
        {QStringLiteral("购入日期"), f(s, "F_buyDate")},
        {QStringLiteral("启用日期"), f(s, "F_begDate")},
        {QStringLiteral("预计使用年限"), f(s, "F_UseYears")},
        {QStringLiteral("原值"), f(s, "F_OriginValue"), Money},
        {QStringLiteral("净值"), f(s, "F_EndValue"), Money},
        {QStringLiteral("净残值率(%)"), f(s, "F_Rate")},
        {QStringLiteral("经办人"), f(s, "F_empName")},
        {QStringLiteral("详细配置"), f(s, "F_memo1"), {}, true},
        {QStringLiteral("备注"), f(s, "F_memo2"), {}, true},
    };
}

// The asset's records after its card or its line: accessories, documents, changes, repairs and
// borrowings, each only when it has rows.
void assetDetails(ReportTemplate* t, bool documents)
{
    // The data set name and the grid name belong together by number: frxDetail1 takes its columns
    // from detail1. The field lists choose from the grid and set the printing order, and a name
    // missing from the grid ends the run.
    detailTable(t, QStringLiteral("frxDetail1"), QStringLiteral("附属设备"), QStringLiteral("detail1"),
        {"F_code", "F_name", "F_spec", "F_address", "F_unit", "F_amount", "F_price", "F_totalprice",
            "F_memo1"});
    // The card leaves the documents out; the detailed list asks for them.
    if (documents)
        detailTable(t, QStringLiteral("frxDetail3"), QStringLiteral("文档资料"), QStringLiteral("detail3"),
            {"F_FileDate", "F_FileType", "F_FileName", "F_empName", "F_Address", "F_memo1"});
    detailTable(t, QStringLiteral("frxDetail4"), QStringLiteral("变更记录"), QStringLiteral("detail4"),
        {"F_BGdate", "F_BGmem", "F_useDept", "F_BGuseDept", "F_user", "F_BGuser", "F_OriginValue",
            "F_BGoriginValue", "F_PZemp"});
    detailTable(t, QStringLiteral("frxDetail5"), QStringLiteral("维修记录"), QStringLiteral("detail5"),
        {"F_sendDate", "F_memo1", "F_wxDate", "F_wxPrice", "F_memo2", "F_memo3", "F_STemp", "F_PZemp"});
    detailTable(t, QStringLiteral("frxDetail6"), QStringLiteral("借用记录"), QStringLiteral("detail6"),
        {"F_JYname", "F_JYdept", "F_JYdate", "F_NHdate", "F_amount", "F_empname", "F_GHdate", "F_empname1",
            "F_memo1"});
}

ReportTemplate assetCard()
{
    ReportTemplate t = page(QStringLiteral("frAssetCard"), false);
    ReportBand b = band(ReportBand::Kind::MasterData, 170, Master);
    b.name = QStringLiteral("MasterData1");
    b.newPage = true;
    b.elements = titleBand(t, QStringLiteral("固定资产档案卡"), QString()).elements;
    // The 22 normal fields fill eleven rows and the two wide ones 260 more, so the card ends at
    // 170 + 715 + 260 = 1145.
    formCells(&b, 170, t.bodyWidth(), cardFields(Master));
    t.bands.append(b);

    // The first picture of the asset, under its card.
    ReportBand ph = band(ReportBand::Kind::DetailHeader, 70);
    // Named in the way detailTable() names its headers, for the data set frxDetail2.
    ph.name = QStringLiteral("frxDetail2Header");
    ReportElement cap = text(0, 10, t.bodyWidth(), 60, QStringLiteral("资产图片"), 10);
    cap.font.bold = true;
    ph.elements.append(cap);
    t.bands.append(ph);
    ReportBand pic = band(ReportBand::Kind::DetailData, 620, QStringLiteral("frxDetail2"));
    pic.name = QStringLiteral("frxDetail2");
    // An asset may have several pictures; the limit keeps the card to one row of them.
    pic.maxRows = 1;
    ReportElement img;
    img.kind = ReportElement::Kind::Picture;
    img.name = QStringLiteral("picAsset");
    img.geometry = QRect(0, 0, 800, 560);
    // Pictures, bar codes and the chart take a bare field name, without the square brackets texts
    // use. The picture is 560 high and its caption 50, which leaves 10 of the band's 620 free.
    img.content = QStringLiteral("frxDetail2.F_SETimage");
    img.frame = ReportElement::All;
    pic.elements.append(img);
    pic.elements.append(text(0, 560, 800, 50, f("frxDetail2", "F_caption"), 9, AlignCenter | AlignVCenter));
    t.bands.append(pic);

    assetDetails(&t, false);
    t.bands.append(pageFooter(t));
    return t;
}

ReportTemplate assetDetailsReport()
{
    ReportTemplate t = page(QStringLiteral("frAssetXD"), false);
    t.bands.append(titleBand(t, QStringLiteral("固定资产详单"), QString()));
    ReportBand b = band(ReportBand::Kind::MasterData, 10, Master);
    b.name = QStringLiteral("MasterData1");
    QList<Field> fields = cardFields(Master);
    // Takes the first ten fields, from the code to the address, and the four from index 16:
    // F_begDate, F_UseYears, F_OriginValue and F_EndValue. Fourteen fields make seven rows, so
    // from a top of 30 the band ends at 485.
    fields = fields.mid(0, 10) + fields.mid(16, 4);
    formCells(&b, 30, t.bodyWidth(), fields, 9);
    t.bands.append(b);
    assetDetails(&t, true);
    ReportBand sum = band(ReportBand::Kind::ReportSummary, 80);
    sum.name = QStringLiteral("ReportSummary1");
    ReportElement total = text(0, 20, t.bodyWidth(), 60,
        QStringLiteral("合计：[COUNT()] 项资产，原值 [FORMAT(SUM(frxDM.F_OriginValue), '￥,0.00')]，净值 "
                       "[FORMAT(SUM(frxDM.F_EndValue), '￥,0.00')]"),
        10);
    total.font.bold = true;
    sum.elements.append(total);
    t.bands.append(sum);
    t.bands.append(pageFooter(t));
    return t;
}

// Labels of an A4 sheet, two across: the organisation, the asset's name, code, department and
// keeper, its QR code and a Code 128 bar code with the code under it.
ReportTemplate assetLabels()
{
    ReportTemplate t = page(QStringLiteral("frAssetBq"), false);
    t.marginTop = 80;
    t.marginBottom = 80;
    ReportBand b = band(ReportBand::Kind::MasterData, 400, Master);
    b.name = QStringLiteral("MasterData1");
    b.columns = 2;
    b.columnGap = 40;
    // Two labels and the gap between them fill the body width. All positions below are relative to
    // one label.
    const int w = (t.bodyWidth() - b.columnGap) / 2;
    ReportElement frame;
    frame.kind = ReportElement::Kind::Rect;
    // The frame is 380 high in a band of 400, which leaves 20 between one row of labels and the
    // next.
    frame.geometry = QRect(0, 0, w, 380);
    frame.lineWidth = 4;
    b.elements.append(frame);
    ReportElement head = text(
        10, 5, w - 20, 60, QStringLiteral("[sCurKHname] 固定资产标签"), 10, AlignCenter | AlignVCenter);
    head.font.bold = true;
    b.elements.append(head);
    ReportElement rule;
    rule.kind = ReportElement::Kind::Line;
    rule.geometry = QRect(0, 70, w, 0);
    b.elements.append(rule);
    ReportElement qr;
    qr.kind = ReportElement::Kind::Barcode;
    qr.name = QStringLiteral("qrCode");
    qr.symbology = QStringLiteral("qr");
    qr.content = QStringLiteral("frxDM.F_code");
    qr.geometry = QRect(20, 85, 190, 190);
    b.elements.append(qr);
    // The QR code ends at 210, so the texts start 20 to its right and stop 10 before the frame.
    // Their four lines run from 80 to 280, just above the bar code at 285.
    const int tx = 230;
    const int tw = w - tx - 10;
    const QStringList lines = {QStringLiteral("名称：[frxDM.F_name]"), QStringLiteral("编号：[frxDM.F_code]"),
        QStringLiteral("部门：[frxDM.F_useDept]"), QStringLiteral("保管人：[frxDM.F_user]")};
    for (int i = 0; i < lines.size(); ++i)
        b.elements.append(text(tx, 80 + i * 50, tw, 50, lines[i], 9));
    ReportElement bar;
    bar.kind = ReportElement::Kind::Barcode;
    bar.name = QStringLiteral("barCode");
    // No symbology is set here, unlike for the QR code, so the element keeps its default.
    bar.content = QStringLiteral("frxDM.F_code");
    bar.geometry = QRect(20, 285, w - 40, 55);
    b.elements.append(bar);
    b.elements.append(
        text(20, 338, w - 40, 40, QStringLiteral("[frxDM.F_code]"), 8, AlignCenter | AlignVCenter));
    t.bands.append(b);
    return t;
}

ReportTemplate disposal()
{
    const QString s = Master;
    return recordForm(QStringLiteral("frAssetDel"), QStringLiteral("固定资产清理单"),
        {
            {QStringLiteral("资产编号"), f(s, "F_code")},
            {QStringLiteral("资产名称"), f(s, "F_name")},
            {QStringLiteral("规格型号"), f(s, "F_spec")},
            {QStringLiteral("制造厂家"), f(s, "F_factory")},
            {QStringLiteral("国标编码"), f(s, "F_GBcode")},
            {QStringLiteral("出厂日期"), f(s, "F_buildDate")},
            {QStringLiteral("使用部门"), f(s, "F_useDept")},
            {QStringLiteral("保管人员"), f(s, "F_user")},
            {QStringLiteral("原值"), f(s, "F_OriginValue"), Money},
            {QStringLiteral("净值"), f(s, "F_EndValue"), Money},
            // The form gives the disposal being entered; the stored one stands in while designing.
            {QStringLiteral("减少日期"), f(s, "F_delDate"), {}, false, QStringLiteral("memDelDate")},
            {QStringLiteral("减少方式"), f(s, "F_delType"), {}, false, QStringLiteral("memDelType")},
            {QStringLiteral("理    由"), f(s, "F_delReason"), {}, true, QStringLiteral("memDelReason")},
        },
        {QStringLiteral("经办人"), QStringLiteral("审核人"), QStringLiteral("批准人")});
}

// Every field of a grid as the fields of a one-record form.
QList<Field> gridFields(const QString& grid, const QStringList& wide)
{
    QList<Field> out;
    for (const Column& c : g_grids[grid]) {
        // Fields come in the grid's order with the grid's captions and patterns. A field is wide
        // when its name is in the list in exactly the seed's spelling; listed names the grid does
        // not have are simply ignored.
        Field fl(c.caption, f(Master, c.field), c.format, wide.contains(c.field));
        out.append(fl);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Widths are measured with the report fonts, which need a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform has to be chosen before this object exists, because the plugin is loaded here.
    // A value already set in the environment is respected. The constructor also removes Qt's own
    // options from argc and argv, so the count below sees just the two paths.
    QGuiApplication app(argc, argv);
    // The count is tested first, so argv[1] is not read when an argument is missing.
    if (argc != 3 || !readGrids(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: make_report_templates <cfg_Grid.tsv> <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);

    // The templates are collected here and written at the end, so an error while building one
    // leaves the existing files untouched.
    QList<ReportTemplate> all;
    const QStringList assetCols = {"F_code", "F_name", "F_type", "F_spec", "F_useDept", "F_user", "F_Address",
        "F_useState", "F_begDate", "F_amount", "F_unit", "F_price", "F_OriginValue", "F_EndValue"};
    // A grouped list prints its group field in the group header, so the column is taken out of the
    // rows and its width goes to the others.
    QStringList byDept = assetCols;
    byDept.removeAll(QStringLiteral("F_useDept"));
    QStringList byType = assetCols;
    byType.removeAll(QStringLiteral("F_type"));

    all.append(assetLabels());
    all.append(listReport({QStringLiteral("frAssetList"), QStringLiteral("固定资产档案列表"),
        QStringLiteral("assetmain"), assetCols, true, 9, QString()}));
    all.append(listReport(
        {QStringLiteral("frAssetDeptList"), QStringLiteral("固定资产部门统计表"), QStringLiteral("assetmain"),
            byDept, true, 9, QString(), QStringLiteral("F_useDept"), QStringLiteral("使用部门")}));
    all.append(assetCard());
    all.append(listReport(
        {QStringLiteral("frAssetTypeList"), QStringLiteral("固定资产分类统计表"), QStringLiteral("assetmain"),
            byType, true, 9, QString(), QStringLiteral("F_type"), QStringLiteral("资产分类")}));
    all.append(assetDetailsReport());

    // Names every column of a grid in layout order, so a report built with it follows the form
    // when columns are added or removed. The lists written out by hand have to be changed here
    // instead.
    auto gridList = [](const QString& grid) {
        QStringList fields;
        for (const Column& c : g_grids[grid])
            fields.append(c.field);
        return fields;
    };

    {
        ListSpec s {QStringLiteral("frAssetDetailTj"), QStringLiteral("固定资产明细统计列表"),
            QStringLiteral("assetdetailtj"),
            {"F_code", "F_name", "F_spec", "F_useDept", "F_user", "F_useState", "F_begDate", "F_amount",
                "F_OriginValue", "F_endValue", "F_method", "F_useYears", "F_curYears", "F_curZJ", "F_leijiZJ",
                "F_endZJ"},
            true, 8};
        s.measured = true;
        all.append(listReport(s));
    }
    all.append(listReport(
        {QStringLiteral("frAssetZJtj"), QStringLiteral("固定资产折旧统计表"), QStringLiteral("assetzjtj"),
            gridList(QStringLiteral("assetzjtj")), true, 9, QStringLiteral("统计月份：[memoDate]")}));
    {
        // Twenty-one columns at 6 points: the months print without the currency sign (the
        // heading names them as depreciation), so every month, total and date keeps a width it
        // is read at.
        ListSpec s {QStringLiteral("frAssetNDzjtj"), QStringLiteral("固定资产年度折旧统计表"),
            QStringLiteral("assetndzjtj"), gridList(QStringLiteral("assetndzjtj")), true, 6,
            QStringLiteral(" ")};
        // Both settings work together: the columns are measured for the row values, and the larger
        // sums find room by also using the neighbouring column.
        s.measured = true;
        s.staggered = true;
        for (int month = 1; month <= 12; ++month)
            s.plainMoney.append(QStringLiteral("F_%1").arg(month));
        all.append(listReport(s));
    }
    all.append(listReport({QStringLiteral("frAssetPJdetail"), QStringLiteral("固定资产附属配件统计列表"),
        QStringLiteral("assetpjdetailtj"),
        {"F_code", "F_name", "F_type", "F_useDept", "F_user", "s_code", "s_name", "S_spec", "s_address",
            "s_unit", "s_amount", "s_price", "s_totalprice", "s_memo1"},
        true, 8, QString()}));
    all.append(listReport({QStringLiteral("frAssetWDdetail"), QStringLiteral("固定资产附属文档统计列表"),
        QStringLiteral("assetwddetailtj"),
        {"F_code", "F_name", "F_type", "F_useDept", "F_user", "fl_fileDate", "fl_fileType", "Fl_fileName",
            "fl_empName", "fl_address", "fl_memo1", "fl_memo2"},
        true, 8}));
    {
        ListSpec s {QStringLiteral("frStatFx"), QStringLiteral("资产统计分析"), QStringLiteral("cltstatcx"),
            gridList(QStringLiteral("cltstatcx")), false, 9, QString()};
        s.titleObject = QStringLiteral("Memo1");
        s.summary = QStringLiteral("合  计");
        // listReport() builds the bands, and the object name is added afterwards. The first
        // element of the column header is the first caption only while that caption has no upper
        // part; with one, the shared cell would come first.
        ReportTemplate t = listReport(s);
        // The form names the grouping in the first caption.
        for (ReportBand& b : t.bands)
            if (b.kind == ReportBand::Kind::ColumnHeader)
                b.elements[0].name = QStringLiteral("Memo2");
        all.append(t);
    }
    {
        // The grouped table and under it the pie of each group's accumulated depreciation. The form
        // names the grouping in the first caption (Memo2) and titles the report and the chart.
        ListSpec s {QStringLiteral("frcltstatcx"), QStringLiteral("资产统计分析图表"),
            QStringLiteral("cltstatcx"), gridList(QStringLiteral("cltstatcx")), false, 9, QString()};
        s.titleObject = QStringLiteral("Memo1");
        s.summary = QStringLiteral("合  计");
        ReportTemplate t = listReport(s);
        for (ReportBand& b : t.bands) {
            if (b.kind == ReportBand::Kind::ColumnHeader)
                b.elements[0].name = QStringLiteral("Memo2");
            // The chart belongs to the summary band, so it prints once, after the totals of the
            // whole table.
            if (b.kind == ReportBand::Kind::ReportSummary) {
                ReportElement chart;
                chart.kind = ReportElement::Kind::Chart;
                chart.name = QStringLiteral("Chart1");
                chart.content = QStringLiteral("frxDM.F_leijiZJ");
                chart.label = QStringLiteral("frxDM.F_name");
                chart.title = QStringLiteral("固定资产统计分析图");
                chart.font.pointSize = 9;
                // The position is taken from the band's height before the band is enlarged. At 9
                // points the totals row is 50 high, so the chart starts at 90. QRect::bottom() is
                // the last row inside the rectangle, here 989, and adding 1 gives the new height
                // of 990.
                chart.geometry = QRect(0, b.height + 40, t.bodyWidth(), 900);
                b.elements.append(chart);
                b.height = chart.geometry.bottom() + 1;
            }
        }
        all.append(t);
    }
    all.append(listReport({QStringLiteral("frAwokeFx"), QStringLiteral("业务提醒"),
        QStringLiteral("awokegl1"), gridList(QStringLiteral("awokegl1")), true, 8, QString()}));
    all.append(listReport(
        {QStringLiteral("frAssetDeltj"), QStringLiteral("固定资产清理明细统计"), QStringLiteral("assetdeltj"),
            {"F_type", "F_code", "F_name", "F_spec", "F_useDept", "F_useState", "F_begDate", "F_OriginValue",
                "F_UseYears", "F_EndValue", "F_Method", "F_delDate", "F_delType", "F_delReason"},
            true, 8}));
    all.append(disposal());

    // Used by two reports on different grids, assetbgman and assetbgcxtj. Both layouts must
    // contain every field named here.
    const QStringList changeCols = {"F_ZCcode", "F_ZCname", "F_spec", "F_BGdate", "F_BGmem", "F_useDept",
        "F_BGuseDept", "F_user", "F_BGuser", "F_useState", "F_BGuseState", "F_OriginValue", "F_BGoriginValue",
        "F_amount", "F_BGamount", "F_PZemp"};
    all.append(listReport({QStringLiteral("frAssetBGman"), QStringLiteral("资产变更记录列表"),
        QStringLiteral("assetbgman"), changeCols, true, 7.5}));
    // A value left unchanged prints blank after the change: an after-value of 0 is "unchanged".
    const QString blankZeroMoney = QStringLiteral("￥,0.00;-￥,0.00; ");
    const QString blankZeroAmount = QStringLiteral("0.##;-0.##; ");
    // Builds the rows of the change table in two forms. With true the cells hold expressions on
    // the record; with false they are empty and carry the object names a voucher's form fills.
    auto changeRows = [&](bool fromSource) {
        const QString s = Master;
        // The pattern is put inside the expression because one cell text has to carry it; Change
        // has no field for a format. It also applies to the value before the change, so a zero
        // prints blank there too.
        auto money = [&](const char* field) {
            return QStringLiteral("[FORMAT(%1.%2, '%3')]").arg(s, QLatin1String(field), blankZeroMoney);
        };
        auto amount = [&](const char* field) {
            return QStringLiteral("[FORMAT(%1.%2, '%3')]").arg(s, QLatin1String(field), blankZeroAmount);
        };
        QList<Change> rows = {
            {QStringLiteral("使用情况"), f(s, "F_useState"), f(s, "F_BGuseState")},
            {QStringLiteral("保 管 员"), f(s, "F_user"), f(s, "F_BGuser")},
            {QStringLiteral("使用部门"), f(s, "F_useDept"), f(s, "F_BGuseDept")},
            {QStringLiteral("存放地点"), f(s, "F_Address"), f(s, "F_BGaddress")},
            {QStringLiteral("原    值"), money("F_OriginValue"), money("F_BGoriginValue")},
            {QStringLiteral("数    量"), amount("F_amount"), amount("F_BGamount")},
        };
        if (!fromSource) {
            // Both name lists match the rows by position, so a new or moved row needs the same
            // change in each. The second list is written out in full because its spelling differs:
            // User gives memOldUser, but the other name is memBGuser.
            const QStringList objects
                = {QStringLiteral("UseState"), QStringLiteral("User"), QStringLiteral("UseDept"),
                    QStringLiteral("Address"), QStringLiteral("OriginValue"), QStringLiteral("Amount")};
            const QStringList after = {QStringLiteral("memBGuseState"), QStringLiteral("memBGuser"),
                QStringLiteral("memBGuseDept"), QStringLiteral("memBGaddress"),
                QStringLiteral("memBGoriginValue"), QStringLiteral("memBGamount")};
            for (int i = 0; i < rows.size(); ++i) {
                rows[i].before.clear();
                rows[i].after.clear();
                rows[i].beforeObject = QStringLiteral("memOld") + objects[i];
                rows[i].afterObject = after[i];
            }
        }
        return rows;
    };
    {
        // The application form: the record's asset and dates, its values before and after side by
        // side, then the reasons and the people.
        const QString s = Master;
        ReportTemplate t = page(QStringLiteral("frAssetBGman1"), false);
        // Built by hand and not with recordForm(), because the change table has to stand between
        // two blocks of fields.
        ReportBand b = band(ReportBand::Kind::MasterData, 170, Master);
        b.name = QStringLiteral("MasterData1");
        b.newPage = true;
        b.elements = titleBand(t, QStringLiteral("资产变更申请表格"), QString()).elements;
        formCells(&b, 170, t.bodyWidth(),
            {{QStringLiteral("资产编号"), f(s, "F_ZCcode")}, {QStringLiteral("资产名称"), f(s, "F_ZCname")},
                {QStringLiteral("规格型号"), f(s, "F_spec")}, {QStringLiteral("国标编码"), f(s, "F_GBcode")},
                {QStringLiteral("变更日期"), f(s, "F_BGdate")}, {QStringLiteral("申 请 人"), f(s, "F_STemp")},
                {QStringLiteral("变更原因"), f(s, "F_BGmem"), {}, true}});
        // Each block starts at the height the previous one left, so the order of these calls is
        // the order on paper. The first block ends at 495, the table at 950, the second block at
        // 1275, and the signatures bring the band to 1395.
        changeTable(&b, b.height, t.bodyWidth(), changeRows(true));
        formCells(&b, b.height, t.bodyWidth(),
            {{QStringLiteral("其他变更"), f(s, "F_QTmem"), {}, true},
                {QStringLiteral("批 准 人"), f(s, "F_PZemp")},
                {QStringLiteral("备    注"), f(s, "F_Memo1"), {}, true}});
        signatures(&b, t.bodyWidth(),
            {QStringLiteral("申请人"), QStringLiteral("批准人"), QStringLiteral("经办人")});
        t.bands.append(b);
        t.bands.append(pageFooter(t));
        all.append(t);
    }
    // Stacked by voucher(): the asset's cells end at 365, these fields at 560, the change table at
    // 1015, the two fields after it at 1210, and with the signatures the band is 1330 high.
    all.append(voucher(QStringLiteral("frAssetBG"), QStringLiteral("资产变更单"),
        {
            {QStringLiteral("变更日期"), {}, {}, false, QStringLiteral("memBGDate")},
            {QStringLiteral("申 请 人"), {}, {}, false, QStringLiteral("memSTemp")},
            {QStringLiteral("变更原因"), {}, {}, true, QStringLiteral("memBGmem")},
        },
        {QStringLiteral("申请人"), QStringLiteral("批准人"), QStringLiteral("经办人")}, changeRows(false),
        {
            {QStringLiteral("其他变更"), {}, {}, true, QStringLiteral("memQTmem")},
            {QStringLiteral("批 准 人"), {}, {}, false, QStringLiteral("memPZemp")},
        }));
    all.append(listReport({QStringLiteral("frAssetBGcxtj"), QStringLiteral("固定资产变更查询统计列表"),
        QStringLiteral("assetbgcxtj"), changeCols, true, 7.5}));

    // Shared by the borrowing list and its statistics, so the layouts assetjyman and assetjycxtj
    // must both have these fields.
    const QStringList borrowCols
        = {"F_ZCcode", "F_ZCname", "F_spec", "F_user", "F_useDept", "F_JYname", "F_JYdept", "F_JYdate",
            "F_NHdate", "F_amount", "F_empname", "F_GHdate", "F_empname1", "F_memo1", "F_memo2"};
    all.append(listReport({QStringLiteral("frAssetJYman"), QStringLiteral("资产借用记录列表"),
        QStringLiteral("assetjyman"), borrowCols, true, 8}));
    // The form shows every column of the grid; the names listed get a full row each, with room for
    // several lines.
    all.append(recordForm(QStringLiteral("frAssetJYman1"), QStringLiteral("资产借用申请表格"),
        gridFields(QStringLiteral("assetjyman"), {"F_PZmem", "F_memo1", "F_memo2"}),
        {QStringLiteral("借用人"), QStringLiteral("批准人"), QStringLiteral("经手人")}));
    all.append(voucher(QStringLiteral("frAssetJY"), QStringLiteral("资产借用单"),
        {
            {QStringLiteral("借用人"), {}, {}, false, QStringLiteral("memJYname")},
            {QStringLiteral("借用部门"), {}, {}, false, QStringLiteral("memJYdept")},
            {QStringLiteral("借用日期"), {}, {}, false, QStringLiteral("memJYdate")},
            {QStringLiteral("拟还日期"), {}, {}, false, QStringLiteral("memNHdate")},
            {QStringLiteral("数量"), {}, {}, false, QStringLiteral("memamount")},
            {QStringLiteral("批准人"), {}, {}, false, QStringLiteral("memEmpname")},
            {QStringLiteral("备注"), {}, {}, true, QStringLiteral("memMemo1")},
        },
        {QStringLiteral("借用人"), QStringLiteral("批准人"), QStringLiteral("经手人")}));

    const QStringList repairCols = {"F_ZCcode", "F_ZCname", "F_spec", "F_useDept", "F_user", "F_sendDate",
        "F_memo1", "F_wxDate", "F_wxPrice", "F_memo2", "F_memo3", "F_STemp", "F_PZemp"};
    all.append(listReport({QStringLiteral("frAssetWXman"), QStringLiteral("资产维修记录列表"),
        QStringLiteral("assetwxman"), repairCols, true, 8}));
    all.append(recordForm(QStringLiteral("frAssetWXman1"), QStringLiteral("资产维修申请表格"),
        gridFields(QStringLiteral("assetwxman"), {"F_PZmem", "F_memo1", "F_memo2", "F_memo3"}),
        {QStringLiteral("申请人"), QStringLiteral("批准人"), QStringLiteral("经手人")}));
    all.append(voucher(QStringLiteral("frAssetWX"), QStringLiteral("资产维修单"),
        {
            {QStringLiteral("送修日期"), {}, {}, false, QStringLiteral("memSendDate")},
            {QStringLiteral("维修日期"), {}, {}, false, QStringLiteral("memWXdate")},
            {QStringLiteral("维修费用"), {}, {}, false, QStringLiteral("memWXprice")},
            {QStringLiteral("申请人"), {}, {}, false, QStringLiteral("memSTemp")},
            {QStringLiteral("故障描述"), {}, {}, true, QStringLiteral("memMemo1")},
            {QStringLiteral("修理描述"), {}, {}, true, QStringLiteral("memMemo2")},
            {QStringLiteral("备注"), {}, {}, true, QStringLiteral("memMemo3")},
            {QStringLiteral("批准人"), {}, {}, false, QStringLiteral("memPZemp")},
        },
        {QStringLiteral("送修人"), QStringLiteral("维修人"), QStringLiteral("验收人")}));
    all.append(listReport({QStringLiteral("frAssetwxcxtj"), QStringLiteral("固定资产维修统计列表"),
        QStringLiteral("assetwxcxtj"), gridList(QStringLiteral("assetwxcxtj")), true, 8}));
    all.append(listReport({QStringLiteral("frAssetJYcxtj"), QStringLiteral("固定资产借用查询统计列表"),
        QStringLiteral("assetjycxtj"), borrowCols, true, 8}));
    all.append(listReport({QStringLiteral("frSPdetailTj"), QStringLiteral("工作日志"),
        QStringLiteral("rzlistgl"), gridList(QStringLiteral("rzlistgl")), false, 9}));

    for (const ReportTemplate& t : all) {
        QString error;
        // The file name is derived from the template's name, so two templates must not share one.
        // The first failure ends the run with code 1, and files written before it stay. A wrong
        // call or an unreadable seed gives code 2.
        if (!TemplateXml::write(t, TemplateXml::pathFor(out, t.name), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("%d templates written to %s\n", int(all.size()), qPrintable(out));
    return 0;
}
