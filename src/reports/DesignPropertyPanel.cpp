/*
 * Shows and edits the properties of whatever the canvas has selected, on three stacked form pages.
 * An edit goes through setElement, setBand or setPage, which ignore it while the panel is filling
 * itself and otherwise compare it with the stored value before passing it to the template editor;
 * a chosen paper goes to the editor directly. After a refusal, report puts the stored values back.
 * In the other direction refresh picks the page and copies the template's values into its widgets
 * with m_filling set, so that their change signals do not return as edits. The pages must be built
 * before the first refresh.
 */
#include "DesignPropertyPanel.h"

#include "DesignCanvas.h"
#include "HostServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using EP = TemplateProperties::ElementProperty;
using BP = TemplateEditor::BandProperty;
using PP = TemplateEditor::PageProperty;

// A sheet size in tenths of a millimetre, the unit the template's lengths are kept in, with the
// short side as the width.
struct Paper
{
    const char* caption;
    int width;
    int height;
};
// An entry's position is its item data in the paper box and paperChosen indexes the table with it,
// so the table must stay shorter than SheetBase.
const Paper Papers[] = {
    {"A4（210×297 毫米）", 2100, 2970},
    {"A3（297×420 毫米）", 2970, 4200},
    {"A5（148×210 毫米）", 1480, 2100},
    {"B5（176×250 毫米）", 1760, 2500},
    {"16开（185×260 毫米）", 1850, 2600},
    {"Letter（216×279 毫米）", 2159, 2794},
};
// Data of the paper box's items: a paper's index, or a label sheet's offset by this.
constexpr int SheetBase = 1000;

// Dividing by 10.0 and not by 10 keeps the tenth: 2159 units show as 215.9.
double toMm(int units)
{
    return units / 10.0;
}

// Rounds to the nearest unit, since a decimal such as 215.9 has no exact binary form and cutting
// off the product could lose a tenth of a millimetre.
int toUnits(double mm)
{
    return qRound(mm * 10);
}

// Packs several editors into one widget, so that a form row can hold them and be shown or hidden
// as a whole. The layout makes the container their parent, which then deletes them with itself.
QWidget* row(const QList<QWidget*>& widgets)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : widgets)
        l->addWidget(c);
    // The stretch takes the spare width, so the editors stay together at the left.
    l->addStretch();
    return w;
}

} // namespace

DesignPropertyPanel::DesignPropertyPanel(TemplateEditor* editor, DesignCanvas* canvas, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_canvas(canvas)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_title = new QLabel;
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    m_stack = new QStackedWidget;
    // The order of this list fixes the stack indexes: 0 for elements, 1 for a band, 2 for the
    // page. refresh and currentPage depend on it, so a new page belongs at the end.
    for (QWidget* page : {buildElementPage(), buildBandPage(), buildPagePage()}) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        m_stack->addWidget(scroll);
    }
    layout->addWidget(m_stack);
    // This comes last because it writes to the title, the stack and the widgets of the pages. It
    // also reads the canvas and the template editor, so both must be usable when the panel is
    // constructed.
    refresh();
}

// The empty first entry lets the user take a format away by choosing from the list. The others are
// suggestions, as the format box also accepts typed text.
QStringList DesignPropertyPanel::formatPatterns()
{
    return {QString(), QStringLiteral("0.##"), QStringLiteral("￥,0.00"), QStringLiteral("￥,0.00;-￥,0.00"),
        QStringLiteral("￥,0.00##;-￥,0.00##"), QStringLiteral(",0.##;-,0.##"), QStringLiteral("0"),
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy年MM月dd日"), QStringLiteral("yyyy-MM-dd hh:mm")};
}

// Makes a length box from 0 to max whose single decimal matches the stored unit of a tenth of a
// millimetre, so a shown value converts back to the same number of units.
QDoubleSpinBox* DesignPropertyPanel::millimetres(double max)
{
    auto* box = new QDoubleSpinBox;
    box->setDecimals(1);
    box->setRange(0, max);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" 毫米"));
    // Without this valueChanged would fire at each keystroke, and typing 210 would send 2, 21 and
    // 210 to the template editor as separate edits.
    box->setKeyboardTracking(false);
    return box;
}

QWidget* DesignPropertyPanel::buildElementPage()
{
    // The rows come from the property table: a property and those marked to sit beside it make
    // one row, shown for the element kinds its first property applies to.
    auto* page = new QWidget;
    m_elementForm = new QFormLayout(page);
    const QList<TemplateProperties::ElementPropertyInfo>& table = TemplateProperties::elementProperties();
    // Each pass handles one form row, from entry i up to but not including end. If the entries'
    // sameRow flags are no, yes, no, the first pass takes entries 0 and 1 and the second takes
    // entry 2. As end starts at i + 1, every pass moves forward.
    for (int i = 0; i < table.size();) {
        int end = i + 1;
        while (end < table.size() && table[end].sameRow)
            ++end;
        QList<QWidget*> widgets;
        for (int k = i; k < end; ++k)
            widgets << elementEditor(table[k]);
        // A lone editor is itself the form's field and needs no container. Whichever widget is
        // added to the form is also the one stored as the row, because setRowVisible finds a row
        // by that widget.
        QWidget* shown = widgets.size() == 1 ? widgets.first() : row(widgets);
        for (int k = i; k < end; ++k)
            m_elementEditors.append({table[k], widgets[k - i], shown});
        // A check box carries its caption itself.
        const bool boxed = table[i].editor == TemplateProperties::Editor::Check;
        m_elementForm->addRow(boxed ? QString() : table[i].caption, shown);
        i = end;
    }
    // Only a text that keeps to one line shrinks, so the box means nothing while wrapping is on.
    m_shrink->setObjectName(QStringLiteral("chkShrink"));
    // This keeps the shrink box in step while the user clicks. toggled is silent when the state
    // stays the same, so refreshElement sets the enabled state itself as well.
    connect(m_wrap, &QCheckBox::toggled, m_shrink, [this](bool on) { m_shrink->setEnabled(!on); });
    return page;
}

// Chooses the widget by the kind of editor and connects it to setElement with the property
// captured by value, since info need not outlive the call. Editors made of several widgets, and
// those other methods need, are also kept in members; refreshElement reaches the parts of a
// composite through these, because the widget stored for it is just the container.
QWidget* DesignPropertyPanel::elementEditor(const TemplateProperties::ElementPropertyInfo& info)
{
    using E = TemplateProperties::Editor;
    const EP p = info.property;
    switch (info.editor) {
    case E::Name:
    case E::Content: {
        auto* edit = new QLineEdit;
        if (info.editor == E::Content) {
            edit->setPlaceholderText(QStringLiteral("文字，表达式写在 [ ] 中"));
            m_content = edit;
        } else {
            m_name = edit;
        }
        // editingFinished comes on Enter and on loss of focus, even if the text is the same; for a
        // single element the comparison in setElement drops such repeats.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, p] { setElement(p, edit->text()); });
        return edit;
    }
    case E::Millimetres:
    case E::LineWidth: {
        // A line width goes up to 10 mm in steps of 0.1, other lengths up to 1000 mm in steps of
        // 1.
        QDoubleSpinBox* box = millimetres(info.editor == E::LineWidth ? 10 : 1000);
        if (info.editor == E::LineWidth)
            box->setSingleStep(0.1);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, p](double v) { setElement(p, toUnits(v)); });
        return box;
    }
    case E::Format: {
        auto* box = new QComboBox;
        box->setEditable(true);
        box->addItems(formatPatterns());
        // Typed text is used as the value but does not become a new entry of the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        // Two signals are needed: activated reports a choice from the list, editingFinished a
        // pattern typed by hand.
        connect(box, &QComboBox::activated, this, [this, box, p] { setElement(p, box->currentText()); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
            [this, box, p] { setElement(p, box->currentText()); });
        return box;
    }
    case E::FontFamily: {
        auto* box = new QFontComboBox;
        connect(box, &QFontComboBox::currentFontChanged, this,
            [this, p](const QFont& font) { setElement(p, font.family()); });
        return box;
    }
    case E::FontSize: {
        auto* box = new QDoubleSpinBox;
        box->setRange(1, 200);
        box->setDecimals(1);
        box->setKeyboardTracking(false);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, p](double v) { setElement(p, v); });
        return box;
    }
    case E::Check: {
        auto* box = new QCheckBox(info.caption);
        connect(box, &QCheckBox::toggled, this, [this, p](bool on) { setElement(p, on); });
        // These two boxes are remembered because the enabled state of one depends on the other.
        if (p == EP::WordWrap)
            m_wrap = box;
        else if (p == EP::Shrink)
            m_shrink = box;
        return box;
    }
    case E::Alignment:
        m_hAlign = new QComboBox;
        // The item data are Qt's alignment flags, so the two choices can be joined by a bitwise or
        // and found again by masking.
        m_hAlign->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
        m_hAlign->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
        m_hAlign->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
        m_vAlign = new QComboBox;
        m_vAlign->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
        m_vAlign->addItem(QStringLiteral("垂直居中"), int(Qt::AlignVCenter));
        m_vAlign->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
        connect(m_hAlign, &QComboBox::activated, this, &DesignPropertyPanel::alignmentChosen);
        connect(m_vAlign, &QComboBox::activated, this, &DesignPropertyPanel::alignmentChosen);
        return row({m_hAlign, m_vAlign});
    case E::Frame: {
        // The order left, top, right, bottom must match the bits arrays in frameChosen and
        // refreshElement, which pair a box with its flag by index.
        const char* sides[4] = {"左", "上", "右", "下"};
        for (int i = 0; i < 4; ++i) {
            m_frame[i] = new QCheckBox(QString::fromUtf8(sides[i]));
            connect(m_frame[i], &QCheckBox::toggled, this, &DesignPropertyPanel::frameChosen);
        }
        return row({m_frame[0], m_frame[1], m_frame[2], m_frame[3]});
    }
    case E::Colour:
    case E::ColourOrNone: {
        QComboBox* box = colourBox(p, info.editor == E::ColourOrNone);
        box->setObjectName(p == EP::Fill ? QStringLiteral("cbFill") : QStringLiteral("cbColor"));
        return box;
    }
    case E::File: {
        m_file = new QLineEdit;
        connect(m_file, &QLineEdit::editingFinished, this, [this, p] { setElement(p, m_file->text()); });
        auto* browse = new QToolButton;
        browse->setText(QStringLiteral("…"));
        connect(browse, &QToolButton::clicked, this, &DesignPropertyPanel::chooseFile);
        return row({m_file, browse});
    }
    case E::Symbology: {
        m_symbology = new QComboBox;
        const QStringList captions = {QStringLiteral("Code 128 条形码"), QStringLiteral("QR 二维码"),
            QStringLiteral("EAN-13 条形码"), QStringLiteral("Code 39 条形码")};
        const QStringList kinds = TemplateProperties::symbologies();
        // Captions are matched to kinds by position, so both lists must keep the same order. A
        // kind beyond the four captions, such as one at index 4, is shown under its own
        // identifier. The identifier is what gets stored, never the caption.
        for (int i = 0; i < kinds.size(); ++i)
            m_symbology->addItem(captions.value(i, kinds[i]), kinds[i]);
        connect(m_symbology, &QComboBox::activated, this,
            [this, p] { setElement(p, m_symbology->currentData()); });
        return m_symbology;
    }
    }
    // An editor kind without a case still yields a widget, as the caller puts the result into the
    // form without checking it.
    return new QWidget;
}

// Builds the widgets for all kinds of band at once; refreshBand later disables those that do not
// apply to the chosen one. Lengths pass through toUnits on their way to setBand, counts and check
// boxes go as they are.
QWidget* DesignPropertyPanel::buildBandPage()
{
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    m_bandName = new QLineEdit;
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] { setBand(BP::Name, m_bandName->text()); });
    f->addRow(QStringLiteral("名称"), m_bandName);
    m_bandHeight = millimetres(2000);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this,
        [this](double v) { setBand(BP::Height, toUnits(v)); });
    f->addRow(QStringLiteral("高度"), m_bandHeight);
    m_source = new QComboBox;
    // The source can be typed as well as chosen, so a band can keep a name that setSourceNames did
    // not offer.
    m_source->setEditable(true);
    m_source->setInsertPolicy(QComboBox::NoInsert);
    connect(m_source, &QComboBox::activated, this, [this] { setBand(BP::Source, m_source->currentText()); });
    connect(m_source->lineEdit(), &QLineEdit::editingFinished, this,
        [this] { setBand(BP::Source, m_source->currentText()); });
    f->addRow(QStringLiteral("数据源"), m_source);
    m_condition = new QLineEdit;
    m_condition->setPlaceholderText(QStringLiteral("如 frxDM.F_useDept"));
    connect(m_condition, &QLineEdit::editingFinished, this,
        [this] { setBand(BP::Condition, m_condition->text()); });
    f->addRow(QStringLiteral("分组条件"), m_condition);
    m_columns = new QSpinBox;
    m_columns->setRange(1, 50);
    m_columns->setKeyboardTracking(false);
    connect(m_columns, &QSpinBox::valueChanged, this, [this](int v) { setBand(BP::Columns, v); });
    f->addRow(QStringLiteral("列数"), m_columns);
    m_columnWidth = millimetres(1000);
    // The special text replaces the number at the box's minimum, so a stored column width of 0
    // appears as these words and choosing them stores 0.
    m_columnWidth->setSpecialValueText(QStringLiteral("平分版心"));
    connect(m_columnWidth, &QDoubleSpinBox::valueChanged, this,
        [this](double v) { setBand(BP::ColumnWidth, toUnits(v)); });
    f->addRow(QStringLiteral("列宽"), m_columnWidth);
    m_columnGap = millimetres(1000);
    connect(m_columnGap, &QDoubleSpinBox::valueChanged, this,
        [this](double v) { setBand(BP::ColumnGap, toUnits(v)); });
    f->addRow(QStringLiteral("列间距"), m_columnGap);
    m_newPage = new QCheckBox(QStringLiteral("每条记录另起一页"));
    connect(m_newPage, &QCheckBox::toggled, this, [this](bool on) { setBand(BP::NewPage, on); });
    f->addRow(QString(), m_newPage);
    m_keepTogether = new QCheckBox(QStringLiteral("保持在一起"));
    m_keepTogether->setToolTip(
        QStringLiteral("主数据：记录与其明细印在同一页；分组头：与其后的记录印在同一页"));
    connect(m_keepTogether, &QCheckBox::toggled, this, [this](bool on) { setBand(BP::KeepTogether, on); });
    f->addRow(QString(), m_keepTogether);
    m_maxRows = new QSpinBox;
    m_maxRows->setRange(0, 1000000);
    // A stored limit of 0 appears as this text in place of a number.
    m_maxRows->setSpecialValueText(QStringLiteral("全部"));
    m_maxRows->setKeyboardTracking(false);
    connect(m_maxRows, &QSpinBox::valueChanged, this, [this](int v) { setBand(BP::MaxRows, v); });
    f->addRow(QStringLiteral("最多行数"), m_maxRows);
    return page;
}

// Fills the paper box with three kinds of item told apart by their data: -1 for a custom size, 0
// and up for an entry of Papers, SheetBase and up for a label sheet. Item positions differ from
// the data, as A4 has data 0 but stands at position 1.
QWidget* DesignPropertyPanel::buildPagePage()
{
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    m_paper = new QComboBox;
    m_paper->addItem(QStringLiteral("自定义"), -1);
    for (int i = 0; i < int(std::size(Papers)); ++i)
        m_paper->addItem(QString::fromUtf8(Papers[i].caption), i);
    const QList<LabelSheet> sheets = TemplateEditor::labelSheets();
    for (int i = 0; i < sheets.size(); ++i)
        m_paper->addItem(sheets[i].caption, SheetBase + i);
    connect(m_paper, &QComboBox::activated, this, &DesignPropertyPanel::paperChosen);
    f->addRow(QStringLiteral("纸张"), m_paper);
    m_pageWidth = millimetres(2000);
    m_pageHeight = millimetres(2000);
    connect(m_pageWidth, &QDoubleSpinBox::valueChanged, this,
        [this](double v) { setPage(PP::Width, toUnits(v)); });
    connect(m_pageHeight, &QDoubleSpinBox::valueChanged, this,
        [this](double v) { setPage(PP::Height, toUnits(v)); });
    f->addRow(QStringLiteral("宽"), m_pageWidth);
    f->addRow(QStringLiteral("高"), m_pageHeight);
    m_orientation = new QComboBox;
    // refreshPage selects these by position, so portrait must stay first and landscape second.
    m_orientation->addItem(QStringLiteral("纵向"), false);
    m_orientation->addItem(QStringLiteral("横向"), true);
    connect(m_orientation, &QComboBox::activated, this,
        [this] { setPage(PP::Landscape, m_orientation->currentData()); });
    f->addRow(QStringLiteral("方向"), m_orientation);
    const char* names[4] = {"左边距", "上边距", "右边距", "下边距"};
    const PP sides[4] = {PP::MarginLeft, PP::MarginTop, PP::MarginRight, PP::MarginBottom};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetres(500);
        // The lambda needs its own copies of the side and the box, because it runs long after the
        // loop and its arrays are gone.
        const PP p = sides[i];
        QDoubleSpinBox* box = m_margins[i];
        connect(
            box, &QDoubleSpinBox::valueChanged, this, [this, p, box] { setPage(p, toUnits(box->value())); });
        f->addRow(QString::fromUtf8(names[i]), box);
    }
    return page;
}

// Replacing the list also changes the text in the box, so refresh must follow to show the chosen
// band's own source again, whether or not it is among the new names.
void DesignPropertyPanel::setSourceNames(const QStringList& names)
{
    m_filling = true;
    m_source->clear();
    m_source->addItems(names);
    m_filling = false;
    refresh();
}

int DesignPropertyPanel::currentPage() const
{
    return m_stack->currentIndex();
}

// Ends an edit. Success needs nothing here; on a refusal the widget still shows the rejected
// value, so refresh puts the stored one back. The reason is read first, so that it is the one left
// by the refused call, and emitted last, when the panel already shows the true state.
void DesignPropertyPanel::report(bool ok)
{
    if (!ok) {
        const QString why = m_editor->lastError();
        refresh();
        emit refused(why);
    }
}

// Applies one value to the whole selection. The first selected element must be known to the
// template editor, as its value is read through the returned pointer.
void DesignPropertyPanel::setElement(TemplateEditor::ElementProperty property, const QVariant& value)
{
    if (m_filling || m_canvas->selection().isEmpty())
        return;
    const QVariant now
        = TemplateEditor::elementValue(*m_editor->element(m_canvas->selection().first()), property);
    // An equal value can be skipped just for a single element. With three selected at sizes 9, 12
    // and 12, entering 9 equals the first one's value but must still reach the other two.
    if (m_canvas->selection().size() == 1 && now == value)
        return;
    report(m_editor->setElementProperty(m_canvas->selection(), property, value));
}

// Band edits go to one band, so a value equal to the stored one is dropped here. That also absorbs
// the repeated editingFinished signals of the text fields.
void DesignPropertyPanel::setBand(TemplateEditor::BandProperty property, const QVariant& value)
{
    const int band = m_canvas->chosenBand();
    if (m_filling || band < 0)
        return;
    if (TemplateEditor::bandValue(m_editor->report().bands[band], property) == value)
        return;
    report(m_editor->setBandProperty(band, property, value));
}

void DesignPropertyPanel::setPage(TemplateEditor::PageProperty property, const QVariant& value)
{
    // The page always exists, so there is no selection to check before comparing.
    if (m_filling || TemplateEditor::pageValue(m_editor->report(), property) == value)
        return;
    report(m_editor->setPageProperty(property, value));
}

// Both boxes feed one property, so a change in either sends the pair: right and vertically centred
// gives AlignRight | AlignVCenter. With several elements selected, all of them take both
// directions.
void DesignPropertyPanel::alignmentChosen()
{
    setElement(EP::Alignment, m_hAlign->currentData().toInt() | m_vAlign->currentData().toInt());
}

// Rebuilds the whole set of sides from the four boxes, whichever was clicked. Left and top ticked
// give Left | Top, and no box ticked gives 0, a frame without sides.
void DesignPropertyPanel::frameChosen()
{
    int frame = 0;
    const int bits[4]
        = {ReportElement::Left, ReportElement::Top, ReportElement::Right, ReportElement::Bottom};
    for (int i = 0; i < 4; ++i)
        if (m_frame[i]->isChecked())
            frame |= bits[i];
    setElement(EP::Frame, frame);
}

// The item's data decides the action: 1 sets Papers[1], 1002 applies the label sheet at index 2,
// and -1 changes nothing and leaves ok true. The size tables must therefore be in the same order
// as when the box was filled.
void DesignPropertyPanel::paperChosen(int index)
{
    const int which = m_paper->itemData(index).toInt();
    bool ok = true;
    if (which >= SheetBase) {
        ok = m_editor->applyLabelSheet(TemplateEditor::labelSheets().value(which - SheetBase));
    } else if (which >= 0) {
        const Paper& p = Papers[which];
        // The current orientation is passed along, so choosing another size does not turn the
        // page.
        ok = m_editor->setPaper(p.width, p.height, m_editor->report().landscape);
    }
    report(ok);
}

// The item data hold the value to store and the captions are for display. A question mark as data
// marks the entry that opens the colour dialog.
QComboBox* DesignPropertyPanel::colourBox(TemplateEditor::ElementProperty property, bool allowNone)
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (allowNone)
        box->addItem(QStringLiteral("无"), QString());
    const QList<QPair<const char*, const char*>> colours = {{"黑色", "#000000"}, {"深灰", "#404040"},
        {"灰色", "#808080"}, {"浅灰", "#e0e0e0"}, {"白色", "#ffffff"}, {"红色", "#ff0000"},
        {"蓝色", "#0000ff"}, {"绿色", "#008000"}, {"浅黄", "#ffffe0"}, {"浅蓝", "#ddeeff"}};
    for (const auto& c : colours) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor(QLatin1String(c.second)));
        box->addItem(QIcon(swatch), QString::fromUtf8(c.first), QString::fromLatin1(c.second));
    }
    // The last entry asks for any colour.
    box->addItem(QStringLiteral("其他颜色…"), QStringLiteral("?"));
    connect(box, &QComboBox::activated, this, [this, box, property](int index) {
        if (box->itemData(index).toString() != QLatin1String("?")) {
            setElement(property, box->itemData(index));
            return;
        }
        // The dialog starts from the first selected element's colour, so it needs a selection.
        if (m_canvas->selection().isEmpty())
            return;
        const QString chosen = HostServices::instance().chooseColour(QStringLiteral("选择颜色"),
            TemplateEditor::elementValue(*m_editor->element(m_canvas->selection().first()), property)
                .toString());
        // An empty answer means no colour was picked, and the elements keep theirs.
        if (!chosen.isEmpty())
            setElement(property, chosen);
        // The box still displays the caption of its last entry at this point, so it is refreshed
        // whether or not a colour was picked.
        refresh();
    });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, property] {
        // A typed caption is turned into its colour, so 红色 stores #ff0000; other text, such as
        // #123456, goes on as typed and the template editor decides whether to accept it.
        const int known = box->findText(box->currentText());
        setElement(property, known >= 0 ? box->itemData(known) : QVariant(box->currentText()));
    });
    return box;
}

// Shows a listed colour by its caption and any other as plain text: #404040 appears as 深灰, #123456
// as itself.
void DesignPropertyPanel::showColour(QComboBox* box, const QString& value)
{
    const int known = box->findData(value);
    if (known >= 0)
        box->setCurrentIndex(known);
    else
        box->setCurrentText(value);
}

void DesignPropertyPanel::chooseFile()
{
    const QString file = HostServices::instance().chooseOpenFile(
        QStringLiteral("选择图片"), QString(), QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (!file.isEmpty()) {
        // setText does not emit editingFinished, so the property has to be set explicitly. If the
        // file is refused, report restores the former text.
        m_file->setText(file);
        setElement(EP::File, file);
    }
}

// Selected elements come before the chosen band, and the band before the page. The band index is
// checked against the report because bands may have been removed since it was chosen; an outdated
// index shows the page.
void DesignPropertyPanel::refresh()
{
    // Spin boxes and check boxes emit their change signals when set from code too. Without the
    // flag, filling the form for several elements would write the first one's values to all of
    // them.
    m_filling = true;
    if (!m_canvas->selection().isEmpty()) {
        m_stack->setCurrentIndex(0);
        refreshElement();
    } else if (m_canvas->chosenBand() >= 0 && m_canvas->chosenBand() < m_editor->report().bands.size()) {
        m_stack->setCurrentIndex(1);
        refreshBand();
    } else {
        m_stack->setCurrentIndex(2);
        refreshPage();
    }
    m_filling = false;
}

// Fills every editor, even in rows about to be hidden, from the first selected element. The casts
// rely on elementEditor having made the matching widget for the same editor kind, so the two
// switches must change together.
void DesignPropertyPanel::refreshElement()
{
    using E = TemplateProperties::Editor;
    const QList<ElementRef>& sel = m_canvas->selection();
    const ReportElement& e = *m_editor->element(sel.first());
    m_title->setText(sel.size() == 1 ? QStringLiteral("对象：%1").arg(e.name)
                                     : QStringLiteral("已选 %1 个对象").arg(sel.size()));
    for (const ElementEditor& ed : std::as_const(m_elementEditors)) {
        const QVariant v = TemplateProperties::elementValue(e, ed.info.property);
        switch (ed.info.editor) {
        case E::Name:
        case E::Content:
            static_cast<QLineEdit*>(ed.widget)->setText(v.toString());
            break;
        case E::File:
            m_file->setText(v.toString());
            break;
        case E::Millimetres:
        case E::LineWidth:
            static_cast<QDoubleSpinBox*>(ed.widget)->setValue(toMm(v.toInt()));
            break;
        case E::Format:
            static_cast<QComboBox*>(ed.widget)->setCurrentText(v.toString());
            break;
        case E::FontFamily:
            static_cast<QFontComboBox*>(ed.widget)->setCurrentFont(QFont(v.toString()));
            break;
        case E::FontSize:
            static_cast<QDoubleSpinBox*>(ed.widget)->setValue(v.toDouble());
            break;
        case E::Check:
            static_cast<QCheckBox*>(ed.widget)->setChecked(v.toBool());
            break;
        case E::Alignment:
            // The mask separates one direction from the combined flags. A flag the box does not
            // offer, such as justified, gives -1 from findData, and qMax then shows the first
            // entry.
            m_hAlign->setCurrentIndex(qMax(0, m_hAlign->findData(v.toInt() & int(Qt::AlignHorizontal_Mask))));
            m_vAlign->setCurrentIndex(qMax(0, m_vAlign->findData(v.toInt() & int(Qt::AlignVertical_Mask))));
            break;
        case E::Frame: {
            const int bits[4]
                = {ReportElement::Left, ReportElement::Top, ReportElement::Right, ReportElement::Bottom};
            for (int i = 0; i < 4; ++i)
                m_frame[i]->setChecked(v.toInt() & bits[i]);
            break;
        }
        case E::Colour:
        case E::ColourOrNone:
            showColour(static_cast<QComboBox*>(ed.widget), v.toString());
            break;
        case E::Symbology:
            m_symbology->setCurrentIndex(qMax(0, m_symbology->findData(v)));
            break;
        }
        // A row is shown or hidden once, by its first property; those beside it share the same row
        // widget and must not override that decision.
        if (!ed.info.sameRow)
            m_elementForm->setRowVisible(ed.row, TemplateProperties::appliesTo(ed.info, e.kind));
    }
    // An edit goes to the whole selection, so a name could otherwise be given to several elements
    // at once.
    m_name->setEnabled(sel.size() == 1);
    m_shrink->setEnabled(!e.wordWrap);
}

// Expects a valid chosen band, which refresh has checked. Fields that do not apply are still
// filled but disabled, so the form keeps its shape from band to band.
void DesignPropertyPanel::refreshBand()
{
    const ReportBand& b = m_editor->report().bands[m_canvas->chosenBand()];
    m_title->setText(QStringLiteral("带区：%1（%2）").arg(b.name, TemplateEditor::bandCaption(b.kind)));
    m_bandName->setText(b.name);
    m_bandHeight->setValue(toMm(b.height));
    m_source->setCurrentText(b.source);
    m_source->setEnabled(b.isData());
    m_condition->setText(b.condition);
    m_condition->setEnabled(b.kind == ReportBand::Kind::GroupHeader);
    m_columns->setValue(b.columns);
    m_columnWidth->setValue(toMm(b.columnWidth));
    m_columnGap->setValue(toMm(b.columnGap));
    m_newPage->setChecked(b.newPage);
    m_maxRows->setValue(b.maxRows);
    m_keepTogether->setChecked(b.keepTogether);
    m_keepTogether->setEnabled(
        b.kind == ReportBand::Kind::MasterData || b.kind == ReportBand::Kind::GroupHeader);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(m_columns), static_cast<QWidget*>(m_columnWidth),
             static_cast<QWidget*>(m_columnGap), static_cast<QWidget*>(m_newPage),
             static_cast<QWidget*>(m_maxRows)})
        w->setEnabled(b.isData());
}

// Works out the paper entry by comparing sizes, since the choice is recognised from the page's
// measurements. Position 0, the custom entry, remains if nothing matches.
void DesignPropertyPanel::refreshPage()
{
    const ReportTemplate& t = m_editor->report();
    m_title->setText(QStringLiteral("页面"));
    int paper = 0;
    // A paper is its size whichever way it lies (the orientation box says that) and whichever
    // side a file names first; a size typed in millimetres may be a tenth off by rounding.
    auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    for (int i = 0; i < int(std::size(Papers)); ++i)
        if ((near(Papers[i].width, t.pageWidth) && near(Papers[i].height, t.pageHeight))
            || (near(Papers[i].width, t.pageHeight) && near(Papers[i].height, t.pageWidth)))
            paper = m_paper->findData(i);
    const ReportBand* data = nullptr;
    // Label sheets are compared with the first data band, the one taken to carry the columns;
    // without such a band no sheet can match.
    for (const ReportBand& b : t.bands)
        if (!data && b.isData())
            data = &b;
    const QList<LabelSheet> sheets = TemplateEditor::labelSheets();
    // This runs after the plain papers so that a label sheet on A4 is shown as the sheet and not
    // as A4. Here sizes must be exact and unturned.
    for (int i = 0; data && i < sheets.size(); ++i) {
        const LabelSheet& s = sheets[i];
        if (s.pageWidth == t.pageWidth && s.pageHeight == t.pageHeight && s.left == t.marginLeft
            && s.top == t.marginTop && s.columns == data->columns && s.labelWidth == data->columnWidth
            && s.labelHeight + s.gapY == data->height)
            paper = m_paper->findData(SheetBase + i);
    }
    m_paper->setCurrentIndex(paper);
    m_pageWidth->setValue(toMm(t.pageWidth));
    m_pageHeight->setValue(toMm(t.pageHeight));
    // The orientation comes from the landscape flag and not from which side is longer.
    m_orientation->setCurrentIndex(t.landscape ? 1 : 0);
    const int margins[4] = {t.marginLeft, t.marginTop, t.marginRight, t.marginBottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(toMm(margins[i]));
}
