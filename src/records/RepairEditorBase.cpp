/*
 * Moves a repair record between the shared fields and the save. showRecord() keeps the whole
 * record in m_loaded, record() copies it and overwrites what the fields can change, and
 * saveRecord() sends the result with the row reference in m_editRow. The constructor creates the
 * widgets but puts them in no layout, so a subclass has to place them.
 */
#include "RepairEditorBase.h"

#include "CodeListCombo.h"
#include "DataGrid.h"
#include "NumberEdit.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

RepairEditorBase::RepairEditorBase(DataServices& dm, DataGrid* records, QWidget* parent)
    : RecordEditorBase(parent)
    , m_dm(dm)
{
    setNavigatorList(records);
    setStoredRecord(m_dm, QStringLiteral("t_AssetXL"));
    auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    dtpSendDate = date("dtpSendDate");
    Memo1 = memo("Memo1");
    dtpWXdate = date("dtpWXdate");
    ceWXprice = new NumberEdit(this);
    ceWXprice->setObjectName(QStringLiteral("ceWXprice"));
    ceWXprice->setDecimals(4);
    ceWXprice->setDisplayPattern(QStringLiteral("￥,0.00##;-￥,0.00##"));
    Memo2 = memo("Memo2");
    Memo3 = memo("Memo3");
    cbbSTemp = new CodeListCombo(m_dm, QStringLiteral("user"), this);
    cbbSTemp->setObjectName(QStringLiteral("cbbSTemp"));
    edtPZemp = lineEdit("edtPZemp", true);
    for (QWidget* w : std::initializer_list<QWidget*> {Memo1, Memo2, Memo3, cbbSTemp})
        w->setProperty("imeMode", QStringLiteral("chinese"));
    registerField(RepairField::RepairDate, dtpWXdate);
}

QLineEdit* RepairEditorBase::lineEdit(const char* name, bool readOnly)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    if (readOnly) {
        e->setReadOnly(true);
        // Keeps both Tab and mouse clicks from stopping in a field that cannot be typed in.
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

QPlainTextEdit* RepairEditorBase::memo(const char* name)
{
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(QLatin1String(name));
    // Tab moves on to the next field instead of typing a tab character into the text.
    m->setTabChangesFocus(true);
    m->setFixedHeight(48);
    return m;
}

RepairRecord RepairEditorBase::record() const
{
    // Starting from the loaded record preserves every value that is not overwritten below.
    RepairRecord r = m_loaded;
    r.sendDate = dtpSendDate->date();
    r.fault = Memo1->toPlainText();
    r.repairDate = dtpWXdate->date();
    r.cost = ceWXprice->value();
    r.repairText = Memo2->toPlainText();
    r.memo = Memo3->toPlainText();
    r.applicant = cbbSTemp->currentText();
    // The approver is never typed: the record keeps the one it was loaded with.
    return r;
}

void RepairEditorBase::showRecord(const RepairRecord& r)
{
    m_loaded = r;
    // A date edit ignores an invalid date and would go on showing the previous record's, so today
    // stands in. record() then returns today for a record that was loaded without a date.
    dtpSendDate->setDate(r.sendDate.isValid() ? r.sendDate : QDate::currentDate());
    Memo1->setPlainText(r.fault);
    dtpWXdate->setDate(r.repairDate.isValid() ? r.repairDate : QDate::currentDate());
    ceWXprice->setValue(r.cost);
    Memo2->setPlainText(r.repairText);
    Memo3->setPlainText(r.memo);
    cbbSTemp->setCurrentText(r.applicant);
    edtPZemp->setText(r.approver);
}

void RepairEditorBase::clearFields()
{
    // Drops the row edited before, so that a new record carries no old id.
    m_editRow = {};
    showRecord(NewRepairRecord(QDate::currentDate()));
}

void RepairEditorBase::loadCurrent()
{
    const DataGrid* list = navigatorList();
    // Id and version are read from the same row as the values shown, so the save refers to exactly
    // that row.
    m_editRow = RowRef::fromFields(list->value(QStringLiteral("F_ID")), list->value(RowVersion::Column));
    showRecord(LoadRepairRecord([list](const QString& f) { return list->value(f); }));
}

RecordSaveResult RepairEditorBase::saveRecord()
{
    // When adding, an empty reference is passed whatever m_editRow holds.
    return SaveRepairRecord(m_dm, record(), isEditing() ? m_editRow : RowRef {}, saveOptions());
}
