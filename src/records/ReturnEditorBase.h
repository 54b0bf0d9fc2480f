#pragma once

#include "BorrowRecord.h"
#include "RecordEditorBase.h"

class CodeListCombo;
class DataServices;
class QDateEdit;
class QPlainTextEdit;

// What the two return editors share: the return date, the handler and the remarks of the
// lending that is the current row of their list, a summary of what was lent, and a navigator
// that is always shown. Mode 0 records a return (today, nothing else filled in), mode 1 edits
// a recorded one; each navigator move shows the return as the row holds it.
class ReturnEditorBase : public RecordEditorBase
{
    Q_OBJECT
public:
    ReturnEditorBase(DataServices& dm, DataGrid* records, QWidget* parent = nullptr);

    QDateEdit* dtpGHdate;
    CodeListCombo* cbbEmpname1;
    QPlainTextEdit* Memo2;
    QPlainTextEdit* Memo1; // the summary

protected:
    // Writes the summary of the lending (or of its asset) into Memo1.
    virtual void showSummary(const BorrowRecord& lending) = 0;
    void clearFields() override;
    void loadCurrent() override;
    RecordSaveResult saveRecord() override;
    QWidget* firstField() const override;

    DataServices& m_dm;

private:
    // The list's current lending, which the save writes to.
    BorrowRecord takeCurrent();

    RowRef m_row;
};
