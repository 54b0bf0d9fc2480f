/*
 * Converts a ReportTemplate to XML and back. Reading goes from read or load through fromBytes to a
 * Reader, which walks the document once; what was parsed reaches the caller's template only after
 * its expressions have passed a depth check too. Content the reader has no place for is kept as
 * XmlNode trees, and toBytes writes it out again. Both directions share the name tables and have
 * to agree on defaults, because many attributes are left out when they equal theirs. write puts a
 * complete new file in place of the old one.
 */
#include "TemplateXml.h"

#include "ExpressionText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// The root element decides whether a file is taken for a template: run refuses any other name.
const char* const RootName = "quorvex-report";

struct KindName
{
    ReportBand::Kind kind;
    const char* name;
};
// These names are the file format in both directions. Renaming one would turn such bands in
// existing files into unknown content, and a kind without an entry would be written without its
// kind attribute and not be recognised when read back.
const KindName BandNames[] = {
    {ReportBand::Kind::ReportTitle, "reportTitle"},
    {ReportBand::Kind::PageHeader, "pageHeader"},
    {ReportBand::Kind::ColumnHeader, "columnHeader"},
    {ReportBand::Kind::MasterData, "masterData"},
    {ReportBand::Kind::DetailData, "detailData"},
    {ReportBand::Kind::DetailHeader, "detailHeader"},
    {ReportBand::Kind::GroupHeader, "groupHeader"},
    {ReportBand::Kind::GroupFooter, "groupFooter"},
    {ReportBand::Kind::ColumnFooter, "columnFooter"},
    {ReportBand::Kind::PageFooter, "pageFooter"},
    {ReportBand::Kind::ReportSummary, "reportSummary"},
};

struct ElementName
{
    ReportElement::Kind kind;
    const char* name;
};
// Used like BandNames, but the name is the element's tag. Each kind needs an entry, because
// writeElement takes the start tag from here and writes the end tag regardless.
const ElementName ElementNames[] = {
    {ReportElement::Kind::Text, "text"},
    {ReportElement::Kind::Line, "line"},
    {ReportElement::Kind::Rect, "rect"},
    {ReportElement::Kind::Picture, "picture"},
    {ReportElement::Kind::Barcode, "barcode"},
    {ReportElement::Kind::Check, "check"},
    {ReportElement::Kind::Chart, "chart"},
};

// Letter i stands for frame bit 1 << i: l is 1, t is 2, r is 4 and b is 8. Reader and writer both
// rely on this order.
const char* const FrameLetters = "ltrb";

// Reads one document; stops at the first damage with its reason.
class Reader
{
public:
    Reader(const QByteArray& bytes, QStringList* notes)
        : m_xml(bytes)
        , m_notes(notes)
    {
    }

    bool run(ReportTemplate* out, QString* error)
    {
        // Filled locally, so out keeps its content when reading fails part of the way.
        ReportTemplate t;
        if (!m_xml.readNextStartElement()) {
            fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("文件是空的"));
        } else if (m_xml.name() != QLatin1String(RootName)) {
            fail(QStringLiteral("不是本程序的报表模板"));
        } else {
            readReport(&t);
        }
        // The parser also stops by itself on malformed XML, which leaves m_error empty. The read
        // loops simply end in both cases, so both places have to be looked at here.
        if (!m_error.isEmpty() || m_xml.hasError()) {
            if (m_error.isEmpty())
                m_error = m_xml.errorString();
            if (error)
                *error = QStringLiteral("第 %1 行：%2").arg(m_xml.lineNumber()).arg(m_error);
            return false;
        }
        // One note for the whole document, however many unknown pieces it held.
        if (m_unknownSeen && m_notes)
            m_notes->append(QStringLiteral("模板含有本程序不认识的内容，已保留但不显示"));
        *out = std::move(t);
        return true;
    }

private:
    // Keeps the first reason, since later ones may only follow from it, and puts the parser into
    // its error state so that the readNextStartElement loops end.
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
        m_xml.raiseError(why);
    }

    // A missing attribute gives the fallback without complaint, while text that is not a whole
    // number fails the document. What is returned after a failure only lets the caller go on to
    // its next check of m_error.
    int integer(const QString& attr, int fallback)
    {
        const QStringView v = m_xml.attributes().value(attr);
        if (v.isNull())
            return fallback;
        bool ok = false;
        const int n = v.toInt(&ok);
        // The range test widens n to 64 bits first, because the absolute value of the smallest int
        // does not fit into an int.
        if (!ok)
            fail(QStringLiteral("%1 的 %2 不是整数：%3").arg(m_xml.name(), attr, v));
        // Positions and sizes are tenths of a millimetre: nothing printed is 100 m across, and
        // sums of such figures must not overflow on the way through the layout.
        else if (std::abs(qint64(n)) > TemplateXml::MaxNumber)
            fail(QStringLiteral("%1 的 %2 超出范围：%3").arg(m_xml.name(), attr, v));
        return ok ? n : fallback;
    }
    double real(const QString& attr, double fallback)
    {
        const QStringView v = m_xml.attributes().value(attr);
        if (v.isNull())
            return fallback;
        bool ok = false;
        const double n = v.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1 的 %2 不是数字：%3").arg(m_xml.name(), attr, v));
        else if (!std::isfinite(n) || std::abs(n) > TemplateXml::MaxNumber)
            fail(QStringLiteral("%1 的 %2 超出范围：%3").arg(m_xml.name(), attr, v));
        return ok ? n : fallback;
    }
    QColor colour(const QString& attr, const QColor& fallback)
    {
        const QStringView v = m_xml.attributes().value(attr);
        if (v.isNull())
            return fallback;
        const QColor c(v.toString());
        if (!c.isValid())
            fail(QStringLiteral("%1 的 %2 不是颜色：%3").arg(m_xml.name(), attr, v));
        return c.isValid() ? c : fallback;
    }
    // Switches are stored as numbers: 0 is off and any other number is on. A word such as true
    // fails the document, as it is not a whole number.
    bool flag(const QString& attr, bool fallback) { return integer(attr, fallback ? 1 : 0) != 0; }
    QString text(const QString& attr, const QString& fallback = {})
    {
        const QStringView v = m_xml.attributes().value(attr);
        return v.isNull() ? fallback : v.toString();
    }

    // Expects the parser on a start element and, unless reading fails, leaves it on the matching
    // end element, which the calling loops depend on. depth is 1 for the outermost piece.
    XmlNode unknownNode(int depth = 1)
    {
        m_unknownSeen = true;
        XmlNode n;
        // Kept content is read, written and freed recursively: a hostile file must not nest it
        // deep enough to exhaust the stack.
        if (depth > TemplateXml::MaxUnknownDepth) {
            fail(QStringLiteral("不认识的内容嵌套过深（超过 %1 层）").arg(TemplateXml::MaxUnknownDepth));
            return n;
        }
        n.name = m_xml.name().toString();
        for (const QXmlStreamAttribute& a : m_xml.attributes())
            n.attributes.append({a.qualifiedName().toString(), a.value().toString()});
        // Each nested call consumes its child's end element, so the first one seen in this loop is
        // the node's own. Whitespace between elements is dropped, as toBytes indents anew; other
        // text is joined into one string.
        while (!m_xml.atEnd() && m_error.isEmpty()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                n.children.push_back(unknownNode(depth + 1));
            else if (m_xml.isCharacters() && !m_xml.isWhitespace())
                n.text += m_xml.text();
            else if (m_xml.isEndElement())
                break;
        }
        return n;
    }

    void readReport(ReportTemplate* t)
    {
        // An absent version gives 0 and is refused like any number below 1. A version above
        // CurrentVersion only adds a note, and the number is kept, so toBytes writes it out again.
        t->version = integer(QStringLiteral("version"), 0);
        if (t->version < 1)
            return fail(QStringLiteral("缺少版本号"));
        if (t->version > ReportTemplate::CurrentVersion && m_notes)
            m_notes->append(
                QStringLiteral("模板由较新版本的程序保存（版本 %1），部分内容可能不显示").arg(t->version));
        t->name = text(QStringLiteral("name"));
        while (m_xml.readNextStartElement()) {
            // A view into the parser's data, so it is compared before anything reads on.
            const QStringView n = m_xml.name();
            if (n == QLatin1String("page")) {
                // Attributes left out keep the values of a fresh ReportTemplate.
                t->pageWidth = integer(QStringLiteral("width"), t->pageWidth);
                t->pageHeight = integer(QStringLiteral("height"), t->pageHeight);
                // A missing orientation counts as portrait, as does any word other than landscape.
                t->landscape = text(QStringLiteral("orientation")) == QLatin1String("landscape");
                t->marginLeft = integer(QStringLiteral("left"), t->marginLeft);
                t->marginTop = integer(QStringLiteral("top"), t->marginTop);
                t->marginRight = integer(QStringLiteral("right"), t->marginRight);
                t->marginBottom = integer(QStringLiteral("bottom"), t->marginBottom);
                if (t->pageWidth <= 0 || t->pageHeight <= 0)
                    fail(QStringLiteral("纸张大小无效"));
                // Moves to the end of the page element. Without this the next readNextStartElement
                // would meet that end, return false and finish the loop before the bands.
                m_xml.skipCurrentElement();
            } else if (n == QLatin1String("variable")) {
                t->variables.append(text(QStringLiteral("name")));
                m_xml.skipCurrentElement();
            } else if (n == QLatin1String("band")) {
                ReportBand b;
                // False means either a band set aside in m_skippedBands or a failure; the check of
                // m_error below tells them apart.
                if (readBand(&b))
                    t->bands.append(b);
            } else {
                t->unknown.push_back(unknownNode());
            }
            if (!m_error.isEmpty())
                return;
        }
    }

    bool readBand(ReportBand* b)
    {
        const QString kind = text(QStringLiteral("kind"));
        bool known = false;
        for (const KindName& k : BandNames)
            if (kind == QLatin1String(k.name)) {
                b->kind = k.kind;
                known = true;
            }
        if (!known) {
            // A band kind of a newer program: kept whole, not printed.
            m_unknownSeen = true;
            XmlNode node = unknownNode();
            m_skippedBands.push_back(node);
            return false;
        }
        // Attributes belong to the current start element, so they are taken before the loop below
        // moves the parser on.
        b->name = text(QStringLiteral("name"));
        b->height = integer(QStringLiteral("height"), b->height);
        b->source = text(QStringLiteral("source"));
        b->condition = text(QStringLiteral("condition"));
        // A count of zero or less becomes 1, and a negative row limit further down becomes 0,
        // instead of failing the document.
        b->columns = qMax(1, integer(QStringLiteral("columns"), 1));
        b->columnWidth = integer(QStringLiteral("columnWidth"), 0);
        b->columnGap = integer(QStringLiteral("columnGap"), 0);
        b->newPage = flag(QStringLiteral("newPage"), false);
        b->keepTogether = flag(QStringLiteral("keepTogether"), false);
        b->maxRows = qMax(0, integer(QStringLiteral("rows"), 0));
        while (m_xml.readNextStartElement()) {
            bool isElement = false;
            // Starts from the defaults of ReportElement, which stand for attributes the file
            // leaves out.
            ReportElement e;
            for (const ElementName& k : ElementNames)
                if (m_xml.name() == QLatin1String(k.name)) {
                    e.kind = k.kind;
                    isElement = true;
                }
            if (isElement) {
                readElement(&e);
                b->elements.append(e);
            } else {
                b->unknown.push_back(unknownNode());
            }
            if (!m_error.isEmpty())
                return false;
        }
        return true;
    }

    // Takes the attributes first and the children last. The fallbacks have to match the values
    // that writeElement leaves out, so a change on one side needs the same change on the other.
    void readElement(ReportElement* e)
    {
        e->name = text(QStringLiteral("name"));
        e->geometry = QRect(integer(QStringLiteral("x"), 0), integer(QStringLiteral("y"), 0),
            integer(QStringLiteral("width"), 0), integer(QStringLiteral("height"), 0));
        e->content = text(QStringLiteral("text"));
        e->format = text(QStringLiteral("format"));
        e->font.family = text(QStringLiteral("font"), e->font.family);
        e->font.pointSize = real(QStringLiteral("size"), e->font.pointSize);
        // Shrinking text to fit steps down half a point at a time from the size given.
        if (!(e->font.pointSize > 0 && e->font.pointSize <= TemplateXml::MaxFontSize))
            fail(QStringLiteral("%1 的字号超出范围：%2").arg(m_xml.name()).arg(e->font.pointSize));
        e->font.bold = flag(QStringLiteral("bold"), false);
        e->font.italic = flag(QStringLiteral("italic"), false);
        e->font.underline = flag(QStringLiteral("underline"), false);
        e->alignment = integer(QStringLiteral("align"), e->alignment);
        const QString frame = text(QStringLiteral("frame"));
        e->frame = 0;
        // The text lb sets bits 0 and 3, which gives 9. The order of the letters and repeated
        // letters make no difference.
        for (int i = 0; i < 4; ++i)
            if (frame.contains(QLatin1Char(FrameLetters[i])))
                e->frame |= 1 << i;
        e->lineWidth = integer(QStringLiteral("lineWidth"), e->lineWidth);
        e->color = colour(QStringLiteral("color"), e->color);
        // A missing attribute gives an invalid colour, which stands for no fill.
        e->fill = colour(QStringLiteral("fill"), QColor());
        e->wordWrap = flag(QStringLiteral("wrap"), false);
        e->stretch = flag(QStringLiteral("stretch"), false);
        e->shrink = flag(QStringLiteral("shrink"), false);
        e->file = text(QStringLiteral("file"));
        // The one switch here that is on when absent; writeElement writes it only when it is off.
        e->keepAspect = flag(QStringLiteral("keepAspect"), true);
        e->symbology = text(QStringLiteral("symbology"), e->symbology);
        e->label = text(QStringLiteral("label"));
        e->title = text(QStringLiteral("title"));
        // No child of an element is known, so each one is kept. The loop also takes the parser to
        // the end of this element, where readBand continues.
        while (m_xml.readNextStartElement())
            e->unknown.push_back(unknownNode());
    }

    QXmlStreamReader m_xml;
    QStringList* m_notes;
    QString m_error;
    bool m_unknownSeen = false;

public:
    // Filled by readBand and collected by fromBytes once run has succeeded.
    std::vector<XmlNode> m_skippedBands;
};

// The reverse of unknownNode, with the joined text ahead of the children. For nodes that came from
// a file, the depth limit on reading also bounds this recursion.
void writeNode(QXmlStreamWriter& w, const XmlNode& n)
{
    w.writeStartElement(n.name);
    for (const auto& a : n.attributes)
        w.writeAttribute(a.first, a.second);
    if (!n.text.isEmpty())
        w.writeCharacters(n.text);
    for (const XmlNode& c : n.children)
        writeNode(w, c);
    w.writeEndElement();
}

void writeElement(QXmlStreamWriter& w, const ReportElement& e)
{
    // A default element to compare with: optional values equal to it are left out, and the reader
    // fills them in from the same defaults. Changing a default in ReportElement therefore changes
    // what existing files mean.
    const ReportElement d;
    for (const ElementName& k : ElementNames)
        if (k.kind == e.kind)
            w.writeStartElement(QLatin1String(k.name));
    auto opt = [&w](const char* name, const QString& v, const QString& def = {}) {
        if (v != def)
            w.writeAttribute(QLatin1String(name), v);
    };
    auto num = [&w](const char* name, qint64 v, qint64 def) {
        if (v != def)
            w.writeAttribute(QLatin1String(name), QString::number(v));
    };
    opt("name", e.name);
    // Position and size are written even when they are zero, unlike the optional attributes.
    w.writeAttribute(QStringLiteral("x"), QString::number(e.geometry.x()));
    w.writeAttribute(QStringLiteral("y"), QString::number(e.geometry.y()));
    w.writeAttribute(QStringLiteral("width"), QString::number(e.geometry.width()));
    w.writeAttribute(QStringLiteral("height"), QString::number(e.geometry.height()));
    opt("text", e.content);
    opt("format", e.format);
    opt("font", e.font.family, d.font.family);
    if (e.font.pointSize != d.font.pointSize)
        w.writeAttribute(QStringLiteral("size"), QString::number(e.font.pointSize));
    num("bold", e.font.bold, 0);
    num("italic", e.font.italic, 0);
    num("underline", e.font.underline, 0);
    num("align", e.alignment, d.alignment);
    // A frame of 9 becomes lb; a frame of 0 gives an empty text, which opt leaves out.
    QString frame;
    for (int i = 0; i < 4; ++i)
        if (e.frame & (1 << i))
            frame += QLatin1Char(FrameLetters[i]);
    opt("frame", frame);
    num("lineWidth", e.lineWidth, d.lineWidth);
    if (e.color != d.color)
        w.writeAttribute(QStringLiteral("color"), e.color.name());
    if (e.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), e.fill.name());
    num("wrap", e.wordWrap, 0);
    num("stretch", e.stretch, 0);
    num("shrink", e.shrink, 0);
    opt("file", e.file);
    num("keepAspect", e.keepAspect, 1);
    // Other kinds do not store their symbology and get the default when read back.
    if (e.kind == ReportElement::Kind::Barcode)
        opt("symbology", e.symbology, d.symbology);
    opt("label", e.label);
    opt("title", e.title);
    for (const XmlNode& n : e.unknown)
        writeNode(w, n);
    w.writeEndElement();
}

QString tooLargeText(qint64 bytes)
{
    // The size is rounded up, so 2049 bytes are reported as 3 KB; rounding down could show a file
    // just over the limit as being within it.
    return QStringLiteral("文件太大（%1 KB，模板最多 %2 KB）")
        .arg((bytes + 1023) / 1024)
        .arg(TemplateXml::MaxFileBytes / 1024);
}

// Where the template holds an expression nested deeper than the parser takes: such a file is
// refused as a whole, with the element named, rather than opened with a piece that never works.
QString tooDeepExpression(const ReportTemplate& t)
{
    // Looks for the parser's own wording in its message, so other expression errors do not keep a
    // template from opening.
    auto deep = [](const QString& why) { return why.contains(Expression::tooDeepText()); };
    for (const ReportBand& b : t.bands) {
        QString why;
        // The comma runs the parse first, which fills why, and only then tests it. The parsed
        // expression itself is thrown away.
        if (!b.condition.isEmpty() && (Expression::parse(b.condition, &why), deep(why)))
            return QStringLiteral("数据带 %1 的条件表达式%2").arg(b.name, Expression::tooDeepText());
        for (const ReportElement& e : b.elements) {
            why.clear();
            if (e.kind == ReportElement::Kind::Text)
                ExpressionText(e.content, e.format, &why);
            else if (!e.content.trimmed().isEmpty())
                Expression::parse(e.content, &why);
            if (deep(why))
                return QStringLiteral("元素 %1 的表达式%2").arg(e.name, Expression::tooDeepText());
        }
    }
    return {};
}

} // namespace

QString TemplateXml::pathFor(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name + extension());
}

bool TemplateXml::fromBytes(const QByteArray& bytes, ReportTemplate* out, QString* error, QStringList* notes)
{
    // read makes the same test before it loads a file; this one covers bytes handed in directly.
    if (bytes.size() > MaxFileBytes) {
        if (error)
            *error = tooLargeText(bytes.size());
        return false;
    }
    // Notes are gathered here and passed on only when the whole template is accepted.
    QStringList found;
    Reader r(bytes, &found);
    ReportTemplate t;
    if (!r.run(&t, error))
        return false;
    const QString deep = tooDeepExpression(t);
    if (!deep.isEmpty()) {
        if (error)
            *error = deep;
        return false;
    }
    // Bands of kinds a newer program added are kept with the template's other unknown content.
    for (const XmlNode& n : r.m_skippedBands)
        t.unknown.push_back(n);
    *out = std::move(t);
    if (notes)
        notes->append(found);
    return true;
}

QByteArray TemplateXml::toBytes(const ReportTemplate& t)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(RootName));
    w.writeAttribute(QStringLiteral("version"), QString::number(t.version));
    if (!t.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), t.name);
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), QString::number(t.pageWidth));
    w.writeAttribute(QStringLiteral("height"), QString::number(t.pageHeight));
    w.writeAttribute(QStringLiteral("orientation"), t.landscape ? "landscape" : "portrait");
    w.writeAttribute(QStringLiteral("left"), QString::number(t.marginLeft));
    w.writeAttribute(QStringLiteral("top"), QString::number(t.marginTop));
    w.writeAttribute(QStringLiteral("right"), QString::number(t.marginRight));
    w.writeAttribute(QStringLiteral("bottom"), QString::number(t.marginBottom));
    w.writeEndElement();
    for (const QString& v : t.variables) {
        w.writeStartElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v);
        w.writeEndElement();
    }
    for (const ReportBand& b : t.bands) {
        w.writeStartElement(QStringLiteral("band"));
        for (const KindName& k : BandNames)
            if (k.kind == b.kind)
                w.writeAttribute(QStringLiteral("kind"), QLatin1String(k.name));
        if (!b.name.isEmpty())
            w.writeAttribute(QStringLiteral("name"), b.name);
        // Written even when zero, because readBand falls back to the default height of ReportBand
        // and not to 0. The attributes below are left out at just the values readBand assumes for
        // them.
        w.writeAttribute(QStringLiteral("height"), QString::number(b.height));
        if (!b.source.isEmpty())
            w.writeAttribute(QStringLiteral("source"), b.source);
        if (!b.condition.isEmpty())
            w.writeAttribute(QStringLiteral("condition"), b.condition);
        if (b.columns != 1)
            w.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
        if (b.columnWidth != 0)
            w.writeAttribute(QStringLiteral("columnWidth"), QString::number(b.columnWidth));
        if (b.columnGap != 0)
            w.writeAttribute(QStringLiteral("columnGap"), QString::number(b.columnGap));
        if (b.newPage)
            w.writeAttribute(QStringLiteral("newPage"), QStringLiteral("1"));
        if (b.keepTogether)
            w.writeAttribute(QStringLiteral("keepTogether"), QStringLiteral("1"));
        if (b.maxRows != 0)
            w.writeAttribute(QStringLiteral("rows"), QString::number(b.maxRows));
        for (const ReportElement& e : b.elements)
            writeElement(w, e);
        for (const XmlNode& n : b.unknown)
            writeNode(w, n);
        w.writeEndElement();
    }
    // Comes after the known bands and includes bands of unknown kinds, which fromBytes added to
    // this list.
    for (const XmlNode& n : t.unknown)
        writeNode(w, n);
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

bool TemplateXml::read(const QString& path, ReportTemplate* out, QString* error, QStringList* notes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("报表模板 %1 无法打开：%2")
                         .arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    QString why;
    QStringList found;
    // A file far too large is refused without reading it whole.
    if (f.size() > MaxFileBytes)
        why = tooLargeText(f.size());
    // For an oversized file why is already filled, and the short circuit keeps readAll from
    // running.
    if (!why.isEmpty() || !fromBytes(f.readAll(), out, &why, &found)) {
        if (error)
            *error = QStringLiteral("报表模板 %1 无法打开：%2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    // The notes are appended, so the file name keeps those from several reads apart.
    if (notes)
        for (const QString& n : found)
            notes->append(QStringLiteral("%1：%2").arg(QFileInfo(path).fileName(), n));
    return true;
}

bool TemplateXml::write(const ReportTemplate& report, const QString& path, QString* error)
{
    const QByteArray bytes = toBytes(report);
    QSaveFile f(path);
    // QSaveFile writes to a temporary file that takes the place of the target only in commit;
    // leaving before that keeps the old file.
    bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    // A full disk can take part of the bytes without reporting an error, and commit() would then
    // put the short file in place of the good one: only a complete file may replace it.
    const bool complete = ok && f.flush() && f.size() == bytes.size();
    if (ok && !complete) {
        // A cancelled QSaveFile cannot be committed, so ok is cleared and the test below skips
        // commit.
        f.cancelWriting();
        ok = false;
    }
    if (!ok || !f.commit()) {
        // The device's own text is used when it reported an error or when commit failed on a
        // complete file. A short file without a reported error gets the message about disk space.
        const QString why = complete || f.error() != QFileDevice::NoError
            ? f.errorString()
            : QStringLiteral("磁盘空间不足或文件无法写完");
        if (error)
            *error = QStringLiteral("报表模板 %1 无法保存：%2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    return true;
}

bool TemplateXml::load(
    const QString& folder, const QString& name, ReportTemplate* out, QString* error, QStringList* notes)
{
    const QString path = pathFor(folder, name);
    // A missing file counts as success and gives an empty template that carries the name. A file
    // that exists but cannot be read is a failure, reported by read.
    if (!QFileInfo::exists(path)) {
        *out = ReportTemplate();
        out->name = name;
        return true;
    }
    return read(path, out, error, notes);
}
