/*
 * Flattens the given widgets depth first into one chain and links neighbours pairwise; a widget
 * that accepts Tab ends the descent, while null widgets and child windows are skipped.
 */
#include "TabOrder.h"

#include <QWidget>

namespace {

void collect(QWidget* w, QList<QWidget*>& out)
{
    if (!w)
        return;
    if (w->focusPolicy() & Qt::TabFocus) {
        out << w;
        return;
    }
    for (QObject* child : w->children())
        if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow())
            collect(c, out);
}

} // namespace

void SetTabOrder(const QList<QWidget*>& widgets)
{
    QList<QWidget*> chain;
    for (QWidget* w : widgets)
        collect(w, chain);
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
