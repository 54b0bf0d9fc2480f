/*
 * Declares the accessory editor, whose widgets are public while the edited row, the asset grid and
 * the loading flag stay private.
 */
#pragma once

#include "AccessoryRecord.h"
#include "RecordEditorBase.h"

class CodeListCombo;
class DataServices;
class NumberEdit;
class QLineEdit;
class QPlainTextEdit;

// "设备附件": an accessory of the current asset.
class TfrmSETrecEdit : public RecordEditorBase
{
    Q_OBJECT
public:
    // records: the accessories page's list; assets: the register's list, on the asset.
    TfrmSETrecEdit(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent = nullptr);

    AccessoryRecord record() const;

    QLineEdit* edtCode;
    QLineEdit* edtName;
    QLineEdit* edtSpec;
    CodeListCombo* cbbUnit;
    QLineEdit* edtAddress;
    NumberEdit* cePrice;
    NumberEdit* rceAmount;
    NumberEdit* ceTotalPrice;
    QPlainTextEdit* Memo1;

protected:
    void clearFields() override;
    void loadCurrent() override;
    RecordSaveResult saveRecord() override;
    QWidget* firstField() const override;

private:
    void showRecord(const AccessoryRecord& record);
    void priceOrAmountChanged();

    DataServices& m_dm;
    // May be null: the summary then gets invalid values, and a save passes asset id 0.
    DataGrid* m_assets;
    // The stored row being edited; empty after clearFields, and used by a save only while editing.
    RowRef m_editRow;
    // True only while showRecord fills the widgets, so that a stored total is not recalculated.
    bool m_loading = false;
};
