#pragma once

#include <QHeaderView>

// The headings of the data grid: centred captions, a sort marker on every column that has one
// (markers stay on columns that no longer take part in the sort, as operators know them), and
// two-level headings for captions written "group|caption", the group drawn once across
// neighbouring columns that share it.
class DataGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit DataGridHeader(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    bool twoLevels() const;
    QString caption(int logical) const;
    // The group (before the last "|") and the caption proper of a heading.
    static QPair<QString, QString> split(const QString& caption);
};
