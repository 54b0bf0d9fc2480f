#pragma once

#include <QFont>
#include <QString>

// A font as a template names it. Sizes are points; the layout turns them into a whole number of
// logical units so every output measures text the same way.
struct ReportFont
{
    QString family = QStringLiteral("Noto Sans CJK SC");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The font sized in logical units (pixels of a 254 dpi device, 0.1 mm each), unhinted.
    QFont toQFont() const;
    bool operator==(const ReportFont&) const = default;
};
