#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The program's date texts: "yyyy-MM-dd", and the placeholder 1900-08-14 that stands for "no
// date". Lists show a date only from 1901-08-14 on, so the placeholder, NULL and anything older
// show empty.
namespace DateText {

// The placeholder the editors store for a date that was not given.
inline QDate EmptyDate()
{
    return QDate(1900, 8, 14);
}
// The first date lists show.
inline QString DisplayThreshold()
{
    return QStringLiteral("1901-08-14");
}

// "yyyy-MM-dd" of a date value (QDate, QDateTime or stored text); empty when there is none.
QString Text(const QVariant& value);
// The text a list shows: Text() when it compares equal to or later than "1901-08-14", else empty.
QString Display(const QVariant& value);
// True when the value's text is strictly later than "1901-08-14" (the asset summary's rule).
bool LaterThanThreshold(const QVariant& value);
// True for a date value, including the "yyyy-MM-dd[ hh:mm:ss]" texts SQLite hands back.
bool IsDateValue(const QVariant& value);
// "yyyy年MM月dd日" for report periods.
QString ReportText(const QDate& date);

} // namespace DateText
