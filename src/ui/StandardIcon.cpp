#include "StandardIcon.h"

#include <QApplication>
#include <QHash>
#include <QStyleOption>

namespace {

// The style's picture with its greyed form drawn out for each size: some of the theme's pictures
// come with a disabled form that is the normal one, so a disabled button kept its colours.
QIcon withGreyedForm(QStyle::StandardPixmap which)
{
    QStyle* style = QApplication::style();
    const QIcon source = style->standardIcon(which);
    QList<QSize> sizes = source.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32)};
    QIcon icon;
    QStyleOption option;
    for (const QSize& size : std::as_const(sizes)) {
        const QPixmap normal = source.pixmap(size);
        if (normal.isNull())
            continue;
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(style->generatedIconPixmap(QIcon::Disabled, normal, &option), QIcon::Disabled);
    }
    return icon.isNull() ? source : icon;
}

} // namespace

const QIcon& StandardIcon(QStyle::StandardPixmap which)
{
    static QHash<int, QIcon> built;
    auto it = built.find(int(which));
    if (it == built.end())
        it = built.insert(int(which), withGreyedForm(which));
    return *it;
}
