#pragma once

#include <QIcon>
#include <QStyle>

// The application style's standard picture, built once for the whole run. Forms that open again
// and again ask for the same few pictures; an icon built anew at every opening leaves its own
// entries in Qt's icon cache each time, so memory grew with every opening. The disabled form is
// the style's greyed one at every size, as for every other button.
const QIcon& StandardIcon(QStyle::StandardPixmap which);
