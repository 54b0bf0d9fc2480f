/*
 * Runs the counting window of one stocktake: codes come from the scan field, a pasted list, a file
 * or paired phones, and the outcome shows as a coloured message, a list of recent scans and
 * totals. Typed and pasted codes take place, department and keeper from the three context fields
 * through inputFor. The window's own results pass through remember, which keeps m_last and grdLast
 * row for row alike, as undoClick needs. refreshTotals reads the figures anew after each such
 * action and on a timer, and also stops the phone server once the stocktake is no longer open.
 * Nearly every action ends in keepFocus, so the next scan lands in the scan field.
 */
#include "TfrmStocktakeCount.h"

#include "Barcode.h"
#include "DataServices.h"
#include "DeptRestriction.h"
#include "HostServices.h"
#include "OperState.h"
#include "PhoneCertificate.h"
#include "PhoneService.h"
#include "PhoneSetup.h"
#include "Stocktake.h"
#include "StocktakeCountFile.h"
#include "StocktakeResults.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The colour a scan's outcome is shown in: green found as booked, orange found elsewhere,
// yellow a repeat, brown outside the stocktake, blue 盘盈, red refused.
QString colourOf(ScanOutcome o)
{
    // Failed has no case of its own and takes the default red together with Refused. The callers
    // also use Match and Refused simply as the green and red of their own messages.
    switch (o) {
    case ScanOutcome::Match:
        return QStringLiteral("#2e7d32");
    case ScanOutcome::WrongPlace:
    case ScanOutcome::WrongDept:
    case ScanOutcome::WrongKeeper:
        return QStringLiteral("#e65100");
    case ScanOutcome::AlreadyCounted:
        return QStringLiteral("#f9a825");
    case ScanOutcome::NotInStocktake:
        return QStringLiteral("#6d4c41");
    case ScanOutcome::Extra:
        return QStringLiteral("#1565c0");
    default:
        return QStringLiteral("#c62828");
    }
}

QComboBox* editableCombo(const char* name, const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // The blank entry comes first and so becomes the current one; without it the first place or
    // department would be preset and go along with every scan.
    c->addItem(QString());
    c->addItems(items);
    c->setMinimumWidth(160);
    // The combo has no parent yet; the window becomes its owner when the layout holding it is
    // attached.
    return c;
}

QTableWidget* table(const char* name, const QStringList& headings)
{
    auto* t = new QTableWidget(0, int(headings.size()));
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headings);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    // undoClick and phoneEndClick act on one current row, so only one can be selected.
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    // A click still selects a row, but the keyboard stays with the scan field; otherwise the next
    // scan would be typed into the table.
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

} // namespace

TfrmStocktakeCount::TfrmStocktakeCount(DataServices& dm, int stocktakeId, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_id(stocktakeId)
    , m_phones(new PhoneService(this))
{
    setObjectName(QStringLiteral("TfrmStocktakeCount"));
    setWindowTitle(QStringLiteral("资产盘点"));
    resize(1100, 760);
    StocktakeHeader h;
    Stocktake::Load(dm, stocktakeId, &h);

    lblTitle = new QLabel(
        QStringLiteral("盘点任务：%1（%2）").arg(h.name, StocktakeState::Caption(h.state)), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 3);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    cbbPlace = editableCombo("cbbPlace", StocktakeResults::PlaceNames(dm, stocktakeId));
    // The departments offered come from the operator's restriction, but the field is editable and
    // takes other text too.
    cbbDept = editableCombo("cbbDept", DeptRestriction::DeptPicker(dm, CurOper()).items);
    // No keepers are proposed; the name is typed.
    cbbUser = editableCombo("cbbUser", {});
    auto* context = new QHBoxLayout;
    context->addWidget(new QLabel(QStringLiteral("盘点地点："), this));
    context->addWidget(cbbPlace, 2);
    context->addWidget(new QLabel(QStringLiteral("盘点部门："), this));
    context->addWidget(cbbDept, 1);
    context->addWidget(new QLabel(QStringLiteral("保管人："), this));
    context->addWidget(cbbUser, 1);

    edtScan = new QLineEdit(this);
    edtScan->setObjectName(QStringLiteral("edtScan"));
    edtScan->setPlaceholderText(QStringLiteral("扫描资产条码或地点标签，或输入资产编号后按回车"));
    QFont big = edtScan->font();
    big.setPointSize(22);
    edtScan->setFont(big);
    edtScan->setMaxLength(5000);
    edtScan->setMinimumHeight(56);

    lblResult = new QLabel(QStringLiteral("请扫描"), this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setAlignment(Qt::AlignCenter);
    lblResult->setMinimumHeight(110);
    lblResult->setWordWrap(true);
    QFont huge = lblResult->font();
    huge.setPointSize(30);
    huge.setBold(true);
    lblResult->setFont(huge);
    lblAsset = new QLabel(this);
    lblAsset->setObjectName(QStringLiteral("lblAsset"));
    lblAsset->setAlignment(Qt::AlignCenter);
    QFont mid = lblAsset->font();
    mid.setPointSize(14);
    lblAsset->setFont(mid);
    // showMessage writes lblAsset as well as lblResult, so it cannot run before both exist.
    showMessage(QStringLiteral("请扫描"), QStringLiteral("#455a64"));

    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblTotals->setFont(mid);
    grdDepts = table("grdDepts",
        {QStringLiteral("使用部门"), QStringLiteral("应盘"), QStringLiteral("已盘"),
            QStringLiteral("完成比例")});
    grdLast = table("grdLast",
        {QStringLiteral("时间"), QStringLiteral("资产编号"), QStringLiteral("资产名称"),
            QStringLiteral("结果")});

    btnUndo = new QPushButton(QStringLiteral("撤销所选扫描"), this);
    btnUndo->setObjectName(QStringLiteral("btnUndo"));
    btnPaste = new QPushButton(QStringLiteral("粘贴清单..."), this);
    btnPaste->setObjectName(QStringLiteral("btnPaste"));
    btnImport = new QPushButton(QStringLiteral("导入盘点文件..."), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnRefresh = new QPushButton(QStringLiteral("刷新"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnPhone = new QPushButton(QStringLiteral("手机盘点"), this);
    btnPhone->setObjectName(QStringLiteral("btnPhone"));
    // This is decided once, on opening: the phone setup must be ready and the stocktake open at
    // that moment.
    btnPhone->setEnabled(PhoneSetup::current().ready && h.state == StocktakeState::Open);

    // The phones' panel, shown while the server runs: the QR code a phone scans to pair, the
    // address and the certificate's fingerprint to compare, and the phones paired.
    grpPhone = new QGroupBox(QStringLiteral("手机盘点"), this);
    grpPhone->setObjectName(QStringLiteral("grpPhone"));
    cbbPhoneAddress = new QComboBox(grpPhone);
    cbbPhoneAddress->setObjectName(QStringLiteral("cbbPhoneAddress"));
    // The addresses are collected once here; startPhones adds the one it is given if the list
    // lacks it.
    for (const QHostAddress& a : PhoneService::LanAddresses())
        cbbPhoneAddress->addItem(a.toString());
    lblPhoneQr = new QLabel(grpPhone);
    lblPhoneQr->setObjectName(QStringLiteral("lblPhoneQr"));
    lblPhoneQr->setAlignment(Qt::AlignCenter);
    // The same 240 by 240 to which showPhones scales the code, so the panel does not change size
    // when it appears.
    lblPhoneQr->setMinimumSize(240, 240);
    lblPhoneUrl = new QLabel(grpPhone);
    lblPhoneUrl->setObjectName(QStringLiteral("lblPhoneUrl"));
    lblPhoneUrl->setWordWrap(true);
    lblPhoneUrl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPhoneFingerprint = new QLabel(grpPhone);
    lblPhoneFingerprint->setObjectName(QStringLiteral("lblPhoneFingerprint"));
    lblPhoneFingerprint->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lblPhoneFingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grdPhones = table("grdPhones",
        {QStringLiteral("手机地址"), QStringLiteral("设备"), QStringLiteral("配对时间"),
            QStringLiteral("扫描数")});
    grdPhones->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdPhones->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    btnPhoneEnd = new QPushButton(QStringLiteral("断开所选手机"), grpPhone);
    btnPhoneEnd->setObjectName(QStringLiteral("btnPhoneEnd"));
    btnPhoneStop = new QPushButton(QStringLiteral("停止"), grpPhone);
    btnPhoneStop->setObjectName(QStringLiteral("btnPhoneStop"));
    auto* phoneLayout = new QVBoxLayout(grpPhone);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("本机地址："), grpPhone));
    addressRow->addWidget(cbbPhoneAddress, 1);
    phoneLayout->addLayout(addressRow);
    phoneLayout->addWidget(
        new QLabel(QStringLiteral("用手机扫描二维码配对（每个二维码只能用一次）："), grpPhone));
    phoneLayout->addWidget(lblPhoneQr);
    phoneLayout->addWidget(lblPhoneUrl);
    phoneLayout->addWidget(new QLabel(QStringLiteral("证书指纹（请与手机浏览器显示的核对）："), grpPhone));
    phoneLayout->addWidget(lblPhoneFingerprint);
    phoneLayout->addWidget(grdPhones, 1);
    auto* phoneButtons = new QHBoxLayout;
    phoneButtons->addWidget(btnPhoneEnd);
    phoneButtons->addStretch();
    phoneButtons->addWidget(btnPhoneStop);
    phoneLayout->addLayout(phoneButtons);
    grpPhone->setMinimumWidth(360);
    grpPhone->hide();

    for (QPushButton* b :
        {btnUndo, btnPaste, btnImport, btnRefresh, btnClose, btnPhone, btnPhoneEnd, btnPhoneStop}) {
        // Enter ends every scan and also reaches the dialog, which would press an auto-default
        // button with it. Without focus, a button does not take the keyboard from the scan field
        // when clicked either.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }

    auto* outer = new QHBoxLayout(this);
    auto* root = new QVBoxLayout;
    outer->addLayout(root, 1);
    outer->addWidget(grpPhone);
    root->addWidget(lblTitle);
    root->addLayout(context);
    root->addWidget(edtScan);
    root->addWidget(lblResult);
    root->addWidget(lblAsset);
    auto* lists = new QGridLayout;
    lists->addWidget(lblTotals, 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("最近的扫描："), this), 0, 1);
    lists->addWidget(grdDepts, 1, 0);
    lists->addWidget(grdLast, 1, 1);
    root->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnUndo);
    buttons->addWidget(btnPaste);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnPhone);
    buttons->addStretch();
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    connect(edtScan, &QLineEdit::returnPressed, this, &TfrmStocktakeCount::scanEntered);
    connect(btnUndo, &QPushButton::clicked, this, &TfrmStocktakeCount::undoClick);
    connect(btnPaste, &QPushButton::clicked, this, &TfrmStocktakeCount::pasteClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmStocktakeCount::importClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmStocktakeCount::refreshTotals);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnPhone, &QPushButton::clicked, this, &TfrmStocktakeCount::phoneClick);
    connect(btnPhoneEnd, &QPushButton::clicked, this, &TfrmStocktakeCount::phoneEndClick);
    connect(btnPhoneStop, &QPushButton::clicked, this, &TfrmStocktakeCount::stopPhones);
    // The service reports its changes through this one signal, and showPhones rebuilds the whole
    // panel from the service's state each time.
    connect(m_phones, &PhoneService::changed, this, &TfrmStocktakeCount::showPhones);
    // Enter in a context field hands the focus back to the scan field.
    for (QComboBox* c : {cbbPlace, cbbDept, cbbUser})
        c->lineEdit()->installEventFilter(this);
    // Other workstations count too: their counts show within half a minute.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(30000);
    connect(m_refresh, &QTimer::timeout, this, &TfrmStocktakeCount::refreshTotals);
    m_refresh->start();
    // The first reading needs all labels, tables and m_phones in place, so it comes last.
    refreshTotals();
    edtScan->setFocus();
}

bool TfrmStocktakeCount::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the line edits of the three context combos only. Swallowing Enter keeps
    // it from the dialog and from the combo, which would otherwise add the typed text to its list;
    // the text itself stays in the field and inputFor reads it.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            keepFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmStocktakeCount::keepFocus()
{
    edtScan->setFocus();
    // With the text selected, the next scan replaces anything left in the field instead of being
    // appended to it.
    edtScan->selectAll();
}

ScanInput TfrmStocktakeCount::inputFor(const QString& code) const
{
    ScanInput in;
    in.code = code;
    // The current text counts, whether picked or typed. A blank field is passed on as an empty
    // string.
    in.address = cbbPlace->currentText();
    in.dept = cbbDept->currentText();
    in.user = cbbUser->currentText();
    return in;
}

void TfrmStocktakeCount::scanEntered()
{
    // The text is copied before the field is cleared, and the field is ready again before the scan
    // is processed.
    const QString text = edtScan->text();
    edtScan->clear();
    keepFocus();
    QString place;
    // A place label counts nothing: it only sets the place, which inputFor then hands to the scans
    // after it. It must be tested first, or the label would be taken for an asset code.
    if (StocktakeScan::ParsePlaceLabel(text, &place)) {
        cbbPlace->setCurrentText(place);
        showMessage(QStringLiteral("盘点地点：%1").arg(place), QStringLiteral("#37474f"));
        QApplication::beep();
        return;
    }
    // Each scan is recorded with the operator and context of this moment; changing a field later
    // affects only later scans.
    const ScanResult r = StocktakeScan::Scan(m_dm, CurOper(), m_id, inputFor(text));
    showResult(r);
    remember(r);
    refreshTotals();
}

void TfrmStocktakeCount::showMessage(const QString& text, const QString& colour, const QString& detail)
{
    lblResult->setText(text);
    lblResult->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: %1; border-radius: 6px; padding: 8px; }")
            .arg(colour));
    // The asset line is replaced at every call, so the asset of an earlier scan does not stand
    // under a newer message.
    lblAsset->setText(detail);
}

void TfrmStocktakeCount::showResult(const ScanResult& r)
{
    QString detail;
    // Empty parts are left out: code A01, name 打印机 and department 财务部 give "A01  打印机    财务部", and
    // without a name just the code and department. The two-argument arg fills both places in one
    // pass, so a percent sign in the code is not taken for a placeholder.
    if (!r.code.isEmpty())
        detail = r.name.isEmpty() ? r.code : QStringLiteral("%1  %2").arg(r.code, r.name);
    if (!r.expectedDept.isEmpty())
        detail += QStringLiteral("    %1").arg(r.expectedDept);
    if (!r.expectedAddress.isEmpty())
        detail += QStringLiteral("    %1").arg(r.expectedAddress);
    showMessage(r.message, colourOf(r.outcome), detail);
    // One beep for a find as booked, two for anything to look at.
    QApplication::beep();
    // The second beep waits 180 ms so that it is heard apart from the first. The lambda holds
    // nothing of the window, which may be closed by then.
    if (r.outcome != ScanOutcome::Match)
        QTimer::singleShot(180, [] { QApplication::beep(); });
}

void TfrmStocktakeCount::remember(const ScanResult& r)
{
    // An empty or unusable entry without a code gives nothing to list; a refusal with a code is
    // kept, so the operator can see which one it was.
    if (r.outcome == ScanOutcome::Refused && r.code.isEmpty())
        return;
    // The newest comes first in both lists, and row n of grdLast must stay entry n of m_last:
    // undoClick uses one index for both. Anything that sorts or filters the table would break
    // that.
    m_last.prepend(r);
    while (m_last.size() > 50)
        m_last.removeLast();
    grdLast->insertRow(0);
    // The last cell carries the reason for a refusal or failure and the plain caption for other
    // outcomes.
    const QStringList cells = {QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), r.code, r.name,
        r.outcome == ScanOutcome::Refused || r.outcome == ScanOutcome::Failed
            ? r.message
            : StocktakeScan::OutcomeCaption(int(r.outcome))};
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == 3)
            item->setForeground(QColor(colourOf(r.outcome)));
        grdLast->setItem(0, c, item);
    }
    // m_last was cut to 50 above; the table follows its size, so the 51st scan pushes out the
    // oldest row in both.
    while (grdLast->rowCount() > m_last.size())
        grdLast->removeRow(grdLast->rowCount() - 1);
    // The newest scan becomes the current row, so 撤销所选扫描 applies to it unless another is picked.
    grdLast->selectRow(0);
}

void TfrmStocktakeCount::undoClick()
{
    const int row = grdLast->currentRow();
    if (row < 0 || row >= m_last.size()) {
        ShowMess(QStringLiteral("请先在最近的扫描中选择要撤销的一条！"), MessInfo);
        keepFocus();
        return;
    }
    const ScanResult& r = m_last[row];
    // A refused scan, for example, can be in the list without having been recorded, so there is
    // nothing to take back.
    if (!r.counted()) {
        ShowMess(QStringLiteral("这次扫描没有记录，无需撤销。"), MessInfo);
        keepFocus();
        return;
    }
    if (ShowMess(QStringLiteral("撤销对 %1 的这次扫描吗？").arg(r.code), MessQuestion) != MessYes) {
        keepFocus();
        return;
    }
    // The scan is identified by its own reference, not by its code, since one code can be in the
    // list several times. An empty answer means success; otherwise the text is the reason and the
    // entry stays in the list.
    const QString why = StocktakeScan::Undo(m_dm, CurOper(), m_id, r.ref);
    if (!why.isEmpty()) {
        ShowMess(why, MessWarning);
    } else {
        // r refers into m_last, so the message that uses it must be built before removeAt. The row
        // then goes from both lists under the same index.
        showMessage(QStringLiteral("已撤销：%1").arg(r.code), QStringLiteral("#455a64"));
        m_last.removeAt(row);
        grdLast->removeRow(row);
        refreshTotals();
    }
    keepFocus();
}

void TfrmStocktakeCount::countPasted(const QString& text)
{
    QList<ScanInput> inputs;
    // Each code starts with the context fields as they stand now, and the whole list goes to
    // ScanBatch in one call with its order kept.
    for (const QString& code : StocktakeScan::SplitPastedCodes(text))
        inputs << inputFor(code);
    if (inputs.isEmpty())
        return;
    const StocktakeScan::BatchResult b = StocktakeScan::ScanBatch(m_dm, CurOper(), m_id, inputs);
    // A failed batch adds nothing to the recent scans, only the message. The totals are read again
    // in either case.
    if (!b.ok) {
        showMessage(b.message, colourOf(ScanOutcome::Refused));
        ShowMess(b.message, MessWarning);
    } else {
        // Results are remembered in list order, so the last code ends on top; of 80 codes the
        // first 30 drop out again.
        for (const ScanResult& r : b.results)
            remember(r);
        showMessage(QStringLiteral("清单已盘点"), colourOf(ScanOutcome::Match), b.message);
    }
    refreshTotals();
}

void TfrmStocktakeCount::pasteClick()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgPaste"));
    dialog.setWindowTitle(QStringLiteral("粘贴盘点清单"));
    dialog.resize(420, 420);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("每行一个资产编号（也可以用逗号、分号或制表符分隔）；"
                                                "以 %1 开头的一行设定其后各行的盘点地点。")
                                     .arg(StocktakeScan::PlacePrefix()),
        &dialog));
    auto* memo = new QPlainTextEdit(&dialog);
    memo->setObjectName(QStringLiteral("memCodes"));
    layout->addWidget(memo);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("盘点"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The dialog lives on the stack and owns the memo, so the text is taken before this method
    // returns. Cancelling discards it.
    if (HostServices::instance().runDialog(&dialog) == QDialog::Accepted)
        countPasted(memo->toPlainText());
    keepFocus();
}

void TfrmStocktakeCount::importClick()
{
    const QString path = HostServices::instance().chooseOpenFile(QStringLiteral("导入盘点文件"), QString(),
        QStringLiteral("盘点文件 (*.csv *.xlsx *.xls *.txt);;所有文件 (*)"));
    if (path.isEmpty()) {
        keepFocus();
        return;
    }
    // The wait cursor must be gone before any message box opens, so it is restored right after the
    // run.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only the place is handed over; the department and keeper fields play no part in an import.
    const StocktakeCountFile::Outcome o
        = StocktakeCountFile::Run(m_dm, CurOper(), m_id, path, cbbPlace->currentText());
    QApplication::restoreOverrideCursor();
    if (!o.ok) {
        QString text = o.message;
        // At most 20 refused lines are spelled out to keep the message box readable: 23 refusals
        // give 20 lines and the dots, exactly 20 give no dots.
        const int shown = qMin(20, int(o.refused.size()));
        for (int i = 0; i < shown; ++i)
            text += QStringLiteral("\n第 %1 行 %2：%3 %4")
                        .arg(o.refused[i].row)
                        .arg(o.refused[i].column, o.refused[i].value, o.refused[i].reason);
        if (o.refused.size() > shown)
            text += QStringLiteral("\n……");
        showMessage(QStringLiteral("盘点文件没有导入"), colourOf(ScanOutcome::Refused));
        ShowMess(text, MessWarning);
    } else {
        // Only the last 50 results are passed on, as remember keeps no more: of 120 results mid
        // starts at 70, and of 30 it starts at 0 because qMax stops a negative position.
        for (const ScanResult& r : o.batch.results.mid(qMax(0, int(o.batch.results.size()) - 50)))
            remember(r);
        showMessage(QStringLiteral("盘点文件已导入"), colourOf(ScanOutcome::Match), o.message);
    }
    refreshTotals();
    keepFocus();
}

void TfrmStocktakeCount::refreshTotals()
{
    const StocktakeResults::Totals t = StocktakeResults::Read(m_dm, m_id);
    // When the reading fails, the figures already shown stay, and the next timer tick tries again.
    if (!t.ok)
        return;
    // Finished or voided on another workstation: the phones are told by their scans' answers
    // until now, and from now on the server is gone.
    if (m_phones->running()) {
        StocktakeHeader h;
        // The server is stopped only when the header was read and says the stocktake is not open;
        // a failed read leaves the phones running.
        if (Stocktake::Load(m_dm, m_id, &h) && h.state != StocktakeState::Open) {
            stopPhones();
            showMessage(
                QStringLiteral("该盘点任务已%1，手机盘点已停止。").arg(StocktakeState::Caption(h.state)),
                colourOf(ScanOutcome::Refused));
        }
    }
    // The fraction is cut off, not rounded: 199 of 200 is 99.5 and shows 99, so 100 appears only
    // once nothing is left to count. With nothing expected it shows 0 instead of dividing by zero.
    const int percent = t.all.expected > 0 ? int(100.0 * t.all.counted / t.all.expected) : 0;
    lblTotals->setText(QStringLiteral("已盘 %1 / 应盘 %2（%3%），盘盈 %4")
                           .arg(t.all.counted)
                           .arg(t.all.expected)
                           .arg(percent)
                           .arg(t.extras));
    // Setting the row count drops surplus rows of the last reading; setItem then replaces the
    // remaining cells, and the table deletes the old items.
    grdDepts->setRowCount(int(t.depts.size()));
    for (int i = 0; i < t.depts.size(); ++i) {
        const StocktakeResults::DeptShare& d = t.depts[i];
        const QStringList cells = {d.dept.isEmpty() ? QStringLiteral("（无部门）") : d.dept,
            QString::number(d.expected), QString::number(d.counted),
            QStringLiteral("%1%").arg(d.expected > 0 ? int(100.0 * d.counted / d.expected) : 0)};
        for (int c = 0; c < cells.size(); ++c)
            grdDepts->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

void TfrmStocktakeCount::phoneClick()
{
    keepFocus();
    // A running server is left as it is and only its panel is brought up, since a new start would
    // disturb the phones already paired.
    if (m_phones->running()) {
        grpPhone->show();
        return;
    }
    if (cbbPhoneAddress->count() == 0) {
        ShowMess(QStringLiteral("本机没有可供手机连接的局域网地址（IPv4），无法进行手机盘点。\n"
                                "请检查网络连接后再试。"),
            MessWarning);
        return;
    }
    startPhones(QHostAddress(cbbPhoneAddress->currentText()));
}

bool TfrmStocktakeCount::startPhones(const QHostAddress& address)
{
    const PhoneSetup& setup = PhoneSetup::current();
    // The check must precede the cast to quint16, which would silently wrap a larger number: 70000
    // would become 4464.
    if (setup.port < 0 || setup.port > 65535) {
        ShowMess(QStringLiteral("Config.ini 中 [Phone] Port 的值 %1 不是有效的端口号（0～65535）。")
                     .arg(setup.port),
            MessWarning);
        return false;
    }
    PhoneServerOptions o;
    o.stocktakeId = m_id;
    // The operator is fixed when the server starts and goes into its options with the stocktake's
    // id.
    o.oper = CurOper();
    o.address = address;
    o.port = quint16(setup.port);
    o.open = setup.opener();
    o.dialect = m_dm.dialect();
    QString why;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The certificate is prepared for all LAN addresses of this machine, not just the chosen one.
    const bool identity = PhoneCertificate::LoadOrCreate(
        PhoneService::CertificateFolder(), PhoneService::LanAddresses(), &o.identity, &why);
    // Without an identity the start is not attempted, so why still holds the reason of the step
    // that failed.
    const bool started = identity && m_phones->start(o, &why);
    QApplication::restoreOverrideCursor();
    if (!started) {
        ShowMess(QStringLiteral("手机盘点没有启动：%1").arg(why), MessWarning);
        return false;
    }
    // showPhones builds the readable address from this combo, so the combo must show the served
    // address before that call. It is then locked until stopPhones, or the text could name an
    // address the server does not use.
    if (cbbPhoneAddress->findText(address.toString()) < 0)
        cbbPhoneAddress->addItem(address.toString());
    cbbPhoneAddress->setCurrentText(address.toString());
    cbbPhoneAddress->setEnabled(false);
    // Taken from the certificate the running service holds, so it matches what a phone's browser
    // is shown.
    lblPhoneFingerprint->setText(PhoneCertificate::FingerprintText(m_phones->certificate()));
    grpPhone->show();
    showPhones();
    return true;
}

void TfrmStocktakeCount::showPhones()
{
    if (!m_phones->running()) {
        // After a stop the old code and address must not remain, as nobody answers there any more.
        lblPhoneQr->clear();
        lblPhoneUrl->clear();
        grdPhones->setRowCount(0);
        return;
    }
    const QString url = m_phones->pairUrl();
    // The address without the token, for a person to read; the token is only in the QR code.
    lblPhoneUrl->setText(
        QStringLiteral("https://%1:%2/").arg(cbbPhoneAddress->currentText()).arg(m_phones->port()));
    // The code is drawn at twice the shown size on white. While there is no pairing address, the
    // picture stays blank white.
    QImage qr(480, 480, QImage::Format_RGB32);
    qr.fill(Qt::white);
    if (!url.isEmpty()) {
        QPainter painter(&qr);
        painter.setRenderHint(QPainter::Antialiasing, false);
        Barcode::draw(painter, QRectF(0, 0, qr.width(), qr.height()), QStringLiteral("qr"), url);
    }
    // Fast scaling and drawing without antialiasing keep the edges of the squares sharp; smoothing
    // would turn them grey and harder to scan.
    lblPhoneQr->setPixmap(
        QPixmap::fromImage(qr).scaled(240, 240, Qt::KeepAspectRatio, Qt::FastTransformation));
    const QList<PhoneClientInfo>& clients = m_phones->clients();
    grdPhones->setRowCount(int(clients.size()));
    int scans = 0;
    for (int i = 0; i < clients.size(); ++i) {
        const PhoneClientInfo& c = clients[i];
        scans += c.scans;
        const QStringList cells
            = {c.address, c.device, c.since.toString(QStringLiteral("hh:mm:ss")), QString::number(c.scans)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // The client's id travels with the cells, so phoneEndClick need not identify a phone
            // by its displayed address.
            item->setData(Qt::UserRole, c.id);
            grdPhones->setItem(i, col, item);
        }
    }
    // The phones' counts show in the totals as they come.
    if (scans != m_phoneScans) {
        // Stored before refreshTotals, because that may call stopPhones, which sets the figure
        // back to 0; stored afterwards, it would overwrite that zero.
        m_phoneScans = scans;
        refreshTotals();
    }
}

void TfrmStocktakeCount::phoneEndClick()
{
    keepFocus();
    const int row = grdPhones->currentRow();
    // The current row is -1 while nothing has been picked, and an empty cell has no item to read.
    if (row < 0 || !grdPhones->item(row, 0)) {
        ShowMess(QStringLiteral("请先在列表中选择要断开的手机！"), MessInfo);
        return;
    }
    if (ShowMess(QStringLiteral("断开手机 %1 吗？它需要重新扫码配对才能继续盘点。")
                     .arg(grdPhones->item(row, 0)->text()),
            MessQuestion)
        != MessYes)
        return;
    m_phones->endClient(grdPhones->item(row, 0)->data(Qt::UserRole).toInt());
}

void TfrmStocktakeCount::stopPhones()
{
    m_phones->stop();
    // The next session is compared from zero again and not with the sum of this one.
    m_phoneScans = 0;
    cbbPhoneAddress->setEnabled(true);
    grpPhone->hide();
    keepFocus();
}

void TfrmStocktakeCount::done(int result)
{
    // Closing the window ends every phone's session.
    m_phones->stop();
    QDialog::done(result);
}
