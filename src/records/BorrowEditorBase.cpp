#include "BorrowEditorBase.h"

#include "CheckedDateEdit.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "HostServices.h"
#include "NumberEdit.h"
#include "NumberFormat.h"
#include "OperState.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

BorrowEditorBase::BorrowEditorBase(DataServices& dm, DataGrid* records, QWidget* parent)
    : RecordEditorBase(parent)
    , m_dm(dm)
{
    setNavigatorList(records);
    setStoredRecord(m_dm, QStringLiteral("t_AssetJY"));
    edtJYname = lineEdit("edtJYname");
    // The departments people maintain: no page keeps a list of borrowing departments of its own.
    cbbJYdept = new CodeListCombo(dm, QStringLiteral("usedept"), this);
    cbbJYdept->setObjectName(QStringLiteral("cbbJYdept"));
    dtpJYdate = new QDateEdit(this);
    dtpJYdate->setObjectName(QStringLiteral("dtpJYdate"));
    dtpJYdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpJYdate->setCalendarPopup(true);
    dtpNHdate = new CheckedDateEdit(this);
    dtpNHdate->setObjectName(QStringLiteral("dtpNHdate"));
    rceAmount = new NumberEdit(this);
    rceAmount->setObjectName(QStringLiteral("rceAmount"));
    rceAmount->setDecimals(-1);
    rceAmount->setDisplayPattern(CurOper().AmountFormat);
    edtEmpname = lineEdit("edtEmpname");
    edtEmpname->setReadOnly(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(60);
    for (QWidget* w : std::initializer_list<QWidget*> {edtJYname, cbbJYdept, Memo1})
        w->setProperty("imeMode", QStringLiteral("chinese"));
    registerField(BorrowField::Amount, rceAmount);
    registerField(BorrowField::PlannedReturn, dtpNHdate);
}

QLineEdit* BorrowEditorBase::lineEdit(const char* name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
}

BorrowRecord BorrowEditorBase::record() const
{
    // Starting from the loaded record carries over whatever has no editable widget, the approver
    // included. A member added to BorrowRecord therefore survives an edit even before it has a
    // field here.
    BorrowRecord r = m_loaded;
    r.borrower = edtJYname->text();
    r.borrowDept = cbbJYdept->currentText();
    r.date = dtpJYdate->date();
    // The tick decides whether a planned date exists. A lending without one is shown as today's
    // date unticked, and comes back from here as a null date, not as today.
    r.plannedReturn = dtpNHdate->isChecked() ? dtpNHdate->date() : QDate();
    r.amount = rceAmount->value();
    r.memo = Memo1->toPlainText();
    // The approver is never typed: the lending keeps the one it was loaded with.
    return r;
}

void BorrowEditorBase::showRecord(const BorrowRecord& r)
{
    // Has to be kept before any save, because record() builds its result on this copy.
    m_loaded = r;
    const QDate today = QDate::currentDate();
    edtJYname->setText(r.borrower);
    cbbJYdept->setCurrentText(r.borrowDept);
    // A missing lending date is replaced by today, and record() then returns today as the date.
    dtpJYdate->setDate(r.date.isValid() ? r.date : today);
    dtpNHdate->setDate(r.plannedReturn.isValid() ? r.plannedReturn : today);
    // Set after the date, so the tick follows the record and not the substitute date put in above.
    dtpNHdate->setChecked(r.plannedReturn.isValid());
    rceAmount->setValue(r.amount);
    edtEmpname->setText(r.approver);
    Memo1->setPlainText(r.memo);
}

void BorrowEditorBase::loadCurrent()
{
    const DataGrid* list = navigatorList();
    // Id and row version are taken together from the same grid row, so the save refers to the row
    // as it was listed.
    m_editRow = RowRef::fromFields(list->value(QStringLiteral("F_ID")), list->value(RowVersion::Column));
    showRecord(LoadBorrowRecord([list](const QString& f) { return list->value(f); }));
}

RecordSaveResult BorrowEditorBase::saveRecord()
{
    const BorrowRecord r = record();
    const RowRef edited = isEditing() ? m_editRow : RowRef {};
    BorrowSaveOptions options = saveOptions();
    options.checkAvailable = true;
    double lentOut = 0;
    options.lentOutBeyond = &lentOut;
    // The question is asked outside the write transaction, which is not held open while the
    // operator decides; if less is left by the time the answer comes, it is asked again.
    for (;;) {
        std::optional<double> available;
        const RecordSaveResult result = SaveBorrowRecord(m_dm, r, edited, options, &available);
        if (!available)
            return result;
        // Said as what the asset has, what is out and what is asked: what is left may be negative.
        const QString question
            = OverLendingQuestion(*available + lentOut, lentOut, r.amount, CurOper().AmountFormat);
        if (ShowMess(question, MessQuestion) != MessYes)
            return RecordSaveResult::refused(BorrowField::Amount, QString());
        options.acceptedAvailable = *available;
    }
}
