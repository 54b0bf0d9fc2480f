/*
 * Edits the return part of a lending that already exists, whichever mode is used. clearFields()
 * and loadCurrent() both start with takeCurrent(), which reads the list's current row and notes
 * its id and version in m_row. saveRecord() writes to that noted row, so one of the two has to run
 * before a save.
 */
#include "ReturnEditorBase.h"

#include "CaptionedFieldGrid.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "TabOrder.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReturnEditorBase::ReturnEditorBase(DataServices& dm, DataGrid* records, QWidget* parent)
    : RecordEditorBase(parent)
    , m_dm(dm)
{
    setTitles(QStringLiteral("资产借用归还档案 - 新增"), QStringLiteral("资产借用归还档案 - 修改"));
    setNavigatorList(records);
    setStoredRecord(m_dm, QStringLiteral("t_AssetJY"));
    setNavigatorShown(NavigatorShown::Always);
    setContinuousAddOffered(false);
    Memo1 = summaryMemo();
    Memo1->setObjectName(QStringLiteral("Memo1"));
    dtpGHdate = new QDateEdit(this);
    dtpGHdate->setObjectName(QStringLiteral("dtpGHdate"));
    dtpGHdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpGHdate->setCalendarPopup(true);
    cbbEmpname1 = new CodeListCombo(dm, QStringLiteral("user"), this);
    cbbEmpname1->setObjectName(QStringLiteral("cbbEmpname1"));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setTabChangesFocus(true);
    for (QWidget* w : std::initializer_list<QWidget*> {cbbEmpname1, Memo2})
        w->setProperty("imeMode", QStringLiteral("chinese"));

    auto* panel = new QWidget(this);
    auto* grid = new CaptionedFieldGrid(1, panel);
    grid->fitCaptions(QStringLiteral("备注信息："));
    grid->add(0, 0, QStringLiteral("归还日期："), dtpGHdate);
    grid->add(1, 0, QStringLiteral("经 手 人："), cbbEmpname1);
    grid->add(2, 0, QStringLiteral("备注信息："), Memo2);
    bodyLayout()->addWidget(panel);
    registerField(BorrowField::Handler, cbbEmpname1);
    registerField(BorrowField::ReturnDate, dtpGHdate);
    SetTabOrder(QList<QWidget*> {dtpGHdate, cbbEmpname1, Memo2, Button1, Button2});
}

BorrowRecord ReturnEditorBase::takeCurrent()
{
    const DataGrid* list = navigatorList();
    if (!list || list->currentRow() < 0) {
        // Without a current row the reference is emptied too; otherwise it would still point at
        // the lending shown before.
        m_row = {};
        return {};
    }
    m_row = RowRef::fromFields(list->value(QStringLiteral("F_ID")), list->value(RowVersion::Column));
    return LoadBorrowRecord([list](const QString& f) { return list->value(f); });
}

void ReturnEditorBase::clearFields()
{
    // Recording a return creates no new row: the current lending is still taken here, and just the
    // three entry fields start fresh. Without this call m_row would not follow the list.
    showSummary(takeCurrent());
    dtpGHdate->setDate(QDate::currentDate());
    cbbEmpname1->setCurrentText(QString());
    Memo2->clear();
}

void ReturnEditorBase::loadCurrent()
{
    const BorrowRecord r = takeCurrent();
    showSummary(r);
    // A lending not yet returned has no valid date, and the date edit would keep the one from the
    // row shown before; today is offered instead.
    dtpGHdate->setDate(r.returnDate.isValid() ? r.returnDate : QDate::currentDate());
    cbbEmpname1->setCurrentText(r.handler);
    Memo2->setPlainText(r.returnMemo);
}

RecordSaveResult ReturnEditorBase::saveRecord()
{
    // Date, handler and remarks are all that is handed over besides the row; the summary in Memo1
    // is for display.
    return SaveBorrowReturn(m_dm, m_row, dtpGHdate->date(), cbbEmpname1->currentText(), Memo2->toPlainText());
}

QWidget* ReturnEditorBase::firstField() const
{
    return dtpGHdate;
}
