#pragma once

#include "ChangeRecord.h"
#include "RecordEditorBase.h"

#include <array>

class CodeListCombo;
class DataServices;
class NumberEdit;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// What the two change editors share: the date and reason, the six after-values, the other
// changes, applicant, approver (read-only) and remark, and "将变更应用到资产台帐中". Each editor
// lays them out its own way and says how its record is saved.
class ChangeEditorBase : public RecordEditorBase
{
    Q_OBJECT
public:
    ChangeEditorBase(DataServices& dm, DataGrid* records, QWidget* parent = nullptr);

    // The record as the fields hold it.
    virtual ChangeRecord record() const;
    // The F_ID of the last record saved; 0 before a save.
    int savedId() const { return m_savedId; }

    QDateEdit* dtpBGdate;
    QPlainTextEdit* BGmem;
    CodeListCombo* cbbBGuseState;
    CodeListCombo* cbbBGuser;
    CodeListCombo* cbbBGuseDept;
    QLineEdit* edtBGaddress;
    NumberEdit* ceBGoriginValue;
    NumberEdit* rceBGamount;
    QPlainTextEdit* QTmem;
    CodeListCombo* cbbSTemp;
    QLineEdit* edtPZemp;
    QPlainTextEdit* Memo1;
    QCheckBox* CheckBox2;

protected:
    // Shows a record in the shared fields (and the subclass's in showRecord()).
    virtual void showRecord(const ChangeRecord& record);
    // The navigator list's current record.
    ChangeRecord currentRecord() const;
    void loadCurrent() override;
    RecordSaveResult saveRecord() override;
    // How the record is saved: the asset, its checks, whether it is applied.
    virtual ChangeSaveOptions saveOptions() const = 0;

    CodeListCombo* combo(const char* name, const char* key);
    QLineEdit* lineEdit(const char* name);
    NumberEdit* money(const char* name);
    NumberEdit* quantity(const char* name);
    QPlainTextEdit* memo(const char* name, int height);

    DataServices& m_dm;
    RowRef m_editRow; // the record edited (id 0 for a new one)
    ChangeRecord m_loaded; // what the fields were filled with
    int m_savedId = 0;
};
