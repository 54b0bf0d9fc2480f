/*
 * Leads the operator through an import in four steps: choose a file, pick its sheet and heading
 * row, map headings to table fields, then correct and commit the preview. Data flows from the
 * reader into the sheet, through the mapping into the preview, and from there to the writer; a
 * change at one stage means the later ones are built again. Checking fills one shared result, from
 * which the red cells, the issue list and the decision to commit are all taken. Long work runs on
 * the interface thread between beginWork and endWork, with progress keeping the window alive and
 * passing on the stop request.
 */
#include "TfrmExcelImport.h"
#include "AppPaths.h"

#include "CsvReader.h"
#include "DataServices.h"
#include "HostServices.h"
#include "ImportPreviewModel.h"
#include "ImportWriter.h"
#include "SheetTableModel.h"
#include "SpreadsheetReader.h"
#include "TDLGeditCurList.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// How many refused cells the list shows; the count names them all.
constexpr int kIssuesShown = 2000;

QLabel* label(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

// Buttons in a dialog are auto-default in Qt, so Enter in a field could press one; turning that
// off means a step is taken only on purpose.
QPushButton* button(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString TfrmExcelImport::sampleFileName()
{
    return AppPaths::current().importSample();
}

// Builds all four pages once; they are filled later as the steps are reached. The date is taken
// here and handed to the writer at the end, so an import that runs past midnight keeps the day on
// which the dialog was made.
TfrmExcelImport::TfrmExcelImport(DataServices& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("frmExcelImport"));
    setWindowTitle(QStringLiteral("Excel 数据导入"));
    resize(860, 600);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page 1: preparation.
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto* welcome = label(QStringLiteral("欢迎使用Quorvex数据导入向导"));
    QFont big = welcome->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    welcome->setFont(big);
    edtSamplePath = new QLineEdit(sampleFileName());
    edtSamplePath->setObjectName(QStringLiteral("edtSamplePath"));
    edtSamplePath->setReadOnly(true);
    Button1 = button("Button1", QStringLiteral("打开"));
    edtXlsFileName = new QLineEdit;
    edtXlsFileName->setObjectName(QStringLiteral("edtXlsFileName"));
    Button2 = button("Button2", QStringLiteral("打开"));
    auto* grid1 = new QGridLayout(page1);
    grid1->addWidget(welcome, 0, 0, 1, 2);
    grid1->addWidget(label(QStringLiteral("您可以参考以下模版来制做导入源文件")), 1, 0, 1, 2);
    grid1->addWidget(edtSamplePath, 2, 0);
    grid1->addWidget(Button1, 2, 1);
    grid1->addWidget(label(QStringLiteral("请选择要导入的Excel源文件")), 3, 0, 1, 2);
    grid1->addWidget(edtXlsFileName, 4, 0);
    grid1->addWidget(Button2, 4, 1);
    grid1->addWidget(label(QStringLiteral("可以导入 .xlsx、.xls 和 .csv 文件。")), 5, 0, 1, 2);
    grid1->setRowStretch(6, 1);

    // Page 2: the source sheet.
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet2"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    edtHeadingRow = new QSpinBox;
    edtHeadingRow->setObjectName(QStringLiteral("edtHeadingRow"));
    // Only row 1 can be named until a sheet is loaded and ComboBox1Change widens the range.
    edtHeadingRow->setRange(1, 1);
    m_sheetModel = new SheetTableModel(this);
    DBGridEh1 = new QTableView;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_sheetModel);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setDefaultSectionSize(75);
    lblEncoding = label(QStringLiteral("文件编码："));
    cbbEncoding = new QComboBox;
    cbbEncoding->setObjectName(QStringLiteral("cbbEncoding"));
    // The encoding's number is kept as item data, which lets ComboBox1Change find the entry to
    // show and EncodingChange turn the choice back into an encoding.
    for (CsvEncoding e : {CsvEncoding::Utf8, CsvEncoding::Gb18030})
        cbbEncoding->addItem(CsvReader::encodingName(e), int(e));
    lblSourceNote = label(QStringLiteral("以上是要导入的数据，请检查是否有误！"));
    auto* top2 = new QHBoxLayout;
    top2->addWidget(new QLabel(QStringLiteral("请选择一个表名：")));
    top2->addWidget(ComboBox1, 1);
    top2->addSpacing(20);
    top2->addWidget(new QLabel(QStringLiteral("标题行（第几行）：")));
    top2->addWidget(edtHeadingRow);
    top2->addSpacing(20);
    top2->addWidget(lblEncoding);
    top2->addWidget(cbbEncoding);
    auto* box2 = new QVBoxLayout(page2);
    box2->addLayout(top2);
    box2->addWidget(DBGridEh1, 1);
    box2->addWidget(lblSourceNote);

    // Page 3: the mapping.
    auto* page3 = new QWidget;
    page3->setObjectName(QStringLiteral("TabSheet3"));
    DBGrid2 = new QTableWidget(0, 2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("源字段名"), QStringLiteral("对应的Excel字段")});
    DBGrid2->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid2->setColumnWidth(0, 160);
    auto* box3 = new QVBoxLayout(page3);
    box3->addWidget(DBGrid2, 1);
    box3->addWidget(label(QStringLiteral("左边是资料表的字段，右边请选择为它提供数据的Excel字段；"
                                         "不需要导入的字段请留空。")));
    box3->addWidget(label(QStringLiteral("与字段名或显示名相同的Excel字段已经预先选好。")));

    // Page 4: the preview.
    auto* page4 = new QWidget;
    page4->setObjectName(QStringLiteral("TabSheet4"));
    DBGridEh3 = new QTableView;
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh3->horizontalHeader()->setDefaultSectionSize(75);
    m_previewModel = new ImportPreviewModel(m_preview, this);
    DBGridEh3->setModel(m_previewModel);
    DBGridEh3->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    QAction* n1 = PopupMenu1->addAction(QStringLiteral("批量修改当前所选列"));
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = PopupMenu1->addAction(QStringLiteral("删除当前指定所选行"));
    n2->setObjectName(QStringLiteral("N2"));
    connect(n1, &QAction::triggered, this, &TfrmExcelImport::N1Click);
    connect(n2, &QAction::triggered, this, &TfrmExcelImport::N2Click);
    connect(DBGridEh3, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenu1->popup(DBGridEh3->viewport()->mapToGlobal(at)); });
    // One changed cell has the whole preview checked again, so that the marks, the list and the
    // notes all come from the same result.
    connect(m_previewModel, &ImportPreviewModel::edited, this, [this] {
        runCheck();
        showIssues();
    });
    lblBlankRows = label({});
    lblBlankRows->setObjectName(QStringLiteral("lblBlankRows"));
    gridIssues = new QTableWidget(0, 4);
    gridIssues->setObjectName(QStringLiteral("gridIssues"));
    gridIssues->setHorizontalHeaderLabels(
        {QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("值"), QStringLiteral("原因")});
    gridIssues->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    gridIssues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridIssues->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridIssues->setMaximumHeight(150);
    // The texts in the list are a sheet row number and a caption, which are no model positions.
    // The preview's own row and column, stored by showIssues under UserRole, lead to the cell.
    connect(gridIssues, &QTableWidget::cellClicked, this, [this](int r, int) {
        const QModelIndex at = m_previewModel->index(gridIssues->item(r, 0)->data(Qt::UserRole).toInt(),
            gridIssues->item(r, 1)->data(Qt::UserRole).toInt());
        DBGridEh3->setCurrentIndex(at);
        DBGridEh3->scrollTo(at);
    });
    auto* box4 = new QVBoxLayout(page4);
    box4->addWidget(DBGridEh3, 1);
    box4->addWidget(
        label(QStringLiteral("以上是将要导入的数据，可以直接修改；右键菜单可以批量修改所选行的当前列，"
                             "或删除所选行。红色的单元格不能导入，请按下面的列表改正。")));
    box4->addWidget(lblBlankRows);
    box4->addWidget(gridIssues);

    PageControl1->addTab(page1, QStringLiteral("数据准备"));
    PageControl1->addTab(page2, QStringLiteral("源文件"));
    PageControl1->addTab(page3, QStringLiteral("对应字段"));
    PageControl1->addTab(page4, QStringLiteral("结果预览"));

    Button3 = button("Button3", QStringLiteral("上一步"));
    Button4 = button("Button4", QStringLiteral("下一步"));
    Button5 = button("Button5", QStringLiteral("取  消"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    btnStop = button("btnStop", QStringLiteral("停止"));
    btnStop->setVisible(false);
    connect(Button1, &QPushButton::clicked, this, &TfrmExcelImport::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmExcelImport::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmExcelImport::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmExcelImport::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    // Only raises a flag; the running work learns of it the next time it calls progress.
    connect(btnStop, &QPushButton::clicked, this, [this] { m_stop = true; });
    // The activated signal comes from the operator's choice alone. Setting the index in code, as
    // openSource and ComboBox1Change do, therefore does not load the sheet a second time.
    connect(ComboBox1, &QComboBox::activated, this, &TfrmExcelImport::ComboBox1Change);
    // Waits for Enter or the loss of focus, so typing 12 does not first switch to row 1.
    connect(edtHeadingRow, &QSpinBox::editingFinished, this, &TfrmExcelImport::HeadingRowChange);
    connect(cbbEncoding, &QComboBox::activated, this, &TfrmExcelImport::EncodingChange);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(btnStop);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addWidget(Button5);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // Needs the tabs and the step buttons, so it comes after they are made.
    ShowStep(0);
}

TfrmExcelImport::~TfrmExcelImport()
{
    // The models read the sheet and the preview, which go before the child widgets do.
    m_sheetModel->reset(nullptr);
    // A deleted QObject leaves its parent's child list, so the dialog does not delete it again.
    // The sheet model can stay, as it no longer points at a sheet.
    delete m_previewModel;
}

// The table has to be set before the first step, since the mapping is loaded for it. True comes
// back only when finish succeeded and the dialog was accepted; cancelling gives false.
bool TfrmExcelImport::RunImport(const QString& table)
{
    setTable(table);
    ShowStep(0);
    return HostServices::instance().runDialog(this) == QDialog::Accepted;
}

// Shows the step's tab and hides the others, so the operator cannot skip a step by clicking a tab.
// The last button reads as "finish" from step 3 on.
void TfrmExcelImport::ShowStep(int step)
{
    m_step = step;
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == qMin(step, 3));
    PageControl1->setCurrentIndex(qMin(step, 3));
    Button3->setEnabled(step > 0);
    Button4->setEnabled(true);
    Button4->setText(step >= 3 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

void TfrmExcelImport::Button1Click()
{
    const QString path = edtSamplePath->text();
    if (!QFileInfo::exists(path)) {
        ShowMess(QStringLiteral("例子Excel文件不存在，请检查！"), MessInfo);
        return;
    }
    HostServices::instance().openWithDefaultProgram(path);
}

void TfrmExcelImport::Button2Click()
{
    const QString name = HostServices::instance().chooseOpenFile(QStringLiteral("请选择excel源文件"),
        QFileInfo(edtXlsFileName->text().trimmed()).path(),
        QStringLiteral("Excel文件 (*.xlsx *.xls *.csv);;Excel 2007 及以后 (*.xlsx);;Excel 97-2003 (*.xls);;"
                       "逗号分隔的文本 (*.csv)"));
    // A cancelled file dialog gives an empty name and leaves the path already entered.
    if (!name.isEmpty())
        edtXlsFileName->setText(name);
}

void TfrmExcelImport::Button3Click()
{
    if (m_busy || m_step <= 0)
        return;
    ShowStep(m_step - 1);
}

// Each step moves on only when its own work succeeded; otherwise the page stays and the called
// method has told why. Events are handled during long work, hence the test of m_busy.
void TfrmExcelImport::Button4Click()
{
    if (m_busy)
        return;
    switch (m_step) {
    case 0:
        if (openSource())
            ShowStep(1);
        break;
    case 1:
        // Counts the rows under the heading row, so a sheet holding nothing but headings is
        // stopped here too.
        if (m_sheet.dataCount() == 0) {
            ShowMess(QStringLiteral("工作表“%1”没有数据行，请选择其他工作表或标题行。")
                         .arg(ComboBox1->currentText()),
                MessInfo);
            return;
        }
        if (loadMapping())
            ShowStep(2);
        break;
    case 2:
        // The page is switched first, so the preview page is already in view while the check runs
        // with its progress bar.
        ShowStep(3);
        buildPreview();
        break;
    default:
        if (finish())
            accept();
        break;
    }
}

// Drops everything taken from the former file before opening the new one, so a file that cannot be
// opened leaves no old rows behind. The first sheet is loaded at once.
bool TfrmExcelImport::openSource()
{
    const QString path = edtXlsFileName->text().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowMess(QStringLiteral("请选择要导入的excel源文件！"), MessInfo);
        return false;
    }
    QString error;
    m_previewModel->reload();
    m_preview.clear();
    // The model reads the sheet through a pointer, so it lets go before the sheet is emptied.
    m_sheetModel->reset(nullptr);
    m_sheet.clear();
    m_reader = SpreadsheetReader::open(path, &error);
    if (!m_reader) {
        ShowMess(error, MessInfo);
        return false;
    }
    // Only a CSV file has a choice of encoding; for a workbook both controls are hidden.
    const bool csv = dynamic_cast<CsvReader*>(m_reader.get()) != nullptr;
    lblEncoding->setVisible(csv);
    cbbEncoding->setVisible(csv);
    ComboBox1->clear();
    ComboBox1->addItems(m_reader->sheetNames());
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    return true;
}

// Loads the chosen sheet and guesses its heading row. It also serves openSource and
// EncodingChange, which call it directly to have the sheet read again.
void TfrmExcelImport::ComboBox1Change()
{
    m_previewModel->reload();
    m_preview.clear();
    m_sheetModel->reset(nullptr);
    if (!m_reader || ComboBox1->currentIndex() < 0)
        return;
    // A maximum of 0 gives a range from 0 to 0, which Qt draws as a busy bar, as the number of
    // rows is not known before loading.
    beginWork(0);
    QString error;
    const bool loaded = m_sheet.load(
        *m_reader, ComboBox1->currentIndex(), [this](int) { return progress(0); }, &error);
    endWork();
    // The encoding used is asked for after the load, so the box shows what the text was really
    // read with.
    if (auto* csv = dynamic_cast<CsvReader*>(m_reader.get())) {
        const int shown = cbbEncoding->findData(int(csv->encodingUsed()));
        if (shown >= 0)
            cbbEncoding->setCurrentIndex(shown);
    }
    if (!loaded) {
        if (!error.isEmpty())
            ShowMess(error, MessWarning);
    } else if (m_sheet.rowCount() == 0) {
        ShowMess(
            QStringLiteral("工作表“%1”是空的，请选择其他工作表。").arg(ComboBox1->currentText()), MessInfo);
    }
    // A title above the table is passed over when a lower row holds the mapping's captions.
    bool ok = false;
    const QList<ImportField> fields = ImportMapping::Load(m_dm, m_table, &ok);
    QStringList names;
    // A heading may match a field's caption, its field name or its source, so all three count in
    // the guess.
    for (const ImportField& f : fields)
        names << f.caption << f.field << f.source;
    m_sheet.setHeadingRow(m_sheet.guessHeadingRow(names));
    edtHeadingRow->setRange(1, qMax(1, m_sheet.rowCount()));
    // The box shows the row's number in the sheet, while the heading row is held as an index into
    // the rows kept. An empty sheet shows 1.
    edtHeadingRow->setValue(m_sheet.rowCount() > 0 ? m_sheet.rowNumber(m_sheet.headingRow()) : 1);
    m_sheetModel->reset(&m_sheet);
}

// Sets the encoding on the open reader and loads the sheet again, since the text already read was
// decoded the former way. For a reader of another kind, or none, nothing happens.
void TfrmExcelImport::EncodingChange()
{
    auto* csv = dynamic_cast<CsvReader*>(m_reader.get());
    if (!csv)
        return;
    csv->setEncoding(CsvEncoding(cbbEncoding->currentData().toInt()));
    ComboBox1Change();
}

// Turns the typed sheet row number into an index of a kept row. If rows 1, 2, 4 and 5 are kept,
// typing 3 finds index 2, and the box is corrected to 4. A number past the last row takes the last
// one.
void TfrmExcelImport::HeadingRowChange()
{
    if (m_sheet.rowCount() == 0)
        return;
    // The row at or after the number typed (rows without cells are not kept).
    int index = m_sheet.rowCount() - 1;
    for (int i = 0; i < m_sheet.rowCount(); ++i) {
        if (m_sheet.rowNumber(i) >= edtHeadingRow->value()) {
            index = i;
            break;
        }
    }
    // Leaving the box without a change also ends the editing; the preview must not be thrown away
    // for that.
    if (index == m_sheet.headingRow())
        return;
    m_previewModel->reload();
    m_preview.clear();
    m_sheet.setHeadingRow(index);
    edtHeadingRow->setValue(m_sheet.rowNumber(index));
    m_sheetModel->reset(&m_sheet);
}

// Reads the fields afresh and preselects headings each time the step is entered from the sheet
// page, so picks made earlier give way to the preselection.
bool TfrmExcelImport::loadMapping()
{
    bool ok = false;
    m_fields = ImportMapping::Load(m_dm, m_table, &ok);
    if (!ok)
        return false;
    const QStringList headings = m_sheet.headings();
    ImportMapping::Preselect(m_fields, headings);
    // Going through 0 removes the old combo boxes, whose lists hold the former sheet's headings.
    DBGrid2->setRowCount(0);
    DBGrid2->setRowCount(int(m_fields.size()));
    for (int r = 0; r < m_fields.size(); ++r) {
        auto* caption = new QTableWidgetItem(m_fields.at(r).caption);
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        DBGrid2->setItem(r, 0, caption);
        auto* pick = new QComboBox;
        pick->addItem(QString());
        pick->addItems(headings);
        // Entry 0 is the blank one, so headings sit one place further: heading 2 is entry 3, and a
        // source not found gives -1 + 1 = 0, the blank.
        pick->setCurrentIndex(int(headings.indexOf(m_fields.at(r).source)) + 1);
        // Writes the pick straight into the field list that buildPreview reads; a blank pick
        // leaves the field without a source.
        connect(pick, &QComboBox::currentTextChanged, this, [this, r](const QString& text) {
            if (r < m_fields.size())
                m_fields[r].source = text;
        });
        DBGrid2->setCellWidget(r, 1, pick);
    }
    return true;
}

// Runs each time the operator comes from the mapping page, so a changed mapping reaches the
// preview. The model is reloaded before the check, whose marks refer to the new rows.
void TfrmExcelImport::buildPreview()
{
    m_preview.build(&m_sheet, m_fields);
    m_previewModel->reload();
    for (int c = 0; c < m_preview.columnCount(); ++c)
        DBGridEh3->setColumnWidth(c, 75);
    runCheck();
    showIssues();
}

// Replaces the shared check result; callers follow it with showIssues to bring the window in line.
// Categories passed in count as known, so cells naming them are no longer refused for that.
void TfrmExcelImport::runCheck(const QStringList& newCategories)
{
    const bool assets = ImportCheck::IsAssetTable(m_table);
    bool ok = true;
    // The register is read again for each check, and only for an asset table; other tables are
    // checked against an empty one.
    const ImportRegister known = assets ? ImportCheck::LoadRegister(m_dm, &ok) : ImportRegister();
    if (!ok)
        ShowMess(DataServices::openFailText(), MessError);
    beginWork(m_preview.rowCount());
    m_check = ImportCheck::Run(m_preview, assets, ImportCheck::WithCategories(known, newCategories),
        [this](int done, int) { return progress(done); });
    endWork();
}

// Names at most 20 categories to keep the question readable, but counts them all: with 25 missing
// it says 25, lists 20 and ends with an ellipsis.
bool TfrmExcelImport::offerCategories() const
{
    const QStringList& paths = m_check.missingCategories;
    QStringList shown = paths.mid(0, 20);
    if (paths.size() > shown.size())
        shown << QStringLiteral("…");
    return ShowMess(QStringLiteral("资产类别中没有以下 %1 个类别：\n%2\n\n要在导入的同时添加这些类别吗？")
                        .arg(paths.size())
                        .arg(shown.join(QLatin1Char('\n'))),
               MessQuestion)
        == MessYes;
}

void TfrmExcelImport::showIssues()
{
    // The model gets the full list, so cells beyond those listed below are marked as well.
    m_previewModel->setIssues(m_check.issues);
    const int shown = int(qMin<qsizetype>(m_check.issues.size(), kIssuesShown));
    gridIssues->setRowCount(shown);
    for (int i = 0; i < shown; ++i) {
        const ImportIssue& issue = m_check.issues.at(i);
        auto* row = new QTableWidgetItem(QString::number(m_preview.sheetRowNumber(issue.row)));
        // Kept beside the visible number for the click handler, which needs the preview's row.
        row->setData(Qt::UserRole, issue.row);
        auto* column = new QTableWidgetItem(m_preview.fields().at(issue.column).caption);
        column->setData(Qt::UserRole, issue.column);
        gridIssues->setItem(i, 0, row);
        gridIssues->setItem(i, 1, column);
        gridIssues->setItem(i, 2, new QTableWidgetItem(issue.value.left(200)));
        gridIssues->setItem(i, 3, new QTableWidgetItem(issue.reason));
    }
    gridIssues->setVisible(!m_check.issues.isEmpty());
    // Collects up to three notes. The one about blank rows is put in front, so that the note on
    // refused cells, which ends in a colon, stays right above the list.
    QStringList notes;
    if (m_check.cancelled)
        notes << QStringLiteral("检查被停止，请按“完成”重新检查。");
    if (!m_check.issues.isEmpty())
        notes << QStringLiteral("有 %1 个单元格的值不能导入：").arg(m_check.issues.size());
    if (!m_check.blankRows.isEmpty()) {
        QStringList rows;
        for (int i = 0; i < m_check.blankRows.size() && i < 20; ++i)
            rows << QString::number(m_preview.sheetRowNumber(m_check.blankRows.at(i)));
        if (m_check.blankRows.size() > 20)
            rows << QStringLiteral("…");
        notes.prepend(QStringLiteral("有 %1 行既没有编码也没有名称，不会导入（第 %2 行）。")
                          .arg(m_check.blankRows.size())
                          .arg(rows.join(QStringLiteral("、"))));
    }
    lblBlankRows->setText(notes.join(QLatin1Char('\n')));
}

// Checks everything once more before writing, since the last check may have been stopped or the
// register may have changed since. Any refused cell blocks the whole import.
bool TfrmExcelImport::finish()
{
    runCheck();
    showIssues();
    if (m_check.cancelled)
        return false;
    // A first import into a new database names categories the tree does not hold yet: when they
    // are all that is refused, they can come in with the rows.
    QStringList newCategories;
    // Offered only when missing categories are the sole complaint; the second check then treats
    // them as known and must come out without issues.
    if (m_check.onlyMissingCategories() && offerCategories()) {
        newCategories = m_check.missingCategories;
        runCheck(newCategories);
        showIssues();
        if (m_check.cancelled)
            return false;
    }
    if (!m_check.issues.isEmpty()) {
        ShowMess(QStringLiteral("还有 %1 个单元格的值不能导入，请按列表改正或删除这些行后再完成。")
                     .arg(m_check.issues.size()),
            MessWarning);
        return false;
    }
    // Blank rows are not imported, so they do not count: 10 rows of which 10 are blank leave
    // nothing to write.
    if (m_preview.rowCount() - m_check.blankRows.size() <= 0) {
        ShowMess(QStringLiteral("没有要导入的数据！"), MessInfo);
        return false;
    }
    beginWork(m_preview.rowCount());
    // Given the check's result and the accepted categories, so the writer works from what was just
    // shown to the operator.
    const ImportCommitResult r = ImportWriter::Commit(
        m_dm, m_table, m_preview, m_dm.operName(), m_today, [this](int done, int) { return progress(done); },
        &m_check, newCategories);
    endWork();
    if (r.cancelled) {
        ShowMess(QStringLiteral("导入已停止，没有写入任何数据。"), MessInfo);
        return false;
    }
    if (!r.ok) {
        ShowMess(QStringLiteral("导入失败，请联系管理人员.....") + QLatin1Char('\n') + r.error, MessError);
        return false;
    }
    ShowMess(QStringLiteral("导入非常成功，请检查资料表核对！"), MessInfo);
    return true;
}

// Opens a stretch of long work and clears an earlier stop request. Each call needs its endWork, or
// the hourglass and the disabled buttons would remain.
void TfrmExcelImport::beginWork(int maximum)
{
    m_busy = true;
    m_stop = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    btnStop->setVisible(true);
    Button3->setEnabled(false);
    Button4->setEnabled(false);
    Button5->setEnabled(false);
}

// Handles pending events, without which a click on the stop button would not arrive before the
// work was over. False asks the worker to stop. With a maximum of 0 the value is left alone, as
// the bar has no scale.
bool TfrmExcelImport::progress(int value)
{
    if (ProgressBar1->maximum() > 0)
        ProgressBar1->setValue(value);
    QCoreApplication::processEvents();
    return !m_stop;
}

void TfrmExcelImport::endWork()
{
    ProgressBar1->setVisible(false);
    btnStop->setVisible(false);
    QApplication::restoreOverrideCursor();
    m_busy = false;
    // Follows the current step rather than simply enabling, as there is no way back from step 0.
    Button3->setEnabled(m_step > 0);
    Button4->setEnabled(true);
    Button5->setEnabled(true);
}

QList<int> TfrmExcelImport::selectedPreviewRows() const
{
    QList<int> rows;
    // Qt reports a row here only when all its cells are selected; a few marked cells give an empty
    // list.
    for (const QModelIndex& i : DBGridEh3->selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

void TfrmExcelImport::N1Click()
{
    const QList<int> rows = selectedPreviewRows();
    if (rows.isEmpty()) {
        ShowMess(QStringLiteral("请选中要更新的行，前面的固定行显示为箭头，\r表示选中行！"), MessInfo);
        return;
    }
    const int column = DBGridEh3->currentIndex().column();
    if (column < 0)
        return;
    TDLGeditCurList ask(this);
    ask.setWindowTitle(QStringLiteral("批量修改当前列"));
    const QString value
        = ask.AskColumnValue(m_preview.cell(DBGridEh3->currentIndex().row(), column).display());
    // An empty answer changes nothing, so this command cannot be used to blank a column.
    if (value.isEmpty())
        return;
    // Writes into the preview directly and checks once afterwards, where editing cell by cell
    // would check the whole preview for each row.
    for (int r : rows)
        m_preview.setText(r, column, value);
    runCheck();
    showIssues();
}

// Removes the fully selected rows or, when there are none, the current row after a question of its
// own.
void TfrmExcelImport::N2Click()
{
    QList<int> rows = selectedPreviewRows();
    if (rows.isEmpty()) {
        const QModelIndex current = DBGridEh3->currentIndex();
        if (!current.isValid() || ShowMess(QStringLiteral("真的要删除当前行吗？"), MessQuestion) != MessYes)
            return;
        rows << current.row();
    } else if (ShowMess(QStringLiteral("真的要删除当前选中的多行数据吗？"), MessQuestion) == MessNo) {
        return;
    }
    m_preview.removeRows(rows);
    m_previewModel->reload();
    // The issues hold row positions, which shift when rows go: after removing row 2, former row 5
    // is row 4. The check must therefore run again before the list is shown.
    runCheck();
    showIssues();
}
