/*
 * Turns the visible widgets of the running program into tab separated text and writes it to a
 * file. A timer calls write(), which walks the application's widgets, picks a kind for each by its
 * class and has line() append the record. Item views also go through items(), which descends into
 * their model. The finished text is compared with the last one saved, and the file is replaced
 * only when they differ.
 */
#include "WidgetMap.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>

namespace {

// Keeps a caption from breaking the record format: a tab would start a new field and a newline a
// new record, so both become spaces. The '&' mark goes too, so "&Save", a tab and "Ctrl+S" come
// out as "Save Ctrl+S".
QString clean(QString text)
{
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A caller that has no left edge leaves it at -1; the centre's x is then written a second time, so
// the record has seven fields either way.
void line(QByteArray* out, const QWidget* top, const char* kind, const QString& name, const QString& text,
    const QPoint& centre, int left = -1)
{
    out->append(clean(top->windowTitle()).toUtf8())
        .append('\t')
        .append(kind)
        .append('\t')
        .append(name.toUtf8())
        .append('\t')
        .append(clean(text).toUtf8())
        .append('\t')
        .append(QByteArray::number(centre.x()))
        .append('\t')
        .append(QByteArray::number(centre.y()))
        .append('\t')
        .append(QByteArray::number(left < 0 ? centre.x() : left))
        .append('\n');
}

// The rows of a list shown now, by the text of their first column (a tree's open branches too).
void items(QByteArray* out, const QWidget* top, const QAbstractItemView* view, const QModelIndex& parent)
{
    const QAbstractItemModel* m = view->model();
    if (!m)
        return;
    const QRect shown = view->viewport()->rect();
    // The cap holds per parent and bounds the work of one tick: of 2000 rows under one parent,
    // only the first 500 are looked at.
    const int rows = qMin(m->rowCount(parent), 500);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        const QRect rect = view->visualRect(i);
        // A row in a closed branch has no valid rectangle. A row cut off by the viewport's edge
        // counts only while its centre is still in view, since that is the point reported.
        if (rect.isValid() && shown.contains(rect.center())) {
            const QPoint centre = view->viewport()->mapToGlobal(rect.center());
            const int left = view->viewport()->mapToGlobal(rect.topLeft()).x();
            line(out, top, "item", view->objectName(), i.data().toString().trimmed(), centre, left);
            // The whole row, "|a|b|c|", for finding a row by any of its cells.
            QString cells = QStringLiteral("|");
            for (int c = 0; c < m->columnCount(parent); ++c)
                cells += m->index(r, c, parent).data().toString().trimmed() + QLatin1Char('|');
            line(out, top, "row", view->objectName(), cells, centre, left);
        }
        // Done for rows out of view as well: an open branch can have its own row scrolled off the
        // top while its children are still shown.
        if (m->hasChildren(i))
            items(out, top, view, i);
    }
}

} // namespace

WidgetMap::WidgetMap(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &WidgetMap::write);
    m_timer->start();
}

void WidgetMap::startFromEnvironment()
{
    // The application object becomes the parent and owner, so it must exist before this is called.
    const QString path = qEnvironmentVariable("QUORVEX_WIDGET_MAP");
    if (!path.isEmpty())
        new WidgetMap(path, qApp);
}

void WidgetMap::write()
{
    QByteArray out;
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        const QWidget* top = w->window();
        const QPoint centre = w->mapToGlobal(w->rect().center());
        // The order of the casts matters: a QToolButton is also a QAbstractButton, so it is tried
        // first, and one without a default action falls through to the plain button branch.
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                if (a->isVisible() && !a->text().isEmpty())
                    line(&out, top, "menu", a->objectName(), a->text(),
                        bar->mapToGlobal(bar->actionGeometry(a).center()));
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    line(&out, top, "action", a->objectName(), a->text(),
                        menu->mapToGlobal(menu->actionGeometry(a).center()));
        } else if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->defaultAction()) {
            // A tool bar's button goes by its action's name.
            const QString name
                = w->objectName().isEmpty() ? tool->defaultAction()->objectName() : w->objectName();
            line(&out, top, "button", name, tool->defaultAction()->text(), centre);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            line(&out, top, "button", w->objectName(), button->text(), centre);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            line(&out, top, "list", w->objectName(), {}, centre);
            items(&out, top, view, view->rootIndex());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            line(&out, top, "edit", w->objectName(), edit->placeholderText(), centre);
        } else if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
            line(&out, top, "widget", w->objectName(), {}, centre);
        }
    }
    if (out == m_last)
        return;
    // QSaveFile puts the new content in place only on commit, so a reader does not meet a
    // half-written map. m_last changes only after a successful commit, so a failed write is tried
    // again at the next tick.
    QSaveFile f(m_path);
    if (f.open(QIODevice::WriteOnly) && f.write(out) == out.size() && f.commit())
        m_last = out;
}
