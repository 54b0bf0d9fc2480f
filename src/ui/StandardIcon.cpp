#include "StandardIcon.h"

#include <QApplication>
#include <QHash>

const QIcon& StandardIcon(QStyle::StandardPixmap which)
{
    static QHash<int, QIcon> built;
    auto it = built.find(int(which));
    if (it == built.end())
        it = built.insert(int(which), QApplication::style()->standardIcon(which));
    return *it;
}
