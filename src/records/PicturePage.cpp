#include "PicturePage.h"

#include "CommandCodes.h"
#include "CommandHost.h"
#include "FileKinds.h"
#include "HostServices.h"
#include "PictureFile.h"
#include "PictureStore.h"
#include "PictureThumbnails.h"
#include "SqlValue.h"
#include "TDLGeditCurList.h"
#include "TfrmImageDisp.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTableView>

namespace {

const QString& namePrompt()
{
    static const QString t = QStringLiteral("请输入图片的名称：");
    return t;
}

// The filter of the picture-open dialog: every picture format the page stores as it is besides
// the re-encoded bitmaps and JPEG photos.
QString addFilter()
{
    return QStringLiteral("Image Files (*.bmp *.jpg *.jpeg *.png *.gif)"
                          ";;Bitmap Files (*.jpg *.jpeg);;Bitmap Files (*.bmp);;PNG Files (*.png)"
                          ";;GIF Files (*.gif)");
}

} // namespace

PicturePage::PicturePage(const DetailPageContext& context, QWidget* parentWidget)
    : DetailPage(DetailTab::Pictures, context, parentWidget)
{
    ListView2 = new QListWidget;
    ListView2->setObjectName(QStringLiteral("ListView2"));
    m_page = MakeDetailPageWidget(parentWidget, ListView2);
    SetUpPictureList(ListView2);
    // A double click goes through the host's command route instead of calling edit() directly.
    connect(
        ListView2, &QListWidget::itemDoubleClicked, this, [this] { m_ctx.host.runCommand(Cmd::DetailEdit); });
}

void PicturePage::clear()
{
    ListView2->clear();
}

void PicturePage::setChosen(bool chosen)
{
    // Worked out before m_chosen is overwritten; a repeated call with true therefore does not
    // decode all the pictures again.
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

bool PicturePage::implements(int code) const
{
    return code == Cmd::DetailNew || code == Cmd::DetailEdit || code == Cmd::DetailRename;
}

void PicturePage::reload()
{
    // Skipping here loses nothing: setChosen() rebuilds the list when the page is chosen again.
    if (m_chosen)
        showThumbnails();
}

void PicturePage::showThumbnails()
{
    ShowThumbnails(m_ctx.dm, SqlValue::toInt(currentMainId()), ListView2);
}

void PicturePage::showThumbnailsAt(int row)
{
    showThumbnails();
    if (ListView2->count() == 0)
        return;
    // The row is clamped to what remains: if row 4 was the last of five and one has gone,
    // qBound(0, 4, 3) selects row 3.
    QListWidgetItem* item = ListView2->item(qBound(0, row, ListView2->count() - 1));
    ListView2->setCurrentItem(item);
    item->setSelected(true);
}

QListWidgetItem* PicturePage::chosenPicture(const QString& emptyText, const QString& unselectedText) const
{
    if (ListView2->count() == 0) {
        ShowMess(emptyText, MessError);
        return nullptr;
    }
    QListWidgetItem* item = ListView2->currentItem();
    // Qt tracks the current item and the selection separately, so an item can be current without
    // being selected; only a selected one counts as the operator's choice.
    if (!item || !item->isSelected()) {
        ShowMess(unselectedText, MessInfo);
        return nullptr;
    }
    return item;
}

void PicturePage::add()
{
    const int mainId = SqlValue::toInt(currentMainId());
    if (!m_ctx.assets || m_ctx.assets->rowCount() == 0 || mainId <= 0) {
        ShowMess(QStringLiteral("请先选择要增加图片的资产！"), MessInfo);
        if (m_ctx.assets)
            m_ctx.assets->view()->setFocus();
        return;
    }
    const QString path
        = HostServices::instance().chooseOpenFile(QStringLiteral("选择图片"), QString(), addFilter());
    if (path.isEmpty())
        return;
    // A damaged or too large file is refused before the operator names it, and nothing is stored.
    if (QFileInfo(path).size() > MaxStoredFileBytes) {
        ShowMess(PictureStore::TooLargeText(QDir::toNativeSeparators(path)), MessWarning);
        return;
    }
    const PictureFile file = PictureFile::read(path);
    if (!file.ok()) {
        ShowMess(PictureReadErrorText(QDir::toNativeSeparators(path)), MessError);
        return;
    }
    TDLGeditCurList dialog(m_ctx.host.commandWindow());
    dialog.SetPrompt(namePrompt());
    const QString caption = dialog.AskValue(PictureStore::CaptionOf(path));
    if (caption.trimmed().isEmpty())
        return;
    const QString ext = PictureStore::ExtensionOf(path);
    const QByteArray data = StoredPictureBytes(ext, file.image, file.bytes);
    const RecordSaveResult saved = data.isEmpty() ? RecordSaveResult::writeFailed()
                                                  : PictureStore::Add(m_ctx.dm, mainId, caption, ext, data);
    if (!saved.saved())
        ShowMess(saved.message, saved.kind);
    showThumbnails();
    for (int i = 0; i < ListView2->count(); ++i) {
        if (ListView2->item(i)->data(PictureIdRole).toInt() == saved.id) {
            ListView2->setCurrentRow(i);
            break;
        }
    }
}

void PicturePage::edit()
{
    QListWidgetItem* item = chosenPicture(QStringLiteral("此表为空，没有配件图片需要修改！"),
        QStringLiteral("没有图片选择，请选择需要修改的配件图片！"));
    if (!item)
        return;
    // Taken now because a rebuild deletes the item; the number is still valid afterwards.
    const int position = ListView2->row(item);
    const RowRef seen = RowRef::fromFields(item->data(PictureIdRole), item->data(PictureVersionRole));
    PictureStore::Picture stored;
    // The full picture is read again, as the list holds only a small tile. A row that has gone
    // means the list is out of date and is rebuilt; a failed read says nothing about the rows, so
    // the list stays.
    switch (PictureStore::Read(m_ctx.dm, seen.id, &stored)) {
    case PictureStore::ReadOutcome::Found:
        break;
    case PictureStore::ReadOutcome::Gone:
        ShowMess(RowGoneText(), MessWarning);
        showThumbnailsAt(position);
        return;
    case PictureStore::ReadOutcome::Failed:
        ShowMess(DataServices::openFailText(), MessError);
        return;
    }
    const QString fullName = stored.fullName();
    QImage picture;
    if (!DecodeStoredPicture(fullName, stored.data, &picture)) {
        ShowMess(PictureReadErrorText(fullName), MessError);
        return;
    }
    TfrmImageDisp viewer(m_ctx.host.commandWindow());
    QString returned;
    // The viewer gets pointers to both picture and returned, so from here on picture may be a
    // different image from the stored one.
    if (!viewer.ShowPicture(fullName, &picture, &returned))
        return;
    const QString name = QFileInfo(returned).fileName();
    // The same name keeps the row as it is; a cleared viewer brings nothing to store.
    if (name == fullName || name.isEmpty() || picture.isNull())
        return;
    const QString ext = PictureStore::ExtensionOf(name);
    // Three states matter below: unset means no new bytes, empty means encoding failed, and
    // anything else is the data to store. Going from a.png to b.png without loading a file leaves
    // it unset, so only the caption and extension are passed on.
    std::optional<QByteArray> data;
    // BMP and JPEG are encoded from the image, so no file bytes are needed; other formats can only
    // be stored from the bytes the viewer loaded.
    if (PictureStore::EncodingOf(ext) != PictureStore::Encoding::AsFile)
        data = StoredPictureBytes(ext, picture, {});
    else if (!viewer.loadedFileData().isEmpty())
        data = viewer.loadedFileData();
    const RecordSaveResult saved = data && data->isEmpty()
        ? RecordSaveResult::writeFailed()
        : PictureStore::Replace(m_ctx.dm, seen, PictureStore::CaptionOf(name), ext, data);
    if (!saved.saved())
        ShowMess(saved.message, saved.kind);
    showThumbnailsAt(position);
}

void PicturePage::rename()
{
    QListWidgetItem* item = chosenPicture(QStringLiteral("此表为空，没有配件图片名称需要修改！"),
        QStringLiteral("没有图片选择，请选择需要更名的配件图片！"));
    if (!item)
        return;
    TDLGeditCurList dialog(m_ctx.host.commandWindow());
    dialog.SetPrompt(namePrompt());
    // The item text is the caption alone, without the extension, so renaming leaves the file type
    // out of the operator's hands.
    const QString caption = dialog.AskValue(item->text());
    if (caption.trimmed().isEmpty() || caption == item->text())
        return;
    const RowRef seen = RowRef::fromFields(item->data(PictureIdRole), item->data(PictureVersionRole));
    const RecordSaveResult saved = PictureStore::Rename(m_ctx.dm, seen, caption);
    if (!saved.saved()) {
        ShowMess(saved.message, saved.kind);
        // The row is worked out as an argument, before the rebuild inside the call deletes the
        // item.
        showThumbnailsAt(ListView2->row(item));
        return;
    }
    // The guarded write advanced the version by one: the item stays in step without reading
    // every picture again.
    item->setText(caption);
    item->setData(PictureVersionRole, seen.version + 1);
}

void PicturePage::remove()
{
    QListWidgetItem* item = chosenPicture(QStringLiteral("此表为空，没有图片信息记录需要删除！"),
        QStringLiteral("没有图片选择，请选择需要删除的配件图片！"));
    if (!item)
        return;
    const QString question = QStringLiteral("真的要删除当前图片 “") + item->text() + QStringLiteral("”吗？");
    if (ShowMess(question, MessQuestion) == MessNo)
        return;
    // The RowRef is built from the item before showThumbnails() clears the list.
    PictureStore::Delete(
        m_ctx.dm, RowRef::fromFields(item->data(PictureIdRole), item->data(PictureVersionRole)));
    // The rebuilt list shows what is stored.
    showThumbnails();
}
