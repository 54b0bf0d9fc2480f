#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for one value: a column value for the spreadsheet import, or the name of a new picture,
// which must not be the name of a file already in the pictures folder.
class TDLGeditCurList : public QDialog
{
    Q_OBJECT
public:
    explicit TDLGeditCurList(QWidget* parent = nullptr);

    void SetPrompt(const QString& text);
    // The edit text on OK, empty text on cancel.
    QString AskColumnValue(const QString& preset);
    // As AskColumnValue, titled "提示 ".
    QString AskValue(const QString& preset);

    // The folder whose file names are taken: "images" beside the executable unless set.
    void setImagesDir(const QString& dir) { m_imagesDir = dir; }
    QString imagesDir() const;

    void Button1Click();

    QLabel* Label1;
    QLineEdit* edtCurValue;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    QString m_imagesDir;
};
