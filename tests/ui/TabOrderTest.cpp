#include "TabOrder.h"
#include "CaptionedFieldGrid.h"
#include "CheckedDateEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(TabOrder, TabFollowsTheListAndAContainerStandsForItsFields)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    // Made in an order different from the one wanted.
    auto* a = new QLineEdit(&form);
    auto* date = new CheckedDateEdit(&form);
    auto* x = new QLineEdit;
    auto* y = new QLineEdit;
    QWidget* pair = CaptionedFieldGrid::inRow({x, y}); // no focus of its own, no proxy
    pair->setParent(&form);
    auto* b = new QLineEdit(&form);
    auto* clickOnly = new QPlainTextEdit(&form);
    clickOnly->setFocusPolicy(Qt::ClickFocus);
    auto* first = new QLineEdit(&form);
    for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layout->addWidget(w);
    date->setChecked(true);
    SetTabOrder({first, date, clickOnly, a, pair, b});
    form.show();

    // The widgets Tab reaches from the first one, walking the chain as Qt does.
    QList<QWidget*> visited;
    for (QWidget* w = first->nextInFocusChain(); w != first && visited.size() < 10; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->focusProxy())
            visited << w;
    EXPECT_EQ(visited, QList<QWidget*>({date->checkBox(), date->dateEdit(), a, x, y, b}));
}
