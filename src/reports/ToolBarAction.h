#pragma once

class QAction;
class QKeySequence;
class QString;
class QToolBar;

// A text-only tool button whose tool tip names its shortcut, the shortcut working anywhere in
// the window.
QAction* AddToolBarAction(QToolBar* bar, const QString& text, const QKeySequence& key);
