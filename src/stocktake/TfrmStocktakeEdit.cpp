/*
 * Builds the editor for a new stocktake and turns what is ticked in it into the stocktake's scope.
 * The constructor fills four checkable lists from the database, clearFields resets every input,
 * and saveRecord gathers the ticks and passes them with name, date and memo to Stocktake::Create.
 * The id of a successful save stays in m_created, where the caller reads it through createdId once
 * the editor has closed.
 */
#include "TfrmStocktakeEdit.h"

#include "CaptionedFieldGrid.h"
#include "CategoryTree.h"
#include "DataServices.h"
#include "DeptRestriction.h"
#include "HostServices.h"
#include "OperState.h"
#include "Stocktake.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Each item carries the value to save in Qt::UserRole, apart from the caption shown. Without data
// the caption is also the value; with data, the list must be at least as long as items, since both
// are read by the same index.
QListWidget* checkList(const QString& name, const QStringList& items, const QStringList& data = {})
{
    auto* list = new QListWidget;
    list->setObjectName(name);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i], list);
        // Leaving out ItemIsSelectable means a row cannot be highlighted, so the tick is the only
        // state a row can have.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once an item has a check state, so the unticked state has to
        // be set explicitly.
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, data.isEmpty() ? items[i] : data[i]);
    }
    return list;
}

// Returns the stored values, not the captions: a category shown with leading spaces comes back as
// its path. With nothing ticked the result is empty, which the scope takes as no limit.
QStringList ticked(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->data(Qt::UserRole).toString();
    return names;
}

// The layout makes the box the parent of the field, so the lists that checkList creates without a
// parent get their owner here.
QWidget* captioned(const QString& caption, QWidget* field)
{
    auto* box = new QGroupBox(caption);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(field);
    return box;
}

} // namespace

TfrmStocktakeEdit::TfrmStocktakeEdit(DataServices& dm, QWidget* parent)
    : RecordEditorBase(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("TfrmStocktakeEdit"));
    setTitles(QStringLiteral("盘点任务 - 新建"), QStringLiteral("盘点任务 - 新建"));
    setContinuousAddOffered(false);
    setNavigatorShown(NavigatorShown::Never);
    resize(860, 560);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setProperty("imeMode", QStringLiteral("chinese"));
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    memMemo = new QPlainTextEdit(this);
    memMemo->setObjectName(QStringLiteral("memMemo"));
    // Otherwise Tab would put a tab character into the memo instead of moving on to the next
    // field.
    memMemo->setTabChangesFocus(true);
    memMemo->setFixedHeight(48);

    // The departments the operator may choose; the categories with their paths, indented by
    // depth; the places and keepers the register holds.
    const DeptRestriction::Picker depts = DeptRestriction::DeptPicker(dm, CurOper());
    lstDept = checkList(QStringLiteral("lstDept"), depts.items);
    QStringList typeCaptions, typePaths;
    for (const CategoryNode& n : CategoryTree(dm).Load()) {
        // Two spaces for each level below the top, at three code characters a level: length 3
        // gives none, 6 gives two, 9 gives four. The max keeps a code shorter than three from
        // giving a negative count. Captions and paths are appended together so that their indexes
        // match in checkList.
        typeCaptions << QString(std::max(0, n.data.codeLength / 3 - 1) * 2, QLatin1Char(' ')) + n.data.name;
        typePaths << n.data.path;
    }
    lstType = checkList(QStringLiteral("lstType"), typeCaptions, typePaths);
    lstAddress = checkList(QStringLiteral("lstAddress"),
        dm.ComboItems(QStringLiteral("select F_Address from t_assets where isNull(F_Address,'') <> '' "
                                     "group by F_Address order by F_Address")));
    lstUser = checkList(QStringLiteral("lstUser"),
        dm.ComboItems(QStringLiteral(
            "select F_user from t_assets where isNull(F_user,'') <> '' group by F_user order by F_user")));

    auto* panel = new QWidget(this);
    auto* grid = new CaptionedFieldGrid(2, panel);
    grid->add(0, 0, QStringLiteral("盘点名称："), edtName);
    grid->add(0, 1, QStringLiteral("盘点日期："), dtpDate);
    grid->add(1, 0, QStringLiteral("备    注："), memMemo, 2);
    bodyLayout()->addWidget(panel);
    auto* hint = new QLabel(
        QStringLiteral("盘点范围：勾选的条件同时满足；某一栏不勾选表示不限。已报废的资产不参加盘点。"), this);
    bodyLayout()->addWidget(hint);
    auto* scope = new QHBoxLayout;
    scope->addWidget(captioned(QStringLiteral("使用部门"), lstDept));
    scope->addWidget(captioned(QStringLiteral("资产类别（含下级）"), lstType));
    scope->addWidget(captioned(QStringLiteral("存放地点"), lstAddress));
    scope->addWidget(captioned(QStringLiteral("保管人"), lstUser));
    bodyLayout()->addLayout(scope, 1);
    // saveRecord names this same key when it refuses a blank name, so the two strings must stay
    // equal.
    registerField(QStringLiteral("F_name"), edtName);
}

// Also runs for loadCurrent, so the editor starts from defaults and never from a stored stocktake.
// The suggested name takes the current year: in 2030 it reads 2030年资产盘点. The lists keep their rows
// and lose only their ticks.
void TfrmStocktakeEdit::clearFields()
{
    edtName->setText(QStringLiteral("%1年资产盘点").arg(QDate::currentDate().year()));
    dtpDate->setDate(QDate::currentDate());
    memMemo->clear();
    for (QListWidget* list : {lstDept, lstType, lstAddress, lstUser})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
}

RecordSaveResult TfrmStocktakeEdit::saveRecord()
{
    StocktakeScope scope;
    scope.depts = ticked(lstDept);
    scope.categories = ticked(lstType);
    scope.addresses = ticked(lstAddress);
    scope.users = ticked(lstUser);
    // A restricted operator who ticks no department still counts only his own: the freeze adds
    // his restriction whatever the scope says.
    const Stocktake::CreateResult r
        = Stocktake::Create(m_dm, CurOper(), edtName->text(), dtpDate->date(), scope, memMemo->toPlainText());
    // The refusal points at the name field only if the name is blank after trimming; for any other
    // reason the field key is empty and the message stands alone. m_created is left untouched on
    // this path, so a refused first save still reports 0.
    if (!r.created())
        return RecordSaveResult::refused(
            edtName->text().trimmed().isEmpty() ? QStringLiteral("F_name") : QString(), r.message);
    m_created = r.id;
    ShowMess(QStringLiteral("盘点任务已建立，应盘资产 %1 项。").arg(r.expected), MessInfo);
    return RecordSaveResult::done(r.id);
}

QWidget* TfrmStocktakeEdit::firstField() const
{
    return edtName;
}
