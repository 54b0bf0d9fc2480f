#pragma once

#include "ConnectionSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The database setup window. In connection mode it only chooses and tests the connection and
// writes it into Config.ini; otherwise it can also create or upgrade the database and fill the
// demo register.
class TfrmSetup : public QDialog
{
    Q_OBJECT
public:
    TfrmSetup(const QString& dir, bool connectionMode, QWidget* parent = nullptr);

    void setSettings(const ConnectionSettings& s);
    ConnectionSettings settings() const;

private Q_SLOTS:
    void cbbDriverChange();
    void btnSslRootCertClick();
    void btnTestClick();
    void btnRunClick();

private:
    void log(const QString& line);

    QString m_dir;
    bool m_connectionMode;
    QComboBox* cbbDriver;
    QLineEdit* edtServer;
    QSpinBox* spnPort;
    QLineEdit* edtDatabase;
    QLineEdit* edtUser;
    QLineEdit* edtPassword;
    QComboBox* cbbSslMode;
    QLineEdit* edtSslRootCert;
    QPushButton* btnSslRootCert;
    QCheckBox* chkCreate;
    QCheckBox* chkDemo;
    QSpinBox* spnDemo;
    QPlainTextEdit* memLog;
    QPushButton* btnTest;
    QPushButton* btnRun;
};
