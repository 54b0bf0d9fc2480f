#pragma once

#include "ReportDocument.h"
#include "ReportTemplate.h"

#include <QStringList>

// Small builders for the report tests' templates.
inline ReportElement TextAt(int x, int y, int w, int h, const QString& content, const QString& name = {})
{
    ReportElement e;
    e.name = name;
    e.geometry = QRect(x, y, w, h);
    e.content = content;
    return e;
}

inline ReportBand MakeBand(
    ReportBand::Kind kind, int height, QList<ReportElement> elements, const QString& source = {})
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.elements = std::move(elements);
    b.source = source;
    return b;
}

// Every text line of a page, top to bottom and left to right as laid out.
inline QStringList PageLines(const ReportPage& page)
{
    QStringList out;
    for (const PageItem& it : page.items)
        if (it.kind == PageItem::Kind::Text)
            out += it.lines;
    return out;
}

inline QStringList AllLines(ReportDocument& doc)
{
    QStringList out;
    for (int i = 0; i < doc.pageCount(); ++i)
        out += PageLines(*doc.page(i));
    return out;
}
