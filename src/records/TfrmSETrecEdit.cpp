/*
 * Builds the accessory editor's form and moves one AccessoryRecord between its widgets, the
 * records list and the database. The constructor creates the widgets and clears them;
 * loadCurrent() fills them from the list's current row and remembers that row in m_editRow, and
 * saveRecord() reads them back and hands them to SaveAccessory(). All filling goes through
 * showRecord(), whose m_loading flag keeps the automatic total from overwriting a stored one.
 */
#include "TfrmSETrecEdit.h"

#include "CaptionedFieldGrid.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "NumberEdit.h"
#include "SqlValue.h"
#include "TabOrder.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The part after the semicolon is for negative amounts. Two fixed and two optional decimals go
// with the four that number() sets for money boxes.
const QString kMoneyPattern = QStringLiteral("￥,0.00##;-￥,0.00##");

} // namespace

TfrmSETrecEdit::TfrmSETrecEdit(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent)
    : RecordEditorBase(parent)
    , m_dm(dm)
    , m_assets(assets)
{
    setObjectName(QStringLiteral("TfrmSETrecEdit"));
    setTitles(QStringLiteral("设备附件 - 新增"), QStringLiteral("设备附件 - 修改"));
    setNavigatorList(records);
    setStoredRecord(m_dm, QStringLiteral("t_SetREC"));
    resize(700, 400);
    auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto number = [this](const char* name, bool money) {
        auto* e = new NumberEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDecimals(money ? 4 : -1);
        if (money)
            e->setDisplayPattern(kMoneyPattern);
        return e;
    };
    edtCode = line("edtCode");
    edtName = line("edtName");
    edtSpec = line("edtSpec");
    cbbUnit = new CodeListCombo(m_dm, QStringLiteral("unit"), this);
    cbbUnit->setObjectName(QStringLiteral("cbbUnit"));
    edtAddress = line("edtAddress");
    cePrice = number("cePrice", true);
    rceAmount = number("rceAmount", false);
    ceTotalPrice = number("ceTotalPrice", true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab moves on to the buttons instead of typing a tab into the memo, which would break the
    // chain set below.
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(60);
    for (QWidget* w : std::initializer_list<QWidget*> {edtName, edtSpec, cbbUnit, edtAddress, Memo1})
        w->setProperty("imeMode", QStringLiteral("chinese"));

    auto* panel = new QWidget(this);
    auto* grid = new CaptionedFieldGrid(2, panel);
    grid->add(0, 0, QStringLiteral("配件编号："), edtCode);
    grid->add(0, 1, QStringLiteral("配件名称："), edtName);
    grid->add(1, 0, QStringLiteral("型号规格："), edtSpec);
    grid->add(1, 1, QStringLiteral("计量单位："), cbbUnit);
    grid->add(2, 0, QStringLiteral("产    地："), edtAddress, 2);
    grid->add(3, 0, QStringLiteral("单    价："), cePrice);
    grid->add(3, 1, QStringLiteral("数    量："), rceAmount);
    grid->add(4, 0, QStringLiteral("应收金额："), ceTotalPrice);
    grid->add(5, 0, QStringLiteral("备    注："), Memo1, 2);
    bodyLayout()->addWidget(panel);
    bodyLayout()->addStretch(1);
    SetTabOrder(QList<QWidget*> {edtCode, edtName, edtSpec, cbbUnit, edtAddress, cePrice, rceAmount,
        ceTotalPrice, Memo1, Button1, Button2});
    connect(cePrice, &NumberEdit::valueChanged, this, &TfrmSETrecEdit::priceOrAmountChanged);
    connect(rceAmount, &NumberEdit::valueChanged, this, &TfrmSETrecEdit::priceOrAmountChanged);
    // Comes last because showRecord() writes to every box created above.
    clearFields();
}

// The values are matched to AccessoryRecord's members by position, and swapping two texts would
// still compile. The total is read from its own box, not computed again, so a typed-over amount is
// what gets saved.
AccessoryRecord TfrmSETrecEdit::record() const
{
    return {edtCode->text(), edtName->text(), edtSpec->text(), cbbUnit->currentText(), edtAddress->text(),
        cePrice->value(), rceAmount->value(), ceTotalPrice->value(), Memo1->toPlainText()};
}

// Setting price and quantity fires valueChanged, so m_loading must be on until the last box is
// filled: a record with price 10, quantity 3 and a stored total of 25 keeps its 25. The asset
// summary comes from the assets grid's current row, not from r; without a grid each of its values
// is invalid.
void TfrmSETrecEdit::showRecord(const AccessoryRecord& r)
{
    m_loading = true;
    edtCode->setText(r.code);
    edtName->setText(r.name);
    edtSpec->setText(r.spec);
    cbbUnit->setCurrentText(r.unit);
    edtAddress->setText(r.address);
    cePrice->setValue(r.price);
    rceAmount->setValue(r.amount);
    ceTotalPrice->setValue(r.totalPrice);
    Memo1->setPlainText(r.memo);
    m_loading = false;
    const DataGrid* assets = m_assets;
    showAssetSummary([assets](const QString& f) { return assets ? assets->value(f) : QVariant(); });
}

void TfrmSETrecEdit::priceOrAmountChanged()
{
    // The amount follows price and quantity until it is typed over; a loaded record keeps its own.
    if (!m_loading)
        ceTotalPrice->setValue(AccessoryTotal(cePrice->value(), rceAmount->value()));
}

void TfrmSETrecEdit::clearFields()
{
    // Forgets the row loaded before, so that its id and version do not linger behind empty boxes.
    m_editRow = {};
    showRecord({});
}

void TfrmSETrecEdit::loadCurrent()
{
    const DataGrid* list = navigatorList();
    // Id and row version are taken from the same list row as the shown fields, so they describe
    // the state the user starts editing from.
    m_editRow = RowRef::fromFields(list->value(QStringLiteral("F_ID")), list->value(RowVersion::Column));
    showRecord(LoadAccessoryRecord([list](const QString& f) { return list->value(f); }));
}

RecordSaveResult TfrmSETrecEdit::saveRecord()
{
    // The owning asset is the grid's current one at the time of saving; 0 stands for no assets
    // grid. A new record passes an empty RowRef, whatever m_editRow holds.
    const int mainId = m_assets ? SqlValue::toInt(m_assets->value(QStringLiteral("F_mainID"))) : 0;
    return SaveAccessory(m_dm, record(), isEditing() ? m_editRow : RowRef {}, mainId);
}

QWidget* TfrmSETrecEdit::firstField() const
{
    return edtCode;
}
