#pragma once

#include "AssetCard.h"

#include <QDialog>

#include <array>
#include <functional>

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
class QPushButton;
class QSpinBox;
class QToolButton;

// The asset card: creates, edits or copies one asset of t_assets. Opened from the main window on
// its asset list (which it reopens on the saved asset and navigates in edit mode), or standalone
// from the asset picker while another record is being entered.
class TfrmAssetEdit : public QDialog
{
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeEdit = 1, ModeCopy = 2 };

    // assetList is the main window's asset list (nullptr when standalone); writeCount rewrites
    // the main window's asset total and may be empty.
    TfrmAssetEdit(
        DataServices& dm, DataGrid* assetList, std::function<void()> writeCount, QWidget* parent = nullptr);

    // Fills the card for the mode (new, edit or copy of the list's current asset), shows it
    // modally and returns the dialog result.
    int ShowCard(int mode);
    // The asset picker's variant: no continuous add, no navigator, the list left alone.
    void SetStandalone();

    bool isEditing() const { return m_editFlag; }
    bool isStandalone() const { return m_standalone; }
    // The F_ID of the asset being edited (0 for a new card).
    int editId() const { return m_editId; }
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
    QComboBox* cbbUser;
    QComboBox* cbbUseDept;
    QComboBox* cbbUseState;
    NumberEdit* rceAmount;
    NumberEdit* cePrice;
    QComboBox* cbbUnit;
    NumberEdit* ceOriginValue;
    QSpinBox* rceRate;
    NumberEdit* ceEndValue;
    QComboBox* cbbAddtype;
    QDateEdit* dtpBegDate;
    QComboBox* cbbMethod;
    QSpinBox* rceUseYears;
    QPlainTextEdit* memo2;
    QCheckBox* cbDelFlag;
    std::array<QLineEdit*, 6> edtZF;
    std::array<NumberEdit*, 3> rceSZ;
    std::array<CheckedDateEdit*, 3> dtpRQ;
    std::array<QLabel*, 12> lblCustom; // captions of ZF1..ZF6, SZ1..SZ3, RQ1..RQ3
    QCheckBox* CheckBox1;
    QWidget* DBNavigator1;
    QToolButton* nbFirst;
    QToolButton* nbPrior;
    QToolButton* nbNext;
    QToolButton* nbLast;
    QPushButton* Button1;
    QPushButton* Button2;

public Q_SLOTS:
    void Button1Click();
    void SpeedButton3Click();
    void DBNavigator1Click(int button); // 0 first, 1 prior, 2 next, 3 last

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void FormShow();
    void setTitle();
    void fillNew();
    void fillFromList();
    void showCard(const AssetCard& card);
    void updateBottomBar();
    void fillDeptItems();
    void comboEntered(QComboBox* combo);
    void amountOrPriceChanged();
    void residualChanged();

    DataServices& m_dm;
    DataGrid* m_list;
    std::function<void()> m_writeCount;
    bool m_editFlag = false;
    bool m_standalone = false;
    bool m_loading = false;
    int m_mode = ModeNew;
    int m_editId = 0;
    int m_savedId = 0;
};
