/*
 * Turns typing and Enter into signals, leaving the search itself and the reaction to Enter to
 * whoever connects to them.
 */
#include "DataGridView.h"

#include <QApplication>
#include <QKeyEvent>

DataGridView::DataGridView(QWidget* parent)
    : QTableView(parent)
{
}

void DataGridView::keyboardSearch(const QString& search)
{
    if (search.isEmpty())
        return;
    // A pause longer than the platform's keyboard interval starts afresh: "a" then a quick "b"
    // reports "a" and "ab", a slow "b" reports "b".
    if (!m_lastKey.isValid() || m_lastKey.elapsed() > QApplication::keyboardInputInterval())
        m_search.clear();
    m_search += search;
    m_lastKey.start();
    Q_EMIT searchTyped(m_search);
}

void DataGridView::reset()
{
    // New rows start a new search.
    m_search.clear();
    QTableView::reset();
}

void DataGridView::keyPressEvent(QKeyEvent* event)
{
    // Enter with Ctrl or Alt held goes on to the table view's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Q_EMIT enterPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
