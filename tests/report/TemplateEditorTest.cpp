/*
 * Tests the template editor's commands, mostly through two tables run over the same small label
 * template. One table lists edits that must succeed, with a check of the result, and its test then
 * undoes and redoes each of them, comparing the template as saved bytes. The other lists edits
 * that must be refused, giving a reason and leaving the template alone. Separate tests cover the
 * history itself: merged arrow key moves, the saved state, edits that change nothing, and one step
 * for several objects.
 */
#include "TemplateEditor.h"
#include "ReportBuild.h"
#include "TemplateXml.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using EP = TemplateEditor::ElementProperty;
using BP = TemplateEditor::BandProperty;
using PP = TemplateEditor::PageProperty;

// The name is spelled with a capital C on purpose of the tables below: renaming another object to
// "qrcode" is refused, so names differing only in case count as the same. The content is a bare
// expression, without the brackets a text needs.
ReportElement Barcode(int x, int y, int w, int h)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Barcode;
    e.name = QStringLiteral("qrCode");
    e.geometry = QRect(x, y, w, h);
    e.content = QStringLiteral("frxDM.F_code");
    return e;
}

// A title band and a label band of three objects: name, code and a bar code.
ReportTemplate Labels()
{
    // The numbers in this template are the base of the expected values below, and the refs after
    // it rely on the order of its bands and objects. Changing either means going through both
    // tables.
    ReportTemplate t;
    t.name = QStringLiteral("frAssetBq");
    t.bands = {MakeBand(ReportBand::Kind::ReportTitle, 100,
                   {TextAt(0, 0, 1000, 80, QStringLiteral("标签"), "Title")}),
        MakeBand(ReportBand::Kind::MasterData, 400,
            {TextAt(200, 50, 600, 50, QStringLiteral("名称：[frxDM.F_name]"), "Name"),
                TextAt(230, 130, 500, 60, QStringLiteral("编号：[frxDM.F_code]"), "Code"),
                Barcode(20, 85, 150, 190)},
            QStringLiteral("frxDM"))};
    return t;
}

// Band index first, then the object's index in that band. A ref is a position and not an identity:
// once Name is removed, Code is found at {1, 0}.
const ElementRef NameRef {1, 0};
const ElementRef CodeRef {1, 1};
const ElementRef QrRef {1, 2};

// One edit and the proof that it worked. The edit may consist of several commands, as the test
// undoes until nothing is left to undo.
struct EditCase
{
    const char* what;
    // Returns true only if each command in it succeeded; many cases also compare the index, ref or
    // count that the command returned.
    std::function<bool(TemplateEditor&)> apply;
    // What the edited template must show.
    std::function<void(const ReportTemplate&)> check;
};

// gtest finds this by argument lookup and uses it to name the case in messages, in place of a dump
// of the object's bytes.
void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.what;
}

// Does no range check, so a case that changes the number of objects asserts the count before it
// reads one. The reference points into the template passed in.
const ReportElement& At(const ReportTemplate& t, ElementRef r)
{
    return t.bands[r.band].elements[r.element];
}

const EditCase EditCases[] = {
    {"insert a page footer band",
        [](TemplateEditor& e) { return e.insertBand(ReportBand::Kind::PageFooter) == 2; },
        [](const ReportTemplate& t) {
            ASSERT_EQ(t.bands.size(), 3);
            EXPECT_EQ(t.bands[2].kind, ReportBand::Kind::PageFooter);
            // A band inserted without a name gets one made from its kind and a number.
            EXPECT_EQ(t.bands[2].name, QStringLiteral("PageFooter1"));
        }},
    {"insert a page header lands between title and data",
        [](TemplateEditor& e) { return e.insertBand(ReportBand::Kind::PageHeader) == 1; },
        [](const ReportTemplate& t) { EXPECT_EQ(t.bands[1].kind, ReportBand::Kind::PageHeader); }},
    {"remove a band", [](TemplateEditor& e) { return e.removeBand(0); },
        [](const ReportTemplate& t) {
            ASSERT_EQ(t.bands.size(), 1);
            EXPECT_EQ(t.bands[0].kind, ReportBand::Kind::MasterData);
        }},
    {"insert a field",
        [](TemplateEditor& e) {
            // Left without a name, so that the editor has to give it one; the check expects Text1.
            ReportElement f = TextAt(20, 300, 400, 50, QStringLiteral("[frxDM.F_user]"));
            return e.insertElement(1, f) == ElementRef {1, 3};
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(At(t, {1, 3}).content, QStringLiteral("[frxDM.F_user]"));
            EXPECT_EQ(At(t, {1, 3}).name, QStringLiteral("Text1"));
        }},
    {"remove two objects",
        [](TemplateEditor& e) {
            // Both refs are meant as positions before the edit. Removing the objects one after the
            // other must not let the first removal shift the second: Code has to be what remains.
            return e.removeElements({QrRef, NameRef});
        },
        [](const ReportTemplate& t) {
            ASSERT_EQ(t.bands[1].elements.size(), 1);
            EXPECT_EQ(t.bands[1].elements[0].name, QStringLiteral("Code"));
        }},
    {"move stops at the band's corner",
        [](TemplateEditor& e) {
            // The objects move as a group, so the one nearest the edge limits them all. The bar
            // code starts at x 20, which cuts the -50 down to -20, and Name goes from 200 to 180,
            // not to 150. The 10 downwards is applied in full.
            return e.moveElements({NameRef, QrRef}, {-50, 10});
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(At(t, QrRef).geometry.topLeft(), QPoint(0, 95));
            EXPECT_EQ(At(t, NameRef).geometry.topLeft(), QPoint(180, 60));
        }},
    {"move into another band",
        [](TemplateEditor& e) {
            // The offset is added to the position in the old band: Code goes from y 130 to 30, and
            // x stays 230. The object is appended after those already in the target band.
            return e.moveElementsToBand({CodeRef}, 0, {0, -100}).size() == 1;
        },
        [](const ReportTemplate& t) {
            ASSERT_EQ(t.bands[0].elements.size(), 2);
            EXPECT_EQ(t.bands[0].elements[1].name, QStringLiteral("Code"));
            EXPECT_EQ(t.bands[0].elements[1].geometry.topLeft(), QPoint(230, 30));
            EXPECT_EQ(t.bands[1].elements.size(), 2);
        }},
    {"resize", [](TemplateEditor& e) { return e.setGeometry({CodeRef}, {QRect(10, 20, 300, 40)}); },
        [](const ReportTemplate& t) { EXPECT_EQ(At(t, CodeRef).geometry, QRect(10, 20, 300, 40)); }},
    {"font size of two",
        [](TemplateEditor& e) {
            return e.setElementProperty({NameRef, CodeRef}, EP::FontSize, 14.5);
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(At(t, NameRef).font.pointSize, 14.5);
            EXPECT_EQ(At(t, CodeRef).font.pointSize, 14.5);
        }},
    {"bold", [](TemplateEditor& e) { return e.setElementProperty({NameRef}, EP::Bold, true); },
        [](const ReportTemplate& t) { EXPECT_TRUE(At(t, NameRef).font.bold); }},
    {"frame",
        [](TemplateEditor& e) { return e.setElementProperty({CodeRef}, EP::Frame, int(ReportElement::All)); },
        [](const ReportTemplate& t) { EXPECT_EQ(At(t, CodeRef).frame, ReportElement::All); }},
    {"alignment",
        [](TemplateEditor& e) {
            return e.setElementProperty({CodeRef}, EP::Alignment, int(Qt::AlignRight | Qt::AlignBottom));
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(At(t, CodeRef).alignment, int(Qt::AlignRight | Qt::AlignBottom));
        }},
    {"word wrap and stretch",
        [](TemplateEditor& e) {
            // Two commands and so two steps in the history. The second runs only if the first
            // succeeded.
            return e.setElementProperty({CodeRef}, EP::WordWrap, true)
                && e.setElementProperty({CodeRef}, EP::Stretch, true);
        },
        [](const ReportTemplate& t) { EXPECT_TRUE(At(t, CodeRef).wordWrap && At(t, CodeRef).stretch); }},
    {"shrink to fit of two in one step",
        [](TemplateEditor& e) {
            return e.setElementProperty({NameRef, CodeRef}, EP::Shrink, true) && e.canUndo() && !e.canRedo();
        },
        [](const ReportTemplate& t) {
            EXPECT_TRUE(At(t, NameRef).shrink);
            EXPECT_TRUE(At(t, CodeRef).shrink);
            // The value is also read back through elementValue, the generic counterpart of
            // setElementProperty.
            EXPECT_EQ(TemplateEditor::elementValue(At(t, CodeRef), EP::Shrink), QVariant(true));
        }},
    {"expression and format",
        [](TemplateEditor& e) {
            return e.setElementProperty({CodeRef}, EP::Content, QStringLiteral("[frxDM.F_price]"))
                && e.setElementProperty({CodeRef}, EP::Format, QStringLiteral("￥,0.00##;-￥,0.00##"));
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(At(t, CodeRef).format, QStringLiteral("￥,0.00##;-￥,0.00##"));
        }},
    {"colours",
        [](TemplateEditor& e) {
            // A colour may be given as text or as a QColor. Only Code gets a fill, so the check
            // can also see that Name's fill stays unset.
            return e.setElementProperty({NameRef, CodeRef}, EP::Color, QStringLiteral("#c00000"))
                && e.setElementProperty({CodeRef}, EP::Fill, QColor(Qt::yellow));
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(At(t, NameRef).color, QColor(0xc0, 0, 0));
            EXPECT_FALSE(At(t, NameRef).fill.isValid());
            EXPECT_EQ(At(t, CodeRef).fill, QColor(Qt::yellow));
            // And they survive the file.
            ReportTemplate back;
            // Error and notes may be null when the caller does not want them.
            ASSERT_TRUE(TemplateXml::fromBytes(TemplateXml::toBytes(t), &back, nullptr, nullptr));
            EXPECT_EQ(back, t);
        }},
    {"barcode kind",
        [](TemplateEditor& e) { return e.setElementProperty({QrRef}, EP::Symbology, QStringLiteral("QR")); },
        [](const ReportTemplate& t) { EXPECT_EQ(At(t, QrRef).symbology, QStringLiteral("qr")); }},
    {"rename",
        [](TemplateEditor& e) {
            return e.setElementProperty({CodeRef}, EP::Name, QStringLiteral("memCode"));
        },
        [](const ReportTemplate& t) { EXPECT_EQ(At(t, CodeRef).name, QStringLiteral("memCode")); }},
    {"align left to the first",
        [](TemplateEditor& e) {
            // The first ref is the one the others follow, whatever their order in the band. Code
            // is at x 230, so Name moves there from 200.
            return e.align({CodeRef, NameRef}, TemplateEditor::Align::Left);
        },
        [](const ReportTemplate& t) { EXPECT_EQ(At(t, NameRef).geometry.x(), 230); }},
    {"align bottoms",
        [](TemplateEditor& e) {
            // Code ends at 130 + 60 = 190. Name is 50 high and therefore has to start at 140 to
            // end on the same line.
            return e.align({CodeRef, NameRef}, TemplateEditor::Align::Bottom);
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(At(t, NameRef).geometry.bottom(), At(t, CodeRef).geometry.bottom());
        }},
    {"centre across",
        [](TemplateEditor& e) {
            // Name spans 200 to 800 with its middle at 500. Code is 500 wide, so centring it there
            // puts its left edge at 250.
            return e.align({NameRef, CodeRef}, TemplateEditor::Align::HCenter);
        },
        [](const ReportTemplate& t) { EXPECT_EQ(At(t, CodeRef).geometry.x(), 250); }},
    {"same size",
        [](TemplateEditor& e) {
            // Takes the first object's size, 500 by 60, and leaves the position of the others as
            // it was.
            return e.sameSize({CodeRef, NameRef}, TemplateEditor::SameSize::Both);
        },
        [](const ReportTemplate& t) { EXPECT_EQ(At(t, NameRef).geometry, QRect(200, 50, 500, 60)); }},
    {"same width only",
        [](TemplateEditor& e) {
            // Only the width is taken over; Name keeps its height of 50.
            return e.sameSize({CodeRef, NameRef}, TemplateEditor::SameSize::Width);
        },
        [](const ReportTemplate& t) { EXPECT_EQ(At(t, NameRef).geometry.size(), QSize(500, 50)); }},
    {"cut", [](TemplateEditor& e) { return !e.cut({QrRef}).isEmpty(); },
        [](const ReportTemplate& t) { EXPECT_EQ(t.bands[1].elements.size(), 2); }},
    {"paste a copy beside its original",
        [](TemplateEditor& e) {
            // The copies go into the title band, each moved by the offset: the bar code from (20,
            // 85) to (30, 95). They follow the title in the order in which they were selected.
            return e.paste(e.copy({QrRef, CodeRef}), 0, {10, 10}).size() == 2;
        },
        [](const ReportTemplate& t) {
            ASSERT_EQ(t.bands[0].elements.size(), 3);
            const ReportElement& qr = t.bands[0].elements[1];
            EXPECT_EQ(qr.kind, ReportElement::Kind::Barcode);
            EXPECT_EQ(qr.geometry, QRect(30, 95, 150, 190));
            // Names stay unique, so a form's texts still find their one object.
            EXPECT_EQ(qr.name, QStringLiteral("Barcode1"));
            // "Code" is still in use in the other band, so the pasted text gets a name of its own.
            // Uniqueness holds for the whole template and not just for one band.
            EXPECT_EQ(t.bands[0].elements[2].name, QStringLiteral("Text1"));
        }},
    {"band height", [](TemplateEditor& e) { return e.setBandProperty(1, BP::Height, 500); },
        [](const ReportTemplate& t) { EXPECT_EQ(t.bands[1].height, 500); }},
    {"label sheet columns",
        [](TemplateEditor& e) {
            // Three columns of 600 with two gaps of 45 take 1890. The column count and the width
            // are separate commands, and each of them has to leave a valid template.
            return e.setBandProperty(1, BP::Columns, 3) && e.setBandProperty(1, BP::ColumnWidth, 600)
                && e.setBandProperty(1, BP::ColumnGap, 45);
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(t.bands[1].columns, 3);
            EXPECT_EQ(t.bands[1].columnWidth, 600);
            EXPECT_EQ(t.bands[1].columnGap, 45);
        }},
    {"data source and group expression",
        [](TemplateEditor& e) {
            // Index 1 means two different bands here. It is the data band at first; inserting the
            // group header at 1 pushes that band to 2, and the condition then goes to the header.
            return e.setBandProperty(1, BP::Source, QStringLiteral("frxMain"))
                && e.insertBand(ReportBand::Kind::GroupHeader) == 1
                && e.setBandProperty(1, BP::Condition, QStringLiteral("frxMain.F_useDept"));
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(t.bands[2].source, QStringLiteral("frxMain"));
            EXPECT_EQ(t.bands[1].condition, QStringLiteral("frxMain.F_useDept"));
        }},
    {"keep a row with its details",
        [](TemplateEditor& e) { return e.setBandProperty(1, BP::KeepTogether, true); },
        [](const ReportTemplate& t) { EXPECT_TRUE(t.bands[1].keepTogether); }},
    {"landscape paper", [](TemplateEditor& e) { return e.setPaper(2970, 4200, true); },
        [](const ReportTemplate& t) { EXPECT_EQ(t.pageSize(), QSize(4200, 2970)); }},
    {"label sheet",
        [](TemplateEditor& e) {
            // Paper 2100 by 2970, margins of 100 left and top, two columns by five rows of labels
            // 900 by 500, with gaps of 100 across and 50 down.
            LabelSheet s {QStringLiteral("2×5"), 2100, 2970, 100, 100, 2, 5, 900, 500, 100, 50};
            return e.applyLabelSheet(s);
        },
        [](const ReportTemplate& t) {
            EXPECT_EQ(t.bands[1].columns, 2);
            EXPECT_EQ(t.bands[1].columnWidth, 900);
            EXPECT_EQ(t.bands[1].columnGap, 100);
            // The band is as high as a label with the gap below it: 500 + 50. The gap is included
            // for the last row too, so the rows repeat evenly.
            EXPECT_EQ(t.bands[1].height, 550);
            // What is left of the width: 2100 - 100 - 2 * 900 - 100 = 100.
            EXPECT_EQ(t.marginRight, 100);
            // Five rows of 55 mm fill the body exactly.
            EXPECT_EQ(t.pageSize().height() - t.marginTop - t.marginBottom, 5 * 550);
        }},
    {"margin", [](TemplateEditor& e) { return e.setPageProperty(PP::MarginLeft, 55); },
        [](const ReportTemplate& t) { EXPECT_EQ(t.marginLeft, 55); }},
};

class EditCommands : public testing::TestWithParam<EditCase>
{
};

// Runs the same course for each case: apply, check, undo to the beginning, redo to the end.
TEST_P(EditCommands, UndoGivesTheOriginalAndRedoTheEdit)
{
    const EditCase& c = GetParam();
    TemplateEditor editor(Labels());
    int changes = 0;
    editor.setChangedHandler([&changes] { ++changes; });
    // Compared in saved form, so that undo has to restore everything the file would hold and not
    // just the property the case looks at.
    const QByteArray original = TemplateXml::toBytes(editor.report());

    ASSERT_TRUE(c.apply(editor)) << editor.lastError().toStdString();
    EXPECT_TRUE(editor.lastError().isEmpty());
    c.check(editor.report());
    const QByteArray edited = TemplateXml::toBytes(editor.report());
    // An edit that left the template unchanged would make the undo and redo comparisons below
    // meaningless.
    ASSERT_NE(edited, original);
    EXPECT_TRUE(editor.isModified());
    EXPECT_GT(changes, 0);
    EXPECT_FALSE(editor.undoText().isEmpty());

    // In a loop, because some cases make two or three steps. Back at the start the template must
    // count as unmodified again.
    while (editor.canUndo())
        ASSERT_TRUE(editor.undo());
    EXPECT_EQ(TemplateXml::toBytes(editor.report()), original);
    EXPECT_FALSE(editor.isModified());
    while (editor.canRedo())
        ASSERT_TRUE(editor.redo());
    EXPECT_EQ(TemplateXml::toBytes(editor.report()), edited);
}

// Test names may hold only letters, digits and underscores and must be unique, so the index is
// used and not the description. Case0 is the first row of the table.
INSTANTIATE_TEST_SUITE_P(Designer, EditCommands, testing::ValuesIn(EditCases),
    [](const testing::TestParamInfo<EditCase>& info) { return "Case" + std::to_string(info.index); });

// An edit that must fail, with a piece of the message the user gets. A piece is enough, so the
// wording around it can change without touching the table.
struct RefusedCase
{
    const char* what;
    // Returns what the command reported, true meaning that the edit went through. For a paste this
    // is turned into "something was pasted", so that a refusal reads as false here as well.
    std::function<bool(TemplateEditor&)> apply;
    const char* message; // part of the reason given
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.what;
}

const RefusedCase RefusedCases[] = {
    {"negative width", [](TemplateEditor& e) { return e.setElementProperty({NameRef}, EP::Width, -5); },
        "宽度"},
    {"zero height of a text",
        [](TemplateEditor& e) { return e.setElementProperty({NameRef}, EP::Height, 0); }, "高度"},
    {"width that is not a number",
        [](TemplateEditor& e) { return e.setElementProperty({NameRef}, EP::Width, QStringLiteral("abc")); },
        "数字"},
    {"broken expression",
        [](TemplateEditor& e) {
            // The plus has no right-hand side. Expressions are checked when they are set, not only
            // when the report is printed.
            return e.setElementProperty({NameRef}, EP::Content, QStringLiteral("[1 +]"));
        },
        "表达式有误"},
    {"unknown barcode kind",
        [](TemplateEditor& e) {
            return e.setElementProperty({QrRef}, EP::Symbology, QStringLiteral("pdf999"));
        },
        "pdf999"},
    {"not a colour",
        [](TemplateEditor& e) { return e.setElementProperty({NameRef}, EP::Color, QStringLiteral("#12")); },
        "颜色"},
    {"font size zero", [](TemplateEditor& e) { return e.setElementProperty({NameRef}, EP::FontSize, 0); },
        "字号"},
    {"a name another object has",
        [](TemplateEditor& e) { return e.setElementProperty({NameRef}, EP::Name, QStringLiteral("qrcode")); },
        "已被使用"},
    {"one name for two objects",
        [](TemplateEditor& e) {
            // Names must be unique, so one name cannot be given to two objects at once, even if
            // nobody uses it yet.
            return e.setElementProperty({NameRef, CodeRef}, EP::Name, QStringLiteral("x"));
        },
        "逐个"},
    {"a stale selection",
        [](TemplateEditor& e) {
            // The label band holds three objects, so there is no index 7. A ref that outlived its
            // object has to be refused and not read out of range.
            return e.removeElements({{1, 7}});
        },
        "不存在"},
    {"nothing selected",
        [](TemplateEditor& e) {
            // Moving nothing counts as an error with a message, not as a silent success.
            return e.moveElements({}, {5, 5});
        },
        "选择"},
    {"aligning one object", [](TemplateEditor& e) { return e.align({NameRef}, TemplateEditor::Align::Top); },
        "两个"},
    {"band taller than the page", [](TemplateEditor& e) { return e.setBandProperty(1, BP::Height, 5000); },
        "带区高度"},
    {"data band without source",
        [](TemplateEditor& e) { return e.setBandProperty(1, BP::Source, QStringLiteral("  ")); }, "数据源"},
    {"broken group expression",
        [](TemplateEditor& e) { return e.setBandProperty(1, BP::Condition, QStringLiteral("frxDM.(")); },
        "分组条件"},
    {"no columns", [](TemplateEditor& e) { return e.setBandProperty(1, BP::Columns, 0); }, "列数"},
    {"keeping a title together",
        [](TemplateEditor& e) { return e.setBandProperty(0, BP::KeepTogether, true); }, "保持在一起"},
    {"columns wider than the page",
        [](TemplateEditor& e) {
            // The first command is accepted and the second refused: three columns of 800 would
            // need 2400. Because of && the result is that of the second.
            return e.setBandProperty(1, BP::Columns, 3) && e.setBandProperty(1, BP::ColumnWidth, 800);
        },
        "版心宽度"},
    {"margins eating the page", [](TemplateEditor& e) { return e.setPageProperty(PP::MarginLeft, 1950); },
        "页边距"},
    {"labels larger than the paper",
        [](TemplateEditor& e) {
            // Three labels of 900 and the left margin need 2800, and the paper is 2100 wide. The
            // five rows would fit, with 2600 of 2970.
            return e.applyLabelSheet({QStringLiteral("大标签"), 2100, 2970, 100, 100, 3, 5, 900, 500, 0, 0});
        },
        "超出了纸张"},
    {"tiny paper", [](TemplateEditor& e) { return e.setPaper(50, 2970, false); }, "纸张"},
    {"paste of foreign text", [](TemplateEditor& e) { return !e.paste(QByteArray("<html/>"), 1).isEmpty(); },
        "剪贴板"},
    {"paste of a whole template",
        [](TemplateEditor& e) { return !e.paste(TemplateXml::toBytes(Labels()), 1).isEmpty(); }, "剪贴板"},
};

class RefusedEdits : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedEdits, LeaveTheTemplateAsItWasAndSayWhy)
{
    const RefusedCase& c = GetParam();
    TemplateEditor editor(Labels());
    // Some cases make one good edit first; only the refused one must leave no trace.
    QByteArray before;
    // Keeps the comparison up to date after each accepted change, so a case with a good first edit
    // is measured from there and not from the start.
    editor.setChangedHandler([&] { before = TemplateXml::toBytes(editor.report()); });
    // The handler has not run yet at this point, and in most cases it never will, so the starting
    // state is taken by hand.
    before = TemplateXml::toBytes(editor.report());

    EXPECT_FALSE(c.apply(editor));
    // The message is what tells one refusal from another: an edit turned down for a different
    // reason fails here.
    EXPECT_TRUE(editor.lastError().contains(QString::fromUtf8(c.message)))
        << editor.lastError().toStdString();
    EXPECT_EQ(TemplateXml::toBytes(editor.report()), before);
}

INSTANTIATE_TEST_SUITE_P(Designer, RefusedEdits, testing::ValuesIn(RefusedCases),
    [](const testing::TestParamInfo<RefusedCase>& info) { return "Case" + std::to_string(info.index); });

// The last argument lets a move join the step before it when the selection is the same. Holding an
// arrow key would otherwise fill the history with tiny steps.
TEST(TemplateEditor, ArrowKeyNudgesOfOneSelectionMakeOneUndoStep)
{
    TemplateEditor editor(Labels());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(editor.moveElements({NameRef, CodeRef}, {10, 0}, true));
    // Five moves of 10 take Name from 200 to 250.
    EXPECT_EQ(editor.report().bands[1].elements[0].geometry.x(), 250);
    // Another selection, so this must open a second step even though it may merge as well.
    ASSERT_TRUE(editor.moveElements({QrRef}, {0, 10}, true));
    // Takes back the bar code's move alone, to y 85, while the five nudges stay in place.
    editor.undo();
    EXPECT_EQ(editor.report().bands[1].elements[2].geometry.y(), 85);
    EXPECT_EQ(editor.report().bands[1].elements[0].geometry.x(), 250);
    // Takes back all five nudges at once, which leaves nothing to undo.
    editor.undo();
    EXPECT_EQ(TemplateXml::toBytes(editor.report()), TemplateXml::toBytes(Labels()));
    EXPECT_FALSE(editor.canUndo());
}

// Modified means different from the saved point in the history, in either direction: an undo past
// the save counts as a change just as a new edit does.
TEST(TemplateEditor, SavedStateIsUnmodifiedUntilItIsLeftOrLost)
{
    TemplateEditor editor(Labels());
    ASSERT_TRUE(editor.setElementProperty({NameRef}, EP::Bold, true));
    editor.markSaved();
    EXPECT_FALSE(editor.isModified());
    ASSERT_TRUE(editor.setElementProperty({NameRef}, EP::Italic, true));
    EXPECT_TRUE(editor.isModified());
    // Back at the point where it was saved, so unmodified again.
    editor.undo();
    EXPECT_FALSE(editor.isModified());
    // Undoes the bold that is part of the saved state, so the template now differs from what was
    // saved.
    editor.undo();
    EXPECT_TRUE(editor.isModified());
    // A new edit after undoing past the save drops the saved state from the history.
    ASSERT_TRUE(editor.setElementProperty({NameRef}, EP::Underline, true));
    // Returns to the state before the bold. With the saved point gone from the history no further
    // undo or redo can reach it, and the editor has to stay modified.
    editor.undo();
    EXPECT_TRUE(editor.isModified());
}

// Name is at x 200 already. The command reports success, but an undo step for it would do nothing
// visible, and the template would be marked as modified without cause.
TEST(TemplateEditor, EditThatChangesNothingLeavesNoUndoStep)
{
    TemplateEditor editor(Labels());
    ASSERT_TRUE(editor.setElementProperty({NameRef}, EP::X, 200));
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.isModified());
}

} // namespace

TEST(TemplateEditor, ShrinkToFitOfSeveralElementsIsOneUndoStep)
{
    TemplateEditor editor(Labels());
    // One call for two objects must be one step: a single undo clears both, and after it the
    // history is empty. A step for each object would leave one of them shrunk.
    ASSERT_TRUE(editor.setElementProperty({NameRef, CodeRef}, EP::Shrink, true));
    ASSERT_TRUE(editor.undo());
    EXPECT_FALSE(At(editor.report(), NameRef).shrink);
    EXPECT_FALSE(At(editor.report(), CodeRef).shrink);
    EXPECT_FALSE(editor.canUndo());
    ASSERT_TRUE(editor.redo());
    EXPECT_TRUE(At(editor.report(), NameRef).shrink);
    EXPECT_TRUE(At(editor.report(), CodeRef).shrink);
}
