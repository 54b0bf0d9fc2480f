#include "ChangeEditorBase.h"

#include "CodeListCombo.h"
#include "DataGrid.h"
#include "NumberEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The display of money fields in the change editors.
const QString kMoneyPattern = QStringLiteral("￥,0.00##;-￥,0.00##");

} // namespace

ChangeEditorBase::ChangeEditorBase(DataServices& dm, DataGrid* records, QWidget* parent)
    : RecordEditorBase(parent)
    , m_dm(dm)
{
    setWindowTitle(QStringLiteral("资产变更记录编辑"));
    setTitles(QStringLiteral("资产变更记录 - 新增"), QStringLiteral("资产变更记录 - 修改"));
    setNavigatorList(records);
    setStoredRecord(m_dm, QStringLiteral("t_BGrec"));

    dtpBGdate = new QDateEdit(this);
    dtpBGdate->setObjectName(QStringLiteral("dtpBGdate"));
    dtpBGdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpBGdate->setCalendarPopup(true);
    BGmem = memo("BGmem", 44);
    cbbBGuseState = combo("cbbBGuseState", "usestate");
    cbbBGuser = combo("cbbBGuser", "user");
    cbbBGuseDept = combo("cbbBGuseDept", "usedept");
    edtBGaddress = lineEdit("edtBGaddress");
    ceBGoriginValue = money("ceBGoriginValue");
    rceBGamount = quantity("rceBGamount");
    QTmem = memo("QTmem", 44);
    cbbSTemp = combo("cbbSTemp", "user");
    edtPZemp = lineEdit("edtPZemp");
    edtPZemp->setReadOnly(true);
    edtPZemp->setFocusPolicy(Qt::NoFocus);
    Memo1 = memo("Memo1", 44);
    CheckBox2 = new QCheckBox(QStringLiteral("将变更应用到资产台帐中"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    for (QWidget* w : std::initializer_list<QWidget*> {
             BGmem, cbbBGuseState, cbbBGuser, cbbBGuseDept, edtBGaddress, QTmem, cbbSTemp, Memo1})
        w->setProperty("imeMode", QStringLiteral("chinese"));
}

CodeListCombo* ChangeEditorBase::combo(const char* name, const char* key)
{
    // Uses m_dm, which the initializer list sets before the constructor body calls this. The name
    // becomes the object name, while the key selects the code list.
    auto* c = new CodeListCombo(m_dm, QLatin1String(key), this);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLineEdit* ChangeEditorBase::lineEdit(const char* name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
}

NumberEdit* ChangeEditorBase::money(const char* name)
{
    auto* e = new NumberEdit(this);
    e->setObjectName(QLatin1String(name));
    // Four decimals match the longest fraction kMoneyPattern can show: two fixed places and two
    // optional ones.
    e->setDecimals(4);
    e->setDisplayPattern(kMoneyPattern);
    return e;
}

NumberEdit* ChangeEditorBase::quantity(const char* name)
{
    auto* e = new NumberEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setDecimals(-1);
    return e;
}

QPlainTextEdit* ChangeEditorBase::memo(const char* name, int height)
{
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(QLatin1String(name));
    // Tab moves on to the next field instead of entering a tab character in the text.
    m->setTabChangesFocus(true);
    m->setFixedHeight(height);
    return m;
}

ChangeRecord ChangeEditorBase::record() const
{
    // Begins with the loaded copy, so members without an assignment below keep their loaded
    // values.
    ChangeRecord r = m_loaded;
    r.date = dtpBGdate->date();
    r.reason = BGmem->toPlainText();
    // The values are matched by position: state, user, department, address, original value,
    // amount. The first four are all strings, so swapping two would still compile and store them
    // in the wrong members.
    r.after = {cbbBGuseState->currentText(), cbbBGuser->currentText(), cbbBGuseDept->currentText(),
        edtBGaddress->text(), ceBGoriginValue->value(), rceBGamount->value()};
    r.otherChanges = QTmem->toPlainText();
    r.applicant = cbbSTemp->currentText();
    r.memo = Memo1->toPlainText();
    // The approver is never typed: the record keeps the one it was loaded with.
    return r;
}

void ChangeEditorBase::showRecord(const ChangeRecord& r)
{
    m_loaded = r;
    // A record without a valid date shows today, and record() will return that date on saving.
    dtpBGdate->setDate(r.date.isValid() ? r.date : QDate::currentDate());
    BGmem->setPlainText(r.reason);
    cbbBGuseState->setCurrentText(r.after.useState);
    cbbBGuser->setCurrentText(r.after.user);
    cbbBGuseDept->setCurrentText(r.after.useDept);
    edtBGaddress->setText(r.after.address);
    ceBGoriginValue->setValue(r.after.originValue);
    rceBGamount->setValue(r.after.amount);
    QTmem->setPlainText(r.otherChanges);
    cbbSTemp->setCurrentText(r.applicant);
    edtPZemp->setText(r.approver);
    Memo1->setPlainText(r.memo);
}

ChangeRecord ChangeEditorBase::currentRecord() const
{
    const DataGrid* list = navigatorList();
    // Reads the list's current row afresh, so the result holds the listed values and none of the
    // edits made in the widgets.
    return LoadChangeRecord([list](const QString& f) { return list->value(f); });
}

void ChangeEditorBase::loadCurrent()
{
    const DataGrid* list = navigatorList();
    // Captured along with the shown values, so that a later save addresses this row even if the
    // list's position has moved.
    m_editRow = RowRef::fromFields(list->value(QStringLiteral("F_ID")), list->value(RowVersion::Column));
    showRecord(currentRecord());
}

RecordSaveResult ChangeEditorBase::saveRecord()
{
    // Outside editing, an empty reference is passed, which keeps a row loaded earlier from being
    // the target of a new record.
    const RowRef edited = isEditing() ? m_editRow : RowRef {};
    const RecordSaveResult r = SaveChangeRecord(m_dm, record(), edited, saveOptions());
    if (r.saved())
        m_savedId = r.id;
    return r;
}
