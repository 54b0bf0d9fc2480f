#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The template file: UTF-8 XML with a version number, one file per template in the folder "Qr"
// beside the program. Reading keeps elements it does not know (a newer program's) and says so in
// a note; writing is canonical, so loading and saving a file gives the same bytes.
class TemplateXml
{
public:
    static QString extension() { return QStringLiteral(".qxr"); }
    // A template is a few kilobytes of text (pictures stay in files of their own): anything much
    // larger is not one of ours, and is refused before it is parsed.
    static constexpr int MaxFileBytes = 4 * 1024 * 1024;
    // Content of a newer program is kept at most this deep.
    static constexpr int MaxUnknownDepth = 64;
    // The largest number an attribute may hold (positions and sizes in tenths of a millimetre),
    // and the largest font size in points: a file with more is refused, not laid out.
    static constexpr int MaxNumber = 1000000;
    static constexpr int MaxFontSize = 1000;
    // The file of a template in a folder.
    static QString pathFor(const QString& folder, const QString& name);

    // Parses a template. False when the bytes are not one of our templates or are damaged; error
    // says why (with the line). notes receives remarks that do not stop the template opening.
    static bool fromBytes(const QByteArray& bytes, ReportTemplate* out, QString* error, QStringList* notes);
    static QByteArray toBytes(const ReportTemplate& report);

    // Reads a file; the error names it. out is untouched on failure.
    static bool read(const QString& path, ReportTemplate* out, QString* error, QStringList* notes);
    // Writes through a temporary file, so a failure leaves the old file as it was.
    static bool write(const ReportTemplate& report, const QString& path, QString* error);
    // The template of that name in the folder: a missing file gives an empty template named so
    // (and true); a damaged one false.
    static bool load(
        const QString& folder, const QString& name, ReportTemplate* out, QString* error, QStringList* notes);
};
