#pragma once

#include <QWidget>

class QLabel;

// The start-up window: a borderless picture with one status line, shown only while the
// program connects and logs in.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // Sets the status text and paints it at once.
    void setStatus(const QString& text);
    QString status() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* Label1;
};
