#pragma once

// Every position of a template and of a laid-out page is a whole number of tenths of a
// millimetre: 254 of them make an inch, so a 254 dpi device draws one logical unit per pixel.
namespace ReportUnits {

constexpr int PerMillimetre = 10;
constexpr int Dpi = 254;
// Dots per metre of the measuring device (QImage's resolution unit).
constexpr int DotsPerMetre = 10000;

constexpr int fromPoints(double points)
{
    return int(points * Dpi / 72.0 + 0.5);
}

} // namespace ReportUnits
