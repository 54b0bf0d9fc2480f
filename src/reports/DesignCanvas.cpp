/*
 * Works in two coordinate systems: screen pixels for mouse, handles and outlines, and logical
 * units for everything stored in the template. bandTop, toScreen and toUnits convert between them,
 * so a change to the stacking of bands has to keep those three, bandAtY and sizeHint in agreement.
 * A mouse press picks one drag mode, moves only update m_delta or m_rubber, painting previews
 * them, and the release sends one edit to the template editor or sets the selection. When the
 * editor refuses an edit, its last error goes out through refused. After a change to the template,
 * templateChanged has to run so that size and selection match it again.
 */
#include "DesignCanvas.h"

#include "PagePainter.h"
#include "ReportPage.h"
#include "ReportUnits.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// Side of a handle in screen pixels, so handles keep their size at each zoom.
constexpr int HandleSize = 6;
constexpr int Grid = ReportUnits::PerMillimetre;
// Lines are thin: they can be picked this far off, in logical units.
constexpr int LineSlack = 15;

// Stand-in data so a bar code shows its kind while designing.
QString sampleData(const QString& symbology)
{
    // An EAN-13 code carries twelve data digits and a check digit, so the sample gives twelve
    // digits. The other kinds get a text with letters and a dash.
    return symbology == QLatin1String("ean13") ? QStringLiteral("690123456789") : QStringLiteral("QX-0001");
}

// The element as a page shows it, its content as written (expressions in their brackets).
PageItem itemFor(const ReportElement& e, const QString& folder)
{
    // The geometry and style come from the element; the switch adds just the content its kind
    // needs. Lines and rectangles need none.
    PageItem it = PageItem::styledAs(e);
    switch (e.kind) {
    case ReportElement::Kind::Text:
        it.lines = e.content.split(QLatin1Char('\n'));
        // Rounded up to a whole unit, so a fractional font height never makes the line pitch
        // smaller than the font.
        it.lineHeight = qCeil(QFontMetricsF(e.font.toQFont()).height());
        break;
    case ReportElement::Kind::Line:
    case ReportElement::Kind::Rect:
        break;
    case ReportElement::Kind::Picture:
        // An absolute file name ignores the folder, a relative one is resolved against it. A file
        // that cannot be read gives a null image.
        if (!e.file.isEmpty())
            it.image = QImage(QDir(folder).absoluteFilePath(e.file));
        break;
    case ReportElement::Kind::Barcode:
        it.data = sampleData(e.symbology);
        break;
    case ReportElement::Kind::Check:
        it.checked = true;
        break;
    case ReportElement::Kind::Chart:
        it.slices = {{QStringLiteral("甲"), 3}, {QStringLiteral("乙"), 2}, {QStringLiteral("丙"), 1}};
        break;
    }
    return it;
}

// Takes the list by value, so the caller's selection stays as it was until the result is handed to
// setSelection.
QList<ElementRef> without(QList<ElementRef> refs, const ElementRef& r)
{
    refs.removeAll(r);
    return refs;
}

} // namespace

// The editor is kept as a plain pointer and is read at once through templateChanged, so it must
// exist before the canvas and outlive it. No signal of the editor is connected here.
DesignCanvas::DesignCanvas(TemplateEditor* editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive without a pressed button too, since mouseMoveEvent then picks the cursor
    // for the handle under the pointer.
    setMouseTracking(true);
    setAutoFillBackground(false);
    templateChanged();
}

void DesignCanvas::setFolder(const QString& folder)
{
    m_folder = folder;
    update();
}

// Screen pixels per logical unit: the zoom times the screen's pixels per inch over the units per
// inch. Drawing and hit testing both use it, so they agree at any zoom.
double DesignCanvas::scale() const
{
    return m_zoom * logicalDpiX() / double(ReportUnits::Dpi);
}

QSize DesignCanvas::sizeHint() const
{
    const ReportTemplate& t = m_editor->report();
    const QSize page = t.pageSize();
    int bottom = t.marginTop;
    // The caption strips take up height here that the printed page does not have. With a top
    // margin of 50 and two bands of 100, bottom is 50 + 145 + 145 = 340, and the canvas grows past
    // the page when this plus the bottom margin exceeds the page height.
    for (const ReportBand& b : t.bands)
        bottom += Strip + b.height;
    const int height = qMax(page.height(), bottom + t.marginBottom);
    return QSize(qCeil(page.width() * scale()) + 2 * Border, qCeil(height * scale()) + 2 * Border);
}

// The zoom is held between 0.25 and 4, so scale() never reaches zero and toUnits can divide by it.
// The widget resizes itself because its size follows from the zoom.
void DesignCanvas::setZoom(double zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    resize(sizeHint());
    update();
}

void DesignCanvas::templateChanged()
{
    const int bands = m_editor->report().bands.size();
    QList<ElementRef> kept;
    // References the editor no longer resolves are dropped, since later code dereferences the
    // element of a selected reference without a test.
    for (const ElementRef& r : m_selection)
        if (m_editor->element(r))
            kept.append(r);
    const bool lost = kept.size() != m_selection.size();
    m_selection = kept;
    if (m_band >= bands)
        m_band = -1;
    resize(sizeHint());
    update();
    // Sent only when the selection shrank, so an ordinary edit does not look like a new selection.
    if (lost)
        emit selectionChanged();
}

// Unknown and repeated references are skipped, and the order is kept because the first one anchors
// moves. The argument must not be the canvas's own list, as selection() returns it, since that is
// cleared before refs is read. The signal goes out on each call, even when nothing changed, so a
// slot must not call back unconditionally.
void DesignCanvas::setSelection(const QList<ElementRef>& refs)
{
    m_selection.clear();
    for (const ElementRef& r : refs)
        if (m_editor->element(r) && !m_selection.contains(r))
            m_selection.append(r);
    // An empty selection leaves the chosen band and point alone. That way a rubber band that
    // catches nothing keeps what the press chose.
    if (!m_selection.isEmpty()) {
        m_band = m_selection.first().band;
        m_chosenPoint.reset();
    }
    update();
    emit selectionChanged();
}

int DesignCanvas::currentBand() const
{
    const QList<ReportBand>& bands = m_editor->report().bands;
    // The range is tested here because setCurrentBand stores its argument unchecked.
    if (m_band >= 0 && m_band < bands.size())
        return m_band;
    if (!m_selection.isEmpty())
        return m_selection.first().band;
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i].isData())
            return i;
    return bands.isEmpty() ? -1 : 0;
}

void DesignCanvas::setCurrentBand(int band)
{
    m_band = band;
    m_chosenPoint.reset();
    m_selection.clear();
    update();
    emit selectionChanged();
}

// Each band above adds its strip and its height, and the band's own strip comes last. With a top
// margin of 50 and a first band 100 high, band 0 starts at 50 + 45 = 95 and band 1 at 50 + 145 +
// 45 = 240.
int DesignCanvas::bandTop(int band) const
{
    const ReportTemplate& t = m_editor->report();
    int y = t.marginTop;
    for (int i = 0; i < band && i < t.bands.size(); ++i)
        y += Strip + t.bands[i].height;
    return y + Strip;
}

// Margin and band offset are added before scaling and the sum is rounded once, so rounding errors
// do not pile up down the page. A negative y of up to Strip reaches into the caption strip.
QPoint DesignCanvas::toScreen(int band, const QPoint& units) const
{
    const int x = m_editor->report().marginLeft + units.x();
    const int y = bandTop(band) + units.y();
    return QPoint(Border + qRound(x * scale()), Border + qRound(y * scale()));
}

// The result counts from the paper's corner, not from a band: callers subtract marginLeft and
// bandTop to get band units.
QPointF DesignCanvas::toUnits(const QPoint& screen) const
{
    return QPointF((screen.x() - Border) / scale(), (screen.y() - Border) / scale());
}

int DesignCanvas::bandAtY(double y, bool* onStrip) const
{
    const ReportTemplate& t = m_editor->report();
    double top = t.marginTop;
    for (int i = 0; i < t.bands.size(); ++i) {
        const double bottom = top + Strip + t.bands[i].height;
        // The lower bound is included and the upper is not, so a shared edge belongs to the band
        // below. With a top margin of 50 and a height of 100, the strip covers 50 up to 95 and the
        // area 95 up to 195. onStrip is written only when a band is found.
        if (y >= top && y < bottom) {
            if (onStrip)
                *onStrip = y < top + Strip;
            return i;
        }
        top = bottom;
    }
    return -1;
}

ElementRef DesignCanvas::elementAt(const QPointF& units) const
{
    bool strip = false;
    const int band = bandAtY(units.y(), &strip);
    if (band < 0 || strip)
        return {};
    const ReportTemplate& t = m_editor->report();
    const QPointF local(units.x() - t.marginLeft, units.y() - bandTop(band));
    const QList<ReportElement>& elements = t.bands[band].elements;
    // The last drawn is on top.
    for (int i = elements.size() - 1; i >= 0; --i) {
        // A line can have no height or width, or run backwards. Normalizing and widening it gives
        // the hit test a real area; a level line would otherwise contain no point.
        QRectF r = QRectF(elements[i].geometry).normalized();
        if (elements[i].kind == ReportElement::Kind::Line)
            r.adjust(-LineSlack, -LineSlack, LineSlack, LineSlack);
        if (r.contains(local))
            return {band, i};
    }
    return {};
}

QRect DesignCanvas::screenRect(const ElementRef& ref, const QPoint& shift) const
{
    const ReportElement* e = m_editor->element(ref);
    if (!e)
        return {};
    const QRect g = e->geometry.translated(shift);
    const QPoint a = toScreen(ref.band, g.topLeft());
    // The far corner is built from width and height because QRect::bottomRight lies one unit short
    // of it. Converting both corners, instead of scaling the size, makes elements that touch in
    // units round to the same pixel.
    const QPoint b = toScreen(ref.band, g.topLeft() + QPoint(g.width(), g.height()));
    return QRect(a, b).normalized();
}

QList<QRect> DesignCanvas::handleRects(const QRect& r) const
{
    const int h = HandleSize;
    // The order is a contract: 0 is the top left corner and the numbers run clockwise to 7, the
    // middle of the left side. resized and the cursor choice in mouseMoveEvent test these numbers.
    const QList<QPoint> points = {r.topLeft(), QPoint(r.center().x(), r.top()), r.topRight(),
        QPoint(r.right(), r.center().y()), r.bottomRight(), QPoint(r.center().x(), r.bottom()),
        r.bottomLeft(), QPoint(r.left(), r.center().y())};
    QList<QRect> out;
    for (const QPoint& p : points)
        out.append(QRect(p.x() - h / 2, p.y() - h / 2, h, h));
    return out;
}

int DesignCanvas::handleAt(const QPoint& screen) const
{
    if (m_selection.size() != 1)
        return -1;
    const QList<QRect> handles = handleRects(screenRect(m_selection.first()));
    // Each handle is taken two pixels larger on all sides, so the 6 pixel square is caught within
    // 10 pixels. Where handles of a small element overlap, the lower number wins.
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-2, -2, 2, 2).contains(screen))
            return i;
    return -1;
}

// Rounds to the nearest grid line: with a Grid of 10, 14 becomes 10 and 16 becomes 20. With
// snapping off the value passes unchanged.
int DesignCanvas::snap(int value) const
{
    return m_snap ? qRound(value / double(Grid)) * Grid : value;
}

bool DesignCanvas::isSelected(const ElementRef& ref) const
{
    return m_selection.contains(ref);
}

// Moves just the edges that m_handle owns; the opposite ones stay put. It needs a selected element
// and the handle number of the last press. The preview and the final edit both call it, so what is
// shown is what gets stored.
QRect DesignCanvas::resized(const QRect& r, const QPoint& delta) const
{
    int left = r.x();
    int top = r.y();
    int right = r.x() + r.width();
    int bottom = r.y() + r.height();
    const int h = m_handle;
    if (h == 0 || h == 6 || h == 7)
        left += delta.x();
    if (h == 2 || h == 3 || h == 4)
        right += delta.x();
    if (h == 0 || h == 1 || h == 2)
        top += delta.y();
    if (h == 4 || h == 5 || h == 6)
        bottom += delta.y();
    const bool line = m_editor->element(m_selection.first())->kind == ReportElement::Kind::Line;
    const int least = line ? 0 : 1;
    // An edge dragged past its opposite stops one unit before it, or on it for a line, which may
    // be flat. Dragging handle 7 of a box from x 10 to 110 by +150 gives left 160, which is pulled
    // back to 109.
    if (right - left < least)
        (h == 0 || h == 6 || h == 7) ? left = right - least : right = left + least;
    if (bottom - top < least)
        (h == 0 || h == 1 || h == 2) ? top = bottom - least : bottom = top + least;
    // Left and top stop at the band's origin, and the size is taken from the stopped value so that
    // the far edge does not shift. A left of -20 with a right of 110 gives x 0 and width 110.
    return QRect(qMax(0, left), qMax(0, top), right - qMax(0, left), bottom - qMax(0, top));
}

void DesignCanvas::paintBand(QPainter& p, int band)
{
    const ReportTemplate& t = m_editor->report();
    const ReportBand& b = t.bands[band];
    const int top = bandTop(band);
    const QPoint stripA = toScreen(band, QPoint(0, -Strip));
    const QPoint areaA = toScreen(band, QPoint(0, 0));
    const QPoint areaB = toScreen(band, QPoint(t.bodyWidth(), b.height));
    const QRect strip(stripA, QPoint(areaB.x(), areaA.y() - 1));
    const QRect area(areaA, QPoint(areaB.x(), areaB.y() - 1));
    // currentBand can fall back to a band nobody chose; the comparison with m_band keeps such a
    // band from being highlighted.
    const bool current = band == currentBand() && m_selection.isEmpty() && m_band == band;

    p.fillRect(strip, current ? QColor(0x9c, 0xc3, 0xe6) : QColor(0xdd, 0xe8, 0xf3));
    QString caption = TemplateEditor::bandCaption(b.kind) + QStringLiteral("：") + b.name;
    if (b.isData())
        caption += QStringLiteral("  数据源 ") + b.source;
    if (!b.condition.isEmpty())
        caption += QStringLiteral("  条件 ") + b.condition;
    if (b.columns > 1)
        caption += QStringLiteral("  %1 列").arg(b.columns);
    p.setPen(QColor(0x20, 0x40, 0x60));
    QFont font = this->font();
    font.setPixelSize(qMax(8, strip.height() - 4));
    p.setFont(font);
    p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);

    // The lines stand 50 units apart whatever Grid is, and vanish when a grid step shrinks below 4
    // pixels, where they would only clutter the band.
    if (m_snap && scale() * Grid >= 4) {
        p.setPen(QColor(0xe4, 0xe4, 0xe4));
        for (int x = 50; x < t.bodyWidth(); x += 50)
            p.drawLine(toScreen(band, {x, 0}), toScreen(band, {x, b.height}));
        for (int y = 50; y < b.height; y += 50)
            p.drawLine(toScreen(band, {0, y}), toScreen(band, {t.bodyWidth(), y}));
    }
    if (b.columns > 1) {
        // Without a fixed width the columns share what the gaps leave: a body of 1900 with 3
        // columns and a gap of 50 gives (1900 - 100) / 3 = 600. Only the first column's right edge
        // is marked.
        const int width
            = b.columnWidth > 0 ? b.columnWidth : (t.bodyWidth() - (b.columns - 1) * b.columnGap) / b.columns;
        p.setPen(QPen(QColor(0x40, 0x80, 0xc0), 1, Qt::DashLine));
        p.drawLine(toScreen(band, {width, 0}), toScreen(band, {width, b.height}));
    }
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine));
    p.drawRect(area);

    // The elements, through the same painter the printed pages use.
    ReportPage page;
    for (int i = 0; i < b.elements.size(); ++i) {
        const ElementRef ref {band, i};
        // A copy, so the drag preview changes its geometry while the template stays untouched
        // until the release.
        ReportElement e = b.elements[i];
        if (m_drag == Drag::Move && isSelected(ref))
            e.geometry.translate(m_delta);
        else if (m_drag == Drag::Resize && isSelected(ref))
            e.geometry = resized(e.geometry, m_delta);
        page.items.push_back(itemFor(e, m_folder));
    }
    p.save();
    // Translating before scaling keeps the offset in pixels, while item coordinates are then read
    // as units of the band. The restore afterwards matters, since the outlines below are already
    // in pixels.
    p.translate(Border + t.marginLeft * scale(), Border + top * scale());
    p.scale(scale(), scale());
    PagePainter::paint(p, page);
    p.restore();

    // Texts without a frame would be invisible when empty.
    p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < b.elements.size(); ++i)
        if (b.elements[i].kind == ReportElement::Kind::Text && b.elements[i].frame != ReportElement::All)
            p.drawRect(
                screenRect({band, i}, m_drag == Drag::Move && isSelected({band, i}) ? m_delta : QPoint()));
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const ReportTemplate& t = m_editor->report();
    const QSize page = t.pageSize();
    const QSize hint = sizeHint();
    // The white paper grows with the bands, so elements beyond the page's end still have a ground
    // to stand on.
    const QRect paper(Border, Border, qRound(page.width() * scale()), hint.height() - 2 * Border);
    p.fillRect(paper, Qt::white);
    // The paper's real end, when the bands run past it.
    if (hint.height() - 2 * Border > page.height() * scale()) {
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        const int y = Border + qRound(page.height() * scale());
        p.drawLine(paper.left(), y, paper.right(), y);
    }
    p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DashLine));
    p.drawRect(QRect(QPoint(Border + qRound(t.marginLeft * scale()), Border + qRound(t.marginTop * scale())),
        QPoint(Border + qRound((page.width() - t.marginRight) * scale()),
            Border + qRound((page.height() - t.marginBottom) * scale()))));

    for (int i = 0; i < t.bands.size(); ++i)
        paintBand(p, i);

    if (t.bands.isEmpty()) {
        p.setPen(Qt::darkGray);
        p.drawText(paper.adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
            QStringLiteral("空白报表：请用“带区”菜单插入带区"));
    }

    // Selection marks come after all bands, or a later band would paint over them. They follow the
    // drag in the same way as the elements in paintBand.
    const QPoint shift = m_drag == Drag::Move ? m_delta : QPoint();
    for (const ElementRef& r : m_selection) {
        QRect s = screenRect(r, shift);
        if (m_drag == Drag::Resize) {
            const ReportElement* e = m_editor->element(r);
            const QRect g = resized(e->geometry, m_delta);
            s = QRect(
                toScreen(r.band, g.topLeft()), toScreen(r.band, g.topLeft() + QPoint(g.width(), g.height())));
        }
        p.setPen(QPen(QColor(0x00, 0x60, 0xd0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(s);
        if (m_selection.size() == 1) {
            p.setPen(QColor(0x00, 0x40, 0xa0));
            p.setBrush(QColor(0x00, 0x60, 0xd0));
            for (const QRect& h : handleRects(s))
                p.drawRect(h);
        }
    }
    if (m_drag == Drag::Rubber) {
        p.setPen(QPen(QColor(0x00, 0x60, 0xd0), 1, Qt::DotLine));
        p.setBrush(QColor(0x00, 0x60, 0xd0, 30));
        p.drawRect(m_rubber.normalized());
    }
}

// The order of the tests decides who gets the press: a handle, a band's bottom edge, an element, a
// strip, then the rubber band. Handles come first because they overlap their own element and its
// neighbours.
void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    m_pressScreen = pos;
    m_pressUnits = toUnits(pos);
    m_delta = QPoint();

    // With Shift held the handles are passed over, so a Shift click on a selected element can take
    // it out of the selection.
    m_handle = shift ? -1 : handleAt(pos);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        return;
    }
    // The bottom edge of a band's area drags its height.
    bool strip = false;
    const int band = bandAtY(m_pressUnits.y(), &strip);
    for (int i = 0; i < m_editor->report().bands.size(); ++i) {
        const int edge = toScreen(i, QPoint(0, m_editor->report().bands[i].height)).y();
        // Three pixels to either side count, which includes the top of the next strip, so this has
        // to be tested before the strip. An element reaching to the edge keeps the press for
        // itself.
        if (qAbs(pos.y() - edge) <= 3 && !elementAt(m_pressUnits).isValid()) {
            m_drag = Drag::BandHeight;
            m_dragBand = i;
            return;
        }
    }
    const ElementRef hit = elementAt(m_pressUnits);
    if (hit.isValid()) {
        if (shift) {
            setSelection(isSelected(hit) ? without(m_selection, hit) : m_selection + QList<ElementRef> {hit});
            return;
        }
        // Pressing an element that is already selected keeps the whole selection, so several can
        // be dragged together.
        if (!isSelected(hit))
            setSelection({hit});
        m_drag = Drag::Move;
        return;
    }
    if (band >= 0 && strip) {
        setCurrentBand(band);
        return;
    }
    m_drag = Drag::Rubber;
    m_rubber = QRect(pos, QSize());
    // With Shift the new catch is added to the old selection; without it the old one is dropped at
    // once.
    m_rubberBase = shift ? m_selection : QList<ElementRef>();
    if (!shift) {
        m_selection.clear();
        m_band = band;
        m_chosenPoint.reset();
        // Kept in band units and not snapped. The strip case has returned above, so y lies in the
        // area, while x is negative for a click in the left margin.
        if (band >= 0)
            m_chosenPoint = QPoint(
                int(m_pressUnits.x()) - m_editor->report().marginLeft, int(m_pressUnits.y()) - bandTop(band));
        emit selectionChanged();
    }
    update();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag == Drag::None) {
        const int h = handleAt(pos);
        if (h == 0 || h == 4)
            setCursor(Qt::SizeFDiagCursor);
        else if (h == 2 || h == 6)
            setCursor(Qt::SizeBDiagCursor);
        else if (h == 1 || h == 5)
            setCursor(Qt::SizeVerCursor);
        else if (h == 3 || h == 7)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        return;
    }
    const QPointF now = toUnits(pos);
    const QPoint raw((now - m_pressUnits).toPoint());
    if (m_drag == Drag::Move && !m_selection.isEmpty()) {
        // Until the pointer is three pixels away m_delta stays zero, which finishMove takes as a
        // plain click.
        if ((pos - m_pressScreen).manhattanLength() < 3)
            return;
        // The first selected element lands on the grid; the others keep their distance to it.
        const QPoint anchor = m_editor->element(m_selection.first())->geometry.topLeft();
        // The target is snapped, not the distance. With a Grid of 10, an anchor at 13 dragged by 9
        // aims at 22, lands on 20 and gives a delta of 7; an element at 28 then goes to 35.
        m_delta = QPoint(snap(anchor.x() + raw.x()) - anchor.x(), snap(anchor.y() + raw.y()) - anchor.y());
    } else if (m_drag == Drag::Resize) {
        // Here the distance is snapped, so an edge that starts off the grid keeps its offset: 33
        // dragged by 9 ends at 43 with a Grid of 10.
        m_delta = QPoint(m_snap ? qRound(raw.x() / double(Grid)) * Grid : raw.x(),
            m_snap ? qRound(raw.y() / double(Grid)) * Grid : raw.y());
    } else if (m_drag == Drag::Rubber) {
        m_rubber.setBottomRight(pos);
    } else if (m_drag == Drag::BandHeight) {
        // Left unsnapped, because the release snaps the resulting height instead.
        m_delta = QPoint(0, raw.y());
        setCursor(Qt::SizeVerCursor);
    }
    update();
}

void DesignCanvas::finishMove()
{
    if (m_delta.isNull())
        return;
    const int from = m_selection.first().band;
    bool oneBand = true;
    // Elements from several bands are not carried into another band; they move by m_delta within
    // their own.
    for (const ElementRef& r : m_selection)
        oneBand = oneBand && r.band == from;
    bool strip = false;
    const ElementRef first = m_selection.first();
    const ReportElement* e = m_editor->element(first);
    // The band under the moved element's top left decides where it goes.
    const QPointF landing(m_editor->report().marginLeft + e->geometry.x() + m_delta.x(),
        bandTop(from) + e->geometry.y() + m_delta.y());
    int to = bandAtY(landing.y(), &strip);
    // A drop on a strip names no area, so it is treated as a move inside the old band, as is a
    // drop outside the bands.
    if (strip && to >= 0)
        to = -1;
    if (oneBand && to >= 0 && to != from) {
        // Positions count from each band's own top, so the distance between the tops is taken out.
        // With tops at 95 and 240, y 20 moved by 145 lands at 260 on the page; the delta becomes
        // 145 + 95 - 240 = 0 and y is 20 in the new band.
        const QPoint delta(m_delta.x(), m_delta.y() + bandTop(from) - bandTop(to));
        const QList<ElementRef> moved = m_editor->moveElementsToBand(m_selection, to, delta);
        if (moved.isEmpty())
            emit refused(m_editor->lastError());
        else
            setSelection(moved);
    } else if (!m_editor->moveElements(m_selection, m_delta)) {
        emit refused(m_editor->lastError());
    }
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const Drag drag = m_drag;
    // Cleared before the edit, so a repaint it brings on does not add the preview delta to
    // geometry that has already changed.
    m_drag = Drag::None;
    unsetCursor();
    switch (drag) {
    case Drag::Move:
        finishMove();
        break;
    case Drag::Resize:
        if (!m_delta.isNull()) {
            const ElementRef r = m_selection.first();
            if (!m_editor->setGeometry({r}, {resized(m_editor->element(r)->geometry, m_delta)}))
                emit refused(m_editor->lastError());
        }
        break;
    case Drag::BandHeight: {
        // The new height is snapped and never negative: 123 dragged by 9 becomes 130 with a Grid
        // of 10. It is sent only after a real drag, so a mere click on the edge does not round the
        // height.
        const int height = qMax(0, snap(m_editor->report().bands[m_dragBand].height + m_delta.y()));
        if (!m_delta.isNull()
            && !m_editor->setBandProperty(m_dragBand, TemplateEditor::BandProperty::Height, height))
            emit refused(m_editor->lastError());
        break;
    }
    case Drag::Rubber: {
        // The rubber band may be drawn in any direction, hence the normalizing. Touching an
        // element is enough to pick it.
        const QRect box = m_rubber.normalized();
        QList<ElementRef> picked = m_rubberBase;
        const QList<ReportBand>& bands = m_editor->report().bands;
        for (int b = 0; b < bands.size(); ++b)
            for (int i = 0; i < bands[b].elements.size(); ++i)
                if (box.intersects(screenRect({b, i}).adjusted(0, 0, 1, 1)) && !picked.contains({b, i}))
                    picked.append({b, i});
        // A plain click on empty ground has a tiny box and picks nothing; the press has already
        // cleared the selection and announced it.
        if (box.width() > 2 || box.height() > 2 || !picked.isEmpty())
            setSelection(picked);
        break;
    }
    case Drag::None:
        break;
    }
    m_delta = QPoint();
    update();
}

void DesignCanvas::keyPressEvent(QKeyEvent* event)
{
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = {-1, 0};
        break;
    case Qt::Key_Right:
        step = {1, 0};
        break;
    case Qt::Key_Up:
        step = {0, -1};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_selection.isEmpty())
        return;
    // A millimetre a press; with Ctrl a tenth of one; with Shift the size changes instead.
    const int amount = event->modifiers() & Qt::ControlModifier ? 1 : Grid;
    step *= amount;
    bool ok = false;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Filled in the order of the selection, since setGeometry gets the two lists side by side.
        // Width and height stop at 1.
        QList<QRect> rects;
        for (const ElementRef& r : m_selection) {
            QRect g = m_editor->element(r)->geometry;
            g.setWidth(qMax(1, g.width() + step.x()));
            g.setHeight(qMax(1, g.height() + step.y()));
            rects.append(g);
        }
        ok = m_editor->setGeometry(m_selection, rects);
    } else {
        ok = m_editor->moveElements(m_selection, step, true);
    }
    if (!ok)
        emit refused(m_editor->lastError());
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(fieldMimeType()))
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    bool strip = false;
    const int band = bandAtY(toUnits(event->position().toPoint()).y(), &strip);
    // Checked at each move because dragEnterEvent looks only at the format; strips and the space
    // outside the bands take no field.
    if (event->mimeData()->hasFormat(fieldMimeType()) && band >= 0 && !strip)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        // Ignoring the event passes it to the parent, which lets the scroll area scroll.
        event->ignore();
        return;
    }
    // Only the direction is passed on. The canvas does not zoom itself: the receiver picks the
    // next step and calls setZoom.
    emit zoomStep(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

void DesignCanvas::dropEvent(QDropEvent* event)
{
    const QPointF at = toUnits(event->position().toPoint());
    bool strip = false;
    const int band = bandAtY(at.y(), &strip);
    if (band < 0 || strip)
        return;
    const QString expression = QString::fromUtf8(event->mimeData()->data(fieldMimeType()));
    // A drop in the left margin gives a negative x; it is raised to zero before snapping, so the
    // element starts at the body's edge.
    const QPoint local(snap(qMax(0, int(at.x()) - m_editor->report().marginLeft)),
        snap(qMax(0, int(at.y()) - bandTop(band))));
    if (dropExpression(band, local, expression).isValid())
        event->acceptProposedAction();
}

ElementRef DesignCanvas::dropExpression(int band, const QPoint& units, const QString& expression)
{
    ReportElement e;
    // The brackets mark an expression within text, so frxDM.F_code becomes [frxDM.F_code]. The
    // caller passes it bare.
    e.content = QLatin1Char('[') + expression + QLatin1Char(']');
    // Room for one line with some air: 1.6 times the font size converted to units, but at least
    // 50.
    const int height = qMax(50, ReportUnits::fromPoints(e.font.pointSize * 1.6));
    e.geometry = QRect(units, QSize(300, height));
    const ElementRef r = m_editor->insertElement(band, e);
    if (!r.isValid())
        emit refused(m_editor->lastError());
    else
        setSelection({r});
    return r;
}
