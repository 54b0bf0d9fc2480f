/*
 * Checks that report templates survive the trip through their XML form, in memory and on disk, and
 * that content which cannot be used is refused with a message instead of being half loaded.
 * richTemplate supplies a well-filled template, both as something to save and as a target whose
 * old content shows whether load touched it. Tests of the format alone use fromBytes and toBytes,
 * while those about file names, size or a missing file go through pathFor and load in a temporary
 * directory. load returns false for a file it cannot use, but true for one that does not exist.
 */
#include "TemplateXml.h"
#include "Expression.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A round trip only proves something about a field whose value differs from what a fresh template
// holds: marginLeft is 150 here because the default is 100. A field newly added to the format
// needs such a value here too, or losing it on save would go unnoticed.
ReportTemplate richTemplate()
{
    ReportTemplate t;
    t.name = QStringLiteral("frAssetList");
    t.landscape = true;
    t.marginLeft = 150;
    t.variables = {QStringLiteral("sCurKHname"), QStringLiteral("memoDate")};
    ReportBand title;
    title.kind = ReportBand::Kind::ReportTitle;
    title.height = 120;
    ReportElement heading;
    heading.name = QStringLiteral("Memo1");
    heading.geometry = QRect(0, 0, 1800, 80);
    // Quotes, ampersand and angle brackets need escaping in an XML attribute. The line break needs
    // a character reference as well, since an XML parser turns a raw one inside an attribute into
    // a space.
    heading.content = QStringLiteral("[sCurKHname]固定资产档案列表 \"引号\" & <尖括号>\n第二行");
    // Half a point, so that storing the size as a whole number would show up as a difference.
    heading.font.pointSize = 16.5;
    heading.font.bold = true;
    heading.alignment = 0x0004 | 0x0080;
    heading.frame = ReportElement::Top | ReportElement::Bottom;
    heading.shrink = true;
    // The list takes a copy, so anything set on heading after this would not reach the template.
    title.elements.append(heading);
    ReportBand data;
    data.kind = ReportBand::Kind::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.source = QStringLiteral("frxDM");
    data.columns = 3;
    data.columnGap = 20;
    ReportElement price;
    price.geometry = QRect(10, 0, 300, 50);
    price.content = QStringLiteral("[frxDM.F_price]");
    price.format = QStringLiteral("￥,0.00##;-￥,0.00##");
    price.wordWrap = true;
    price.stretch = true;
    ReportElement line;
    line.kind = ReportElement::Kind::Line;
    // A height of 0 is a legal geometry for a line and has to come back as 0.
    line.geometry = QRect(0, 49, 1800, 0);
    ReportElement code;
    code.kind = ReportElement::Kind::Barcode;
    code.symbology = QStringLiteral("qr");
    code.content = QStringLiteral("frxDM.F_code");
    code.geometry = QRect(400, 0, 200, 200);
    ReportElement pic;
    pic.kind = ReportElement::Kind::Picture;
    pic.file = QStringLiteral("logo.png");
    pic.keepAspect = false;
    ReportElement box;
    box.kind = ReportElement::Kind::Check;
    box.content = QStringLiteral("frxDM.F_flag");
    data.elements = {price, line, code, pic, box};
    ReportBand group;
    group.kind = ReportBand::Kind::GroupHeader;
    group.condition = QStringLiteral("frxDM.F_useDept");
    data.newPage = true;
    data.keepTogether = true;
    group.keepTogether = true;
    ReportBand pictureHead;
    pictureHead.kind = ReportBand::Kind::DetailHeader;
    ReportBand picture;
    picture.kind = ReportBand::Kind::DetailData;
    picture.source = QStringLiteral("frxDetail2");
    picture.maxRows = 1;
    // The bands are copied here, so flags such as keepTogether have to be set before this, and
    // their order is part of what must survive.
    t.bands = {title, group, data, pictureHead, picture};
    return t;
}

} // namespace

// Both comparisons are needed. If a field were missing from the writer, the second save would lack
// it just like the first and the bytes would still agree; only comparing back with t can show the
// loss. Comparing bytes in turn catches output that varies between two saves of equal templates.
TEST(TemplateXmlTest, LoadingAndSavingGivesTheSameTemplateAndTheSameBytes)
{
    const ReportTemplate t = richTemplate();
    const QByteArray bytes = TemplateXml::toBytes(t);
    ReportTemplate back;
    QString error;
    ASSERT_TRUE(TemplateXml::fromBytes(bytes, &back, &error, nullptr)) << error.toStdString();
    EXPECT_EQ(back, t);
    EXPECT_EQ(TemplateXml::toBytes(back), bytes);

    // The same trip by way of a file: write, load by directory and name, write over the same path.
    // The file must then hold exactly what toBytes gave, with no line ending translated on the
    // way.
    QTemporaryDir dir;
    const QString path = TemplateXml::pathFor(dir.path(), t.name);
    EXPECT_TRUE(path.endsWith(QStringLiteral("frAssetList.qxr")));
    ASSERT_TRUE(TemplateXml::write(t, path, &error));
    ReportTemplate fromFile;
    ASSERT_TRUE(TemplateXml::load(dir.path(), t.name, &fromFile, &error, nullptr));
    ASSERT_TRUE(TemplateXml::write(fromFile, path, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST(TemplateXmlTest, ANewerTemplateOpensWithANoteAndKeepsWhatItDoesNotKnow)
{
    // Unknown things at several levels: an element beside the bands, an attribute and a child
    // inside a text, and a whole band kind. The crossTab band is not counted in bands, which is
    // why one band is expected although the file has two.
    const QByteArray newer
        = "<?xml version=\"1.0\"?>\n<quorvex-report version=\"7\">\n"
          "<page width=\"2100\" height=\"2970\"/>\n<chart kind=\"pie\"><slice v=\"1\"/></chart>\n"
          "<band kind=\"masterData\" height=\"40\" source=\"frxDM\">"
          "<text x=\"0\" y=\"0\" width=\"10\" height=\"10\" text=\"a\" glow=\"1\"><shadow/></text>"
          "</band>\n<band kind=\"crossTab\" height=\"10\"/>\n</quorvex-report>\n";
    ReportTemplate t;
    QStringList notes;
    QString error;
    ASSERT_TRUE(TemplateXml::fromBytes(newer, &t, &error, &notes)) << error.toStdString();
    ASSERT_EQ(t.bands.size(), 1);
    EXPECT_EQ(t.bands[0].elements.size(), 1);
    // The unknown pieces share a single note, so the count does not grow with each of them.
    EXPECT_EQ(notes.size(), 2); // the version and the unknown content
    // toBytes is given nothing but t, so the unknown XML must travel inside the template itself to
    // reappear here.
    const QByteArray saved = TemplateXml::toBytes(t);
    EXPECT_TRUE(saved.contains("<slice v=\"1\"/>"));
    EXPECT_TRUE(saved.contains("<shadow/>"));
    EXPECT_TRUE(saved.contains("kind=\"crossTab\""));
}

TEST(TemplateXmlTest, ADamagedOrForeignFileOpensNothingAndSaysWhichAndWhy)
{
    const struct
    {
        const char* bytes;
        // A fragment that the message must contain, so the wording around it may change without
        // breaking the test.
        const char* why;
    } cases[] = {
        {"<quorvex-report version=\"1\"><band kind=\"masterData\"", "第"},
        {"<TfrxReport Version=\"4.0\"/>", "不是本程序的报表模板"},
        {"<quorvex-report version=\"1\"><page width=\"wide\"/></quorvex-report>", "不是整数"},
        {"<quorvex-report><page/></quorvex-report>", "缺少版本号"},
        {"", "第 1 行"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = TemplateXml::pathFor(dir.path(), QStringLiteral("frBad"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // QFile buffers writes, and load opens the file by its path; without closing first it
        // could read incomplete content. The same object is opened again below for reading.
        f.close();
        // Starts filled, because in an empty template a load that cleared its target before
        // failing would look the same as one that left it alone.
        ReportTemplate t = richTemplate();
        QString error;
        EXPECT_FALSE(TemplateXml::load(dir.path(), QStringLiteral("frBad"), &t, &error, nullptr)) << c.bytes;
        EXPECT_TRUE(error.contains(QStringLiteral("frBad.qxr"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
        EXPECT_EQ(t, richTemplate()) << "the template asked for is left alone";
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.bytes)) << "the file is not rewritten";
    }
}

// Hostile template files open nothing and crash nothing: the message names the file and why.
TEST(TemplateXmlTest, AFileNestedTooDeepOrTooLargeIsRefusedWithoutACrash)
{
    auto repeat = [](const char* piece, int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    // The "height=\"40\"" written here is also the text that the case of the too high band
    // replaces. If it changes here, that replace finds nothing and the case tests an ordinary
    // band.
    auto report = [](const QByteArray& element) {
        return "<quorvex-report version=\"1\"><band kind=\"masterData\" height=\"40\" name=\"b\">" + element
            + "</band></quorvex-report>";
    };
    const int n = 20000;
    // Balanced and otherwise valid, 20000 pairs around a 1, so depth is the only reason to refuse
    // it. The chain 1+1+1... below has no brackets at all, yet is expected to be refused as nested
    // too deep as well.
    const QByteArray nested = repeat("(", n) + "1" + repeat(")", n);
    const struct
    {
        // Printed on failure in place of the bytes, which in the largest case exceed MaxFileBytes.
        const char* what;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"parentheses in a text", report("<text name=\"m1\" text=\"[" + nested + "]\"/>"), "元素 m1"},
        {"parentheses in a barcode", report("<barcode name=\"bc\" text=\"" + nested + "\"/>"), "元素 bc"},
        {"signs", report("<text name=\"m2\" text=\"[" + repeat("-", n) + "1]\"/>"), "嵌套过深"},
        {"a chain of operators", report("<text name=\"m3\" text=\"[1" + repeat("+1", n) + "]\"/>"),
            "嵌套过深"},
        {"sums in sums",
            report("<text name=\"m4\" text=\"[" + repeat("SUM(", n) + "1" + repeat(")", n) + "]\"/>"),
            "嵌套过深"},
        {"a group condition",
            "<quorvex-report version=\"1\"><band kind=\"groupHeader\" height=\"4\" name=\"g\" condition=\""
                + nested + "\"/></quorvex-report>",
            "数据带 g"},
        {"unknown content", report(repeat("<x>", n) + repeat("</x>", n)), "嵌套过深"},
        // A font of thousands of points with no room to shrink into takes a step per half point.
        {"a huge font", report("<text name=\"m6\" width=\"-100000\" size=\"5000\" shrink=\"1\" text=\"x\"/>"),
            "字号超出范围"},
        {"a position beyond any page", report("<text name=\"m7\" y=\"2147483647\" text=\"x\"/>"), "超出范围"},
        {"a band higher than any page",
            report("<text name=\"m8\" text=\"x\"/>").replace("height=\"40\"", "height=\"2000000\""),
            "超出范围"},
        {"a huge file",
            report("<text name=\"m5\" text=\"" + QByteArray(TemplateXml::MaxFileBytes, 'a') + "\"/>"),
            "文件太大"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = TemplateXml::pathFor(dir.path(), QStringLiteral("frDeep"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        ReportTemplate t;
        QString error;
        EXPECT_FALSE(TemplateXml::load(dir.path(), QStringLiteral("frDeep"), &t, &error, nullptr)) << c.what;
        EXPECT_TRUE(error.contains(QStringLiteral("frDeep.qxr"))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << c.what << ": " << error.toStdString();
        // The nested expression alone has 40001 characters, so a message quoting it whole would be
        // far over 300.
        EXPECT_LT(error.size(), 300) << c.what << ": the message does not repeat the file";
    }
    // Nesting up to the limit still works.
    const int limit = Expression::MaxDepth - 1;
    QString error;
    // The counterpart to the refusals above: MaxDepth - 1 pairs of parentheses around a 2 must
    // still parse, so the limit cannot be tightened unnoticed.
    EXPECT_TRUE(
        Expression::parse(QString(limit, QLatin1Char('(')) + "2" + QString(limit, QLatin1Char(')')), &error)
            .isValid())
        << error.toStdString();
}

TEST(TemplateXmlTest, AMissingTemplateIsAnEmptyReport)
{
    QTemporaryDir dir;
    // Filled beforehand with another name, bands and a left margin of 150, so the values checked
    // below show that load replaced the content. Success therefore does not tell a caller that the
    // file exists.
    ReportTemplate t = richTemplate();
    QString error;
    ASSERT_TRUE(TemplateXml::load(dir.path(), QStringLiteral("frNone"), &t, &error, nullptr));
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.name, QStringLiteral("frNone"));
    EXPECT_EQ(t.pageSize(), QSize(2100, 2970));
    EXPECT_EQ(t.marginLeft, 100);
}

TEST(TemplateXmlTest, ShrinkToFitIsKeptAsAnAttributeAndAbsentMeansOff)
{
    const struct
    {
        const char* element;
        bool shrink;
    } cases[] = {
        {R"(<text x="0" y="0" width="100" height="50" text="[frxDM.F_price]" shrink="1"/>)", true},
        {R"(<text x="0" y="0" width="100" height="50" text="[frxDM.F_price]" shrink="0"/>)", false},
        {R"(<text x="0" y="0" width="100" height="50" text="[frxDM.F_price]"/>)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const QByteArray bytes = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<quorvex-report version="1" name="t"><band kind="masterData" height="50">)")
            + c.element + "</band></quorvex-report>";
        ReportTemplate t;
        QString error;
        ASSERT_TRUE(TemplateXml::fromBytes(bytes, &t, &error, nullptr)) << error.toStdString();
        ASSERT_EQ(t.bands.size(), 1);
        ASSERT_EQ(t.bands[0].elements.size(), 1);
        EXPECT_EQ(t.bands[0].elements[0].shrink, c.shrink);
        // Only a set flag is written. The case with shrink="0" is saved without the attribute,
        // just like the one that never had it, and loading that again must still give an equal
        // template.
        const QByteArray saved = TemplateXml::toBytes(t);
        EXPECT_EQ(saved.contains(R"(shrink="1")"), c.shrink);
        EXPECT_FALSE(saved.contains(R"(shrink="0")"));
        ReportTemplate back;
        ASSERT_TRUE(TemplateXml::fromBytes(saved, &back, &error, nullptr));
        EXPECT_EQ(back, t);
    }
}
