#include "TfrmAssetEdit.h"

#include "CaptionedFieldGrid.h"
#include "CheckedDateEdit.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "DeptRestriction.h"
#include "FormHelpers.h"
#include "NumberEdit.h"
#include "OperState.h"
#include "SqlValue.h"
#include "TFrmTreeCodeMan.h"
#include "TabOrder.h"
#include "WidgetHostServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The check mark is set after the date, so the card's own "given" flag has the last word whatever
// setting the date does to the box.
void putDate(CheckedDateEdit* edit, const CardDate& value)
{
    edit->setDate(value.date);
    edit->setChecked(value.given);
}

// The date is handed over even when the box is unchecked; whoever uses the result has to look at
// the flag before the date.
CardDate takeDate(const CheckedDateEdit* edit)
{
    return CardDate {edit->date(), edit->isChecked()};
}

void markChinese(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets)
        w->setProperty("imeMode", QStringLiteral("chinese"));
}

} // namespace

TfrmAssetEdit::TfrmAssetEdit(DataServices& dm, DataGrid* assetList, QWidget* parent)
    : RecordEditorBase(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("TfrmAssetEdit"));
    setWindowTitle(QStringLiteral("固定资产资料编辑"));
    setTitles(QStringLiteral("固定资产资料 - 新增"), QStringLiteral("固定资产资料 - 修改"));
    setNavigatorList(assetList);
    setStoredRecord(m_dm, QStringLiteral("t_assets"));
    buildForm();
    clearFields();
}

// Creates the widgets, lays them out in two panels, sets the tab order and connects the
// recalculations last. The public widget pointers have no value before this has run.
void TfrmAssetEdit::buildForm()
{
    auto lineEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto combo = [this](const char* name, const char* key) {
        auto* c = new CodeListCombo(m_dm, QLatin1String(key), this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto number = [this](const char* name, int decimals) {
        auto* e = new NumberEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDecimals(decimals);
        return e;
    };
    // Used for the residual rate and the years of use: whole numbers, which the spin box keeps
    // within 0 to 100.
    auto spin = [this](const char* name) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 100);
        s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return s;
    };

    edtcode = lineEdit("edtcode");
    edtName = lineEdit("edtName");
    edtGBcode = lineEdit("edtGBcode");
    edtspec = lineEdit("edtspec");
    edttype = lineEdit("edttype");
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("..."));
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    dtpBuildDate = new CheckedDateEdit(this);
    dtpBuildDate->setObjectName(QStringLiteral("dtpBuildDate"));
    edtFactory = lineEdit("edtFactory");
    edtAddress = lineEdit("edtAddress");
    cbbUser = combo("cbbUser", "user");
    // The list comes from the item source set below, while fillDeptItems() prepares the box each
    // time the form is shown.
    cbbUseDept = combo("cbbUseDept", "usedept");
    // The departments on offer follow the operator's department rights; in own-department mode
    // the box is fixed and never entered.
    cbbUseDept->setItemSource([this](bool* ok) {
        *ok = CurOper().DeptFlag != 1;
        return *ok ? DeptRestriction::DeptPicker(m_dm, CurOper()).items : QStringList();
    });
    cbbUseState = combo("cbbUseState", "usestate");
    rceAmount = number("rceAmount", -1);
    cePrice = number("cePrice", 4);
    cbbUnit = combo("cbbUnit", "unit");
    cbbUnit->setFixedWidth(76);
    ceOriginValue = number("ceOriginValue", 4);
    rceRate = spin("rceRate");
    ceEndValue = number("ceEndValue", 4);
    // The residual value is computed by residualChanged(), so it can't be typed or focused and is
    // left out of the tab order.
    ceEndValue->setReadOnly(true);
    ceEndValue->setFocusPolicy(Qt::NoFocus);
    ceEndValue->setStyleSheet(QStringLiteral("QLineEdit { background-color: aqua; }"));
    cbbAddtype = combo("cbbAddtype", "addtype");
    dtpBegDate = new QDateEdit(this);
    dtpBegDate->setObjectName(QStringLiteral("dtpBegDate"));
    dtpBegDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpBegDate->setCalendarPopup(true);
    cbbMethod = new QComboBox(this);
    cbbMethod->setObjectName(QStringLiteral("cbbMethod"));
    // Other method names can be typed too, which lets showCard() display a stored one that is not
    // on offer. NoInsert keeps such text out of the drop-down list.
    cbbMethod->setEditable(true);
    cbbMethod->setInsertPolicy(QComboBox::NoInsert);
    cbbMethod->addItems({QStringLiteral("不计提折旧"), QStringLiteral("平均年限法"),
        QStringLiteral("年数总和法"), QStringLiteral("双倍余额递减法")});
    rceUseYears = spin("rceUseYears");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Without this, Tab would insert a tab character and the keyboard could not leave the field
    // that way.
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(48);
    memo2 = new QPlainTextEdit(this);
    memo2->setObjectName(QStringLiteral("memo2"));
    // Reached by mouse only, like the check box below; neither takes part in the tab order set
    // further down.
    memo2->setFocusPolicy(Qt::ClickFocus);
    memo2->setFixedHeight(48);
    cbDelFlag = new QCheckBox(QStringLiteral("报废否"), this);
    cbDelFlag->setObjectName(QStringLiteral("cbDelFlag"));
    cbDelFlag->setFocusPolicy(Qt::ClickFocus);
    markChinese({edtName, edtspec, edttype, edtFactory, edtAddress, cbbUser, cbbUseDept, cbbUseState, cbbUnit,
        cbbAddtype, cbbMethod, Memo1, memo2});

    // Both panels share the caption width, so the custom fields line up under the card's own.
    const QString widestCaption = QStringLiteral("预计使用年限：");
    auto* cardPanel = new QGroupBox(this);
    cardPanel->setObjectName(QStringLiteral("gbCard"));
    auto* main = new CaptionedFieldGrid(3, cardPanel);
    main->fitCaptions(widestCaption);
    main->add(0, 0, QStringLiteral("资产编码："), edtcode);
    main->add(0, 1, QStringLiteral("资产名称："), edtName);
    main->add(0, 2, QStringLiteral("国标编码："), edtGBcode);
    main->add(1, 0, QStringLiteral("规格型号："), edtspec);
    main->add(1, 1, QStringLiteral("类    别："), CaptionedFieldGrid::inRow({edttype, SpeedButton3}), 2);
    main->add(2, 0, QStringLiteral("出厂日期："), dtpBuildDate);
    main->add(2, 1, QStringLiteral("制造厂家："), edtFactory);
    main->add(2, 2, QStringLiteral("存放地点："), edtAddress);
    main->add(3, 0, QStringLiteral("保管人员："), cbbUser);
    main->add(3, 1, QStringLiteral("使用部门："), cbbUseDept);
    main->add(3, 2, QStringLiteral("使用情况："), cbbUseState);
    main->add(4, 0, QStringLiteral("数    量："), rceAmount);
    main->add(4, 1, QStringLiteral("单    价："), CaptionedFieldGrid::inRow({cePrice, cbbUnit}));
    main->add(4, 2, QStringLiteral("原    值："), ceOriginValue);
    main->add(5, 0, QStringLiteral("残值率(%)"), rceRate);
    main->add(5, 1, QStringLiteral("残    值："), ceEndValue);
    main->add(5, 2, QStringLiteral("增加方式："), cbbAddtype);
    main->add(6, 0, QStringLiteral("入帐日期："), dtpBegDate);
    main->add(6, 1, QStringLiteral("折旧方法："), cbbMethod);
    main->add(6, 2, QStringLiteral("预计使用年限："), rceUseYears);
    main->add(7, 0, QStringLiteral("详细配置："), Memo1, 3);
    main->add(8, 0, QStringLiteral("备注信息："), memo2, 2);
    main->addField(8, 2, cbDelFlag, Qt::AlignLeft | Qt::AlignTop);
    bodyLayout()->addWidget(cardPanel);

    auto* custom = new QGroupBox(this);
    custom->setObjectName(QStringLiteral("gbCustom"));
    auto* grid = new CaptionedFieldGrid(3, custom);
    grid->fitCaptions(widestCaption);
    // Slots 0 to 5 hold the text fields, 6 to 8 the numbers and 9 to 11 the dates. The
    // placeholders, lblCustom and the captions set in FormShow() follow the same order, so a
    // change to one has to be made in all.
    std::array<QWidget*, 12> fields;
    for (int i = 0; i < 6; ++i) {
        // The temporary byte array lives until the end of the full statement, and the helper
        // copies the name into the object, so no dangling pointer is kept.
        edtZF[i] = lineEdit(QStringLiteral("edtZF%1").arg(i + 1).toLatin1().constData());
        markChinese({edtZF[i]});
        fields[i] = edtZF[i];
    }
    // For i = 1, rceSZ2 goes into slot 7 and dtpRQ2 into slot 10.
    for (int i = 0; i < 3; ++i) {
        rceSZ[i] = number(QStringLiteral("rceSZ%1").arg(i + 1).toLatin1().constData(), -1);
        fields[6 + i] = rceSZ[i];
        dtpRQ[i] = new CheckedDateEdit(custom);
        dtpRQ[i]->setObjectName(QStringLiteral("dtpRQ%1").arg(i + 1));
        fields[9 + i] = dtpRQ[i];
    }
    static const char* const placeholders[]
        = {"字符项一：", "字符项二：", "字符项三：", "字符项四：", "字符项五：", "字符项六：", "数值项一：",
            "数值项二：", "数值项三：", "日期项一：", "日期项二：", "日期项三："};
    for (int i = 0; i < 12; ++i) {
        // Three fields to a row: slot 7 lands in row 2, column 1 (both from 0) under "数值项二：". The
        // label is kept because FormShow() replaces this text with the operator's configured
        // caption.
        lblCustom[i] = grid->add(i / 3, i % 3, QString::fromUtf8(placeholders[i]), fields[i]);
        lblCustom[i]->setObjectName(QStringLiteral("lblCustom%1").arg(i + 1));
    }
    bodyLayout()->addWidget(custom);
    bodyLayout()->addStretch(1);

    // Tab (and Enter) run down the card as it reads, row by row.
    SetTabOrder({edtcode, edtName, edtGBcode, edtspec, edttype, dtpBuildDate, edtFactory, edtAddress, cbbUser,
        cbbUseDept, cbbUseState, rceAmount, cePrice, cbbUnit, ceOriginValue, rceRate, cbbAddtype, dtpBegDate,
        cbbMethod, rceUseYears, Memo1, edtZF[0], edtZF[1], edtZF[2], edtZF[3], edtZF[4], edtZF[5], rceSZ[0],
        rceSZ[1], rceSZ[2], dtpRQ[0], dtpRQ[1], dtpRQ[2], Button1, Button2});

    // Ties column names to their widgets for the base class; other columns have no widget
    // registered under their name.
    const std::pair<QString, QWidget*> columns[]
        = {{AssetCardField::Code, edtcode}, {AssetCardField::Name, edtName},
            {AssetCardField::UseYears, rceUseYears}, {AssetCardField::Type, edttype}};
    for (const auto& [column, widget] : columns)
        registerField(column, widget);

    // A change of amount or price recomputes the original value and then the residual; a change of
    // original value or rate recomputes the residual alone. The operator can therefore overtype
    // the original value, and it stands until amount or price is next edited.
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAssetEdit::SpeedButton3Click);
    connect(rceAmount, &NumberEdit::valueChanged, this, &TfrmAssetEdit::amountOrPriceChanged);
    connect(cePrice, &NumberEdit::valueChanged, this, &TfrmAssetEdit::amountOrPriceChanged);
    connect(ceOriginValue, &NumberEdit::valueChanged, this, &TfrmAssetEdit::residualChanged);
    connect(rceRate, &QSpinBox::valueChanged, this, &TfrmAssetEdit::residualChanged);
    resize(880, sizeHint().height());
}

// To be called before ShowCard(), as ShowStandalone() does. The fields are cleared again so the
// card starts as a new one.
void TfrmAssetEdit::SetStandalone()
{
    m_standalone = true;
    setContinuousAddOffered(false);
    setNavigatorShown(NavigatorShown::Never);
    clearFields();
}

void TfrmAssetEdit::clearFields()
{
    m_editRow = {};
    AssetCard card = NewAssetCard(QDate::currentDate(), cbbUseDept->currentText());
    if (!m_newCode.isEmpty())
        card.code = m_newCode;
    if (!m_newAddress.isEmpty())
        card.address = m_newAddress;
    showCard(card);
}

void TfrmAssetEdit::SetNewValues(const QString& code, const QString& address)
{
    m_newCode = code.trimmed();
    m_newAddress = address.trimmed();
}

// Needs an asset list, which it uses without a null check; a standalone card has none and is
// opened in ModeNew only.
void TfrmAssetEdit::loadCurrent()
{
    const DataGrid* list = navigatorList();
    // The card is read field by field from the list's current row through the lambda, so that row
    // must already be the wanted asset.
    const AssetCard c
        = LoadAssetCard([list](const QString& field) { return list->value(field); }, QDate::currentDate());
    // The version read with the values: a save is refused if the row changed since.
    m_editRow = isEditing()
        ? RowRef::fromFields(list->value(QStringLiteral("F_ID")), list->value(RowVersion::Column))
        : RowRef {};
    showCard(c);
}

// The name comes first here although the code field precedes it in the tab order.
QWidget* TfrmAssetEdit::firstField() const
{
    return edtName;
}

// Any field added here has to be added to card() as well, or it would be displayed but not carried
// into the save.
void TfrmAssetEdit::showCard(const AssetCard& c)
{
    // Shows the stored values as they are: the recomputations answer the operator's edits only.
    m_loading = true;
    edtcode->setText(c.code);
    edtName->setText(c.name);
    edtGBcode->setText(c.gbCode);
    edtspec->setText(c.spec);
    edttype->setText(c.type);
    putDate(dtpBuildDate, c.buildDate);
    Memo1->setPlainText(c.memo1);
    edtFactory->setText(c.factory);
    edtAddress->setText(c.address);
    cbbUser->setEditText(c.user);
    cbbUseDept->setEditText(c.useDept);
    cbbUseState->setEditText(c.useState);
    rceAmount->setValue(c.amount);
    cePrice->setValue(c.price);
    cbbUnit->setEditText(c.unit);
    ceOriginValue->setValue(c.originValue);
    rceRate->setValue(c.rate);
    // Shown as stored, even where rate and original value would now give another result. The
    // handlers stay idle until the operator edits one of the inputs.
    ceEndValue->setValue(c.endValue);
    cbbAddtype->setEditText(c.addType);
    dtpBegDate->setDate(c.begDate);
    // Setting the edit text alone leaves the current index untouched, so the previous card's
    // method would remain the selected item behind the new text.
    cbbMethod->setCurrentIndex(-1);
    cbbMethod->setEditText(c.method);
    rceUseYears->setValue(c.useYears);
    memo2->setPlainText(c.memo2);
    cbDelFlag->setChecked(c.delFlag);
    for (int i = 0; i < 6; ++i)
        edtZF[i]->setText(c.zf[i]);
    for (int i = 0; i < 3; ++i) {
        rceSZ[i]->setValue(c.sz[i]);
        putDate(dtpRQ[i], c.rq[i]);
    }
    // Must be reached after the last assignment: if the flag stayed set, later edits would no
    // longer update the original and residual values.
    m_loading = false;
}

// The reverse of showCard(): it only reads the widgets and checks nothing. Residual value and
// delete flag are included, so what is saved is what the card displays.
AssetCard TfrmAssetEdit::card() const
{
    AssetCard c;
    c.code = edtcode->text();
    c.name = edtName->text();
    c.gbCode = edtGBcode->text();
    c.spec = edtspec->text();
    c.type = edttype->text();
    c.buildDate = takeDate(dtpBuildDate);
    c.memo1 = Memo1->toPlainText();
    c.factory = edtFactory->text();
    c.address = edtAddress->text();
    c.user = cbbUser->currentText();
    c.useDept = cbbUseDept->currentText();
    c.useState = cbbUseState->currentText();
    c.amount = rceAmount->value();
    c.price = cePrice->value();
    c.unit = cbbUnit->currentText();
    c.originValue = ceOriginValue->value();
    c.rate = rceRate->value();
    c.endValue = ceEndValue->value();
    c.addType = cbbAddtype->currentText();
    c.begDate = dtpBegDate->date();
    c.method = cbbMethod->currentText();
    c.useYears = rceUseYears->value();
    c.memo2 = memo2->toPlainText();
    c.delFlag = cbDelFlag->isChecked();
    for (int i = 0; i < 6; ++i)
        c.zf[i] = edtZF[i]->text();
    for (int i = 0; i < 3; ++i) {
        c.sz[i] = rceSZ[i]->value();
        c.rq[i] = takeDate(dtpRQ[i]);
    }
    return c;
}

// Captions and number formats are taken from the current operator's settings at show time, not at
// construction, replacing the placeholders from buildForm().
void TfrmAssetEdit::FormShow()
{
    fillDeptItems();
    const OperState& oper = CurOper();
    // The setting keys count from 1 and the labels from 0: lblCustom[0] takes key 1 and
    // lblCustom[11] takes key 12.
    for (int i = 0; i < 12; ++i)
        lblCustom[i]->setText(oper.keyValue(i + 1) + QStringLiteral("："));
    rceAmount->setDisplayPattern(oper.AmountFormat);
    cePrice->setDisplayPattern(oper.PriceFormat);
    ceOriginValue->setDisplayPattern(oper.TotalFormat);
    ceEndValue->setDisplayPattern(oper.TotalFormat);
}

// Prepares the department box without losing the department the card already shows.
void TfrmAssetEdit::fillDeptItems()
{
    const OperState& oper = CurOper();
    // Kept aside because applying the picker may change the box's text.
    const QString text = cbbUseDept->currentText();
    ApplyDeptPicker(cbbUseDept, DeptRestriction::DeptPicker(m_dm, oper));
    // In own-department mode the box keeps what the picker gave it; putting the old text back
    // would undo that.
    if (oper.DeptFlag == 1)
        return;
    // A department on the card is put back even if it is not among the items. Only a blank one is
    // replaced, by the first item when there is one.
    cbbUseDept->setEditText(text);
    if (text.trimmed().isEmpty() && cbbUseDept->count() > 0)
        cbbUseDept->setCurrentIndex(0);
}

void TfrmAssetEdit::amountOrPriceChanged()
{
    if (m_loading)
        return;
    ceOriginValue->setValue(AssetOriginalValue(cePrice->value(), rceAmount->value()));
    // Called directly so the residual is brought up to date even if setting the original value
    // raises no change signal, for instance when the product comes out the same.
    residualChanged();
}

void TfrmAssetEdit::residualChanged()
{
    if (m_loading)
        return;
    // Works from the original value in the field, so it uses a typed figure just as it does a
    // computed one.
    ceEndValue->setValue(AssetResidualValue(ceOriginValue->value(), rceRate->value()));
}

void TfrmAssetEdit::SpeedButton3Click()
{
    TFrmTreeCodeMan picker(m_dm, this);
    picker.SetTreeMode(TFrmTreeCodeMan::ModePick);
    // Whatever the picker returns replaces the text; the current category is passed in as its
    // starting value.
    edttype->setText(picker.PickCategory(edttype->text()));
}

// The row reference separates an update from an insert: edit mode passes the id and version read
// by loadCurrent(), while new and copied cards pass an empty one. Operator name and today's date
// go along with the values.
RecordSaveResult TfrmAssetEdit::saveRecord()
{
    return SaveAssetCard(
        m_dm, card(), isEditing() ? m_editRow : RowRef {}, CurOper().OperName, QDate::currentDate());
}

void TfrmAssetEdit::ShowStandalone(DataServices& dm, QWidget* parent)
{
    // The card can live on the stack because ShowCard() is modal and returns only once the dialog
    // is finished. The null list makes recordSaved() leave without reopening anything.
    TfrmAssetEdit card(dm, nullptr, parent);
    DispFormPos(&card, 1);
    card.SetStandalone();
    card.ShowCard(ModeNew);
}

bool TfrmAssetEdit::reloadRecord()
{
    const bool found = RecordEditorBase::reloadRecord();
    Q_EMIT listReopened();
    return found;
}

// The id is noted before the early return, so savedId() is valid for a standalone card as well.
// The edit reference is dropped because its version belongs to the row as it was before the save.
void TfrmAssetEdit::recordSaved(const RecordSaveResult& result)
{
    m_savedId = result.id;
    m_editRow = {};
    DataGrid* list = navigatorList();
    if (m_standalone || !list)
        return;
    // Reopening comes first, since a newly added asset is not among the old rows and could not be
    // located there. The signal is sent last, when the list already stands on the saved asset.
    list->reopen();
    list->locate(QStringLiteral("F_ID"), result.id);
    Q_EMIT listReopened();
}
