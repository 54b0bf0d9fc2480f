#pragma once

#include "AssetRegisterService.h"
#include "DateRangeFilter.h"
#include "RowQuery.h"

#include <QDialog>
#include <QList>
#include <QVariant>

class CheckedDateEdit;
class DataGrid;
class DataServices;
class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QToolBar;
class QToolButton;
class QWidget;

// The base of the management lists of the records attached to assets (changes, borrowings,
// repairs): every record of the visible assets, searched by a column and a period, narrowed by a
// value list on the left, with approval, editing, deleting, printing and export.
//
// Form: a tool bar (新增, 修改, 批准/撤消, 删除, 首项, 前项, 后项, 末项, 打印 and 设置 each with
// a menu of the list's templates, 导出, 退出), a filter bar ("查询类型：" ComboBox1, "查询内容："
// Edit1, the period pair, "查询" SpeedButton1 and SpeedButton2, which hides and shows the left
// panel), the left panel (the value list vleList: number and name, the list type cbbListType and
// "刷新列表" Button1), the grid DBGridEh1 and a status bar of four panels.
//
// A list derives from it and supplies its Settings, its designed columns, statement() from the
// filters (a builder in core), the names of each value-list type, and openEditor().
//
// What the base does:
//   - first showing: the period is the first of the month to today, both ticked; the stored
//     layout replaces the designed columns; the value list is filled for the first type (which
//     runs the first query); the fourth panel shows the organisation text.
//   - every change of the search text, a date, the search column, a click on "查询" or on the
//     value list runs the query; the third panel shows "记录数：" and the count.
//   - the value list: "全部" (0) first and selected, the list's rule rows unnumbered under it, the
//     query run, the name column titled with the type, then the type's names numbered from 1.
//   - "修改" and a double click: an empty list and an approved record are refused with the
//     list's texts; "删除" refuses an approved record, asks, deletes the row if it still holds the
//     version shown and reopens the list; "批准" writes the operator as approver, "撤消" clears
//     it, each checked against the version shown; the button says "撤消" on approved records.
//   - navigation, keys (Ctrl+A 新增, Ctrl+E 修改, Delete 删除, Home/PgUp/PgDn/End, Esc) while
//     their button is enabled; Enter moves to the next control outside memos.
//   - print and design through the installed ReportRunner with the list's rows; export of the
//     grid; the grid menu's "显示字段列表" and "保存当前设置".
class RecordManForm : public QDialog
{
    Q_OBJECT
public:
    struct Report
    {
        QString caption; // menu entry under "打印" and "设置"
        QString templateName;
    };
    struct Settings
    {
        QString layoutName; // read at opening
        QString saveLayoutName; // written by "保存当前设置"
        QString exportTitle;
        QString dateCaption; // "变更日期："
        QStringList queryTypes; // items of ComboBox1, none chosen at first
        // Another query type searches the same text in its column; otherwise it empties the text.
        bool keepSearchText = false;
        QStringList listTypes; // items of cbbListType, the first chosen at first
        QStringList listTitles; // the value list's heading per type; none: the items themselves
        // Rows of the value list right under "全部", for every type, that choose records by a
        // rule of the list rather than by a value ("逾期未还").
        QStringList ruleRows;
        QList<Report> reports;
        QString approverField; // the record's approver column
        AssetRegisterService::AttachedKind kind; // the table the records are deleted from
        QString emptyEditText; // "修改" on an empty list
        QString approvedEditText; // "修改" on an approved record
        QString approvedDeleteText; // "删除" on an approved record
    };

    RecordManForm(DataServices& dm, const Settings& settings, QWidget* parent = nullptr);
    ~RecordManForm() override;

    void FormShow(); // the first showing runs it
    void RunQuery();
    // Fills the value list for the chosen type and runs the query.
    void FillValueList();
    void tbNewClick();
    void tbEditClick();
    void tbPZClick();
    void tbDelClick();
    void tbFirstClick();
    void tbPriorClick();
    void tbNextClick();
    void tbLastClick();
    void PrintReport(int index);
    void DesignReport(int index);
    void ToolButton1Click();
    void N1Click();
    void N2Click();

    // Whether the current record is approved (its approver is not blank).
    bool currentApproved() const;
    // The report's "memoDate" (the period with the default word) and "sCurKHname".
    virtual QVariant reportVariable(const QString& name) const;

    QToolBar* ToolBar1;
    QAction* tbNew;
    QAction* tbEdit;
    QAction* tbPZ;
    QAction* tbDel;
    QAction* tbFirst;
    QAction* tbPrior;
    QAction* tbNext;
    QAction* tbLast;
    QAction* tbPrint;
    QAction* tbset;
    QAction* ToolButton1;
    QAction* tbExit;
    QList<QAction*> nPrint; // nPrint1, nPrint2…
    QList<QAction*> nSet; // nSet1, nSet2…
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    CheckedDateEdit* dtpFromDate;
    CheckedDateEdit* dtpToDate;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QWidget* Panel1; // the left panel
    QTableWidget* vleList;
    QComboBox* cbbListType;
    QPushButton* Button1;
    DataGrid* DBGridEh1;
    QAction* N1;
    QAction* N2;
    QStatusBar* StatusBar1;
    QList<QLabel*> StatusPanels;

protected:
    // The list's statement for the filters as they stand.
    virtual RowQuery statement() const = 0;
    // The names of a value-list type, in order; ok false after a reported failure.
    virtual QStringList valueListNames(int listType, bool* ok) = 0;
    // Opens the list's editor in a mode (0 new, 1 edit); the editor reopens the list.
    virtual void openEditor(int mode) = 0;
    // The question asked before the current record is deleted.
    virtual QString deleteQuestion() const = 0;

    // The filters as the statement reads them.
    int queryType() const; // -1 when none is chosen
    QString queryText() const;
    int listType() const;
    bool listAll() const; // no value chosen: the "全部" row, a rule row, or no row is selected
    QString listValue() const;
    int listRuleRow() const; // index in Settings::ruleRows of the selected rule row; -1 for none
    DateRangeFilter dates() const;

    // Runs once the stored layout has replaced the designed columns, before the first query.
    virtual void layoutLoaded() { }
    // Adds a control to the filter bar, before "查询"; connect its change to requery().
    void addFilterControl(QWidget* control);
    // Runs the query for a changed filter once the form has been shown.
    void requery();
    // Reopens the list on the record with F_ID id (or, not found, the last row).
    void reopenOn(const QVariant& id);
    DataServices& dm() const { return m_dm; }
    const Settings& settings() const { return m_settings; }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool formKey(QKeyEvent* key);
    void updateApproveButton();
    void updateNavigation();

    DataServices& m_dm;
    Settings m_settings;
    class QHBoxLayout* m_filterBar;
    bool m_shown = false;
    bool m_filling = false;
};
