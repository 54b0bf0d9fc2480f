/*
 * Adds a text action to a tool bar; with an empty key it sets neither a shortcut nor a tool tip of
 * its own.
 */
#include "ToolBarAction.h"

#include <QAction>
#include <QKeySequence>
#include <QToolBar>

QAction* AddToolBarAction(QToolBar* bar, const QString& text, const QKeySequence& key)
{
    QAction* a = bar->addAction(text);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    return a;
}
