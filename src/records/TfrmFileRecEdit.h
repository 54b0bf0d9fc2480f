#pragma once

#include "DocumentRecord.h"
#include "RecordEditorBase.h"

class CodeListCombo;
class DataServices;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "设备文档信息": a document of the current asset, its file stored in the database when the
// record is created, and opened from the source or from that stored copy.
class TfrmFileRecEdit : public RecordEditorBase
{
    Q_OBJECT
public:
    // records: the documents page's list; assets: the register's list, on the asset.
    TfrmFileRecEdit(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent = nullptr);

    DocumentRecord record() const;
    // Where the stored copies are written for opening: the data folder's "temp" unless set.
    void setTempFolder(const QString& folder) { m_tempFolder = folder; }

    QDateEdit* dtpFileDate;
    CodeListCombo* cbbFileType;
    CodeListCombo* cbbEmpName;
    QLineEdit* edtFileName;
    QLineEdit* edtAddress;
    QToolButton* SpeedButton1;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QPushButton* BitBtn1; // 打开

public Q_SLOTS:
    void SpeedButton1Click();
    void BitBtn1Click();

protected:
    void clearFields() override;
    void loadCurrent() override;
    RecordSaveResult saveRecord() override;
    QWidget* firstField() const override;

private:
    void showRecord(const DocumentRecord& record);

    DataServices& m_dm;
    DataGrid* m_assets;
    RowRef m_editRow;
    QString m_tempFolder;
};
