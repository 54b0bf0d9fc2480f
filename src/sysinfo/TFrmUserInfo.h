#pragma once

#include <QDialog>

class DataServices;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "公司信息": the organisation's details; its name is what reports print as the organisation.
class TFrmUserInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUserInfo(DataServices& dm, QWidget* parent = nullptr);

    void FormShow();
    void BitBtn1Click(); // "重填"
    void BitBtn2Click(); // "保存"
    void BitBtn3Click(); // "修改": the stored details again
    void edtHomepageDblClick();
    void edtEmailDblClick();

    QTabWidget* PageControl1;
    QLineEdit* edtCode;
    QLineEdit* edtName;
    QLineEdit* edtManager;
    QLineEdit* edtPhone;
    QLineEdit* edtMovePhone;
    QLineEdit* edtHomepage;
    QLineEdit* edtEmail;
    QLineEdit* edtEnroler;
    QPlainTextEdit* Mem;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataServices& m_dm;
    bool m_shown = false;
};
