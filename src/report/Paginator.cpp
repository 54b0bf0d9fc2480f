/*
 * Lays a report made of bands out into pages, one page for each call of next(). A small state
 * machine, produce(), walks the master rows and their detail rows and queues bands that are
 * measured but not yet tied to a page; next() takes them from the front of the queue and places
 * them until one does not fit. Page headings and footers bypass the queue: startPage() and
 * finishPage() lay them out directly. Expressions read their values through field(), variable(),
 * builtin() and aggregate(), so a band must be laid out while its sources stand on the right row.
 * The running sums are shared, so accumulate() has to run before the layout of the row it counts.
 */
#include "Paginator.h"

#include "Barcode.h"
#include "ReportValue.h"
#include "SqlValue.h"

#include <QDir>
#include <QFileInfo>

// The report pointer is dereferenced at once and must not be null.
Paginator::Paginator(const Setup& setup)
    : m_setup(setup)
    , m_report(*setup.report)
{
    // Names are lowered so that lookups ignore case; of two names that differ only in case, the
    // one visited last stays.
    for (auto it = setup.sources.begin(); it != setup.sources.end(); ++it)
        m_sourcesByName.insert(it.key().toLower(), it.value());
    // The time is taken once, so every page of a run prints the same date and time.
    if (!m_setup.now.isValid())
        m_setup.now = QDateTime::currentDateTime();
    // Needs the lowered source names and the setup filled in above, as it looks bands and fixed
    // texts up in them.
    compile();
}

Paginator::~Paginator() = default;

// Layout repeats the same complaint for row after row, so a set filters out repeats while the list
// keeps the order in which the messages first came up.
void Paginator::note(const QString& text)
{
    if (!m_noted.contains(text)) {
        m_noted.insert(text);
        m_notes.append(text);
    }
}

// Parses every expression once and then sorts the bands by role. The role pointers, chart list and
// detail headers point into m_bands, so they are collected after the last push_back; adding a band
// later would leave them dangling.
void Paginator::compile()
{
    m_bands.reserve(size_t(m_report.bands.size()));
    for (int i = 0; i < m_report.bands.size(); ++i) {
        const ReportBand& rb = m_report.bands[i];
        Band b;
        b.band = &rb;
        b.index = i;
        if (rb.isData()) {
            // An unknown source leaves a null pointer behind the note. A master band without a
            // source then yields no rows, and a detail band is passed over.
            b.source = m_sourcesByName.value(rb.source.toLower());
            if (!b.source)
                note(QStringLiteral("数据带 %1 的数据源 %2 不存在").arg(rb.name, rb.source));
        }
        if (rb.kind == ReportBand::Kind::GroupHeader) {
            QString why;
            b.condition = Expression::parse(rb.condition, &why);
            if (!why.isEmpty())
                note(why);
        }
        for (const ReportElement& re : rb.elements) {
            Element e;
            e.element = &re;
            QString why;
            if (re.kind == ReportElement::Kind::Text) {
                e.text = ExpressionText(re.content, re.format, &why);
                // A text given in the setup replaces what the element would print, yet the content
                // is still parsed, so its aggregates get slots and its use of the page count is
                // seen.
                if (m_setup.texts.contains(re.name) && !re.name.isEmpty()) {
                    e.fixed = true;
                    e.fixedText = m_setup.texts.value(re.name);
                }
                if (e.text.usesPageCount())
                    m_usesPageCount = true;
            } else if (!re.content.trimmed().isEmpty()) {
                e.expression = Expression::parse(re.content, &why);
            }
            // The label is parsed only when the content gave no error, as both share one message.
            if (re.kind == ReportElement::Kind::Chart && why.isEmpty() && !re.label.trimmed().isEmpty())
                e.label = Expression::parse(re.label, &why);
            if (!why.isEmpty())
                note(QStringLiteral("%1：%2").arg(re.name, why));
            if (re.kind == ReportElement::Kind::Picture && !re.file.isEmpty()) {
                // A relative path counts from the report's folder. The picture is loaded here
                // once, not again for each row that shows it.
                const QString path
                    = QFileInfo(re.file).isAbsolute() ? re.file : QDir(m_setup.folder).filePath(re.file);
                if (!e.fileImage.load(path))
                    note(QStringLiteral("图片文件 %1 无法读取").arg(QDir::toNativeSeparators(path)));
            }
            b.elements.push_back(std::move(e));
        }
        m_bands.push_back(std::move(b));
    }
    // For the bands that print in one place the first of a kind wins. Group headers and footers
    // are gathered in report order, and the position is the nesting level: 0 is the outermost, and
    // header n belongs with footer n.
    for (const Band& b : m_bands) {
        switch (b.band->kind) {
        case ReportBand::Kind::ReportTitle:
            m_title = m_title ? m_title : &b;
            break;
        case ReportBand::Kind::PageHeader:
            m_pageHeader = m_pageHeader ? m_pageHeader : &b;
            break;
        case ReportBand::Kind::ColumnHeader:
            m_columnHeader = m_columnHeader ? m_columnHeader : &b;
            break;
        case ReportBand::Kind::MasterData:
            m_master = m_master ? m_master : &b;
            break;
        case ReportBand::Kind::DetailData:
            m_details.push_back(&b);
            break;
        // Not gathered here: a detail header is tied below to the detail band that directly
        // follows it.
        case ReportBand::Kind::DetailHeader:
            break;
        case ReportBand::Kind::GroupHeader:
            m_groupHeaders.push_back(&b);
            break;
        case ReportBand::Kind::GroupFooter:
            m_groupFooters.push_back(&b);
            break;
        case ReportBand::Kind::ColumnFooter:
            m_columnFooter = m_columnFooter ? m_columnFooter : &b;
            break;
        case ReportBand::Kind::PageFooter:
            m_pageFooter = m_pageFooter ? m_pageFooter : &b;
            break;
        case ReportBand::Kind::ReportSummary:
            m_summary = m_summary ? m_summary : &b;
            break;
        }
    }
    for (const Band& b : m_bands)
        for (const Element& e : b.elements)
            if (e.element->kind == ReportElement::Kind::Chart)
                m_charts.push_back(&e);
    for (size_t i = 1; i < m_bands.size(); ++i)
        if (m_bands[i].band->kind == ReportBand::Kind::DetailData
            && m_bands[i - 1].band->kind == ReportBand::Kind::DetailHeader)
            m_bands[i].header = &m_bands[i - 1];
    // One empty value for each level, so that produce() can index the list from the first row on.
    m_groupValues = QStringList(QList<QString>(qsizetype(m_groupHeaders.size())));

    // Every aggregate gets a slot: its scope from the band it prints in, its rows from the data
    // band it names (the master band unless named).
    auto addSlots = [this](const Band& b, const QList<std::shared_ptr<Expression::Aggregate>>& aggs) {
        for (const auto& agg : aggs) {
            Slot s;
            s.aggregate = agg;
            switch (b.band->kind) {
            case ReportBand::Kind::GroupFooter:
            case ReportBand::Kind::GroupHeader: {
                s.scope = Scope::Group;
                const auto& list
                    = b.band->kind == ReportBand::Kind::GroupFooter ? m_groupFooters : m_groupHeaders;
                // The position in the list is the group level, found by address; b must therefore
                // be the element of m_bands itself and not a copy.
                s.group = int(std::find(list.begin(), list.end(), &b) - list.begin());
                break;
            }
            case ReportBand::Kind::PageFooter:
            case ReportBand::Kind::ColumnFooter:
            case ReportBand::Kind::PageHeader:
            case ReportBand::Kind::ColumnHeader:
                s.scope = Scope::Page;
                break;
            default:
                s.scope = Scope::Report;
            }
            // No band has the index -1, so a slot without a data band is never added to and stays
            // at its starting value.
            s.dataBand = m_master ? m_master->index : -1;
            if (!agg->band.isEmpty()) {
                s.dataBand = -1;
                for (const Band& d : m_bands)
                    if (d.band->isData() && d.band->name.compare(agg->band, Qt::CaseInsensitive) == 0)
                        s.dataBand = d.index;
                if (s.dataBand < 0)
                    note(QStringLiteral("合计所指的数据带 %1 不存在").arg(agg->band));
            }
            // The aggregate carries its slot number, the index that aggregate() reads. Slots are
            // only appended, so the numbers stay valid.
            agg->slot = int(m_slots.size());
            m_slots.push_back(s);
        }
    };
    for (Band& b : m_bands) {
        for (Element& e : b.elements) {
            if (e.element->kind == ReportElement::Kind::Text)
                for (Expression* x : e.text.expressions())
                    addSlots(b, x->aggregates());
            else
                addSlots(b, e.expression.aggregates());
        }
    }
}

// Gives a field of the source's current row, or a null value with a note when the source or the
// field is unknown.
QVariant Paginator::field(const QString& source, const QString& name)
{
    // Every cell of every row asks by name: the answer is kept once found.
    const std::pair<QString, QString> key {source, name};
    // The key keeps the spelling of the caller, so two spellings of one field get an entry each
    // that leads to the same column.
    auto known = m_fields.constFind(key);
    if (known == m_fields.cend()) {
        DataSource* found = m_sourcesByName.value(source.toLower());
        if (!found) {
            note(QStringLiteral("数据源 %1 不存在").arg(source));
            return {};
        }
        const int index = found->fieldIndex(name);
        if (index < 0) {
            // Not kept: a detail source learns its fields when it first runs.
            note(QStringLiteral("数据源 %1 没有字段 %2").arg(source, name));
            return {};
        }
        known = m_fields.insert(key, {found, index});
    }
    DataSource* s = known->first;
    const int i = known->second;
    // Group footers are laid out after the master has moved on to the next row. While they are,
    // master fields come from the saved last row of the group; other sources are still read live.
    if (m_useSnapshot && m_master && s == m_master->source)
        return size_t(i) < m_snapshot.size() ? m_snapshot[size_t(i)] : QVariant();
    return s->value(i);
}

QVariant Paginator::variable(const QString& name)
{
    return m_setup.variables ? m_setup.variables(name) : QVariant();
}

QVariant Paginator::builtin(Builtin which)
{
    switch (which) {
    case Builtin::Page:
        // A heading or footer is laid out for a known page and gets its number. A body band is
        // laid out before it is known where it lands, so it gets a mark that put() replaces with
        // the number.
        return m_pageBand ? QVariant(m_pageNo) : QVariant(QString(PageMark()));
    case Builtin::TotalPages:
        // Without a total from the setup the mark is printed instead, and put() leaves that one in
        // the text.
        return m_setup.totalPages > 0 ? QVariant(m_setup.totalPages) : QVariant(QString(TotalPagesMark()));
    case Builtin::Date:
        return m_setup.now.date();
    case Builtin::Time:
        return m_setup.now.time().toString(QStringLiteral("hh:mm:ss"));
    case Builtin::Line:
        return m_line;
    }
    return {};
}

// An index outside the slots gives a null value instead of reading past the end.
QVariant Paginator::aggregate(int slot)
{
    if (slot < 0 || size_t(slot) >= m_slots.size())
        return {};
    const Slot& s = m_slots[size_t(slot)];
    return s.aggregate->isCount ? QVariant(s.count) : QVariant(s.sum);
}

// To be called once for each row of a data band, while its source stands on that row and before
// the row is laid out.
void Paginator::accumulate(int dataBand)
{
    // A chart takes a slice of every row of the master band: laid out after them (in the summary),
    // it shows them all.
    if (m_master && dataBand == m_master->index)
        for (const Element* c : m_charts) {
            const QString label
                = c->label.isValid() ? ReportValue::text(c->label.evaluate(*this)) : QString();
            const double value
                = c->expression.isValid() ? SqlValue::toDouble(c->expression.evaluate(*this)) : 0;
            m_slices[c->element].append({label, value});
        }
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if (s.dataBand != dataBand)
            continue;
        // A count takes 1 for the row and does not evaluate an argument.
        const double v
            = s.aggregate->isCount ? 1.0 : SqlValue::toDouble(s.aggregate->argument->evaluate(*this));
        if (s.scope == Scope::Page) {
            // The page this row lands on is not known yet. The amount waits here, layout() hands
            // it to the row's band and put() adds it. A row of 50 that no longer fits on page 1
            // thus counts on page 2, after startPage() has cleared the sums.
            m_pendingPageSums.emplace_back(int(i), v);
        } else {
            s.sum += v;
            ++s.count;
        }
    }
}

// An explicit width wins. Otherwise the gaps come off the body width first: with a body of 1900,
// three columns and a gap of 50, each column gets (1900 - 100) / 3 = 600. The division drops any
// remainder.
int Paginator::columnWidth(const ReportBand& band) const
{
    if (band.columnWidth > 0)
        return band.columnWidth;
    const int gaps = band.columnGap * (band.columns - 1);
    return (m_report.bodyWidth() - gaps) / band.columns;
}

// Evaluates and measures a band on the current rows. Positions stay relative to the band's own
// corner until put() shifts them. The height starts at the designed one and can only grow. An
// element with nothing to show is left out by the continue statements below, so items and elements
// need not match by index.
Paginator::Laid Paginator::layout(const Band& band)
{
    Laid laid;
    laid.band = &band;
    laid.height = band.band->height;
    // The first band laid out after accumulate() takes the waiting page amounts and leaves the
    // list empty, so no other layout may come between the two.
    laid.pageSums.swap(m_pendingPageSums);
    laid.items.reserve(band.elements.size());
    // Items reaching the band's bottom edge, by index: they grow with a stretched band.
    std::vector<size_t> toBottom;
    // Colours that a source gives for its row apply to data bands and override the element's own
    // style.
    const DataSource::RowColors rowColors
        = band.source && band.band->isData() ? band.source->rowColors() : DataSource::RowColors();
    for (const Element& e : band.elements) {
        const ReportElement& re = *e.element;
        PageItem it = PageItem::styledAs(re);
        if (rowColors.text.isValid())
            it.color = rowColors.text;
        if (rowColors.fill.isValid())
            it.fill = rowColors.fill;
        switch (re.kind) {
        case ReportElement::Kind::Text: {
            QString text;
            // Counting pages needs only how many lines a text that does not wrap has: a number
            // prints on one whatever its pattern makes of it, any other value on as many as it
            // holds. Its printed form is made only when the count needs it.
            bool rough = false;
            QVariant single;
            if (e.fixed) {
                text = e.fixedText;
            } else if (e.text.isSingle()) {
                // The bare value stays with the item only for a number, together with its format;
                // for other values it is cleared again below and the text alone remains.
                it.value = single = e.text.singleValue(*this);
                rough = m_setup.countOnly && !re.wordWrap
                    && !e.text.pattern().pattern().contains(QLatin1Char('\n'));
                if (!rough)
                    text = ReportValue::text(it.value, e.text.pattern());
                else if (!ReportValue::isNumber(it.value))
                    text = it.value.toString();
                if (ReportValue::isNumber(it.value))
                    it.format = re.format;
                else
                    it.value = QVariant();
            } else {
                text = e.text.evaluate(*this);
            }
            const int inner = re.geometry.width() - 2 * PageItem::PadX;
            // Counting pages needs the heights only. A text on one line that its box holds at
            // its own size keeps the box's height whatever size it shrinks to, and one line is
            // never cut at a page break: the size it prints at need not be found.
            const bool sizeUnneeded = m_setup.countOnly && !text.contains(QLatin1Char('\n'))
                && m_measure.lineHeight(re.font) + 2 * PageItem::PadY <= it.rect.height();
            if (re.shrink && !re.wordWrap && !sizeUnneeded) {
                // The fitting measures the printed form, which the rough path skipped, so it is
                // made now.
                if (rough)
                    text = ReportValue::text(single, e.text.pattern());
                bool fits = true;
                it.font = m_measure.fitting(text, re.font, inner, &fits);
                if (!fits)
                    note(QStringLiteral("%1 的内容缩到最小字号仍超出宽度，已截断")
                             .arg(re.name.isEmpty() ? re.content : re.name));
            }
            // Taken after the fitting, since a shrunken font has lower lines.
            it.lineHeight = m_measure.lineHeight(it.font);
            it.lines = m_measure.lines(text, it.font, inner, re.wordWrap);
            if (it.lines.size() > 1) {
                // Wrapping breaks the text up, so the unbroken text is kept beside its lines;
                // split() drops it once the lines are shared between pages.
                it.whole = text;
                it.hasWhole = true;
            }
            if (re.stretch) {
                // Three lines of height 40 need 120 plus the padding above and below. The box
                // grows to that but does not shrink when the text is shorter.
                const int needed = int(it.lines.size()) * it.lineHeight + 2 * PageItem::PadY;
                if (needed > it.rect.height())
                    it.rect.setHeight(needed);
                laid.canSplit = true;
            }
            break;
        }
        case ReportElement::Kind::Line:
        case ReportElement::Kind::Rect:
            break;
        case ReportElement::Kind::Picture: {
            // An expression takes precedence over the file. A null value leaves the picture out
            // without a note, while data that cannot be read is noted.
            if (e.expression.isValid()) {
                const QVariant v = e.expression.evaluate(*this);
                if (v.isNull())
                    continue;
                if (!it.image.loadFromData(v.toByteArray())) {
                    note(QStringLiteral("%1 的图片数据无法识别，已略过").arg(re.name));
                    continue;
                }
            } else if (!e.fileImage.isNull()) {
                it.image = e.fileImage;
            } else {
                continue;
            }
            break;
        }
        case ReportElement::Kind::Barcode:
            it.data = ReportValue::text(e.expression.evaluate(*this));
            if (it.data.isEmpty())
                continue;
            if (QString why; !Barcode::encodable(re.symbology, it.data, &why)) {
                // A bar code that cannot hold the text prints nothing: said, not left blank unseen.
                note(Barcode::refusal(re.name, re.symbology, it.data));
                continue;
            }
            break;
        case ReportElement::Kind::Check:
            it.checked = ReportValue::isTrue(e.expression.evaluate(*this));
            break;
        case ReportElement::Kind::Chart:
            it.slices = m_slices.value(&re);
            if (m_setup.texts.contains(re.name) && !re.name.isEmpty())
                it.data = m_setup.texts.value(re.name);
            break;
        }
        // A line that reaches below the band does not make the band taller.
        if (re.kind != ReportElement::Kind::Line)
            laid.height = qMax(laid.height, it.rect.y() + it.rect.height());
        if (re.geometry.y() + re.geometry.height() == band.band->height
            && (re.kind == ReportElement::Kind::Text || re.kind == ReportElement::Kind::Rect))
            toBottom.push_back(laid.items.size());
        // The index stored just above is that of this item, so it has to be taken before the push.
        laid.items.push_back(std::move(it));
    }
    // The cells of a table row keep one height when one of them stretches, so frames line up.
    if (laid.height > band.band->height)
        for (size_t i : toBottom) {
            // In a band of height 60, a cell at y 10 with height 50 touches the bottom. If a
            // neighbour stretches the band to 140, this cell becomes 140 - 10 = 130 high and still
            // ends level with it.
            QRect& r = laid.items[i].rect;
            r.setHeight(laid.height - r.y());
        }
    return laid;
}

// Closes the groups from the innermost level out to fromLevel: with three levels and a change at
// level 1, footer 2 comes before footer 1. Levels without a footer are skipped. The group sums
// must not have been reset yet.
void Paginator::pushFooters(int fromLevel)
{
    m_useSnapshot = true;
    for (int level = int(m_groupHeaders.size()) - 1; level >= fromLevel; --level)
        if (size_t(level) < m_groupFooters.size())
            m_queue.push_back(layout(*m_groupFooters[size_t(level)]));
    m_useSnapshot = false;
}

// Does one step and returns false only when the report is used up. True does not promise a new
// band in the queue, so callers repeat the call until there is one.
bool Paginator::produce()
{
    switch (m_state) {
    case State::Start:
        // Without a master source or without rows it goes straight to the end, where the summary
        // still prints.
        m_state = m_master && m_master->source && m_master->source->first() ? State::Row : State::Finish;
        return true;
    case State::Row: {
        ++m_masterRow;
        m_line = int(m_masterRow);
        const int levels = int(m_groupHeaders.size());
        int changed = levels;
        QStringList values;
        for (int i = 0; i < levels; ++i) {
            values.append(ReportValue::text(m_groupHeaders[size_t(i)]->condition.evaluate(*this)));
            // Keeps the outermost level whose value changed; the levels inside it restart even if
            // their own values are equal. Going from (A, 1) to (B, 1) gives 0, so both groups
            // start anew. The first row starts them all.
            if (changed == levels && (m_masterRow == 1 || values[i] != m_groupValues[i]))
                changed = i;
        }
        // The footers print the sums of the group that ends, so they are laid out before the loop
        // below clears those sums.
        if (m_masterRow > 1 && changed < levels)
            pushFooters(changed);
        // The break goes behind the old group's footers and ahead of the new headers, so the
        // footers stay with their rows.
        if (m_masterRow > 1 && m_master->band->newPage) {
            Laid brk;
            brk.pageBreak = true;
            m_queue.push_back(std::move(brk));
        }
        // Where the bands that are kept together begin: the first kept group header, or the row.
        std::optional<size_t> keepFrom;
        for (int i = changed; i < levels; ++i) {
            if (!keepFrom && m_groupHeaders[size_t(i)]->band->keepTogether)
                keepFrom = m_queue.size();
            // Clears this level and those inside it before the new row is counted; groups further
            // out keep their sums.
            for (Slot& s : m_slots)
                if (s.scope == Scope::Group && s.group >= i) {
                    s.sum = 0;
                    s.count = 0;
                }
            m_groupValues[i] = values[i];
            Laid header = layout(*m_groupHeaders[size_t(i)]);
            header.outlineLevel = i;
            if (m_lastHeaders.size() < m_groupHeaders.size())
                m_lastHeaders.resize(m_groupHeaders.size());
            // A copy for the tops of later pages. It carries no page amounts, which would count
            // twice, and no outline level, so a repeated heading adds no second outline entry.
            m_lastHeaders[size_t(i)] = header;
            m_lastHeaders[size_t(i)].pageSums.clear();
            m_lastHeaders[size_t(i)].outlineLevel = -1;
            m_queue.push_back(std::move(header));
        }
        // Counted before the layout, so a running total printed in the row includes the row
        // itself.
        accumulate(m_master->index);
        // Rows that stand side by side in columns are not kept together, since their heights do
        // not add up to the space they take.
        const bool keepRow = m_master->band->keepTogether && m_master->band->columns == 1;
        if (keepRow && !keepFrom)
            keepFrom = m_queue.size();
        m_queue.push_back(layout(*m_master));
        m_state = State::Details;
        m_detail = 0;
        m_detailStarted = false;
        // Queues all the details of this row at once, as their full height has to be known. The
        // nested calls run the Details branch, which does not call produce() itself, so the
        // recursion is one level deep.
        if (keepRow)
            while (m_state == State::Details)
                produce();
        if (keepFrom) {
            // A marker that next() reads before it places the bands behind it. A kept header of 80
            // and a row of 60 give it a height of 140. Details are included only when the row
            // itself is kept with them.
            Laid keep;
            keep.keepHeight = 0;
            for (size_t i = *keepFrom; i < m_queue.size(); ++i)
                keep.keepHeight += m_queue[i].height;
            m_queue.insert(m_queue.begin() + std::ptrdiff_t(*keepFrom), std::move(keep));
        }
        return true;
    }
    // Queues at most one detail row for each call and goes through the detail bands in report
    // order. When the last is used up, the master moves on.
    case State::Details: {
        while (size_t(m_detail) < m_details.size()) {
            const Band& band = *m_details[size_t(m_detail)];
            if (band.source) {
                bool has;
                if (!m_detailStarted) {
                    // The detail source must learn of the new master row before first() is called,
                    // so that its rows belong to that master row.
                    band.source->masterMoved(*m_master->source);
                    m_detailStarted = true;
                    m_line = 0;
                    has = band.source->first();
                    // The header depends on a first row, so a master row without details gets no
                    // empty heading.
                    if (has && band.header)
                        m_queue.push_back(layout(*band.header));
                } else {
                    has = band.source->next();
                }
                // m_line holds the rows already printed: with a maximum of 5, the sixth row is
                // refused. Zero or less means no limit.
                if (has && band.band->maxRows > 0 && m_line >= band.band->maxRows)
                    has = false;
                if (has) {
                    ++m_line;
                    accumulate(band.index);
                    m_queue.push_back(layout(band));
                    return true;
                }
            }
            ++m_detail;
            m_detailStarted = false;
        }
        DataSource* master = m_master->source;
        // Saved before next() moves the master, because the footers are laid out only after the
        // following row has shown that a group ended.
        if (!m_groupFooters.empty()) {
            const int n = int(master->fieldNames().size());
            m_snapshot.resize(size_t(n));
            for (int i = 0; i < n; ++i)
                m_snapshot[size_t(i)] = master->value(i);
        }
        m_state = master->next() ? State::Row : State::Finish;
        return true;
    }
    case State::Finish:
        // Closes all groups still open; if no row was read, none was opened.
        if (m_masterRow > 0)
            pushFooters(0);
        if (m_summary)
            m_queue.push_back(layout(*m_summary));
        m_state = State::Done;
        return true;
    case State::Done:
        return false;
    }
    return false;
}

// Puts a band on the current page with its corner at x, y. The items are moved out, so the band
// must not be put a second time.
void Paginator::put(Laid& laid, int x, int y)
{
    // Here the page is settled, so the waiting amounts join the page sums. This comes before the
    // early return to keep the sums right when only counting.
    for (const auto& [slot, value] : laid.pageSums) {
        m_slots[size_t(slot)].sum += value;
        ++m_slots[size_t(slot)].count;
    }
    // Counting pages needs no page contents.
    if (m_setup.countOnly)
        return;
    if (laid.outlineLevel >= 0) {
        QStringList texts;
        for (const PageItem& it : laid.items)
            if (it.kind == PageItem::Kind::Text && !it.text().trimmed().isEmpty())
                texts.append(it.lines.join(QLatin1Char(' ')).simplified());
        QString text = texts.join(QLatin1Char(' ')).replace(PageMark(), QString::number(m_pageNo));
        // A header that prints no text still names its group in the outline.
        if (text.isEmpty())
            text = m_groupValues.value(laid.outlineLevel);
        m_page.outline.push_back({text, laid.outlineLevel, y});
    }
    const QString pageText = QString::number(m_pageNo);
    // What is put is done with: its items move onto the page rather than being copied.
    for (PageItem& item : laid.items) {
        PageItem it = std::move(item);
        it.rect.translate(x, y);
        if (it.kind == PageItem::Kind::Text) {
            for (QString& line : it.lines)
                if (line.contains(PageMark()))
                    line.replace(PageMark(), pageText);
            // The unbroken text gets the same number as the lines, so the two agree.
            it.whole.replace(PageMark(), pageText);
        }
        m_page.items.push_back(std::move(it));
    }
}

// Begins a page: clears the page sums, works out the room for the body and prints the headings
// from the top down.
void Paginator::startPage()
{
    ++m_pageNo;
    m_page = ReportPage();
    m_page.number = m_pageNo;
    m_page.size = m_report.pageSize();
    for (Slot& s : m_slots)
        if (s.scope == Scope::Page) {
            s.sum = 0;
            s.count = 0;
        }
    m_y = m_report.marginTop;
    // The lower edge of the body, with room kept for the footers at their designed heights. On a
    // page 2970 high with a bottom margin of 150, a page footer of 100 and a column footer of 60,
    // the body ends at 2660.
    m_limit = m_page.size.height() - m_report.marginBottom;
    if (m_pageFooter)
        m_limit -= m_pageFooter->band->height;
    if (m_columnFooter)
        m_limit -= m_columnFooter->band->height;
    m_col = 0;
    // While this is false, place() does not refuse a band for lack of room, which keeps an
    // oversized one from being pushed on from page to page.
    m_bodyPlaced = false;
    m_pageBand = true;
    auto header = [this](const Band* b) {
        if (!b)
            return;
        Laid laid = layout(*b);
        put(laid, m_report.marginLeft, m_y);
        m_y += laid.height;
    };
    if (m_pageNo == 1)
        header(m_title);
    header(m_pageHeader);
    if (m_master)
        header(m_columnHeader);
    if (m_pageNo > 1)
        repeatGroupHeaders();
    // Taken after all headings, so m_limit - m_bodyTop is the full body height that kept and
    // stretched bands are compared with.
    m_bodyTop = m_y;
    m_pageBand = false;
}

// A group that goes on over a page break gets its heading again at the top, marked as continued,
// so the reader of a later page knows whose rows these are.
void Paginator::repeatGroupHeaders()
{
    const int levels = int(m_groupHeaders.size());
    if (!levels || m_masterRow == 0 || m_lastHeaders.empty())
        return;
    // Bands made here go into the queue and may land on a later page, so they need the page mark
    // and not this page's number. The flag is set back afterwards for the headings.
    m_pageBand = false;
    // What continues depends on the band this page begins with, so one is produced if none is
    // waiting.
    while (m_queue.empty() && produce()) { }
    m_pageBand = true;
    const Laid* front = nullptr;
    // Page breaks and keep markers print nothing and are skipped to find the first real band.
    for (const Laid& l : m_queue)
        if (!l.pageBreak && l.keepHeight < 0) {
            front = &l;
            break;
        }
    if (!front || !front->band)
        return;
    // The groups that go on: those outside a group that starts here, those a footer here closes.
    int continuing = levels;
    // With three levels, a data row continues all three groups. A header of level 1 continues only
    // level 0, while a footer of level 1 still belongs to its group and continues levels 0 and 1.
    // The summary stands outside the groups.
    const ReportBand::Kind kind = front->band->band->kind;
    if (kind == ReportBand::Kind::GroupHeader)
        continuing = int(
            std::find(m_groupHeaders.begin(), m_groupHeaders.end(), front->band) - m_groupHeaders.begin());
    else if (kind == ReportBand::Kind::GroupFooter)
        continuing = int(std::find(m_groupFooters.begin(), m_groupFooters.end(), front->band)
                         - m_groupFooters.begin())
            + 1;
    else if (kind == ReportBand::Kind::ReportSummary)
        continuing = 0;
    for (int i = 0; i < qMin(continuing, int(m_lastHeaders.size())); ++i) {
        // Works on a copy, since put() empties what it is given and a long group may need its
        // heading on several pages.
        Laid again = m_lastHeaders[size_t(i)];
        if (!again.band)
            continue;
        for (PageItem& it : again.items)
            if (it.kind == PageItem::Kind::Text && !it.text().trimmed().isEmpty()) {
                it.lines.last() += QStringLiteral("（续）");
                break;
            }
        put(again, m_report.marginLeft, m_y);
        m_y += again.height;
    }
}

void Paginator::finishPage()
{
    // A row of columns that is only partly filled must be closed first, or the column footer would
    // print over it.
    closeColumnRow();
    m_pageBand = true;
    if (m_columnFooter && m_master) {
        // The footers are laid out after the body is in place, so their page aggregates cover all
        // of it. This one follows the last band directly.
        Laid laid = layout(*m_columnFooter);
        put(laid, m_report.marginLeft, m_y);
    }
    if (m_pageFooter) {
        Laid laid = layout(*m_pageFooter);
        // Measured up from the bottom margin by its actual height, so it sits at the foot of the
        // page however full the body is.
        put(laid, m_report.marginLeft, m_page.size.height() - m_report.marginBottom - laid.height);
    }
    m_pageBand = false;
}

// Moves m_y below the tallest band of the row. With no row open it does nothing, so it can be
// called at any time.
void Paginator::closeColumnRow()
{
    if (m_col > 0) {
        m_y = m_rowTop + m_rowHeight;
        m_col = 0;
    }
}

// Cuts a band at avail: the upper part goes to first and laid becomes the remainder. When it
// returns false, laid is unchanged.
bool Paginator::split(Laid& laid, int avail, Laid* first)
{
    // Cut only when something goes above the cut: a whole item or some lines of a text.
    bool cuttable = false;
    for (const PageItem& it : laid.items) {
        const int top = it.rect.y();
        if (top + it.rect.height() <= avail)
            cuttable = true;
        else if (it.kind == PageItem::Kind::Text && top < avail && it.lineHeight > 0) {
            // Counts whole lines above the cut. With avail 200, a top of 20, a padding of 5 and
            // lines of 50, (200 - 20 - 5) / 50 gives 3.
            const int fit = (avail - top - PageItem::PadY) / it.lineHeight;
            cuttable = cuttable || (fit > 0 && fit < it.lines.size());
        }
    }
    if (!cuttable)
        return false;
    Laid head;
    head.band = laid.band;
    // The outline entry and the page amounts go with the upper part, so a cut row counts once, on
    // the page where it starts.
    head.outlineLevel = laid.outlineLevel;
    head.pageSums.swap(laid.pageSums);
    Laid rest;
    rest.band = laid.band;
    // The remainder can be cut again, as a long text may run over more than two pages.
    rest.canSplit = true;
    // What is left of the designed height is the least the remainder takes; the items moved into
    // it can raise that.
    rest.height = qMax(0, laid.band->band->height - avail);
    for (PageItem& it : laid.items) {
        const int top = it.rect.y();
        const int bottom = top + it.rect.height();
        if (bottom <= avail) {
            head.items.push_back(std::move(it));
            continue;
        }
        if (it.kind == PageItem::Kind::Text && top < avail && it.lineHeight > 0) {
            const int fit = (avail - top - PageItem::PadY) / it.lineHeight;
            if (fit > 0 && fit < it.lines.size()) {
                // Copied before the lines are divided, so both parts keep the style and each then
                // takes its own share of the lines.
                PageItem tail = it;
                // Each page holds a part of the text now: its own lines.
                it.hasWhole = tail.hasWhole = false;
                it.lines = it.lines.mid(0, fit);
                it.rect.setHeight(avail - top);
                tail.lines = tail.lines.mid(fit);
                tail.rect.moveTop(0);
                tail.rect.setHeight(int(tail.lines.size()) * tail.lineHeight + 2 * PageItem::PadY);
                rest.height = qMax(rest.height, tail.rect.height());
                head.items.push_back(std::move(it));
                rest.items.push_back(std::move(tail));
                continue;
            }
        }
        // What cannot be cut moves whole to the next page, as close to the top as it was below
        // the cut.
        it.rect.moveTop(qMax(0, top - avail));
        rest.height = qMax(rest.height, it.rect.y() + it.rect.height());
        rest.items.push_back(std::move(it));
    }
    // The upper part takes all the room that was left, whatever height its items have.
    head.height = avail;
    *first = std::move(head);
    laid = std::move(rest);
    return true;
}

// Returns true when the band is done with and can leave the queue. False means that the page has
// to end and that the band, or what a cut left of it, comes first on the next page.
bool Paginator::place(Laid& laid)
{
    const ReportBand& rb = *laid.band->band;
    const int left = m_report.marginLeft;
    if (rb.isData() && rb.columns > 1) {
        if (m_col == 0) {
            // The first band of a row fixes the top for all its neighbours; m_y stays put until
            // the row is closed.
            m_rowTop = m_y;
            m_rowHeight = 0;
        }
        if (m_rowTop + laid.height > m_limit && m_bodyPlaced)
            return false;
        // With columns of 600 and a gap of 50, the third one starts 2 * 650 = 1300 right of the
        // margin.
        put(laid, left + m_col * (columnWidth(rb) + rb.columnGap), m_rowTop);
        m_bodyPlaced = true;
        m_rowHeight = qMax(m_rowHeight, laid.height);
        if (++m_col == rb.columns)
            closeColumnRow();
        return true;
    }
    // A band of full width starts below an unfinished row of columns, so the row is closed before
    // the room is measured.
    closeColumnRow();
    const int avail = m_limit - m_y;
    if (laid.height <= avail) {
        put(laid, left, m_y);
        m_y += laid.height;
        m_bodyPlaced = true;
        return true;
    }
    // A stretched band is cut only when it is taller than a page's body: a table row of a few
    // lines moves whole to the next page.
    if (laid.canSplit && avail > 0 && (!m_bodyPlaced || laid.height > m_limit - m_bodyTop)) {
        // With a body of 2000, a band of 2400 is cut at once even when just 500 is left, while one
        // of 700 moves on whole.
        Laid head;
        if (split(laid, avail, &head)) {
            put(head, left, m_y);
            m_y += head.height;
            m_bodyPlaced = true;
            // The upper part is printed, but the remainder still waits in laid, so the band counts
            // as not done.
            return false;
        }
    }
    if (!m_bodyPlaced) {
        // Taller than a whole page and not to be cut: printed as far as the page goes.
        put(laid, left, m_y);
        // This may go past m_limit; the next band then finds no room and ends the page.
        m_y += laid.height;
        m_bodyPlaced = true;
        return true;
    }
    return false;
}

// A report that is not empty gives at least one page, even without rows, since the headings and
// footers print anyway. After the last page the result is empty.
std::optional<ReportPage> Paginator::next()
{
    if (m_finished || m_report.isEmpty())
        return std::nullopt;
    // The title prints the first row's fields: the source goes to that row before the title is
    // laid out, wherever an earlier run left it.
    if (m_state == State::Start)
        produce();
    startPage();
    while (true) {
        if (m_queue.empty()) {
            if (!produce())
                break;
            continue;
        }
        if (m_queue.front().keepHeight >= 0) {
            const int height = m_queue.front().keepHeight;
            // The marker is removed before the decision, so it cannot force a second break on the
            // next page.
            m_queue.pop_front();
            closeColumnRow();
            // Starts a new page only if that helps. With a body of 2000 and 150 left, a block of
            // 300 moves on, but one of 2500 would not fit there either and starts here.
            if (m_bodyPlaced && height > m_limit - m_y && height <= m_limit - m_bodyTop) {
                finishPage();
                return std::move(m_page);
            }
            continue;
        }
        if (m_queue.front().pageBreak) {
            const bool placed = m_bodyPlaced;
            m_queue.pop_front();
            // A break at the top of a page is dropped, as it would leave a page with no body.
            if (!placed)
                continue;
            finishPage();
            return std::move(m_page);
        }
        if (place(m_queue.front())) {
            m_queue.pop_front();
            continue;
        }
        // The refused band stays at the front of the queue, and the next call begins with it.
        finishPage();
        return std::move(m_page);
    }
    finishPage();
    // Set so that further calls return nothing instead of a page with headings alone.
    m_finished = true;
    return std::move(m_page);
}
