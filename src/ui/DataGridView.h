#pragma once

#include <QElapsedTimer>
#include <QTableView>

// The table view inside the data grid. Typing searches the current column incrementally (the
// view's own search would walk every row of the model, which a million-row list cannot afford),
// and Enter reports the current row instead of starting an edit.
class DataGridView : public QTableView
{
    Q_OBJECT
public:
    explicit DataGridView(QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;
    void reset() override;

Q_SIGNALS:
    // The text typed so far, characters typed in quick succession joining one search.
    void searchTyped(const QString& text);
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_search;
    QElapsedTimer m_lastKey;
};
