#pragma once

#include <QString>
#include <QStringList>

// An INI file whose section and key names match without regard to letter case.
// Values are kept exactly as written (blanks included). Writing rewrites only the line of
// the key, so comments and the order of the rest of the file survive an update.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // Binds to a file and reads it. A missing file reads as empty and is not an error.
    // Returns false when the file exists but cannot be read or is not valid UTF-8 text.
    bool open(const QString& path);
    const QString& path() const { return m_path; }
    bool exists() const;
    // False when the last open met a file it could not read.
    bool readable() const { return m_readable; }

    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInt(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;

    // Sets a value in memory and writes the file at once. Returns false when writing fails.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // Parses INI text (for tests and for reading from memory).
    void parse(const QString& text);
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    static bool lineIsSection(const QString& line, QString* name);
    static bool lineIsKey(const QString& line, QString* name, QString* value);
    bool save();

    QString m_path;
    QStringList m_lines;
    bool m_readable = true;
};
