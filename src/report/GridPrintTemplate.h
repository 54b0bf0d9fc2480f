#pragma once

#include "ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One shown column of a list grid as its print sees it.
struct GridPrintColumn
{
    QString caption; // "group|caption" prints as a two-level heading
    int screenWidth = 80; // pixels on screen: the shares of the paper's width
    int alignment = 0; // 0 left, 1 centre, 2 right
    // Numbers and dates shrink to fit and never wrap: a figure that lost a character would be a
    // different figure. Text wraps inside its cell.
    bool figure = false;
    QString footer; // the footer row's text, empty for none
    // Cell texts as the grid shows them, from some of the rows: what the widths are fitted to.
    QStringList samples;
};

// What a grid print is made from: its columns, texts and how the widths are fitted.
struct GridPrintSpec
{
    QString title;
    QString header; // left of every page's header; empty for none
    QString footer; // right of every page's footer; empty for none
    QList<GridPrintColumn> columns;
    // 0: columns share the paper's width by their screen widths; 1: as well, and the type is
    // sized by the same scale ("fitted by their widths").
    int fit = 0;
};

// A report template built from a grid: title, page header, column headings, one data row per
// grid row (field "c<n>" of the source "frxDM" for the n-th shown column), the footer row and
// the page footer with the page numbers. The fitting keeps every figure whole: it tries the
// paper upright, then on its side (when the orientation is free), then smaller type down to
// Floor points, then lets text cells wrap; figures keep their full width throughout.
class GridPrintTemplate
{
public:
    static constexpr double BaseSize = 9;
    // The smallest type a clerk still reads without a glass.
    static constexpr double Floor = 6;
    static QString sourceName() { return QStringLiteral("frxDM"); }
    static QString fieldName(int column) { return QStringLiteral("c%1").arg(column); }

    enum class Orientation { Choose, AsGiven };

    struct Result
    {
        ReportTemplate report;
        // Texts for the template's named text objects (title, headings, footers), printed as
        // given rather than read as expressions.
        QHash<QString, QString> texts;
        bool fits = false;
        double pointSize = BaseSize;
        bool wrapsText = false;
        // Why the columns do not fit the paper, when they do not.
        QString problem;
    };

    // paper: the page size, orientation and margins to use (the rest of it is ignored); with
    // Choose its orientation is only the first one tried.
    static Result build(const GridPrintSpec& spec, const ReportTemplate& paper, Orientation orientation);
};
