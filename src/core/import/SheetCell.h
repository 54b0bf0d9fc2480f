#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One cell of a sheet, typed as the file holds it. Kept small: a sheet of a hundred thousand rows
// holds millions of them.
struct SheetCell
{
    enum class Kind : quint8 { Empty, Number, Text, Bool, Date, Error };

    Kind kind = Kind::Empty;
    // Number: the value; Bool: 0 or 1; Date: the Julian day, the time of day as its fraction.
    double number = 0;
    // Text: the text; Error: the spreadsheet's error value ("#DIV/0!").
    QString text;

    static SheetCell ofNumber(double value) { return {Kind::Number, value, {}}; }
    static SheetCell ofText(const QString& value) { return {Kind::Text, 0, value}; }
    static SheetCell ofBool(bool value) { return {Kind::Bool, value ? 1.0 : 0.0, {}}; }
    static SheetCell ofError(const QString& value) { return {Kind::Error, 0, value}; }
    static SheetCell ofDate(const QDateTime& value) { return ofDate(value.date(), value.time()); }
    // An invalid date gives an empty cell; an invalid time counts as midnight.
    static SheetCell ofDate(const QDate& date, const QTime& time);
    // A date from its Julian day, the time of day as the fraction.
    static SheetCell ofJulianDay(double day) { return {Kind::Date, day, {}}; }

    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.isEmpty()); }
    // Date cells only. The date and the time of day stand as written, in no time zone: reading
    // a sheet never asks the system for its zone (which costs a file lookup each time).
    QDate date() const;
    QTime time() const;
    QDateTime dateTime() const;
    // What a grid shows: numbers without trailing zeros, dates as "yyyy-MM-dd[ hh:mm:ss]",
    // booleans as TRUE/FALSE.
    QString display() const;
};

using SheetRow = QList<SheetCell>;
