/*
 * Reads and writes single properties of a template, chosen by enum and passed as QVariant.
 * elementProperties tells the panel what to show, the value functions fetch what is stored, and
 * applyElement and applyBand check a new value and store it only when it passes. The page has no
 * such setter here: checkPage judges the page fields of a whole template together. Nothing is
 * remembered between calls. Lengths are tenths of a millimetre, and a refusal carries its message
 * in the language of the interface.
 */
#include "TemplateProperties.h"

#include "Expression.h"
#include "ExpressionText.h"

#include <QColor>

namespace TemplateProperties {

namespace {

// Tenths of a millimetre, so 100 is 10 mm. checkPage applies MinPaper to the sheet and MinBody to
// what the margins leave of it.
constexpr int MinPaper = 100;
constexpr int MinBody = 100;

// Returns false so that a check can refuse in a single return statement; why may be null.
bool refuse(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

// When the value does not convert, out becomes 0 and the result is false, so callers test the
// result before they use the number.
bool toInt(const QVariant& v, int* out)
{
    bool ok = false;
    *out = v.toInt(&ok);
    return ok;
}

// Short names for the kind bits, so that the table below can combine kinds with | and &.
constexpr unsigned Text = kindBit(ReportElement::Kind::Text);
constexpr unsigned Line = kindBit(ReportElement::Kind::Line);
constexpr unsigned Rect = kindBit(ReportElement::Kind::Rect);
constexpr unsigned Picture = kindBit(ReportElement::Kind::Picture);
constexpr unsigned Barcode = kindBit(ReportElement::Kind::Barcode);

} // namespace

// Trailing zeros are not written: 125 gives 12.5 and 100 gives 10.
QString mm(int units)
{
    return QString::number(units / 10.0);
}

const QList<ElementPropertyInfo>& elementProperties()
{
    using P = ElementProperty;
    using E = Editor;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A sameRow entry has to follow the property whose row it shares, as Bold follows
    // FontSize. Masks made by taking kinds away from AllKinds, as for Content, also cover kinds
    // that have no constant above; masks that name their kinds, such as Text | Picture, do not.
    static const QList<ElementPropertyInfo> table = {
        {P::Name, QStringLiteral("名称"), E::Name, AllKinds},
        {P::X, QStringLiteral("左"), E::Millimetres, AllKinds},
        {P::Y, QStringLiteral("上"), E::Millimetres, AllKinds},
        {P::Width, QStringLiteral("宽"), E::Millimetres, AllKinds},
        {P::Height, QStringLiteral("高"), E::Millimetres, AllKinds},
        {P::Content, QStringLiteral("内容"), E::Content, AllKinds & ~(Line | Rect)},
        {P::Format, QStringLiteral("格式"), E::Format, Text},
        {P::FontFamily, QStringLiteral("字体"), E::FontFamily, Text},
        {P::FontSize, QStringLiteral("字号"), E::FontSize, Text},
        {P::Bold, QStringLiteral("粗体"), E::Check, Text, true},
        {P::Italic, QStringLiteral("斜体"), E::Check, Text, true},
        {P::Underline, QStringLiteral("下划线"), E::Check, Text, true},
        {P::Alignment, QStringLiteral("对齐"), E::Alignment, Text},
        {P::Frame, QStringLiteral("边框"), E::Frame, Text | Picture},
        {P::Color, QStringLiteral("颜色"), E::Colour, AllKinds},
        {P::Fill, QStringLiteral("底色"), E::ColourOrNone, AllKinds & ~(Line | Barcode)},
        {P::LineWidth, QStringLiteral("线宽"), E::LineWidth, AllKinds},
        {P::WordWrap, QStringLiteral("自动换行"), E::Check, Text},
        {P::Stretch, QStringLiteral("随内容伸展"), E::Check, Text, true},
        {P::Shrink, QStringLiteral("缩小字体以适应宽度"), E::Check, Text},
        {P::File, QStringLiteral("图片文件"), E::File, Picture},
        {P::KeepAspect, QStringLiteral("保持比例"), E::Check, Picture},
        {P::Symbology, QStringLiteral("条码类型"), E::Symbology, Barcode},
    };
    return table;
}

bool appliesTo(const ElementPropertyInfo& info, ReportElement::Kind kind)
{
    // A bit test: for Frame the mask is Text | Picture, so the bit of a barcode leaves 0, which is
    // false.
    return info.kinds & kindBit(kind);
}

// Each case checks first, then assigns the one field it is about, so a refusal leaves b as it was.
bool applyBand(
    const ReportTemplate& report, ReportBand& b, BandProperty property, const QVariant& value, QString* why)
{
    int n = 0;
    // Converted once for all cases. A band name fails here without consequence, because only the
    // numeric cases look at isInt and n.
    const bool isInt = toInt(value, &n);
    auto needInt = [&](const QString& what, int low, int high) {
        if (!isInt)
            return refuse(why, QStringLiteral("%1必须是整数").arg(what));
        if (n < low || n > high)
            return refuse(why, QStringLiteral("%1必须在 %2 到 %3 之间").arg(what).arg(low).arg(high));
        return true;
    };
    switch (property) {
    case BandProperty::Name: {
        const QString name = value.toString().trimmed();
        if (name.isEmpty())
            return refuse(why, QStringLiteral("带区名称不能为空"));
        // Names are compared without regard to case, so Header and header clash. A band that
        // carries exactly the current name of b is passed over, so b can keep a name it already
        // shares.
        for (const ReportBand& other : report.bands)
            if (&other != &b && other.name.compare(name, Qt::CaseInsensitive) == 0 && other.name != b.name)
                return refuse(why, QStringLiteral("带区名称 %1 已被使用").arg(name));
        b.name = name;
        return true;
    }
    case BandProperty::Height: {
        // A band may be as tall as the page body: a page height of 2970 with margins of 100 and
        // 150 allows 2720, shown as 272 mm.
        const int body = report.pageSize().height() - report.marginTop - report.marginBottom;
        if (!isInt || n < 0 || n > body)
            return refuse(why, QStringLiteral("带区高度必须在 0 到 %1 毫米之间").arg(mm(body)));
        b.height = n;
        return true;
    }
    case BandProperty::Source: {
        const QString source = value.toString().trimmed();
        // Only data bands insist on a source; for the other kinds an empty text clears it.
        if (b.isData() && source.isEmpty())
            return refuse(why, QStringLiteral("数据带区必须指定数据源"));
        b.source = source;
        return true;
    }
    case BandProperty::Condition: {
        const QString text = value.toString().trimmed();
        QString error;
        // Parsed only to check it: the text itself is stored. A blank text removes the condition
        // and is not parsed.
        if (!text.isEmpty() && !Expression::parse(text, &error).isValid())
            return refuse(why, QStringLiteral("分组条件有误：%1").arg(error));
        b.condition = text;
        return true;
    }
    case BandProperty::Columns:
        if (!needInt(QStringLiteral("列数"), 1, 50))
            return false;
        b.columns = n;
        return true;
    // Zero is allowed because it has a meaning of its own: the width is then derived from the body
    // and the number of columns.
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
        // The kind is tested before the value, so on other kinds even switching the option off is
        // refused.
        if (b.kind != ReportBand::Kind::MasterData && b.kind != ReportBand::Kind::GroupHeader)
            return refuse(why, QStringLiteral("只有主数据带区和分组头可以保持在一起"));
        b.keepTogether = value.toBool();
        return true;
    }
    // Reached only by a value that has no case above, since each case returns.
    return refuse(why, QStringLiteral("不认识的带区属性"));
}

bool applyElement(const ReportTemplate& report, ReportElement& e, ElementProperty property,
    const QVariant& value, QString* why)
{
    int n = 0;
    const bool isInt = toInt(value, &n);
    const bool line = e.kind == ReportElement::Kind::Line;
    // Shared check for positions and sizes. low is 0 where zero is allowed and 1 where it is not,
    // and it also picks the message. MaxExtent itself still passes.
    auto extent = [&](const QString& what, int low) {
        if (!isInt)
            return refuse(why, QStringLiteral("%1必须是数字").arg(what));
        if (n < low)
            return refuse(why,
                low > 0 ? QStringLiteral("%1必须大于零").arg(what)
                        : QStringLiteral("%1不能为负数").arg(what));
        if (n > MaxExtent)
            return refuse(why, QStringLiteral("%1超出范围（最大 %2 毫米）").arg(what, mm(MaxExtent)));
        return true;
    };
    switch (property) {
    case ElementProperty::Name: {
        const QString name = value.toString().trimmed();
        if (name.isEmpty())
            return refuse(why, QStringLiteral("对象名称不能为空"));
        // When only the case of the name changes the search is left out: it would find the
        // element's own old name in the report and refuse the change.
        if (name.compare(e.name, Qt::CaseInsensitive) != 0)
            for (const ReportBand& b : report.bands)
                for (const ReportElement& other : b.elements)
                    if (other.name.compare(name, Qt::CaseInsensitive) == 0)
                        return refuse(why, QStringLiteral("对象名称 %1 已被使用").arg(name));
        e.name = name;
        return true;
    }
    case ElementProperty::X:
        if (!extent(QStringLiteral("左边距"), 0))
            return false;
        // moveLeft and moveTop shift the rectangle and keep its size, whereas setWidth and
        // setHeight below keep the top left corner and move the opposite edge.
        e.geometry.moveLeft(n);
        return true;
    case ElementProperty::Y:
        if (!extent(QStringLiteral("上边距"), 0))
            return false;
        e.geometry.moveTop(n);
        return true;
    case ElementProperty::Width:
        // A line may have no width or no height, as an upright or a level one does; the other
        // kinds need at least one unit each way.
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
        QString error;
        // Text mixes plain words with expressions, so it goes through ExpressionText, and a
        // message in error is the sign of failure. Other kinds hold one whole expression, which
        // may be blank. Lines and rectangles take the text without a check.
        if (e.kind == ReportElement::Kind::Text) {
            ExpressionText parsed(text, QString(), &error);
            if (!error.isEmpty())
                return refuse(why, QStringLiteral("表达式有误：%1").arg(error));
        } else if (!text.trimmed().isEmpty() && e.kind != ReportElement::Kind::Line
            && e.kind != ReportElement::Kind::Rect) {
            if (!Expression::parse(text, &error).isValid())
                return refuse(why, QStringLiteral("表达式有误：%1").arg(error));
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
            return refuse(why, QStringLiteral("字体不能为空"));
        e.font.family = family;
        return true;
    }
    case ElementProperty::FontSize: {
        bool ok = false;
        // Read as a double, so 10.5 is accepted with its fraction; n holds whole numbers only.
        const double size = value.toDouble(&ok);
        if (!ok || size < 1 || size > 200)
            return refuse(why, QStringLiteral("字号必须在 1 到 200 之间"));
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
        // Accepts a mix of Qt's horizontal and vertical alignment flags and refuses a number with
        // a bit outside both masks.
        const int known = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;
        if (!isInt || (n & ~known))
            return refuse(why, QStringLiteral("对齐方式无效"));
        e.alignment = n;
        return true;
    }
    case ElementProperty::Frame:
        if (!isInt || n < 0 || n > ReportElement::All)
            return refuse(why, QStringLiteral("边框无效"));
        e.frame = n;
        return true;
    case ElementProperty::LineWidth:
        // The value is in tenths, so 100 is the 10 mm of the message.
        if (!isInt || n < 0 || n > 100)
            return refuse(why, QStringLiteral("线宽必须在 0 到 10 毫米之间"));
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
        // A QColor is first turned into its #rrggbb name, so that colours and typed text go
        // through the same path. The name carries no transparency.
        const QString text
            = value.typeId() == QMetaType::QColor ? value.value<QColor>().name() : value.toString().trimmed();
        const QColor c(text);
        // Empty text stores an invalid QColor, which elementValue gives back as an empty string.
        // For Color the same text goes on to the validity check and is refused.
        if (property == ElementProperty::Fill && text.isEmpty()) {
            e.fill = QColor();
            return true;
        }
        if (!c.isValid())
            return refuse(why, QStringLiteral("不认识的颜色：%1").arg(text));
        (property == ElementProperty::Color ? e.color : e.fill) = c;
        return true;
    }
    case ElementProperty::Symbology: {
        // Lower-cased before the lookup and stored that way, so QR is accepted as qr.
        const QString kind = value.toString().trimmed().toLower();
        if (!symbologies().contains(kind))
            return refuse(why, QStringLiteral("不认识的条码类型：%1").arg(value.toString()));
        e.symbology = kind;
        return true;
    }
    }
    return refuse(why, QStringLiteral("不认识的对象属性"));
}

bool checkPage(const ReportTemplate& t, QString* why)
{
    // Width and height may each run from 100 to 20000 units, which is 10 mm to 2 m.
    if (t.pageWidth < MinPaper || t.pageHeight < MinPaper || t.pageWidth > MaxExtent * 2
        || t.pageHeight > MaxExtent * 2)
        return refuse(
            why, QStringLiteral("纸张的宽和高必须在 %1 到 %2 毫米之间").arg(mm(MinPaper), mm(MaxExtent * 2)));
    if (t.marginLeft < 0 || t.marginTop < 0 || t.marginRight < 0 || t.marginBottom < 0)
        return refuse(why, QStringLiteral("页边距不能为负数"));
    const QSize page = t.pageSize();
    // Comes after the margins are known not to be negative, so they can only take space away. A
    // page width of 2100 with side margins of 1000 and 1050 leaves 50 units, less than MinBody,
    // and is refused.
    if (page.width() - t.marginLeft - t.marginRight < MinBody
        || page.height() - t.marginTop - t.marginBottom < MinBody)
        return refuse(why, QStringLiteral("页边距太大，版心至少要 %1 毫米见方").arg(mm(MinBody)));
    return true;
}

// Gives values in the form applyElement takes, colours as text for instance, so the two switches
// have to change together.
QVariant elementValue(const ReportElement& e, ElementProperty property)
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
    // A property without a case gives an invalid QVariant.
    return {};
}

QVariant bandValue(const ReportBand& b, BandProperty property)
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

// Gives the stored fields as they are, not the result of pageSize(), which the checks use for the
// body.
QVariant pageValue(const ReportTemplate& t, PageProperty property)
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

// The entries have to be lower case, because applyElement lower-cases its input before it looks
// here.
QStringList symbologies()
{
    return {
        QStringLiteral("code128"), QStringLiteral("qr"), QStringLiteral("ean13"), QStringLiteral("code39")};
}

QString bandCaption(ReportBand::Kind kind)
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
    // A kind without a caption gives an empty string.
    return {};
}

} // namespace TemplateProperties
