#include "TemplateEditor.h"

#include "Expression.h"
#include "ExpressionText.h"
#include "TemplateXml.h"

#include <QColor>
#include <QSet>
#include <algorithm>

namespace {

// Sizes beyond a metre are typing mistakes, not paper.
constexpr int MaxExtent = 10000;
constexpr int MinPaper = 100;
constexpr int MinBody = 100;

// Where each kind of band sits in the list, top of the page first.
int rankOf(ReportBand::Kind kind)
{
    using K = ReportBand::Kind;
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
    return 4;
}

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

bool toInt(const QVariant& v, int* out)
{
    bool ok = false;
    *out = v.toInt(&ok);
    return ok;
}

QString mm(int units)
{
    return QString::number(units / 10.0);
}

} // namespace

TemplateEditor::TemplateEditor(const ReportTemplate& report)
{
    reset(report);
}

void TemplateEditor::reset(const ReportTemplate& report)
{
    m_report = report;
    m_steps.clear();
    m_steps.push_back({QString(), report, QString()});
    m_index = 0;
    m_clean = 0;
    m_error.clear();
    notify();
}

const ReportElement* TemplateEditor::element(const ElementRef& ref) const
{
    if (ref.band < 0 || ref.band >= m_report.bands.size())
        return nullptr;
    const ReportBand& b = m_report.bands[ref.band];
    if (ref.element < 0 || ref.element >= b.elements.size())
        return nullptr;
    return &b.elements[ref.element];
}

QString TemplateEditor::undoText() const
{
    return canUndo() ? m_steps[m_index].text : QString();
}

QString TemplateEditor::redoText() const
{
    return canRedo() ? m_steps[m_index + 1].text : QString();
}

bool TemplateEditor::undo()
{
    if (!canUndo())
        return false;
    m_report = m_steps[--m_index].state;
    notify();
    return true;
}

bool TemplateEditor::redo()
{
    if (!canRedo())
        return false;
    m_report = m_steps[++m_index].state;
    notify();
    return true;
}

void TemplateEditor::commit(const QString& text, ReportTemplate next, const QString& merge)
{
    m_error.clear();
    if (next == m_report)
        return;
    m_steps.resize(m_index + 1);
    if (m_clean > m_index)
        m_clean = -1; // the saved state was undone and is now replaced: no way back to it
    if (!merge.isEmpty() && m_index > 0 && m_index != m_clean && m_steps[m_index].merge == merge) {
        m_steps[m_index].state = next;
    } else {
        m_steps.push_back({text, next, merge});
        ++m_index;
        if (int(m_steps.size()) > HistoryLimit + 1) {
            m_steps.erase(m_steps.begin());
            --m_index;
            m_clean = m_clean > 0 ? m_clean - 1 : -1;
        }
    }
    m_report = std::move(next);
    notify();
}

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

bool TemplateEditor::applyBand(ReportBand& b, BandProperty property, const QVariant& value)
{
    int n = 0;
    const bool isInt = toInt(value, &n);
    auto needInt = [&](const QString& what, int low, int high) {
        if (!isInt)
            return refuse(QStringLiteral("%1必须是整数").arg(what));
        if (n < low || n > high)
            return refuse(QStringLiteral("%1必须在 %2 到 %3 之间").arg(what).arg(low).arg(high));
        return true;
    };
    switch (property) {
    case BandProperty::Name: {
        const QString name = value.toString().trimmed();
        if (name.isEmpty())
            return refuse(QStringLiteral("带区名称不能为空"));
        for (const ReportBand& other : m_report.bands)
            if (&other != &b && other.name.compare(name, Qt::CaseInsensitive) == 0 && other.name != b.name)
                return refuse(QStringLiteral("带区名称 %1 已被使用").arg(name));
        b.name = name;
        return true;
    }
    case BandProperty::Height: {
        const int body = m_report.pageSize().height() - m_report.marginTop - m_report.marginBottom;
        if (!isInt || n < 0 || n > body)
            return refuse(QStringLiteral("带区高度必须在 0 到 %1 毫米之间").arg(mm(body)));
        b.height = n;
        return true;
    }
    case BandProperty::Source: {
        const QString source = value.toString().trimmed();
        if (b.isData() && source.isEmpty())
            return refuse(QStringLiteral("数据带区必须指定数据源"));
        b.source = source;
        return true;
    }
    case BandProperty::Condition: {
        const QString text = value.toString().trimmed();
        QString why;
        if (!text.isEmpty() && !Expression::parse(text, &why).isValid())
            return refuse(QStringLiteral("分组条件有误：%1").arg(why));
        b.condition = text;
        return true;
    }
    case BandProperty::Columns:
        if (!needInt(QStringLiteral("列数"), 1, 50))
            return false;
        b.columns = n;
        return true;
    case BandProperty::ColumnWidth:
        if (!needInt(QStringLiteral("列宽"), 0, MaxExtent))
            return false;
        b.columnWidth = n;
        return true;
    case BandProperty::ColumnGap:
        if (!needInt(QStringLiteral("列间距"), 0, MaxExtent))
            return false;
        b.columnGap = n;
        return true;
    case BandProperty::NewPage:
        b.newPage = value.toBool();
        return true;
    case BandProperty::MaxRows:
        if (!needInt(QStringLiteral("最多行数"), 0, 1000000))
            return false;
        b.maxRows = n;
        return true;
    case BandProperty::KeepTogether:
        if (b.kind != ReportBand::Kind::MasterData && b.kind != ReportBand::Kind::GroupHeader)
            return refuse(QStringLiteral("只有主数据带区和分组头可以保持在一起"));
        b.keepTogether = value.toBool();
        return true;
    }
    return refuse(QStringLiteral("不认识的带区属性"));
}

bool TemplateEditor::setBandProperty(int band, BandProperty property, const QVariant& value)
{
    if (!checkBand(band))
        return false;
    ReportTemplate next = m_report;
    ReportBand& b = next.bands[band];
    if (!applyBand(b, property, value))
        return false;
    if (b.columns > 1 && b.columnWidth > 0) {
        const int across = b.columns * b.columnWidth + (b.columns - 1) * b.columnGap;
        if (across > next.bodyWidth())
            return refuse(QStringLiteral("%1 列共 %2 毫米，超出了版心宽度 %3 毫米")
                              .arg(b.columns)
                              .arg(mm(across), mm(next.bodyWidth())));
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
        ReportElement probe = e;
        if (p == ElementProperty::Name)
            probe.name.clear();
        if (!applyElement(probe, p, elementValue(e, p)))
            return {};
    }
    next.bands[band].elements.append(e);
    commit(QStringLiteral("插入对象"), std::move(next));
    return {band, int(m_report.bands[band].elements.size()) - 1};
}

bool TemplateEditor::removeElements(const QList<ElementRef>& refs)
{
    if (!checkRefs(refs))
        return false;
    ReportTemplate next = m_report;
    QList<ElementRef> sorted = refs;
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
    for (const ElementRef& r : refs) {
        const QRect g = next.bands[r.band].elements[r.element].geometry;
        dx = qMax(dx, -g.x());
        dy = qMax(dy, -g.y());
    }
    for (const ElementRef& r : refs)
        next.bands[r.band].elements[r.element].geometry.translate(dx, dy);
    QString key;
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
    for (const ElementRef& r : sorted)
        next.bands[r.band].elements.removeAt(r.element);
    QList<ElementRef> placed;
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
        if (!applyElement(e, ElementProperty::X, r.x()) || !applyElement(e, ElementProperty::Y, r.y())
            || !applyElement(e, ElementProperty::Width, r.width())
            || !applyElement(e, ElementProperty::Height, r.height()))
            return false;
    }
    commit(QStringLiteral("改变对象大小"), std::move(next));
    return true;
}

bool TemplateEditor::applyElement(ReportElement& e, ElementProperty property, const QVariant& value)
{
    int n = 0;
    const bool isInt = toInt(value, &n);
    const bool line = e.kind == ReportElement::Kind::Line;
    auto extent = [&](const QString& what, int low) {
        if (!isInt)
            return refuse(QStringLiteral("%1必须是数字").arg(what));
        if (n < low)
            return refuse(low > 0 ? QStringLiteral("%1必须大于零").arg(what)
                                  : QStringLiteral("%1不能为负数").arg(what));
        if (n > MaxExtent)
            return refuse(QStringLiteral("%1超出范围（最大 %2 毫米）").arg(what, mm(MaxExtent)));
        return true;
    };
    switch (property) {
    case ElementProperty::Name: {
        const QString name = value.toString().trimmed();
        if (name.isEmpty())
            return refuse(QStringLiteral("对象名称不能为空"));
        if (name.compare(e.name, Qt::CaseInsensitive) != 0)
            for (const ReportBand& b : m_report.bands)
                for (const ReportElement& other : b.elements)
                    if (other.name.compare(name, Qt::CaseInsensitive) == 0)
                        return refuse(QStringLiteral("对象名称 %1 已被使用").arg(name));
        e.name = name;
        return true;
    }
    case ElementProperty::X:
        if (!extent(QStringLiteral("左边距"), 0))
            return false;
        e.geometry.moveLeft(n);
        return true;
    case ElementProperty::Y:
        if (!extent(QStringLiteral("上边距"), 0))
            return false;
        e.geometry.moveTop(n);
        return true;
    case ElementProperty::Width:
        if (!extent(QStringLiteral("宽度"), line ? 0 : 1))
            return false;
        e.geometry.setWidth(n);
        return true;
    case ElementProperty::Height:
        if (!extent(QStringLiteral("高度"), line ? 0 : 1))
            return false;
        e.geometry.setHeight(n);
        return true;
    case ElementProperty::Content: {
        const QString text = value.toString();
        QString why;
        if (e.kind == ReportElement::Kind::Text) {
            ExpressionText parsed(text, QString(), &why);
            if (!why.isEmpty())
                return refuse(QStringLiteral("表达式有误：%1").arg(why));
        } else if (!text.trimmed().isEmpty() && e.kind != ReportElement::Kind::Line
            && e.kind != ReportElement::Kind::Rect) {
            if (!Expression::parse(text, &why).isValid())
                return refuse(QStringLiteral("表达式有误：%1").arg(why));
        }
        e.content = text;
        return true;
    }
    case ElementProperty::Format:
        e.format = value.toString();
        return true;
    case ElementProperty::FontFamily: {
        const QString family = value.toString().trimmed();
        if (family.isEmpty())
            return refuse(QStringLiteral("字体不能为空"));
        e.font.family = family;
        return true;
    }
    case ElementProperty::FontSize: {
        bool ok = false;
        const double size = value.toDouble(&ok);
        if (!ok || size < 1 || size > 200)
            return refuse(QStringLiteral("字号必须在 1 到 200 之间"));
        e.font.pointSize = size;
        return true;
    }
    case ElementProperty::Bold:
        e.font.bold = value.toBool();
        return true;
    case ElementProperty::Italic:
        e.font.italic = value.toBool();
        return true;
    case ElementProperty::Underline:
        e.font.underline = value.toBool();
        return true;
    case ElementProperty::Alignment: {
        const int known = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;
        if (!isInt || (n & ~known))
            return refuse(QStringLiteral("对齐方式无效"));
        e.alignment = n;
        return true;
    }
    case ElementProperty::Frame:
        if (!isInt || n < 0 || n > ReportElement::All)
            return refuse(QStringLiteral("边框无效"));
        e.frame = n;
        return true;
    case ElementProperty::LineWidth:
        if (!isInt || n < 0 || n > 100)
            return refuse(QStringLiteral("线宽必须在 0 到 10 毫米之间"));
        e.lineWidth = n;
        return true;
    case ElementProperty::WordWrap:
        e.wordWrap = value.toBool();
        return true;
    case ElementProperty::Stretch:
        e.stretch = value.toBool();
        return true;
    case ElementProperty::Shrink:
        e.shrink = value.toBool();
        return true;
    case ElementProperty::File:
        e.file = value.toString().trimmed();
        return true;
    case ElementProperty::KeepAspect:
        e.keepAspect = value.toBool();
        return true;
    case ElementProperty::Color:
    case ElementProperty::Fill: {
        const QString text
            = value.typeId() == QMetaType::QColor ? value.value<QColor>().name() : value.toString().trimmed();
        const QColor c(text);
        if (property == ElementProperty::Fill && text.isEmpty()) {
            e.fill = QColor();
            return true;
        }
        if (!c.isValid())
            return refuse(QStringLiteral("不认识的颜色：%1").arg(text));
        (property == ElementProperty::Color ? e.color : e.fill) = c;
        return true;
    }
    case ElementProperty::Symbology: {
        const QString kind = value.toString().trimmed().toLower();
        if (!symbologies().contains(kind))
            return refuse(QStringLiteral("不认识的条码类型：%1").arg(value.toString()));
        e.symbology = kind;
        return true;
    }
    }
    return refuse(QStringLiteral("不认识的对象属性"));
}

bool TemplateEditor::setElementProperty(
    const QList<ElementRef>& refs, ElementProperty property, const QVariant& value)
{
    if (!checkRefs(refs))
        return false;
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
            g.moveLeft(qMax(0, a.x() + a.width() - g.width()));
            break;
        case Align::Top:
            g.moveTop(a.top());
            break;
        case Align::Bottom:
            g.moveTop(qMax(0, a.y() + a.height() - g.height()));
            break;
        case Align::HCenter:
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
        if (how != SameSize::Height)
            g.setWidth(a.width());
        if (how != SameSize::Width)
            g.setHeight(a.height());
    });
}

QByteArray TemplateEditor::copy(const QList<ElementRef>& refs) const
{
    ReportTemplate clip;
    clip.name = mimeType();
    ReportBand holder;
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
    m_steps[m_index].text = QStringLiteral("剪切");
    return bytes;
}

QList<ElementRef> TemplateEditor::paste(const QByteArray& bytes, int band, const QPoint& offset)
{
    if (!checkBand(band))
        return {};
    ReportTemplate clip;
    QString why;
    if (bytes.isEmpty() || !TemplateXml::fromBytes(bytes, &clip, &why, nullptr) || clip.name != mimeType()
        || clip.bands.size() != 1 || clip.bands[0].elements.isEmpty()) {
        refuse(QStringLiteral("剪贴板中没有报表对象"));
        return {};
    }
    ReportTemplate next = m_report;
    QList<ElementRef> placed;
    for (ReportElement e : clip.bands[0].elements) {
        bool taken = e.name.isEmpty();
        for (const ReportBand& b : next.bands)
            for (const ReportElement& other : b.elements)
                taken = taken || other.name.compare(e.name, Qt::CaseInsensitive) == 0;
        if (taken)
            e.name = uniqueName(next, elementStem(e.kind));
        e.geometry.translate(offset);
        e.geometry.moveTo(qMax(0, e.geometry.x()), qMax(0, e.geometry.y()));
        next.bands[band].elements.append(e);
        placed.append({band, int(next.bands[band].elements.size()) - 1});
    }
    commit(QStringLiteral("粘贴"), std::move(next));
    return placed;
}

bool TemplateEditor::checkPage(const ReportTemplate& t)
{
    if (t.pageWidth < MinPaper || t.pageHeight < MinPaper || t.pageWidth > MaxExtent * 2
        || t.pageHeight > MaxExtent * 2)
        return refuse(
            QStringLiteral("纸张的宽和高必须在 %1 到 %2 毫米之间").arg(mm(MinPaper), mm(MaxExtent * 2)));
    if (t.marginLeft < 0 || t.marginTop < 0 || t.marginRight < 0 || t.marginBottom < 0)
        return refuse(QStringLiteral("页边距不能为负数"));
    const QSize page = t.pageSize();
    if (page.width() - t.marginLeft - t.marginRight < MinBody
        || page.height() - t.marginTop - t.marginBottom < MinBody)
        return refuse(QStringLiteral("页边距太大，版心至少要 %1 毫米见方").arg(mm(MinBody)));
    return true;
}

bool TemplateEditor::setPageProperty(PageProperty property, const QVariant& value)
{
    ReportTemplate next = m_report;
    int n = 0;
    const bool isInt = toInt(value, &n);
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
    if (!checkPage(next))
        return false;
    commit(QStringLiteral("页面设置"), std::move(next));
    return true;
}

bool TemplateEditor::setPaper(int width, int height, bool landscape)
{
    ReportTemplate next = m_report;
    next.pageWidth = width;
    next.pageHeight = height;
    next.landscape = landscape;
    if (!checkPage(next))
        return false;
    commit(QStringLiteral("页面设置"), std::move(next));
    return true;
}

bool TemplateEditor::applyLabelSheet(const LabelSheet& sheet)
{
    ReportTemplate next = m_report;
    int band = -1;
    for (int i = 0; i < next.bands.size() && band < 0; ++i)
        if (next.bands[i].isData())
            band = i;
    if (band < 0)
        return refuse(QStringLiteral("模板没有数据带区，无法按标签排列"));
    if (sheet.columns < 1 || sheet.rows < 1 || sheet.labelWidth <= 0 || sheet.labelHeight <= 0)
        return refuse(QStringLiteral("标签纸的规格无效"));
    const int across = sheet.columns * sheet.labelWidth + (sheet.columns - 1) * sheet.gapX;
    const int down = sheet.rows * sheet.labelHeight + (sheet.rows - 1) * sheet.gapY;
    next.pageWidth = sheet.pageWidth;
    next.pageHeight = sheet.pageHeight;
    next.landscape = false;
    next.marginLeft = sheet.left;
    next.marginTop = sheet.top;
    next.marginRight = sheet.pageWidth - sheet.left - across;
    // The last row's gap must fit too, or the paginator starts a page for it.
    next.marginBottom = sheet.pageHeight - sheet.top - down - sheet.gapY;
    if (next.marginRight < 0 || next.marginBottom < 0)
        return refuse(QStringLiteral("%1 的标签超出了纸张").arg(sheet.caption));
    if (!checkPage(next))
        return false;
    ReportBand& b = next.bands[band];
    b.columns = sheet.columns;
    b.columnWidth = sheet.labelWidth;
    b.columnGap = sheet.gapX;
    b.height = sheet.labelHeight + sheet.gapY;
    commit(QStringLiteral("标签纸"), std::move(next));
    return true;
}

QList<LabelSheet> TemplateEditor::labelSheets()
{
    return {
        {QStringLiteral("A4 标签纸 2×7（99.1×38.1 毫米）"), 2100, 2970, 47, 151, 2, 7, 991, 381, 25, 0},
        {QStringLiteral("A4 标签纸 3×7（63.5×38.1 毫米）"), 2100, 2970, 72, 151, 3, 7, 635, 381, 25, 0},
        {QStringLiteral("A4 标签纸 2×4（99.1×67.7 毫米）"), 2100, 2970, 47, 131, 2, 4, 991, 677, 25, 0},
        {QStringLiteral("A4 标签纸 3×8（70×37 毫米）"), 2100, 2970, 0, 5, 3, 8, 700, 370, 0, 0},
        {QStringLiteral("A4 标签纸 2×5（90×50 毫米）"), 2100, 2970, 100, 100, 2, 5, 900, 500, 100, 50},
    };
}

QVariant TemplateEditor::elementValue(const ReportElement& e, ElementProperty property)
{
    switch (property) {
    case ElementProperty::Name:
        return e.name;
    case ElementProperty::X:
        return e.geometry.x();
    case ElementProperty::Y:
        return e.geometry.y();
    case ElementProperty::Width:
        return e.geometry.width();
    case ElementProperty::Height:
        return e.geometry.height();
    case ElementProperty::Content:
        return e.content;
    case ElementProperty::Format:
        return e.format;
    case ElementProperty::FontFamily:
        return e.font.family;
    case ElementProperty::FontSize:
        return e.font.pointSize;
    case ElementProperty::Bold:
        return e.font.bold;
    case ElementProperty::Italic:
        return e.font.italic;
    case ElementProperty::Underline:
        return e.font.underline;
    case ElementProperty::Alignment:
        return e.alignment;
    case ElementProperty::Frame:
        return e.frame;
    case ElementProperty::LineWidth:
        return e.lineWidth;
    case ElementProperty::WordWrap:
        return e.wordWrap;
    case ElementProperty::Stretch:
        return e.stretch;
    case ElementProperty::Shrink:
        return e.shrink;
    case ElementProperty::File:
        return e.file;
    case ElementProperty::KeepAspect:
        return e.keepAspect;
    case ElementProperty::Symbology:
        return e.symbology;
    case ElementProperty::Color:
        return e.color.name();
    case ElementProperty::Fill:
        return e.fill.isValid() ? e.fill.name() : QString();
    }
    return {};
}

QVariant TemplateEditor::bandValue(const ReportBand& b, BandProperty property)
{
    switch (property) {
    case BandProperty::Name:
        return b.name;
    case BandProperty::Height:
        return b.height;
    case BandProperty::Source:
        return b.source;
    case BandProperty::Condition:
        return b.condition;
    case BandProperty::Columns:
        return b.columns;
    case BandProperty::ColumnWidth:
        return b.columnWidth;
    case BandProperty::ColumnGap:
        return b.columnGap;
    case BandProperty::NewPage:
        return b.newPage;
    case BandProperty::MaxRows:
        return b.maxRows;
    case BandProperty::KeepTogether:
        return b.keepTogether;
    }
    return {};
}

QVariant TemplateEditor::pageValue(const ReportTemplate& t, PageProperty property)
{
    switch (property) {
    case PageProperty::Width:
        return t.pageWidth;
    case PageProperty::Height:
        return t.pageHeight;
    case PageProperty::Landscape:
        return t.landscape;
    case PageProperty::MarginLeft:
        return t.marginLeft;
    case PageProperty::MarginTop:
        return t.marginTop;
    case PageProperty::MarginRight:
        return t.marginRight;
    case PageProperty::MarginBottom:
        return t.marginBottom;
    }
    return {};
}

QStringList TemplateEditor::symbologies()
{
    return {
        QStringLiteral("code128"), QStringLiteral("qr"), QStringLiteral("ean13"), QStringLiteral("code39")};
}

QString TemplateEditor::bandCaption(ReportBand::Kind kind)
{
    using K = ReportBand::Kind;
    switch (kind) {
    case K::ReportTitle:
        return QStringLiteral("报表标题");
    case K::PageHeader:
        return QStringLiteral("页眉");
    case K::ColumnHeader:
        return QStringLiteral("列头");
    case K::MasterData:
        return QStringLiteral("主数据");
    case K::DetailData:
        return QStringLiteral("明细数据");
    case K::GroupHeader:
        return QStringLiteral("分组头");
    case K::GroupFooter:
        return QStringLiteral("分组尾");
    case K::ColumnFooter:
        return QStringLiteral("列尾");
    case K::PageFooter:
        return QStringLiteral("页脚");
    case K::ReportSummary:
        return QStringLiteral("报表合计");
    case K::DetailHeader:
        return QStringLiteral("明细表头");
    }
    return {};
}
