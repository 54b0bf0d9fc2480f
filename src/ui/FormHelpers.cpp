/*
 * Prepares the controls of a form and filters its key presses. Most helpers are one-shot: they set
 * properties on the widgets they are given, or on a form's named or typed children, and keep no
 * state. EnterMovesFocus is the exception, staying behind as an application-wide event filter that
 * turns Enter into Tab or a click. FormKeyPress makes a similar per-window test for its caller,
 * using EditsText to leave cursor keys to controls that need them. ShowTitleOnly talks to the X
 * server directly and is empty unless built with QX_HAVE_XCB.
 */
#include "FormHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>

#ifdef QX_HAVE_XCB
#include <xcb/xcb.h>
#endif

void ApplyImeName(QWidget* form, const QString& imeName)
{
    if (!form)
        return;
    // A name of blanks only counts as no name, so even the "chinese" controls then lose their
    // preference.
    const QString name = imeName.trimmed();
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const bool text = qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w)
            || qobject_cast<QAbstractSpinBox*>(w)
            || (qobject_cast<QComboBox*>(w) && static_cast<QComboBox*>(w)->isEditable());
        if (!text)
            continue;
        w->setInputMethodHints(Qt::ImhNone);
        if (!name.isEmpty() && w->property("imeMode").toString() == QLatin1String("chinese")) {
            w->setAttribute(Qt::WA_InputMethodEnabled, true);
            w->setProperty("imeName", name);
        } else {
            // Setting an invalid QVariant removes the dynamic property, so a name from an earlier
            // call does not linger.
            w->setProperty("imeName", QVariant());
        }
    }
}

bool EditsText(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

QKeyEvent* FormKeyPress(
    const QWidget* form, QObject* watched, QEvent* event, std::initializer_list<int> textKeys)
{
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    auto* w = qobject_cast<QWidget*>(watched);
    // The form must itself be a window, since window() is compared with it; controls in a popup or
    // another dialog fail the test.
    if (!w || w->window() != form || !form->isVisible())
        return nullptr;
    // Only the first delivery, to the control with the focus: a key that control passed on to
    // its parent has had its turn.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == form && w != focus)
        return nullptr;
    auto* key = static_cast<QKeyEvent*>(event);
    if (std::find(textKeys.begin(), textKeys.end(), key->key()) != textKeys.end() && EditsText(w))
        return nullptr;
    // The event still belongs to Qt: the caller may read it during the delivery but must not keep
    // or delete it.
    return key;
}

void EnableNavButtons(QWidget* form, bool enabled)
{
    if (!form)
        return;
    static const char* names[] = {"tbFirst", "tbPrior", "tbNext", "tbLast", "tbPrint", "tbSet", "tbExpert"};
    for (const char* n : names) {
        QObject* o = form->findChild<QObject*>(QLatin1String(n));
        if (!o)
            return;
        // A child that is no widget, such as a QAction, has no setEnabled reachable through
        // QWidget, so it is switched through its "enabled" property.
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setEnabled(enabled);
        else
            o->setProperty("enabled", enabled);
    }
}

void ApplyDeptPicker(QComboBox* combo, const DeptRestriction::Picker& picker)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(picker.items);
    if (combo->isEditable())
        combo->setEditText(picker.text);
    else if (!picker.text.isEmpty()) {
        // A drop-down that is not editable can only show one of its items, so a text missing from
        // the list is appended before it is selected.
        if (combo->findText(picker.text) < 0)
            combo->addItem(picker.text);
        combo->setCurrentText(picker.text);
    } else {
        // Filling an empty combo selects its first item; -1 undoes that, so that no department
        // appears chosen.
        combo->setCurrentIndex(-1);
    }
    combo->setEnabled(picker.enabled);
    if (!picker.enabled) {
        combo->setStyleSheet(QStringLiteral("QComboBox { background-color: aqua; }"));
        combo->setFocusPolicy(Qt::NoFocus);
    }
}

void MakeTwoColumnList(QListWidget* list, int columnWidth, int visibleRows)
{
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(QSize(columnWidth, 22));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int frame = 2 * list->frameWidth();
    // The fixed width holds two grid cells, the permanent scroll bar, both frame edges and 4 spare
    // pixels; with less, the second column would wrap below the first. The height uses the 22
    // pixel row of the grid size: 8 rows and a 1 pixel frame give 176 + 2 + 4 = 182.
    list->setFixedWidth(2 * columnWidth + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + frame + 4);
    list->setMinimumHeight(visibleRows * 22 + frame + 4);
}

EnterMovesFocus::EnterMovesFocus(QWidget* form)
    : QObject(form)
    , m_form(form)
{
}

void EnterMovesFocus::install(QWidget* form)
{
    // The filter is a child of the form, so it is destroyed with it, and Qt then drops it from the
    // application's filter list.
    if (form)
        qApp->installEventFilter(new EnterMovesFocus(form));
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter arrives with KeypadModifier set, so that one is tolerated; Ctrl, Shift or
    // Alt with Enter passes through untouched.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // An application filter sees events of every window. An open drop-down list is a window of its
    // own, so Enter there still picks the item.
    if (!w || w->window() != m_form || !m_form->isActiveWindow())
        return false;
    if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->click();
        return true;
    }
    // The same as Tab: the widget hands it to its window's focus chain.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // This Tab runs through the same filter again, but it is not Enter and passes, so there is no
    // recursion.
    QCoreApplication::sendEvent(w, &tab);
    return true;
}

QStatusBar* MakeStatusPanels(QWidget* parent, const QList<int>& widths, int rightFrom, QList<QLabel*>* panels)
{
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < widths.size(); ++i) {
        auto* panel = new QLabel(bar);
        panel->setMinimumWidth(widths[i]);
        if (i >= rightFrom)
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The last panel takes the rest of the bar, where the organisation text fits.
        bar->addWidget(panel, i == widths.size() - 1 ? 1 : 0);
        *panels << panel;
    }
    return bar;
}

void MakePasswordEdit(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // The platform's style would draw dots; the program's users know a password by its "*".
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

void ShowTitleOnly(QWidget* window)
{
#ifdef QX_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->isWindow())
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_connection_t* c = x11->connection();
    static const char name[] = "_MOTIF_WM_HINTS";
    // The length leaves out the closing NUL, and 0 lets the server create the atom if it does not
    // exist. Waiting for the reply is a round trip to the server.
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr);
    if (!atom)
        return;
    // flags (functions | decorations), functions (move only), decorations (border | title),
    // input mode, status.
    const quint32 hints[5] = {1u | 2u, 4u, 2u | 8u, 0u, 0u};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32, 5, hints);
    // xcb buffers requests, so the flush sends the property now; the reply was allocated by xcb
    // and is the caller's to free.
    xcb_flush(c);
    free(atom);
#else
    Q_UNUSED(window);
#endif
}
