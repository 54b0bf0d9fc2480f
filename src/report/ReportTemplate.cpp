/*
 * Gives the page size as printed and finds bands by kind, in list order.
 */
#include "ReportTemplate.h"

QSize ReportTemplate::pageSize() const
{
    return landscape ? QSize(pageHeight, pageWidth) : QSize(pageWidth, pageHeight);
}

// The pointer leads into bands and dangles once that list is changed; the same holds for those of
// bandsOf().
const ReportBand* ReportTemplate::band(ReportBand::Kind kind) const
{
    for (const ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

QList<const ReportBand*> ReportTemplate::bandsOf(ReportBand::Kind kind) const
{
    QList<const ReportBand*> out;
    for (const ReportBand& b : bands)
        if (b.kind == kind)
            out.append(&b);
    return out;
}

void ReportTemplate::useFormVariables()
{
    variables = {QStringLiteral("sCurKHname"), QStringLiteral("memoDate")};
}
