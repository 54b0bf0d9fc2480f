#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

IniFile::IniFile(const QString& path)
{
    open(path);
}

bool IniFile::open(const QString& path)
{
    m_path = path;
    m_lines.clear();
    m_readable = true;
    m_shared.reset();
    m_wholeSections.clear();
    m_readable = readFile(&m_lines);
    return m_readable;
}

bool IniFile::reload()
{
    // A file removed meanwhile is written again from what was read.
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return true;
    QStringList lines;
    if (!readFile(&lines))
        return false;
    m_lines = lines;
    return true;
}

bool IniFile::readFile(QStringList* lines) const
{
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Files written by older tools may be in the Chinese ANSI code page.
        QStringDecoder gbk("GB18030");
        if (!gbk.isValid())
            return false;
        text = gbk.decode(bytes);
        if (gbk.hasError())
            return false;
    }
    *lines = splitLines(text);
    return true;
}

bool IniFile::exists() const
{
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
}

QStringList IniFile::splitLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void IniFile::parse(const QString& text)
{
    m_lines = splitLines(text);
}

bool IniFile::lineIsSection(const QString& line, QString* name)
{
    const QString s = line.trimmed();
    if (s.size() < 2 || !s.startsWith(QLatin1Char('[')))
        return false;
    // Text after the bracket is ignored: "[Main] ; note" names the section "Main".
    const int close = s.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = s.mid(1, close - 1).trimmed();
    return true;
}

bool IniFile::lineIsKey(const QString& line, QString* name, QString* value)
{
    const QString s = line.trimmed();
    if (s.isEmpty() || s.startsWith(QLatin1Char(';')) || s.startsWith(QLatin1Char('#')))
        return false;
    // Searched in the untrimmed line so the value keeps its blanks: " a = b " gives the name "a"
    // and the value " b ".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *name = line.left(eq).trimmed();
    // Everything after the first '=' is the value, exactly as written.
    *value = line.mid(eq + 1);
    // A line such as "  =x" passes the test above, yet its name trims to nothing.
    return !name->isEmpty();
}

int IniFile::findSection(const QString& section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (lineIsSection(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    QString name, value;
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        // Any header ends the search, even one repeating the same name; going on to a repeated
        // section is left to the callers.
        if (lineIsSection(m_lines[i], &name))
            return -1;
        if (lineIsKey(m_lines[i], &name, &value) && name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void IniFile::setShared(const QString& path, const QStringList& wholeSections)
{
    auto shared = std::make_shared<IniFile>(path);
    if (!shared->readable())
        m_readable = false;
    m_shared = std::move(shared);
    m_wholeSections = wholeSections;
}

const IniFile* IniFile::source(const QString& section, const QString& key) const
{
    if (hasOwnKey(section, key))
        return this;
    if (!m_shared)
        return nullptr;
    if (m_wholeSections.contains(section, Qt::CaseInsensitive) && findSection(section) >= 0)
        return nullptr;
    return m_shared->hasOwnKey(section, key) ? m_shared.get() : nullptr;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return source(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const IniFile* from = source(section, key);
    return from ? from->readOwn(section, key, def) : def;
}

bool IniFile::hasOwnKey(const QString& section, const QString& key) const
{
    // A section may appear twice (hand-edited files); the first holding the key wins.
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (lineIsSection(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0
            && findKey(i, key) >= 0)
            return true;
    return false;
}

QString IniFile::readOwn(const QString& section, const QString& key, const QString& def) const
{
    QString name, value;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (!lineIsSection(m_lines[i], &name) || name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        const int k = findKey(i, key);
        if (k >= 0) {
            lineIsKey(m_lines[k], &name, &value);
            return value;
        }
    }
    return def;
}

int IniFile::readInt(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // A missing key reads as an empty string, which fails to convert just as "12px" or an
    // overflowing number does, so all of them give def.
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const QString v = readString(section, key).trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no"))
        return false;
    return def;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Another program (the setup tool, a second copy of this one) may have written the file since
    // it was read: the change goes into the file as it is now, never over it from an old copy. A
    // file that can no longer be read is not written over either.
    if (!reload())
        return false;
    const QString line = key + QLatin1Char('=') + value;
    int s = -1;
    QString name;
    for (int i = 0; i < m_lines.size() && s < 0; ++i)
        if (lineIsSection(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0
            && findKey(i, key) >= 0)
            s = i;
    if (s < 0)
        s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
    } else {
        const int k = findKey(s, key);
        if (k >= 0) {
            m_lines[k] = line;
        } else {
            // Insert after the last key line of the section, before trailing blank lines.
            int at = s + 1;
            for (int i = s + 1; i < m_lines.size(); ++i) {
                if (lineIsSection(m_lines[i], &name))
                    break;
                if (!m_lines[i].trimmed().isEmpty())
                    at = i + 1;
            }
            m_lines.insert(at, line);
        }
    }
    return save();
}

bool IniFile::writeInt(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save()
{
    // An object filled only through parse has no path; its writes stay in memory and count as
    // successful.
    if (m_path.isEmpty())
        return true;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the old file whole. commit also reports errors from write, whose result is
    // therefore not checked.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out = m_lines.join(QLatin1String("\n")).toUtf8();
    out.append('\n');
    f.write(out);
    return f.commit();
}
