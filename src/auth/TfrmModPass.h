#pragma once

#include <QDialog>

class DataServices;
class QLineEdit;

// The logged-in operator changes the own password. "确定(&O)" tries the change and closes the
// dialog whatever the outcome.
class TfrmModPass : public QDialog
{
    Q_OBJECT
public:
    TfrmModPass(DataServices& dm, const QString& operName, QWidget* parent = nullptr);

    QLineEdit* edtOldPass;
    QLineEdit* edtNewPass;
    QLineEdit* edtAdjustPass;

public Q_SLOTS:
    void btnOkClick();

private:
    DataServices& m_dm;
    QString m_operName;
};
