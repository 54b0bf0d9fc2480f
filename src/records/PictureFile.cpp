/*
 * Turns picture files into decoded images and images back into bytes. Reading goes by content,
 * while the choice of what to store goes by the file extension.
 */
#include "PictureFile.h"

#include "PictureStore.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

PictureFile PictureFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

PictureFile PictureFile::fromBytes(const QByteArray& bytes)
{
    PictureFile result;
    result.bytes = bytes;
    // The buffer reads result.bytes in place, so the bytes must be assigned before it opens.
    QBuffer buffer(&result.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    result.format = reader.format();
    result.image = reader.read();
    // A damaged file can have a recognisable header yet fail to decode; clearing the format keeps
    // it in step with the null image.
    if (result.image.isNull())
        result.format.clear();
    return result;
}

QByteArray EncodePicture(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Re-encoding a photo that is already JPEG loses a little each time; keep that small.
    if (qstrcmp(format, "JPEG") == 0)
        writer.setQuality(90);
    if (!writer.write(image))
        return {};
    return bytes;
}

QByteArray StoredPictureBytes(const QString& fileExt, const QImage& image, const QByteArray& fileBytes)
{
    // A PNG named photo.jpg is stored as real JPEG data, which DecodeStoredPicture() relies on
    // when it reads by extension.
    switch (PictureStore::EncodingOf(fileExt)) {
    case PictureStore::Encoding::Bitmap:
        return EncodePicture(image, "BMP");
    case PictureStore::Encoding::Jpeg:
        return EncodePicture(image, "JPEG");
    case PictureStore::Encoding::AsFile:
        break;
    }
    return fileBytes;
}
