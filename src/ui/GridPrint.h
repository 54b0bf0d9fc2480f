#pragma once

#include "DataSource.h"
#include "GridPrintTemplate.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class DataGrid;
class ReportDocument;

// A grid printed as a table through the report engine: its shown columns in screen order with
// their headings, widths, alignments and footers, rows in the grid's order as the grid shows
// them. The first page starts with the title between two empty lines; every page has the header
// text at the left above the table, the footer text at the right and the page number below it.
// The columns are fitted to the paper so that no figure loses a character (GridPrintTemplate).
class GridPrint
{
public:
    // fit 0: columns share the page width by their screen widths, rows grow to show wrapped
    // text; fit 1: the type is scaled with the columns too; any other value keeps the previous
    // choice. footer "date" prints "打印日期：" and today's date.
    GridPrint(DataGrid* grid, const QString& title, int fit, const QString& footer, const QString& header);
    ~GridPrint();

    // The day of the footer's "date" (today unless set).
    void setPrintDate(const QDate& date) { m_date = date; }
    const QString& footerText() const { return m_footer; }
    const QString& title() const { return m_title; }
    int fit() const { return m_fit; }
    DataGrid* grid() const { return m_grid; }

    // The columns, texts and samples the template is fitted to (the first rows are read).
    GridPrintSpec spec() const;
    // The template for the paper (A4 upright, 10 mm margins, unless given); with Choose the
    // orientation is the one the columns need.
    GridPrintTemplate::Result layout(const ReportTemplate& paper = defaultPaper(),
        GridPrintTemplate::Orientation orientation = GridPrintTemplate::Orientation::Choose) const;
    // The grid's rows as the report source "frxDM" (fields "c0".. in the order of spec()).
    DataSource* source();
    // A document of the layout over source(), with the layout's texts placed: for exports.
    std::unique_ptr<ReportDocument> document(const GridPrintTemplate::Result& layout);

    static ReportTemplate defaultPaper();

private:
    class Rows;

    DataGrid* m_grid;
    QString m_title;
    QString m_header;
    QString m_footer;
    QDate m_date;
    int m_fit;
    std::vector<int> m_columns; // grid column indexes of the shown columns, in screen order
    std::unique_ptr<Rows> m_rows;
};

// Shows the grid print in the report preview, from which the operator prints or exports.
void PrintGrid(DataGrid* grid, const QString& title, int fit, const QString& footer, const QString& header);
