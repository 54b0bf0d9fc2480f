/*
 * Edits a report template in a modal window. Canvas and property panel work on the one
 * TemplateEditor held here, and a change in it comes back through its handler to changed(), which
 * refreshes canvas, panel, actions, status line and title. A new selection takes the shorter way
 * through selectionChanged(). The tools read their target from the canvas (current band,
 * selection, clicked point) and hand the result to the editor. Saving goes through m_file, and
 * closing passes through done(), which may keep the window open.
 */
#include "TfrmReportDesigner.h"

#include "Barcode.h"
#include "DataSource.h"

#include "DataSource.h"
#include "DesignCanvas.h"
#include "DesignDataTree.h"
#include "DesignPropertyPanel.h"
#include "HostServices.h"
#include "TemplateXml.h"
#include "TfrmReportPreview.h"
#include "ToolBarAction.h"
#include "WidgetHostServices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Offered in the zoom box in this order; buildToolBar() preselects index 2, which is 1.0, so a
// step added before it must move that index too.
const std::array<double, 7> Zooms = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};

const ReportBand::Kind InsertableBands[] = {ReportBand::Kind::ReportTitle, ReportBand::Kind::PageHeader,
    ReportBand::Kind::ColumnHeader, ReportBand::Kind::GroupHeader, ReportBand::Kind::MasterData,
    ReportBand::Kind::DetailHeader, ReportBand::Kind::DetailData, ReportBand::Kind::GroupFooter,
    ReportBand::Kind::ColumnFooter, ReportBand::Kind::ReportSummary, ReportBand::Kind::PageFooter};

} // namespace

// The widgets must exist before the changed handler is set, because changed() uses the canvas, the
// panel and the actions. The folder is the absolute one of the template's path and serves the
// canvas and the preview.
TfrmReportDesigner::TfrmReportDesigner(
    const ReportTemplate& report, const ReportJob& job, const QString& path, QWidget* parent)
    : QDialog(parent)
    , m_editor(report)
    , m_job(job)
    , m_file(path)
    , m_folder(QFileInfo(path).absolutePath())
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildUi();
    m_editor.setChangedHandler([this] { changed(); });
    // The editor already holds the report, so no change will announce it: this first call fills
    // the panel, the title and the action states.
    changed();
    DispFormPos(this, 0);
}

TfrmReportDesigner::~TfrmReportDesigner()
{
    // The handler captures this and reaches child widgets; taking it away first keeps a late call
    // from the editor out of a window that is being torn down.
    m_editor.setChangedHandler({});
}

void TfrmReportDesigner::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The canvas comes first because the panel is built with it. Canvas, tree and panel start
    // without a parent; the scroll area and the splitter take ownership below.
    m_canvas = new DesignCanvas(&m_editor);
    m_canvas->setFolder(m_folder);
    m_tree = new DesignDataTree;
    m_panel = new DesignPropertyPanel(&m_editor, m_canvas);
    layout->addWidget(buildToolBar());

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_canvas);
    m_scroll->setBackgroundRole(QPalette::Dark);
    split->addWidget(m_scroll);
    split->addWidget(m_panel);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({200, 700, 300});
    layout->addWidget(split, 1);
    m_status = new QLabel;
    m_status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_status);

    QStringList variables = m_editor.report().variables;
    m_tree->fill(m_job.sources, variables);
    // QHash gives its keys in no fixed order; sorting keeps the list in the panel steady.
    QStringList sources = m_job.sources.keys();
    sources.sort();
    m_panel->setSourceNames(sources);

    connect(m_canvas, &DesignCanvas::selectionChanged, this, &TfrmReportDesigner::selectionChanged);
    connect(m_canvas, &DesignCanvas::refused, this, &TfrmReportDesigner::showRefusal);
    // setCurrentIndex() does not emit activated(), so zoomChosen() is called by hand. The index is
    // held inside the list: at index 6 (300%) a step of +1 stays at 6.
    connect(m_canvas, &DesignCanvas::zoomStep, this, [this](int steps) {
        const int index = qBound(0, m_zoomBox->currentIndex() + steps, m_zoomBox->count() - 1);
        m_zoomBox->setCurrentIndex(index);
        zoomChosen(index);
    });
    connect(m_panel, &DesignPropertyPanel::refused, this, &TfrmReportDesigner::showRefusal);
    connect(m_tree, &DesignDataTree::chosen, this, [this](const QString& expression) {
        const int band = m_canvas->currentBand();
        if (band < 0) {
            insert(Tool::Field);
            return;
        }
        // Spreads the fields over eight places at the top of the band, 50 units apart: with n = 10
        // the field lands at x = 100, with n = 8 it starts again at 0.
        const int n = m_editor.report().bands[band].elements.size();
        m_canvas->dropExpression(band, QPoint(50 * (n % 8), 0), expression);
    });
    resize(1200, 800);
}

// Stores the actions that updateActions() switches on and off, so it must run before the first
// changed(). The slots read the canvas and the editor when triggered, not while the bar is built.
QToolBar* TfrmReportDesigner::buildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = AddToolBarAction(bar, text, key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("保存"), QKeySequence::Save, [this] { save(); });
    add(QStringLiteral("另存为"), QKeySequence(), [this] { saveAs(); });
    add(QStringLiteral("预览"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { preview(); });
    bar->addSeparator();
    m_undo = add(QStringLiteral("撤销"), QKeySequence::Undo, [this] { m_editor.undo(); });
    m_redo = add(QStringLiteral("重做"), QKeySequence::Redo, [this] { m_editor.redo(); });
    bar->addSeparator();
    m_cut = add(QStringLiteral("剪切"), QKeySequence::Cut, [this] { cutSelection(); });
    m_copy = add(QStringLiteral("复制"), QKeySequence::Copy, [this] { copySelection(); });
    add(QStringLiteral("粘贴"), QKeySequence::Paste, [this] { paste(); });
    m_delete = add(QStringLiteral("删除"), QKeySequence::Delete, [this] { deleteSelection(); });
    bar->addSeparator();

    auto menuButton = [&](const QString& text, QMenu* menu) {
        auto* button = new QToolButton(bar);
        button->setText(text);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        bar->addWidget(button);
    };
    auto* insertMenu = new QMenu(this);
    const QList<QPair<QString, Tool>> tools = {{QStringLiteral("文本"), Tool::Text},
        {QStringLiteral("字段"), Tool::Field}, {QStringLiteral("直线"), Tool::Line},
        {QStringLiteral("矩形"), Tool::Rect}, {QStringLiteral("图片"), Tool::Picture},
        {QStringLiteral("条形码"), Tool::Barcode}, {QStringLiteral("二维码"), Tool::QrCode},
        {QStringLiteral("复选框"), Tool::Check}, {QStringLiteral("页码（第n页 共m页）"), Tool::PageNumbers},
        {QStringLiteral("打印日期"), Tool::PrintDate}};
    for (const auto& t : tools) {
        // Copied out of the list because the slot runs long after tools and t are gone; the lambda
        // must hold its own value.
        const Tool tool = t.second;
        connect(insertMenu->addAction(t.first), &QAction::triggered, this, [this, tool] { insert(tool); });
    }
    menuButton(QStringLiteral("插入对象"), insertMenu);

    auto* bandMenu = new QMenu(this);
    for (ReportBand::Kind kind : InsertableBands)
        connect(bandMenu->addAction(TemplateEditor::bandCaption(kind)), &QAction::triggered, this,
            [this, kind] { insertBand(kind); });
    bandMenu->addSeparator();
    m_removeBand = bandMenu->addAction(QStringLiteral("删除当前带区"));
    connect(m_removeBand, &QAction::triggered, this, [this] { removeBand(); });
    menuButton(QStringLiteral("带区"), bandMenu);

    auto* alignMenu = new QMenu(this);
    using A = TemplateEditor::Align;
    using S = TemplateEditor::SameSize;
    const QList<QPair<QString, A>> aligns
        = {{QStringLiteral("左对齐"), A::Left}, {QStringLiteral("右对齐"), A::Right},
            {QStringLiteral("顶端对齐"), A::Top}, {QStringLiteral("底端对齐"), A::Bottom},
            {QStringLiteral("水平居中"), A::HCenter}, {QStringLiteral("垂直居中"), A::VCenter}};
    for (const auto& a : aligns) {
        const A how = a.second;
        QAction* act = alignMenu->addAction(a.first);
        // Aligning needs objects to compare, so updateActions() enables these entries from two
        // selected objects on; the size entries below join the same list.
        m_needTwo.append(act);
        connect(act, &QAction::triggered, this, [this, how] {
            if (!m_editor.align(m_canvas->selection(), how))
                showRefusal(m_editor.lastError());
        });
    }
    alignMenu->addSeparator();
    const QList<QPair<QString, S>> sizes = {{QStringLiteral("相同宽度"), S::Width},
        {QStringLiteral("相同高度"), S::Height}, {QStringLiteral("相同大小"), S::Both}};
    for (const auto& s : sizes) {
        const S how = s.second;
        QAction* act = alignMenu->addAction(s.first);
        m_needTwo.append(act);
        connect(act, &QAction::triggered, this, [this, how] {
            if (!m_editor.sameSize(m_canvas->selection(), how))
                showRefusal(m_editor.lastError());
        });
    }
    menuButton(QStringLiteral("对齐"), alignMenu);
    bar->addSeparator();

    QAction* grid = bar->addAction(QStringLiteral("网格对齐"));
    grid->setCheckable(true);
    // Checked before the connection is made, so this first state is not sent to the canvas.
    grid->setChecked(true);
    connect(grid, &QAction::toggled, this, [this](bool on) {
        m_canvas->setSnapToGrid(on);
        m_canvas->update();
    });
    m_zoomBox = new QComboBox(bar);
    for (double z : Zooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::activated, this, &TfrmReportDesigner::zoomChosen);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    // reject() ends in done(), so closing from the bar asks about unsaved changes too.
    add(QStringLiteral("关闭"), QKeySequence(), [this] { reject(); });
    return bar;
}

void TfrmReportDesigner::zoomChosen(int index)
{
    m_canvas->setZoom(m_zoomBox->itemData(index).toDouble());
}

void TfrmReportDesigner::changed()
{
    m_canvas->templateChanged();
    m_panel->refresh();
    updateActions();
    updateTitle();
}

void TfrmReportDesigner::selectionChanged()
{
    m_panel->refresh();
    updateActions();
}

void TfrmReportDesigner::updateTitle()
{
    const QString name = QFileInfo(m_file.path()).completeBaseName();
    setWindowTitle(QStringLiteral("报表设计器 - %1%2")
                       .arg(name, m_editor.isModified() ? QStringLiteral(" *") : QString()));
}

// Works the states out afresh from the editor and the canvas. The selection must refer to existing
// elements, because the first one is dereferenced for the status line.
void TfrmReportDesigner::updateActions()
{
    m_undo->setEnabled(m_editor.canUndo());
    m_undo->setText(
        m_editor.canUndo() ? QStringLiteral("撤销%1").arg(m_editor.undoText()) : QStringLiteral("撤销"));
    m_redo->setEnabled(m_editor.canRedo());
    const bool any = !m_canvas->selection().isEmpty();
    m_cut->setEnabled(any);
    m_copy->setEnabled(any);
    // Delete is enabled for a band without selected objects too, because deleteSelection() then
    // removes the band.
    m_delete->setEnabled(any || m_canvas->currentBand() >= 0);
    m_removeBand->setEnabled(m_canvas->currentBand() >= 0);
    for (QAction* a : m_needTwo)
        a->setEnabled(m_canvas->selection().size() > 1);
    QString status = QDir::toNativeSeparators(m_file.path());
    if (any) {
        const ReportElement* e = m_editor.element(m_canvas->selection().first());
        // Geometry is kept in tenths of a millimetre: x = 125 is shown as 12.5.
        status += QStringLiteral("    %1：左 %2 上 %3 宽 %4 高 %5 毫米")
                      .arg(e->name)
                      .arg(e->geometry.x() / 10.0)
                      .arg(e->geometry.y() / 10.0)
                      .arg(e->geometry.width() / 10.0)
                      .arg(e->geometry.height() / 10.0);
        if (e->kind == ReportElement::Kind::Barcode) {
            const QString warning = barcodeWarning(*e);
            if (!warning.isEmpty())
                status += QStringLiteral("    ") + warning;
        }
    }
    m_status->setText(status);
}

QString TfrmReportDesigner::statusText() const
{
    return m_status->text();
}

// Runs whenever the status line is refreshed with a bar code selected first, so the result is kept
// under content and symbology, and rows are read again when one of them differs. A scan moves the
// shared source's cursor and does not put it back.
QString TfrmReportDesigner::barcodeWarning(const ReportElement& e)
{
    const QString key = e.content + QLatin1Char('|') + e.symbology;
    if (key == m_checkedBarcode)
        return m_barcodeWarning;
    m_checkedBarcode = key;
    // Cleared before the early returns, so that a later hit in the cache gives the same empty
    // answer.
    m_barcodeWarning.clear();
    // A field of a source ("frxDM.F_useDept"): its first rows show what the labels will hold.
    static const QRegularExpression fieldRef(QStringLiteral("^\\[?\\s*(\\w+)\\.(\\w+)\\s*\\]?$"));
    // "[frxDM.F_useDept]" yields "frxDM" and "F_useDept"; a longer expression such as "[a.b]+1"
    // does not match and is not checked.
    const QRegularExpressionMatch m = fieldRef.match(e.content.trimmed());
    if (!m.hasMatch())
        return {};
    // Source names are compared without regard to case, which a QHash lookup cannot do, hence the
    // walk over the entries.
    DataSource* rows = nullptr;
    for (auto it = m_job.sources.cbegin(); it != m_job.sources.cend(); ++it)
        if (it.key().compare(m.captured(1), Qt::CaseInsensitive) == 0)
            rows = it.value();
    const int field = rows ? rows->fieldIndex(m.captured(2)) : -1;
    if (field < 0)
        return {};
    constexpr int RowsLooked = 500;
    int n = 0;
    for (bool has = rows->first(); has && n < RowsLooked; has = rows->next(), ++n) {
        const QString text = rows->value(field).toString();
        // Empty values are passed over; the first value that the symbology refuses ends the search
        // and supplies the text.
        if (!text.isEmpty() && !Barcode::encodable(e.symbology, text)) {
            m_barcodeWarning = QStringLiteral("注意：") + Barcode::refusal(e.name, e.symbology, text);
            break;
        }
    }
    return m_barcodeWarning;
}

void TfrmReportDesigner::showRefusal(const QString& why)
{
    if (!why.isEmpty())
        ShowMess(why, MessWarning);
}

// Returns the expression without adding brackets: the field tool puts them on itself, while bar
// codes and check boxes use it as it is.
QString TfrmReportDesigner::chosenField() const
{
    const QString chosen = DesignDataTree::expressionOf(m_tree->currentItem());
    if (!chosen.isEmpty())
        return chosen;
    const DataSource* rows = m_job.sources.value(QStringLiteral("frxDM"));
    if (rows && !rows->fieldNames().isEmpty())
        return DesignDataTree::fieldExpression(QStringLiteral("frxDM"), rows->fieldNames().first());
    return {};
}

// Finds or makes the band, fills in kind, content and geometry for the tool, then lets the editor
// insert the object. When no band can be made, the reason is shown and an empty reference
// returned.
ElementRef TfrmReportDesigner::insert(Tool tool)
{
    int band = m_canvas->currentBand();
    if (band < 0) {
        band = m_editor.insertBand(ReportBand::Kind::MasterData);
        if (band < 0) {
            showRefusal(m_editor.lastError());
            return {};
        }
    }
    ReportElement e;
    // Bound after insertBand(), which may move the list of bands; insertElement() may do so again,
    // so target is not used past that call.
    const ReportBand& target = m_editor.report().bands[band];
    int below = 0;
    for (const ReportElement& other : target.elements)
        below = qMax(below, other.geometry.y() + other.geometry.height());
    // A new object goes under the band's content while it fits there, else to the top left,
    // a little further right each time so that new objects do not hide each other.
    // Where the person clicked in the band, kept on the paper and in the band.
    const std::optional<QPoint> clicked
        = m_canvas->chosenBand() == band ? m_canvas->chosenPoint() : std::optional<QPoint>();
    const int bodyWidth = m_editor.report().bodyWidth();
    // Sets the geometry for an object of w by h, trying in turn the clicked point, the row below
    // the content, the first free spot and a place along the top edge.
    auto size = [&](int w, int h) {
        if (clicked) {
            // Pulls the object back inside: with a body of 1900 and w = 400, a click at x = 1700
            // gives 1500. The inner qMax keeps the upper bound from falling below 0 when the
            // object is larger than the body or the band.
            const int x = qBound(0, clicked->x(), qMax(0, bodyWidth - w));
            const int y = qBound(0, clicked->y(), qMax(0, target.height - h));
            e.geometry = QRect(QPoint(x, y), QSize(w, h));
            return;
        }
        // Leaves a gap of at least 10 and rounds up to a multiple of 10: below = 63 gives 80,
        // below = 60 gives 70, and an empty band gives 10.
        const int y = ((below + 10 + 9) / 10) * 10;
        if (y + h <= target.height) {
            e.geometry = QRect(QPoint(0, y), QSize(w, h));
            return;
        }
        // No room under the content: the first free place of the band, row by row, so the new
        // object covers nothing (the title least of all); a full band gets it at the top left.
        auto free = [&](const QRect& r) {
            // The other box is widened by one so that a line of height 0 takes up room as well. An
            // object covering x 0 to 299 therefore blocks a start at 300 beside it, and the next
            // try is 350.
            for (const ReportElement& other : target.elements)
                if (r.intersects(other.geometry.normalized().adjusted(0, 0, 1, 1)))
                    return false;
            return true;
        };
        // Steps of 10 down and 50 across; a line is tested as one unit high so that it can
        // collide.
        for (int top = 0; top + h <= target.height; top += 10)
            for (int left = 0; left + w <= bodyWidth; left += 50)
                if (free(QRect(left, top, w, qMax(1, h)))) {
                    e.geometry = QRect(QPoint(left, top), QSize(w, h));
                    return;
                }
        const int n = target.elements.size();
        e.geometry = QRect(QPoint(50 * (n % 8), 0), QSize(w, h));
    };
    switch (tool) {
    case Tool::Text:
        e.content = QStringLiteral("文本");
        size(400, 60);
        break;
    case Tool::Field: {
        const QString field = chosenField();
        e.content = field.isEmpty() ? QString() : QLatin1Char('[') + field + QLatin1Char(']');
        size(300, 60);
        break;
    }
    case Tool::Line:
        e.kind = ReportElement::Kind::Line;
        size(600, 0);
        break;
    case Tool::Rect:
        e.kind = ReportElement::Kind::Rect;
        size(400, 200);
        break;
    case Tool::Picture:
        e.kind = ReportElement::Kind::Picture;
        e.frame = ReportElement::All;
        size(300, 300);
        break;
    case Tool::Barcode:
        e.kind = ReportElement::Kind::Barcode;
        e.content = chosenField();
        size(600, 150);
        break;
    case Tool::QrCode:
        e.kind = ReportElement::Kind::Barcode;
        e.symbology = QStringLiteral("qr");
        e.content = chosenField();
        size(200, 200);
        break;
    case Tool::Check:
        e.kind = ReportElement::Kind::Check;
        e.content = chosenField();
        size(50, 50);
        break;
    case Tool::PageNumbers:
        e.content = QStringLiteral("第[Page]页 共[TotalPages]页");
        e.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        size(500, 60);
        break;
    case Tool::PrintDate:
        e.content = QStringLiteral("打印日期：[Date]");
        e.format = QStringLiteral("yyyy年MM月dd日");
        size(500, 60);
        break;
    }
    const ElementRef r = m_editor.insertElement(band, e);
    if (r.isValid())
        m_canvas->setSelection({r});
    else
        showRefusal(m_editor.lastError());
    return r;
}

void TfrmReportDesigner::insertBand(ReportBand::Kind kind)
{
    const int band = m_editor.insertBand(kind);
    if (band >= 0)
        m_canvas->setCurrentBand(band);
}

void TfrmReportDesigner::removeBand()
{
    const int band = m_canvas->currentBand();
    if (band < 0)
        return;
    const ReportBand& b = m_editor.report().bands[band];
    if (!b.elements.isEmpty()
        && ShowMess(
               QStringLiteral("带区 %1 中有 %2 个对象，确实要删除吗？").arg(b.name).arg(b.elements.size()),
               MessQuestion)
            != MessYes)
        return;
    // Dropped before the removal, so that a refresh caused by it does not work with the index of a
    // band that is gone. After a refusal no band is current either.
    m_canvas->setCurrentBand(-1);
    if (!m_editor.removeBand(band))
        showRefusal(m_editor.lastError());
}

void TfrmReportDesigner::copySelection()
{
    const QByteArray bytes = m_editor.copy(m_canvas->selection());
    if (bytes.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setData(TemplateEditor::mimeType(), bytes);
    QApplication::clipboard()->setMimeData(data);
}

// The copy must come first: deleting clears the selection it is made from.
void TfrmReportDesigner::cutSelection()
{
    copySelection();
    deleteSelection();
}

void TfrmReportDesigner::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    int band = m_canvas->currentBand();
    if (band < 0)
        band = m_editor.insertBand(ReportBand::Kind::MasterData);
    // A paste lands a little off the copied objects, so both stay visible.
    const QList<ElementRef> placed
        = m_editor.paste(data ? data->data(TemplateEditor::mimeType()) : QByteArray(), band, QPoint(20, 20));
    if (placed.isEmpty())
        showRefusal(m_editor.lastError());
    else
        m_canvas->setSelection(placed);
}

void TfrmReportDesigner::deleteSelection()
{
    if (m_canvas->selection().isEmpty()) {
        removeBand();
        return;
    }
    // Copied before the selection is cleared, and cleared before the removal: updateActions()
    // dereferences the first selected element, so no reference may outlast its element.
    const QList<ElementRef> gone = m_canvas->selection();
    m_canvas->setSelection({});
    if (!m_editor.removeElements(gone))
        showRefusal(m_editor.lastError());
}

bool TfrmReportDesigner::save()
{
    if (m_file.changedOnDisk()
        && ShowMess(QStringLiteral("报表模板 %1 在打开之后已被修改（可能是另一台工作站保存的）。"
                                   "保存将覆盖那些修改，是否仍然保存？")
                        .arg(QDir::toNativeSeparators(m_file.path())),
               MessQuestion)
            != MessYes)
        return false;
    QString error;
    if (!m_file.save(m_editor.report(), &error)) {
        ShowMess(error, MessError);
        return false;
    }
    m_editor.markSaved();
    updateTitle();
    return true;
}

bool TfrmReportDesigner::saveAs()
{
    QString path = HostServices::instance().chooseSaveFile(QStringLiteral("报表模板另存为"), m_file.path(),
        QStringLiteral("报表模板 (*%1)").arg(TemplateXml::extension()));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(TemplateXml::extension(), Qt::CaseInsensitive))
        path += TemplateXml::extension();
    // Choosing the same file again goes through save(), with its check for changes on disk. Both
    // paths are made absolute so that a relative spelling compares equal.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(m_file.path()).absoluteFilePath())
        return save();
    // A separate TemplateFile is written first, and m_file changes over after success; a failed
    // write leaves the window on its old file.
    TemplateFile other(path);
    QString error;
    if (!other.save(m_editor.report(), &error)) {
        ShowMess(error, MessError);
        return false;
    }
    m_file = other;
    m_editor.markSaved();
    updateTitle();
    // The status line names the file, which has just changed.
    updateActions();
    return true;
}

// Works on a copy of the report as edited, saved or not. The design button is hidden, so the
// preview does not open a second designer over this one.
void TfrmReportDesigner::preview()
{
    ReportTemplate report = m_editor.report();
    TfrmReportPreview form(report, m_job, m_folder, this);
    form.setDesignAllowed(false);
    HostServices::instance().runDialog(&form);
}

// False when a wanted save was cancelled or failed. An answer other than yes gives up the changes
// and lets the window close.
bool TfrmReportDesigner::maySave()
{
    if (!m_editor.isModified())
        return true;
    if (ShowMess(QStringLiteral("报表模板已修改，是否保存？"), MessQuestion) != MessYes)
        return true;
    return save();
}

// accept(), reject() and the close button end here, so returning early keeps the window open
// whichever of them was used.
void TfrmReportDesigner::done(int result)
{
    if (!maySave())
        return;
    QDialog::done(result);
}
