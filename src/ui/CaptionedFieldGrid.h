#pragma once

#include <QGridLayout>

#include <initializer_list>

class QLabel;

// The grid an editor lays its fields out in: columns of pairs, each a right-aligned caption and
// its field, with the spacing of the asset card. Field cells share the width; a multi-line
// field keeps its caption at the top.
//
//     auto* grid = new CaptionedFieldGrid(3, groupBox);
//     grid->fitCaptions("预计使用年限：");   // the same text in every grid of the form lines them up
//     grid->add(0, 0, "资产编码：", edtcode);
//     grid->add(1, 1, "类    别：", CaptionedFieldGrid::inRow({edttype, SpeedButton3}), 2);
class CaptionedFieldGrid : public QGridLayout
{
    Q_OBJECT
public:
    explicit CaptionedFieldGrid(int pairs, QWidget* parent = nullptr);

    int pairs() const { return m_pairs; }
    // Widens every caption column to hold this caption.
    void fitCaptions(const QString& widestCaption);

    // Puts a caption and its field into pair column `pair` of `row`; the field spans `span` pairs
    // (taking the captions' cells between them). Returns the caption.
    QLabel* add(int row, int pair, const QString& caption, QWidget* field, int span = 1);
    // A field without caption in the field cell of a pair (a check box beside a memo).
    void addField(int row, int pair, QWidget* field, Qt::Alignment alignment = {});

    // Widgets side by side in one field cell; the first one takes the room left.
    static QWidget* inRow(std::initializer_list<QWidget*> widgets);

private:
    int m_pairs;
};
