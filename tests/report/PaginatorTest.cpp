/*
 * Builds templates in code, lays them out over rows held in memory and compares the resulting
 * pages: which lines land where, how tall the boxes are, and what the painter draws from them. A
 * ReportDocument takes a template and named sources, set by pointer; pages come by zero-based
 * index, and asking for the page count runs the layout to its end. Positions on a page are in
 * tenths of a millimetre from the sheet's corner, so a page 2970 high less two margins of 100 has
 * a body of 2770. Many expectations are worked out from that figure.
 */
#include "ModelSource.h"
#include "PagePainter.h"
#include "PageRenderer.h"
#include "ReportBuild.h"
#include "TextMeasure.h"
#include "VectorSource.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Numbers the rows from 1 and sets the price equal to the number, so a footer's sum tells which
// rows a page holds: rows 1 to 26 add up to 351.
QList<QVariantList> Rows(int n)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({i, QStringLiteral("资产%1").arg(i), double(i)});
    return rows;
}

const QStringList Fields = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("price")};

// A list: page header, a 10 mm row per asset, page footer with the page number and count.
ReportTemplate ListTemplate()
{
    ReportTemplate t;
    // Later tests alter this list by position: index 1 is the master data band.
    t.bands = {
        MakeBand(ReportBand::Kind::PageHeader, 100, {TextAt(0, 0, 1000, 100, QStringLiteral("资产列表"))}),
        MakeBand(ReportBand::Kind::MasterData, 100, {TextAt(0, 0, 1000, 100, QStringLiteral("[frxDM.name]"))},
            QStringLiteral("frxDM")),
        MakeBand(ReportBand::Kind::PageFooter, 70,
            {TextAt(0, 0, 1000, 70, QStringLiteral("第[Page]页 共[TotalPages]页 本页[SUM(frxDM.price)]"))})};
    return t;
}

} // namespace

TEST(PaginatorTest, RowsFillPagesAndEveryFooterKnowsThePageCount)
{
    // 297 mm less margins, header and footer leave 260 mm: 26 rows a page.
    const struct
    {
        int rows;
        int pages;
    } cases[] = {{0, 1}, {1, 1}, {26, 1}, {27, 2}, {52, 2}, {53, 3}};
    for (const auto& c : cases) {
        // No rows still make one page, with its header and footer.
        VectorSource src(Fields, Rows(c.rows));
        ReportDocument doc(ListTemplate());
        doc.setSource(QStringLiteral("frxDM"), &src);
        ASSERT_EQ(doc.pageCount(), c.pages) << c.rows << " rows";
        int printed = 0;
        for (int p = 0; p < c.pages; ++p) {
            const QStringList lines = PageLines(*doc.page(p));
            // The page header 资产列表 matches the filter too, hence the one taken off.
            printed += int(lines.filter(QStringLiteral("资产")).size()) - 1;
            // The page's own rows are summed in its footer.
            double sum = 0;
            // Page index p prints rows p * 26 + 1 onwards. With 27 rows, page index 1 prints row
            // 27 alone and its sum is 27: the total starts again on each page.
            for (int r = p * 26 + 1; r <= qMin(c.rows, (p + 1) * 26); ++r)
                sum += r;
            EXPECT_EQ(lines.last(), QStringLiteral("第%1页 共%2页 本页%3").arg(p + 1).arg(c.pages).arg(sum));
        }
        EXPECT_EQ(printed, c.rows);
    }
}

TEST(PaginatorTest, TheFirstPageIsReadyAfterReadingOnlyItsRows)
{
    // Enough rows that reading them all for the first page would show up in maxRowRead. The page
    // takes 26; the limit of 30 leaves a little room to look ahead.
    VectorSource src(Fields, Rows(200000));
    ReportDocument doc(ListTemplate());
    doc.setSource(QStringLiteral("frxDM"), &src);
    const auto first = doc.page(0);
    ASSERT_TRUE(first);
    EXPECT_LT(src.maxRowRead, 30);
    // Asked before anything calls pageCount, which would lay out all pages and make the count
    // known.
    EXPECT_FALSE(doc.pageCountKnown());
    // Until the count is known the footer leaves it empty.
    EXPECT_EQ(PageLines(*first).last(), QStringLiteral("第1页 共页 本页351"));
}

TEST(PaginatorTest, AStretchedTextContinuesOnTheNextPageWithoutLosingALine)
{
    QStringList text;
    for (int i = 1; i <= 150; ++i)
        text.append(QStringLiteral("第%1行").arg(i));
    ReportTemplate t;
    ReportElement memo = TextAt(0, 0, 1000, 60, QStringLiteral("[frxDM.name]"));
    memo.stretch = true;
    memo.wordWrap = true;
    t.bands = {MakeBand(ReportBand::Kind::PageHeader, 100, {TextAt(0, 0, 1000, 100, QStringLiteral("页眉"))}),
        MakeBand(ReportBand::Kind::MasterData, 60, {memo}, QStringLiteral("frxDM"))};
    // The first row is short; the second has 150 lines of its own, more than one page body can
    // hold, so it has to be split between pages.
    VectorSource src(Fields, {{1, QStringLiteral("短"), 0}, {2, text.join(QLatin1Char('\n')), 0}});
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    ASSERT_GE(doc.pageCount(), 2);
    QStringList memoLines;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const ReportPage page = *doc.page(p);
        EXPECT_EQ(PageLines(page).first(), QStringLiteral("页眉")) << "page " << p + 1;
        for (const PageItem& it : page.items) {
            // No piece may reach into the bottom margin: 2970 - 100 is where the body ends.
            EXPECT_LE(it.rect.bottom(), 2970 - 100) << "page " << p + 1;
            // value(0) gives an empty string for an item without lines. Skipping the header leaves
            // the row text alone for the comparison.
            if (it.lines.value(0) != QStringLiteral("页眉"))
                memoLines += it.lines;
        }
    }
    // An exact match of the whole list, so a line lost, printed twice or out of order at a page
    // break fails.
    EXPECT_EQ(memoLines, QStringList(QStringLiteral("短")) + text);
}

TEST(PaginatorTest, GroupsGetHeadersAndFootersWithTheirOwnSums)
{
    ReportTemplate t;
    ReportBand header = MakeBand(
        ReportBand::Kind::GroupHeader, 50, {TextAt(0, 0, 500, 50, QStringLiteral("[frxDM.dept]"))});
    // The group is formed by the value of this expression; a new value starts a new group.
    header.condition = QStringLiteral("frxDM.dept");
    t.bands = {header,
        MakeBand(ReportBand::Kind::MasterData, 50, {TextAt(0, 0, 500, 50, QStringLiteral("[frxDM.name]"))},
            QStringLiteral("frxDM")),
        MakeBand(ReportBand::Kind::GroupFooter, 50,
            {TextAt(0, 0, 900, 50, QStringLiteral("[frxDM.dept]合计[SUM(frxDM.price)] [COUNT()]件"))}),
        MakeBand(ReportBand::Kind::ReportSummary, 50,
            {TextAt(0, 0, 900, 50, QStringLiteral("总计[SUM(frxDM.price)] [COUNT()]件"))})};
    VectorSource src({QStringLiteral("dept"), QStringLiteral("name"), QStringLiteral("price")},
        {{QStringLiteral("财务"), QStringLiteral("桌"), 10.0},
            {QStringLiteral("财务"), QStringLiteral("椅"), 20.5},
            {QStringLiteral("仓库"), QStringLiteral("柜"), 5.0}});
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    // The group footer prints 财务 although the row that ended the group already belongs to 仓库, so
    // its fields must come from the finished group. Its sum and count start again for each group:
    // 10 + 20.5, then 5. The summary runs over all rows: 35.5 and 3.
    EXPECT_EQ(AllLines(doc),
        QStringList({QStringLiteral("财务"), QStringLiteral("桌"), QStringLiteral("椅"),
            QStringLiteral("财务合计30.5 2件"), QStringLiteral("仓库"), QStringLiteral("柜"),
            QStringLiteral("仓库合计5 1件"), QStringLiteral("总计35.5 3件")}));
}

TEST(PaginatorTest, LabelsFillAcrossThenDownThenTheNextSheet)
{
    ReportTemplate t;
    ReportBand labels = MakeBand(ReportBand::Kind::MasterData, 300,
        {TextAt(0, 0, 600, 100, QStringLiteral("[frxDM.name]"))}, QStringLiteral("frxDM"));
    // Three columns share the 1900 of body width less two gaps of 30: 1840 / 3 is 613 after
    // rounding down.
    labels.columns = 3;
    labels.columnGap = 30;
    t.bands = {labels};
    VectorSource src(Fields, Rows(28));
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    // 277 mm of body take nine rows of three labels; each column is (190 - 2 * 3) / 3 mm wide.
    ASSERT_EQ(doc.pageCount(), 2);
    const ReportPage first = *doc.page(0);
    ASSERT_EQ(first.items.size(), 27u);
    // Label index 4 is the second across in the second row: x = 100 + 643 = 743, y = 100 + 300 =
    // 400.
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(
            first.items[size_t(i)].rect.topLeft(), QPoint(100 + (i % 3) * (613 + 30), 100 + (i / 3) * 300))
            << "label " << i + 1;
        EXPECT_EQ(first.items[size_t(i)].lines, QStringList(QStringLiteral("资产%1").arg(i + 1)));
    }
    // The 28th label opens the next sheet at its first position.
    const ReportPage second = *doc.page(1);
    ASSERT_EQ(second.items.size(), 1u);
    EXPECT_EQ(second.items[0].rect.topLeft(), QPoint(100, 100));
}

TEST(PaginatorTest, ADetailBandFollowsTheMastersCurrentRow)
{
    QStandardItemModel repairs(0, 2);
    // The repairs are not sorted by asset, so the detail source has to pick out its rows, not read
    // them in sequence.
    const QList<QPair<int, QString>> rows
        = {{2, QStringLiteral("换屏")}, {1, QStringLiteral("换电池")}, {2, QStringLiteral("清灰")}};
    for (const auto& r : rows)
        repairs.appendRow({new QStandardItem(QString::number(r.first)), new QStandardItem(r.second)});
    ModelSource detail(&repairs, {QStringLiteral("F_assetID"), QStringLiteral("F_memo")});
    // Links the master's id to the detail's F_assetID. The id is a number in one source and text
    // in the other, and 1 must still match "1".
    detail.followMaster(QStringLiteral("id"), QStringLiteral("F_assetID"));
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 50,
                   {TextAt(0, 0, 500, 50, QStringLiteral("[frxMain.name]"))}, QStringLiteral("frxMain")),
        MakeBand(ReportBand::Kind::DetailData, 50,
            {TextAt(50, 0, 500, 50, QStringLiteral("[Line]. [frxDetail1.F_memo]"))},
            QStringLiteral("frxDetail1"))};
    VectorSource master(Fields, Rows(3));
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxMain"), &master);
    doc.setSource(QStringLiteral("frxDetail1"), &detail);
    // [Line] starts again at 1 under each asset, and an asset without repairs prints its own row
    // alone.
    EXPECT_EQ(AllLines(doc),
        QStringList({QStringLiteral("资产1"), QStringLiteral("1. 换电池"), QStringLiteral("资产2"),
            QStringLiteral("1. 换屏"), QStringLiteral("2. 清灰"), QStringLiteral("资产3")}));
}

TEST(PaginatorTest, AMissingFieldPrintsEmptyAndIsReportedOnce)
{
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 50,
        {TextAt(0, 0, 500, 50, QStringLiteral("[frxDM.name]/[frxDM.F_nosuch]/"))}, QStringLiteral("frxDM"))};
    VectorSource src(Fields, Rows(40));
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    // All rows are laid out here first, since the missing field is noted during layout. Forty rows
    // meet it and one note results.
    EXPECT_EQ(AllLines(doc).value(39), QStringLiteral("资产40//"));
    EXPECT_EQ(doc.notes(), QStringList(QStringLiteral("数据源 frxDM 没有字段 F_nosuch")));
}

TEST(PaginatorTest, APictureBlobThatDoesNotDecodeIsSkipped)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension to take it from.
    image.save(&buffer, "PNG");
    ReportTemplate t;
    ReportElement pic;
    pic.kind = ReportElement::Kind::Picture;
    pic.name = QStringLiteral("Picture1");
    pic.geometry = QRect(0, 0, 100, 100);
    pic.content = QStringLiteral("frxDM.img");
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 100, {pic}, QStringLiteral("frxDM"))};
    VectorSource src({QStringLiteral("img")}, {{png}, {QByteArray("not a picture")}, {png}});
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    const ReportPage page = *doc.page(0);
    // Two items for three rows: the bad one adds none but keeps its row, so the third picture
    // stands 200 below the first.
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].image.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(page.items[1].rect.top(), 100 + 200);
    EXPECT_EQ(doc.notes().size(), 1);
}

TEST(PaginatorTest, TheSameDataGivesTheSamePagesAgain)
{
    ReportTemplate t = ListTemplate();
    // A wrapping text makes row heights depend on text measuring, so a second pass could differ if
    // anything of the first carried over.
    ReportElement wrap
        = TextAt(0, 0, 300, 50, QStringLiteral("[frxDM.name] 很长的说明文字会折行 more words to wrap"));
    wrap.wordWrap = true;
    wrap.stretch = true;
    t.bands[1].elements.append(wrap);
    VectorSource src(Fields, Rows(1000));
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    const int pages = doc.pageCount();
    QList<QStringList> firstRun;
    for (int p = 0; p < pages; ++p)
        firstRun.append(PageLines(*doc.page(p)));
    // Going back past the pages kept lays the report out again from the start.
    for (int p = pages - 1; p >= 0; --p)
        EXPECT_EQ(PageLines(*doc.page(p)), firstRun[p]);
    // Proves that pages were really laid out a second time and not all served from memory, without
    // which the comparison would say little.
    EXPECT_GE(src.passes, 2);
}

TEST(PaginatorTest, ANewPageMasterBandPrintsEachRowOnItsOwnPage)
{
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::ReportTitle, 50, {TextAt(0, 0, 500, 50, QStringLiteral("卡片"))}),
        MakeBand(ReportBand::Kind::MasterData, 50, {TextAt(0, 0, 500, 50, QStringLiteral("[frxDM.name]"))},
            QStringLiteral("frxDM"))};
    // The break goes between rows, not before the first: 资产1 still shares the title's page, giving
    // three pages and not four.
    t.bands[1].newPage = true;
    VectorSource src(Fields, Rows(3));
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(PageLines(*doc.page(0)), QStringList({QStringLiteral("卡片"), QStringLiteral("资产1")}));
    EXPECT_EQ(PageLines(*doc.page(2)), QStringList(QStringLiteral("资产3")));
}

TEST(PaginatorTest, ADetailHeaderPrintsOnlyOverRowsAndADetailBandStopsAtItsRowLimit)
{
    QStandardItemModel pictures(0, 2);
    for (const auto& r :
        QList<QPair<int, QString>> {{1, QStringLiteral("正面")}, {1, QStringLiteral("侧面")}})
        pictures.appendRow({new QStandardItem(QString::number(r.first)), new QStandardItem(r.second)});
    ModelSource detail(&pictures, {QStringLiteral("F_mainID"), QStringLiteral("F_caption")});
    detail.followMaster(QStringLiteral("id"), QStringLiteral("F_mainID"));
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 50,
                   {TextAt(0, 0, 500, 50, QStringLiteral("[frxDM.name]"))}, QStringLiteral("frxDM")),
        MakeBand(ReportBand::Kind::DetailHeader, 50, {TextAt(0, 0, 500, 50, QStringLiteral("图片"))}),
        MakeBand(ReportBand::Kind::DetailData, 50,
            {TextAt(0, 0, 500, 50, QStringLiteral("[frxDetail2.F_caption]"))}, QStringLiteral("frxDetail2"))};
    // Asset 1 has two pictures, so the limit drops 侧面. The detail header depends on there being
    // rows at all: asset 2 has none and prints no 图片.
    t.bands[2].maxRows = 1;
    VectorSource master(Fields, Rows(2));
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &master);
    doc.setSource(QStringLiteral("frxDetail2"), &detail);
    EXPECT_EQ(AllLines(doc),
        QStringList({QStringLiteral("资产1"), QStringLiteral("图片"), QStringLiteral("正面"),
            QStringLiteral("资产2")}));
}

TEST(PaginatorTest, AKeptTogetherRowMovesToTheNextPageWithItsDetailsWhenTheyFitOnOne)
{
    // A 2770-unit body; each row is 500 units with its details of 300 units each, so the second
    // row's three details (1400 with the row) do not fit the 1370 left after the first.
    const struct
    {
        // With 3 details and no keeping, row two takes 500 of the 1370 left and its details run on
        // to page 2, so two rows begin on page 1. Kept together, its 1400 does not fit and it
        // moves. With 10 details a row needs 3500, more than the body of 2770, so keeping cannot
        // help and the first row is split.
        bool keep;
        int details; // detail rows of each master row
        int firstPageRows; // master rows begun on page 1
    } cases[] = {{false, 3, 2}, {true, 3, 1}, {true, 10, 1}, {false, 10, 1}};
    for (const auto& c : cases) {
        QStandardItemModel parts(0, 2);
        for (int master = 1; master <= 2; ++master)
            for (int i = 1; i <= c.details; ++i)
                parts.appendRow({new QStandardItem(QString::number(master)),
                    new QStandardItem(QStringLiteral("配件%1-%2").arg(master).arg(i))});
        ModelSource detail(&parts, {QStringLiteral("F_mainID"), QStringLiteral("F_name")});
        detail.followMaster(QStringLiteral("id"), QStringLiteral("F_mainID"));
        ReportTemplate t;
        t.bands = {MakeBand(ReportBand::Kind::MasterData, 500,
                       {TextAt(0, 0, 500, 50, QStringLiteral("[frxDM.name]"))}, QStringLiteral("frxDM")),
            MakeBand(ReportBand::Kind::DetailData, 300,
                {TextAt(0, 0, 500, 50, QStringLiteral("[frxDetail1.F_name]"))},
                QStringLiteral("frxDetail1"))};
        t.bands[0].keepTogether = c.keep;
        VectorSource master(Fields, Rows(2));
        ReportDocument doc(t);
        doc.setSource(QStringLiteral("frxDM"), &master);
        doc.setSource(QStringLiteral("frxDetail1"), &detail);
        const QString label = QStringLiteral("keep %1, %2 details").arg(c.keep).arg(c.details);
        const QStringList all = AllLines(doc);
        // Nothing is lost or repeated, whichever page it lands on.
        EXPECT_EQ(all.size(), 2 + 2 * c.details) << label.toStdString();
        EXPECT_EQ(int(PageLines(*doc.page(0)).filter(QStringLiteral("资产")).size()), c.firstPageRows)
            << label.toStdString();
        // The one case in which the second page starts with the second row; in the others it
        // starts with details left over from page 1.
        if (c.keep && c.details == 3) {
            EXPECT_EQ(PageLines(*doc.page(1)).value(0), QStringLiteral("资产2"));
        }
    }
}

TEST(PaginatorTest, AKeptTogetherGroupHeaderIsNotLeftAloneAtThePageBottom)
{
    for (const bool keep : {false, true}) {
        ReportTemplate t;
        ReportBand header = MakeBand(
            ReportBand::Kind::GroupHeader, 100, {TextAt(0, 0, 500, 50, QStringLiteral("[frxDM.dept]"))});
        header.condition = QStringLiteral("frxDM.dept");
        // With this flag the header has to have its first row under it on the same page; 100 + 500
        // is more than the 170 left.
        header.keepTogether = keep;
        t.bands = {header,
            MakeBand(ReportBand::Kind::MasterData, 500,
                {TextAt(0, 0, 500, 50, QStringLiteral("[frxDM.name]"))}, QStringLiteral("frxDM"))};
        // Five rows of the first department fill 2600 of 2770; the second header (100) fits,
        // its row (500) does not.
        QList<QVariantList> rows;
        for (int i = 1; i <= 6; ++i)
            rows.append({i <= 5 ? QStringLiteral("财务") : QStringLiteral("仓库"),
                QStringLiteral("资产%1").arg(i), 0});
        VectorSource src({QStringLiteral("dept"), QStringLiteral("name"), QStringLiteral("price")}, rows);
        ReportDocument doc(t);
        doc.setSource(QStringLiteral("frxDM"), &src);
        // Two pages either way; just the place of the heading differs.
        ASSERT_EQ(doc.pageCount(), 2);
        EXPECT_EQ(PageLines(*doc.page(0)).contains(QStringLiteral("仓库")), !keep) << keep;
        // Left at the bottom, the heading comes again over the row it belongs to, marked continued.
        EXPECT_EQ(
            PageLines(*doc.page(1)).value(0), keep ? QStringLiteral("仓库") : QStringLiteral("仓库（续）"));
        EXPECT_EQ(PageLines(*doc.page(1)).value(1), QStringLiteral("资产6"));
    }
}

TEST(PaginatorTest, CellsOfARowGrowWithTheCellThatStretches)
{
    ReportElement longText = TextAt(0, 0, 200, 50, QStringLiteral("[frxDM.name]"));
    longText.wordWrap = true;
    longText.stretch = true;
    longText.frame = ReportElement::All;
    ReportElement shortText = TextAt(200, 0, 200, 50, QStringLiteral("短"));
    shortText.frame = ReportElement::All;
    ReportElement top = TextAt(400, 0, 200, 20, QStringLiteral("上"));
    ReportTemplate t;
    t.bands
        = {MakeBand(ReportBand::Kind::MasterData, 50, {longText, shortText, top}, QStringLiteral("frxDM"))};
    VectorSource src(Fields, {{1, QStringLiteral("很长的名称很长的名称很长的名称很长的名称"), 0}});
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    const ReportPage page = *doc.page(0);
    ASSERT_EQ(page.items.size(), 3u);
    // The framed neighbour of the band's full height takes the height of the stretched cell, so
    // their lower edges meet, while the unframed cell 20 high keeps its own.
    EXPECT_GT(page.items[0].rect.height(), 100);
    EXPECT_EQ(page.items[1].rect.height(), page.items[0].rect.height());
    EXPECT_EQ(page.items[2].rect.height(), 20);
}

TEST(PaginatorTest, AStretchedRowThatFitsAPageMovesWholeToTheNext)
{
    ReportElement memo = TextAt(0, 0, 1000, 60, QStringLiteral("[frxDM.name]"));
    memo.stretch = true;
    memo.wordWrap = true;
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 60, {memo}, QStringLiteral("frxDM"))};
    // 44 one-line rows leave 13 mm of the page: room for two of the last row's four lines.
    QList<QVariantList> rows = Rows(44);
    // Its four lines need more than the 130 left but far less than a page, so the row moves whole,
    // unlike a text longer than a page, which is split.
    rows.append({45, QStringLiteral("一\n二\n三\n四"), 0});
    VectorSource src(Fields, rows);
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(PageLines(*doc.page(1)), QStringList({"一", "二", "三", "四"}));
}

TEST(PaginatorTest, TheOutlineListsEachGroupHeaderOnThePageItStartsAt)
{
    ReportTemplate t;
    // The outline joins the header's two texts with a space: 部门： 财务.
    ReportBand dept = MakeBand(ReportBand::Kind::GroupHeader, 150,
        {TextAt(0, 0, 300, 150, QStringLiteral("部门：")),
            TextAt(300, 0, 600, 150, QStringLiteral("[frxDM.dept]"))});
    dept.condition = QStringLiteral("frxDM.dept");
    // An inner group whose header prints nothing is still named by its value.
    ReportBand kind = MakeBand(ReportBand::Kind::GroupHeader, 20, {});
    kind.condition = QStringLiteral("frxDM.kind");
    // Two groups, the outer first, so their outline levels are 0 and 1.
    t.bands = {dept, kind,
        MakeBand(ReportBand::Kind::MasterData, 600, {TextAt(0, 0, 500, 600, QStringLiteral("[frxDM.name]"))},
            QStringLiteral("frxDM"))};
    VectorSource src({QStringLiteral("dept"), QStringLiteral("kind"), QStringLiteral("name")},
        {{QStringLiteral("财务"), QStringLiteral("桌类"), QStringLiteral("桌")},
            {QStringLiteral("财务"), QStringLiteral("椅类"), QStringLiteral("椅")},
            {QStringLiteral("仓库"), QStringLiteral("柜类"), QStringLiteral("柜")},
            {QStringLiteral("仓库"), QStringLiteral("柜类"), QStringLiteral("箱")},
            {QStringLiteral("车间"), QStringLiteral("床类"), QStringLiteral("床")}});
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    struct Entry
    {
        int page;
        QString text;
        int level;
        int y;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> got;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const ReportPage page = *doc.page(i);
        for (const ReportPage::OutlineEntry& e : page.outline)
            got.push_back({i + 1, e.text, e.level, e.y});
    }
    // Rows of 60 mm: four to the first page, the third department starts the second.
    const std::vector<Entry> want = {{1, QStringLiteral("部门： 财务"), 0, 100},
        {1, QStringLiteral("桌类"), 1, 250}, {1, QStringLiteral("椅类"), 1, 870},
        {1, QStringLiteral("部门： 仓库"), 0, 1490}, {1, QStringLiteral("柜类"), 1, 1640},
        {2, QStringLiteral("部门： 车间"), 0, 100}, {2, QStringLiteral("床类"), 1, 250}};
    // The positions follow from the heights: the department header at 100 is 150 high, so the kind
    // header stands at 250; 20 for it and 600 for the row bring the next kind to 870, and the same
    // again brings the second department to 1490. Two rows of kind 柜类 give one entry. They end at
    // 2860, just above the body's end at 2870, so the third department moves on. The sizes must
    // agree before the loop indexes both lists.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].page, want[i].page);
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_EQ(got[i].level, want[i].level);
        EXPECT_EQ(got[i].y, want[i].y);
    }
}

TEST(PaginatorTest, AFormsTemplateGetsExactlyTheTwoFormVariables)
{
    ReportTemplate t;
    // One name that the form variables lack and one they share: the call replaces the list, so old
    // goes, memoDate is not doubled and the order is fixed.
    t.variables = {QStringLiteral("old"), QStringLiteral("memoDate")};
    t.useFormVariables();
    EXPECT_EQ(t.variables, QStringList({QStringLiteral("sCurKHname"), QStringLiteral("memoDate")}));
}

TEST(PaginatorTest, AnExportInTheMiddleOfBrowsingLeavesTheNextPagesRight)
{
    // The reference has a source of its own, so reading it does not move the rows of the document
    // under test.
    VectorSource fresh(Fields, Rows(100));
    ReportTemplate t = ListTemplate();
    ReportDocument reference(t);
    reference.setSource(QStringLiteral("frxDM"), &fresh);
    ASSERT_GT(reference.pageCount(), 2); // the export counts the pages too
    const QStringList second = PageLines(*reference.page(1));

    VectorSource src(Fields, Rows(100));
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    // Lays out the first page and stops there, with the source left in the middle of its rows.
    ASSERT_TRUE(doc.page(0));
    QTemporaryDir dir;
    QString error;
    // The export reads the same source from start to end. The page asked for next must come as if
    // nothing had moved the source meanwhile.
    ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Csv, dir.filePath("out.csv"), {}, &error))
        << error.toStdString();
    ASSERT_TRUE(doc.page(1));
    // The footers agree as well, since both documents know the page count by now.
    EXPECT_EQ(PageLines(*doc.page(1)), second);
}

TEST(PaginatorTest, AShrinkingTextKeepsToOneLineAtTheLargestSizeThatFits)
{
    const QString wide = QStringLiteral("￥1,234,567.00");
    const QString date = QStringLiteral("2026-11-10");
    // What must come out: the text at the element's own size, smaller on one line, or cut on one
    // line at the floor; a wrapping text lays out exactly as without the property.
    enum Expect { Full, Smaller, Floor, AsWithout };
    const struct
    {
        const char* what;
        QString text;
        int width;
        double size;
        bool wrap;
        bool stretch;
        Expect expect;
    } cases[] = {
        {"fits at full size", QStringLiteral("￥950.00"), 265, 9, false, false, Full},
        {"a short date", date, 195, 9, false, false, Full},
        {"seven digits in the yearly table's column", wide, 134, 6, false, false, Smaller},
        {"a date in a narrow column", date, 98, 6, false, false, Smaller},
        {"a larger font", wide, 200, 12, false, false, Smaller},
        {"an odd size", wide, 134, 7.3, false, false, Smaller},
        {"stretching does not grow it", wide, 134, 6, false, true, Smaller},
        {"too wide even at the floor", wide, 60, 6, false, false, Floor},
        {"no room at all", wide, 8, 9, false, false, Floor},
        {"wrapping text", wide + QStringLiteral(" 资产原值合计"), 134, 6, true, false, AsWithout},
        {"wrapping, stretching text", wide + QStringLiteral(" 资产原值合计"), 134, 6, true, true, AsWithout},
    };
    TextMeasure measure;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lays out the one cell in a report of its own, with or without shrinking; the result
        // without it is the baseline for the other. Item and notes are returned by value because
        // the document ends with the call.
        auto laidOut = [&c](bool shrink) {
            ReportElement e
                = TextAt(100, 0, c.width, 45, QStringLiteral("[frxDM.name]"), QStringLiteral("cell"));
            e.font.pointSize = c.size;
            e.wordWrap = c.wrap;
            e.stretch = c.stretch;
            e.shrink = shrink;
            ReportTemplate t;
            t.bands = {MakeBand(ReportBand::Kind::MasterData, 45, {e}, QStringLiteral("frxDM"))};
            VectorSource src(Fields, {{1, c.text, 0}});
            ReportDocument doc(t);
            doc.setSource(QStringLiteral("frxDM"), &src);
            const ReportPage page = *doc.page(0);
            EXPECT_EQ(page.items.size(), 1u);
            return std::make_pair(page.items.at(0), doc.notes());
        };
        const auto [item, notes] = laidOut(true);
        const auto [plain, plainNotes] = laidOut(false);
        // The text has the box's width less the padding on both sides.
        const int inner = c.width - 2 * PageItem::PadX;
        if (c.expect == AsWithout) {
            EXPECT_EQ(item.font, plain.font);
            EXPECT_EQ(item.lines, plain.lines);
            EXPECT_EQ(item.rect, plain.rect);
            EXPECT_GT(item.lines.size(), 1);
            // The checks below are for a single line and do not apply to text that wrapped.
            continue;
        }
        // Never wrapped: one line with the whole text, in a box of the element's height.
        EXPECT_EQ(item.lines, QStringList(c.text));
        EXPECT_EQ(item.rect.size(), QSize(c.width, 45));
        EXPECT_EQ(item.lineHeight, measure.lineHeight(item.font));
        ReportFont larger = item.font;
        // Sizes go down in half points, so this is the next size up from the chosen one.
        larger.pointSize += 0.5;
        switch (c.expect) {
        case Full:
            EXPECT_EQ(item.font, plain.font);
            EXPECT_TRUE(notes.isEmpty());
            break;
        case Smaller:
            EXPECT_LT(item.font.pointSize, c.size);
            EXPECT_GE(item.font.pointSize, TextMeasure::shrinkFloor(c.size));
            // Twice the size is a whole number, so it is a multiple of half a point even when it
            // started from 7.3.
            EXPECT_EQ(item.font.pointSize * 2, std::floor(item.font.pointSize * 2)) << item.font.pointSize;
            // This size fits while half a point more does not: together the two checks make it the
            // largest that fits.
            EXPECT_LE(measure.width(c.text, item.font), inner);
            EXPECT_GT(measure.width(c.text, larger), inner) << "a larger size fits too";
            EXPECT_TRUE(notes.isEmpty());
            break;
        case Floor:
            EXPECT_GT(measure.width(c.text, item.font), inner);
            // Even the lowest size is too wide, so the size stays at the first half-point step not
            // below the floor and the text runs past its box width. That is reported in one note.
            EXPECT_LT(item.font.pointSize, TextMeasure::shrinkFloor(c.size) + 0.5);
            EXPECT_GE(item.font.pointSize, TextMeasure::shrinkFloor(c.size));
            EXPECT_EQ(notes.size(), 1);
            break;
        case AsWithout:
            break;
        }
        // Only the size changes: family, weight and the rest stay the element's.
        ReportFont same = item.font;
        // With the size put back, any other difference from the unshrunk font shows up.
        same.pointSize = c.size;
        EXPECT_EQ(same, plain.font);
    }
}

TEST(PaginatorTest, AShrunkTextDrawsWithinItsBoxInEveryPictureOutput)
{
    // Seven digits at 6 pt in a column well short of them: the reduced font must reach the pages,
    // not only the layout, or the drawn text runs over the cell's edge.
    ReportElement e = TextAt(100, 100, 110, 45, QStringLiteral("[frxDM.name]"));
    e.font.pointSize = 6;
    e.shrink = true;
    e.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 245, {e}, QStringLiteral("frxDM"))};
    VectorSource src(Fields, {{1, QStringLiteral("￥1,234,567.00"), 0}});
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    const ReportPage page = *doc.page(0);
    // Drawn in its box and in a box far wider from the same left edge: when nothing was cut off,
    // both show the same ink.
    ReportPage wide = page;
    ASSERT_EQ(wide.items.size(), 1u);
    // The same text and font with 300 more to the right, so the box edge cannot cut it.
    wide.items[0].rect.setWidth(page.items[0].rect.width() + 300);
    // Both pages are counted over the area of the wide box with a margin of 5, so ink spilling
    // past the narrow box would be counted too.
    const QRect area = wide.items[0].rect.adjusted(-5, -5, 5, 5);
    auto ink = [&area](const ReportPage& p) {
        QImage image(p.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // Scoped so that the painter has finished with the image before its pixels are read.
            QPainter painter(&image);
            PagePainter::paint(painter, p);
        }
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 160;
        return dark;
    };
    const int inBox = ink(page);
    EXPECT_GT(inBox, 100);
    // A font left at 6 points would be cut at the narrow box and show less ink there than in the
    // wide one.
    EXPECT_EQ(inBox, ink(wide));
}

TEST(PaginatorTest, ATitleFieldPrintsTheFirstRowOnEveryRun)
{
    ReportTemplate t = ListTemplate();
    // The title is laid out before the master band prints a row, so the document has to have the
    // first row at hand for its field.
    t.bands.prepend(MakeBand(
        ReportBand::Kind::ReportTitle, 100, {TextAt(0, 0, 1000, 100, QStringLiteral("首项：[frxDM.name]"))}));
    // One source for the three runs: each document finds it where the one before left it and has
    // to start it again.
    VectorSource src(Fields, Rows(3));
    // The preview, then the preview opened again on the same rows, then a preview whose pages
    // are laid out afresh after an export: every one starts with the first row's name.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ReportDocument doc(t);
        doc.setSource(QStringLiteral("frxDM"), &src);
        if (run == 2) {
            QTemporaryDir dir;
            QString error;
            ASSERT_TRUE(doc.exportTo(ReportDocument::Format::Csv, dir.filePath("out.csv"), {}, &error));
        }
        ASSERT_GE(doc.pageCount(), 1);
        EXPECT_EQ(PageLines(*doc.page(0)).value(0), QStringLiteral("首项：资产1"));
    }
}

TEST(PaginatorTest, AGroupGoingOnOverAPageBreakRepeatsItsHeadingMarkedContinued)
{
    ReportTemplate t;
    ReportBand dept = MakeBand(ReportBand::Kind::GroupHeader, 100,
        {TextAt(0, 0, 1000, 100, QStringLiteral("使用部门：[frxDM.dept]"))});
    dept.condition = QStringLiteral("frxDM.dept");
    t.bands
        = {MakeBand(ReportBand::Kind::PageHeader, 100, {TextAt(0, 0, 1000, 100, QStringLiteral("部门统计"))}),
            dept,
            MakeBand(ReportBand::Kind::MasterData, 300,
                {TextAt(0, 0, 500, 300, QStringLiteral("[frxDM.name]"))}, QStringLiteral("frxDM")),
            MakeBand(ReportBand::Kind::GroupFooter, 100,
                {TextAt(0, 0, 900, 100, QStringLiteral("小计[COUNT()]"))})};
    // 30 mm rows, nine to a page: 财务 fills the first page and goes on; 仓库 starts on the second
    // page after it and goes on to the third.
    QList<QVariantList> rows;
    for (int i = 1; i <= 12; ++i)
        rows.append({QStringLiteral("财务"), QStringLiteral("财%1").arg(i)});
    for (int i = 1; i <= 10; ++i)
        rows.append({QStringLiteral("仓库"), QStringLiteral("仓%1").arg(i)});
    VectorSource src({QStringLiteral("dept"), QStringLiteral("name")}, rows);
    ReportDocument doc(t);
    doc.setSource(QStringLiteral("frxDM"), &src);
    ASSERT_EQ(doc.pageCount(), 3);
    const QStringList first = PageLines(*doc.page(0));
    const QStringList second = PageLines(*doc.page(1));
    const QStringList third = PageLines(*doc.page(2));
    // The body of 2770 less page header and heading leaves 2570, enough for eight rows of 300, so
    // 财9 opens the second page. There the last four rows of 财务 and a footer are followed by 仓库
    // with its first three rows, and its other seven go to the third page.
    EXPECT_EQ(first.mid(0, 3), QStringList({"部门统计", "使用部门：财务", "财1"}));
    EXPECT_EQ(second.mid(0, 3), QStringList({"部门统计", "使用部门：财务（续）", "财9"}))
        << second.join('|').toStdString();
    EXPECT_TRUE(second.contains("使用部门：仓库"));
    EXPECT_EQ(third.mid(0, 2), QStringList({"部门统计", "使用部门：仓库（续）"}))
        << third.join('|').toStdString();
    // The outline names each group once, where it starts.
    int outlined = 0;
    // Headings are printed four times in all, twice marked continued, but the outline holds two
    // entries.
    for (int i = 0; i < doc.pageCount(); ++i)
        outlined += int(doc.page(i)->outline.size());
    EXPECT_EQ(outlined, 2);
}

// The export counts the pages in a pass of its own before the first is drawn, laying out only what
// the heights need: every footer's count must be the number of pages that come out, whatever the
// rows hold (texts that wrap, values on several lines in cells that do not wrap, amounts shrunk to
// fit, boxes lower than their font, a text longer than a page).
TEST(PaginatorTest, TheCountedPagesAreThePagesTheExportWrites)
{
    // A renderer that writes no file and keeps the last line of each page it is given, which is
    // the footer. Returning true from begin, page and finish lets the run go on to its end; the
    // file name passed in is ignored.
    struct Counting : PageRenderer
    {
        QStringList footers;
        bool begin(const QString&, QString*) override { return true; }
        bool page(const ReportPage& page, QString*) override
        {
            footers.append(PageLines(page).last());
            return true;
        }
        bool finish(QString*) override { return true; }
        void cancel() override { }
    };
    ReportElement name = TextAt(0, 0, 300, 50, QStringLiteral("[frxDM.name]"));
    name.wordWrap = name.stretch = true;
    ReportElement plain = TextAt(300, 0, 300, 50, QStringLiteral("[frxDM.note]"));
    plain.stretch = true;
    ReportElement amount = TextAt(600, 0, 120, 50, QStringLiteral("[frxDM.price]"));
    amount.format = QStringLiteral("￥,0.00");
    amount.shrink = amount.stretch = true;
    ReportElement shrunkLines = TextAt(720, 0, 100, 50, QStringLiteral("[frxDM.wide]"));
    shrunkLines.shrink = shrunkLines.stretch = true;
    shrunkLines.font.pointSize = 6; // a line of it fits the box's height
    ReportElement low = TextAt(820, 0, 150, 20, QStringLiteral("[frxDM.price]"));
    low.shrink = low.stretch = true;
    ReportTemplate t;
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 50, {name, plain, amount, shrunkLines, low},
                   QStringLiteral("frxDM")),
        MakeBand(
            ReportBand::Kind::PageFooter, 60, {TextAt(0, 0, 1000, 60, QStringLiteral("共[TotalPages]页"))})};
    QStringList longText;
    for (int i = 0; i < 120; ++i)
        longText.append(QStringLiteral("第%1行").arg(i));
    // The name goes to a cell that wraps, the note to one that does not, the wide text to one that
    // shrinks what it holds to fit.
    const auto none = [](int) { return QString(); };
    const struct
    {
        const char* what;
        // repeated(1 + i % 4) gives one to four copies, so heights vary from row to row; in the
        // last case row index 7 alone gets the 120 lines.
        std::function<QString(int)> name;
        // left(1 + 2 * (i % 3)) takes 1, 3 or 5 characters of the text, which is one, two or three
        // lines.
        std::function<QString(int)> note;
        std::function<QString(int)> wide;
    } cases[] = {
        {"short texts", [](int i) { return QStringLiteral("资产%1").arg(i); },
            [](int i) { return QString::number(i); }, none},
        {"names that wrap", [](int i) { return QStringLiteral("很长的名称").repeated(1 + i % 4); }, none,
            none},
        {"lines in cells that do not wrap", none,
            [](int i) { return QStringLiteral("一\n二\n三").left(1 + 2 * (i % 3)); }, none},
        {"wide lines shrunk", none, none, [](int i) { return QStringLiteral("12345678901234\n%1").arg(i); }},
        {"a text longer than a page", [&longText](int i) { return i == 7 ? longText.join('\n') : QString(); },
            [](int i) { return QString::number(i); }, none},
    };
    const QStringList fields = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note"),
        QStringLiteral("wide"), QStringLiteral("price")};
    for (const auto& c : cases) {
        QList<QVariantList> rows;
        // The price runs through five values, from 0 to about 4.9 million, so the shrinking cells
        // get short and long amounts.
        for (int i = 0; i < 300; ++i)
            rows.append({i, c.name(i), c.note(i), c.wide(i), 1234567.891 * (i % 5)});
        VectorSource src(fields, rows);
        ReportDocument doc(t);
        doc.setSource(QStringLiteral("frxDM"), &src);
        Counting out;
        QString error;
        // The document is new, so the count in the first footer has to come from a pass made
        // before that page was drawn.
        ASSERT_TRUE(doc.renderTo(out, QStringLiteral("unused"), {}, &error)) << qPrintable(error);
        // With a single page, a wrong count would be hard to tell from a right one.
        ASSERT_GT(out.footers.size(), 1) << c.what;
        // Each footer must give the number of pages received: with n pages, the list is n copies
        // of 共n页.
        EXPECT_EQ(
            out.footers, QStringList(out.footers.size(), QStringLiteral("共%1页").arg(out.footers.size())))
            << c.what;
        // And as many as the preview lays out page by page.
        ReportDocument preview(t);
        preview.setSource(QStringLiteral("frxDM"), &src);
        EXPECT_EQ(preview.pageCount(), out.footers.size()) << c.what;
    }
}

// A cell draws its text without a clip where every line lies inside it; one reaching past its box
// is still cut at the box, across and down.
TEST(PaginatorTest, TextPastItsBoxIsCutAtTheBox)
{
    // The items are made by hand, without a layout, so the painter alone is tested: ten characters
    // too wide for 120, three lines of 38 making 114 in a box 50 high, and three characters that
    // fit.
    PageItem wide;
    wide.kind = PageItem::Kind::Text;
    wide.rect = QRect(100, 100, 120, 50);
    wide.lineHeight = 38;
    wide.lines = QStringList(QStringLiteral("一二三四五六七八九十"));
    PageItem tall = wide;
    tall.rect = QRect(100, 300, 400, 50);
    tall.lines = QStringList({QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")});
    PageItem inside = wide;
    inside.rect = QRect(100, 500, 400, 50);
    inside.lines = QStringList(QStringLiteral("一二三"));
    for (const PageItem& it : {wide, tall, inside}) {
        ReportPage page;
        page.size = QSize(800, 800);
        page.items = {it};
        QImage image(page.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PagePainter::paint(painter, page);
        }
        // Two pixels of slack for smoothed edges.
        const QRect allowed = it.rect.adjusted(-2, -2, 2, 2);
        int inkIn = 0, inkOut = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 200)
                    ++(allowed.contains(x, y) ? inkIn : inkOut);
        // Without this, a page with nothing drawn on it would pass.
        EXPECT_GT(inkIn, 50) << it.lines.join(' ').toStdString();
        EXPECT_EQ(inkOut, 0) << it.lines.join(' ').toStdString();
    }
}

TEST(PaginatorTest, ACellFramePrintsExactlyItsSides)
{
    // Each side looked for at its middle, away from the corners its neighbours share.
    const QRect box(20, 20, 100, 60);
    const struct
    {
        // The right and bottom sides lie at left + width and top + height; QRect's own right() and
        // bottom() are one less.
        QPoint at;
        int side;
    } sides[] = {{{box.left(), box.center().y()}, ReportElement::Left},
        {{box.center().x(), box.top()}, ReportElement::Top},
        {{box.left() + box.width(), box.center().y()}, ReportElement::Right},
        {{box.center().x(), box.top() + box.height()}, ReportElement::Bottom}};
    // All sides, two pairs of neighbours and a single side, so each side is seen both drawn and
    // left out.
    for (int frame : {int(ReportElement::All), ReportElement::Left | ReportElement::Bottom,
             ReportElement::Top | ReportElement::Right, int(ReportElement::Bottom)}) {
        SCOPED_TRACE(frame);
        ReportPage page;
        page.size = QSize(160, 120);
        PageItem it;
        it.rect = box;
        it.frame = frame;
        page.items.push_back(it);
        QImage image(page.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PagePainter::paint(painter, page);
        }
        for (const auto& s : sides) {
            bool inked = false;
            // Looks two pixels to either side across the line, so its exact pixel and width do not
            // matter: sideways for left and right, up and down for top and bottom.
            for (int d = -2; d <= 2; ++d) {
                const QPoint p = s.at
                    + (s.side & (ReportElement::Left | ReportElement::Right) ? QPoint(d, 0) : QPoint(0, d));
                inked = inked || qGray(image.pixel(p)) < 160;
            }
            // Checks both ways: a requested side must show and one not requested must stay blank.
            EXPECT_EQ(inked, bool(frame & s.side)) << "side " << s.side;
        }
    }
}
