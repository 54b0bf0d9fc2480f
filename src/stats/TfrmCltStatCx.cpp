/*
 * Groups the assets' depreciation figures for a chosen month by one attribute and shows the groups
 * as a table and as a pie. The button, a click in the list and the arrow keys all lead to query(),
 * which runs the computation, recaptions the name column, fills the chart and then hands the rows
 * to the grid. Printing and saving a picture work from what the last query left in the grid and
 * the chart, so their buttons are enabled after a query that found groups. FormShow() prepares the
 * choices, the layout and the formats once, without computing anything.
 */
#include "TfrmCltStatCx.h"

#include "DataGrid.h"
#include "DataGridLayout.h"
#include "DepreciationGroups.h"
#include "DepreciationProgress.h"
#include "FormHelpers.h"
#include "GridPrint.h"
#include "HostServices.h"
#include "MonthEdit.h"
#include "OperState.h"
#include "Product.h"
#include "ReportRunner.h"
#include "RowSource.h"
#include "SqlValue.h"
#include "TFrmDispFieldXZ.h"

#include <QApplication>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace {

// Stands above the form and also heads the printed table.
const QString Heading = QStringLiteral("固定资产档案统计分析图表");
// Key for both loading and saving the grid layout; with another key the users' saved layouts would
// no longer be found.
const QString LayoutName = QStringLiteral("cltstatcx");
// The size the chart is laid out at for a picture or a page, whatever the window's size.
const QSize ChartPage(1000, 700);

// Neighbouring slices in hues told apart at a glance, rather than the theme's shades of one.
const QColor SliceColors[] = {QColor(0xe6, 0x19, 0x4b), QColor(0x3c, 0xb4, 0x4b), QColor(0xff, 0xe1, 0x19),
    QColor(0x43, 0x63, 0xd8), QColor(0xf5, 0x82, 0x31), QColor(0x91, 0x1e, 0xb4), QColor(0x46, 0xf0, 0xf0),
    QColor(0xf0, 0x32, 0xe6), QColor(0xbc, 0xf6, 0x0c), QColor(0x00, 0x80, 0x80), QColor(0x9a, 0x63, 0x24),
    QColor(0x80, 0x00, 0x00), QColor(0xaa, 0xff, 0xc3), QColor(0x80, 0x80, 0x00), QColor(0x00, 0x00, 0x75),
    QColor(0x80, 0x80, 0x80)};
// Share from which a slice carries its label beside the pie: 2.0 % is labelled, 1.9 % appears in
// the legend alone.
constexpr double MinLabelledPercent = 2.0;

QString Total(int rows)
{
    return QStringLiteral("记录总数：") + QString::number(rows);
}

// Created without a parent: the button gets one when the layout it is added to is installed on a
// widget.
QPushButton* NamedButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TfrmCltStatCx::TfrmCltStatCx(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmCltStatCx"));
    setWindowTitle(QStringLiteral("资产统计分析图表"));
    resize(900, 600);
    setSizeGripEnabled(true);

    Label1 = new QLabel(Heading);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = Label1->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    headingFont.setBold(true);
    Label1->setFont(headingFont);
    Button1 = NamedButton("Button1", QStringLiteral("打印"));
    auto* top = new QHBoxLayout;
    top->addWidget(Label1, 1, Qt::AlignCenter);
    top->addWidget(Button1);

    auto* choices = new QGroupBox(QStringLiteral("统计方式"));
    choices->setObjectName(QStringLiteral("TabSheet3"));
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // A month typed over the field replaces it.
    dtpDate = new MonthEdit;
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(false);
    dtpDate->setDateRange(QDate(1901, 1, 1), QDate(9999, 12, 28));
    CheckBox1 = new QCheckBox(QStringLiteral("包含已报废"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btnCX = NamedButton("btnCX", QStringLiteral("查询"));
    btnDY = NamedButton("btnDY", QStringLiteral("打印"));
    btnPicture = NamedButton("btnPicture", QStringLiteral("保存图片"));
    auto* month = new QHBoxLayout;
    month->addWidget(new QLabel(QStringLiteral("月    份：")));
    month->addWidget(dtpDate, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCX);
    buttons->addWidget(btnDY);
    auto* left = new QVBoxLayout(choices);
    left->addWidget(ListBox1, 1);
    left->addLayout(month);
    left->addWidget(CheckBox1);
    left->addLayout(buttons);
    left->addWidget(btnPicture);
    choices->setFixedWidth(190);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    DBGridEh1 = new DataGrid(TabSheet1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // With sorting off, the rows stay in the order the run delivered them, which is also the order
    // of the slices.
    DBGridEh1->setHeadingSort(DataGrid::HeadingSort::Off);
    auto* listPage = new QVBoxLayout(TabSheet1);
    listPage->setContentsMargins(2, 2, 2, 2);
    listPage->addWidget(DBGridEh1);
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("固定资产统计分析"));
    QFont titleFont = m_chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->legend()->setAlignment(Qt::AlignRight);
    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setPieSize(0.6);
    // The chart takes ownership of the series, and the view below takes ownership of the chart, so
    // neither is deleted by hand.
    m_chart->addSeries(Series1);
    DBChart1 = new QChartView(m_chart, TabSheet2);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    auto* chartPage = new QVBoxLayout(TabSheet2);
    chartPage->setContentsMargins(2, 2, 2, 2);
    chartPage->addWidget(DBChart1);
    PageControl1->addTab(TabSheet1, QStringLiteral("  列表显示  "));
    PageControl1->addTab(TabSheet2, QStringLiteral("  图解显示  "));

    N1 = new QAction(QStringLiteral("显示字段列表"), DBGridEh1->view());
    N1->setObjectName(QStringLiteral("N1"));
    N2 = new QAction(QStringLiteral("保存当前设置"), DBGridEh1->view());
    N2->setObjectName(QStringLiteral("N2"));
    DBGridEh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridEh1->view()->addAction(N1);
    DBGridEh1->view()->addAction(N2);

    // Four widths make four panels, addressed by position elsewhere: 1 holds the note of the run,
    // 2 the record count and 3 the product caption.
    StatusBar1 = MakeStatusPanels(this, {120, 240, 120, 50}, 3, &StatusPanels);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* body = new QHBoxLayout;
    body->addWidget(choices);
    body->addWidget(PageControl1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);

    connect(btnCX, &QPushButton::clicked, this, &TfrmCltStatCx::btnCXClick);
    // A click on the row that is already current also comes through here, so it repeats the query,
    // for example after the month was changed.
    connect(ListBox1, &QListWidget::itemClicked, this, &TfrmCltStatCx::ListBox1Click);
    // Moving through the choices with the arrow keys groups by each as a click does.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        // A mouse press changes the row while the button is still down, and itemClicked follows.
        // Skipping the change then keeps one click from running the computation twice. Before the
        // first showing nothing is computed either.
        if (m_shown && !ListBox1->signalsBlocked() && QApplication::mouseButtons() == Qt::NoButton)
            ListBox1Click();
    });
    connect(btnDY, &QPushButton::clicked, this, &TfrmCltStatCx::btnDYClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmCltStatCx::Button1Click);
    connect(btnPicture, &QPushButton::clicked, this, &TfrmCltStatCx::btnPictureClick);
    connect(N1, &QAction::triggered, this, &TfrmCltStatCx::N1Click);
    connect(N2, &QAction::triggered, this, &TfrmCltStatCx::N2Click);
}

TfrmCltStatCx::~TfrmCltStatCx() = default;

void TfrmCltStatCx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The choices and the month are set up at the first showing only; a window hidden and shown
    // again keeps what was chosen.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmCltStatCx::FormShow()
{
    QStringList captions;
    DepreciationGroups::captions(m_dm, &captions);
    // m_shown is already true at this point, so without the blocker selecting the first row would
    // start a computation while the window opens.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(captions);
    if (!captions.isEmpty())
        ListBox1->setCurrentRow(0);
    dtpDate->setDate(QDate::currentDate());
    // The stored layout has to come first: applyFormats() works on the columns it brings, and
    // formats set earlier would be lost under it.
    LoadGridLayout(m_dm, DBGridEh1, LayoutName);
    applyFormats();
    // Nothing has been computed in this window yet.
    StatusPanels[2]->setText(Total(0));
    StatusPanels[3]->setText(Product::StatusCaption() + QStringLiteral(" "));
    enableResultCommands(false);
}

void TfrmCltStatCx::applyFormats()
{
    const OperState& oper = CurOper();
    // The format member refers to the operator's string instead of copying it, which is fine as
    // long as the table stays local to this function.
    struct Format
    {
        const char* field;
        const QString& format;
        bool summed;
    };
    // Every column that adds up shows its sum, also under a layout saved without it (the first
    // layouts showed none under the quantity and the accumulated depreciation); a sum of rates
    // means nothing.
    const Format formats[]
        = {{"F_amount", oper.AmountFormat, true}, {"F_OriginValue", oper.TotalFormat, true},
            {"F_endValue", oper.TotalFormat, true}, {"F_leijiZJ", oper.TotalFormat, true},
            {"F_endZJ", oper.TotalFormat, true}, {"F_rate", oper.AmountFormat, false}};
    for (const Format& f : formats) {
        const int i = DBGridEh1->columnIndex(QLatin1String(f.field));
        // A column that is not in the grid is passed over, so a layout need not contain all six.
        if (i < 0)
            continue;
        GridColumn c = DBGridEh1->column(i);
        c.displayFormat = f.format;
        // Fills in a missing footer and nothing more: a footer of another kind from the saved
        // layout stays, and the rate column's footer is left as it is.
        if (f.summed && c.footerKind == FooterKind::None)
            c.footerKind = FooterKind::Sum;
        DBGridEh1->setColumn(i, c);
    }
}

void TfrmCltStatCx::enableResultCommands(bool enabled)
{
    // The report needs a runner as well as rows, while the picture needs just the chart.
    Button1->setEnabled(enabled && ReportRunner::instance());
    btnPicture->setEnabled(enabled);
}

void TfrmCltStatCx::btnCXClick()
{
    query();
}

void TfrmCltStatCx::ListBox1Click()
{
    query();
}

// The month and the check box are read here and nowhere trigger a query themselves, so a change to
// either shows after the next one. The early returns leave the previous table and chart in place.
void TfrmCltStatCx::query()
{
    const int position = ListBox1->currentRow();
    if (position < 0)
        return; // no statistics choices: nothing to group by
    const QString caption = ListBox1->currentItem()->text();
    const QDate month = dtpDate->date();
    const DepreciationScope scope = DepreciationGroups::scope(CurOper(), CheckBox1->isChecked());
    // The column is found by position, not by caption. The list must therefore keep the order in
    // which DepreciationGroups gave the captions; sorting it would group by the wrong attribute.
    const QString column = DepreciationGroups::columnOf(position);
    if (column.isEmpty())
        return; // a choice beyond the attributes the statistics can group by
    QString note;
    // The lambda refers to local variables, which is possible because Run hands back the finished
    // rows before this function goes on. A null pointer stands for a run that failed or was
    // cancelled.
    std::unique_ptr<RowSource> groups = DepreciationProgress::Run(
        this,
        [&](DepreciationRun& run, const DepreciationRun::Progress& progress, QString* error) {
            return run.runGroups(m_dm, scope, column, month.year(), month.month(), progress, error);
        },
        &note);
    StatusPanels[1]->setText(note);

    const int name = DBGridEh1->columnIndex(QStringLiteral("F_name"));
    // The first choice's text becomes the heading of the group names, so the table says what it is
    // grouped by. A layout without that column is left alone.
    if (name >= 0) {
        GridColumn c = DBGridEh1->column(name);
        c.caption = caption;
        DBGridEh1->setColumn(name, c);
    }
    if (!groups) {
        // A failed or cancelled run shows nothing rather than the groups of an earlier one.
        DBGridEh1->close();
        Series1->clear();
        enableResultCommands(false);
        StatusPanels[2]->setText(Total(0));
        return;
    }
    // The chart is filled and the count taken before openRows(), because the move gives the rows
    // to the grid and leaves this pointer empty.
    fillChart(*groups, caption);
    const int count = groups->count();
    DBGridEh1->openRows(std::move(groups));
    // With no groups the chart still shows the earlier pie; switching the commands off keeps that
    // pie from being saved as a picture of this query.
    enableResultCommands(count > 0);
    StatusPanels[2]->setText(Total(count));
}

void TfrmCltStatCx::fillChart(RowSource& groups, const QString& caption)
{
    if (groups.count() == 0)
        return; // the chart keeps what it showed
    const int name = groups.fieldIndex(QStringLiteral("F_name"));
    const int accumulated = groups.fieldIndex(QStringLiteral("F_leijiZJ"));
    // The total needs a pass of its own, since each label states a share of it. Sums of 300, 100
    // and -50 give a total of 400 and shares of 75.0, 25.0 and 0.0 %.
    double total = 0;
    for (int r = 0; r < groups.count(); ++r)
        total += qMax(0.0, SqlValue::toDouble(groups.value(r, accumulated)));
    Series1->clear();
    for (int r = 0; r < groups.count(); ++r) {
        // A negative sum has no place in a pie; it shows as an empty slice.
        const double value = qMax(0.0, SqlValue::toDouble(groups.value(r, accumulated)));
        // When no sum is above zero, each share is 0 and the division by zero is avoided.
        const double percent = total > 0 ? value / total * 100 : 0;
        QPieSlice* slice = Series1->append(groups.value(r, name).toString(), value);
        // Both values go into one arg() call, so a group name that itself contains "%2" is not
        // filled in again. Trimming removes the leading space of a nameless group: " 12.5%"
        // becomes "12.5%".
        slice->setLabel(
            QStringLiteral("%1 %2%").arg(slice->label(), QString::number(percent, 'f', 1)).trimmed());
        // There are 16 colours, so the slice at r = 16 starts again with the first.
        slice->setColor(SliceColors[r % int(std::size(SliceColors))]);
        // Slivers would write their labels over each other; the legend names every slice.
        slice->setLabelVisible(percent >= MinLabelledPercent);
    }
    m_chart->setTitle(caption + QStringLiteral("/固定资产统计分析图"));
}

void TfrmCltStatCx::btnDYClick()
{
    // The chart page prints the chart template: the grouped table and its pie, with the grouping
    // chosen here as the first column's caption and in the titles.
    if (PageControl1->currentWidget() == TabSheet2) {
        runReport(QStringLiteral("frcltstatcx"));
        return;
    }
    // On the list page the grid itself is printed, as its columns stand on the screen.
    PrintGrid(DBGridEh1, Heading, 1, QStringLiteral("date"), QString());
}

// Shared by both report buttons, which differ in the template alone. The month is copied into the
// lambda, while the company name is looked up when the report asks for it. Names it does not know
// get an invalid QVariant.
void TfrmCltStatCx::runReport(const QString& templateName)
{
    ReportRunner* runner = ReportRunner::instance();
    if (!runner || DBGridEh1->rowCount() == 0)
        return;
    const QString caption = ListBox1->currentItem() ? ListBox1->currentItem()->text() : QString();
    const QDate month = dtpDate->date();
    runner->previewWithTexts(templateName, DBGridEh1,
        [month](const QString& name) -> QVariant {
            if (name == QLatin1String("sCurKHname"))
                return CurOper().CompanyName;
            if (name == QLatin1String("memoDate"))
                return month.toString(QStringLiteral("yyyy年MM月"));
            return {};
        },
        {{QStringLiteral("Memo1"), m_chart->title()}, {QStringLiteral("Memo2"), caption},
            {QStringLiteral("Chart1"), m_chart->title()}});
}

// Lays the live chart out at the wanted size, renders it and puts the old size back, so the
// picture does not depend on how large the window is. The method is const, yet the chart does
// change for the duration of the call.
QImage TfrmCltStatCx::chartImage(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the background must be filled before anything is
    // drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF before = m_chart->size();
    m_chart->resize(size);
    // The source area begins at the chart's own position and is as large as the target, so 1000 by
    // 700 scene units become 1000 by 700 pixels without scaling.
    m_chart->scene()->render(&painter, QRectF(QPointF(0, 0), size), QRectF(m_chart->pos(), QSizeF(size)));
    m_chart->resize(before);
    return image;
}

void TfrmCltStatCx::btnPictureClick()
{
    QString path = HostServices::instance().chooseSaveFile(QStringLiteral("保存图片"),
        m_chart->title() + QStringLiteral(".png"), QStringLiteral("PNG图片 (*.png)"));
    // An empty path means no file was chosen, and nothing is written.
    if (path.isEmpty())
        return;
    // The data is always PNG, so the name must say so: "a.jpg" becomes "a.jpg.png", while "A.PNG"
    // is kept because case is ignored.
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".png");
    if (!chartImage(ChartPage).save(path, "PNG"))
        ShowMess(QStringLiteral("图片保存失败：") + path, MessError);
}

// Uses its own template whichever page is in front, unlike btnDYClick(), which goes by the current
// page.
void TfrmCltStatCx::Button1Click()
{
    runReport(QStringLiteral("frStatFx"));
}

void TfrmCltStatCx::N1Click()
{
    ChooseGridColumns(DBGridEh1);
}

void TfrmCltStatCx::N2Click()
{
    AskSaveGridLayout(m_dm, DBGridEh1, LayoutName);
}
