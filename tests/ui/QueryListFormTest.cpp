/*
 * Runs a small query list form against a database and checks it from the outside: command calls,
 * key presses and heading clicks go in; grid rows, enabled commands, status panels and messages
 * are read back. SampleList supplies what a concrete list has to add, its controls and its
 * statement. A query passes from the controls through rowQuery and BuildSampleList to the grid.
 * Dialog answers are scripted and reports go to a recording runner; both have to be in place
 * before the command that needs them. The current operator and the installed runner are global
 * state.
 */
#include "QueryListForm.h"

#include "CheckedDateEdit.h"
#include "DataGrid.h"
#include "GridTestData.h"
#include "Product.h"
#include "ReportRunner.h"
#include "ScopedOperState.h"
#include "ScriptedHost.h"
#include "SqlStatement.h"
#include "SqlValue.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// What the sample list filters by: a purchase-date pair, a name part and a department prefix.
struct SampleFilter
{
    // The order of the fields matters: rowQuery fills them by position, and name and dept have the
    // same type, so a swap would still compile.
    DateRangeFilter bought;
    QString name;
    QString dept;
};

// The sample list's statement, written the way the lists' builders in core are.
SqlStatement BuildSampleList(const SampleFilter& f)
{
    // (1=1) gives the statement a where clause from the start, so any condition below can begin
    // with " and" and none has to be first.
    SqlStatement s {QStringLiteral("select * from t_assets where (1=1)"), {}};
    f.bought.addTo(&s.sql, &s.params, QStringLiteral("F_buyDate"), QStringLiteral("Buy"));
    if (!f.name.trimmed().isEmpty()) {
        // isNull turns a missing name into empty text before the comparison. The escape clause
        // belongs to the escaped value on the next line: for 50% the sign has to be found as a
        // character, not read as a wildcard.
        s.sql += QStringLiteral(" and isNull(F_name,'') like :Name") + Dialect::likeEscape();
        s.params.insert(QStringLiteral("Name"), '%' + Dialect::escapeLike(f.name.trimmed()) + '%');
    }
    if (!f.dept.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" and isNull(F_useDept,'') like :Dept") + Dialect::likeEscape();
        // No leading wildcard here, so the department has to start with the text, while a name may
        // contain it anywhere.
        s.params.insert(QStringLiteral("Dept"), Dialect::escapeLike(f.dept) + '%');
    }
    // The fixture inserts B03, B01, B04, B02, so the order B01 to B04 in a result comes from here.
    s.sql += QStringLiteral(" order by F_code");
    return s;
}

QueryListForm::Settings sampleSettings()
{
    QueryListForm::Settings s;
    // The name under which SetUp stores the columns in cfg_Grid; with another one the form would
    // not find that layout.
    s.layoutName = QStringLiteral("sampletj");
    s.templateName = QStringLiteral("frSampleTj");
    s.exportTitle = text("样本资产统计列表");
    s.datePrefix = text("购入");
    return s;
}

// The smallest list there is: one date pair, one text box, the department picker and a delete
// command that needs a result.
class SampleList : public QueryListForm
{
public:
    // Adds the list's own controls to what the base has set up. The columns set here are the
    // designed ones; once the form opens, the layout stored under the settings' name takes their
    // place.
    SampleList(DataServices& dm, const Settings& settings = sampleSettings())
        : QueryListForm(dm, settings)
    {
        setWindowTitle(text("样本资产统计"));
        addDateRange(text("购入日期："));
        edtName = new QLineEdit;
        edtName->setObjectName("edtName");
        addFilter(text("资产名称："), edtName);
        addDeptPicker();
        // The last argument ties the command to a result: it is disabled until a query has run,
        // and an empty result is enough to enable it.
        tbDel = addCommand("tbDel", text("删除"), true);
        GridColumn code {"F_code", text("编    码")};
        code.footerKind = FooterKind::Text;
        code.footerValue = text("合  计");
        DBGridEh1->setColumns({code, {"F_name", text("名    称")}, {"F_buyDate", text("购入日期")},
            {"F_memo2", text("备    注")}});
    }

    QLineEdit* edtName;
    QAction* tbDel;
    // computeFails: the list computes its rows and that fails (already reported).
    bool computeFails = false;
    int computed = 0;

protected:
    // Lets the list supply its rows itself. False means it has none to give, and the form runs
    // rowQuery; true means the rows are settled, and a null source with it stands for a failed
    // computation, after which the grid is left closed.
    bool computeRows(std::unique_ptr<RowSource>* rows) override
    {
        ++computed;
        if (!computeFails)
            return false;
        rows->reset();
        return true;
    }
    // Reads the controls at the moment of the query, so there is no stored filter to keep in step.
    // The single date pair is the range added in the constructor.
    RowQuery rowQuery() const override
    {
        const SqlStatement s
            = BuildSampleList({dateRanges().first().filter(), edtName->text(), cbbUseDept->currentText()});
        return {s.sql, s.params};
    }
};

// A report engine that only records what it was asked to do.
class RecordingRunner : public ReportRunner
{
public:
    // A copy of what the runner was handed, taken during the call: the grid goes on changing
    // afterwards, so a check that looked at it later would see other rows.
    struct Call
    {
        QString kind;
        QString templateName;
        QStringList codes; // the source's rows as they stand
        QString memoDate;
        QString company;
        QVariant unknown;
    };

    // Installing hands back the runner in force before, and the destructor puts it back. Nested
    // runners therefore have to go in reverse order of creation, as local variables do.
    RecordingRunner() { m_previous = install(this); }
    ~RecordingRunner() override { install(m_previous); }

    void preview(const QString& name, DataGrid* source, const Variables& variables) override
    {
        calls << record("preview", name, source, variables);
    }
    void design(const QString& name, DataGrid* source, const Variables& variables) override
    {
        calls << record("design", name, source, variables);
    }

    QList<Call> calls;

private:
    // Reads the rows through the grid and not the database, so the current sorting is part of the
    // record. The variables are looked up by name, and one undefined name is asked for to catch
    // what such a lookup gives.
    static Call record(const QString& kind, const QString& name, DataGrid* source, const Variables& v)
    {
        QStringList codes;
        for (int r = 0; r < source->rowCount(); ++r)
            codes << source->value(r, "F_code").toString();
        return {kind, name, codes, v("memoDate").toString(), v("sCurKHname").toString(), v("nonesuch")};
    }
    ReportRunner* m_previous;
};

// Scripted answers that also keep the name the save chooser suggested.
class ExportHost : public ScriptedHost
{
public:
    QString chooseSaveFile(const QString& title, const QString& suggested, const QString& filter) override
    {
        suggestions << suggested;
        return ScriptedHost::chooseSaveFile(title, suggested, filter);
    }
    QStringList suggestions;
};

} // namespace

class QueryListFormTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Stands for NULL in the database: B02 has no department and no memo, which decides its
        // place when the memo column is sorted.
        const QVariant null;
        // The dates sit on the edges of March 2012: B02 on February 29 and B04 on April 1 lie one
        // day outside, B01 and B03 on its first and last day.
        ASSERT_TRUE(InsertAssets(t.dm(),
            {
                {{"F_code", "B03"}, {"F_name", text("50%硬盘")}, {"F_useDept", text("财务部")},
                    {"F_buyDate", QDate(2012, 3, 31)}, {"F_memo2", "m2"}},
                {{"F_code", "B01"}, {"F_name", text("500G硬盘")}, {"F_useDept", text("财务部")},
                    {"F_buyDate", QDate(2012, 3, 1)}, {"F_memo2", "m3"}},
                {{"F_code", "B04"}, {"F_name", text("O'Brien的显示器")}, {"F_useDept", text("行政部")},
                    {"F_buyDate", QDate(2012, 4, 1)}, {"F_memo2", "m1"}},
                {{"F_code", "B02"}, {"F_name", text("打印机")}, {"F_useDept", null},
                    {"F_buyDate", QDate(2012, 2, 29)}, {"F_memo2", null}},
            }));
        // The list's stored layout: the code column renamed and narrowed, the name hidden.
        const QList<QVariantList> layout = {
            {"F_code", text("资产编号"), 70, 1, 0},
            {"F_name", text("资产名称"), 150, 0, 1},
            {"F_buyDate", text("购入日期"), 90, 1, 2},
            {"F_memo2", text("备注"), 90, 1, 3},
        };
        // The entries hold field, caption, width, visible and order. They differ from the designed
        // columns in captions and in the hidden name, so a test can tell which of the two is in
        // use.
        for (const QVariantList& c : layout)
            ASSERT_TRUE(t.dm().ExecSql("insert into cfg_Grid (F_name, F_FieldName, F_Caption, F_Width, "
                                       "F_Visible, F_ReadOnly, F_DisplayFormat, F_FooterValue, F_FooterType, "
                                       "F_Alignment, F_Order) values ('sampletj', :f, :c, :w, :v, 1, '', "
                                       "'', 0, 0, :o)",
                {{"f", c[0]}, {"c", c[1]}, {"w", c[2]}, {"v", c[3]}, {"o", c[4]}}));
    }

    void open(SampleList& form)
    {
        // Key events and focus need an active window, so the form is shown first and then
        // activated.
        form.show();
        QApplication::setActiveWindow(&form);
    }

    static QStringList codes(const SampleList& form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGridEh1->rowCount(); ++r)
            out << form.DBGridEh1->value(r, "F_code").toString();
        return out;
    }

    // The enabled state of first, prior, next and last, as "1100".
    static std::string navState(const SampleList& form)
    {
        std::string out;
        for (const QAction* a : {form.tbFirst, form.tbPrior, form.tbNext, form.tbLast})
            out += a->isEnabled() ? '1' : '0';
        return out;
    }

    // Asks the table and not the grid, so it tells a saved width from one just changed on screen.
    int storedWidth(const QString& field)
    {
        return t.dm().QueryInt(
            "select F_Width from cfg_Grid where F_name = 'sampletj' and F_FieldName = :f", {{"f", field}});
    }

    ScopedOperState oper {QStringLiteral("admin")};
    ScriptedHost host;
};

TEST_P(QueryListFormTest, OpeningSetsTheDatesLayoutCommandsAndStatus)
{
    CurOper().DeptFlag = 1;
    CurOper().OperDept = text("财务部");
    SampleList form(t.dm());
    open(form);

    const QDate today = QDate::currentDate();
    // The range starts on the first of the current month and ends today, so on March 17 it offers
    // March 1 to 17. Neither end is ticked, so the offer sets no bound yet.
    EXPECT_EQ(form.dtpFromDate->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(form.dtpToDate->date(), today);
    EXPECT_FALSE(form.dtpFromDate->isChecked());
    EXPECT_FALSE(form.dtpToDate->isChecked());

    // The stored layout under the list's name replaced the designed columns.
    const QList<GridColumn> columns = form.DBGridEh1->columns();
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[0].caption, text("资产编号"));
    EXPECT_EQ(columns[0].width, 70);
    EXPECT_FALSE(columns[1].visible);

    for (const QAction* a : {form.tbFirst, form.tbPrior, form.tbNext, form.tbLast, form.tbPrint, form.tbSet,
             form.tbExpert, form.tbDel})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(form.tbQuery->isEnabled());
    EXPECT_TRUE(form.tbExit->isEnabled());

    // The department picker follows the operator's restriction.
    EXPECT_EQ(form.cbbUseDept->currentText(), text("财务部"));
    EXPECT_FALSE(form.cbbUseDept->isEnabled());

    EXPECT_EQ(form.StatusPanels.size(), 4);
    EXPECT_EQ(form.StatusPanels[3]->text(), Product::StatusCaption() + "  ");
    EXPECT_TRUE(form.StatusPanels[2]->text().isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(QueryListFormTest, ToolBarHoldsTheCommandsInOrderWithTheListsOwnAfterQuery)
{
    SampleList form(t.dm());
    QStringList names;
    for (const QAction* a : form.ToolBar1->actions())
        if (!a->isSeparator())
            names << a->objectName() + ':' + a->text();
    EXPECT_EQ(names,
        QStringList({"tbQuery:" + text("查询"), "tbDel:" + text("删除"), "tbFirst:" + text("首项"),
            "tbPrior:" + text("前项"), "tbNext:" + text("后项"), "tbLast:" + text("末项"),
            "tbPrint:" + text("打印"), "tbSet:" + text("设置"), "tbExpert:" + text("导出"),
            "tbExit:" + text("退出")}));
}

TEST_P(QueryListFormTest, QueryAppliesTickedDatesAndTypedTextAsParameters)
{
    SampleList form(t.dm());
    open(form);

    struct Case
    {
        const char* label;
        bool fromOn;
        QDate from;
        bool toOn;
        QDate to;
        QString name;
        QStringList expected;
    };
    // Traps in the data: 500G硬盘 would match 50% if the sign were a wildcard, and with March 2 and
    // 硬盘 together B01 drops out, bought on the 1st, while B03 stays.
    const QList<Case> cases = {
        {"no condition lists everything in code order", false, {}, false, {}, "",
            {"B01", "B02", "B03", "B04"}},
        {"an unticked date sets no bound", false, {2012, 3, 1}, false, {2012, 3, 1}, "",
            {"B01", "B02", "B03", "B04"}},
        {"both ends include their days", true, {2012, 3, 1}, true, {2012, 3, 31}, "", {"B01", "B03"}},
        {"only the to-date", false, {}, true, {2012, 2, 29}, "", {"B02"}},
        {"a percent sign is a literal", false, {}, false, {}, "50%", {"B03"}},
        {"a quote is a literal", false, {}, false, {}, "O'Brien", {"B04"}},
        {"date and text together", true, {2012, 3, 2}, false, {}, text("硬盘"), {"B03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One form serves the whole table, so ticks and text are set anew for each case. A date
        // left invalid keeps the value of the case before, which has no effect while its box is
        // unticked.
        form.dtpFromDate->setChecked(c.fromOn);
        if (c.from.isValid())
            form.dtpFromDate->setDate(c.from);
        form.dtpToDate->setChecked(c.toOn);
        if (c.to.isValid())
            form.dtpToDate->setDate(c.to);
        form.edtName->setText(c.name);
        form.tbQueryClick();
        EXPECT_EQ(codes(form), c.expected);
        EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/") + QString::number(c.expected.size()));
        // The typed text reaches the database as a parameter, never as statement text.
        if (!c.name.isEmpty()) {
            EXPECT_FALSE(form.DBGridEh1->query().statement().contains(c.name));
            // Just the first two characters are compared because the parameter is escaped: of 50%
            // the 50 is sure to be there unchanged, while the sign may have something in front of
            // it.
            EXPECT_TRUE(form.DBGridEh1->query().params.value("Name").toString().contains(c.name.left(2)));
        }
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(QueryListFormTest, QueryEnablesTheCommandsEvenWhenNothingIsFound)
{
    SampleList form(t.dm());
    open(form);
    form.edtName->setText("nothing like this");
    form.tbQueryClick();
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/0"));
    // tbPrint and tbSet are left out, as they also depend on a report engine.
    for (const QAction* a : {form.tbFirst, form.tbPrior, form.tbNext, form.tbLast, form.tbExpert, form.tbDel})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_P(QueryListFormTest, AFailedComputationLeavesNoResultOfOtherConditions)
{
    SampleList form(t.dm());
    open(form);
    form.tbQueryClick();
    EXPECT_EQ(form.computed, 1);
    ASSERT_EQ(form.DBGridEh1->rowCount(), 4);
    // The second query differs in its condition and fails. The four rows of the first would then
    // stand under a filter they do not belong to, so the grid has to be closed and the count set
    // to 0.
    form.computeFails = true;
    form.edtName->setText(text("硬盘"));
    form.tbQueryClick();
    EXPECT_EQ(form.computed, 2);
    EXPECT_FALSE(form.DBGridEh1->isOpen());
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/0"));
}

TEST_P(QueryListFormTest, NavigationMovesAndEnablesByItsTable)
{
    SampleList form(t.dm());
    open(form);
    form.tbQueryClick();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 4);

    struct Step
    {
        void (QueryListForm::*command)();
        const char* label;
        int row;
        const char* enabled; // first, prior, next, last
    };
    // The steps build on each other, from row 0 after the query. With prior and next, buttons go
    // off when a move runs into the end, not on arrival: next from row 2 to 3 leaves 1111, and
    // another next, which cannot move, gives 1100. First and last disable their side at once.
    const QList<Step> steps = {
        {&QueryListForm::tbNextClick, "next from the first row", 1, "1111"},
        {&QueryListForm::tbLastClick, "last", 3, "1100"},
        {&QueryListForm::tbPriorClick, "prior moves back and enables next and last", 2, "1111"},
        {&QueryListForm::tbNextClick, "next onto the last row", 3, "1111"},
        {&QueryListForm::tbNextClick, "next at the end stays and disables next and last", 3, "1100"},
        {&QueryListForm::tbFirstClick, "first", 0, "0011"},
        {&QueryListForm::tbNextClick, "next enables first and prior", 1, "1111"},
        {&QueryListForm::tbPriorClick, "prior onto the first row", 0, "1111"},
        {&QueryListForm::tbPriorClick, "prior at the first row stays and disables first and prior", 0,
            "0011"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        (form.*s.command)();
        EXPECT_EQ(form.DBGridEh1->currentRow(), s.row);
        EXPECT_EQ(navState(form), s.enabled);
    }
}

TEST_P(QueryListFormTest, KeysRunTheirCommandsOnlyWhileTheButtonIsEnabled)
{
    SampleList form(t.dm());
    open(form);
    QTableView* view = form.DBGridEh1->view();

    // Before a query PgUp belongs to the control: the date box steps its date.
    form.dtpFromDate->setChecked(true);
    QDateEdit* date = form.dtpFromDate->dateEdit();
    date->setFocus();
    const QDate before = date->date();
    QTest::keyClick(date, Qt::Key_PageUp);
    EXPECT_NE(date->date(), before);
    // The stepped date must not stay ticked, or the query below would be bounded by it and could
    // miss some of the four rows.
    form.dtpFromDate->setChecked(false);

    form.edtName->setFocus();
    QTest::keyClick(form.edtName, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(form.DBGridEh1->rowCount(), 4) << "Ctrl+Q runs the query";
    EXPECT_EQ(form.StatusPanels[2]->text(), text("记录数/4"));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(form.DBGridEh1->currentRow(), 1);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(form.DBGridEh1->currentRow(), 3);
    EXPECT_EQ(navState(form), "1100");
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(form.DBGridEh1->currentRow(), 2);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(form.DBGridEh1->currentRow(), 0);
    EXPECT_EQ(navState(form), "0011");

    // Now "前项" is enabled again after a move: PgUp in the date box moves the list instead.
    form.tbNextClick();
    form.dtpFromDate->setChecked(true);
    // Home had switched "前项" off; the move to row 1 brought it back, which is what makes PgUp go
    // to the list this time.
    const QDate kept = date->date();
    date->setFocus();
    QTest::keyClick(date, Qt::Key_PageUp);
    EXPECT_EQ(date->date(), kept);
    EXPECT_EQ(form.DBGridEh1->currentRow(), 0);

    // Home and End keep moving the cursor in a text box.
    form.edtName->setText("abc");
    form.edtName->setFocus();
    form.edtName->setCursorPosition(3);
    // Puts the list on row 3, so that a Home key reaching it by mistake would show as a jump to
    // row 0.
    form.tbLastClick();
    QTest::keyClick(form.edtName, Qt::Key_Home);
    EXPECT_EQ(form.edtName->cursorPosition(), 0);
    EXPECT_EQ(form.DBGridEh1->currentRow(), 3);

    // Enter moves on to the next control, as Tab does.
    QTest::keyClick(form.edtName, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), form.edtName);
    EXPECT_EQ(QApplication::focusWidget()->window(), &form);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << "Esc runs 退出";
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_P(QueryListFormTest, TitleClicksSortTheResultByTheListsRule)
{
    using Mode = DataGrid::HeadingSort;
    struct Case
    {
        const char* label;
        Mode mode;
        QStringList byMemoAscending; // after one click on the memo column
        bool memoMarked;
    };
    const QStringList unsorted = {"B01", "B02", "B03", "B04"};
    // By memo, NULL comes first, then m1, m2 and m3, which gives B02, B04, B03, B01. Where the
    // rows must not move, the marker tells the modes apart: one still sets it, the other two leave
    // it alone.
    const QList<Case> cases = {
        {"every column sorts", Mode::Sort, {"B02", "B04", "B03", "B01"}, true},
        {"a mem field only changes its marker", Mode::MemMarkerOnly, unsorted, true},
        {"a mem field ignores the click", Mode::MemIgnored, unsorted, false},
        {"no sorting at all", Mode::Off, unsorted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QueryListForm::Settings settings = sampleSettings();
        settings.headingSort = c.mode;
        SampleList form(t.dm(), settings);
        open(form);
        DataGrid* grid = form.DBGridEh1;
        const int buyDate = grid->columnIndex("F_buyDate");
        const int memo = grid->columnIndex("F_memo2");

        grid->clickHeading(buyDate);
        EXPECT_EQ(grid->marker(buyDate), DataGridModel::SortMarker::None) << "nothing to sort before a query";

        form.tbQueryClick();
        grid->clickHeading(memo);
        EXPECT_EQ(codes(form), c.byMemoAscending);
        EXPECT_EQ(grid->marker(memo) == DataGridModel::SortMarker::Ascending, c.memoMarked);
        // With sorting off the date column does not sort either, and the clicks below expect it
        // to.
        if (c.mode == Mode::Off)
            continue;
        // The first click on another column starts ascending whatever the memo column showed, and
        // further clicks alternate. In the two mem modes the date column still sorts, because
        // their rule spares it.
        const QList<QPair<DataGridModel::SortMarker, QStringList>> clicks = {
            {DataGridModel::SortMarker::Ascending, {"B02", "B01", "B03", "B04"}},
            {DataGridModel::SortMarker::Descending, {"B04", "B03", "B01", "B02"}},
            {DataGridModel::SortMarker::Ascending, {"B02", "B01", "B03", "B04"}},
        };
        for (const auto& [marker, order] : clicks) {
            grid->clickHeading(buyDate);
            EXPECT_EQ(grid->marker(buyDate), marker);
            EXPECT_EQ(codes(form), order);
        }
    }
}

TEST_P(QueryListFormTest, SaveSettingsAsksAndStoresUnderTheLayoutName)
{
    SampleList form(t.dm());
    open(form);
    GridColumn code = form.DBGridEh1->column(form.DBGridEh1->columnIndex("F_code"));
    code.width = 123;
    form.DBGridEh1->setColumn(form.DBGridEh1->columnIndex("F_code"), code);

    host.answers = {MessNo};
    form.N2Click();
    EXPECT_EQ(host.texts(), QStringList({text("真的要保存当前网格设置吗？")}));
    EXPECT_EQ(storedWidth("F_code"), 70) << "no keeps the stored layout";

    host.answers = {MessYes};
    form.N2Click();
    EXPECT_EQ(storedWidth("F_code"), 123);
    EXPECT_EQ(host.messages.size(), 2);
}

TEST_P(QueryListFormTest, ExportWritesTheGridUnderTheExportTitle)
{
    ExportHost exportHost;
    QTemporaryDir dir;
    SampleList form(t.dm());
    open(form);
    form.tbQueryClick();
    exportHost.inputs = {dir.filePath("out.xlsx")};
    form.tbExpertClick();
    EXPECT_EQ(exportHost.suggestions, QStringList({text("样本资产统计列表.xlsx")}));
    // The size of a missing file is 0, so this covers both that the file exists and that it has
    // content.
    EXPECT_TRUE(QFileInfo(dir.filePath("out.xlsx")).size() > 0);
    EXPECT_EQ(exportHost.opened, QStringList({dir.filePath("out.xlsx")}));
    EXPECT_TRUE(exportHost.messages.isEmpty());
}

TEST_P(QueryListFormTest, WithoutAReportEnginePrintAndDesignStayDisabled)
{
    // The runner is shared by the process, so one left installed elsewhere would change the
    // results below; the test stops here in that case.
    ASSERT_EQ(ReportRunner::instance(), nullptr);
    SampleList form(t.dm());
    open(form);
    form.tbQueryClick();
    EXPECT_TRUE(form.tbExpert->isEnabled());
    EXPECT_FALSE(form.tbPrint->isEnabled());
    EXPECT_FALSE(form.tbSet->isEnabled());

    // With the grid print on the drop-down, "打印" stays usable for it, "打印格式一" does not.
    QueryListForm::Settings settings = sampleSettings();
    settings.gridPrintMenu = true;
    SampleList menuForm(t.dm(), settings);
    open(menuForm);
    EXPECT_FALSE(menuForm.tbPrint->isEnabled());
    menuForm.tbQueryClick();
    EXPECT_TRUE(menuForm.tbPrint->isEnabled());
    ASSERT_NE(menuForm.miPrint, nullptr);
    EXPECT_FALSE(menuForm.miPrint->isEnabled());
    EXPECT_TRUE(menuForm.miPrint1->isEnabled());
    EXPECT_EQ(menuForm.miPrint1->text(), text("打印格式二"));
}

TEST_P(QueryListFormTest, PrintAndDesignHandTheRunnerTemplateResultAndVariables)
{
    CurOper().CompanyName = text("样本公司");
    RecordingRunner runner;
    SampleList form(t.dm());
    open(form);
    form.tbQueryClick();
    EXPECT_TRUE(form.tbPrint->isEnabled());
    EXPECT_TRUE(form.tbSet->isEnabled());

    form.dtpFromDate->setChecked(true);
    form.dtpFromDate->setDate(QDate(2012, 3, 1));
    form.tbQueryClick();
    // true sorts downwards: from March 1 on there are B01, B03 and B04, and the runner has to get
    // B04, B03, B01. The statement's own order would give the opposite.
    form.DBGridEh1->sortBy({{"F_code", true}});
    form.tbPrintClick();
    ASSERT_EQ(runner.calls.size(), 1);
    const RecordingRunner::Call& preview = runner.calls[0];
    EXPECT_EQ(preview.kind, "preview");
    EXPECT_EQ(preview.templateName, "frSampleTj");
    EXPECT_EQ(preview.codes, QStringList({"B04", "B03", "B01"})) << "the result as it is shown";
    EXPECT_EQ(preview.memoDate, text("购入日期：自 2012年03月01日 至 记帐最后一天"));
    EXPECT_EQ(preview.company, text("样本公司"));
    EXPECT_FALSE(preview.unknown.isValid());

    // An empty result has nothing to preview, but the template can still be designed.
    form.dtpToDate->setChecked(true);
    // An end before the start, which no purchase date can satisfy, gives the empty result needed
    // here.
    form.dtpToDate->setDate(QDate(2011, 1, 1));
    form.tbQueryClick();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 0);
    form.tbPrintClick();
    EXPECT_EQ(runner.calls.size(), 1);
    form.tbSetClick();
    ASSERT_EQ(runner.calls.size(), 2);
    EXPECT_EQ(runner.calls[1].kind, "design");
    EXPECT_EQ(runner.calls[1].templateName, "frSampleTj");
    EXPECT_EQ(runner.calls[1].memoDate, text("购入日期：自 2012年03月01日 至 2011年01月01日"));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(QueryListFormTest, GridPrintHeaderIsThePeriodWithTheDefaultWord)
{
    SampleList form(t.dm());
    open(form);
    // No query is needed: the text follows the date controls. It begins with 统计日期 although the
    // settings say 购入, the word that shows up in the report variable memoDate.
    EXPECT_EQ(form.gridPrintHeader(), text("统计日期：自 启用系统 至 记帐最后一天"));
    form.dtpToDate->setChecked(true);
    form.dtpToDate->setDate(QDate(2012, 3, 31));
    EXPECT_EQ(form.gridPrintHeader(), text("统计日期：自 启用系统 至 2012年03月31日"));
}

QX_INSTANTIATE_ENGINES(QueryListFormTest);
