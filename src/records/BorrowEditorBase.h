#pragma once

#include "BorrowRecord.h"
#include "RecordEditorBase.h"

class CheckedDateEdit;
class CodeListCombo;
class DataServices;
class NumberEdit;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// What the two lending editors share: borrower, borrowing department, lending and planned
// return dates, quantity, approver (read-only: only the list's approval sets it) and remarks,
// and the save with its question when more is lent than the asset has left. Each editor lays
// them out and says which asset the lending is of.
class BorrowEditorBase : public RecordEditorBase
{
    Q_OBJECT
public:
    BorrowEditorBase(DataServices& dm, DataGrid* records, QWidget* parent = nullptr);

    // The lending as the fields hold it.
    virtual BorrowRecord record() const;

    QLineEdit* edtJYname;
    CodeListCombo* cbbJYdept;
    QDateEdit* dtpJYdate;
    CheckedDateEdit* dtpNHdate;
    NumberEdit* rceAmount;
    QLineEdit* edtEmpname;
    QPlainTextEdit* Memo1;

protected:
    // Shows a lending in the shared fields (and the subclass's in its override).
    virtual void showRecord(const BorrowRecord& record);
    void loadCurrent() override;
    RecordSaveResult saveRecord() override;
    // How the lending is saved: its asset and checks.
    virtual BorrowSaveOptions saveOptions() const = 0;

    QLineEdit* lineEdit(const char* name);

    DataServices& m_dm;
    RowRef m_editRow; // the lending edited (id 0 for a new one)
    BorrowRecord m_loaded; // what the fields were filled with
};
