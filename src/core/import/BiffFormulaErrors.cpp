#include "BiffFormulaErrors.h"

#include <QFile>

namespace BiffFormulaErrors {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;

quint16 u16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

// The streams of a compound file (the container of an .xls), read from the file's bytes.
class CompoundFile
{
public:
    explicit CompoundFile(QByteArray bytes)
        : m_file(std::move(bytes))
    {
    }

    // The stream named name (one of names), empty when there is none or the file is damaged.
    QByteArray stream(const QStringList& names)
    {
        if (m_file.size() < 512 || !m_file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            return {};
        const int shift = u16(m_file, 0x1E);
        const int miniShift = u16(m_file, 0x20);
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
            return {};
        m_sector = 1 << shift;
        const quint32 fatSectors = u32(m_file, 0x2C);
        // The sector table's own sectors: 109 named in the header, more in a chain of lists.
        QList<quint32> fatSids;
        for (int i = 0; i < 109 && quint32(fatSids.size()) < fatSectors; ++i)
            fatSids << u32(m_file, 0x4C + 4 * i);
        quint32 difat = u32(m_file, 0x44);
        for (int guard = 0; difat < EndOfChain - 1 && quint32(fatSids.size()) < fatSectors && guard < 100000;
             ++guard) {
            const qsizetype at = offset(difat);
            if (at < 0)
                return {};
            for (int i = 0; i < m_sector / 4 - 1 && quint32(fatSids.size()) < fatSectors; ++i)
                fatSids << u32(m_file, at + 4 * i);
            difat = u32(m_file, at + m_sector - 4);
        }
        for (quint32 sid : std::as_const(fatSids)) {
            const qsizetype at = offset(sid);
            if (at < 0)
                return {};
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat << u32(m_file, at + 4 * i);
        }
        const QByteArray directory = chain(u32(m_file, 0x30), m_fat, m_sector, m_file, true);
        if (directory.size() < 128)
            return {};
        const quint32 cutoff = u32(m_file, 0x38);
        for (qsizetype e = 0; e + 128 <= directory.size(); e += 128) {
            const int length = u16(directory, e + 0x40);
            if (directory[e + 0x42] != 2 || length < 2 || length > 64)
                continue;
            const QString name = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(directory.constData() + e), length / 2 - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                continue;
            const quint32 start = u32(directory, e + 0x74);
            const quint32 size = u32(directory, e + 0x78);
            QByteArray data;
            if (size < cutoff) {
                // Small streams live in the mini stream, in 64-byte sectors of their own table.
                const QByteArray miniFatBytes = chain(u32(m_file, 0x3C), m_fat, m_sector, m_file, true);
                QList<quint32> miniFat;
                for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                    miniFat << u32(miniFatBytes, i);
                const QByteArray mini = chain(u32(directory, 0x74), m_fat, m_sector, m_file, true);
                data = chain(start, miniFat, 1 << miniShift, mini, false);
            } else {
                data = chain(start, m_fat, m_sector, m_file, true);
            }
            return data.size() >= qsizetype(size) ? data.left(size) : QByteArray();
        }
        return {};
    }

private:
    qsizetype offset(quint32 sid) const
    {
        const qsizetype at = (qsizetype(sid) + 1) * m_sector;
        return at + m_sector <= m_file.size() ? at : -1;
    }

    // The sectors of a chain, joined. In the file itself the sectors follow the header.
    static QByteArray chain(
        quint32 start, const QList<quint32>& table, int sectorSize, const QByteArray& from, bool afterHeader)
    {
        QByteArray out;
        quint32 sid = start;
        for (int guard = 0; sid < EndOfChain - 1 && guard < 4000000; ++guard) {
            const qsizetype at = (afterHeader ? qsizetype(sid) + 1 : qsizetype(sid)) * sectorSize;
            if (sid >= quint32(table.size()) || at + sectorSize > from.size())
                return out;
            out.append(from.constData() + at, sectorSize);
            sid = table.at(sid);
        }
        return out;
    }

    QByteArray m_file;
    int m_sector = 512;
    QList<quint32> m_fat;
};

QString errorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#ERROR!");
    }
}

} // namespace

QList<QHash<quint32, QString>> Read(const QString& path, int sheetCount)
{
    QList<QHash<quint32, QString>> sheets(qMax(0, sheetCount));
    QFile f(path);
    if (sheetCount <= 0 || !f.open(QIODevice::ReadOnly))
        return sheets;
    CompoundFile file(f.readAll());
    const QByteArray book = file.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
    // The sheets' positions in the stream, from the workbook's sheet records, worksheets apart
    // from the others (charts, macro sheets) in case FreeXL counts worksheets only.
    QList<quint32> all;
    QList<quint32> worksheets;
    qsizetype at = 0;
    while (at + 4 <= book.size()) {
        const quint16 type = u16(book, at);
        const quint16 length = u16(book, at + 2);
        if (at + 4 + length > book.size())
            break;
        if (type == 0x0085 && length >= 6) { // BOUNDSHEET
            all << u32(book, at + 4);
            if (quint8(book[at + 4 + 5]) == 0)
                worksheets << u32(book, at + 4);
        } else if (type == 0x000A) { // the globals' EOF
            break;
        }
        at += 4 + length;
    }
    const QList<quint32>& offsets = worksheets.size() == sheetCount ? worksheets : all;
    for (int s = 0; s < sheetCount && s < offsets.size(); ++s) {
        qsizetype p = offsets.at(s);
        bool first = true;
        while (p + 4 <= book.size()) {
            const quint16 type = u16(book, p);
            const quint16 length = u16(book, p + 2);
            if (p + 4 + length > book.size())
                break;
            const qsizetype data = p + 4;
            if (first && type != 0x0809 && type != 0x0409 && type != 0x0209 && type != 0x0009)
                break; // not at a sheet's BOF: the offset is wrong
            first = false;
            if (type == 0x000A)
                break;
            // FORMULA: row, column, format, then the cached result; an error has 2 in its first
            // byte, the error code in its third and 0xFFFF in its last two.
            if (type == 0x0006 && length >= 14 && quint8(book[data + 6]) == 0x02
                && u16(book, data + 12) == 0xFFFF)
                sheets[s].insert(
                    key(u16(book, data), u16(book, data + 2)), errorText(quint8(book[data + 8])));
            p = data + length;
        }
    }
    return sheets;
}

} // namespace BiffFormulaErrors
