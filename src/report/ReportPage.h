#pragma once

#include "PageItem.h"

#include <QSize>
#include <QString>
#include <vector>

// A laid-out page: what every renderer draws.
struct ReportPage
{
    int number = 0; // from 1
    QSize size; // logical units
    std::vector<PageItem> items;

    // Where a group starts on this page, for the preview's outline.
    struct OutlineEntry
    {
        QString text; // the group header's texts as printed
        int level = 0; // 0 for the outermost group
        int y = 0; // top of the header, logical units
    };
    std::vector<OutlineEntry> outline;
};
