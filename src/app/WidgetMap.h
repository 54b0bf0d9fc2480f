#pragma once

#include <QObject>
#include <QString>

class QTimer;

// For scripted walks through the real program (scripts/*-walk.sh under a virtual display): while
// the environment names a file in QUORVEX_WIDGET_MAP, the places of the visible controls are
// written to it a few times a second, so a script finds a button, a menu entry or a list row by
// its name or caption instead of by a position that moves with every layout change. One line per
// control: window title, kind, object name, text, the centre in screen coordinates and the left
// edge (where a list row's check box is), tab separated; a list's shown rows come as an item (the first
// column's text) and a row ("|cell|cell|"). Off unless the variable is set.
class WidgetMap : public QObject
{
public:
    explicit WidgetMap(const QString& path, QObject* parent = nullptr);

    // Starts the map when the environment asks for one; the map lives as long as the application.
    static void startFromEnvironment();

private:
    void write();

    QString m_path;
    QTimer* m_timer;
    QByteArray m_last;
};
