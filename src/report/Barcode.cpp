/*
 * Turns text into dark rectangles through zint and paints them scaled into a box. encode() comes
 * first: it fills the rectangles, the symbol's size and the module count from which modulePitch()
 * and paint() work out the scale. The static encodable() and draw() each run encode() on a
 * temporary object, so a check and a drawing accept the same data.
 */
#include "Barcode.h"

#include <QPainter>
#include <memory>
#include <zint.h>

namespace {

// Case and outer blanks do not matter; an unknown or empty name falls back to Code 128, and
// displayName() follows because it asks here too.
int symbologyOf(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("qr") || n == QLatin1String("qrcode"))
        return BARCODE_QRCODE;
    if (n == QLatin1String("ean13") || n == QLatin1String("ean"))
        return BARCODE_EANX;
    if (n == QLatin1String("code39"))
        return BARCODE_CODE39;
    return BARCODE_CODE128;
}

} // namespace

bool Barcode::encode(const QString& symbology, const QString& data, QString* error)
{
    // Emptied first, so a failed encode leaves no bars of the previous symbol to paint.
    m_modules.clear();
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return false;
    symbol->symbology = symbologyOf(symbology);
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;
    // The quiet zone is ours to give (paint), the same for every symbology.
    symbol->output_options |= BARCODE_NO_QUIET_ZONES;
    m_square = symbol->symbology == BARCODE_QRCODE;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    // Lower non-zero codes are zint's warnings, which still leave a usable symbol.
    if (rc >= ZINT_ERROR) {
        if (error)
            *error = QString::fromUtf8(symbol->errtxt);
        return false;
    }
    const zint_vector* v = symbol->vector;
    m_size = QSizeF(v->width, v->height);
    // Counted in modules, while m_size is in zint's vector units; paint() needs both.
    m_across = qMax(1, symbol->width);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        m_modules.append(QRectF(r->x, r->y, r->width, r->height));
    return true;
}

// For 101 modules, a box of 400 gives 400 / 121 = 3.31 units, or 2.6 dots, so 2 dots = 2.50. A box
// of 1000 would fit 6 dots and is held to 4. A box of 100 has less than one dot per module and
// uses the plain 0.83.
double Barcode::modulePitch(double boxWidth) const
{
    const double fitting = boxWidth / (m_across + 2 * QuietModules);
    // A bar of a fraction of a dot prints a dot wider or narrower than its neighbours, and the
    // scanner misreads the widths: whole dots, as many as fit.
    const int dots = qMin(MaxDots, int(fitting / PrinterDot));
    return dots >= 1 ? dots * PrinterDot : fitting;
}

void Barcode::paint(QPainter& painter, const QRectF& box) const
{
    if (m_size.isEmpty())
        return;
    double sx = box.width() / m_size.width();
    double sy = box.height() / m_size.height();
    QPointF origin = box.topLeft();
    if (m_square) {
        // One factor for both axes keeps the modules square.
        sx = sy = qMin(sx, sy);
        origin += QPointF((box.width() - m_size.width() * sx) / 2, (box.height() - m_size.height() * sy) / 2);
    } else {
        // The pitch never exceeds the fitting width, so centring leaves at least QuietModules on
        // each side.
        sx = modulePitch(box.width()) * m_across / m_size.width();
        origin.rx() += (box.width() - m_size.width() * sx) / 2;
    }
    painter.save();
    // An outline would widen each bar.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& r : m_modules)
        painter.drawRect(
            QRectF(origin.x() + r.x() * sx, origin.y() + r.y() * sy, r.width() * sx, r.height() * sy));
    painter.restore();
}

bool Barcode::encodable(const QString& symbology, const QString& data, QString* why)
{
    Barcode b;
    return b.encode(symbology, data, why);
}

QString Barcode::displayName(const QString& symbology)
{
    switch (symbologyOf(symbology)) {
    case BARCODE_QRCODE:
        return QStringLiteral("QR 码");
    case BARCODE_EANX:
        return QStringLiteral("EAN-13");
    case BARCODE_CODE39:
        return QStringLiteral("Code 39");
    default:
        return QStringLiteral("Code 128");
    }
}

QString Barcode::refusal(const QString& element, const QString& symbology, const QString& data)
{
    return QStringLiteral("条码 %1 的内容“%2”不能编成 %3，该条码不打印")
        .arg(element, data, displayName(symbology));
}

bool Barcode::draw(QPainter& painter, const QRectF& box, const QString& symbology, const QString& data)
{
    Barcode b;
    if (!b.encode(symbology, data, nullptr))
        return false;
    b.paint(painter, box);
    return true;
}
