#pragma once

#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// Bar codes and QR codes through zint, as vector shapes: they stay sharp at every resolution
// and draw the same in every output. A linear bar code keeps a quiet zone of QuietModules on each
// side inside its box and bars of whole dots of a 203 dpi label printer, so label printers and
// scanners read it.
class Barcode
{
public:
    // Encodes data in a symbology ("code128", "qr", "ean13", "code39"). False with zint's reason.
    bool encode(const QString& symbology, const QString& data, QString* error);

    // The dark modules in a box of the symbol's own size().
    const QVector<QRectF>& modules() const { return m_modules; }
    QSizeF size() const { return m_size; }
    // Draws the symbol in the box, centred: square symbols as large as the box allows, linear ones
    // at modulePitch() across and the box's height.
    void paint(QPainter& painter, const QRectF& box) const;
    // The width of one module of a linear symbol drawn in a box that wide, in logical units.
    double modulePitch(double boxWidth) const;
    int modulesAcross() const { return m_across; }
    bool isLinear() const { return !m_square; }

    static constexpr int QuietModules = 10;
    // One dot of a 203 dpi label printer in logical units (0.1 mm).
    static constexpr double PrinterDot = 254.0 / 203.0;
    // Wider bars only make the symbol long: four dots (0.5 mm) are plenty for a hand scanner.
    static constexpr int MaxDots = 4;

    // Whether the symbology can hold the text (Code 128 holds no Chinese, EAN-13 digits only).
    static bool encodable(const QString& symbology, const QString& data, QString* why = nullptr);
    // The warning for a bar code that cannot hold its text, for the preview and the designer.
    static QString refusal(const QString& element, const QString& symbology, const QString& data);
    // The symbology's name as a person knows it ("Code 128", "QR 码").
    static QString displayName(const QString& symbology);

    // One call for the renderers: encodes and draws; false when the data cannot be encoded.
    static bool draw(QPainter& painter, const QRectF& box, const QString& symbology, const QString& data);

private:
    QVector<QRectF> m_modules;
    QSizeF m_size;
    int m_across = 0;
    bool m_square = false;
};
