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

using EP = TemplateEditor::ElementProperty;
using BP = TemplateEditor::BandProperty;
using PP = TemplateEditor::PageProperty;

struct Paper
{
    const char* caption;
    int width;
    int height;
};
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

double toMm(int units)
{
    return units / 10.0;
}

int toUnits(double mm)
{
    return qRound(mm * 10);
}

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : widgets)
        l->addWidget(c);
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
    for (QWidget* page : {buildElementPage(), buildBandPage(), buildPagePage()}) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        m_stack->addWidget(scroll);
    }
    layout->addWidget(m_stack);
    refresh();
}

QStringList DesignPropertyPanel::formatPatterns()
{
    return {QString(), QStringLiteral("0.##"), QStringLiteral("￥,0.00"), QStringLiteral("￥,0.00;-￥,0.00"),
        QStringLiteral("￥,0.00##;-￥,0.00##"), QStringLiteral(",0.##;-,0.##"), QStringLiteral("0"),
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy年MM月dd日"), QStringLiteral("yyyy-MM-dd hh:mm")};
}

QDoubleSpinBox* DesignPropertyPanel::millimetres(double max)
{
    auto* box = new QDoubleSpinBox;
    box->setDecimals(1);
    box->setRange(0, max);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setKeyboardTracking(false);
    return box;
}

QWidget* DesignPropertyPanel::buildElementPage()
{
    auto* page = new QWidget;
    m_elementForm = new QFormLayout(page);
    QFormLayout* f = m_elementForm;

    m_name = new QLineEdit;
    connect(m_name, &QLineEdit::editingFinished, this, [this] { setElement(EP::Name, m_name->text()); });
    f->addRow(QStringLiteral("名称"), m_name);

    m_x = millimetres(1000);
    m_y = millimetres(1000);
    m_w = millimetres(1000);
    m_h = millimetres(1000);
    const QList<QPair<QDoubleSpinBox*, EP>> geometry
        = {{m_x, EP::X}, {m_y, EP::Y}, {m_w, EP::Width}, {m_h, EP::Height}};
    for (const auto& g : geometry) {
        QDoubleSpinBox* box = g.first;
        const EP p = g.second;
        connect(box, &QDoubleSpinBox::valueChanged, this,
            [this, box, p] { setElement(p, toUnits(box->value())); });
    }
    f->addRow(QStringLiteral("左"), m_x);
    f->addRow(QStringLiteral("上"), m_y);
    f->addRow(QStringLiteral("宽"), m_w);
    f->addRow(QStringLiteral("高"), m_h);

    m_content = new QLineEdit;
    m_content->setPlaceholderText(QStringLiteral("文字，表达式写在 [ ] 中"));
    connect(
        m_content, &QLineEdit::editingFinished, this, [this] { setElement(EP::Content, m_content->text()); });
    f->addRow(QStringLiteral("内容"), m_content);

    m_format = new QComboBox;
    m_format->setEditable(true);
    m_format->addItems(formatPatterns());
    m_format->setInsertPolicy(QComboBox::NoInsert);
    connect(
        m_format, &QComboBox::activated, this, [this] { setElement(EP::Format, m_format->currentText()); });
    connect(m_format->lineEdit(), &QLineEdit::editingFinished, this,
        [this] { setElement(EP::Format, m_format->currentText()); });
    f->addRow(QStringLiteral("格式"), m_format);

    m_font = new QFontComboBox;
    connect(m_font, &QFontComboBox::currentFontChanged, this,
        [this](const QFont& font) { setElement(EP::FontFamily, font.family()); });
    f->addRow(QStringLiteral("字体"), m_font);
    m_size = new QDoubleSpinBox;
    m_size->setRange(1, 200);
    m_size->setDecimals(1);
    m_size->setKeyboardTracking(false);
    connect(m_size, &QDoubleSpinBox::valueChanged, this, [this](double v) { setElement(EP::FontSize, v); });
    m_bold = new QCheckBox(QStringLiteral("粗体"));
    m_italic = new QCheckBox(QStringLiteral("斜体"));
    m_underline = new QCheckBox(QStringLiteral("下划线"));
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) { setElement(EP::Bold, on); });
    connect(m_italic, &QCheckBox::toggled, this, [this](bool on) { setElement(EP::Italic, on); });
    connect(m_underline, &QCheckBox::toggled, this, [this](bool on) { setElement(EP::Underline, on); });
    f->addRow(QStringLiteral("字号"), row({m_size, m_bold, m_italic, m_underline}));

    m_hAlign = new QComboBox;
    m_hAlign->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_hAlign->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_hAlign->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    m_vAlign = new QComboBox;
    m_vAlign->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
    m_vAlign->addItem(QStringLiteral("垂直居中"), int(Qt::AlignVCenter));
    m_vAlign->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
    connect(m_hAlign, &QComboBox::activated, this, &DesignPropertyPanel::alignmentChosen);
    connect(m_vAlign, &QComboBox::activated, this, &DesignPropertyPanel::alignmentChosen);
    f->addRow(QStringLiteral("对齐"), row({m_hAlign, m_vAlign}));

    const char* sides[4] = {"左", "上", "右", "下"};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(QString::fromUtf8(sides[i]));
        connect(m_frame[i], &QCheckBox::toggled, this, &DesignPropertyPanel::frameChosen);
    }
    f->addRow(QStringLiteral("边框"), row({m_frame[0], m_frame[1], m_frame[2], m_frame[3]}));
    m_color = colourBox(EP::Color, false);
    m_fill = colourBox(EP::Fill, true);
    m_color->setObjectName(QStringLiteral("cbColor"));
    m_fill->setObjectName(QStringLiteral("cbFill"));
    f->addRow(QStringLiteral("颜色"), m_color);
    f->addRow(QStringLiteral("底色"), m_fill);
    m_lineWidth = millimetres(10);
    m_lineWidth->setSingleStep(0.1);
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this,
        [this](double v) { setElement(EP::LineWidth, toUnits(v)); });
    f->addRow(QStringLiteral("线宽"), m_lineWidth);

    m_wrap = new QCheckBox(QStringLiteral("自动换行"));
    m_stretch = new QCheckBox(QStringLiteral("随内容伸展"));
    connect(m_wrap, &QCheckBox::toggled, this, [this](bool on) { setElement(EP::WordWrap, on); });
    connect(m_stretch, &QCheckBox::toggled, this, [this](bool on) { setElement(EP::Stretch, on); });
    f->addRow(QString(), row({m_wrap, m_stretch}));
    // Only a text that keeps to one line shrinks, so the box means nothing while wrapping is on.
    m_shrink = new QCheckBox(QStringLiteral("缩小字体以适应宽度"));
    m_shrink->setObjectName(QStringLiteral("chkShrink"));
    connect(m_shrink, &QCheckBox::toggled, this, [this](bool on) { setElement(EP::Shrink, on); });
    connect(m_wrap, &QCheckBox::toggled, m_shrink, [this](bool on) { m_shrink->setEnabled(!on); });
    f->addRow(QString(), m_shrink);

    m_file = new QLineEdit;
    connect(m_file, &QLineEdit::editingFinished, this, [this] { setElement(EP::File, m_file->text()); });
    auto* browse = new QToolButton;
    browse->setText(QStringLiteral("…"));
    connect(browse, &QToolButton::clicked, this, &DesignPropertyPanel::chooseFile);
    m_fileRow = row({m_file, browse});
    f->addRow(QStringLiteral("图片文件"), m_fileRow);
    m_keepAspect = new QCheckBox(QStringLiteral("保持比例"));
    connect(m_keepAspect, &QCheckBox::toggled, this, [this](bool on) { setElement(EP::KeepAspect, on); });
    f->addRow(QString(), m_keepAspect);

    m_symbology = new QComboBox;
    const QStringList captions = {QStringLiteral("Code 128 条形码"), QStringLiteral("QR 二维码"),
        QStringLiteral("EAN-13 条形码"), QStringLiteral("Code 39 条形码")};
    const QStringList kinds = TemplateEditor::symbologies();
    for (int i = 0; i < kinds.size(); ++i)
        m_symbology->addItem(captions.value(i, kinds[i]), kinds[i]);
    connect(m_symbology, &QComboBox::activated, this,
        [this] { setElement(EP::Symbology, m_symbology->currentData()); });
    f->addRow(QStringLiteral("条码类型"), m_symbology);
    return page;
}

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
    m_maxRows->setSpecialValueText(QStringLiteral("全部"));
    m_maxRows->setKeyboardTracking(false);
    connect(m_maxRows, &QSpinBox::valueChanged, this, [this](int v) { setBand(BP::MaxRows, v); });
    f->addRow(QStringLiteral("最多行数"), m_maxRows);
    return page;
}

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
    m_orientation->addItem(QStringLiteral("纵向"), false);
    m_orientation->addItem(QStringLiteral("横向"), true);
    connect(m_orientation, &QComboBox::activated, this,
        [this] { setPage(PP::Landscape, m_orientation->currentData()); });
    f->addRow(QStringLiteral("方向"), m_orientation);
    const char* names[4] = {"左边距", "上边距", "右边距", "下边距"};
    const PP sides[4] = {PP::MarginLeft, PP::MarginTop, PP::MarginRight, PP::MarginBottom};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetres(500);
        const PP p = sides[i];
        QDoubleSpinBox* box = m_margins[i];
        connect(
            box, &QDoubleSpinBox::valueChanged, this, [this, p, box] { setPage(p, toUnits(box->value())); });
        f->addRow(QString::fromUtf8(names[i]), box);
    }
    return page;
}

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

void DesignPropertyPanel::report(bool ok)
{
    if (!ok) {
        const QString why = m_editor->lastError();
        refresh();
        emit refused(why);
    }
}

void DesignPropertyPanel::setElement(TemplateEditor::ElementProperty property, const QVariant& value)
{
    if (m_filling || m_canvas->selection().isEmpty())
        return;
    const QVariant now
        = TemplateEditor::elementValue(*m_editor->element(m_canvas->selection().first()), property);
    if (m_canvas->selection().size() == 1 && now == value)
        return;
    report(m_editor->setElementProperty(m_canvas->selection(), property, value));
}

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
    if (m_filling || TemplateEditor::pageValue(m_editor->report(), property) == value)
        return;
    report(m_editor->setPageProperty(property, value));
}

void DesignPropertyPanel::alignmentChosen()
{
    setElement(EP::Alignment, m_hAlign->currentData().toInt() | m_vAlign->currentData().toInt());
}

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

void DesignPropertyPanel::paperChosen(int index)
{
    const int which = m_paper->itemData(index).toInt();
    bool ok = true;
    if (which >= SheetBase) {
        ok = m_editor->applyLabelSheet(TemplateEditor::labelSheets().value(which - SheetBase));
    } else if (which >= 0) {
        const Paper& p = Papers[which];
        ok = m_editor->setPaper(p.width, p.height, m_editor->report().landscape);
    }
    report(ok);
}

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
        if (m_canvas->selection().isEmpty())
            return;
        const QString chosen = HostServices::instance().chooseColour(QStringLiteral("选择颜色"),
            TemplateEditor::elementValue(*m_editor->element(m_canvas->selection().first()), property)
                .toString());
        if (!chosen.isEmpty())
            setElement(property, chosen);
        refresh();
    });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, property] {
        const int known = box->findText(box->currentText());
        setElement(property, known >= 0 ? box->itemData(known) : QVariant(box->currentText()));
    });
    return box;
}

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
        m_file->setText(file);
        setElement(EP::File, file);
    }
}

void DesignPropertyPanel::refresh()
{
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

void DesignPropertyPanel::refreshElement()
{
    const QList<ElementRef>& sel = m_canvas->selection();
    const ReportElement& e = *m_editor->element(sel.first());
    m_title->setText(sel.size() == 1 ? QStringLiteral("对象：%1").arg(e.name)
                                     : QStringLiteral("已选 %1 个对象").arg(sel.size()));
    m_name->setText(e.name);
    m_name->setEnabled(sel.size() == 1);
    m_x->setValue(toMm(e.geometry.x()));
    m_y->setValue(toMm(e.geometry.y()));
    m_w->setValue(toMm(e.geometry.width()));
    m_h->setValue(toMm(e.geometry.height()));
    m_content->setText(e.content);
    m_format->setCurrentText(e.format);
    m_font->setCurrentFont(QFont(e.font.family));
    m_size->setValue(e.font.pointSize);
    m_bold->setChecked(e.font.bold);
    m_italic->setChecked(e.font.italic);
    m_underline->setChecked(e.font.underline);
    m_hAlign->setCurrentIndex(qMax(0, m_hAlign->findData(int(e.alignment & Qt::AlignHorizontal_Mask))));
    m_vAlign->setCurrentIndex(qMax(0, m_vAlign->findData(int(e.alignment & Qt::AlignVertical_Mask))));
    const int bits[4]
        = {ReportElement::Left, ReportElement::Top, ReportElement::Right, ReportElement::Bottom};
    for (int i = 0; i < 4; ++i)
        m_frame[i]->setChecked(e.frame & bits[i]);
    m_lineWidth->setValue(toMm(e.lineWidth));
    showColour(m_color, TemplateEditor::elementValue(e, EP::Color).toString());
    showColour(m_fill, TemplateEditor::elementValue(e, EP::Fill).toString());
    m_wrap->setChecked(e.wordWrap);
    m_stretch->setChecked(e.stretch);
    m_shrink->setChecked(e.shrink);
    m_shrink->setEnabled(!e.wordWrap);
    m_file->setText(e.file);
    m_keepAspect->setChecked(e.keepAspect);
    m_symbology->setCurrentIndex(qMax(0, m_symbology->findData(e.symbology)));

    using K = ReportElement::Kind;
    const bool text = e.kind == K::Text;
    const bool shape = e.kind == K::Line || e.kind == K::Rect;
    m_elementForm->setRowVisible(m_content, !shape);
    m_elementForm->setRowVisible(m_format, text);
    m_elementForm->setRowVisible(m_font, text);
    m_elementForm->setRowVisible(m_size->parentWidget(), text);
    m_elementForm->setRowVisible(m_hAlign->parentWidget(), text);
    m_elementForm->setRowVisible(m_frame[0]->parentWidget(), text || e.kind == K::Picture);
    m_elementForm->setRowVisible(m_wrap->parentWidget(), text);
    m_elementForm->setRowVisible(m_shrink, text);
    m_elementForm->setRowVisible(m_fill, e.kind != K::Line && e.kind != K::Barcode);
    m_elementForm->setRowVisible(m_fileRow, e.kind == K::Picture);
    m_elementForm->setRowVisible(m_keepAspect, e.kind == K::Picture);
    m_elementForm->setRowVisible(m_symbology, e.kind == K::Barcode);
}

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
    for (QWidget* w : {static_cast<QWidget*>(m_columns), static_cast<QWidget*>(m_columnWidth),
             static_cast<QWidget*>(m_columnGap), static_cast<QWidget*>(m_newPage),
             static_cast<QWidget*>(m_maxRows)})
        w->setEnabled(b.isData());
}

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
    for (const ReportBand& b : t.bands)
        if (!data && b.isData())
            data = &b;
    const QList<LabelSheet> sheets = TemplateEditor::labelSheets();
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
    m_orientation->setCurrentIndex(t.landscape ? 1 : 0);
    const int margins[4] = {t.marginLeft, t.marginTop, t.marginRight, t.marginBottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(toMm(margins[i]));
}
