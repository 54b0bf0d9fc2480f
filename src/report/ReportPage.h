#pragma once

#include "PageItem.h"

#include <QSize>
#include <vector>

// A laid-out page: what every renderer draws.
struct ReportPage
{
    int number = 0; // from 1
    QSize size; // logical units
    std::vector<PageItem> items;
};
