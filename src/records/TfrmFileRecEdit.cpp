/*
 * Edits one document record of the current asset and opens the file it refers to. The constructor
 * builds the widgets, and showRecord() and record() carry a DocumentRecord to and from them.
 * loadCurrent() fills the form from the navigator list's current row and remembers that row in
 * m_editRow; clearFields() empties both for a new record. Saving and opening look at isEditing()
 * first and use m_editRow only when it holds, so a new record goes out with an empty reference or
 * id 0.
 */
#include "TfrmFileRecEdit.h"
#include "AppPaths.h"

#include "CaptionedFieldGrid.h"
#include "CodeListCombo.h"
#include "DataGrid.h"
#include "HostServices.h"
#include "SqlValue.h"
#include "TabOrder.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmFileRecEdit::TfrmFileRecEdit(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent)
    : RecordEditorBase(parent)
    , m_dm(dm)
    , m_assets(assets)
    , m_tempFolder(AppPaths::current().tempFolder())
{
    setObjectName(QStringLiteral("TfrmFileRecEdit"));
    setTitles(QStringLiteral("设备文档信息 - 新增"), QStringLiteral("设备文档信息 - 修改"));
    setNavigatorList(records);
    setStoredRecord(m_dm, QStringLiteral("t_FileREC"));
    resize(720, 420);
    dtpFileDate = new QDateEdit(this);
    dtpFileDate->setObjectName(QStringLiteral("dtpFileDate"));
    dtpFileDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpFileDate->setCalendarPopup(true);
    cbbFileType = new CodeListCombo(m_dm, QStringLiteral("filetype"), this);
    cbbFileType->setObjectName(QStringLiteral("cbbFileType"));
    cbbEmpName = new CodeListCombo(m_dm, QStringLiteral("user"), this);
    cbbEmpName->setObjectName(QStringLiteral("cbbEmpName"));
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtAddress = new QLineEdit(this);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    // Clicking the button leaves the keyboard focus in the field being edited, and Tab passes it
    // by.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    auto memo = [this](const char* name) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        // Otherwise Tab would type a tab character into the memo and the tab order set below would
        // stop there.
        m->setTabChangesFocus(true);
        m->setFixedHeight(60);
        // A dynamic property; Qt itself attaches no meaning to it.
        m->setProperty("imeMode", QStringLiteral("chinese"));
        return m;
    };
    Memo1 = memo("Memo1");
    Memo2 = memo("Memo2");
    for (QWidget* w : std::initializer_list<QWidget*> {cbbFileType, cbbEmpName, edtFileName, edtAddress})
        w->setProperty("imeMode", QStringLiteral("chinese"));
    BitBtn1 = new QPushButton(QStringLiteral("打开"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);

    auto* panel = new QWidget(this);
    auto* grid = new CaptionedFieldGrid(2, panel);
    grid->add(0, 0, QStringLiteral("文档日期："), dtpFileDate);
    grid->add(0, 1, QStringLiteral("文档类型："), cbbFileType);
    grid->add(1, 0, QStringLiteral("管理人员："), cbbEmpName);
    grid->add(2, 0, QStringLiteral("文档名称："), edtFileName, 2);
    grid->add(3, 0, QStringLiteral("存放位置："), CaptionedFieldGrid::inRow({edtAddress, SpeedButton1}), 2);
    grid->add(4, 0, QStringLiteral("文档内容："), Memo1, 2);
    grid->add(5, 0, QStringLiteral("备注信息："), Memo2, 2);
    bodyLayout()->addWidget(panel);
    bodyLayout()->addStretch(1);
    // Puts the open button directly in front of Button1.
    bottomBarLayout()->insertWidget(bottomBarLayout()->indexOf(Button1), BitBtn1);

    registerField(DocumentField::Name, edtFileName);
    registerField(DocumentField::Location, edtAddress);
    SetTabOrder(QList<QWidget*> {
        dtpFileDate, cbbFileType, cbbEmpName, edtFileName, edtAddress, Memo1, Memo2, Button1, Button2});
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmFileRecEdit::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmFileRecEdit::BitBtn1Click);
    clearFields();
}

DocumentRecord TfrmFileRecEdit::record() const
{
    // Filled by position, so the order must match the members of DocumentRecord. Name and location
    // are both strings: swapping them would still compile and would store each in the other's
    // place. The texts are returned as typed, without trimming.
    return {dtpFileDate->date(), cbbFileType->currentText(), cbbEmpName->currentText(), edtFileName->text(),
        edtAddress->text(), Memo1->toPlainText(), Memo2->toPlainText()};
}

void TfrmFileRecEdit::showRecord(const DocumentRecord& r)
{
    // QDateEdit ignores an invalid date and would go on showing the previous record's. Today is
    // put in instead, and record() then returns that date.
    dtpFileDate->setDate(r.date.isValid() ? r.date : QDate::currentDate());
    cbbFileType->setCurrentText(r.type);
    cbbEmpName->setCurrentText(r.keeper);
    edtFileName->setText(r.name);
    edtAddress->setText(r.location);
    Memo1->setPlainText(r.content);
    Memo2->setPlainText(r.remark);
    const DataGrid* assets = m_assets;
    // The lambda takes the grid pointer by value and answers an invalid QVariant for every column
    // when there is no grid.
    showAssetSummary([assets](const QString& f) { return assets ? assets->value(f) : QVariant(); });
}

void TfrmFileRecEdit::SpeedButton1Click()
{
    // The dialog is given the location already entered as its starting point.
    const QString path = HostServices::instance().chooseOpenFile(
        QStringLiteral("请选择excel源文件"), edtAddress->text().trimmed(), QStringLiteral("所有文件(*.*)"));
    // An empty path means nothing was chosen; both fields keep their texts.
    if (path.isEmpty())
        return;
    // On Windows, choosing D:/docs/manual.pdf gives the location D:\docs\manual.pdf and the name
    // manual.pdf. A name typed earlier is overwritten.
    edtAddress->setText(QDir::toNativeSeparators(path));
    edtFileName->setText(QFileInfo(path).fileName());
}

void TfrmFileRecEdit::BitBtn1Click()
{
    // Only a stored record has a copy to fall back on; a new one opens its source or nothing.
    const int id = isEditing() ? m_editRow.id : 0;
    QString error;
    const QString target
        = PrepareDocumentOpen(m_dm, id, edtAddress->text(), edtFileName->text(), m_tempFolder, &error);
    // An empty target is the sign of failure, and error then holds the text to show.
    if (target.isEmpty()) {
        ShowMess(error, MessWarning);
        return;
    }
    if (!HostServices::instance().openWithDefaultProgram(target))
        ShowMess(QStringLiteral("无法打开文件：%1\n请确认本机装有能打开这类文件的程序。").arg(target),
            MessWarning);
}

void TfrmFileRecEdit::clearFields()
{
    m_editRow = {};
    showRecord({});
}

void TfrmFileRecEdit::loadCurrent()
{
    const DataGrid* list = navigatorList();
    // Id and version are read from the same list row and handed back together by saveRecord(), so
    // they must be replaced together.
    m_editRow = RowRef::fromFields(list->value(QStringLiteral("F_ID")), list->value(RowVersion::Column));
    showRecord(LoadDocumentRecord([list](const QString& f) { return list->value(f); }));
}

RecordSaveResult TfrmFileRecEdit::saveRecord()
{
    // The asset is identified here by F_mainID, with 0 when there is no asset grid.
    const int mainId = m_assets ? SqlValue::toInt(m_assets->value(QStringLiteral("F_mainID"))) : 0;
    return SaveDocument(m_dm, record(), isEditing() ? m_editRow : RowRef {}, mainId);
}

QWidget* TfrmFileRecEdit::firstField() const
{
    return dtpFileDate;
}
