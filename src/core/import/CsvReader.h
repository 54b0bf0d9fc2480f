#pragma once

#include "SpreadsheetReader.h"

#include <QString>

// A CSV file as a workbook of one sheet named after the file. The text is UTF-8 (with or without
// a byte order mark) or, when it is not valid UTF-8, GB18030; the separator is the comma, the
// semicolon or the tab, whichever the first line holds most of outside quotes. Quoted fields may
// hold separators, doubled quotes and line breaks. Every non-empty field is a text cell: typing
// is the conversion's business.
class CsvReader : public SpreadsheetReader
{
public:
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, QString* error);

    QStringList sheetNames() const override { return {m_name}; }
    bool readSheet(int sheet, const RowHandler& row, QString* error) override;

    // The file's bytes as text, by the rules above.
    static QString decode(const QByteArray& bytes);
    // The separator the first line uses most outside quotes (comma when none).
    static QChar detectSeparator(const QString& text);

private:
    QString m_path;
    QString m_name;
};
