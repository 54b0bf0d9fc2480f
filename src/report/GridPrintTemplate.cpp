#include "GridPrintTemplate.h"

#include "TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int Left = 0x0001, Right = 0x0002, HCenter = 0x0004, VCenter = 0x0080;
constexpr double PageTextSize = 9;
constexpr double TitleSize = 16;
// Screen pixels (96 per inch) in logical units (254 per inch).
constexpr double UnitsPerPixel = 254.0 / 96.0;

bool isCjk(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)
        || (u >= 0x3000 && u <= 0x303F);
}

// The runs a line may not break inside: Latin words and codes ("ZC000001"), figures. Chinese
// text breaks between any two characters, so each of its characters is a run of its own.
QStringList unbreakable(const QString& text)
{
    QStringList out;
    QString run;
    for (QChar c : text) {
        if (c.isSpace() || isCjk(c)) {
            if (!run.isEmpty())
                out.append(run);
            run.clear();
            if (isCjk(c))
                out.append(QString(c));
        } else {
            run.append(c);
        }
    }
    if (!run.isEmpty())
        out.append(run);
    return out;
}

ReportFont fontOf(double size, bool bold = false)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

int padOf(double size)
{
    return std::max(4, int(std::lround(8 * size / GridPrintTemplate::BaseSize)));
}

struct Need
{
    int figure = 0; // figures: the widest text whole
    int natural = 0; // text: every sample on one line
    int least = 0; // text: the widest run that may not break
};

Need needOf(TextMeasure& m, const GridPrintColumn& c, double size)
{
    const ReportFont body = fontOf(size);
    const ReportFont bold = fontOf(size, true);
    const int pad = 2 * padOf(size) + 2;
    Need n;
    int widest = 0, run = 0;
    for (const QString& s : c.samples) {
        widest = std::max(widest, m.width(s, body));
        if (!c.figure)
            for (const QString& r : unbreakable(s))
                run = std::max(run, m.width(r, body));
    }
    if (!c.footer.isEmpty()) {
        widest = std::max(widest, m.width(c.footer, bold));
        if (!c.figure)
            for (const QString& r : unbreakable(c.footer))
                run = std::max(run, m.width(r, bold));
    }
    // Two characters of the heading a line at least, so a narrow figure's caption is not spelt
    // out one character a line.
    const int twoChars = m.width(QStringLiteral("汉字"), bold);
    n.figure = std::max(widest, twoChars) + pad;
    n.natural = std::max(widest, twoChars) + pad;
    n.least = std::max(run, twoChars) + pad;
    return n;
}

// Widths that share body by the screen widths, none under its least width; false when the least
// widths alone are wider than body. Fixed columns (figures: more room does not help them) keep
// their least width while some other column can take the rest.
bool share(const std::vector<int>& least, const std::vector<double>& screen, const std::vector<bool>& fixed,
    int body, std::vector<int>* out)
{
    const size_t n = least.size();
    if (std::accumulate(least.begin(), least.end(), 0LL) > body)
        return false;
    std::vector<bool> pinned = fixed;
    if (std::all_of(pinned.begin(), pinned.end(), [](bool p) { return p; }))
        pinned.assign(n, false);
    // What the columns not pinned to their least share, and their screen widths' sum.
    double rest = body, weight = 0;
    auto share = [&] {
        rest = body;
        weight = 0;
        for (size_t i = 0; i < n; ++i) {
            if (pinned[i])
                rest -= least[i];
            else
                weight += screen[i];
        }
    };
    for (bool changed = true; changed;) {
        changed = false;
        share();
        for (size_t i = 0; i < n; ++i) {
            if (!pinned[i] && (weight <= 0 || screen[i] * rest / weight < least[i])) {
                pinned[i] = true;
                changed = true;
            }
        }
    }
    share();
    out->assign(n, 0);
    int used = 0;
    for (size_t i = 0; i < n; ++i) {
        (*out)[i] = pinned[i] ? least[i] : int(std::floor(screen[i] * rest / weight));
        used += (*out)[i];
    }
    // What rounding left over goes to the last column, so the table ends at the margin.
    if (n > 0)
        out->back() += body - used;
    return true;
}

ReportElement cell(const QString& name, const QRect& geometry, const ReportFont& font, int alignment)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Text;
    e.name = name;
    e.geometry = geometry;
    e.font = font;
    e.alignment = alignment;
    e.frame = ReportElement::All;
    e.lineWidth = 1;
    return e;
}

// A bare text of the page or the title, without the grid's frame.
ReportElement plainText(const QString& name, const QRect& geometry, const ReportFont& font, int alignment)
{
    ReportElement e = cell(name, geometry, font, alignment);
    e.frame = ReportElement::NoFrame;
    return e;
}

// A row's cell: a figure shrinks to stay whole on one line, a text wraps and the row grows.
void fitToColumn(ReportElement& e, bool figure)
{
    if (figure) {
        e.shrink = true;
    } else {
        e.wordWrap = true;
        e.stretch = true;
    }
}

ReportBand band(ReportBand::Kind kind, const QString& name)
{
    ReportBand b;
    b.kind = kind;
    b.name = name;
    return b;
}

int horizontal(int alignment)
{
    return alignment == 1 ? HCenter : alignment == 2 ? Right : Left;
}

} // namespace

GridPrintTemplate::Result GridPrintTemplate::build(
    const GridPrintSpec& spec, const ReportTemplate& paper, Orientation orientation)
{
    TextMeasure m;
    Result r;
    ReportTemplate& t = r.report;
    t.name = spec.title;
    t.pageWidth = paper.pageWidth;
    t.pageHeight = paper.pageHeight;
    t.landscape = paper.landscape;
    t.marginLeft = paper.marginLeft;
    t.marginTop = paper.marginTop;
    t.marginRight = paper.marginRight;
    t.marginBottom = paper.marginBottom;

    const size_t n = size_t(spec.columns.size());
    std::vector<double> screen(n);
    std::vector<bool> figures(n);
    double screenTotal = 0;
    for (size_t i = 0; i < n; ++i) {
        screen[i] = std::max(1, spec.columns[int(i)].screenWidth);
        screenTotal += screen[i];
        figures[i] = spec.columns[int(i)].figure;
    }

    // The tries in order: each orientation at each size, first with text cells as wide as their
    // screen share allows, then with text cells wrapped down to their longest word.
    std::vector<bool> sides {paper.landscape};
    if (orientation == Orientation::Choose)
        sides.push_back(!paper.landscape);
    auto bodyOf = [&](bool landscape) {
        ReportTemplate p = t;
        p.landscape = landscape;
        return p.bodyWidth();
    };
    double base = BaseSize;
    if (spec.fit == 1 && screenTotal > 0)
        base = std::clamp(BaseSize * bodyOf(paper.landscape) / (screenTotal * UnitsPerPixel), Floor, 12.0);
    base = std::floor(base * 2) / 2;

    std::vector<int> widths;
    bool found = false;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        const bool wrap = pass == 1;
        for (size_t side = 0; side < sides.size() && !found; ++side) {
            // Upright at the base size only; on the paper's last side, every size to the floor.
            const bool last = side + 1 == sides.size();
            for (double size = base; size >= Floor - 1e-9 && !found; size -= 0.5) {
                if (!last && size < base)
                    break;
                const int body = bodyOf(sides[side]);
                std::vector<int> least(n);
                for (size_t i = 0; i < n; ++i) {
                    const Need need = needOf(m, spec.columns[int(i)], size);
                    if (spec.columns[int(i)].figure)
                        least[i] = need.figure;
                    else if (wrap)
                        least[i] = need.least;
                    else
                        least[i] = std::max(
                            need.least, std::min(need.natural, int(body * screen[i] / screenTotal)));
                }
                if (share(least, screen, figures, body, &widths)) {
                    found = true;
                    t.landscape = sides[side];
                    r.pointSize = size;
                    r.wrapsText = wrap;
                }
            }
        }
    }
    r.fits = found;
    if (!found) {
        // Nothing fits: the last side at the floor, every column squeezed by the same share; the
        // figures then shrink in their cells below the floor rather than lose a character.
        t.landscape = sides.back();
        r.pointSize = Floor;
        r.wrapsText = true;
        const int body = bodyOf(t.landscape);
        std::vector<int> least(n);
        long long total = 0;
        for (size_t i = 0; i < n; ++i) {
            const Need need = needOf(m, spec.columns[int(i)], Floor);
            least[i] = spec.columns[int(i)].figure ? need.figure : need.least;
            total += least[i];
        }
        widths.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            widths[i] = int(least[i] * double(body) / double(std::max(1LL, total)));
        r.problem = QStringLiteral("“%1”有 %2 列，在 %3 × %4 毫米的纸上即使用 %5 磅的字也排不下，"
                                   "部分数字已缩得更小；请选用更大的纸张或隐藏一些列。")
                        .arg(spec.title)
                        .arg(n)
                        .arg(t.pageWidth / 10)
                        .arg(t.pageHeight / 10)
                        .arg(Floor);
    }

    const double size = r.pointSize;
    const int pad = padOf(size);
    const ReportFont body = fontOf(size), bold = fontOf(size, true), pageFont = fontOf(PageTextSize),
                     titleFont = fontOf(TitleSize, true);
    const int bodyWidth = t.bodyWidth();
    std::vector<int> left(n, 0);
    for (size_t i = 1; i < n; ++i)
        left[i] = left[i - 1] + widths[i - 1];
    auto text = [&](const QString& name, const QString& value) {
        r.texts.insert(name, value);
        return name;
    };

    if (!spec.header.isEmpty()) {
        ReportBand b = band(ReportBand::Kind::PageHeader, QStringLiteral("PageHeader"));
        const int h = m.lineHeight(pageFont);
        b.height = h + 20;
        ReportElement e = plainText(text(QStringLiteral("gridHeader"), spec.header),
            QRect(0, 0, bodyWidth, h), pageFont, Left | VCenter);
        b.elements.append(e);
        t.bands.append(b);
    }
    {
        // The title between two empty lines.
        ReportBand b = band(ReportBand::Kind::ReportTitle, QStringLiteral("ReportTitle"));
        const int h = m.lineHeight(titleFont);
        b.height = 3 * h;
        ReportElement e = plainText(text(QStringLiteral("gridTitle"), spec.title), QRect(0, h, bodyWidth, h),
            titleFont, HCenter | VCenter);
        e.shrink = true;
        b.elements.append(e);
        t.bands.append(b);
    }
    {
        // Headings, two rows when some caption has a group above it: the group's cell spans its
        // columns, a caption without a group spans both rows.
        ReportBand b = band(ReportBand::Kind::ColumnHeader, QStringLiteral("ColumnHeader"));
        const int line = m.lineHeight(bold);
        auto linesIn = [&](const QString& s, int w) {
            return int(std::max<qsizetype>(1, m.lines(s, bold, std::max(1, w - 2 * pad), true).size()));
        };
        QStringList tops, bottoms;
        bool twoRows = false;
        for (const GridPrintColumn& c : spec.columns) {
            const int bar = c.caption.indexOf(QLatin1Char('|'));
            tops.append(bar < 0 ? QString() : c.caption.left(bar));
            bottoms.append(bar < 0 ? c.caption : c.caption.mid(bar + 1));
            twoRows = twoRows || bar >= 0;
        }
        int upper = 0, lower = line;
        for (size_t i = 0; i < n; ++i)
            lower = std::max(lower, linesIn(bottoms[int(i)], widths[i]) * line);
        // The groups: runs of neighbouring columns under the same upper caption.
        struct Group
        {
            size_t first, last;
        };
        std::vector<Group> groups;
        for (size_t i = 0; i < n; ++i) {
            if (tops[int(i)].isEmpty())
                continue;
            if (!groups.empty() && groups.back().last + 1 == i
                && tops[int(groups.back().first)] == tops[int(i)])
                groups.back().last = i;
            else
                groups.push_back({i, i});
        }
        for (const Group& g : groups)
            upper = std::max(upper,
                linesIn(tops[int(g.first)], left[g.last] + widths[g.last] - left[g.first]) * line + 2 * pad);
        lower += 2 * pad;
        b.height = (twoRows ? upper : 0) + lower;
        const QColor fill(0xE8, 0xE8, 0xE8);
        for (size_t i = 0; i < n; ++i) {
            const bool spans = twoRows && tops[int(i)].isEmpty();
            const int top = twoRows && !spans ? upper : 0;
            ReportElement e = cell(text(QStringLiteral("gridHeading%1").arg(i), bottoms[int(i)]),
                QRect(left[i], top, widths[i], b.height - top), bold, HCenter | VCenter);
            e.wordWrap = true;
            e.fill = fill;
            b.elements.append(e);
        }
        for (size_t k = 0; k < groups.size(); ++k) {
            const Group& g = groups[k];
            ReportElement e = cell(text(QStringLiteral("gridGroup%1").arg(k), tops[int(g.first)]),
                QRect(left[g.first], 0, left[g.last] + widths[g.last] - left[g.first], upper), bold,
                HCenter | VCenter);
            e.wordWrap = true;
            e.fill = fill;
            b.elements.append(e);
        }
        t.bands.append(b);
    }
    {
        ReportBand b = band(ReportBand::Kind::MasterData, QStringLiteral("MasterData"));
        b.source = sourceName();
        b.height = m.lineHeight(body) + 2 * pad;
        for (size_t i = 0; i < n; ++i) {
            const GridPrintColumn& c = spec.columns[int(i)];
            ReportElement e = cell(QStringLiteral("gridCell%1").arg(i),
                QRect(left[i], 0, widths[i], b.height), body, horizontal(c.alignment) | VCenter);
            e.content = QStringLiteral("[%1.%2]").arg(sourceName(), fieldName(int(i)));
            fitToColumn(e, c.figure);
            b.elements.append(e);
        }
        t.bands.append(b);
    }
    const bool anyFooter = std::any_of(
        spec.columns.begin(), spec.columns.end(), [](const auto& c) { return !c.footer.isEmpty(); });
    if (anyFooter) {
        ReportBand b = band(ReportBand::Kind::ReportSummary, QStringLiteral("ReportSummary"));
        b.height = m.lineHeight(bold) + 2 * pad;
        for (size_t i = 0; i < n; ++i) {
            const GridPrintColumn& c = spec.columns[int(i)];
            ReportElement e = cell(text(QStringLiteral("gridFooter%1").arg(i), c.footer),
                QRect(left[i], 0, widths[i], b.height), bold, horizontal(c.alignment) | VCenter);
            e.fill = QColor(0xF0, 0xF0, 0xF0);
            fitToColumn(e, c.figure);
            b.elements.append(e);
        }
        t.bands.append(b);
    }
    {
        ReportBand b = band(ReportBand::Kind::PageFooter, QStringLiteral("PageFooter"));
        const int h = m.lineHeight(pageFont);
        b.height = 2 * h + 30;
        if (!spec.footer.isEmpty()) {
            ReportElement e = plainText(text(QStringLiteral("gridFooterText"), spec.footer),
                QRect(0, 30, bodyWidth, h), pageFont, Right | VCenter);
            b.elements.append(e);
        }
        ReportElement e = plainText(
            QStringLiteral("gridPageNumber"), QRect(0, 30 + h, bodyWidth, h), pageFont, HCenter | VCenter);
        e.content = QStringLiteral("第 [Page] 页，共 [TotalPages] 页");
        b.elements.append(e);
        t.bands.append(b);
    }
    return r;
}
