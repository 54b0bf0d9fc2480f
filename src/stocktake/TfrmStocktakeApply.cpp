#include "TfrmStocktakeApply.h"

#include "CodeListCombo.h"
#include "DataServices.h"
#include "HostServices.h"
#include "OperState.h"
#include "StocktakeApply.h"
#include "StocktakeResults.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmStocktakeApply::TfrmStocktakeApply(DataServices& dm, int stocktakeId, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_id(stocktakeId)
{
    setObjectName(QStringLiteral("TfrmStocktakeApply"));
    setWindowTitle(QStringLiteral("处理盘点结果"));
    const StocktakeResults::Totals t = StocktakeResults::Read(dm, stocktakeId);
    const int moves = t.all.byOutcome[2] + t.all.byOutcome[3] + t.all.byOutcome[4];
    lblSummary
        = new QLabel(QStringLiteral("位置、部门或保管人不符 %1 项，盘亏 %2 项，盘盈 %3 项。\n"
                                    "每项处理写一条资产变更记录（变更原因注明本盘点任务），并更新资产档案；"
                                    "已处理过的不会再处理。盘盈的资产请在资产卡片中新增。")
                         .arg(moves)
                         .arg(t.all.byOutcome[0])
                         .arg(t.extras),
            this);
    lblSummary->setWordWrap(true);
    chkMoves = new QCheckBox(QStringLiteral("按盘点结果更新存放地点、使用部门和保管人"), this);
    chkMoves->setObjectName(QStringLiteral("chkMoves"));
    chkMoves->setChecked(moves > 0);
    chkLosses = new QCheckBox(QStringLiteral("盘亏资产的使用情况改为："), this);
    chkLosses->setObjectName(QStringLiteral("chkLosses"));
    cbbState = new CodeListCombo(dm, QStringLiteral("usestate"), this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->setCurrentText(QStringLiteral("盘亏"));
    dtpDate = new QDateEdit(QDate::currentDate(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));

    auto* form = new QFormLayout;
    form->addRow(chkMoves);
    form->addRow(chkLosses, cbbState);
    form->addRow(QStringLiteral("变更日期："), dtpDate);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(box, &QDialogButtonBox::accepted, this, &TfrmStocktakeApply::okClick);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblSummary);
    root->addLayout(form);
    root->addWidget(box);
}

void TfrmStocktakeApply::okClick()
{
    StocktakeApplyRequest req;
    req.stocktakeId = m_id;
    req.allMoves = chkMoves->isChecked();
    if (chkLosses->isChecked()) {
        if (cbbState->currentText().trimmed().isEmpty()) {
            ShowMess(QStringLiteral("请选择盘亏资产的使用情况！"), MessInfo);
            cbbState->setFocus();
            return;
        }
        req.lossState = cbbState->currentText();
        req.allLosses = true;
    }
    req.date = dtpDate->date();
    const StocktakeApplyResult r = StocktakeApply::Apply(m_dm, CurOper(), req);
    ShowMess(r.message, r.ok ? MessInfo : MessWarning);
    if (r.ok) {
        m_applied = true;
        accept();
    }
}
