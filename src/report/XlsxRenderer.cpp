/*
 * Puts the cells of the report pages on one worksheet through libxlsxwriter. begin() creates a
 * workbook under a temporary name, page() adds rows below the earlier ones, and finish() closes
 * the workbook and renames the file to the requested path. m_row runs on across pages, and
 * m_formats shares cell formats within the workbook.
 */
#include "XlsxRenderer.h"

#include "NumberFormat.h"
#include "PageGrid.h"
#include "ReportPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

bool XlsxRenderer::begin(const QString& path, QString* error)
{
    m_path = path;
    const QFileInfo fi(path);
    // For out.xlsx this is .out.xlsx.part in the same folder, so the final rename stays within one
    // volume.
    m_temp = fi.dir().filePath(QStringLiteral(".%1.part").arg(fi.fileName()));
    m_book = workbook_new(QFile::encodeName(m_temp).constData());
    if (m_book)
        m_sheet = workbook_add_worksheet(m_book, "Sheet1");
    if (!m_book || !m_sheet) {
        if (error)
            *error = QStringLiteral("无法创建 %1").arg(path);
        return false;
    }
    m_row = 0;
    return true;
}

// Whole values get a format of their own, as Excel shows 12 under 0.## as "12.". An empty pattern
// caches a null format, the default style.
lxw_format* XlsxRenderer::numberFormat(const QString& pattern, bool integral)
{
    const QString key = pattern + (integral ? QLatin1String("|i") : QString());
    auto it = m_formats.find(key);
    if (it != m_formats.end())
        return *it;
    lxw_format* f = nullptr;
    if (!pattern.isEmpty()) {
        f = workbook_add_format(m_book);
        format_set_num_format(f, NumberFormat(pattern).excelFormat(integral).toUtf8().constData());
    }
    m_formats.insert(key, f);
    return f;
}

bool XlsxRenderer::page(const ReportPage& page, QString* error)
{
    for (const PageGrid::Row& row : PageGrid::rows(page)) {
        for (const PageGrid::Cell& c : row) {
            const lxw_col_t col = lxw_col_t(c.column);
            const QVariant& v = c.item->value;
            if (c.item->kind == PageItem::Kind::Text && v.isValid() && !v.isNull()) {
                const double d = v.toDouble();
                const NumberFormat nf(c.item->format);
                worksheet_write_number(m_sheet, lxw_row_t(m_row), col, d,
                    numberFormat(c.item->format, nf.hasOptionalDecimalsOnly() && d == qint64(d)));
            } else if (!c.text.isEmpty()) {
                worksheet_write_string(m_sheet, lxw_row_t(m_row), col, c.text.toUtf8().constData(), nullptr);
            }
        }
        ++m_row;
    }
    return true;
}

bool XlsxRenderer::finish(QString* error)
{
    const lxw_error rc = workbook_close(m_book);
    // Closing frees the workbook even on an error, so a later cancel() must find no pointer to it.
    m_book = nullptr;
    m_sheet = nullptr;
    m_formats.clear();
    if (rc != LXW_NO_ERROR) {
        QFile::remove(m_temp);
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    // QFile::rename() does not replace an existing file.
    QFile::remove(m_path);
    if (!QFile::rename(m_temp, m_path)) {
        QFile::remove(m_temp);
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(m_path);
        return false;
    }
    return true;
}

void XlsxRenderer::cancel()
{
    if (m_book) {
        // Closing also writes the temporary file, so it is removed afterwards.
        workbook_close(m_book);
        m_book = nullptr;
        QFile::remove(m_temp);
    }
}
