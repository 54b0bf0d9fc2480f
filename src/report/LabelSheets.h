#pragma once

#include "ReportTemplate.h"

#include <QList>
#include <QString>

// A sheet of labels: the paper, where the first label sits, their size and spacing (logical units).
struct LabelSheet
{
    QString caption;
    int pageWidth = 2100;
    int pageHeight = 2970;
    int left = 0;
    int top = 0;
    int columns = 1;
    int rows = 1;
    int labelWidth = 0;
    int labelHeight = 0;
    int gapX = 0; // between columns
    int gapY = 0; // between rows
};

namespace LabelSheets {

// The label sheets the designer offers beside the papers.
QList<LabelSheet> all();
// Lays t out for sheet: paper, margins and the first data band's height and columns, so that
// each row of that band becomes one label. False with the reason in *why, t then unchanged.
bool apply(ReportTemplate& t, const LabelSheet& sheet, QString* why);

} // namespace LabelSheets
