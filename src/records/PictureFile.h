#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A picture file as read from disk: its bytes, the picture they hold and the format Qt found
// in them ("png", "jpeg", ...). Null image when the file could not be read or holds no picture
// Qt can decode; the format is then empty.
struct PictureFile
{
    QByteArray bytes;
    QImage image;
    QByteArray format;

    bool ok() const { return !image.isNull(); }

    // Reads the file at path and decodes it by its content, whatever its extension says.
    static PictureFile read(const QString& path);
    // Decodes bytes by their content.
    static PictureFile fromBytes(const QByteArray& bytes);
};

// The bytes stored for a picture whose extension is fileExt: ".bmp" the picture as BMP, ".jpg" and
// ".jpeg" as JPEG, any other the file's own bytes (empty when there is no such file).
QByteArray StoredPictureBytes(const QString& fileExt, const QImage& image, const QByteArray& fileBytes);
// The picture encoded in format ("BMP", "JPEG", "PNG"); empty when Qt cannot write it.
QByteArray EncodePicture(const QImage& image, const char* format);
