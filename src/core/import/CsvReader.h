#pragma once

#include "SpreadsheetReader.h"

#include <QString>

// The encodings a CSV file is read in: by what the file holds, or as the operator says.
enum class CsvEncoding { Detect, Utf8, Gb18030 };

// A CSV file as a workbook of one sheet named after the file. The text is UTF-8 when the whole
// file is (with or without a byte order mark), else GB18030 when the whole file is, and refused
// otherwise: a file mixing the two would be imported garbled. The separator is the comma, the
// semicolon or the tab, whichever the first line holds most of outside quotes. Quoted fields may
// hold separators, doubled quotes and line breaks. Every non-empty field is a text cell: typing
// is the conversion's business.
class CsvReader : public SpreadsheetReader
{
public:
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, QString* error);

    QStringList sheetNames() const override { return {m_name}; }
    bool readSheet(int sheet, const RowHandler& row, QString* error) override;

    // Reads the file in this encoding from now on (Detect: by the rules above).
    void setEncoding(CsvEncoding encoding) { m_encoding = encoding; }
    // The encoding the last readSheet() read the file in (Detect before any).
    CsvEncoding encodingUsed() const { return m_used; }
    static QString encodingName(CsvEncoding encoding);

    struct Decoded
    {
        QString text;
        CsvEncoding used = CsvEncoding::Detect; // Detect: refused, error tells why
        QString error; // names the first line that does not decode
    };
    // The file's bytes as text, by the rules above or in the encoding asked for.
    static Decoded decode(const QByteArray& bytes, CsvEncoding encoding = CsvEncoding::Detect);
    // The separator the first line uses most outside quotes (comma when none).
    static QChar detectSeparator(const QString& text);

private:
    QString m_path;
    QString m_name;
    CsvEncoding m_encoding = CsvEncoding::Detect;
    CsvEncoding m_used = CsvEncoding::Detect;
};
