#include "PicturePage.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "HostServices.h"
#include "PictureThumbnails.h"
#include "SqlValue.h"

#include <QListWidget>

PicturePage::PicturePage(const DetailPageContext& context, QWidget* parentWidget)
    : DetailPage(DetailTab::Pictures, context, parentWidget)
{
    ListView2 = new QListWidget;
    ListView2->setObjectName(QStringLiteral("ListView2"));
    m_page = MakeDetailPageWidget(parentWidget, ListView2);
    SetUpPictureList(ListView2);
    connect(
        ListView2, &QListWidget::itemDoubleClicked, this, [this] { m_ctx.host.runCommand(Cmd::DetailEdit); });
}

void PicturePage::clear()
{
    ListView2->clear();
}

void PicturePage::setChosen(bool chosen)
{
    const bool comingBack = chosen && !m_chosen;
    m_chosen = chosen;
    // Coming back shows the pictures of the asset now current.
    if (comingBack && isOpen())
        showThumbnails();
}

bool PicturePage::offers(int code) const
{
    switch (code) {
    case Cmd::DetailRename:
        return true;
    case Cmd::DetailSort:
    case Cmd::DetailExport:
    case Cmd::DetailReturn:
        return false;
    default:
        return true;
    }
}

void PicturePage::reload()
{
    if (m_chosen)
        showThumbnails();
}

void PicturePage::showThumbnails()
{
    ShowThumbnails(m_ctx.dm, SqlValue::toInt(currentMainId()), ListView2);
}

void PicturePage::remove()
{
    if (ListView2->count() == 0) {
        ShowMess(QStringLiteral("此表为空，没有图片信息记录需要删除！"), MessError);
        return;
    }
    QListWidgetItem* item = ListView2->currentItem();
    if (!item || !item->isSelected()) {
        ShowMess(QStringLiteral("没有图片选择，请选择需要删除的配件图片！"), MessInfo);
        return;
    }
    const QString question = QStringLiteral("真的要删除当前图片 “") + item->text() + QStringLiteral("”吗？");
    if (ShowMess(question, MessQuestion) == MessNo)
        return;
    AssetRegisterService::DeleteAttachedRecord(m_ctx.dm, AssetRegisterService::AttachedKind::Picture,
        RowRef::fromFields(item->data(PictureIdRole), item->data(PictureVersionRole)));
    // The rebuilt list shows what is stored.
    showThumbnails();
}
