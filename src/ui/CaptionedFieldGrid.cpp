/*
 * Lays out caption and field pairs on a QGridLayout: pair p takes column 2p for its caption and
 * column 2p + 1 for its field.
 */
#include "CaptionedFieldGrid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

CaptionedFieldGrid::CaptionedFieldGrid(int pairs, QWidget* parent)
    : QGridLayout(parent)
    , m_pairs(qMax(1, pairs))
{
    setContentsMargins(10, 10, 10, 10);
    setHorizontalSpacing(6);
    setVerticalSpacing(7);
    // Only field columns stretch, so extra width never widens the captions.
    for (int p = 0; p < m_pairs; ++p)
        setColumnStretch(2 * p + 1, 1);
}

void CaptionedFieldGrid::fitCaptions(const QString& widestCaption)
{
    // The font is read at this moment; a later font change needs another call.
    const QFontMetrics metrics(parentWidget() ? parentWidget()->font() : QApplication::font());
    const int width = metrics.horizontalAdvance(widestCaption) + 8;
    for (int p = 0; p < m_pairs; ++p)
        setColumnMinimumWidth(2 * p, width);
}

QLabel* CaptionedFieldGrid::add(int row, int pair, const QString& caption, QWidget* field, int span)
{
    auto* label = new QLabel(caption, parentWidget());
    // A memo or list grows downwards: its caption stays beside its first line.
    const bool tall = qobject_cast<QAbstractScrollArea*>(field) != nullptr;
    label->setAlignment(Qt::AlignRight | (tall ? Qt::AlignTop : Qt::AlignVCenter));
    label->setBuddy(field);
    addWidget(label, row, 2 * pair);
    // A span counts pairs, and the captions between them are covered too: span 2 at pair 0 takes 3
    // columns, 1 to 3. Values below 1 count as 1.
    addWidget(field, row, 2 * pair + 1, 1, 2 * qMax(1, span) - 1);
    return label;
}

void CaptionedFieldGrid::addField(int row, int pair, QWidget* field, Qt::Alignment alignment)
{
    addWidget(field, row, 2 * pair + 1, alignment);
}

QWidget* CaptionedFieldGrid::inRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    bool first = true;
    for (QWidget* w : widgets) {
        // The first widget takes the spare width, the others keep their own.
        h->addWidget(w, first ? 1 : 0);
        first = false;
    }
    return row;
}
