/*
 * Checks how CaptionedFieldGrid places caption and field pairs in a grid layout, and how its
 * caption columns get their widths. Pair p takes the columns 2p for the caption and 2p + 1 for the
 * field, which the positions and spans below rely on.
 */
#include "CaptionedFieldGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

TEST(CaptionedFieldGrid, PairsACaptionWithItsFieldAndSpansWholePairs)
{
    QWidget form;
    auto* grid = new CaptionedFieldGrid(3, &form);
    auto* code = new QLineEdit;
    auto* type = new QLineEdit;
    auto* memo = new QPlainTextEdit;
    QLabel* codeCaption = grid->add(0, 1, QString::fromUtf8("资产编码："), code);
    grid->add(1, 0, QString::fromUtf8("类    别："), CaptionedFieldGrid::inRow({type, new QToolButton}), 2);
    QLabel* memoCaption = grid->add(2, 0, QString::fromUtf8("详细配置："), memo, 3);

    // Pair 1 of row 0 lands in columns 2 and 3.
    EXPECT_EQ(grid->itemAtPosition(0, 2)->widget(), codeCaption);
    EXPECT_EQ(grid->itemAtPosition(0, 3)->widget(), code);
    EXPECT_EQ(codeCaption->buddy(), code);
    EXPECT_EQ(codeCaption->parentWidget(), &form);
    EXPECT_EQ(codeCaption->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(memoCaption->alignment(), Qt::AlignRight | Qt::AlignTop) << "a memo's caption stays at its top";

    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(memo), &row, &column, &rows, &columns);
    EXPECT_EQ(column, 1);
    // A span of n pairs covers 2n - 1 columns, because the first caption keeps its own cell: 5 for
    // three pairs, 3 for the two pairs further down.
    EXPECT_EQ(columns, 5) << "three pairs: the field cells and the captions between them";
    grid->getItemPosition(grid->indexOf(type->parentWidget()), &row, &column, &rows, &columns);
    EXPECT_EQ(columns, 3);
}

TEST(CaptionedFieldGrid, GridsFittedToOneCaptionLineUp)
{
    QWidget form;
    auto* a = new CaptionedFieldGrid(3);
    auto* b = new CaptionedFieldGrid(2);
    form.setLayout(a);
    a->fitCaptions(QString::fromUtf8("预计使用年限："));
    b->fitCaptions(QString::fromUtf8("预计使用年限："));
    EXPECT_GT(a->columnMinimumWidth(0), 0);
    // Columns 0 and 2 are the caption columns that both grids have; column 4 exists only in the
    // three-pair grid.
    for (int c : {0, 2})
        EXPECT_EQ(a->columnMinimumWidth(c), b->columnMinimumWidth(c));
    EXPECT_EQ(a->columnMinimumWidth(4), a->columnMinimumWidth(0));
    EXPECT_EQ(a->columnStretch(0), 0);
    EXPECT_EQ(a->columnStretch(1), 1) << "fields share the width, captions do not grow";
    // This grid was never given to a widget, so nothing else deletes it; the form owns the other
    // one.
    delete b;
}
