#pragma once

#include "RecordEditorBase.h"
#include "RepairRecord.h"

class CodeListCombo;
class DataServices;
class NumberEdit;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// What the two repair editors share: the sending date and fault, the repair date, cost and
// description, the remarks, the applicant and the approver (read-only). Each editor lays them out
// beside its own view of the asset and says how its record is saved.
class RepairEditorBase : public RecordEditorBase
{
    Q_OBJECT
public:
    RepairEditorBase(DataServices& dm, DataGrid* records, QWidget* parent = nullptr);

    // The record as the fields hold it.
    virtual RepairRecord record() const;

    QDateEdit* dtpSendDate;
    QPlainTextEdit* Memo1; // 故障描述
    QDateEdit* dtpWXdate;
    NumberEdit* ceWXprice;
    QPlainTextEdit* Memo2; // 修理描述
    QPlainTextEdit* Memo3; // 备注信息
    CodeListCombo* cbbSTemp;
    QLineEdit* edtPZemp;

protected:
    // Shows a record in the shared fields (and the subclass's in its override).
    virtual void showRecord(const RepairRecord& record);
    void clearFields() override;
    void loadCurrent() override;
    RecordSaveResult saveRecord() override;
    // How the record is saved: which asset, which checks.
    virtual RepairSaveOptions saveOptions() const = 0;

    QLineEdit* lineEdit(const char* name, bool readOnly = false);
    QPlainTextEdit* memo(const char* name);

    DataServices& m_dm;
    RowRef m_editRow; // the record edited (id 0 for a new one)
    RepairRecord m_loaded; // what the fields were filled with
};
