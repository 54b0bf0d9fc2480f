/*
 * Exercises the report designer from its opening to the file it leaves behind: a template is
 * opened, changed by tool, mouse, key or property panel, and in several tests read back from disk.
 * No person is needed, because a ScriptedHost runs queued scripts in place of dialogs, answers the
 * questions and collects the messages. Where DesignReport opens the form, the checks sit in a
 * lambda that the host calls, so the count in `opened` is compared afterwards to prove that they
 * ran. Other tests build the form directly from a template, a job and the path to save to.
 * Geometry is in tenths of a millimetre, so A4 is 2100 by 2970.
 */
#include "AppPaths.h"
#include "DesignCanvas.h"
#include "DesignDataTree.h"
#include "DesignPropertyPanel.h"
#include "ReportBuild.h"
#include "ReportJob.h"
#include "ReportPageView.h"
#include "ScriptedHost.h"
#include "TemplateXml.h"
#include "TfrmReportDesigner.h"
#include "TfrmReportPreview.h"
#include "VectorSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// The names are matched to the values of a row by position, so their order has to agree with
// Assets(). The Chinese name is there for the data tree, which has to quote it inside an
// expression.
const QStringList Fields = {QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("使用部门")};

QList<QVariantList> Assets(int n)
{
    // Codes are padded to four digits and names are not: row 12 is ZC0012 and 资产12. The preview
    // and bar code tests look for these exact strings.
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({QStringLiteral("ZC%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("资产%1").arg(i),
            QStringLiteral("财务部")});
    return rows;
}

ReportTemplate Labels()
{
    // Several tests rely on these figures: the single element is {0, 0} at (200, 50), 600 by 50,
    // in a band 400 high, and the only variable is sTitle. Changing one of them means changing the
    // expectations further down.
    ReportTemplate t;
    t.name = QStringLiteral("frAssetBq");
    t.variables = {QStringLiteral("sTitle")};
    t.bands = {MakeBand(ReportBand::Kind::MasterData, 400,
        {TextAt(200, 50, 600, 50, QStringLiteral("名称：[frxDM.F_name]"), "Name")}, QStringLiteral("frxDM"))};
    return t;
}

class ReportDesignerTest : public ::testing::Test
{
protected:
    // The job points at the fixture's own rows, so it must not outlive the test. The folder Qr is
    // only named here; write() creates it, and a test that skips write() starts without it.
    ReportJob job(const QString& name)
    {
        ReportJob j;
        j.templateName = name;
        j.folder = dir.filePath(QStringLiteral("Qr"));
        j.sources.insert(QStringLiteral("frxDM"), &rows);
        return j;
    }
    // Builds the path from the same folder as job(), so that a file written by a test is the one
    // the designer opens and saves.
    QString path(const QString& name) const
    {
        return TemplateXml::pathFor(dir.filePath(QStringLiteral("Qr")), name);
    }
    void write(const QString& name, const ReportTemplate& t)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("Qr")));
        // A fatal assertion leaves only this helper, so the calling test goes on after a failed
        // write and fails again at its own checks.
        ASSERT_TRUE(TemplateXml::write(t, path(name), nullptr));
    }
    ReportTemplate read(const QString& name)
    {
        ReportTemplate t;
        QString error;
        // EXPECT is used because GoogleTest's fatal assertions need a function returning void.
        // After a failed read the caller gets whatever the template holds by then.
        EXPECT_TRUE(TemplateXml::read(path(name), &t, &error, nullptr)) << error.toStdString();
        return t;
    }
    // Runs the designer DesignReport opens through a script.
    void design(const ReportJob& j, std::function<void(TfrmReportDesigner&)> script)
    {
        // The script has to be queued before DesignReport is called, since the dialog is handled
        // inside that call. It is captured by value because the host keeps the function after this
        // method's argument is gone.
        host.dialogs << [this, script](QObject* dialog) {
            auto* form = qobject_cast<TfrmReportDesigner*>(dialog);
            EXPECT_NE(form, nullptr);
            if (form)
                script(*form);
            // Counts the dialog even when it was of the wrong type; that case is reported by the
            // cast check above.
            ++opened;
            return 0;
        };
        DesignReport(nullptr, j);
    }

    QTemporaryDir dir;
    ScriptedHost host;
    VectorSource rows {Fields, Assets(12)};
    int opened = 0;
};

TEST_F(ReportDesignerTest, AMissingTemplateStartsAnEmptyA4PageAndSavesIntoANewQrFolder)
{
    // Neither the template nor the folder Qr exists at this point, as write() was not called, so
    // save() has to create both.
    design(job(QStringLiteral("frNew")), [](TfrmReportDesigner& form) {
        const ReportTemplate& t = form.editor().report();
        EXPECT_TRUE(t.bands.isEmpty());
        EXPECT_EQ(t.pageSize(), QSize(2100, 2970));
        EXPECT_EQ(QList<int>({t.marginLeft, t.marginTop, t.marginRight, t.marginBottom}),
            QList<int>({100, 100, 100, 100}));
        // The form variables replace the template's own.
        EXPECT_EQ(t.variables, QStringList({QStringLiteral("sCurKHname"), QStringLiteral("memoDate")}));
        // An object on an empty page brings its data band with it.
        const ElementRef qr = form.insert(TfrmReportDesigner::Tool::QrCode);
        // Inside a lambda a fatal assertion returns from the lambda only. It keeps the next lines
        // from using an invalid reference, and the test body still continues after design().
        ASSERT_TRUE(qr.isValid());
        EXPECT_EQ(form.editor().report().bands[qr.band].kind, ReportBand::Kind::MasterData);
        // The content of a code is a bare expression, without the brackets that a text needs, and
        // it starts with the first field of the source.
        EXPECT_EQ(form.editor().element(qr)->content, QStringLiteral("frxDM.F_code"));
        EXPECT_TRUE(form.save());
        EXPECT_FALSE(form.editor().isModified());
    });
    // Fatal, because without an opened designer there is no saved file to read below.
    ASSERT_EQ(opened, 1);
    EXPECT_TRUE(host.messages.isEmpty()) << host.texts().join('\n').toStdString();
    const ReportTemplate saved = read(QStringLiteral("frNew"));
    ASSERT_EQ(saved.bands.size(), 1);
    // value(0) gives a default element when the band is empty, so the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(saved.bands[0].elements.value(0).symbology, QStringLiteral("qr"));
}

TEST_F(ReportDesignerTest, TheDataTreeListsTheSourcesFieldsAndTheFormVariables)
{
    write(QStringLiteral("frAssetBq"), Labels());
    ReportJob keep = job(QStringLiteral("frAssetBq"));
    // With the flag set the template's own sTitle survives the opening. The second half of the
    // test opens the same file without it and gets the two form variables instead.
    keep.keepVariables = true;
    design(keep, [](TfrmReportDesigner& form) {
        EXPECT_EQ(form.editor().report().variables, QStringList(QStringLiteral("sTitle")));
        QStringList shown;
        // The iterator walks the tree at every depth, headings included. Nodes without an
        // expression are skipped, which leaves what can be dropped on a page.
        for (QTreeWidgetItemIterator it(form.dataTree()); *it; ++it)
            if (!DesignDataTree::expressionOf(*it).isEmpty())
                shown << DesignDataTree::expressionOf(*it);
        EXPECT_TRUE(shown.contains(QStringLiteral("frxDM.F_code")));
        EXPECT_TRUE(shown.contains(QStringLiteral("frxDM.\"使用部门\"")));
        EXPECT_TRUE(shown.contains(QStringLiteral("sTitle")));
        EXPECT_TRUE(shown.contains(QStringLiteral("TotalPages")));
    });
    design(job(QStringLiteral("frAssetBq")), [](TfrmReportDesigner& form) {
        QStringList custom;
        // The leading space is part of the node's text; with an exact match the search finds
        // nothing without it.
        const auto found = form.dataTree()->findItems(QStringLiteral(" 自定义变量"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        for (int i = 0; i < found[0]->childCount(); ++i)
            custom << found[0]->child(i)->text(0);
        EXPECT_EQ(custom, QStringList({QStringLiteral("sCurKHname"), QStringLiteral("memoDate")}));
    });
    EXPECT_EQ(opened, 2);
}

TEST_F(ReportDesignerTest, AFieldDroppedOnABandAndALabelSheetPrintInThePreview)
{
    write(QStringLiteral("frAssetBq"), Labels());
    design(job(QStringLiteral("frAssetBq")), [this](TfrmReportDesigner& form) {
        const ElementRef code
            = form.canvas()->dropExpression(0, QPoint(200, 150), QStringLiteral("frxDM.F_code"));
        // The drop goes to band 0 at a point below the existing text, which ends at 50 + 50 = 100.
        // The band then holds two elements, the number the saved file is checked for at the end.
        ASSERT_TRUE(code.isValid());
        // A field dropped as text is wrapped in brackets, so that it is evaluated and not printed
        // as it stands.
        EXPECT_EQ(form.editor().element(code)->content, QStringLiteral("[frxDM.F_code]"));
        QComboBox* paper = form.properties()->paperBox();
        // With no element selected and no current band the panel turns to the settings of the
        // page, where the paper box is.
        form.canvas()->setSelection({});
        form.canvas()->setCurrentBand(-1);
        // The first A4 sheet of 2×7 labels.
        const int sheet = paper->findText(QStringLiteral("2×7"), Qt::MatchContains);
        // findText() returns -1 when no entry matches, and that must not be passed on as an index.
        ASSERT_GE(sheet, 0);
        // QComboBox sends activated() only for a choice made by the user. Setting the index in
        // code is therefore not enough, and the signal is emitted by hand.
        paper->setCurrentIndex(sheet);
        emit paper->activated(sheet);
        EXPECT_EQ(form.editor().report().bands[0].columns, 2);
        EXPECT_EQ(form.properties()->currentPage(), 2);
        EXPECT_EQ(paper->currentIndex(), sheet) << "the page shows its label sheet, not plain A4";

        // Queued from inside the running design script, because form.preview() below opens a
        // second dialog, which takes this entry. It has to be in place before that call.
        host.dialogs << [](QObject* dialog) {
            auto* preview = qobject_cast<TfrmReportPreview*>(dialog);
            EXPECT_NE(preview, nullptr);
            if (!preview)
                return 0;
            // The number of pages is known only after counting, so this comes before pageCount().
            preview->countPages();
            // Twelve assets, fourteen labels a sheet: one page with every code on it.
            EXPECT_EQ(preview->pageCount(), 1);
            const QStringList lines = PageLines(*preview->view()->page());
            EXPECT_TRUE(lines.contains(QStringLiteral("ZC0001")));
            EXPECT_TRUE(lines.contains(QStringLiteral("ZC0012")));
            return 0;
        };
        form.preview();
        EXPECT_TRUE(form.save());
    });
    EXPECT_EQ(opened, 1);
    const ReportTemplate saved = read(QStringLiteral("frAssetBq"));
    // Both edits have to reach the file: the two columns of the label sheet and the dropped field
    // beside the original text, 1 + 1 = 2 elements.
    EXPECT_EQ(saved.bands[0].columns, 2);
    EXPECT_EQ(saved.bands[0].elements.size(), 2);
}

TEST_F(ReportDesignerTest, ClosingWithUnsavedChangesAsksAndSavesOnYes)
{
    write(QStringLiteral("frAssetBq"), Labels());
    // No comes first on purpose: it leaves the file with one element, which is what its check
    // expects. After a Yes the file holds two, and a following No would find them.
    for (const int answer : {int(MessNo), int(MessYes)}) {
        SCOPED_TRACE(answer);
        // Built directly, so the host needs no script for the form itself. The path tells it where
        // a Yes has to save.
        TfrmReportDesigner form(
            Labels(), job(QStringLiteral("frAssetBq")), path(QStringLiteral("frAssetBq")));
        form.reject();
        EXPECT_TRUE(host.messages.isEmpty()) << "nothing changed, nothing asked";
        // Makes the form modified; the same reject() that was silent above now has something to
        // ask about.
        ASSERT_TRUE(form.insert(TfrmReportDesigner::Tool::PageNumbers).isValid());
        host.answers = {answer};
        form.reject();
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_EQ(host.messages[0].second, MessQuestion);
        EXPECT_EQ(read(QStringLiteral("frAssetBq")).bands[0].elements.size(), answer == MessYes ? 2 : 1);
        // The host serves both passes. Left in place, the message would break the check for
        // silence at the start of the second pass.
        host.messages.clear();
    }
}

TEST_F(ReportDesignerTest, AFileChangedMeanwhileIsOverwrittenOnlyWhenTheOperatorSaysSo)
{
    write(QStringLiteral("frAssetBq"), Labels());
    // The form is built while the file still holds Labels(). Only the write further down makes the
    // disk differ from what the form started with, so this order matters.
    TfrmReportDesigner form(Labels(), job(QStringLiteral("frAssetBq")), path(QStringLiteral("frAssetBq")));
    ASSERT_TRUE(form.insert(TfrmReportDesigner::Tool::Text).isValid());
    ReportTemplate theirs = Labels();
    // A height that tells the two versions apart: 555 on disk means the other change is still
    // there, 400 means the designer's version has replaced it.
    theirs.bands[0].height = 555;
    write(QStringLiteral("frAssetBq"), theirs);

    host.answers = {MessNo};
    // Refusing makes save() return false, leaves the other version on disk and keeps the form
    // modified, so that the work can still be saved later.
    EXPECT_FALSE(form.save());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].first.contains(QStringLiteral("已被修改")));
    EXPECT_EQ(read(QStringLiteral("frAssetBq")).bands[0].height, 555);
    EXPECT_TRUE(form.editor().isModified());

    host.answers = {MessYes};
    EXPECT_TRUE(form.save());
    EXPECT_EQ(read(QStringLiteral("frAssetBq")).bands[0].height, 400);
    // Once saved, the next save is ours to make without asking.
    host.messages.clear();
    ASSERT_TRUE(form.insert(TfrmReportDesigner::Tool::Line).isValid());
    EXPECT_TRUE(form.save());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(ReportDesignerTest, InsertedObjectsGoWhereThePersonClickedOrIntoTheChosenBand)
{
    ReportTemplate t;
    ReportBand title;
    title.kind = ReportBand::Kind::ReportTitle;
    title.height = 200;
    ReportElement heading;
    // As wide as the page body, 2100 less the two margins of 100, so a text inserted at the same
    // height would be bound to cover it.
    heading.geometry = QRect(0, 0, 1900, 80);
    heading.content = QStringLiteral("固定资产档案列表");
    title.elements.append(heading);
    ReportBand data;
    data.kind = ReportBand::Kind::MasterData;
    data.height = 300;
    data.source = QStringLiteral("frxDM");
    t.bands = {title, data};
    TfrmReportDesigner form(t, job(QStringLiteral("frPlace")), path(QStringLiteral("frPlace")));
    form.show();
    DesignCanvas* canvas = form.canvas();
    // toScreen() gives whole pixels, and how much of the band one pixel covers depends on the
    // zoom. A fixed zoom keeps the rounding within the tolerance of 10 units used below.
    canvas->setZoom(1.0);

    struct Case
    {
        int band;
        QPoint click; // in the band's units
        QPoint expected;
    };
    // The bands alternate, so the object has to follow the latest click and not the band used
    // before. The third case is worked out from a new text of 400 by 60: placed at the click it
    // would reach 2250 and 350, beyond the 1900 of the body and the 300 of the band, so it moves
    // back to (1500, 240).
    const Case cases[] = {
        {1, QPoint(800, 120), QPoint(800, 120)},
        {0, QPoint(300, 110), QPoint(300, 110)},
        // Near the right margin and the band's foot: the object stays on the paper and in the band.
        {1, QPoint(1850, 290), QPoint(1900 - 400, 300 - 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click.x());
        const QPoint at = canvas->toScreen(c.band, c.click);
        // Press and release at the same point make a click, not a drag, so no element is moved.
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at);
        const ElementRef r = form.insert(TfrmReportDesigner::Tool::Text);
        ASSERT_TRUE(r.isValid());
        EXPECT_EQ(r.band, c.band);
        EXPECT_NEAR(form.editor().element(r)->geometry.x(), c.expected.x(), 10);
        EXPECT_NEAR(form.editor().element(r)->geometry.y(), c.expected.y(), 10);
    }
    // A band chosen by its strip, no point: under the band's content, not over the title.
    canvas->setCurrentBand(0);
    const ElementRef r = form.insert(TfrmReportDesigner::Tool::Text);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.band, 0);
    // The band received a copy of the heading, so this local one still has the geometry the title
    // started with.
    EXPECT_FALSE(form.editor().element(r)->geometry.intersects(heading.geometry));
}

TEST_F(ReportDesignerTest, APageOf210By297MillimetresIsNamedA4WhicheverWayItLies)
{
    struct Case
    {
        int width, height;
        bool landscape;
    };
    // Covers the upright page, the landscape flag with the sides left upright, the sides swapped
    // as well, and a width one tenth of a millimetre short, as rounding can produce.
    for (const Case& c : {Case {2100, 2970, false}, Case {2100, 2970, true}, Case {2970, 2100, true},
             Case {2099, 2970, false}}) {
        // Gives each case its own number in a failure: 21000, 21001, 29701 and 20990.
        SCOPED_TRACE(c.width * 10 + c.landscape);
        ReportTemplate t;
        t.pageWidth = c.width;
        t.pageHeight = c.height;
        t.landscape = c.landscape;
        TfrmReportDesigner form(t, job(QStringLiteral("frA4")), path(QStringLiteral("frA4")));
        form.canvas()->setSelection({});
        form.canvas()->setCurrentBand(-1);
        EXPECT_TRUE(form.properties()->paperBox()->currentText().startsWith(QStringLiteral("A4")))
            << form.properties()->paperBox()->currentText().toStdString();
    }
}

TEST_F(ReportDesignerTest, MouseDragSnapsToTheGridAndArrowKeysNudgeByAMillimetre)
{
    TfrmReportDesigner form(Labels(), job(QStringLiteral("frAssetBq")), path(QStringLiteral("frAssetBq")));
    form.show();
    DesignCanvas* canvas = form.canvas();
    canvas->setZoom(1.0);
    // Band 0, element 0: the one text of Labels().
    const ElementRef name {0, 0};
    // A point within the element, which covers 200 to 800 across and 50 to 100 down. It lies 50
    // and 20 units from the corner, so the drag must move the corner by the distance travelled and
    // not put it under the mouse.
    const QPoint start = canvas->toScreen(0, QPoint(250, 70));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(canvas->selection(), QList<ElementRef>({name}));
    // About 12.3 mm right and 4.6 mm down: the element lands on whole millimetres.
    const QPoint end = canvas->toScreen(0, QPoint(250 + 123, 70 + 46));
    QTest::mouseMove(canvas, end);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, end);
    const QRect moved = form.editor().element(name)->geometry;
    // Ten units are one millimetre, so a remainder of 0 means the corner is on the grid.
    EXPECT_EQ(moved.x() % 10, 0);
    EXPECT_EQ(moved.y() % 10, 0);
    // Without snapping the corner would land on 200 + 123 = 323 and 50 + 46 = 96. The tolerance
    // leaves room for the step to the grid and for pixel rounding.
    EXPECT_NEAR(moved.x(), 323, 10);
    EXPECT_NEAR(moved.y(), 96, 10);

    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Up);
    // One key press moves the element by 10 units: two to the right make 20, one up makes -10.
    EXPECT_EQ(form.editor().element(name)->geometry.topLeft(), moved.topLeft() + QPoint(20, -10));
    // The nudges are one undo step, the drag another.
    form.editor().undo();
    EXPECT_EQ(form.editor().element(name)->geometry, moved);
    form.editor().undo();
    EXPECT_EQ(form.editor().element(name)->geometry, QRect(200, 50, 600, 50));
    // Leaves the shown form without unsaved changes when it goes out of scope.
    form.editor().markSaved();
}

TEST_F(ReportDesignerTest, ABadValueInThePropertyPanelIsRefusedWithItsReason)
{
    TfrmReportDesigner form(Labels(), job(QStringLiteral("frAssetBq")), path(QStringLiteral("frAssetBq")));
    // The panel edits the selected element, so the selection has to be made before its fields mean
    // anything.
    form.canvas()->setSelection({{0, 0}});
    QLineEdit* content = form.properties()->contentEdit();
    // The plus has no right-hand operand. setText() does not emit editingFinished(), so the end of
    // the input is signalled by hand.
    content->setText(QStringLiteral("[frxDM.F_name +]"));
    emit content->editingFinished();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].first.contains(QStringLiteral("表达式有误")));
    EXPECT_EQ(content->text(), QStringLiteral("名称：[frxDM.F_name]")) << "the panel shows the kept value";
    EXPECT_FALSE(form.editor().isModified());
}

TEST_F(ReportDesignerTest, TheShrinkToFitBoxSetsThePropertyInOneUndoStepAndWaitsWhileTextWraps)
{
    TfrmReportDesigner form(Labels(), job(QStringLiteral("frAssetBq")), path(QStringLiteral("frAssetBq")));
    form.canvas()->setSelection({{0, 0}});
    // The box is looked up by its object name, which therefore has to stay the same in the panel;
    // findChild() returns null otherwise.
    auto* shrink = form.properties()->findChild<QCheckBox*>(QStringLiteral("chkShrink"));
    ASSERT_NE(shrink, nullptr);
    EXPECT_EQ(shrink->text(), QStringLiteral("缩小字体以适应宽度"));
    EXPECT_FALSE(shrink->isChecked());
    EXPECT_TRUE(shrink->isEnabled());
    // click() acts as a person's click does, toggling the box and sending its signals, where
    // setChecked() would send no clicked().
    shrink->click();
    EXPECT_TRUE(form.editor().element({0, 0})->shrink);
    ASSERT_TRUE(form.editor().undo());
    EXPECT_FALSE(form.editor().element({0, 0})->shrink);
    EXPECT_FALSE(shrink->isChecked()) << "the panel shows the undone state";
    EXPECT_FALSE(form.editor().isModified());
    // The property is set through the editor and not through the panel, so the box can only become
    // disabled if the panel follows changes made elsewhere.
    ASSERT_TRUE(form.editor().setElementProperty({{0, 0}}, TemplateEditor::ElementProperty::WordWrap, true));
    EXPECT_FALSE(shrink->isEnabled()) << "a wrapping text does not shrink";
}

TEST_F(ReportDesignerTest, AnyColourComesFromTheColourChooserAndCtrlWheelZooms)
{
    TfrmReportDesigner form(Labels(), job(QStringLiteral("frAssetBq")), path(QStringLiteral("frAssetBq")));
    form.canvas()->setSelection({{0, 0}});
    auto* colour = form.properties()->findChild<QComboBox*>(QStringLiteral("cbColor"));
    ASSERT_NE(colour, nullptr);
    // The entry that opens the chooser is recognised by its data and not by its text.
    const int other = colour->findData(QStringLiteral("?"));
    ASSERT_GE(other, 0);
    // Cancelled: nothing changes; chosen: the element takes it, in one undo step.
    emit colour->activated(other);
    // No input is queued yet, which the chooser takes as cancelled. The same signal after the next
    // line finds one.
    EXPECT_FALSE(form.editor().isModified());
    host.inputs << QStringLiteral("#123456");
    emit colour->activated(other);
    EXPECT_EQ(form.editor().element({0, 0})->color, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(colour->currentText(), QStringLiteral("#123456"));
    form.editor().undo();
    // A single undo brings the editor back to unmodified, so the colour was one step.
    EXPECT_FALSE(form.editor().isModified());

    form.show();
    DesignCanvas* canvas = form.canvas();
    const double before = canvas->zoom();
    // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user. The
    // event is built by hand so that it can carry the Ctrl modifier.
    QWheelEvent up(QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &up);
    EXPECT_GT(canvas->zoom(), before);
    QWheelEvent plain(QPointF(10, 10), canvas->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &plain);
    // The second notch goes the other way. Taken for a zoom it would undo the first and bring the
    // value back to `before`, so still being above it shows that it was not.
    EXPECT_GT(canvas->zoom(), before) << "the wheel alone scrolls";
}

} // namespace

// Installed, the shipped templates cannot be written: the designer opens the shipped one, saves
// the operator's copy beside his data, and from then on his copy is what is designed and printed.
TEST_F(ReportDesignerTest, InstalledTheShippedTemplateIsOpenedAndTheEditedCopyIsTheOperators)
{
    // Lays out an installed tree below the temporary folder; AppPaths::resolve() is given its
    // program folder and a home folder beside it.
    QDir().mkpath(dir.filePath("usr/bin"));
    const QString shipped = dir.filePath("usr/share/quorvex/Qr");
    QDir().mkpath(shipped);
    ASSERT_TRUE(TemplateXml::write(Labels(), TemplateXml::pathFor(shipped, "frAssetBq"), nullptr));
    QFile shippedFile(TemplateXml::pathFor(shipped, "frAssetBq"));
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    // Kept to compare byte by byte after the save, which must leave the shipped file as it was.
    const QByteArray shippedBytes = shippedFile.readAll();
    shippedFile.close();
    const AppPaths paths = AppPaths::resolve(dir.filePath("usr/bin"), dir.filePath("home"));
    AppPaths::setCurrent(paths);
    ReportJob j = job("frAssetBq");
    // An empty folder leaves the choice of the template's place to the current AppPaths instead of
    // fixing it in the job.
    j.folder.clear();
    // Keeps sTitle, which shows that the shipped template was opened; otherwise the form variables
    // would replace it.
    j.keepVariables = true;

    design(j, [&](TfrmReportDesigner& form) {
        EXPECT_EQ(form.editor().report().variables, QStringList("sTitle"))
            << "the shipped template is opened";
        // The save path is the operator's folder from the start, although no copy exists there
        // yet.
        EXPECT_EQ(form.path(), TemplateXml::pathFor(paths.userReportFolder(), "frAssetBq"));
        ASSERT_EQ(form.editor().report().bands.value(0).elements.size(), 1);
        form.insert(TfrmReportDesigner::Tool::Line);
        EXPECT_TRUE(form.save());
    });
    // The lookup for this template changes to the operator's folder once the copy is there.
    EXPECT_EQ(paths.reportFolderFor("frAssetBq"), paths.userReportFolder());
    ASSERT_TRUE(shippedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(shippedFile.readAll(), shippedBytes);
    shippedFile.close();

    // The next design starts from the operator's copy.
    design(j, [](TfrmReportDesigner& form) {
        // The shipped template has one element and the saved copy two, so the count tells which of
        // them was opened.
        EXPECT_EQ(form.editor().report().bands.value(0).elements.size(), 2);
    });
    // The current paths are shared by the whole process. They are put back because the tests that
    // follow must not look into a temporary folder that is removed with this fixture.
    AppPaths::setCurrent(AppPaths::resolve(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(opened, 2);
}

TEST_F(ReportDesignerTest, ABarCodeOfAFieldHoldingTextItsSymbologyCannotEncodeIsWarnedAbout)
{
    // No such template exists, so the bar code is inserted on an empty page and starts with
    // F_code, whose values look like ZC0001.
    design(job(QStringLiteral("frNew")), [](TfrmReportDesigner& form) {
        const ElementRef bar = form.insert(TfrmReportDesigner::Tool::Barcode);
        ASSERT_TRUE(bar.isValid());
        ASSERT_EQ(form.editor().element(bar)->symbology, QStringLiteral("code128"));
        // The codes are letters and digits: nothing to say.
        EXPECT_FALSE(form.statusText().contains(QStringLiteral("注意"))) << form.statusText().toStdString();
        // The names are Chinese, which Code 128 cannot hold; a QR code can.
        ASSERT_TRUE(form.editor().setElementProperty(
            {bar}, TemplateEditor::ElementProperty::Content, QStringLiteral("frxDM.F_name")));
        // The warning quotes the value of the first row, so the text is checked against the rows
        // of the job and not just against the name of the field.
        EXPECT_TRUE(form.statusText().contains(QStringLiteral("“资产1”不能编成 Code 128")))
            << form.statusText().toStdString();
        // The content stays as it is and only the symbology changes, so the warning must be worked
        // out again after either property.
        ASSERT_TRUE(form.editor().setElementProperty(
            {bar}, TemplateEditor::ElementProperty::Symbology, QStringLiteral("qr")));
        EXPECT_FALSE(form.statusText().contains(QStringLiteral("注意"))) << form.statusText().toStdString();
    });
    EXPECT_EQ(opened, 1);
}
