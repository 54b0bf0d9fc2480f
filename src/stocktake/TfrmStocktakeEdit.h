#pragma once

#include "RecordEditorBase.h"

class DataServices;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// 新建盘点任务: a stocktake's name, date and scope (departments, categories with what lies below
// them, locations, keepers; each ticked list narrows it, none ticked does not). Saving makes the
// stocktake and freezes its expected list; a stocktake's scope is never edited afterwards.
class TfrmStocktakeEdit : public RecordEditorBase
{
    Q_OBJECT
public:
    explicit TfrmStocktakeEdit(DataServices& dm, QWidget* parent = nullptr);

    // The stocktake the last save made (0 before).
    int createdId() const { return m_created; }

    QLineEdit* edtName;
    QDateEdit* dtpDate;
    QListWidget* lstDept;
    QListWidget* lstType;
    QListWidget* lstAddress;
    QListWidget* lstUser;
    QPlainTextEdit* memMemo;

protected:
    void clearFields() override;
    void loadCurrent() override { clearFields(); }
    RecordSaveResult saveRecord() override;
    QWidget* firstField() const override;

private:
    DataServices& m_dm;
    int m_created = 0;
};
