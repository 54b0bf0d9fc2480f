#pragma once

#include <QWidget>

class DataGridModel;
class QHeaderView;

// The footer row of the data grid: each shown column's fixed text or sum, under its column,
// following the columns as they are moved, resized and scrolled.
class DataGridFooter : public QWidget
{
    Q_OBJECT
public:
    DataGridFooter(DataGridModel* model, QHeaderView* header, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGridModel* m_model;
    QHeaderView* m_header;
};
