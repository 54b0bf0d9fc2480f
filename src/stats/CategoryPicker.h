#pragma once

class DataServices;
class QLineEdit;
class QToolButton;
class QWidget;

// The category filter of the statistics lists: a "..." button beside the text that picks a
// category path from the tree.
namespace CategoryPicker {

// The button ("SpeedButton3"), which leaves the focus where it is.
QToolButton* Button();
// Opens the tree in pick mode on the edit's text and puts the chosen path into the edit.
void PickInto(DataServices& dm, QWidget* parent, QLineEdit* edit);

} // namespace CategoryPicker
