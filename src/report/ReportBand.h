#pragma once

#include "ReportElement.h"
#include "XmlNode.h"

#include <QList>
#include <QString>

// A horizontal strip of the page, printed once, per page, per row or per group.
struct ReportBand
{
    enum class Kind {
        ReportTitle,
        PageHeader,
        ColumnHeader,
        MasterData,
        DetailData,
        GroupHeader,
        GroupFooter,
        ColumnFooter,
        PageFooter,
        ReportSummary,
        // Printed before the first row of the detail band right after it, and only when that
        // band has rows: the captions of a detail table.
        DetailHeader
    };

    Kind kind = Kind::MasterData;
    QString name;
    int height = 50; // logical units
    // Data bands: the source they run over ("frxDM", "frxDetail1"...).
    QString source;
    // Group headers: a new group starts where the value of this expression changes.
    QString condition;
    // Data bands: rows laid out across this many columns before going down (label sheets).
    int columns = 1;
    int columnWidth = 0; // 0: the page's width shared out
    int columnGap = 0;
    // Master band: every row after the first starts a new page (one card a page).
    bool newPage = false;
    // Master band: its detail rows print on the same page as the row when they fit on one;
    // group header: it prints on the page of the row that follows it.
    bool keepTogether = false;
    // Detail bands: at most this many rows per master row; 0 for all (one picture of many).
    int maxRows = 0;
    QList<ReportElement> elements;
    std::vector<XmlNode> unknown;

    bool isData() const { return kind == Kind::MasterData || kind == Kind::DetailData; }
    bool operator==(const ReportBand&) const = default;
};
