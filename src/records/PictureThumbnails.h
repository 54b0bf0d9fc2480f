#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class DataServices;
class QByteArray;
class QListWidget;

// The picture page of the main window: one 80 × 80 thumbnail per t_imageREC row of the current
// asset, captioned with F_caption. Each list item carries its row's F_ID in this role, so
// replacing, renaming and deleting act on the row of the selected thumbnail.
inline constexpr int PictureIdRole = Qt::UserRole;
// The row version the picture's row had when the list was read.
inline constexpr int PictureVersionRole = Qt::UserRole + 1;

// Where a picture of the given size lies on the tile: the longer side spans 64 pixels from 8,
// the shorter side h = shorter * 64 / longer (whole-number division), centred at
// 8 + (64 - h) / 2. Null for a size without area.
QRect ThumbnailPictureRect(const QSize& pictureSize);
// The 80 × 80 tile: button-face background, raised one-pixel frame around the tile, the picture
// stretched into ThumbnailPictureRect with a sunken frame one pixel outside it.
QImage ThumbnailImage(const QImage& picture);
// What the list shows for a ".gif" row whose data holds no picture.
QImage GifPlaceholderImage();
// The stored picture of a row whose full name (caption + extension) is fullName: ".jpg"/".jpeg"
// strictly as JPEG, ".bmp" strictly as a bitmap, anything else by its content (".gif" rows whose
// data is no picture as the placeholder). False when the data is not a picture of that kind.
bool DecodeStoredPicture(const QString& fullName, const QByteArray& data, QImage* picture);
// "读取文件：<name>时发生错误！" and the line about a damaged or non-standard file.
QString PictureReadErrorText(const QString& fileName);

// Makes a list widget the picture list: large icons of 80 × 80 on a 90 × 120 grid, captions
// under the icons, no editing in place and no dragging.
void SetUpPictureList(QListWidget* list);
// Rebuilds the list from "select * from t_ImageREC where F_mainID = :F_mainID" in the order the
// query returns the rows. A picture that cannot be decoded is reported (error) and left out; the
// others still show. The pointer is busy while the list is built (not while a message waits).
// False when the statement fails (its open-failure message is shown; the list stays empty).
bool ShowThumbnails(DataServices& dm, int mainId, QListWidget* list);
