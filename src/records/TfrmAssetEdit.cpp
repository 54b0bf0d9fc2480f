#include "TfrmAssetEdit.h"

#include "CheckedDateEdit.h"
#include "ComboFill.h"
#include "DataGrid.h"
#include "DataServices.h"
#include "DeptRestriction.h"
#include "FormHelpers.h"
#include "HostServices.h"
#include "NumberEdit.h"
#include "OperState.h"
#include "SqlValue.h"
#include "TFrmTreeCodeMan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void putDate(CheckedDateEdit* edit, const CardDate& value)
{
    edit->setDate(value.date);
    edit->setChecked(value.given);
}

CardDate takeDate(const CheckedDateEdit* edit)
{
    return CardDate{edit->date(), edit->isChecked()};
}

const char* const kComboKey = "codeKey";

QString codeListSql(const QString& key)
{
    // The key is one of the card's own list names, never operator text.
    return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = '%1' ")
        .arg(key);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void markChinese(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets)
        w->setProperty("imeMode", QStringLiteral("chinese"));
}

} // namespace

TfrmAssetEdit::TfrmAssetEdit(
    DataServices& dm, DataGrid* assetList, std::function<void()> writeCount, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_list(assetList)
    , m_writeCount(std::move(writeCount))
{
    setObjectName(QStringLiteral("TfrmAssetEdit"));
    setWindowTitle(QStringLiteral("固定资产资料编辑"));
    buildForm();
    fillNew();
    updateBottomBar();
}

void TfrmAssetEdit::buildForm()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(14, 12, 14, 10);
    top->setSpacing(10);

    auto lineEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto combo = [this](const char* name, const char* key) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setProperty(kComboKey, QLatin1String(key));
        c->installEventFilter(this);
        return c;
    };
    auto number = [this](const char* name, int decimals) {
        auto* e = new NumberEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDecimals(decimals);
        return e;
    };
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
    cbbUseDept = combo("cbbUseDept", "usedept");
    cbbUseState = combo("cbbUseState", "usestate");
    rceAmount = number("rceAmount", -1);
    cePrice = number("cePrice", 4);
    cbbUnit = combo("cbbUnit", "unit");
    cbbUnit->setFixedWidth(76);
    ceOriginValue = number("ceOriginValue", 4);
    rceRate = spin("rceRate");
    ceEndValue = number("ceEndValue", 4);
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
    cbbMethod->setEditable(true);
    cbbMethod->setInsertPolicy(QComboBox::NoInsert);
    cbbMethod->addItems({QStringLiteral("不计提折旧"), QStringLiteral("平均年限法"),
        QStringLiteral("年数总和法"), QStringLiteral("双倍余额递减法")});
    rceUseYears = spin("rceUseYears");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(48);
    memo2 = new QPlainTextEdit(this);
    memo2->setObjectName(QStringLiteral("memo2"));
    memo2->setFocusPolicy(Qt::ClickFocus);
    memo2->setFixedHeight(48);
    cbDelFlag = new QCheckBox(QStringLiteral("报废否"), this);
    cbDelFlag->setObjectName(QStringLiteral("cbDelFlag"));
    cbDelFlag->setFocusPolicy(Qt::ClickFocus);
    markChinese({edtName, edtspec, edttype, edtFactory, edtAddress, cbbUser, cbbUseDept, cbbUseState, cbbUnit,
        cbbAddtype, cbbMethod, Memo1, memo2});

    // Both panels lay three columns of captioned fields on the same grid, so the custom fields
    // line up under the card's own ones.
    const int captionWidth = fontMetrics().horizontalAdvance(QStringLiteral("预计使用年限：")) + 8;
    auto panel = [this, captionWidth](const char* name, QGridLayout** grid) {
        auto* box = new QGroupBox(this);
        box->setObjectName(QLatin1String(name));
        auto* g = new QGridLayout(box);
        g->setContentsMargins(10, 10, 10, 10);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(7);
        for (int c : {0, 2, 4})
            g->setColumnMinimumWidth(c, captionWidth);
        for (int c : {1, 3, 5})
            g->setColumnStretch(c, 1);
        *grid = g;
        return box;
    };
    QGridLayout* main = nullptr;
    QGroupBox* cardPanel = panel("gbCard", &main);
    auto put = [&](int row, int col, const QString& text, QWidget* field, int span = 1) {
        main->addWidget(caption(text, cardPanel), row, col * 2);
        main->addWidget(field, row, col * 2 + 1, 1, span);
    };
    auto pair = [this](QWidget* a, QWidget* b) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(a, 1);
        h->addWidget(b);
        return w;
    };
    put(0, 0, QStringLiteral("资产编码："), edtcode);
    put(0, 1, QStringLiteral("资产名称："), edtName);
    put(0, 2, QStringLiteral("国标编码："), edtGBcode);
    put(1, 0, QStringLiteral("规格型号："), edtspec);
    put(1, 1, QStringLiteral("类    别："), pair(edttype, SpeedButton3), 3);
    put(2, 0, QStringLiteral("出厂日期："), dtpBuildDate);
    put(2, 1, QStringLiteral("制造厂家："), edtFactory);
    put(2, 2, QStringLiteral("存放地点："), edtAddress);
    put(3, 0, QStringLiteral("保管人员："), cbbUser);
    put(3, 1, QStringLiteral("使用部门："), cbbUseDept);
    put(3, 2, QStringLiteral("使用情况："), cbbUseState);
    put(4, 0, QStringLiteral("数    量："), rceAmount);
    put(4, 1, QStringLiteral("单    价："), pair(cePrice, cbbUnit));
    put(4, 2, QStringLiteral("原    值："), ceOriginValue);
    put(5, 0, QStringLiteral("残值率(%)"), rceRate);
    put(5, 1, QStringLiteral("残    值："), ceEndValue);
    put(5, 2, QStringLiteral("增加方式："), cbbAddtype);
    put(6, 0, QStringLiteral("入帐日期："), dtpBegDate);
    put(6, 1, QStringLiteral("折旧方法："), cbbMethod);
    put(6, 2, QStringLiteral("预计使用年限："), rceUseYears);
    put(7, 0, QStringLiteral("详细配置："), Memo1, 5);
    main->addWidget(caption(QStringLiteral("备注信息："), cardPanel), 8, 0);
    main->addWidget(memo2, 8, 1, 1, 4);
    main->addWidget(cbDelFlag, 8, 5, Qt::AlignLeft | Qt::AlignTop);
    for (int r : {7, 8})
        main->itemAtPosition(r, 0)->setAlignment(Qt::AlignRight | Qt::AlignTop);
    top->addWidget(cardPanel);

    QGridLayout* grid = nullptr;
    QGroupBox* custom = panel("gbCustom", &grid);
    std::array<QWidget*, 12> fields;
    for (int i = 0; i < 6; ++i) {
        edtZF[i] = lineEdit(QStringLiteral("edtZF%1").arg(i + 1).toLatin1().constData());
        markChinese({edtZF[i]});
        fields[i] = edtZF[i];
    }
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
        lblCustom[i] = caption(QString::fromUtf8(placeholders[i]), custom);
        lblCustom[i]->setObjectName(QStringLiteral("lblCustom%1").arg(i + 1));
        grid->addWidget(lblCustom[i], i / 3, (i % 3) * 2);
        grid->addWidget(fields[i], i / 3, (i % 3) * 2 + 1);
    }
    top->addWidget(custom);
    top->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    CheckBox1 = new QCheckBox(QStringLiteral("连续新增"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox1->setFocusPolicy(Qt::ClickFocus);
    bottom->addWidget(CheckBox1);
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    const std::array<std::pair<const char*, QStyle::StandardPixmap>, 4> navButtons = {{
        {"nbFirst", QStyle::SP_MediaSkipBackward},
        {"nbPrior", QStyle::SP_MediaSeekBackward},
        {"nbNext", QStyle::SP_MediaSeekForward},
        {"nbLast", QStyle::SP_MediaSkipForward},
    }};
    std::array<QToolButton*, 4> navs;
    for (int i = 0; i < 4; ++i) {
        navs[i] = new QToolButton(DBNavigator1);
        navs[i]->setObjectName(QLatin1String(navButtons[i].first));
        navs[i]->setIcon(style()->standardIcon(navButtons[i].second));
        navs[i]->setAutoRaise(false);
        navs[i]->setFocusPolicy(Qt::NoFocus);
        navs[i]->setFixedSize(30, 26);
        nav->addWidget(navs[i]);
        connect(navs[i], &QToolButton::clicked, this, [this, i] { DBNavigator1Click(i); });
    }
    nbFirst = navs[0];
    nbPrior = navs[1];
    nbNext = navs[2];
    nbLast = navs[3];
    bottom->addWidget(DBNavigator1);
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) {
        // Enter moves between fields; only a click or Ctrl+S saves.
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
        bottom->addWidget(b);
    }
    top->addLayout(bottom);

    // Tab (and Enter) run down the card as it reads, row by row.
    const QList<QWidget*> order = {edtcode, edtName, edtGBcode, edtspec, edttype, dtpBuildDate->checkBox(),
        dtpBuildDate->dateEdit(), edtFactory, edtAddress, cbbUser, cbbUseDept, cbbUseState, rceAmount,
        cePrice, cbbUnit, ceOriginValue, rceRate, cbbAddtype, dtpBegDate, cbbMethod, rceUseYears, Memo1,
        edtZF[0], edtZF[1], edtZF[2], edtZF[3], edtZF[4], edtZF[5], rceSZ[0], rceSZ[1], rceSZ[2],
        dtpRQ[0]->checkBox(), dtpRQ[0]->dateEdit(), dtpRQ[1]->checkBox(), dtpRQ[1]->dateEdit(),
        dtpRQ[2]->checkBox(), dtpRQ[2]->dateEdit(), Button1, Button2};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(Button1, &QPushButton::clicked, this, &TfrmAssetEdit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAssetEdit::SpeedButton3Click);
    connect(rceAmount, &NumberEdit::valueChanged, this, &TfrmAssetEdit::amountOrPriceChanged);
    connect(cePrice, &NumberEdit::valueChanged, this, &TfrmAssetEdit::amountOrPriceChanged);
    connect(ceOriginValue, &NumberEdit::valueChanged, this, &TfrmAssetEdit::residualChanged);
    connect(rceRate, &QSpinBox::valueChanged, this, &TfrmAssetEdit::residualChanged);
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] {
        if (Button1->isEnabled())
            Button1Click();
    });
    EnterMovesFocus::install(this);
    resize(880, sizeHint().height());
}

int TfrmAssetEdit::ShowCard(int mode)
{
    m_mode = mode;
    m_editFlag = mode == ModeEdit;
    if (mode == ModeNew || !m_list || m_list->currentRow() < 0)
        fillNew();
    else
        fillFromList();
    setTitle();
    updateBottomBar();
    return exec();
}

void TfrmAssetEdit::SetStandalone()
{
    m_standalone = true;
    updateBottomBar();
    fillNew();
}

void TfrmAssetEdit::setTitle()
{
    setWindowTitle(
        m_editFlag ? QStringLiteral("固定资产资料 - 修改") : QStringLiteral("固定资产资料 - 新增"));
}

void TfrmAssetEdit::updateBottomBar()
{
    CheckBox1->setVisible(!m_editFlag && !m_standalone);
    DBNavigator1->setVisible(m_editFlag && !m_standalone && m_list);
    const int row = m_list ? m_list->currentRow() : -1;
    const int last = m_list ? m_list->rowCount() - 1 : -1;
    nbFirst->setEnabled(row > 0);
    nbPrior->setEnabled(row > 0);
    nbNext->setEnabled(row >= 0 && row < last);
    nbLast->setEnabled(row >= 0 && row < last);
}

void TfrmAssetEdit::fillNew()
{
    m_editId = 0;
    showCard(NewAssetCard(QDate::currentDate(), cbbUseDept->currentText()));
}

void TfrmAssetEdit::fillFromList()
{
    const DataGrid* list = m_list;
    const AssetCard c
        = LoadAssetCard([list](const QString& field) { return list->value(field); }, QDate::currentDate());
    m_editId = m_editFlag ? SqlValue::toInt(list->value(QStringLiteral("F_ID"))) : 0;
    showCard(c);
}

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
    ceEndValue->setValue(c.endValue);
    cbbAddtype->setEditText(c.addType);
    dtpBegDate->setDate(c.begDate);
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
    m_loading = false;
}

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

void TfrmAssetEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmAssetEdit::FormShow()
{
    fillDeptItems();
    const OperState& oper = CurOper();
    for (int i = 0; i < 12; ++i)
        lblCustom[i]->setText(oper.keyValue(i + 1) + QStringLiteral("："));
    rceAmount->setDisplayPattern(oper.AmountFormat);
    cePrice->setDisplayPattern(oper.PriceFormat);
    ceOriginValue->setDisplayPattern(oper.TotalFormat);
    ceEndValue->setDisplayPattern(oper.TotalFormat);
    ApplyImeName(this, oper.ImeName);
}

void TfrmAssetEdit::fillDeptItems()
{
    const OperState& oper = CurOper();
    const QString text = cbbUseDept->currentText();
    ApplyDeptPicker(cbbUseDept, DeptRestriction::DeptPicker(m_dm, oper));
    if (oper.DeptFlag == 1)
        return;
    cbbUseDept->setEditText(text);
    if (text.trimmed().isEmpty() && cbbUseDept->count() > 0)
        cbbUseDept->setCurrentIndex(0);
}

bool TfrmAssetEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Coming back from the combo's own list is no new entry.
        if (combo && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            comboEntered(combo);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAssetEdit::comboEntered(QComboBox* combo)
{
    if (combo == cbbUseDept) {
        if (CurOper().DeptFlag != 1) {
            const QString text = combo->currentText();
            const DeptRestriction::Picker picker = DeptRestriction::DeptPicker(m_dm, CurOper());
            const QSignalBlocker block(combo);
            combo->clear();
            combo->addItems(picker.items);
            combo->setEditText(text);
        }
        return;
    }
    FillComboFromQuery(m_dm, codeListSql(combo->property(kComboKey).toString()), combo);
}

void TfrmAssetEdit::amountOrPriceChanged()
{
    if (m_loading)
        return;
    ceOriginValue->setValue(AssetOriginalValue(cePrice->value(), rceAmount->value()));
    residualChanged();
}

void TfrmAssetEdit::residualChanged()
{
    if (m_loading)
        return;
    ceEndValue->setValue(AssetResidualValue(ceOriginValue->value(), rceRate->value()));
}

void TfrmAssetEdit::SpeedButton3Click()
{
    TFrmTreeCodeMan picker(m_dm, this);
    picker.SetTreeMode(TFrmTreeCodeMan::ModePick);
    edttype->setText(picker.PickCategory(edttype->text()));
}

void TfrmAssetEdit::Button1Click()
{
    const AssetSaveResult r
        = SaveAssetCard(m_dm, card(), m_editFlag ? m_editId : 0, CurOper().OperName, QDate::currentDate());
    if (!r.saved()) {
        ShowMess(r.message, r.kind);
        switch (r.field) {
        case AssetSaveResult::Field::Name:
            edtName->setFocus();
            break;
        case AssetSaveResult::Field::UseYears:
            rceUseYears->setFocus();
            break;
        case AssetSaveResult::Field::Code:
            edtcode->setFocus();
            break;
        default:
            break;
        }
        return;
    }
    m_savedId = r.id;
    if (!m_standalone && m_list) {
        m_list->reopen();
        m_list->locate(QStringLiteral("F_ID"), r.id);
        if (m_writeCount)
            m_writeCount();
    }
    const bool close = m_standalone || m_editFlag || !CheckBox1->isChecked();
    m_editFlag = false;
    m_editId = 0;
    setTitle();
    if (close) {
        accept();
        return;
    }
    fillNew();
    updateBottomBar();
    edtName->setFocus();
}

void TfrmAssetEdit::DBNavigator1Click(int button)
{
    if (!m_list || m_list->rowCount() == 0)
        return;
    const int row = m_list->currentRow();
    const int last = m_list->rowCount() - 1;
    switch (button) {
    case 0:
        m_list->setCurrentRow(0);
        break;
    case 1:
        m_list->setCurrentRow(qMax(0, row - 1));
        break;
    case 2:
        m_list->setCurrentRow(qMin(last, row + 1));
        break;
    default:
        m_list->setCurrentRow(last);
        break;
    }
    fillFromList();
    updateBottomBar();
}
