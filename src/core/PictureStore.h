#pragma once

#include "AssetRegisterService.h"
#include "RecordSaveResult.h"
#include "RowVersion.h"

#include <QByteArray>
#include <QString>

#include <optional>

class DataServices;

// The pictures of an asset (t_ImageREC): a caption, the extension of the file the picture came
// from in the letter case it had, and the picture's bytes. The bytes are encoded by the caller
// (Qt Gui); this side decides how and writes the rows.
namespace PictureStore {

// How the bytes of a picture with a given extension are kept.
enum class Encoding {
    Bitmap, // ".bmp": re-encoded as BMP
    Jpeg, // ".jpg", ".jpeg": re-encoded as JPEG
    AsFile // any other picture (png, gif, ...): the file's own bytes, read by their content
};
// By the extension compared in lower case; fileExt with or without its folder and name.
Encoding EncodingOf(const QString& fileExt);

// The name a picture file proposes: its file name (folder dropped) up to the first ".".
QString CaptionOf(const QString& fileName);
// The extension of a file name from its last "." on (".jpg"), in the letter case it has; empty
// for a name without one.
QString ExtensionOf(const QString& fileName);

// A stored picture as read now.
struct Picture
{
    RowRef row;
    int mainId = 0;
    QString caption;
    QString fileExt;
    QByteArray data;

    // caption + extension: the extension of this name decides how data is read.
    QString fullName() const { return caption + fileExt; }
};
enum class ReadOutcome { Found, Gone, Failed };
// Reads the picture row with F_ID id into picture.
ReadOutcome Read(DataServices& dm, int id, Picture* picture);

// "图片文件超过 100 MB，不能保存到数据库中：<file>": documents and pictures have one limit.
QString TooLargeText(const QString& file);

// Stores a new picture of the asset with F_mainID mainId; the caption as typed. Bytes larger than
// MaxStoredFileBytes are refused with TooLargeText(), and nothing is written (also by Replace).
// Every write of a picture is refused, as every record's is, for an asset gone, disposed or
// outside the logged-in operator's departments (CheckRecordAsset).
RecordSaveResult Add(
    DataServices& dm, int mainId, const QString& caption, const QString& fileExt, const QByteArray& data);
// Gives the picture row another caption, extension and, unless data is nullopt, other bytes, if
// it still holds the version seen.
RecordSaveResult Replace(DataServices& dm, const RowRef& row, const QString& caption, const QString& fileExt,
    const std::optional<QByteArray>& data);
// Gives the picture row another caption if it still holds the version seen.
RecordSaveResult Rename(DataServices& dm, const RowRef& row, const QString& caption);
// Deletes the picture row if it still holds the version seen; refusals are told to the operator.
AssetRegisterService::DeleteOutcome Delete(DataServices& dm, const RowRef& row);

} // namespace PictureStore
