/*
 * Lets the clerk choose which pending results of one stocktake are applied and sends the chosen
 * ids off in one request. The constructor loads the model, builds and connects the widgets, then
 * chooses all moves. Clicks in the table, the two kind boxes and the two buttons change the model;
 * showChosen then copies its counts back into the boxes and the line below the table. m_syncing
 * keeps that copying from being taken for clicks. okClick builds the request from the model and
 * closes the dialog only when applying succeeded.
 */
#include "TfrmStocktakeApply.h"

#include "CodeListCombo.h"
#include "DataServices.h"
#include "HostServices.h"
#include "NumberFormat.h"
#include "OperState.h"
#include "StocktakeApply.h"
#include "StocktakeApplyModel.h"
#include "StocktakeResults.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmStocktakeApply::TfrmStocktakeApply(DataServices& dm, int stocktakeId, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_id(stocktakeId)
{
    setObjectName(QStringLiteral("TfrmStocktakeApply"));
    setWindowTitle(QStringLiteral("处理盘点结果"));
    resize(860, 560);
    bool read = false;
    const QList<StocktakeApplyRow> rows = StocktakeApply::PendingRows(dm, stocktakeId, &read);
    // A failed read is reported but does not stop the dialog, which opens with whatever rows came
    // back.
    if (!read)
        ShowMess(QStringLiteral("读取盘点结果失败！\n%1").arg(dm.lastError()), MessWarning);
    model = new StocktakeApplyModel(this);
    // The summary text below asks the model for its totals, so the rows must be in it first.
    model->setRows(rows);
    const StocktakeResults::Totals t = StocktakeResults::Read(dm, stocktakeId);

    lblSummary
        = new QLabel(QStringLiteral("未处理的：位置、部门或保管人不符 %1 项，盘亏 %2 项；盘盈 %3 项。\n"
                                    "每项处理写一条资产变更记录（变更原因注明本盘点任务），并更新资产档案；"
                                    "已处理过的不会再处理。盘盈的资产请在资产卡片中新增。")
                         .arg(model->rowsOf(StocktakeApplyModel::Moves))
                         .arg(model->rowsOf(StocktakeApplyModel::Losses))
                         .arg(t.extras),
            this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    chkMoves = new QCheckBox(QStringLiteral("位置、部门或保管人不符的全部选中(&M)"), this);
    chkMoves->setObjectName(QStringLiteral("chkMoves"));
    chkLosses = new QCheckBox(QStringLiteral("盘亏的全部选中(&L)"), this);
    chkLosses->setObjectName(QStringLiteral("chkLosses"));
    btnAll = new QPushButton(QStringLiteral("全选(&A)"), this);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    btnNone = new QPushButton(QStringLiteral("全不选(&N)"), this);
    btnNone->setObjectName(QStringLiteral("btnNone"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of these and
    // change the whole choice.
    for (QPushButton* b : {btnAll, btnNone})
        b->setAutoDefault(false);

    grdRows = new QTableView(this);
    grdRows->setObjectName(QStringLiteral("grdRows"));
    grdRows->setModel(model);
    grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This stops cell editors only; a click on a check box still reaches the model's setData.
    grdRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRows->verticalHeader()->hide();
    grdRows->verticalHeader()->setDefaultSectionSize(grdRows->fontMetrics().height() + 8);
    grdRows->horizontalHeader()->setStretchLastSection(true);
    grdRows->setColumnWidth(StocktakeApplyModel::Result, 110);
    grdRows->setColumnWidth(StocktakeApplyModel::Name, 160);
    lblChosen = new QLabel(this);
    lblChosen->setObjectName(QStringLiteral("lblChosen"));

    cbbState = new CodeListCombo(dm, QStringLiteral("usestate"), this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->setCurrentText(QStringLiteral("盘亏"));
    dtpDate = new QDateEdit(QDate::currentDate(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    auto* choose = new QHBoxLayout;
    choose->addWidget(chkMoves);
    choose->addWidget(chkLosses);
    choose->addStretch();
    choose->addWidget(btnAll);
    choose->addWidget(btnNone);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("盘亏资产的使用情况改为："), cbbState);
    form->addRow(QStringLiteral("变更日期："), dtpDate);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(box, &QDialogButtonBox::accepted, this, &TfrmStocktakeApply::okClick);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblSummary);
    root->addLayout(choose);
    root->addWidget(grdRows, 1);
    root->addWidget(lblChosen);
    root->addLayout(form);
    root->addWidget(box);

    // stateChanged also fires when showChosen sets the boxes, hence the m_syncing test in
    // kindClicked.
    connect(chkMoves, &QCheckBox::stateChanged, this,
        [this] { kindClicked(chkMoves, StocktakeApplyModel::Moves); });
    connect(chkLosses, &QCheckBox::stateChanged, this,
        [this] { kindClicked(chkLosses, StocktakeApplyModel::Losses); });
    connect(btnAll, &QPushButton::clicked, this, [this] {
        model->setAllChosen(true);
        showChosen();
    });
    connect(btnNone, &QPushButton::clicked, this, [this] {
        model->setAllChosen(false);
        showChosen();
    });
    connect(model, &QAbstractItemModel::dataChanged, this, &TfrmStocktakeApply::showChosen);
    // As before rows could be chosen: the moves are offered, the losses left to a decision.
    model->setKindChosen(StocktakeApplyModel::Moves, true);
    // With an empty list the model sends no dataChanged, so without this call the boxes and the
    // line would never be set.
    showChosen();
}

void TfrmStocktakeApply::kindClicked(QCheckBox* box, int kind)
{
    // Without this test, showing a choice would alter it: with 2 of 5 moves chosen the box turns
    // partly checked, and that would choose all 5.
    if (m_syncing)
        return;
    // A click on a partly checked box chooses the whole kind.
    const bool chosen = box->checkState() != Qt::Unchecked;
    model->setKindChosen(StocktakeApplyModel::Kind(kind), chosen);
    showChosen();
}

void TfrmStocktakeApply::showChosen()
{
    m_syncing = true;
    for (auto [box, kind] : {std::pair {chkMoves, StocktakeApplyModel::Moves},
             std::pair {chkLosses, StocktakeApplyModel::Losses}}) {
        const int chosen = model->chosenOf(kind);
        const int rows = model->rowsOf(kind);
        box->setEnabled(rows > 0);
        // Of 5 rows, 1 to 4 chosen give partly checked, 5 checked and 0 unchecked. A kind without
        // rows is disabled and unchecked, although its 0 of 0 are equal.
        if (chosen > 0 && chosen < rows) {
            box->setCheckState(Qt::PartiallyChecked);
        } else {
            // Setting PartiallyChecked makes the box tristate; with that off again, a click
            // switches between checked and unchecked only.
            box->setTristate(false);
            box->setChecked(rows > 0 && chosen == rows);
        }
    }
    m_syncing = false;
    const int moves = model->chosenOf(StocktakeApplyModel::Moves);
    const int losses = model->chosenOf(StocktakeApplyModel::Losses);
    lblChosen->setText(QStringLiteral("已选 %1 项（位置、部门或保管人变更 %2 项，盘亏 %3 项），原值合计 %4")
                           .arg(moves + losses)
                           .arg(moves)
                           .arg(losses)
                           .arg(NumberFormat::format(QStringLiteral("￥,0.00"), model->chosenValue())));
}

void TfrmStocktakeApply::okClick()
{
    StocktakeApplyRequest req;
    req.stocktakeId = m_id;
    req.allMoves = false;
    req.moveIds = model->chosenIds(StocktakeApplyModel::Moves);
    req.lossIds = model->chosenIds(StocktakeApplyModel::Losses);
    if (req.moveIds.isEmpty() && req.lossIds.isEmpty()) {
        ShowMess(QStringLiteral("请选择要处理的盘点结果！"), MessInfo);
        return;
    }
    // The state is asked for only when losses are chosen, so an empty box does not hold up moves
    // alone.
    if (!req.lossIds.isEmpty()) {
        if (cbbState->currentText().trimmed().isEmpty()) {
            ShowMess(QStringLiteral("请选择盘亏资产的使用情况！"), MessInfo);
            cbbState->setFocus();
            return;
        }
        req.lossState = cbbState->currentText();
    }
    req.date = dtpDate->date();
    const StocktakeApplyResult r = StocktakeApply::Apply(m_dm, CurOper(), req);
    ShowMess(r.message, r.ok ? MessInfo : MessWarning);
    // On failure the dialog stays open with the choice intact. m_applied is set before accept, so
    // a caller woken by the closing already finds it true.
    if (r.ok) {
        m_applied = true;
        accept();
    }
}
