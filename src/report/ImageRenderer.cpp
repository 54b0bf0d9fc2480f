/*
 * Paints each page into its own bitmap and saves it under a name made from the base path and the
 * page number. Saved files are listed in m_written: finish uses the list to refuse a report with
 * no pages, and cancel deletes the files on it. begin comes first, as it sets the path and empties
 * the list.
 */
#include "ImageRenderer.h"

#include "PagePainter.h"
#include "ReportPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

QString ImageRenderer::pathOfPage(const QString& path, int number)
{
    if (number <= 1)
        return path;
    const QFileInfo fi(path);
    // "out/a.b.png" for page 3 gives "out/a.b_3.png"; a path without a suffix gets no dot.
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    return fi.dir().filePath(QStringLiteral("%1_%2%3").arg(fi.completeBaseName()).arg(number).arg(suffix));
}

bool ImageRenderer::begin(const QString& path, QString* error)
{
    m_path = path;
    m_written.clear();
    return true;
}

bool ImageRenderer::page(const ReportPage& page, QString* error)
{
    const double s = PagePainter::scaleFor(m_dpi);
    QImage image(
        int(std::ceil(page.size.width() * s)), int(std::ceil(page.size.height() * s)), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Dots per metre: 150 / 0.0254 = 5905.5, rounded to 5906.
    const int dpm = int(std::lround(m_dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    {
        // The inner block destroys the painter before the image is saved.
        QPainter p(&image);
        p.scale(s, s);
        PagePainter::paint(p, page);
    }
    const QString path = pathOfPage(m_path, page.number);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !image.save(&f, m_format.constData()) || !f.commit()) {
        if (error)
            *error = QStringLiteral("%1：%2").arg(path, f.errorString());
        return false;
    }
    m_written.append(path);
    return true;
}

bool ImageRenderer::finish(QString* error)
{
    if (m_written.isEmpty()) {
        if (error)
            *error = QStringLiteral("报表没有页可输出");
        return false;
    }
    return true;
}

void ImageRenderer::cancel()
{
    for (const QString& p : m_written)
        QFile::remove(p);
    m_written.clear();
}
