#pragma once

#include "ConnectionSettings.h"

#include <QDialog>
#include <functional>

class DataServices;
class IniFile;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;

// What the backup form works on: the database, the configuration file and the program's one
// connection, which a restore closes and opens again.
struct DataBackContext
{
    DataServices* dm = nullptr;
    IniFile* config = nullptr;
    ConnectionSettings settings;
    QString baseDir;
    // The automatic backup mode held in memory while the program runs.
    int* autoMode = nullptr;
    // Closes the program's connection before the database is replaced.
    std::function<void()> disconnect;
    // Opens it again (and shows the restored data); false with the reason.
    std::function<bool(QString*)> reconnect;
    // Ends the program after a restore, when the operator wants it restarted.
    std::function<void()> quit;
};

// "系统备份及恢复": the backup folder, the automatic backup schedule, a backup now and a restore
// from a backup file.
class TFrmDataBack : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDataBack(const DataBackContext& context, QWidget* parent = nullptr);

    QLineEdit* edtBackPath;
    QToolButton* SpeedButton1;
    QButtonGroup* RadioGroup1;
    QPushButton* BackData;
    QPushButton* RecoverData;
    QPushButton* Button1;
    QPushButton* Button2;

public Q_SLOTS:
    void SpeedButton1Click();
    void Button1Click();
    void BackDataClick();
    void RecoverDataClick();

private:
    void FormShow();
    void restoreFrom(const QString& file);

    DataBackContext m_ctx;
};
