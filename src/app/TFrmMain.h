#pragma once

#include <QMainWindow>

class QLabel;
class QTimer;

// The main window. Closing it ends the program.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);

    // Writes a status bar panel (0 date and time, 1 operator, 2 database, 3 organisation).
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Timer1Timer();

private:
    QList<QLabel*> m_panels;
    QTimer* m_clock;
};
