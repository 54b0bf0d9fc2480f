#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

class DataGrid;
class QPainter;
class QPrinter;

// A grid printed as a table: its shown columns in screen order with their headings, rows in the
// grid's order with their colours, and the footer row at the end, fitted to the page width. The
// first page starts with the title between two empty lines; every page has the header text at the
// left above the table, and the footer text at the right and the page number below it. The
// rendering is separate from the preview so it can be written straight to a PDF file.
class GridPrint
{
public:
    // fit 0: columns stretched or shrunk to the page width, rows grow to show wrapped text;
    // fit 1: the whole table (text too) scaled by the column widths, one line a row; any other
    // value keeps the previous choice. footer "date" prints "打印日期：" and today's date.
    GridPrint(DataGrid* grid, const QString& title, int fit, const QString& footer, const QString& header);

    // The day of the footer's "date" (today unless set).
    void setPrintDate(const QDate& date) { m_date = date; }
    const QString& footerText() const { return m_footer; }
    int fit() const { return m_fit; }

    // Paints every page on the printer (or PDF writer) and returns the number of pages.
    int render(QPrinter* printer);

private:
    struct Col
    {
        int column;
        double width; // on paper
        int alignment;
        QString heading;
    };
    struct Page
    {
        int first;
        int last; // exclusive
        bool footerRow;
    };
    double rowHeight(QPainter& p, int row) const;
    void paintRow(QPainter& p, double top, double height, int row) const;
    void paintCells(QPainter& p, double top, double height, const QStringList& texts, bool heading,
        const QColor& text, const QColor& fill) const;

    DataGrid* m_grid;
    QString m_title;
    QString m_header;
    QString m_footer;
    QDate m_date;
    int m_fit;
    std::vector<Col> m_cols;
    double m_left = 0;
    double m_pad = 0;
    bool m_wrap = true;
};

// Shows the print preview of the grid, from which the operator prints or saves a PDF file.
void PrintGrid(DataGrid* grid, const QString& title, int fit, const QString& footer, const QString& header);
