#pragma once

#include "DataGrid.h"
#include "DateRangeFilter.h"
#include "RowQuery.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QVariant>

class CheckedDateEdit;
class DataServices;
class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;

// The base of the query and statistics lists ("查询统计" forms): a tool bar, a group of filter
// fields, the result grid and a status bar of four panels.
//
// A list derives from it and supplies:
//   - its Settings (layout name, report template, export title, period word, heading sort);
//   - its filter fields, built in its constructor with addFilter(), addDateRange() and
//     addDeptPicker(), and its designed grid columns (DBGridEh1->setColumns());
//   - rowQuery(): the list's rows from the fields, made by a pure builder in core (or
//     computeRows() for a list that computes what it shows);
//   - optionally its own commands (addCommand(), placed between "查询" and "首项") and what it
//     adds to the opening (formShowing()).
//
// What the base does:
//   - first showing (FormShow): every date pair gets the first day of the month and today, both
//     unticked; the stored layout replaces the designed columns; the department picker is set up
//     for the operator; navigation, print, design, export and the commands that need a result
//     are disabled; the fourth panel shows the organisation text.
//   - "查询": those commands enabled, the statement opened in the grid (a failure is reported
//     there and leaves the grid empty), "记录数/" and the count in the third panel.
//   - navigation: "首项" and "末项" jump and disable their own side; "前项" at the first row and
//     "后项" at the last disable their side, otherwise move one row and enable the other side.
//   - keys, whichever control has the focus: Ctrl+Q runs "查询", Esc "退出"; PgUp, PgDn, End and
//     Home run "前项", "后项", "末项" and "首项" while that button is enabled (in a text box Home
//     and End keep moving the cursor). Enter moves to the next control outside memos.
//   - a heading click sorts the loaded rows (first click ascending, then toggling) once a query
//     has run, with the list's rule for "mem" fields.
//   - the grid menu: "显示字段列表" and "保存当前设置" (asked first, stored under the layout name).
//   - "打印" previews the template with the result and "设置" opens it in the designer, through
//     the installed ReportRunner; the report's "memoDate" is the period text of the first date
//     pair with the list's word and "sCurKHname" the organisation name. Without a runner (or a
//     template) both stay disabled. With gridPrintMenu, "打印" drops down "打印格式一" (the
//     report) and "打印格式二" (the grid printed with the caption as title and the period text).
//   - "导出": the grid into a spreadsheet under the export title.
class QueryListForm : public QDialog
{
    Q_OBJECT
public:
    // What sets a list apart besides its fields and its statement.
    struct Settings
    {
        QString layoutName; // stored grid layout key
        QString templateName; // report template of "打印" and "设置"; empty when the list has none
        QString exportTitle; // spreadsheet title of "导出"
        QString datePrefix; // word of the report's period text; empty reads "统计"
        DataGrid::HeadingSort headingSort = DataGrid::HeadingSort::Sort;
        bool multiSelect = false;
        bool gridPrintMenu = false; // "打印" offers "打印格式一" and "打印格式二"
        // The navigation buttons disable the pair that cannot move further and enable the other.
        bool navigationSetsButtons = true;
    };

    QueryListForm(DataServices& dm, const Settings& settings, QWidget* parent = nullptr);
    ~QueryListForm() override;

    const Settings& settings() const { return m_settings; }

    // The commands as their buttons, keys and menus run them.
    void FormShow(); // the first showing runs it
    void tbQueryClick();
    void tbFirstClick();
    void tbPriorClick();
    void tbNextClick();
    void tbLastClick();
    virtual void tbPrintClick(); // the button itself: "打印格式一" when the list has the drop-down
    void miPrintClick();
    virtual void miPrint1Click();
    virtual void tbSetClick();
    void tbExpertClick();
    void tbExitClick();
    void N1Click();
    void N2Click();

    // The engine's request for a report variable: "memoDate" and "sCurKHname"; invalid for
    // other names.
    virtual QVariant reportVariable(const QString& name) const;
    // Texts "打印" gives named text objects of the template; none unless a list words one itself.
    virtual QHash<QString, QString> reportTexts() const { return {}; }
    // The period text of the first date pair with word (empty without a date pair).
    QString dateRangeText(const QString& word) const;
    // The left page header of "打印格式二": the period text with the default word.
    virtual QString gridPrintHeader() const;

    QToolBar* ToolBar1;
    QAction* tbQuery;
    QAction* tbFirst;
    QAction* tbPrior;
    QAction* tbNext;
    QAction* tbLast;
    QAction* tbPrint;
    QAction* tbSet;
    QAction* tbExpert;
    QAction* tbExit;
    QMenu* pmPrint = nullptr; // with gridPrintMenu
    QAction* miPrint = nullptr; // "打印格式一"
    QAction* miPrint1 = nullptr; // "打印格式二"
    QGroupBox* GroupBox1; // the filter fields
    CheckedDateEdit* dtpFromDate = nullptr; // the first date pair, once added
    CheckedDateEdit* dtpToDate = nullptr;
    QComboBox* cbbUseDept = nullptr; // once added
    DataGrid* DBGridEh1;
    QAction* N1; // "显示字段列表"
    QAction* N2; // "保存当前设置"
    QStatusBar* StatusBar1;
    QList<QLabel*> StatusPanels;

protected:
    // One from/to pair of the filter group.
    struct DateRange
    {
        CheckedDateEdit* from;
        CheckedDateEdit* to;
        DateRangeFilter filter() const;
    };

    // What "查询" opens, from the fields as they stand, ordering included: a statement read whole
    // (a RowQuery without a key), or, for a list that may grow large, its rows with a key and
    // their ordering apart, so that the grid holds only the keys.
    virtual RowQuery rowQuery() const = 0;
    // For lists that compute their rows rather than read a statement (the depreciation
    // statistics): true when the list computes, with *rows the result, or null after a failure
    // or a cancel (then reported, and the grid is emptied rather than left showing a result of
    // other conditions). rowQuery() is not used then.
    virtual bool computeRows(std::unique_ptr<RowSource>* rows)
    {
        Q_UNUSED(rows)
        return false;
    }
    // Run by FormShow after the stored layout is loaded and the pickers are set up, before the
    // commands are disabled: display formats, drop-downs filled once.
    virtual void formShowing() { }
    // Enables or disables what needs a result: navigation, print, design, export and the
    // commands added with needsResult. Print and design stay off without a runner or template.
    virtual void enableResultCommands(bool enabled);
    // Widens each column whose footer sum does not fit in it.
    void fitFooterSums();

    // A captioned field in the next free place of the filter group; span counts places.
    void addFilter(const QString& caption, QWidget* field, int span = 1);
    // Starts a new row of the filter group.
    void newFilterRow();
    // Places per row of the filter group (3 unless set before the first field).
    void setFilterColumns(int places) { m_filterColumns = places; }
    // A from/to pair: caption, "自", from, "至", to. The first pair also becomes dtpFromDate and
    // dtpToDate and gives the report its period.
    DateRange addDateRange(const QString& caption, const QString& fromName = QStringLiteral("dtpFromDate"),
        const QString& toName = QStringLiteral("dtpToDate"));
    const QList<DateRange>& dateRanges() const { return m_dateRanges; }
    // The "使用部门" drop-down, set up for the operator's restriction when the form opens.
    QComboBox* addDeptPicker(const QString& caption = QStringLiteral("使用部门："));
    // A list's own command between "查询" and "首项". needsResult: disabled until a query ran.
    QAction* addCommand(const QString& name, const QString& text, bool needsResult);

    DataServices& dm() const { return m_dm; }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool formKey(QKeyEvent* key);
    QAction* toolAction(const QString& name, const QString& text, int icon);

    DataServices& m_dm;
    Settings m_settings;
    QGridLayout* m_filterLayout;
    int m_filterColumns = 3;
    int m_filterRow = 0;
    int m_filterColumn = 0;
    QList<DateRange> m_dateRanges;
    QList<QAction*> m_resultCommands;
    bool m_shown = false;
};
