/*
 * Runs the advanced asset query dialog and turns what the operator entered into the statement for
 * the asset list. The constructor builds the controls and their wiring; each time the program
 * shows the dialog, showEvent has FormShow load the departments, default dates and
 * operator-defined captions. The free function at the end places the dialog, runs it modally and,
 * after acceptance, passes filter() to the overload that builds the statement. filter() reads the
 * live widgets, so it must be called before the dialog is destroyed.
 */
#include "TDlgAssetCx.h"

#include "CheckedDateEdit.h"
#include "DataServices.h"
#include "DeptRestriction.h"
#include "FormHelpers.h"
#include "OperState.h"
#include "TFrmTreeCodeMan.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexed by range, in the same order as chkRange, dtpFrom and dtpTo. The first two captions stay;
// the last three only hold until FormShow replaces them with the operator's own names.
const char* const kRangeCaptions[AdvancedDateCount]
    = {"出厂日期：自", "入帐日期：自", "日期项一：自", "日期项二：自", "日期项三：自"};
// Starting captions for the six free text fields; FormShow overwrites them all.
const char* const kFieldCaptions[6]
    = {"字符项一：", "字符项二：", "字符项三：", "字符项四：", "字符项五：", "字符项六："};

// The first range has no number in its name, so the suffix equals the index: range 2 gives
// "dtpfromDate2", although its check box, numbered from one, is "chkRange3".
QString dateName(const char* end, int range)
{
    return QLatin1String(end) + (range == 0 ? QString() : QString::number(range));
}

// Places the dialog over the middle of the window it was opened from, kept on that screen.
void centreOn(QWidget* form, QWidget* anchor)
{
    // The dialog has not been shown yet, so its layout must be applied first or size() would not
    // be the size it opens with.
    form->adjustSize();
    QWidget* window = anchor ? anchor->window() : nullptr;
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // A hidden window has no useful place on the screen, so the dialog is then centred on the
    // screen itself.
    const QRect over = window && window->isVisible() ? window->frameGeometry() : avail;
    // The limit serves the calculation only; the dialog itself is not resized.
    const QSize size = form->size().boundedTo(avail.size());
    QPoint topLeft = over.center() - QPoint(size.width() / 2, size.height() / 2);
    // With a screen spanning 0 to 1919 and a dialog 600 wide, x stays within 0 to 1319. Over a
    // window at 1700 that is 400 wide, centring gives 1599, which is pulled back to 1319.
    topLeft.setX(qBound(avail.left(), topLeft.x(), avail.right() - size.width()));
    topLeft.setY(qBound(avail.top(), topLeft.y(), avail.bottom() - size.height()));
    // An explicit move also keeps QDialog from choosing its own position when it is shown.
    form->move(topLeft);
}

} // namespace

TDlgAssetCx::TDlgAssetCx(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("TDlgAssetCx"));
    setWindowTitle(QStringLiteral("资产查询对话框"));

    auto* fields = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(fields);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(2, 84);

    auto lineEdit = [&](const char* name, bool chinese) {
        auto* e = new QLineEdit(fields);
        e->setObjectName(QLatin1String(name));
        if (chinese)
            e->setProperty("imeMode", QStringLiteral("chinese"));
        e->setMinimumWidth(170);
        return e;
    };
    // Takes a combo box that already exists, so that the plain one and the CodeListCombo ones get
    // the same settings. Being editable, they accept text that is not in the list, and NoInsert
    // keeps such text from being added to it on Enter.
    auto comboBox = [](QComboBox* c, const char* name) {
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setProperty("imeMode", QStringLiteral("chinese"));
        c->setMinimumWidth(170);
        return c;
    };
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, fields);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };

    // Controls are made in the order Enter walks through them: the left column, then the right.
    edtcode = lineEdit("edtcode", false);
    edtName = lineEdit("edtName", true);
    edtspec = lineEdit("edtspec", true);
    edtGBcode = lineEdit("edtGBcode", false);
    edttype = lineEdit("edttype", true);
    SpeedButton3 = new QToolButton(fields);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("…"));
    SpeedButton3->setToolTip(QStringLiteral("选择资产分类"));
    // Without focus the button stays out of the Tab order, and clicking it leaves the focus where
    // it was.
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    edtFactory = lineEdit("edtFactory", true);
    edtMemo1 = lineEdit("edtMemo1", true);
    cbbUseState = new CodeListCombo(m_dm, QStringLiteral("usestate"), fields);
    comboBox(cbbUseState, "cbbUseState");
    cbbUseDept = comboBox(new QComboBox(fields), "cbbUseDept");
    cbbUser = new CodeListCombo(m_dm, QStringLiteral("user"), fields);
    comboBox(cbbUser, "cbbUser");
    edtAddress = lineEdit("edtAddress", true);
    for (int i = 0; i < 6; ++i)
        edtZF[i] = lineEdit(QStringLiteral("edtZF%1").arg(i + 1).toLatin1().constData(), true);
    memo2 = new QPlainTextEdit(fields);
    memo2->setObjectName(QStringLiteral("memo2"));
    memo2->setProperty("imeMode", QStringLiteral("chinese"));
    // Tab would otherwise type a tab character into the memo and hold the focus there.
    memo2->setTabChangesFocus(true);

    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(2);
    typeRow->addWidget(edttype, 1);
    typeRow->addWidget(SpeedButton3);
    SpeedButton3->setFixedHeight(edttype->sizeHint().height());

    const QList<QPair<QString, QWidget*>> left = {
        {QStringLiteral("资产编码："), edtcode},
        {QStringLiteral("资产名称："), edtName},
        {QStringLiteral("规格型号："), edtspec},
        {QStringLiteral("国标编码："), edtGBcode},
        {QStringLiteral("资产分类："), edttype},
        {QStringLiteral("制造厂家："), edtFactory},
        {QStringLiteral("详细配置："), edtMemo1},
        {QStringLiteral("使用情况："), cbbUseState},
        {QStringLiteral("使用部门："), cbbUseDept},
        {QStringLiteral("保管人员："), cbbUser},
        {QStringLiteral("存放地点："), edtAddress},
    };
    for (int row = 0; row < left.size(); ++row) {
        grid->addWidget(label(left[row].first, left[row].second), row, 0);
        // The category edit shares its cell with the picker button, so the row layout goes in
        // instead of the edit; the label's buddy is still the edit.
        if (left[row].second == edttype)
            grid->addLayout(typeRow, row, 1);
        else
            grid->addWidget(left[row].second, row, 1);
    }
    for (int i = 0; i < 6; ++i) {
        lblZF[i] = label(QString::fromUtf8(kFieldCaptions[i]), edtZF[i]);
        lblZF[i]->setObjectName(QStringLiteral("lblZF%1").arg(i + 1));
        grid->addWidget(lblZF[i], i, 2);
        grid->addWidget(edtZF[i], i, 3);
    }
    auto* memoLabel = label(QStringLiteral("备注信息："), memo2);
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    memoLabel->setContentsMargins(0, 4, 0, 0);
    grid->addWidget(memoLabel, 6, 2);
    // The right side is sized to match the eleven rows on the left: text fields in rows 0 to 5,
    // the memo in 6 to 8 and the disposal group in 9 and 10. Adding a row on either side means
    // moving these numbers.
    grid->addWidget(memo2, 6, 3, 3, 1);

    grpDisposal = new QGroupBox(fields);
    grpDisposal->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1 = new QButtonGroup(this);
    auto* radios = new QGridLayout(grpDisposal);
    // Two rows of radios fit the height of the two field rows beside them.
    radios->setContentsMargins(10, 0, 10, 0);
    radios->setVerticalSpacing(0);
    const QString radioTexts[]
        = {QStringLiteral("全    部"), QStringLiteral("正在使用"), QStringLiteral("不再使用")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(radioTexts[i], grpDisposal);
        // The id is the position in radioTexts, and filter() hands it on as the disposal value, so
        // the order of the texts must not change on its own.
        RadioGroup1->addButton(b, i);
        // Ids 0 and 1 share the first row; id 2 starts the second.
        radios->addWidget(b, i / 2, i % 2);
    }
    // The default is set here and not in FormShow, so a later choice would survive the dialog
    // being shown again.
    RadioGroup1->button(AdvancedQueryFilter::InUse)->setChecked(true);
    grid->addWidget(grpDisposal, 9, 2, 2, 2);

    auto* dates = new QGroupBox(QStringLiteral("日期范围"), this);
    auto* dateGrid = new QGridLayout(dates);
    dateGrid->setHorizontalSpacing(8);
    dateGrid->setVerticalSpacing(6);
    for (int r = 0; r < AdvancedDateCount; ++r) {
        chkRange[r] = new QCheckBox(QString::fromUtf8(kRangeCaptions[r]), dates);
        chkRange[r]->setObjectName(QStringLiteral("chkRange%1").arg(r + 1));
        dtpFrom[r] = new CheckedDateEdit(dates);
        dtpFrom[r]->setObjectName(dateName("dtpfromDate", r));
        dtpTo[r] = new CheckedDateEdit(dates);
        dtpTo[r]->setObjectName(dateName("dtptoDate", r));
        auto* to = new QLabel(QStringLiteral("至"), dates);
        to->setAlignment(Qt::AlignCenter);
        dateGrid->addWidget(chkRange[r], r, 0);
        dateGrid->addWidget(dtpFrom[r], r, 1);
        dateGrid->addWidget(to, r, 2);
        dateGrid->addWidget(dtpTo[r], r, 3);
        // toggled fires only when the state changes, so these connections do not set the initial
        // enabled state; FormShow does that.
        connect(chkRange[r], &QCheckBox::toggled, dtpFrom[r], &QWidget::setEnabled);
        connect(chkRange[r], &QCheckBox::toggled, dtpTo[r], &QWidget::setEnabled);
    }
    dateGrid->setColumnStretch(1, 1);
    dateGrid->setColumnStretch(3, 1);

    Button1 = new QPushButton(QStringLiteral("查询(&P)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) {
        // Enter walks the fields; a button runs only when it has the focus or is clicked.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(fields);
    layout->addWidget(dates);
    layout->addLayout(buttons);

    auto* query = new QAction(this);
    query->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    auto* close = new QAction(this);
    // Escape goes through Button2, so the key and the button share one way out, which ends in
    // reject().
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {query, close}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(query, &QAction::triggered, this, [this] {
        if (Button1->isEnabled())
            Button1->click();
    });
    connect(close, &QAction::triggered, this, [this] {
        if (Button2->isEnabled())
            Button2->click();
    });
    connect(Button1, &QPushButton::clicked, this, &TDlgAssetCx::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TDlgAssetCx::Button2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TDlgAssetCx::SpeedButton3Click);

    EnterMovesFocus::install(this);
}

void TDlgAssetCx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow then would throw away the dates the operator had set.
    if (!event->spontaneous())
        FormShow();
}

// Resets the date ranges and refreshes what depends on the current operator. The text fields and
// the disposal choice are left as they are.
void TDlgAssetCx::FormShow()
{
    const OperState& oper = CurOper();
    ApplyDeptPicker(cbbUseDept, DeptRestriction::DeptPicker(m_dm, oper));

    const QDate today = QDate::currentDate();
    // Every range starts as the current month so far: opened on 17 May, it offers 1 May to 17 May.
    const QDate monthStart(today.year(), today.month(), 1);
    for (int r = 0; r < AdvancedDateCount; ++r) {
        dtpFrom[r]->setDate(monthStart);
        // Each end has its own check mark besides the box for the whole range. Both start on, so
        // ticking the range box gives a range closed at both ends, and clearing one mark reports
        // that end as off.
        dtpFrom[r]->setChecked(true);
        dtpTo[r]->setDate(today);
        dtpTo[r]->setChecked(true);
        chkRange[r]->setChecked(false);
        // A box that was already off sends no toggled signal, so the dates have to be disabled
        // here directly.
        dtpFrom[r]->setEnabled(false);
        dtpTo[r]->setEnabled(false);
    }

    // Key values 1 to 6 name the text fields.
    for (int i = 0; i < 6; ++i)
        lblZF[i]->setText(oper.keyValue(i + 1) + QStringLiteral("："));
    // Key values 10 to 12 name ranges 2 to 4; ranges 0 and 1 keep their fixed captions.
    for (int k = 0; k < 3; ++k)
        chkRange[2 + k]->setText(oper.keyValue(10 + k) + QStringLiteral("：自"));

    ApplyImeName(this, oper.ImeName);
    edtcode->setFocus();
}

// Copies the controls as they stand: nothing is trimmed, blank texts are passed on as blank, and a
// start date after the end date is not rejected here.
AdvancedQueryFilter TDlgAssetCx::filter() const
{
    AdvancedQueryFilter f;
    const std::pair<AdvancedField, QString> texts[] = {
        {AdvancedField::Code, edtcode->text()},
        {AdvancedField::Name, edtName->text()},
        {AdvancedField::Type, edttype->text()},
        {AdvancedField::Spec, edtspec->text()},
        {AdvancedField::Factory, edtFactory->text()},
        {AdvancedField::GBcode, edtGBcode->text()},
        {AdvancedField::Memo1, edtMemo1->text()},
        {AdvancedField::UseDept, cbbUseDept->currentText()},
        {AdvancedField::UseState, cbbUseState->currentText()},
        {AdvancedField::User, cbbUser->currentText()},
        {AdvancedField::Address, edtAddress->text()},
        {AdvancedField::Memo2, memo2->toPlainText()},
    };
    for (const auto& [field, text] : texts)
        f.text(field) = text;
    // Relies on ZF1 to ZF6 being consecutive in AdvancedField; inserting a value between them
    // would send texts to the wrong field.
    for (int i = 0; i < 6; ++i)
        f.text(AdvancedField(int(AdvancedField::ZF1) + i)) = edtZF[i]->text();
    // checkedId() is -1 when no button is checked; that becomes 0, the choice for all assets.
    f.disposal = qMax(0, RadioGroup1->checkedId());
    for (int r = 0; r < AdvancedDateCount; ++r) {
        // The dates are copied even for a range that is off, so a reader of the filter must look
        // at on, fromOn and toOn before using them.
        AdvancedDateRange& range = f.ranges[size_t(r)];
        range.on = chkRange[r]->isChecked();
        range.fromOn = dtpFrom[r]->isChecked();
        range.from = dtpFrom[r]->date();
        range.toOn = dtpTo[r]->isChecked();
        range.to = dtpTo[r]->date();
    }
    return f;
}

void TDlgAssetCx::Button1Click()
{
    // Accepting only hides the dialog and ends exec(); the controls keep their contents for
    // filter().
    accept();
}

void TDlgAssetCx::Button2Click()
{
    reject();
}

void TDlgAssetCx::SpeedButton3Click()
{
    TFrmTreeCodeMan picker(m_dm, this);
    picker.SetTreeMode(TFrmTreeCodeMan::ModePick);
    // The current text goes in as the starting category, and whatever PickCategory returns
    // replaces it.
    edttype->setText(picker.PickCategory(edttype->text()));
}

// The dialog lives on the stack for this one query, so nothing entered is remembered for the next.
// Any way of closing other than accepting returns a default statement, which the caller has to
// tell apart from a real query.
AssetListStatement BuildAdvancedQuery(DataServices& dm, QWidget* parent)
{
    TDlgAssetCx dlg(dm, parent);
    centreOn(&dlg, parent);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return BuildAdvancedQuery(dlg.filter(), CurOper(), dm.dialect());
}
