/*
 * Reads and writes the picture rows of t_ImageREC and derives caption, extension and encoding from
 * file names. Changes to an existing row go through guardedUpdate, which combines the row version
 * check, the check of the owning asset and the commit in one transaction; Add makes its own, with
 * the asset check before the insert. Deleting is handed to AssetRegisterService.
 */
#include "PictureStore.h"

#include "AttachedRecordSave.h"
#include "DataServices.h"
#include "DbTransaction.h"
#include "FileKinds.h"
#include "HostServices.h"
#include "OperState.h"
#include "RecordAssetCheck.h"
#include "RecordInsert.h"
#include "SqlValue.h"

#include <QSqlQuery>

namespace PictureStore {

namespace {

// Used for the insert and the versioned update. The select in Read and the subquery in
// guardedUpdate spell the same name out and must follow any change.
const QString kTable = QStringLiteral("t_ImageREC");

// Accepts both separators, whatever the platform. Without one the position is -1 and mid(0)
// returns the whole name.
QString fileNameOf(const QString& path)
{
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// sets is the text of the SET list and params holds a value for each placeholder in it. The result
// of the version check is returned as it is when the row was not updated, so the caller learns the
// reason.
RecordSaveResult guardedUpdate(
    DataServices& dm, const RowRef& row, const QString& sets, const SqlParams& params)
{
    DbTransaction tx(dm.database());
    if (!tx.ok())
        return RecordSaveResult::writeFailed();
    QSqlQuery q(dm.database());
    const RecordSaveResult r
        = RowVersion::SaveResult(RowVersion::Update(dm, q, kTable, row, sets, params), row.id);
    if (!r.saved())
        return r;
    // The picture's asset as stored now, in the same transaction: a refusal undoes the update.
    const RecordSaveResult asset = CheckRecordAsset(dm, q,
        {QStringLiteral("F_mainID = (select F_mainID from t_ImageREC where F_ID = :RecAsset)"),
            {{QStringLiteral("RecAsset"), row.id}}},
        CurOper(), {}, AttachedAssetGoneText());
    if (!asset.saved())
        return asset;
    // The update's own result is handed on only once the commit has succeeded; until then it is
    // not final.
    return tx.commit() ? r : RecordSaveResult::writeFailed();
}

} // namespace

Encoding EncodingOf(const QString& fileExt)
{
    switch (ImageKindOfFile(fileExt)) {
    case 1:
        return Encoding::Bitmap;
    case 2:
        return Encoding::Jpeg;
    default:
        return Encoding::AsFile;
    }
}

// "pump.front.JPG" gives "pump", while ExtensionOf gives ".JPG", so the middle part is in neither.
// Without a dot indexOf gives -1, and left(-1) returns the whole name.
QString CaptionOf(const QString& fileName)
{
    const QString name = fileNameOf(fileName);
    return name.left(name.indexOf(QLatin1Char('.')));
}

QString ExtensionOf(const QString& fileName)
{
    const QString name = fileNameOf(fileName);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// picture must not be null, and it is filled only for Found; on Gone or Failed it keeps what it
// held.
ReadOutcome Read(DataServices& dm, int id, Picture* picture)
{
    QSqlQuery q(dm.database());
    // One row is read once, so the driver need not keep the result, picture bytes included, for
    // going back.
    q.setForwardOnly(true);
    if (!dm.run(q,
            QStringLiteral(
                "select F_ID, F_mainID, F_caption, F_fileExt, F_SETimage, F_rowver from t_ImageREC "
                "where F_ID = :F_ID"),
            {{QStringLiteral("F_ID"), id}}))
        return ReadOutcome::Failed;
    if (!q.next())
        return ReadOutcome::Gone;
    // The version, column 5, comes from the same read as the contents. Passing this row to
    // Replace, Rename or Delete ties the write to exactly what was shown.
    picture->row = RowRef::fromFields(q.value(0), q.value(5));
    picture->mainId = SqlValue::toInt(q.value(1));
    picture->caption = SqlValue::text(q.value(2));
    picture->fileExt = SqlValue::text(q.value(3));
    picture->data = q.value(4).toByteArray();
    return ReadOutcome::Found;
}

QString TooLargeText(const QString& file)
{
    return QStringLiteral("图片文件") + StoredFileLimitText()
        + QStringLiteral("，不能保存到数据库中：%1").arg(file);
}

RecordSaveResult Add(
    DataServices& dm, int mainId, const QString& caption, const QString& fileExt, const QByteArray& data)
{
    // Tested before the transaction opens. A picture of exactly MaxStoredFileBytes is still
    // accepted.
    if (data.size() > MaxStoredFileBytes)
        return RecordSaveResult::refused({}, TooLargeText(caption + fileExt), MessWarning);
    DbTransaction tx(dm.database());
    if (!tx.ok())
        return RecordSaveResult::writeFailed();
    QSqlQuery q(dm.database());
    // A new picture has no row to look its asset up by, so the check uses mainId directly and
    // precedes the insert.
    const RecordSaveResult asset
        = CheckRecordAsset(dm, q, RecordAssetKey::byMainId(mainId), CurOper(), {}, AttachedAssetGoneText());
    if (!asset.saved())
        return asset;
    const int id = InsertRecord(dm, q, kTable,
        {{QStringLiteral("F_mainID"), mainId}, {QStringLiteral("F_caption"), caption},
            {QStringLiteral("F_fileExt"), fileExt}, {QStringLiteral("F_SETimage"), data}});
    // An identity of 0 or less means the insert failed; it must not be committed or returned as
    // done.
    if (id <= 0 || !tx.commit())
        return RecordSaveResult::writeFailed();
    return RecordSaveResult::done(id);
}

RecordSaveResult Replace(DataServices& dm, const RowRef& row, const QString& caption, const QString& fileExt,
    const std::optional<QByteArray>& data)
{
    QString sets = QStringLiteral("F_caption = :F_caption, F_fileExt = :F_fileExt");
    SqlParams params {{QStringLiteral("F_caption"), caption}, {QStringLiteral("F_fileExt"), fileExt}};
    if (data && data->size() > MaxStoredFileBytes)
        return RecordSaveResult::refused({}, TooLargeText(caption + fileExt), MessWarning);
    // The column and its value are added together, since a placeholder without a value, or the
    // reverse, would break the statement. nullopt leaves the stored bytes alone, whereas an empty
    // array is a value and is written.
    if (data) {
        sets += QStringLiteral(", F_SETimage = :F_SETimage");
        params.insert(QStringLiteral("F_SETimage"), *data);
    }
    return guardedUpdate(dm, row, sets, params);
}

// Leaves extension and bytes out of the update, so no size test is needed.
RecordSaveResult Rename(DataServices& dm, const RowRef& row, const QString& caption)
{
    return guardedUpdate(
        dm, row, QStringLiteral("F_caption = :F_caption"), {{QStringLiteral("F_caption"), caption}});
}

AssetRegisterService::DeleteOutcome Delete(DataServices& dm, const RowRef& row)
{
    return AssetRegisterService::DeleteAttachedRecord(dm, AssetRegisterService::AttachedKind::Picture, row);
}

} // namespace PictureStore
