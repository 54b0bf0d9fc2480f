#pragma once

#include "AssetCard.h"
#include "CodeListCombo.h"
#include "RecordEditorBase.h"

#include <array>

class CheckedDateEdit;
class DataGrid;
class DataServices;
class NumberEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

// The asset card: creates, edits or copies one asset of t_assets. Opened from the main window on
// its asset list (which it reopens on the saved asset and navigates in edit mode), or standalone
// from the asset picker while another record is being entered.
class TfrmAssetEdit : public RecordEditorBase
{
    Q_OBJECT
public:
    // assetList is the main window's asset list (nullptr when standalone).
    TfrmAssetEdit(DataServices& dm, DataGrid* assetList, QWidget* parent = nullptr);

    // Fills the card for the mode (new, edit or copy of the list's current asset), shows it
    // modally and returns the dialog result.
    int ShowCard(int mode) { return ShowEditor(mode); }
    // The asset picker's variant: no continuous add, no navigator, the list left alone.
    void SetStandalone();
    // Shows a standalone card for a new asset over parent (the asset picker's "新增单位").
    static void ShowStandalone(DataServices& dm, QWidget* parent);
    // A new card starts with this code and location (an asset found in a stocktake that the
    // register lacks); empty texts leave the card's defaults.
    void SetNewValues(const QString& code, const QString& address);

    bool isStandalone() const { return m_standalone; }
    // The F_ID of the asset being edited (0 for a new card).
    int editId() const { return m_editRow.id; }
    // The F_ID of the last asset saved; 0 before a save.
    int savedId() const { return m_savedId; }

    // The card's values as typed.
    AssetCard card() const;

    QLineEdit* edtcode;
    QLineEdit* edtName;
    QLineEdit* edtGBcode;
    QLineEdit* edtspec;
    QLineEdit* edttype;
    QToolButton* SpeedButton3;
    CheckedDateEdit* dtpBuildDate;
    QPlainTextEdit* Memo1;
    QLineEdit* edtFactory;
    QLineEdit* edtAddress;
    CodeListCombo* cbbUser;
    CodeListCombo* cbbUseDept;
    CodeListCombo* cbbUseState;
    NumberEdit* rceAmount;
    NumberEdit* cePrice;
    CodeListCombo* cbbUnit;
    NumberEdit* ceOriginValue;
    QSpinBox* rceRate;
    NumberEdit* ceEndValue;
    CodeListCombo* cbbAddtype;
    QDateEdit* dtpBegDate;
    QComboBox* cbbMethod;
    QSpinBox* rceUseYears;
    QPlainTextEdit* memo2;
    QCheckBox* cbDelFlag;
    std::array<QLineEdit*, 6> edtZF;
    std::array<NumberEdit*, 3> rceSZ;
    std::array<CheckedDateEdit*, 3> dtpRQ;
    std::array<QLabel*, 12> lblCustom; // captions of ZF1..ZF6, SZ1..SZ3, RQ1..RQ3

public Q_SLOTS:
    void SpeedButton3Click();

Q_SIGNALS:
    // A save reopened the asset list on the saved asset (its count may have changed).
    void listReopened();

protected:
    void clearFields() override;
    void loadCurrent() override;
    RecordSaveResult saveRecord() override;
    void recordSaved(const RecordSaveResult& result) override;
    bool reloadRecord() override;
    QWidget* firstField() const override;
    void FormShow() override;

private:
    void buildForm();
    void showCard(const AssetCard& card);
    void fillDeptItems();
    void amountOrPriceChanged();
    void residualChanged();

    DataServices& m_dm;
    QString m_newCode;
    QString m_newAddress;
    bool m_standalone = false;
    bool m_loading = false;
    RowRef m_editRow;
    int m_savedId = 0;
};
