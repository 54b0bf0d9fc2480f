/*
 * Chooses the reader for a file from its first bytes, falling back on the name only for text
 * files, which have no signature. The chosen reader opens the path afresh and reports its own
 * errors; the messages here cover files that cannot be opened or match no kind.
 */
#include "SpreadsheetReader.h"

#include "CsvReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

QString SpreadsheetReader::damagedText(const QString& path)
{
    return QStringLiteral("文件已损坏或不完整，无法读取：%1").arg(QFileInfo(path).fileName());
}

QString SpreadsheetReader::passwordText()
{
    return QStringLiteral("工作簿设有打开密码，请先在Excel中取消密码再导入。");
}

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::open(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件：%1").arg(path);
        return nullptr;
    }
    // Eight bytes cover the longer of the two signatures tested below.
    const QByteArray head = file.read(8);
    file.close();
    const bool csvName = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    // Content goes before the name, so a workbook renamed to .csv still reaches the workbook
    // reader.
    if (head.startsWith("PK\x03\x04"))
        return XlsxReader::open(path, error);
    // An OLE compound file: a workbook of the older kind, or a newer one encrypted with a password
    // (that container holds no workbook stream, which the reader reports).
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return XlsReader::open(path, error);
    if (csvName)
        return CsvReader::open(path, error);
    // An empty .csv or .txt has already gone to the CSV reader, so this concerns other names.
    if (head.isEmpty())
        *error = QStringLiteral("文件是空的：%1").arg(QFileInfo(path).fileName());
    else
        *error = QStringLiteral("这个文件不是Excel工作簿（可能是改了扩展名的文本或网页文件），"
                                "请在Excel中另存为 .xlsx 或 .xls 后再导入：%1")
                     .arg(QFileInfo(path).fileName());
    return nullptr;
}
