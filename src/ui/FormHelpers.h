#pragma once

#include "DeptRestriction.h"

#include <QObject>

#include <initializer_list>

class QComboBox;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;
class QWidget;

// Gives the text controls of a form the operator's input method. Controls that ask for Chinese
// input carry the dynamic property "imeMode" = "chinese"; with a name configured they keep input
// methods enabled and get the name in their "imeName" property (the platform input method
// chooses the engine); every other text control gets no preference.
void ApplyImeName(QWidget* form, const QString& imeName);

// Whether a control edits text, so that Home and End move its cursor rather than a list.
bool EditsText(const QWidget* control);

// A key press the form sees before its controls: the event when it is the first delivery (to
// the control with the focus) inside the visible form, and not one of textKeys pressed in a
// control that edits text (where they move the cursor); nullptr otherwise.
QKeyEvent* FormKeyPress(
    const QWidget* form, QObject* watched, QEvent* event, std::initializer_list<int> textKeys);

// Enables or disables the form's children named tbFirst, tbPrior, tbNext, tbLast, tbPrint, tbSet
// and tbExpert, in this order; a missing name stops the walk there.
void EnableNavButtons(QWidget* form, bool enabled);

// Sets up a "使用部门" drop-down for the logged-in operator (see DeptRestriction::DeptPicker):
// a disabled one is coloured aqua and taken out of the tab order.
void ApplyDeptPicker(QComboBox* combo, const DeptRestriction::Picker& picker);

// A status bar of panels with the given minimum widths, appended to panels: panels from
// rightFrom on are right-aligned, and the last one takes the rest of the bar.
QStatusBar* MakeStatusPanels(
    QWidget* parent, const QList<int>& widths, int rightFrom, QList<QLabel*>* panels);

// Makes a line edit a password box that masks every character with "*".
void MakePasswordEdit(QLineEdit* edit);

// Asks the window manager to draw no close, minimise or maximise box on a shown window whose
// flags already ask for a title only. X11 window managers read the flags' hints as "no
// restriction" when no button is wanted, so the hints are set here explicitly, before the window
// is first shown (this creates its native window). Off X11 it does nothing.
void ShowTitleOnly(QWidget* window);

// Lays a check list out in two columns of the given width (filled row by row, scrolling down).
void MakeTwoColumnList(QListWidget* list, int columnWidth, int visibleRows);

// Enter moves the focus to the next control of the form, as Tab does, except in multi-line
// editors; Enter on a button presses it. Install once per form.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    static void install(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterMovesFocus(QWidget* form);
    QWidget* m_form;
};
