#pragma once

#include "AssetCard.h"
#include "FileKinds.h"
#include "RecordSaveResult.h"
#include "RowVersion.h"

#include <QDate>

// One document of an asset (t_FileREC), texts as typed: saving trims them.
struct DocumentRecord
{
    QDate date;
    QString type;
    QString keeper;
    QString name;
    QString location; // where the document is kept: the path of its file when it was chosen
    QString content; // F_memo1
    QString remark; // F_memo2

    bool operator==(const DocumentRecord&) const = default;
};

namespace DocumentField {
inline const QString Name = QStringLiteral("F_FileName");
inline const QString Location = QStringLiteral("F_Address");
} // namespace DocumentField

// The largest file a document stores: the one limit of documents and pictures.
inline constexpr qint64 MaxDocumentBytes = MaxStoredFileBytes;

// The record of a stored t_FileREC row.
DocumentRecord LoadDocumentRecord(const AssetFieldReader& value);

// Validates (a name is required) and writes the document: a new one for the asset with
// F_mainID assetMainId, together with the whole file at its location when a file is there; or
// the texts of the edited row (its stored file stays as it is) if the row still holds the version
// read. A file that is empty, unreadable or larger than MaxDocumentBytes is refused with a
// message naming it, and nothing is written.
RecordSaveResult SaveDocument(
    DataServices& dm, const DocumentRecord& record, const RowRef& edited, int assetMainId);

// The file name a stored document is written under in the program's "temp" folder: the last part
// of name (after any "/" or "\"), without control characters, the characters file systems refuse
// (<>:"/\|?*), leading and trailing blanks and dots, so it can never lead out of that folder;
// "文档" when nothing is left. A name longer than a file name may be (MaxTempNameBytes in UTF-8)
// is shortened: its beginning, "~" and eight characters of a hash of the whole name (two long
// names that begin alike still get names of their own), then its extension.
QString DocumentTempName(const QString& name);
// File systems take names of up to 255 bytes; room is left for the "(2)" of a second copy.
inline constexpr int MaxTempNameBytes = 240;

// Where "打开" finds the document of row id: the file at location when one is there; otherwise
// its stored copy written into tempFolder (created when missing) under DocumentTempName(name).
// A file of that name holding other content (an older copy, or one the operator edited) is left
// alone: the copy goes under "name(2).ext", "name(3).ext"… instead. Empty with error set when
// there is nothing to open or the copy cannot be written.
QString PrepareDocumentOpen(DataServices& dm, int id, const QString& location, const QString& name,
    const QString& tempFolder, QString* error);
