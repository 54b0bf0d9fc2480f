/*
 * Edits a report template by copy, check and commit. An edit method changes a copy of m_report,
 * and a failed check drops that copy and leaves the reason in m_error, so a refused edit never
 * shows halfway. commit() is the one way an edit reaches m_report: it records the new state in
 * m_history, stores it and calls the changed handler. Undo and redo bypass commit() and copy a
 * state back out of the history. Elements are addressed by band and index, so an ElementRef holds
 * just until an edit shifts those positions.
 */
#include "TemplateEditor.h"

#include "TemplateXml.h"

#include <QSet>
#include <algorithm>

namespace {

// Where each kind of band sits in the list, top of the page first.
int rankOf(ReportBand::Kind kind)
{
    using K = ReportBand::Kind;
    // The numbers matter just relative to each other: insertBand() compares them to find a place.
    // Group headers rank before the master data and group footers after the detail bands, so a
    // group encloses the rows it is about.
    switch (kind) {
    case K::ReportTitle:
        return 0;
    case K::PageHeader:
        return 1;
    case K::ColumnHeader:
        return 2;
    case K::GroupHeader:
        return 3;
    case K::MasterData:
        return 4;
    case K::DetailHeader:
        return 5;
    case K::DetailData:
        return 6;
    case K::GroupFooter:
        return 7;
    case K::ColumnFooter:
        return 8;
    case K::ReportSummary:
        return 9;
    case K::PageFooter:
        return 10;
    }
    // A kind outside the enumerators is placed like master data.
    return 4;
}

// The stem is completed by uniqueName() with a number, as in PageHeader1.
QString bandStem(ReportBand::Kind kind)
{
    using K = ReportBand::Kind;
    switch (kind) {
    case K::ReportTitle:
        return QStringLiteral("ReportTitle");
    case K::PageHeader:
        return QStringLiteral("PageHeader");
    case K::ColumnHeader:
        return QStringLiteral("ColumnHeader");
    case K::MasterData:
        return QStringLiteral("MasterData");
    case K::DetailData:
        return QStringLiteral("DetailData");
    case K::GroupHeader:
        return QStringLiteral("GroupHeader");
    case K::GroupFooter:
        return QStringLiteral("GroupFooter");
    case K::ColumnFooter:
        return QStringLiteral("ColumnFooter");
    case K::PageFooter:
        return QStringLiteral("PageFooter");
    case K::ReportSummary:
        return QStringLiteral("ReportSummary");
    case K::DetailHeader:
        return QStringLiteral("DetailHeader");
    }
    return QStringLiteral("Band");
}

QString elementStem(ReportElement::Kind kind)
{
    using K = ReportElement::Kind;
    switch (kind) {
    case K::Text:
        return QStringLiteral("Text");
    case K::Line:
        return QStringLiteral("Line");
    case K::Rect:
        return QStringLiteral("Rect");
    case K::Picture:
        return QStringLiteral("Picture");
    case K::Barcode:
        return QStringLiteral("Barcode");
    case K::Check:
        return QStringLiteral("Check");
    case K::Chart:
        return QStringLiteral("Chart");
    }
    return QStringLiteral("Object");
}

// *out is overwritten even when the conversion fails, so the result has to be tested before the
// number is used.
bool toInt(const QVariant& v, int* out)
{
    bool ok = false;
    *out = v.toInt(&ok);
    return ok;
}

} // namespace

// No handler can be set yet, so the notify() inside reset() does nothing here.
TemplateEditor::TemplateEditor(const ReportTemplate& report)
{
    reset(report);
}

void TemplateEditor::reset(const ReportTemplate& report)
{
    m_report = report;
    // The history starts from the same state, which gives the first undo something to return to.
    m_history.reset(report);
    m_error.clear();
    notify();
}

// Points into m_report, so the pointer must not be kept across an edit, undo, redo or reset. Null
// for a position that doesn't exist, which checkRefs() and copy() use as their test.
const ReportElement* TemplateEditor::element(const ElementRef& ref) const
{
    if (ref.band < 0 || ref.band >= m_report.bands.size())
        return nullptr;
    const ReportBand& b = m_report.bands[ref.band];
    if (ref.element < 0 || ref.element >= b.elements.size())
        return nullptr;
    return &b.elements[ref.element];
}

bool TemplateEditor::undo()
{
    const ReportTemplate* state = m_history.undo();
    if (!state)
        return false;
    // The state belongs to the history and is copied, so later edits leave the recorded one alone.
    m_report = *state;
    notify();
    return true;
}

bool TemplateEditor::redo()
{
    const ReportTemplate* state = m_history.redo();
    if (!state)
        return false;
    m_report = *state;
    notify();
    return true;
}

void TemplateEditor::commit(const QString& text, ReportTemplate next, const QString& merge)
{
    m_error.clear();
    // An edit that changes nothing still counts as a success: the old error is gone, but there is
    // no undo step and no call to the handler.
    if (next == m_report)
        return;
    // Must come before the move below, which empties next.
    m_history.record(text, next, merge);
    m_report = std::move(next);
    notify();
}

// Returns false in every case, so a failed check can store its reason and leave the method in one
// return statement.
bool TemplateEditor::refuse(const QString& why)
{
    m_error = why;
    return false;
}

void TemplateEditor::notify()
{
    if (m_changed)
        m_changed();
}

bool TemplateEditor::checkBand(int band)
{
    if (band < 0 || band >= m_report.bands.size())
        return refuse(QStringLiteral("没有这个带区"));
    return true;
}

bool TemplateEditor::checkRefs(const QList<ElementRef>& refs, bool allowEmpty)
{
    if (refs.isEmpty() && !allowEmpty)
        return refuse(QStringLiteral("请先选择对象"));
    // Duplicates are refused because edits work by index: removing element 2 of a band twice would
    // also take the neighbour that slid into its place, and a move would shift the element twice.
    QSet<QPair<int, int>> seen;
    for (const ElementRef& r : refs) {
        if (!element(r))
            return refuse(QStringLiteral("所选对象已不存在"));
        if (seen.contains({r.band, r.element}))
            return refuse(QStringLiteral("同一对象被选择了两次"));
        seen.insert({r.band, r.element});
    }
    return true;
}

// Bands and elements share one set of names, compared without case. The lowest free number wins:
// with Text1 and text3 taken, the stem Text gives Text2. The loop ends because the taken names are
// finite.
QString TemplateEditor::uniqueName(const ReportTemplate& t, const QString& stem) const
{
    QSet<QString> taken;
    for (const ReportBand& b : t.bands) {
        taken.insert(b.name.toLower());
        for (const ReportElement& e : b.elements)
            taken.insert(e.name.toLower());
    }
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!taken.contains(name.toLower()))
            return name;
    }
}

int TemplateEditor::insertBand(ReportBand::Kind kind)
{
    ReportTemplate next = m_report;
    ReportBand b;
    b.kind = kind;
    b.name = uniqueName(next, bandStem(kind));
    b.height = 100;
    if (kind == ReportBand::Kind::MasterData)
        b.source = QStringLiteral("frxDM");
    else if (kind == ReportBand::Kind::DetailData)
        b.source = QStringLiteral("frxDetail1");
    int at = 0;
    // The new band goes after the last one whose rank is not higher. With a title (0), master data
    // (4) and a page footer (10), a group header (3) lands at index 1. Bands of equal rank keep
    // their order, so a new group header becomes the innermost, and a new group footer comes last
    // among the footers. With no match it goes to the front.
    for (int i = 0; i < next.bands.size(); ++i)
        if (rankOf(next.bands[i].kind) <= rankOf(kind))
            at = i + 1;
    next.bands.insert(at, b);
    commit(QStringLiteral("插入带区"), std::move(next));
    return at;
}

bool TemplateEditor::removeBand(int band)
{
    if (!checkBand(band))
        return false;
    ReportTemplate next = m_report;
    next.bands.removeAt(band);
    commit(QStringLiteral("删除带区"), std::move(next));
    return true;
}

bool TemplateEditor::setBandProperty(int band, BandProperty property, const QVariant& value)
{
    if (!checkBand(band))
        return false;
    ReportTemplate next = m_report;
    ReportBand& b = next.bands[band];
    if (!applyBand(b, property, value))
        return false;
    // Checked on the changed copy, whichever property was set. Gaps lie only between columns:
    // three columns of 600 with a gap of 50 need 1900 units, exactly the body of a default page; a
    // gap of 60 needs 1920 and is refused.
    if (b.columns > 1 && b.columnWidth > 0) {
        const int across = b.columns * b.columnWidth + (b.columns - 1) * b.columnGap;
        if (across > next.bodyWidth())
            return refuse(QStringLiteral("%1 列共 %2 毫米，超出了版心宽度 %3 毫米")
                              .arg(b.columns)
                              .arg(TemplateProperties::mm(across), TemplateProperties::mm(next.bodyWidth())));
    }
    commit(QStringLiteral("修改带区属性"), std::move(next));
    return true;
}

ElementRef TemplateEditor::insertElement(int band, const ReportElement& element)
{
    if (!checkBand(band))
        return {};
    ReportTemplate next = m_report;
    ReportElement e = element;
    if (e.name.trimmed().isEmpty())
        e.name = uniqueName(next, elementStem(e.kind));
    // The checks of the property panel hold for inserted elements too.
    for (ElementProperty p : {ElementProperty::Name, ElementProperty::X, ElementProperty::Y,
             ElementProperty::Width, ElementProperty::Height, ElementProperty::Content,
             ElementProperty::FontSize, ElementProperty::Symbology}) {
        // Each check writes the element's own value into a throwaway copy, so e itself is inserted
        // as it is. For the name check the copy's name is blanked first, so the name is set on an
        // element that doesn't carry it yet.
        ReportElement probe = e;
        if (p == ElementProperty::Name)
            probe.name.clear();
        if (!applyElement(probe, p, elementValue(e, p)))
            return {};
    }
    next.bands[band].elements.append(e);
    commit(QStringLiteral("插入对象"), std::move(next));
    // commit() has already replaced m_report, so the new element is the last one of its band
    // there.
    return {band, int(m_report.bands[band].elements.size()) - 1};
}

bool TemplateEditor::removeElements(const QList<ElementRef>& refs)
{
    if (!checkRefs(refs))
        return false;
    ReportTemplate next = m_report;
    QList<ElementRef> sorted = refs;
    // Highest positions first, so a removal never shifts one still to come. In ascending order,
    // removing 1 would move element 3 to index 2, and removeAt(3) would then hit the wrong
    // element.
    std::sort(sorted.begin(), sorted.end(), [](const ElementRef& a, const ElementRef& b) {
        return a.band != b.band ? a.band > b.band : a.element > b.element;
    });
    for (const ElementRef& r : sorted)
        next.bands[r.band].elements.removeAt(r.element);
    commit(QStringLiteral("删除对象"), std::move(next));
    return true;
}

bool TemplateEditor::moveElements(const QList<ElementRef>& refs, const QPoint& delta, bool nudge)
{
    if (!checkRefs(refs))
        return false;
    ReportTemplate next = m_report;
    // The selection moves as one: its leftmost and topmost members stop at the band's corner.
    int dx = delta.x();
    int dy = delta.y();
    // The tightest limit applies to all, which keeps the spacing. For elements at x 30 and 80 and
    // a delta of -50, dx becomes -30 and they end at 0 and 50. Nothing limits a move to the right
    // or down.
    for (const ElementRef& r : refs) {
        const QRect g = next.bands[r.band].elements[r.element].geometry;
        dx = qMax(dx, -g.x());
        dy = qMax(dy, -g.y());
    }
    for (const ElementRef& r : refs)
        next.bands[r.band].elements[r.element].geometry.translate(dx, dy);
    QString key;
    // The key lists the selection, such as "move 0.2 0.5", so nudges merge only while the same
    // elements are selected in the same order. A drag has an empty key and makes its own step.
    if (nudge) {
        key = QStringLiteral("move");
        for (const ElementRef& r : refs)
            key += QStringLiteral(" %1.%2").arg(r.band).arg(r.element);
    }
    commit(QStringLiteral("移动对象"), std::move(next), key);
    return true;
}

QList<ElementRef> TemplateEditor::moveElementsToBand(
    const QList<ElementRef>& refs, int band, const QPoint& delta)
{
    if (!checkRefs(refs) || !checkBand(band))
        return {};
    ReportTemplate next = m_report;
    QList<ReportElement> moving;
    int dx = delta.x();
    int dy = delta.y();
    // The elements are copied in the order of refs before any is removed, since removal changes
    // the positions refs speak of.
    for (const ElementRef& r : refs) {
        const ReportElement& e = next.bands[r.band].elements[r.element];
        moving.append(e);
        dx = qMax(dx, -e.geometry.x());
        dy = qMax(dy, -e.geometry.y());
    }
    QList<ElementRef> sorted = refs;
    std::sort(sorted.begin(), sorted.end(), [](const ElementRef& a, const ElementRef& b) {
        return a.band != b.band ? a.band > b.band : a.element > b.element;
    });
    // Removal comes before the appends so that the returned positions are final even when the
    // target is also a source band. Moving element 0 of a band of four into that same band leaves
    // three and puts it back at index 3.
    for (const ElementRef& r : sorted)
        next.bands[r.band].elements.removeAt(r.element);
    QList<ElementRef> placed;
    // Same order as refs, so placed[i] is where refs[i] went.
    for (ReportElement e : moving) {
        e.geometry.translate(dx, dy);
        next.bands[band].elements.append(e);
        placed.append({band, int(next.bands[band].elements.size()) - 1});
    }
    commit(QStringLiteral("移动对象"), std::move(next));
    return placed;
}

bool TemplateEditor::setGeometry(const QList<ElementRef>& refs, const QList<QRect>& rects)
{
    if (!checkRefs(refs))
        return false;
    if (rects.size() != refs.size())
        return refuse(QStringLiteral("位置与对象的个数不符"));
    ReportTemplate next = m_report;
    for (int i = 0; i < refs.size(); ++i) {
        ReportElement& e = next.bands[refs[i].band].elements[refs[i].element];
        const QRect r = rects[i];
        // Each number passes the property checks by itself; a refusal at any rectangle drops the
        // changes to the earlier ones as well.
        if (!applyElement(e, ElementProperty::X, r.x()) || !applyElement(e, ElementProperty::Y, r.y())
            || !applyElement(e, ElementProperty::Width, r.width())
            || !applyElement(e, ElementProperty::Height, r.height()))
            return false;
    }
    commit(QStringLiteral("改变对象大小"), std::move(next));
    return true;
}

bool TemplateEditor::setElementProperty(
    const QList<ElementRef>& refs, ElementProperty property, const QVariant& value)
{
    if (!checkRefs(refs))
        return false;
    // One value is written to every selected element, which would give them all the same name.
    if (property == ElementProperty::Name && refs.size() > 1)
        return refuse(QStringLiteral("名称只能逐个设置"));
    ReportTemplate next = m_report;
    for (const ElementRef& r : refs)
        if (!applyElement(next.bands[r.band].elements[r.element], property, value))
            return false;
    commit(QStringLiteral("修改对象属性"), std::move(next));
    return true;
}

bool TemplateEditor::matchFirst(const QList<ElementRef>& refs, const QString& step,
    const std::function<void(const QRect&, QRect&)>& change)
{
    if (!checkRefs(refs))
        return false;
    if (refs.size() < 2)
        return refuse(QStringLiteral("请至少选择两个对象"));
    ReportTemplate next = m_report;
    // A copy, taken from the first entry of refs, not the topmost or leftmost element. Geometry is
    // relative to the band, so across bands this matches offsets within each band, not places on
    // the page.
    const QRect first = next.bands[refs[0].band].elements[refs[0].element].geometry;
    for (int i = 1; i < refs.size(); ++i)
        change(first, next.bands[refs[i].band].elements[refs[i].element].geometry);
    commit(step, std::move(next));
    return true;
}

bool TemplateEditor::align(const QList<ElementRef>& refs, Align how)
{
    return matchFirst(refs, QStringLiteral("对齐"), [how](const QRect& a, QRect& g) {
        switch (how) {
        case Align::Left:
            g.moveLeft(a.left());
            break;
        case Align::Right:
            // Adds x and width because QRect::right() is one less than that. A right edge at 300
            // puts an element 50 wide at x 250; one 400 wide would need -100 and stops at 0, its
            // right edge then past the target.
            g.moveLeft(qMax(0, a.x() + a.width() - g.width()));
            break;
        case Align::Top:
            g.moveTop(a.top());
            break;
        case Align::Bottom:
            g.moveTop(qMax(0, a.y() + a.height() - g.height()));
            break;
        case Align::HCenter:
            // For a reference at x 100, 200 wide, an element 50 wide goes to 100 + 150 / 2 = 175.
            g.moveLeft(qMax(0, a.x() + (a.width() - g.width()) / 2));
            break;
        case Align::VCenter:
            g.moveTop(qMax(0, a.y() + (a.height() - g.height()) / 2));
            break;
        }
    });
}

bool TemplateEditor::sameSize(const QList<ElementRef>& refs, SameSize how)
{
    return matchFirst(refs, QStringLiteral("相同大小"), [how](const QRect& a, QRect& g) {
        // Each test excludes the one mode that leaves that side alone, so Both passes the two of
        // them.
        if (how != SameSize::Height)
            g.setWidth(a.width());
        if (how != SameSize::Width)
            g.setHeight(a.height());
    });
}

QByteArray TemplateEditor::copy(const QList<ElementRef>& refs) const
{
    ReportTemplate clip;
    // The name marks the XML as copied elements; paste() refuses a template without it.
    clip.name = mimeType();
    ReportBand holder;
    // Positions that no longer exist are skipped here, where cut() refuses them beforehand.
    for (const ElementRef& r : refs)
        if (const ReportElement* e = element(r))
            holder.elements.append(*e);
    if (holder.elements.isEmpty())
        return {};
    clip.bands.append(holder);
    return TemplateXml::toBytes(clip);
}

QByteArray TemplateEditor::cut(const QList<ElementRef>& refs)
{
    if (!checkRefs(refs))
        return {};
    const QByteArray bytes = copy(refs);
    if (!removeElements(refs))
        return {};
    // removeElements() has just recorded a step under its own text; this gives that step the
    // caption of a cut.
    m_history.renameLast(QStringLiteral("剪切"));
    return bytes;
}

QList<ElementRef> TemplateEditor::paste(const QByteArray& bytes, int band, const QPoint& offset)
{
    if (!checkBand(band))
        return {};
    ReportTemplate clip;
    QString why;
    // The bytes may come from elsewhere, so they must parse, carry the mark and hold exactly one
    // band with elements, the shape copy() writes.
    if (bytes.isEmpty() || !TemplateXml::fromBytes(bytes, &clip, &why, nullptr) || clip.name != mimeType()
        || clip.bands.size() != 1 || clip.bands[0].elements.isEmpty()) {
        refuse(QStringLiteral("剪贴板中没有报表对象"));
        return {};
    }
    ReportTemplate next = m_report;
    QList<ElementRef> placed;
    for (ReportElement e : clip.bands[0].elements) {
        bool taken = e.name.isEmpty();
        // Searches next, which includes the elements pasted so far, so two of the same name within
        // the clipboard are told apart too.
        for (const ReportBand& b : next.bands)
            for (const ReportElement& other : b.elements)
                taken = taken || other.name.compare(e.name, Qt::CaseInsensitive) == 0;
        if (taken)
            e.name = uniqueName(next, elementStem(e.kind));
        e.geometry.translate(offset);
        // Each element is stopped at the corner by itself, unlike in moveElements(): with an
        // offset of -50, elements at x 20 and 80 end at 0 and 30.
        e.geometry.moveTo(qMax(0, e.geometry.x()), qMax(0, e.geometry.y()));
        next.bands[band].elements.append(e);
        placed.append({band, int(next.bands[band].elements.size()) - 1});
    }
    commit(QStringLiteral("粘贴"), std::move(next));
    return placed;
}

bool TemplateEditor::setPageProperty(PageProperty property, const QVariant& value)
{
    ReportTemplate next = m_report;
    int n = 0;
    const bool isInt = toInt(value, &n);
    // Orientation is read as a bool, so it alone may come without a number.
    if (property != PageProperty::Landscape && !isInt)
        return refuse(QStringLiteral("纸张尺寸和页边距必须是数字"));
    switch (property) {
    case PageProperty::Width:
        next.pageWidth = n;
        break;
    case PageProperty::Height:
        next.pageHeight = n;
        break;
    case PageProperty::Landscape:
        next.landscape = value.toBool();
        break;
    case PageProperty::MarginLeft:
        next.marginLeft = n;
        break;
    case PageProperty::MarginTop:
        next.marginTop = n;
        break;
    case PageProperty::MarginRight:
        next.marginRight = n;
        break;
    case PageProperty::MarginBottom:
        next.marginBottom = n;
        break;
    }
    // The whole resulting page is judged, not just the value that changed.
    if (!checkPage(next))
        return false;
    commit(QStringLiteral("页面设置"), std::move(next));
    return true;
}

bool TemplateEditor::applyElement(ReportElement& e, ElementProperty property, const QVariant& value)
{
    QString why;
    // The checks are given m_report, the state before the edit, not the copy being built. refuse()
    // runs only on failure, so a success leaves m_error to commit().
    return TemplateProperties::applyElement(m_report, e, property, value, &why) || refuse(why);
}

bool TemplateEditor::applyBand(ReportBand& b, BandProperty property, const QVariant& value)
{
    QString why;
    return TemplateProperties::applyBand(m_report, b, property, value, &why) || refuse(why);
}

bool TemplateEditor::checkPage(const ReportTemplate& t)
{
    QString why;
    return TemplateProperties::checkPage(t, &why) || refuse(why);
}

bool TemplateEditor::applyLabelSheet(const LabelSheet& sheet)
{
    ReportTemplate next = m_report;
    QString why;
    // Works on the copy in place, so whatever it changed before failing is dropped with next.
    if (!LabelSheets::apply(next, sheet, &why))
        return refuse(why);
    commit(QStringLiteral("标签纸"), std::move(next));
    return true;
}

bool TemplateEditor::setPaper(int width, int height, bool landscape)
{
    ReportTemplate next = m_report;
    // All three are set before the single check, so a mix of old and new paper sizes is never
    // judged.
    next.pageWidth = width;
    next.pageHeight = height;
    next.landscape = landscape;
    if (!checkPage(next))
        return false;
    commit(QStringLiteral("页面设置"), std::move(next));
    return true;
}
