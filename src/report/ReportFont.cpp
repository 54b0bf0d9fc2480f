#include "ReportFont.h"

#include "ReportUnits.h"

QFont ReportFont::toQFont() const
{
    QFont f(family);
    f.setPixelSize(qMax(1, ReportUnits::fromPoints(pointSize)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Hinting would make widths depend on the device's resolution; pages must not.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}
