#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class DataServices;
class IniFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// "自定义设置": the captions of the twelve custom asset fields, the decimals of quantities, prices
// and amounts, the default input method, automatic numbering and renumbering every asset.
class TfrmZDYset : public QDialog
{
    Q_OBJECT
public:
    // config: where the input method is kept; renumbered: run after the codes were renumbered
    // (the main window lists its assets again).
    TfrmZDYset(
        DataServices& dm, IniFile* config, std::function<void()> renumbered = {}, QWidget* parent = nullptr);

    void FormShow();
    void Button2Click(); // "确定"
    void btnZCcodeClick(); // "重新生成资产编号"

    QTabWidget* PageControl1;
    // edtZF1..6, edtSZ1..3, edtRQ1..3: KeyValue places 1 to 12.
    QList<QLineEdit*> Captions;
    QSpinBox* rsAmount;
    QSpinBox* rsPrice;
    QSpinBox* rsTotal;
    QComboBox* cbbImeName;
    QCheckBox* cbZCcode;
    QPushButton* btnZCcode;
    QPushButton* Button2;
    QPushButton* Button3;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataServices& m_dm;
    IniFile* m_config;
    std::function<void()> m_renumbered;
    bool m_shown = false;
};
