#pragma once

#include "ConnectionSettings.h"

#include <QString>

class QIODevice;

// The depreciation of a month or the table of a year as CSV, for accounting systems and scripts:
// the same computation as the statistics forms, without a window. The heading row holds the
// titles of the statistics grid's columns, then one line per asset ordered by code.
//
//     DepreciationExport::Request r;
//     if (!DepreciationExport::parseMonth("2021-03", &r, &error)
//         || !DepreciationExport::write(s, dir, r, &out, &error))
//         ... print error, exit non-zero
class DepreciationExport
{
public:
    struct Request
    {
        bool wholeYear = false;
        int year = 0;
        int month = 0; // 1..12 for a month
        // Whose department restriction applies; an operator that does not exist, or is
        // disabled, is refused.
        QString operatorName = QStringLiteral("admin");
    };

    // "yyyy-MM" (the month may have one digit); false with a message on anything else.
    static bool parseMonth(const QString& text, Request* request, QString* error);
    // "yyyy"; false with a message on anything else.
    static bool parseYear(const QString& text, Request* request, QString* error);

    // Opens the database of s, computes and writes the CSV to out. False with the reason in
    // error, having written nothing when the operator or the database refused. note gets the
    // run's word on assets it could not compute (empty when none).
    static bool write(const ConnectionSettings& s, const QString& dir, const Request& request, QIODevice* out,
        QString* error, QString* note = nullptr);
};
