#pragma once

#include <QDialog>

class DataServices;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Asks for the name of a node. The caller gives the title, may preset edtCurValue and may show
// sbtype, which picks a category path from the tree into the edit (needs the data services).
class TDLGenterCaption : public QDialog
{
    Q_OBJECT
public:
    explicit TDLGenterCaption(QWidget* parent = nullptr, DataServices* dm = nullptr);

    // Shows the dialog titled title; the edit text on OK, empty text on cancel.
    QString AskName(const QString& title);

    void Button1Click();
    void sbtypeClick();

    QLabel* Label1;
    QLineEdit* edtCurValue;
    QToolButton* sbtype;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    DataServices* m_dm;
};
