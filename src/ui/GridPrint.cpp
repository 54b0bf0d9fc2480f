/*
 * Prints a grid as a paged table, through a preview dialog or straight to a PDF. PrintGrid keeps
 * one GridPrint job for both, and render lays the table out afresh for whichever printer it is
 * given, since sizes depend on that printer's resolution. Layout comes first: column widths,
 * fonts, row heights and page breaks; drawing follows, when the page total is known. The row and
 * cell helpers use the columns, padding and wrap mode that render sets, so they work only within
 * it.
 */
#include "GridPrint.h"

#include "DataGrid.h"
#include "DataGridModel.h"
#include "DateText.h"
#include "HostServices.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace {

// The previous fit choice, kept for callers that pass neither 0 nor 1.
int lastFit = 0;

const QString& fontFamily()
{
    static const QString f = QStringLiteral("Noto Sans CJK SC");
    return f;
}

QFont printFont(double points, bool bold = false)
{
    QFont f(fontFamily());
    f.setPointSizeF(points);
    f.setBold(bold);
    // Shaped Latin runs use glyphs the PDF's text map does not name, so "C0001" would read back
    // (and be found, copied) as "C"; plain glyphs keep printed files searchable.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

Qt::Alignment horizontal(int alignment)
{
    // Values other than 1 and 2, including -1, print left-aligned.
    return alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
}

} // namespace

GridPrint::GridPrint(
    DataGrid* grid, const QString& title, int fit, const QString& footer, const QString& header)
    : m_grid(grid)
    , m_title(title)
{
    // A valid choice is remembered for the whole program: after a job with fit 1, a job passing 2
    // also uses 1.
    if (fit == 0 || fit == 1)
        lastFit = fit;
    m_fit = lastFit;
    // A blank header or footer leaves the member at its initial value.
    if (!header.trimmed().isEmpty())
        m_header = header;
    if (!footer.trimmed().isEmpty())
        m_footer = footer;
}

double GridPrint::rowHeight(QPainter& p, int row) const
{
    // Measures with the painter's current font, so render must set the body font before calling
    // this.
    const QFontMetricsF fm(p.font(), p.device());
    if (!m_wrap)
        return fm.height() + 2 * m_pad;
    double h = fm.height();
    for (const Col& c : m_cols) {
        const QString t = m_grid->text(row, c.column);
        if (t.isEmpty() || fm.horizontalAdvance(t) <= c.width - 2 * m_pad)
            continue;
        // The huge height leaves the width as the only limit, so the result is the full height of
        // the wrapped text. The tallest cell decides the row.
        h = qMax(h, fm.boundingRect(QRectF(0, 0, c.width - 2 * m_pad, 1e6), Qt::TextWordWrap, t).height());
    }
    return h + 2 * m_pad;
}

// Expects one text for each entry of m_cols, in the same order. An invalid text colour means
// black, and an invalid fill leaves the background unpainted.
void GridPrint::paintCells(QPainter& p, double top, double height, const QStringList& texts, bool heading,
    const QColor& text, const QColor& fill) const
{
    const QFontMetricsF fm(p.font(), p.device());
    double x = m_left;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const Col& c = m_cols[i];
        const QRectF cell(x, top, c.width, height);
        if (fill.isValid())
            p.fillRect(cell, fill);
        const QRectF inner = cell.adjusted(m_pad, m_pad, -m_pad, -m_pad);
        const QString& t = texts[int(i)];
        p.setPen(text.isValid() ? text : QColor(Qt::black));
        if (heading) {
            p.drawText(inner, int(Qt::AlignCenter | Qt::TextWordWrap), t);
        } else if (m_wrap) {
            p.drawText(inner, int(horizontal(c.alignment) | Qt::AlignVCenter | Qt::TextWordWrap), t);
        } else {
            // Without wrapping the row is one line high, so text that is too wide is cut with an
            // ellipsis.
            p.drawText(inner, int(horizontal(c.alignment) | Qt::AlignVCenter),
                fm.elidedText(t, Qt::ElideRight, inner.width()));
        }
        // Half a point in device units, so the grid lines look equally thin at any resolution; at
        // 600 dpi this is about 4.2 pixels.
        p.setPen(QPen(Qt::black, p.device()->logicalDpiX() / 72.0 * 0.5));
        p.drawRect(cell);
        x += c.width;
    }
}

void GridPrint::paintRow(QPainter& p, double top, double height, int row) const
{
    QStringList texts;
    for (const Col& c : m_cols)
        texts << m_grid->text(row, c.column);
    DataGridModel* model = m_grid->model();
    // The cell in the first shown column gives the colours for the whole row.
    const QModelIndex index = model->index(row, m_cols.empty() ? 0 : m_cols.front().column);
    // A role without a value yields an invalid colour, which paintCells takes as its default.
    const QColor fg = model->data(index, Qt::ForegroundRole).value<QColor>();
    const QColor bg = model->data(index, Qt::BackgroundRole).value<QColor>();
    paintCells(p, top, height, texts, false, fg, bg);
}

// Returns the number of pages, or 0 when there is no grid or the printer cannot be started. It may
// run many times on one job, so everything computed from the printer is set again here.
int GridPrint::render(QPrinter* printer)
{
    QPainter p;
    if (!m_grid || !p.begin(printer))
        return 0;
    const QRectF paper = printer->pageLayout().paintRectPixels(printer->resolution());
    const double width = paper.width(), height = paper.height();
    const double pt = printer->resolution() / 72.0;
    const QDate date = m_date.isValid() ? m_date : QDate::currentDate();
    // A footer of just "date" stands for the print date, which is today unless m_date is valid.
    const QString footer = m_footer.trimmed() == QLatin1String("date")
        ? QStringLiteral("打印日期：") + DateText::ReportText(date)
        : m_footer;

    // Shown columns in screen order, widths scaled so the table fills the page width.
    m_cols.clear();
    double screenWidth = 0;
    const QList<GridColumn> columns = m_grid->columns();
    for (const GridColumn& g : columns) {
        if (!g.visible)
            continue;
        // The model's column number is kept, because cells are later read by it and not by screen
        // position. A "|" in a caption becomes a line break in the heading.
        const int c = m_grid->columnIndex(g.field);
        m_cols.push_back({c, double(g.width), g.alignment,
            QString(g.caption).replace(QLatin1Char('|'), QLatin1Char('\n'))});
        screenWidth += g.width;
    }
    // A grid of 700 screen pixels on a page of 4200 device pixels gives 6. With no width to scale,
    // 1 avoids dividing by zero.
    const double scale = screenWidth > 0 ? width / screenWidth : 1;
    for (Col& c : m_cols)
        c.width *= scale;
    m_left = 0;
    // Fit 0 keeps 9-point text and wraps it. Otherwise the text follows the columns: at 600 dpi a
    // scale of 6.25 gives 9 points and 3.125 gives 4.5, held between 4 and 14.
    m_wrap = m_fit == 0;
    // Fit 1 scales the text with the columns (screen pixels at 96 per inch).
    const double bodyPoints
        = m_fit == 0 ? 9.0 : qBound(4.0, 9.0 * scale / (printer->resolution() / 96.0), 14.0);
    // Two points of padding at 9-point text, shrinking or growing with it.
    m_pad = 2 * pt * bodyPoints / 9.0;

    const QFont body = printFont(bodyPoints), bold = printFont(bodyPoints, true), small = printFont(9),
                titleFont = printFont(16, true);
    const double smallLine = QFontMetricsF(small, printer).height();
    const double titleLine = QFontMetricsF(titleFont, printer).height();
    const double headerBand = m_header.isEmpty() ? 0 : smallLine + 3 * pt;
    // Room for two lines, the footer text and the page number under it; it is reserved even when
    // the footer is empty.
    const double footerBand = 2 * smallLine + 3 * pt;
    const double bottom = height - footerBand;

    QStringList headings, footers;
    bool anyFooter = false;
    for (const Col& c : m_cols) {
        headings << c.heading;
        footers << m_grid->footerText(c.column);
        anyFooter = anyFooter || !footers.back().isEmpty();
    }
    p.setFont(bold);
    double headingHeight = QFontMetricsF(bold, printer).height();
    // Every heading may wrap, in both fit modes, and the tallest one sets the height of the
    // heading row.
    for (const Col& c : m_cols)
        headingHeight = qMax(headingHeight,
            QFontMetricsF(bold, printer)
                .boundingRect(QRectF(0, 0, c.width - 2 * m_pad, 1e6), Qt::TextWordWrap, c.heading)
                .height());
    headingHeight += 2 * m_pad;

    // Pages: rows that fit below the headings; the footer row follows the last row.
    p.setFont(body);
    const int rows = m_grid->rowCount();
    std::vector<float> heights(static_cast<size_t>(rows));
    std::vector<Page> pages;
    const double footerRowHeight = QFontMetricsF(bold, printer).height() + 2 * m_pad;
    // The first page also holds the title, which takes three title lines; later pages start right
    // below the headings. These starting points must match those in the drawing loop.
    double y = headerBand + 3 * titleLine + headingHeight;
    // A page covers rows from first up to, but not including, last. With no rows this one page
    // remains, so the title and headings still print.
    Page page {0, 0, false};
    for (int r = 0; r < rows; ++r) {
        // The heights are kept so that drawing uses the very values the page breaks were based on.
        heights[size_t(r)] = float(rowHeight(p, r));
        // Breaks only when the page already has a row. A row taller than a page therefore gets a
        // page to itself instead of leaving an empty one before it.
        if (y + heights[size_t(r)] > bottom && page.last > page.first) {
            pages.push_back(page);
            page = {r, r, false};
            y = headerBand + headingHeight;
        }
        y += heights[size_t(r)];
        page.last = r + 1;
    }
    // When the footer row does not fit, it moves to a page with an empty row range, showing just
    // the headings and the footer row.
    if (anyFooter && y + footerRowHeight > bottom && page.last > page.first) {
        pages.push_back(page);
        page = {rows, rows, false};
    }
    // Pages stored earlier have this flag off, so the footer row appears once, on the last page.
    page.footerRow = anyFooter;
    pages.push_back(page);

    for (size_t i = 0; i < pages.size(); ++i) {
        // A printer begins with its first page open, so a new one is needed only from the second
        // on.
        if (i > 0)
            printer->newPage();
        const Page& pg = pages[i];
        p.setFont(small);
        p.setPen(Qt::black);
        if (!m_header.isEmpty())
            p.drawText(QRectF(0, 0, width, smallLine), int(Qt::AlignLeft | Qt::AlignVCenter), m_header);
        y = headerBand;
        if (i == 0) {
            // The title between two empty lines.
            p.setFont(titleFont);
            p.drawText(QRectF(0, y + titleLine, width, titleLine), int(Qt::AlignCenter), m_title);
            y += 3 * titleLine;
        }
        // The heading height was measured in bold, so the same font must be set before drawing.
        p.setFont(bold);
        paintCells(p, y, headingHeight, headings, true, QColor(Qt::black), QColor(0xE8, 0xE8, 0xE8));
        y += headingHeight;
        p.setFont(body);
        for (int r = pg.first; r < pg.last; ++r) {
            paintRow(p, y, heights[size_t(r)], r);
            y += heights[size_t(r)];
        }
        if (pg.footerRow) {
            p.setFont(bold);
            paintCells(p, y, footerRowHeight, footers, false, QColor(Qt::black), QColor(0xF0, 0xF0, 0xF0));
        }
        p.setFont(small);
        // paintCells leaves its own pen behind, so black is set again for the page texts.
        p.setPen(Qt::black);
        if (!footer.isEmpty())
            p.drawText(
                QRectF(0, bottom + 3 * pt, width, smallLine), int(Qt::AlignRight | Qt::AlignVCenter), footer);
        p.drawText(QRectF(0, bottom + 3 * pt + smallLine, width, smallLine), int(Qt::AlignCenter),
            QStringLiteral("第 %1 页，共 %2 页").arg(i + 1).arg(pages.size()));
    }
    p.end();
    return int(pages.size());
}

void PrintGrid(DataGrid* grid, const QString& title, int fit, const QString& footer, const QString& header)
{
    if (!grid)
        return;
    GridPrint job(grid, title, fit, footer, header);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(title);
    // The dialog and its callbacks refer to the job and printer on this stack frame. That works
    // because exec() below blocks until the preview is closed.
    QPrintPreviewDialog preview(&printer, grid->window());
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // The preview asks for painting again when its page settings change, and each request lays the
    // table out anew.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&job](QPrinter* target) { job.render(target); });
    // Saving as PDF straight from the preview, besides the print dialog's own file printer.
    if (QToolBar* bar = preview.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("保存为PDF"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&] {
            QString path = HostServices::instance().chooseSaveFile(QStringLiteral("保存为PDF"),
                title + QStringLiteral(".pdf"), QStringLiteral("PDF文件 (*.pdf)"));
            if (path.isEmpty())
                return;
            if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
                path += QStringLiteral(".pdf");
            QPrinter file(QPrinter::HighResolution);
            file.setOutputFormat(QPrinter::PdfFormat);
            file.setOutputFileName(path);
            // Takes over the page size, margins and orientation as they stand in the preview at
            // this moment.
            file.setPageLayout(printer.pageLayout());
            file.setDocName(title);
            // Zero pages means painting could not start on the file, for example because the path
            // is not writable.
            if (job.render(&file) == 0)
                ShowMess(QStringLiteral("PDF文件保存失败：") + path, MessError);
        });
    }
    preview.exec();
}
