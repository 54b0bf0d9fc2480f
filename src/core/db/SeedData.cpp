/*
 * Turns tab-separated seed text into a SeedTable. load() reads a table's text from the compiled-in
 * resources and hands it to parse(), which takes the first line that is neither empty nor a
 * comment as the header and unescapes the fields of the lines after it. A missing resource gives
 * an empty table, while a malformed one ends the program through qFatal.
 */
#include "SeedData.h"

#include <QFile>

int SeedTable::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace SeedData {

namespace {

QVariant unescape(const QString& field)
{
    // Tested on the raw field, so only a field that is exactly \N becomes NULL; \\N, with two
    // backslashes, reads as the text \N.
    if (field == QLatin1String("\\N"))
        return QVariant(QMetaType(QMetaType::QString));
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // A backslash at the very end of a field has nothing to escape and is kept.
        if (field[i] == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field[++i];
            if (n == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else
                out += n;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

bool parse(const QString& text, SeedTable* out, QString* error)
{
    *out = SeedTable();
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool header = true;
    for (int ln = 0; ln < lines.size(); ++ln) {
        QString line = lines[ln];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Fields are split before they are unescaped, so a tab written as \t stays inside its
        // field.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (header) {
            out->columns = fields;
            header = false;
            continue;
        }
        if (fields.size() != out->columns.size()) {
            // ln starts at 0 and also counts skipped lines, so ln + 1 is the line's place in the
            // text.
            if (error)
                *error = QStringLiteral("line %1: %2 fields, %3 expected")
                             .arg(ln + 1)
                             .arg(fields.size())
                             .arg(out->columns.size());
            return false;
        }
        QVariantList row;
        for (const QString& f : fields)
            row << unescape(f);
        out->rows << row;
    }
    return true;
}

SeedTable load(const QString& table)
{
    SeedTable t;
    QFile f(QStringLiteral(":/db/seed/%1.tsv").arg(table));
    if (!f.open(QIODevice::ReadOnly))
        return t;
    QString err;
    if (!parse(QString::fromUtf8(f.readAll()), &t, &err))
        qFatal("seed %s: %s", qPrintable(table), qPrintable(err));
    return t;
}

} // namespace SeedData
