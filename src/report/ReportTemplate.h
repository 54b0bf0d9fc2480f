#pragma once

#include "ReportBand.h"
#include "XmlNode.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// A report layout: the page, the bands and the variables a form is asked for. Group headers
// nest in the order they are listed (the first is the outermost); the n-th group footer closes
// the n-th group header. Detail bands print after each row of the master band, over their own
// source, which follows the master's current row.
struct ReportTemplate
{
    // The version this program writes; a larger one was written by a newer program.
    static constexpr int CurrentVersion = 1;

    QString name;
    int version = CurrentVersion;
    // The page in logical units; default A4 portrait with 10 mm margins.
    int pageWidth = 2100;
    int pageHeight = 2970;
    bool landscape = false;
    int marginLeft = 100;
    int marginTop = 100;
    int marginRight = 100;
    int marginBottom = 100;
    QStringList variables;
    QList<ReportBand> bands;
    std::vector<XmlNode> unknown;

    // The page as printed (width and height swapped in landscape).
    QSize pageSize() const;
    int bodyWidth() const { return pageSize().width() - marginLeft - marginRight; }
    bool isEmpty() const { return bands.isEmpty(); }
    // The first band of a kind, or null.
    const ReportBand* band(ReportBand::Kind kind) const;
    QList<const ReportBand*> bandsOf(ReportBand::Kind kind) const;
    // The variables a form answers ("sCurKHname", "memoDate") in place of the template's own, as
    // the designer is opened on a template for a form.
    void useFormVariables();

    bool operator==(const ReportTemplate&) const = default;
};
