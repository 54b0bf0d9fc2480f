/*
 * Moves documents between an asset's editor and its database rows, and turns a stored row back
 * into a file that can be opened. Saving gathers the texts, adds the bytes of the file for a new
 * record and leaves the write to SaveAttachedRecord. Opening runs the other way: it prefers the
 * file at the recorded location and falls back to the stored bytes, which it writes into a
 * temporary folder under a cleaned name. The bytes in F_fileOLE link the two paths, so a record
 * saved without a file can be opened only while its location still leads to one.
 */
#include "DocumentRecord.h"

#include "AttachedRecordSave.h"
#include "HostServices.h"
#include "SqlValue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Reads the file a new document stores; false with a refusal naming the file.
bool readDocumentFile(const QString& path, QByteArray* content, RecordSaveResult* refusal)
{
    const QFileInfo info(path);
    auto refuse = [&](const QString& text) {
        *refusal = RecordSaveResult::refused(DocumentField::Location, text.arg(path), MessWarning);
        return false;
    };
    // The size is tested before the file is opened, so an oversized file is never loaded into
    // memory.
    if (info.size() > MaxDocumentBytes)
        return refuse(
            QStringLiteral("文档文件") + StoredFileLimitText() + QStringLiteral("，不能保存到数据库中：%1"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("无法读取文档文件：%1"));
    *content = file.readAll();
    // readAll() reports no failure itself, and a broken read may return part of the file. Testing
    // this before the empty case also keeps a failed read from being reported as an empty file.
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("无法读取文档文件：%1"));
    if (content->isEmpty())
        return refuse(QStringLiteral("文档文件是空的，没有内容可以保存：%1"));
    return true;
}

// A file that cannot be opened counts as different, so the caller moves on to another name. The
// size comparison spares reading files of another length.
bool sameContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.size() == content.size() && file.open(QIODevice::ReadOnly) && file.readAll() == content;
}

} // namespace

DocumentRecord LoadDocumentRecord(const AssetFieldReader& value)
{
    auto text = [&](const char* field) { return SqlValue::text(value(QLatin1String(field))); };
    // The values are matched to the members of DocumentRecord by position. Six of them are
    // strings, so a changed order would still compile and silently swap texts.
    return {SqlValue::toDate(value(QStringLiteral("F_FileDate"))), text("F_FileType"), text("F_empName"),
        text("F_FileName"), text("F_Address"), text("F_memo1"), text("F_memo2")};
}

RecordSaveResult SaveDocument(
    DataServices& dm, const DocumentRecord& r, const RowRef& edited, int assetMainId)
{
    if (r.name.trimmed().isEmpty())
        return RecordSaveResult::refused(DocumentField::Name, QStringLiteral("文档名称不能为空！"));
    SqlParams columns {
        {QStringLiteral("F_FileDate"), r.date.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("F_FileType"), r.type.trimmed()},
        {QStringLiteral("F_empName"), r.keeper.trimmed()},
        {QStringLiteral("F_FileName"), r.name.trimmed()},
        {QStringLiteral("F_Address"), r.location.trimmed()},
        {QStringLiteral("F_memo1"), r.content.trimmed()},
        {QStringLiteral("F_memo2"), r.remark.trimmed()},
    };
    // Only a new record takes the file: an edited one keeps the content it was stored with.
    const QString path = r.location.trimmed();
    // A location that is a directory or free text, such as a shelf number, is no error: the record
    // is then saved with its texts alone.
    if (edited.id <= 0 && !path.isEmpty() && QFileInfo(path).isFile()) {
        QByteArray content;
        RecordSaveResult refusal;
        if (!readDocumentFile(path, &content, &refusal))
            return refusal;
        columns.insert(QStringLiteral("F_fileOLE"), content);
    }
    return SaveAttachedRecord(dm, AssetRegisterService::AttachedKind::Document, columns, edited, assetMainId);
}

QString DocumentTempName(const QString& name)
{
    QString last = name;
    // The later of the two separators counts, whichever kind it is: "a/b\c.pdf" gives "c.pdf".
    // Without one both searches return -1 and the name stays whole.
    const int slash = qMax(last.lastIndexOf(QLatin1Char('/')), last.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        last = last.mid(slash + 1);
    QString plain;
    for (const QChar c : std::as_const(last)) {
        // Surrogate halves belong to neither group, so characters outside the basic plane pass
        // through this loop intact.
        if (c.category() == QChar::Other_Control || QStringLiteral("<>:\"/\\|?*").contains(c))
            continue;
        plain += c;
    }
    // Leading dots would hide the file or name "." and ".."; trailing dots and blanks are dropped
    // by some file systems, which would then open another file than the one written.
    while (!plain.isEmpty() && (plain.front() == QLatin1Char('.') || plain.front().isSpace()))
        plain.remove(0, 1);
    while (!plain.isEmpty() && (plain.back() == QLatin1Char('.') || plain.back().isSpace()))
        plain.chop(1);
    if (plain.isEmpty())
        return QStringLiteral("文档");
    // The limit counts UTF-8 bytes, not characters: 80 Chinese characters of 3 bytes make exactly
    // 240 and pass, 81 make 243 and are shortened.
    if (plain.toUtf8().size() <= MaxTempNameBytes)
        return plain;
    const int dot = plain.lastIndexOf(QLatin1Char('.'));
    // An extension is what opens the file with the right program; a "." far from the end is
    // part of the name.
    const QString ext = dot > 0 && plain.size() - dot <= 16 ? plain.mid(dot) : QString();
    const QString tail = QLatin1Char('~')
        + QString::fromLatin1(
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(8))
        + ext;
    QString base = plain.left(plain.size() - ext.size());
    // With ".pdf" the tail takes 1 + 8 + 4 = 13 bytes and leaves 227 for the beginning, enough for
    // 75 Chinese characters.
    const int room = MaxTempNameBytes - int(tail.toUtf8().size());
    // A surrogate pair is removed as two units, since half a pair would not be a valid character.
    while (!base.isEmpty() && base.toUtf8().size() > room)
        base.chop(base.back().isLowSurrogate() && base.size() > 1 ? 2 : 1);
    while (!base.isEmpty() && (base.back() == QLatin1Char('.') || base.back().isSpace()))
        base.chop(1);
    return base + tail;
}

QString PrepareDocumentOpen(DataServices& dm, int id, const QString& location, const QString& name,
    const QString& tempFolder, QString* error)
{
    const QString source = location.trimmed();
    // The original is returned itself, not a copy, so changes made in the opened program go to
    // that file.
    if (!source.isEmpty() && QFileInfo(source).isFile())
        return source;
    QSqlQuery q(dm.database());
    if (!dm.run(q, QStringLiteral("select F_fileOLE from t_FileREC where F_ID = :id"),
            {{QStringLiteral("id"), id}})) {
        *error = DataServices::openFailText();
        return {};
    }
    // A missing row, a NULL and an empty value all end as empty content and share one message.
    const QByteArray content = q.next() ? q.value(0).toByteArray() : QByteArray();
    q.finish();
    if (content.isEmpty()) {
        *error = QStringLiteral("该文档没有保存文件内容，原文件也已不存在：%1")
                     .arg(source.isEmpty() ? name : source);
        return {};
    }
    if (!QDir().mkpath(tempFolder)) {
        *error = QStringLiteral("无法创建文件夹：%1").arg(tempFolder);
        return {};
    }
    const QString plain = DocumentTempName(name);
    // QFileInfo only splits the name here: "a.tar.gz" gives "a.tar" and "gz", so its second copy
    // becomes "a.tar(2).gz".
    const QFileInfo parts(plain);
    const QString base = parts.completeBaseName().isEmpty() ? plain : parts.completeBaseName();
    const QString suffix = parts.completeBaseName().isEmpty() || parts.suffix().isEmpty()
        ? QString()
        : QLatin1Char('.') + parts.suffix();
    const QDir dir(tempFolder);
    // The plain name is tried first, then "(2)" to "(999)". The longest number adds 5 bytes to at
    // most 240, which stays below 255.
    for (int n = 1; n < 1000; ++n) {
        const QString target
            = dir.filePath(n == 1 ? plain : QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(suffix));
        // An identical copy is reused, so opening a document repeatedly does not pile up files.
        if (QFileInfo::exists(target)) {
            if (sameContent(target, content))
                return target;
            continue;
        }
        // QSaveFile puts the content under the target name only on commit(), so a failed write
        // leaves no partial file there for a later call to find.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
            *error = QStringLiteral("无法写入文件：%1").arg(target);
            return {};
        }
        return target;
    }
    *error = QStringLiteral("无法写入文件：%1").arg(dir.filePath(plain));
    return {};
}
