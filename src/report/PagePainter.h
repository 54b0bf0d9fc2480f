#pragma once

class QPainter;
struct PageItem;
struct ReportPage;

// Draws a laid-out page with QPainter: the one drawing path of the screen, the printer, PDF and
// the page images. The painter must be scaled so that one unit is 0.1 mm.
class PagePainter
{
public:
    static void paint(QPainter& painter, const ReportPage& page);
    // A chart item: its title, a pie of its slices and a legend with each slice's share.
    static void paintChart(QPainter& painter, const PageItem& item);
    // The scale that maps logical units onto a device of that resolution.
    static double scaleFor(double dpi);
};
