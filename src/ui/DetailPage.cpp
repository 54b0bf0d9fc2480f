/*
 * Holds the common behaviour of the detail pages and the grid page built on it. A page stays
 * unread until open, after which setAsset reloads it for the current asset. GridDetailPage fills
 * its grid from the derived class's statement with the asset's F_mainID bound, and reloads after a
 * deletion or a saved record. The asset list is shared through the context and may be null, which
 * the code here checks before using it.
 */
#include "DetailPage.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "DataGridLayout.h"
#include "HostServices.h"
#include "RecordEditorBase.h"
#include "SqlValue.h"
#include "WidgetHostServices.h"

#include <QTableView>
#include <QVBoxLayout>

DetailPage::DetailPage(DetailTab tab, const DetailPageContext& context, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_tab(tab)
{
}

void DetailPage::loadLayout()
{
    if (grid() && !layoutKey().isEmpty())
        LoadGridLayout(m_ctx.dm, grid(), layoutKey());
}

void DetailPage::open()
{
    if (m_open)
        return;
    m_open = true;
    reload();
}

// A page not yet opened can skip the change, because open reads whichever asset is current at that
// time.
void DetailPage::setAsset()
{
    if (m_open)
        reload();
}

bool DetailPage::offers(int code) const
{
    switch (code) {
    case Cmd::DetailRename:
    case Cmd::DetailReturn:
        // These two are refused unless a derived page overrides this; every other code is offered
        // by default.
        return false;
    default:
        return true;
    }
}

bool DetailPage::implements(int code) const
{
    return false;
}

QVariant DetailPage::currentMainId() const
{
    return m_ctx.assets ? m_ctx.assets->value(QStringLiteral("F_mainID")) : QVariant();
}

GridDetailPage::GridDetailPage(const Spec& spec, const DetailPageContext& context, QWidget* parentWidget)
    : DetailPage(spec.tab, context, parentWidget)
    , m_kind(spec.kind)
    , m_layoutKey(QString::fromLatin1(spec.layoutKey))
    , m_exportTitle(QString::fromUtf8(spec.exportTitle))
{
    // Created without a parent; MakeDetailPageWidget puts it into a layout, which makes the page
    // widget its parent and owner. The object name must be set before that call, because the
    // page's name is derived from it.
    m_grid = new DataGrid;
    m_grid->setObjectName(QString::fromLatin1(spec.gridName));
    m_grid->setColumns(spec.columns);
    m_grid->setHeadingSort(spec.headingSort);
    m_page = MakeDetailPageWidget(parentWidget, m_grid);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this] { m_ctx.host.runCommand(Cmd::DetailEdit); });
}

void GridDetailPage::clear()
{
    m_grid->close();
}

void GridDetailPage::reload()
{
    m_grid->open(m_ctx.dm, statement(), {{QStringLiteral("F_mainID"), currentMainId()}});
}

void GridDetailPage::remove()
{
    if (m_grid->rowCount() == 0)
        return;
    if (ShowMess(deleteQuestion(), MessQuestion) != MessYes)
        return;
    // The row version goes along with F_ID, taken from the row as the grid shows it, so the
    // deletion can tell a record that was changed since it was read.
    const RowRef row
        = RowRef::fromFields(m_grid->value(QStringLiteral("F_ID")), m_grid->value(RowVersion::Column));
    // Deleted or changed meanwhile, the page shows what is stored now.
    if (AssetRegisterService::DeleteAttachedRecord(m_ctx.dm, m_kind, row)
        != AssetRegisterService::DeleteOutcome::Failed)
        reload();
}

bool GridDetailPage::assetChosen(const QString& text) const
{
    if (m_ctx.assets && m_ctx.assets->rowCount() > 0)
        return true;
    // Reached both without an asset list and with an empty one; only an existing list can take the
    // focus.
    ShowMess(text, MessInfo);
    if (m_ctx.assets)
        m_ctx.assets->view()->setFocus();
    return false;
}

bool GridDetailPage::recordChosen(const QString& text) const
{
    if (m_grid->rowCount() > 0)
        return true;
    ShowMess(text, MessError);
    return false;
}

void GridDetailPage::reopenOn(const QVariant& id)
{
    reload();
    // Reloading loses the position, so the record is looked up by its key. If it is not found the
    // last row is chosen: row 4 of 5, or -1 on an empty page.
    if (!m_grid->locate(QStringLiteral("F_ID"), id))
        m_grid->setCurrentRow(m_grid->rowCount() - 1);
}

void GridDetailPage::showEditor(RecordEditorBase& editor, int mode)
{
    // Connected before the editor is shown, so a save made while it is open already reaches the
    // page. The page is the receiver, so the connection ends with it.
    connect(&editor, &RecordEditorBase::recordWritten, this, [this](int id) { reopenOn(id); });
    DispFormPos(&editor, 1);
    editor.ShowEditor(mode);
}

QString GridDetailPage::dateField(const char* field) const
{
    const QVariant v = m_grid->value(QString::fromLatin1(field));
    const QDate d = SqlValue::toDate(v);
    // Text that does not convert to a date is returned unchanged, so a value the operator can see
    // in the record is not lost.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : SqlValue::text(v);
}

QWidget* MakeDetailPageWidget(QWidget* parent, QWidget* content)
{
    auto* page = new QWidget(parent);
    page->setObjectName(content->objectName() + QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to the layout moves it under the page, which from then on deletes it.
    layout->addWidget(content);
    return page;
}

QList<GridColumn> MakeGridColumns(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QList<GridColumn> result;
    for (const auto& c : list)
        result.append(GridColumn {QString::fromLatin1(c.first), QString::fromUtf8(c.second)});
    return result;
}
