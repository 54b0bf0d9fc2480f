/*
 * Turns laid-out pages into one self-contained HTML file: begin opens the file and writes the
 * style sheet, page appends one positioned box per page, and finish closes the markup and replaces
 * the target. Calls must come in that order, since page and finish write through the file that
 * begin opened. Within a page, each item becomes one element built by item(), which takes its
 * position from box() and its lengths from mm(). Bar codes and charts are first drawn into an
 * image, then embedded like pictures.
 */
#include "HtmlRenderer.h"

#include "Barcode.h"
#include "OutputFile.h"
#include "PagePainter.h"
#include "ReportElement.h"
#include "ReportPage.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// Logical units are tenths of a millimetre, so one decimal loses nothing: 2105 gives "210.5mm".
// QString::number ignores the locale, which keeps the decimal point that CSS needs.
QString mm(int units)
{
    return QString::number(units / 10.0, 'f', 1) + QLatin1String("mm");
}

QString box(const QRect& r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
}

// Encodes in memory and returns a data URI, so the page needs no picture files beside it. A null
// image leaves the data part empty.
QString png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QLatin1String("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Tests each side's bit on its own: Left | Top with width 2 gives two rules of "0.2mm solid
// #000;", and no bits give an empty string.
QString borders(int sides, int width)
{
    QString s;
    const QString line = QStringLiteral("%1 solid #000;").arg(mm(width));
    if (sides & ReportElement::Left)
        s += QLatin1String("border-left:") + line;
    if (sides & ReportElement::Top)
        s += QLatin1String("border-top:") + line;
    if (sides & ReportElement::Right)
        s += QLatin1String("border-right:") + line;
    if (sides & ReportElement::Bottom)
        s += QLatin1String("border-bottom:") + line;
    return s;
}

QString item(const PageItem& it)
{
    switch (it.kind) {
    case PageItem::Kind::Text: {
        // Right is tested before centre, and anything else, justified text included, falls back to
        // left.
        QString align = QStringLiteral("left");
        if (it.alignment & Qt::AlignRight)
            align = QStringLiteral("right");
        else if (it.alignment & Qt::AlignHCenter)
            align = QStringLiteral("center");
        // Each line is escaped before the join, so the <br> between lines stays markup while a "<"
        // in the text does not. The style sheet's white-space:pre keeps the given line breaks and
        // runs of blanks.
        QStringList lines;
        for (const QString& l : it.lines)
            lines.append(l.toHtmlEscaped());
        // All values go into one arg call, which fills the places in a single pass. Chained calls
        // would replace a "%1" that is part of the report's own text.
        return QStringLiteral(
            "<div class=\"t\" style=\"%1font:%2%3%4pt '%5';line-height:%6;text-align:%7;%8\">%9</div>")
            .arg(box(it.rect), it.font.bold ? QStringLiteral("bold ") : QString(),
                it.font.italic ? QStringLiteral("italic ") : QString(), QString::number(it.font.pointSize),
                it.font.family, mm(it.lineHeight), align, borders(it.frame, it.lineWidth),
                lines.join(QLatin1String("<br>")));
    }
    case PageItem::Kind::Line: {
        // A line's rect may have a negative width or height, which gives its direction. The svg
        // needs the normalized box, while the ends are measured from that box's corner using the
        // original rect, so a rising line keeps its slope.
        const QRect r = it.rect.normalized();
        // A level or upright line has a side of 0, and an svg of zero size is not rendered, hence
        // the minimum of 1. The visible overflow shows the half of the stroke that lies outside
        // the box.
        return QStringLiteral(
            "<svg style=\"%1overflow:visible\"><line x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\" "
            "stroke=\"#000\" stroke-width=\"%6\"/></svg>")
            .arg(box(QRect(r.x(), r.y(), qMax(1, r.width()), qMax(1, r.height()))), mm(it.rect.x() - r.x()),
                mm(it.rect.y() - r.y()), mm(it.rect.x() - r.x() + it.rect.width()),
                mm(it.rect.y() - r.y() + it.rect.height()), mm(it.lineWidth));
    }
    case PageItem::Kind::Rect:
        return QStringLiteral("<div style=\"%1%2\"></div>")
            .arg(box(it.rect), borders(ReportElement::All, it.lineWidth));
    case PageItem::Kind::Picture:
        return QStringLiteral("<img style=\"%1object-fit:%2\" src=\"%3\">")
            .arg(box(it.rect), it.keepAspect ? QStringLiteral("contain") : QStringLiteral("fill"),
                png(it.image));
    case PageItem::Kind::Barcode: {
        // Drawn at 0.1 mm a pixel, as on paper.
        QImage image(qMax(1, it.rect.width()), qMax(1, it.rect.height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        Barcode::draw(p, QRectF(0, 0, it.rect.width(), it.rect.height()), it.symbology, it.data);
        p.end();
        return QStringLiteral("<img style=\"%1\" src=\"%2\" alt=\"%3\">")
            .arg(box(it.rect), png(image), it.data.toHtmlEscaped());
    }
    case PageItem::Kind::Check:
        return QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>")
            .arg(box(it.rect), it.checked ? "☑" : "☐");
    case PageItem::Kind::Chart: {
        // Drawn at 0.1 mm a pixel, as on paper.
        QImage image(qMax(1, it.rect.width()), qMax(1, it.rect.height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The chart is painted at its item's rect, so a copy is moved to the image's origin; at
        // its page position it would fall partly or wholly outside. The original rect still places
        // the img.
        PageItem at = it;
        at.rect.moveTo(0, 0);
        PagePainter::paintChart(p, at);
        p.end();
        return QStringLiteral("<img style=\"%1\" src=\"%2\" alt=\"%3\">")
            .arg(box(it.rect), png(image), it.data.toHtmlEscaped());
    }
    }
    return {};
}

} // namespace

bool HtmlRenderer::begin(const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file, so an existing target survives until the commit.
    // Assigning here also discards an earlier output that was never finished.
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    // The page box is position:relative so that its absolutely placed children count from its
    // corner, not the window's. With border-box, frames and padding lie inside the given width and
    // height.
    m_file->write(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>\n"
        ".p{position:relative;margin:5mm auto;background:#fff;box-shadow:0 0 2mm #888;overflow:hidden}\n"
        ".p>*{position:absolute;box-sizing:border-box}\n"
        ".t{padding:0.3mm 0.5mm;white-space:pre;overflow:hidden}\n"
        "body{background:#ddd}\n</style></head><body>\n");
    return true;
}

bool HtmlRenderer::page(const ReportPage& page, QString* error)
{
    QString out = QStringLiteral("<div class=\"p\" style=\"width:%1;height:%2\">\n")
                      .arg(mm(page.size.width()), mm(page.size.height()));
    // Items are written in page order, so later ones lie over earlier ones, as on paper.
    for (const PageItem& it : page.items)
        out += item(it) + QLatin1Char('\n');
    out += QLatin1String("</div>\n");
    if (m_file->write(out.toUtf8()) < 0) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    return true;
}

bool HtmlRenderer::finish(QString* error)
{
    // The result is not checked here: QSaveFile remembers a failed write and refuses the commit.
    m_file->write("</body></html>\n");
    return CommitOutputFile(m_file, error);
}

// Also runs from the destructor, so it must cope with a file that was never opened or has already
// been let go.
void HtmlRenderer::cancel()
{
    CancelOutputFile(m_file);
}
