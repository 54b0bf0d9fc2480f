#pragma once

#include <QImage>
#include <QStringList>

// Pictures of the shipped labels, drawn by the report engine as they print, for the tests that
// read them back the way a phone's camera would.
namespace LabelImages {

// The asset label sheet (frAssetBq) for these asset codes, its first page at dpi.
QImage AssetLabels(const QStringList& codes, int dpi = 200);
// The same for assets given as code, name, department and keeper.
QImage AssetLabels(const QList<QStringList>& assets, int dpi = 200);
// The location label sheet (frStocktakePlaceLabel) for these places, its first page at dpi.
QImage PlaceLabels(const QStringList& places, int dpi = 200);
// The part of a label sheet that holds its first label (the top left one), with a margin.
QImage FirstLabel(const QImage& sheet, int dpi = 200);
// What a hand-held phone makes of a picture: scaled by scale, turned by degrees, grey noise of
// that strength (0..255), a blur and a JPEG at that quality. The same seed gives the same image.
QImage PhotoOf(
    const QImage& picture, double scale, double degrees, int noise, int jpegQuality, quint32 seed = 1);

} // namespace LabelImages
