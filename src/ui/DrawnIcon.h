#pragma once

#include <QIcon>

// Pictures for commands the style has none for, drawn so that they read at a glance as what
// the command does.
enum class DrawnIconKind {
    Copy, // two overlapping sheets
    Edit, // a pencil over a sheet
};

QIcon DrawnIcon(DrawnIconKind kind);
