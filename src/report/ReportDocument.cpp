/*
 * Lays out a bound template for preview and for export. Preview calls share one running paginator
 * and a small page cache, while an export rewinds and runs paginators of its own over the same
 * sources. Changing a source, variable, text or time discards layout and page count; a rewind
 * discards the layout but keeps the count, since the report itself is unchanged. Cached pages keep
 * the mark for the total, which is replaced in the copy handed out.
 */
#include "ReportDocument.h"

#include "DataSource.h"
#include "HtmlRenderer.h"
#include "ImageRenderer.h"
#include "PdfRenderer.h"
#include "TextRenderer.h"
#include "XlsxRenderer.h"

#include <QFileInfo>

namespace {
// Pages kept for the preview's back and forth.
constexpr size_t PagesKept = 32;
} // namespace

ReportDocument::ReportDocument(ReportTemplate report, const QString& folder)
    : m_report(std::move(report))
    , m_folder(folder)
{
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::setSource(const QString& name, DataSource* source)
{
    m_sources.insert(name, source);
    restart();
}

void ReportDocument::setVariables(Variables variables)
{
    m_variables = std::move(variables);
    restart();
}

void ReportDocument::setText(const QString& objectName, const QString& text)
{
    m_texts.insert(objectName, text);
    restart();
}

void ReportDocument::setNow(const QDateTime& now)
{
    m_now = now;
    restart();
}

Paginator::Setup ReportDocument::setup() const
{
    Paginator::Setup s;
    s.report = &m_report;
    s.sources = m_sources;
    s.variables = m_variables;
    s.texts = m_texts;
    s.folder = m_folder;
    // With no time set, the moment of this call is used, so a paginator prints one time on all its
    // pages.
    s.now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    return s;
}

void ReportDocument::restart()
{
    // The notes live in the paginator, so they are saved before it goes.
    if (m_paginator)
        for (const QString& n : m_paginator->notes())
            if (!m_notes.contains(n))
                m_notes.append(n);
    m_paginator.reset();
    m_next = 0;
    m_cache.clear();
    m_total = -1;
}

QStringList ReportDocument::sourceErrors() const
{
    QStringList out;
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        if (it.value() && !it.value()->lastError().isEmpty())
            out.append(QStringLiteral("数据源 %1 读取失败：%2").arg(it.key(), it.value()->lastError()));
    // QHash has no fixed order; sorting keeps the messages in the same order from call to call.
    out.sort();
    return out;
}

QStringList ReportDocument::notes() const
{
    QStringList out = sourceErrors();
    for (const QString& n : m_notes)
        if (!out.contains(n))
            out.append(n);
    if (m_paginator)
        for (const QString& n : m_paginator->notes())
            if (!out.contains(n))
                out.append(n);
    return out;
}

void ReportDocument::fillTotal(ReportPage* page) const
{
    // An unknown total removes the mark, so the text prints with nothing in its place.
    const QString total = m_total >= 0 ? QString::number(m_total) : QString();
    for (PageItem& it : page->items)
        if (it.kind == PageItem::Kind::Text) {
            for (QString& line : it.lines)
                line.replace(Paginator::TotalPagesMark(), total);
            it.whole.replace(Paginator::TotalPagesMark(), total);
        }
}

void ReportDocument::keep(ReportPage&& page)
{
    // Page numbers count from 1 and cache keys from 0. The map is ordered by key, so begin() is
    // the lowest index: storing index 32 after 0 to 31 pushes out index 0.
    const int index = page.number - 1;
    m_cache[index] = std::move(page);
    // Let go of the page farthest behind.
    while (m_cache.size() > PagesKept)
        m_cache.erase(m_cache.begin());
}

// Starts the layout again from the first page, keeping what is known of the whole report.
void ReportDocument::rewind()
{
    const int total = m_total;
    // Taken before the reset, because notes() also reads the running paginator.
    const QStringList notes = this->notes();
    m_paginator.reset();
    m_next = 0;
    m_cache.clear();
    m_notes = notes;
    m_total = total;
}

std::optional<ReportPage> ReportDocument::page(int index)
{
    if (index < 0 || isEmpty() || (m_total >= 0 && index >= m_total))
        return std::nullopt;
    auto cached = m_cache.find(index);
    if (cached == m_cache.end()) {
        // A page already given but not in the cache was dropped. After 40 pages the cache holds
        // indexes 8 to 39, so asking for 5 starts over and lays out 0 to 5.
        if (index < m_next)
            rewind(); // let go earlier: lay out again from the start
        if (!m_paginator)
            m_paginator = std::make_unique<Paginator>(setup());
        while (m_next <= index) {
            std::optional<ReportPage> p = m_paginator->next();
            // The paginator ended before reaching index, so the pages given so far are the whole
            // report.
            if (!p) {
                m_total = m_next;
                return std::nullopt;
            }
            ++m_next;
            keep(std::move(*p));
            // The total is learned along with the last page, so that page can already print it.
            if (m_paginator->finished())
                m_total = m_next;
        }
        cached = m_cache.find(index);
        if (cached == m_cache.end())
            return std::nullopt;
    }
    // Only the copy is filled in. A page first shown without a total prints the right one when
    // asked for again after the count is known.
    ReportPage out = cached->second;
    fillTotal(&out);
    return out;
}

int ReportDocument::pageCount()
{
    if (isEmpty())
        return 0;
    // Carries on from where the preview stopped: m_next already counts the pages given, so only
    // the rest are laid out. They pass through the cache, which ends up holding the last ones.
    if (m_total < 0) {
        if (!m_paginator) {
            m_paginator = std::make_unique<Paginator>(setup());
            m_next = 0;
        }
        while (std::optional<ReportPage> p = m_paginator->next()) {
            ++m_next;
            keep(std::move(*p));
        }
        m_total = m_next;
    }
    return m_total;
}

std::optional<ReportDocument::Format> ReportDocument::formatOf(const QString& path)
{
    // Only the part after the last dot counts, in any case: "a.b.PDF" gives Pdf. Other endings
    // give nothing, and the caller decides what to do.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return Format::Pdf;
    if (ext == QLatin1String("png"))
        return Format::Png;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return Format::Jpeg;
    if (ext == QLatin1String("bmp"))
        return Format::Bmp;
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return Format::Html;
    if (ext == QLatin1String("xlsx"))
        return Format::Xlsx;
    if (ext == QLatin1String("csv"))
        return Format::Csv;
    if (ext == QLatin1String("txt"))
        return Format::Text;
    return std::nullopt;
}

void ReportDocument::setPageRange(int from, int to)
{
    // Out-of-range values widen the range: (0, -1) becomes from 1 to 0, the whole report.
    m_from = qMax(1, from);
    m_to = qMax(0, to);
}

bool ReportDocument::exportTo(Format format, const QString& path, const Progress& progress, QString* error)
{
    std::unique_ptr<PageRenderer> renderer;
    switch (format) {
    case Format::Pdf:
        renderer = std::make_unique<PdfRenderer>();
        break;
    case Format::Png:
        renderer = std::make_unique<ImageRenderer>("PNG");
        break;
    case Format::Jpeg:
        renderer = std::make_unique<ImageRenderer>("JPEG");
        break;
    case Format::Bmp:
        renderer = std::make_unique<ImageRenderer>("BMP");
        break;
    case Format::Html:
        renderer = std::make_unique<HtmlRenderer>();
        break;
    case Format::Xlsx:
        renderer = std::make_unique<XlsxRenderer>();
        break;
    case Format::Csv:
        renderer = std::make_unique<TextRenderer>(TextRenderer::Kind::Csv);
        break;
    case Format::Text:
        renderer = std::make_unique<TextRenderer>(TextRenderer::Kind::PlainText);
        break;
    }
    return renderTo(*renderer, path, progress, error);
}

bool ReportDocument::renderTo(
    PageRenderer& renderer, const QString& path, const Progress& progress, QString* error)
{
    if (isEmpty()) {
        if (error)
            *error = QStringLiteral("报表没有页可输出");
        return false;
    }
    // The export reads the sources from their first row, so the layout in progress cannot go on
    // where it stopped.
    rewind();
    // Both passes use this one setup, so they share the same time even when none was set.
    Paginator::Setup s = setup();
    auto cancelled = [error]() {
        if (error)
            *error = QStringLiteral("输出已取消");
        return false;
    };
    {
        // A first pass counts the pages when some text prints their number.
        Paginator::Setup counting = s;
        counting.countOnly = true;
        // The probe is built even when no counting follows, since it is what tells whether a text
        // prints the count. It is gone before the writing paginator starts on the same sources.
        Paginator probe(counting);
        if (probe.usesPageCount() && m_total < 0) {
            int n = 0;
            while (probe.next()) {
                ++n;
                // The renderer has not begun yet, so stopping here leaves nothing to cancel.
                if (progress && !progress(n, -1))
                    return cancelled();
            }
            m_total = n;
        }
    }
    // Stays -1 when no text needs the count and it was not known before; progress then reports -1
    // as well.
    s.totalPages = m_total;

    if (!renderer.begin(path, error))
        return false;
    Paginator paginator(s);
    int done = 0;
    int number = 0;
    while (std::optional<ReportPage> p = paginator.next()) {
        ++number;
        // number counts pages laid out and done counts pages written. For the range 3 to 5, pages
        // 1 and 2 are skipped, page 6 is laid out and ends the loop, and done is 3.
        if (number < m_from)
            continue;
        if (m_to > 0 && number > m_to)
            break;
        if (!renderer.page(*p, error)) {
            renderer.cancel();
            return false;
        }
        ++done;
        if (progress && !progress(done, m_total)) {
            renderer.cancel();
            return cancelled();
        }
    }
    // Collected before the checks below, so the notes remain available when the export fails.
    for (const QString& n : paginator.notes())
        if (!m_notes.contains(n))
            m_notes.append(n);
    // Rows that could not be read would leave a short report that looks complete.
    if (const QStringList failed = sourceErrors(); !failed.isEmpty()) {
        // This has to come before finish(), which completes the output.
        renderer.cancel();
        if (error)
            *error = failed.join(QLatin1Char('\n'));
        return false;
    }
    // done is the report's page count only when no range was set; a range of 3 to 5 would give 3.
    if (m_total < 0 && m_from == 1 && m_to == 0)
        m_total = done;
    return renderer.finish(error);
}
