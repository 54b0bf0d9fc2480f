/*
 * Shows a report page by page, finds text in it, exports and prints it. The pages come from m_doc,
 * which rebuild() makes anew from the template and the job's sources, variables and texts; a
 * changed template ends there. Pages are laid out on request, so the total is unknown at first: a
 * timer probes one page at a time, collecting the outline, until m_doc runs out of pages. Long
 * operations hold a Busy, which stops that timer because both read the same sources. Page changes
 * go through showPage(), which then refreshes the controls.
 */
#include "TfrmReportPreview.h"

#include "DataSource.h"
#include "HostServices.h"
#include "PagePainter.h"
#include "PrintRenderer.h"
#include "ReportPageView.h"
#include "TemplateFit.h"
#include "TemplateXml.h"
#include "ToolBarAction.h"
#include "WidgetHostServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <climits>

namespace {

// Must stay ascending, as zoomBy() takes the first step beyond the present zoom. The size also
// gives the index of the fit-width entry, which follows these steps in the zoom box.
const std::array<double, 9> ZoomSteps = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// One entry of the export menu. Caption and filter are UTF-8; the extension is Latin-1 without a
// dot, which exportAs() puts in front of it.
struct ExportKind
{
    ReportDocument::Format format;
    const char* caption;
    const char* filter;
    const char* extension;
};

const std::array<ExportKind, 8> ExportKinds = {{
    {ReportDocument::Format::Pdf, "PDF文件", "PDF文件 (*.pdf)", "pdf"},
    {ReportDocument::Format::Png, "PNG图片（每页一个文件）", "PNG图片 (*.png)", "png"},
    {ReportDocument::Format::Jpeg, "JPEG图片（每页一个文件）", "JPEG图片 (*.jpg *.jpeg)", "jpg"},
    {ReportDocument::Format::Bmp, "BMP图片（每页一个文件）", "BMP图片 (*.bmp)", "bmp"},
    {ReportDocument::Format::Html, "HTML网页", "HTML网页 (*.html *.htm)", "html"},
    {ReportDocument::Format::Xlsx, "Excel工作簿", "Excel工作簿 (*.xlsx)", "xlsx"},
    {ReportDocument::Format::Csv, "CSV文件（分号分隔）", "CSV文件 (*.csv)", "csv"},
    {ReportDocument::Format::Text, "文本文件", "文本文件 (*.txt)", "txt"},
}};

// A format without a row falls back to the first one, PDF.
const ExportKind& kindOf(ReportDocument::Format format)
{
    for (const ExportKind& k : ExportKinds)
        if (k.format == format)
            return k;
    return ExportKinds.front();
}

// Long work runs with a wait cursor; the counting in the background pauses meanwhile, since it
// reads the same sources.
class Busy
{
public:
    // Notes whether the counter was running before stopping it, so that a finished count is not
    // started again at the end. Override cursors form a stack, so one Busy may sit inside another.
    explicit Busy(QTimer* counter)
        : m_counter(counter)
        , m_wasActive(counter->isActive())
    {
        m_counter->stop();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy()
    {
        QApplication::restoreOverrideCursor();
        if (m_wasActive)
            m_counter->start();
    }

private:
    QTimer* m_counter;
    bool m_wasActive;
};

} // namespace

// buildUi() must come before rebuild(), which fills the widgets. The count does not start here, as
// the window is not visible yet; showEvent() starts it.
TfrmReportPreview::TfrmReportPreview(
    const ReportTemplate& report, const ReportJob& job, const QString& folder, QWidget* parent)
    : QDialog(parent)
    , m_report(report)
    , m_job(job)
    , m_folder(folder)
    , m_printer(QPrinter::HighResolution)
    , m_counter(new QTimer(this))
{
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_printer.setPageLayout(templateLayout());
    m_printer.setDocName(m_report.name.isEmpty() ? m_job.templateName : m_report.name);
    // An interval of 0 fires once the waiting events are handled, so the window stays responsive
    // between two counted pages.
    m_counter->setInterval(0);
    connect(m_counter, &QTimer::timeout, this, &TfrmReportPreview::countStep);
    buildUi();
    DispFormPos(this, 0);
    rebuild(0);
}

TfrmReportPreview::~TfrmReportPreview() = default;

// Turns tenths of a millimetre into millimetres: 2100 by 2970 becomes 210 by 297. Width and height
// are those of the upright sheet and the orientation turns them, so landscape A4 has the same two
// numbers with the flag set. The fuzzy match takes a size slightly off a standard one as that
// standard size.
QPageLayout TfrmReportPreview::templateLayout() const
{
    const QSizeF paper(m_report.pageWidth / 10.0, m_report.pageHeight / 10.0);
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        m_report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(m_report.marginLeft / 10.0, m_report.marginTop / 10.0, m_report.marginRight / 10.0,
            m_report.marginBottom / 10.0),
        QPageLayout::Millimeter);
}

QToolBar* TfrmReportPreview::buildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = AddToolBarAction(bar, text, key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });

    auto* exportMenu = new QMenu(this);
    for (const ExportKind& k : ExportKinds) {
        QAction* a = exportMenu->addAction(QString::fromUtf8(k.caption));
        const ReportDocument::Format f = k.format;
        connect(a, &QAction::triggered, this, [this, f] { exportAs(f); });
    }
    auto* exportButton = new QToolButton(bar);
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setObjectName(QStringLiteral("tbExport"));
    bar->addWidget(exportButton);
    add(QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { showFindBar(); });
    bar->addSeparator();

    add(QStringLiteral("缩小"), QKeySequence(), [this] { zoomBy(-1); });
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setEditable(true);
    // A typed zoom must not join the list, because zoomChosen() tells the entries after the steps
    // by their position.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    for (double z : ZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    // This entry and the next carry no data, by which zoomChosen() tells them from the steps.
    m_zoomBox->addItem(QStringLiteral("适合宽度"));
    m_zoomBox->addItem(QStringLiteral("整页"));
    m_zoomBox->setMinimumContentsLength(6);
    connect(m_zoomBox, &QComboBox::activated, this, &TfrmReportPreview::zoomChosen);
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, &TfrmReportPreview::zoomTyped);
    bar->addWidget(m_zoomBox);
    add(QStringLiteral("放大"), QKeySequence(), [this] { zoomBy(1); });
    add(QStringLiteral("适合宽度"), QKeySequence(), [this] { fitWidth(); });
    add(QStringLiteral("整页"), QKeySequence(), [this] { wholePage(); });
    bar->addSeparator();

    m_outlineAction = bar->addAction(QStringLiteral("大纲"));
    m_outlineAction->setCheckable(true);
    // m_outline does not exist yet when the bar is built; the slot reads the member when the
    // button is toggled.
    connect(m_outlineAction, &QAction::toggled, this, [this](bool on) { m_outline->setVisible(on); });
    add(QStringLiteral("页面设置"), QKeySequence(), [this] { pageSetup(); });
    bar->addSeparator();

    m_firstAction = add(QStringLiteral("首页"), QKeySequence(), [this] { firstPage(); });
    m_priorAction = add(QStringLiteral("上页"), QKeySequence(), [this] { priorPage(); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setPrefix(QStringLiteral("第 "));
    m_pageBox->setSuffix(QStringLiteral(" 页"));
    // With tracking on, typing 12 would first go to page 1 and then to page 12.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pageBox->setAlignment(Qt::AlignRight);
    // The box counts from 1 and m_current from 0. A value of 0 stands for no page and is ignored.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) {
        if (n >= 1 && n - 1 != m_current)
            showPage(n - 1);
    });
    bar->addWidget(m_pageBox);
    m_pageTotal = new QLabel(bar);
    bar->addWidget(m_pageTotal);
    m_nextAction = add(QStringLiteral("下页"), QKeySequence(), [this] { nextPage(); });
    m_lastAction = add(QStringLiteral("末页"), QKeySequence(), [this] { lastPage(); });
    bar->addSeparator();
    m_designAction = add(QStringLiteral("设计"), QKeySequence(), [this] { design(); });
    add(QStringLiteral("关闭"), QKeySequence(), [this] { reject(); });
    return bar;
}

void TfrmReportPreview::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());

    auto* split = new QSplitter(Qt::Horizontal, this);
    m_outline = new QTreeWidget(split);
    m_outline->setHeaderHidden(true);
    m_outline->setVisible(false);
    connect(m_outline, &QTreeWidget::itemClicked, this, &TfrmReportPreview::outlineClicked);
    connect(m_outline, &QTreeWidget::itemActivated, this, &TfrmReportPreview::outlineClicked);
    m_view = new ReportPageView(split);
    connect(m_view, &ReportPageView::zoomStep, this, &TfrmReportPreview::zoomBy);
    // showPage() puts a new page at its top; going backwards, the view is then moved to the
    // bottom, so that scrolling up reads on from there.
    connect(m_view, &ReportPageView::pageStep, this, [this](int pages) {
        if (pages > 0 && m_nextAction->isEnabled()) {
            nextPage();
        } else if (pages < 0 && m_current > 0) {
            priorPage();
            m_view->scrollToBottom();
        }
    });
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 900});
    layout->addWidget(split, 1);

    m_findBar = new QWidget(this);
    auto* find = new QHBoxLayout(m_findBar);
    find->setContentsMargins(6, 3, 6, 3);
    find->addWidget(new QLabel(QStringLiteral("查找："), m_findBar));
    m_findEdit = new QLineEdit(m_findBar);
    find->addWidget(m_findEdit, 1);
    auto* findNextButton = new QPushButton(QStringLiteral("查找下一个"), m_findBar);
    // Buttons in a QDialog are auto-default and would react to Enter as well, running the search a
    // second time beside returnPressed().
    findNextButton->setAutoDefault(false);
    find->addWidget(findNextButton);
    auto* hide = new QPushButton(QStringLiteral("隐藏"), m_findBar);
    hide->setAutoDefault(false);
    find->addWidget(hide);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { findNext(m_findEdit->text()); });
    connect(findNextButton, &QPushButton::clicked, this, [this] { findNext(m_findEdit->text()); });
    connect(hide, &QPushButton::clicked, this, [this] {
        m_findBar->hide();
        m_view->setHighlight({});
        m_view->setFocus();
    });
    m_findBar->hide();
    layout->addWidget(m_findBar);

    m_status = new QLabel(this);
    m_status->setContentsMargins(6, 2, 6, 2);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    // Reads the zoom from the view and writes it into the zoom box, so both must exist by now.
    updateZoomBox();
}

// Starts over with a new document and shows page keepPage, or the last page if there are fewer
// now; -1 means the first. Probe position, outline and last find belong to the old layout and are
// reset with it.
void TfrmReportPreview::rebuild(int keepPage)
{
    m_counter->stop();
    m_doc = std::make_unique<ReportDocument>(m_report, m_folder);
    for (auto it = m_job.sources.cbegin(); it != m_job.sources.cend(); ++it)
        m_doc->setSource(it.key(), it.value());
    if (m_job.variables)
        m_doc->setVariables(m_job.variables);
    for (auto it = m_job.texts.cbegin(); it != m_job.texts.cend(); ++it)
        m_doc->setText(it.key(), it.value());
    m_probe = 0;
    // clear() deletes the items, so the pointers to them in m_outlineLevels must go at the same
    // time.
    m_outline->clear();
    m_outlineLevels.clear();
    m_foundPage = -1;
    m_foundItem = -1;
    m_view->setPaperSize(m_report.pageSize());
    // Makes showPage() take the page as a new one even if its index is the same as before.
    m_current = -1;
    showPage(qMax(0, keepPage));
    if (isVisible())
        m_counter->start();
}

void TfrmReportPreview::addNotes(const QStringList& notes)
{
    m_templateNotes += notes;
    updateNotes();
}

// Gives -1 until the document knows its count; the texts then leave the total empty, and the next
// page is assumed to exist.
int TfrmReportPreview::pageCount() const
{
    return m_doc->pageCountKnown() ? m_doc->pageCount() : -1;
}

// One step of the background count. m_probe is the next page to ask for, so a page's outline is
// taken once; an empty result means the end was passed and the total is known.
void TfrmReportPreview::countStep()
{
    if (m_doc->isEmpty()) {
        m_counter->stop();
        return;
    }
    std::optional<ReportPage> page = m_doc->page(m_probe);
    if (!page) {
        m_counter->stop();
        showTotal();
    } else {
        takeOutline(*page);
        ++m_probe;
    }
    updatePageControls();
    updateNotes();
}

// Does the rest of the count in one go from where the timer left off, so outline entries already
// taken are not repeated.
void TfrmReportPreview::countPages()
{
    if (m_doc->isEmpty())
        return;
    Busy busy(m_counter);
    while (std::optional<ReportPage> page = m_doc->page(m_probe)) {
        takeOutline(*page);
        ++m_probe;
    }
    m_counter->stop();
    showTotal();
    updatePageControls();
    updateNotes();
}

// Goes straight to the view, because showPage() leaves a page that is already on screen as it is.
void TfrmReportPreview::showTotal()
{
    // The page on screen was laid out before the count was known: its "共 m 页" was empty.
    if (m_current >= 0 && m_view->page())
        m_view->setPage(m_doc->page(m_current));
}

// m_outlineLevels holds the path to the last item, one item per level, so pages must arrive in
// order. With the path A, B, an entry of level 1 becomes a child of A and replaces B in the path;
// an entry of level 5 is limited to 2 and goes under B.
void TfrmReportPreview::takeOutline(const ReportPage& page)
{
    for (const ReportPage::OutlineEntry& e : page.outline) {
        const int level = qMin(e.level, int(m_outlineLevels.size()));
        QTreeWidgetItem* parent = level > 0 ? m_outlineLevels[level - 1] : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outline);
        item->setText(0, e.text);
        item->setToolTip(0, QStringLiteral("第 %1 页").arg(page.number));
        // Page numbers start at 1, the index for showPage() at 0.
        item->setData(0, Qt::UserRole, page.number - 1);
        item->setData(0, Qt::UserRole + 1, e.y);
        m_outlineLevels = m_outlineLevels.mid(0, level);
        m_outlineLevels.append(item);
    }
}

void TfrmReportPreview::outlineClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The page comes first: showing another one scrolls to its top, which would undo a scroll made
    // before.
    showPage(item->data(0, Qt::UserRole).toInt());
    m_view->scrollToY(item->data(0, Qt::UserRole + 1).toInt());
}

// Shows a page by its index from 0. An index past the end gives the last page: 40 in a report of
// 12 pages ends at 11. A page already on screen is left as it is, scroll position included.
void TfrmReportPreview::showPage(int index)
{
    if (m_doc->isEmpty() || index < 0) {
        m_view->setPage(std::nullopt);
        updatePageControls();
        return;
    }
    std::optional<ReportPage> page = m_doc->page(index);
    if (!page && index > 0) {
        // Past the end: the count is known now.
        index = m_doc->pageCount() - 1;
        page = index >= 0 ? m_doc->page(index) : std::nullopt;
    }
    if (!page) {
        m_current = -1;
        m_view->setPage(std::nullopt);
    } else if (index != m_current || !m_view->page()) {
        m_current = index;
        m_view->setPage(std::move(page));
        m_view->scrollToTop();
    }
    updatePageControls();
    updateNotes();
}

void TfrmReportPreview::firstPage()
{
    showPage(0);
}

void TfrmReportPreview::priorPage()
{
    if (m_current > 0)
        showPage(m_current - 1);
}

void TfrmReportPreview::nextPage()
{
    // No upper check is needed: past the end, showPage() falls back to the last page, which is
    // then already on screen.
    if (m_current >= 0)
        showPage(m_current + 1);
}

void TfrmReportPreview::lastPage()
{
    // The last index is known once the remaining pages have been laid out; this completes the
    // outline as well.
    countPages();
    showPage(m_doc->pageCount() - 1);
}

void TfrmReportPreview::updatePageControls()
{
    const int count = pageCount();
    const bool any = m_current >= 0;
    // While the total is unknown a further page is assumed, so the buttons stay enabled.
    const bool more = any && (count < 0 || m_current < count - 1);
    m_firstAction->setEnabled(any && m_current > 0);
    m_priorAction->setEnabled(any && m_current > 0);
    m_nextAction->setEnabled(more);
    m_lastAction->setEnabled(more);
    // Without the block, setRange() and setValue() could emit valueChanged() and call showPage()
    // from inside an update.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setEnabled(any);
    // Set before the value, which would otherwise be clamped to the old range. With the total
    // unknown the upper end is in effect open; showPage() brings a number that is too large back
    // to the last page.
    m_pageBox->setRange(any ? 1 : 0, count > 0 ? count : (any ? INT_MAX / 2 : 0));
    m_pageBox->setValue(m_current + 1);
    m_pageTotal->setText(QStringLiteral(" / 共 %1 页 ")
                             .arg(count >= 0 && !m_doc->isEmpty() ? QString::number(count) : QString()));
}

QString TfrmReportPreview::pageText() const
{
    const int count = pageCount();
    return QStringLiteral("第 %1 页 / 共 %2 页")
        .arg(m_current + 1)
        .arg(count >= 0 && !m_doc->isEmpty() ? QString::number(count) : QString());
}

void TfrmReportPreview::updateNotes()
{
    // Notes from loading the template come before those of the document, which are asked for again
    // after pages are laid out because they may have grown.
    const QStringList notes = m_templateNotes + m_doc->notes();
    m_status->setText(
        notes.isEmpty() ? QString() : QStringLiteral("提示：") + notes.join(QStringLiteral("；")));
    m_status->setVisible(!notes.isEmpty());
}

QString TfrmReportPreview::statusText() const
{
    return m_status->text();
}

double TfrmReportPreview::zoom() const
{
    return m_view->zoom();
}

void TfrmReportPreview::setZoom(double zoom)
{
    m_view->setZoom(zoom);
    updateZoomBox();
}

// Moves one step in the direction of the sign, however large steps is. From a fitted 1.13 it goes
// up to 1.25 or down to 1.0; at 4.0 a step up changes nothing. The margin of 1e-6 keeps a zoom
// that equals a step, apart from rounding, from finding that same step again.
void TfrmReportPreview::zoomBy(int steps)
{
    const double now = zoom();
    double next = now;
    if (steps > 0) {
        for (double z : ZoomSteps)
            if (z > now + 1e-6) {
                next = z;
                break;
            }
    } else if (steps < 0) {
        for (auto it = ZoomSteps.rbegin(); it != ZoomSteps.rend(); ++it)
            if (*it < now - 1e-6) {
                next = *it;
                break;
            }
    }
    setZoom(next);
}

void TfrmReportPreview::fitWidth()
{
    setZoom(m_view->fitWidthZoom());
}

void TfrmReportPreview::wholePage()
{
    setZoom(m_view->wholePageZoom());
}

void TfrmReportPreview::updateZoomBox()
{
    const QSignalBlocker block(m_zoomBox);
    // Shows the zoom in force, so choosing a fit entry leaves its percentage in the box.
    m_zoomBox->setEditText(QStringLiteral("%1%").arg(qRound(zoom() * 100)));
}

void TfrmReportPreview::zoomChosen(int index)
{
    // Indexes 0 to 8 are the steps, 9 is fit width and 10 whole page.
    const QVariant z = m_zoomBox->itemData(index);
    if (z.isValid())
        setZoom(z.toDouble());
    else if (index == int(ZoomSteps.size()))
        fitWidth();
    else
        wholePage();
    m_view->setFocus();
}

void TfrmReportPreview::zoomTyped()
{
    QString text = m_zoomBox->currentText().trimmed();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = text.toDouble(&ok);
    // "150%" and "150" both give 1.5. Text that is not a number, or lies outside 10 to 800, is
    // replaced by the current zoom.
    if (ok && percent >= 10 && percent <= 800)
        setZoom(percent / 100.0);
    else
        updateZoomBox();
}

void TfrmReportPreview::showFindBar()
{
    m_findBar->show();
    m_findEdit->setFocus();
    m_findEdit->selectAll();
}

// A match must lie within one text item; case is ignored. The same text searched again on the page
// of the last hit goes on after that hit; after a page change the search begins at the top of the
// page in view.
bool TfrmReportPreview::findNext(const QString& text)
{
    if (text.isEmpty() || m_current < 0)
        return false;
    int pageIndex = m_current;
    int after = -1;
    if (text.compare(m_foundText, Qt::CaseInsensitive) == 0 && m_foundPage == m_current)
        after = m_foundItem;
    {
        // The enclosing braces end the wait cursor before the message for a failed search opens.
        Busy busy(m_counter);
        // From the current page to the last, then on from the first page up to where the search
        // began, so every page is searched once whichever page it starts on.
        const int startPage = pageIndex;
        const int startAfter = after;
        bool wrapped = false;
        for (;; ++pageIndex, after = -1) {
            if (wrapped && pageIndex > startPage)
                break;
            // A copy, because showPage() may replace the page in the view while the hit still
            // refers to an item of this one.
            std::optional<ReportPage> page = pageIndex == m_current ? m_view->page() : m_doc->page(pageIndex);
            if (!page) {
                if (wrapped || startPage == 0)
                    break;
                wrapped = true;
                // The loop's increment turns -1 into 0, the first page.
                pageIndex = -1;
                continue;
            }
            // Back on the start page, what the first pass covered is left out: with the last hit
            // at item 7 of page index 2, that pass took the items from 8 on, and this one takes 0
            // to 7.
            const int end = wrapped && pageIndex == startPage ? startAfter + 1 : int(page->items.size());
            for (int i = after + 1; i < end; ++i) {
                const PageItem& it = page->items[size_t(i)];
                if (it.kind != PageItem::Kind::Text || !it.text().contains(text, Qt::CaseInsensitive))
                    continue;
                m_foundText = text;
                m_foundPage = pageIndex;
                m_foundItem = i;
                showPage(pageIndex);
                // Comes after showPage(), which puts the page into the view and scrolls to its
                // top.
                m_view->setHighlight(it.rect);
                m_view->ensureVisible(it.rect);
                return true;
            }
        }
    }
    // The next search for the same text begins at the top of the current page again. The search
    // may have reached the end of the report and so made the total known, hence the update of the
    // controls.
    m_foundPage = -1;
    m_foundItem = -1;
    m_view->setHighlight({});
    updatePageControls();
    ShowMess(QStringLiteral("未找到“%1”。").arg(text), MessInfo);
    return false;
}

// The callback shows the progress, handles events so that the cancel button works, and returns
// false to stop the document. Busy keeps countStep() from running inside processEvents(), and the
// window-modal dialog keeps input away from this window.
bool TfrmReportPreview::exportTo(ReportDocument::Format format, const QString& path)
{
    Busy busy(m_counter);
    // A range of 0 to 0 shows a moving bar until the callback is told the page count.
    QProgressDialog progress(QStringLiteral("正在导出..."), QStringLiteral("取消"), 0, 0, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // Otherwise the dialog would reset and hide itself when the value reaches the maximum, before
    // the export has returned.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QString error;
    int pages = 0;
    const bool ok = m_doc->exportTo(
        format, path,
        [&](int done, int count) {
            if (count > 0 && progress.maximum() != count)
                progress.setMaximum(count);
            progress.setValue(done);
            pages = done;
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        },
        &error);
    // Read before close(), since closing a QProgressDialog counts as cancelling it.
    const bool cancelled = progress.wasCanceled();
    progress.close();
    updatePageControls();
    updateNotes();
    if (!ok) {
        if (!cancelled)
            ShowMess(QStringLiteral("报表导出失败：%1").arg(error), MessSystemError);
        return false;
    }
    const bool images = format == ReportDocument::Format::Png || format == ReportDocument::Format::Jpeg
        || format == ReportDocument::Format::Bmp;
    QString text = QStringLiteral("报表已导出到文件 %1").arg(QDir::toNativeSeparators(path));
    if (images && pages > 1)
        text += QStringLiteral("（共 %1 页，每页一个文件）").arg(pages);
    ShowMess(text, MessInfo);
    return true;
}

void TfrmReportPreview::exportAs(ReportDocument::Format format)
{
    if (m_doc->isEmpty()) {
        ShowMess(QStringLiteral("报表没有页可输出"), MessInfo);
        return;
    }
    const ExportKind& kind = kindOf(format);
    const QString extension = QString::fromLatin1(kind.extension);
    const QString name = m_job.templateName.isEmpty() ? QStringLiteral("报表") : m_job.templateName;
    QString path = HostServices::instance().chooseSaveFile(
        QStringLiteral("导出报表"), name + QLatin1Char('.') + extension, QString::fromUtf8(kind.filter));
    if (path.isEmpty())
        return;
    // The chosen entry decides the format; a name without its extension gets it.
    if (ReportDocument::formatOf(path) != format)
        path += QLatin1Char('.') + extension;
    exportTo(format, path);
}

void TfrmReportPreview::print()
{
    if (m_current < 0)
        return;
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    const int count = pageCount();
    // With the total unknown the dialog accepts very large numbers; printPages() cuts the end down
    // to the real count.
    dialog.setMinMax(1, count > 0 ? count : INT_MAX / 2);
    if (HostServices::instance().runDialog(&dialog) != QDialog::Accepted)
        return;
    printPages(&m_printer);
}

// Pages count from 1, and to = 0 stands for the end. With 10 pages, a range of 8 to 20 prints 8 to
// 10, while 12 to 20 leaves from above to and prints nothing.
bool TfrmReportPreview::printPages(QPrinter* printer)
{
    if (m_current < 0)
        return false;
    Busy busy(m_counter);
    int from = 1;
    int to = 0;
    if (printer->printRange() == QPrinter::PageRange) {
        from = qMax(1, printer->fromPage());
        to = printer->toPage();
    } else if (printer->printRange() == QPrinter::CurrentPage) {
        from = to = m_current + 1;
    }
    // Asked of the document itself, since the range cannot be checked without the total, even if
    // the background count is not done.
    const int count = m_doc->pageCount();
    if (to <= 0 || to > count)
        to = count;
    if (from > to)
        return false;
    QProgressDialog progress(QStringLiteral("正在打印..."), QStringLiteral("取消"), 0, to - from + 1, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    PrintRenderer renderer(printer);
    QString error;
    m_doc->setPageRange(from, to);
    const bool ok = m_doc->renderTo(
        renderer, QString(),
        [&](int done, int) {
            progress.setValue(done);
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        },
        &error);
    // The range stays in the document, which exports use as well, so it is put back to the whole
    // report.
    m_doc->setPageRange(1, 0);
    const bool cancelled = progress.wasCanceled();
    progress.close();
    updatePageControls();
    if (!ok && !cancelled)
        ShowMess(error, MessError);
    return ok;
}

void TfrmReportPreview::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    // The dialog leaves its choice in m_printer, from where it is carried over to the template.
    if (HostServices::instance().runDialog(&dialog) == QDialog::Accepted)
        setPageLayout(m_printer.pageLayout());
}

// Works on a copy, so m_report changes after a successful fit and not before. Sizes are rounded to
// tenths of a millimetre: a margin of 12.7 mm becomes 127. m_refit, if set, takes the place of
// FitTemplateToPage().
bool TfrmReportPreview::setPageLayout(const QPageLayout& layout)
{
    if (!layout.isValid())
        return false;
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    ReportTemplate fitted = m_report;
    fitted.pageWidth = qRound(paper.width() * 10);
    fitted.pageHeight = qRound(paper.height() * 10);
    fitted.landscape = layout.orientation() == QPageLayout::Landscape;
    fitted.marginLeft = qRound(margins.left() * 10);
    fitted.marginTop = qRound(margins.top() * 10);
    fitted.marginRight = qRound(margins.right() * 10);
    fitted.marginBottom = qRound(margins.bottom() * 10);
    QString why;
    const bool ok = m_refit ? m_refit(&fitted, &why) : FitTemplateToPage(&fitted, &why);
    if (!ok) {
        // The page setup dialog has already changed the printer, so it is set back to the layout
        // of the unchanged template.
        m_printer.setPageLayout(templateLayout());
        ShowMess(why, MessWarning);
        return false;
    }
    m_report = fitted;
    m_printer.setPageLayout(templateLayout());
    rebuild(m_current);
    return true;
}

void TfrmReportPreview::setDesignAllowed(bool allowed)
{
    m_designAction->setVisible(allowed);
}

void TfrmReportPreview::design()
{
    // The designer reads the same sources for its bar code check and its preview, so the count
    // must not run between its events; rebuild() starts it again.
    m_counter->stop();
    DesignReport(this, m_job);
    // The design may have changed the file: show what it holds now.
    ReportTemplate report;
    QString error;
    QStringList notes;
    // If loading fails, the report already held stays, and the rebuild below uses that.
    if (TemplateXml::load(m_folder, m_job.templateName, &report, &error, &notes)) {
        m_report = report;
        m_templateNotes = notes;
        m_printer.setPageLayout(templateLayout());
    }
    // The design's own preview read the same sources.
    rebuild(m_current);
}

// Gets the keys that the focused child has not used, so Home and End in the find box still move
// its cursor.
void TfrmReportPreview::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        priorPage();
        return;
    case Qt::Key_Home:
        firstPage();
        return;
    case Qt::Key_End:
        lastPage();
        return;
    case Qt::Key_F:
        if (ctrl) {
            showFindBar();
            return;
        }
        break;
    case Qt::Key_P:
        if (ctrl) {
            print();
            return;
        }
        break;
    case Qt::Key_F3:
        // F3 repeats the text of the find box even while the bar is hidden.
        if (!m_findEdit->text().isEmpty())
            findNext(m_findEdit->text());
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

// Counting starts once the window is shown, so it does not hold up the first page. If the count
// was already finished, the next countStep() finds no further page and stops the timer again.
void TfrmReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_view->setFocus();
    if (!m_doc->isEmpty())
        m_counter->start();
}
