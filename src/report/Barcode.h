#pragma once

#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// Bar codes and QR codes through zint, as vector shapes: they stay sharp at every resolution
// and draw the same in every output.
class Barcode
{
public:
    // Encodes data in a symbology ("code128", "qr", "ean13", "code39"). False with zint's reason.
    bool encode(const QString& symbology, const QString& data, QString* error);

    // The dark modules in a box of the symbol's own size().
    const QVector<QRectF>& modules() const { return m_modules; }
    QSizeF size() const { return m_size; }
    // Draws the symbol filling the box (square symbols keep their shape, centred).
    void paint(QPainter& painter, const QRectF& box) const;

    // One call for the renderers: encodes and draws; false when the data cannot be encoded.
    static bool draw(QPainter& painter, const QRectF& box, const QString& symbology, const QString& data);

private:
    QVector<QRectF> m_modules;
    QSizeF m_size;
    bool m_square = false;
};
