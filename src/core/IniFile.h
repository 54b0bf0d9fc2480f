#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// An INI file whose section and key names match without regard to letter case.
// Values are kept exactly as written (blanks included). Writing reads the file again and rewrites
// only the line of the key, so comments, the order of the rest of the file and keys another
// program wrote meanwhile survive an update.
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
    // Reads the file again, for a value another program may have written since (the shared file
    // stays as read). False, keeping what was read before, when it can no longer be read.
    bool reload();

    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInt(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;

    // Sets a value in the file as it is on disk now and in memory. False when the file cannot be
    // read or written; nothing is written then.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // Reads path as the shared file behind this one: a key this file does not hold is read from
    // it, except in the sections of wholeSections, which this file replaces as a whole once it
    // has them (so one connection is never made of two files' keys). Writes never go there.
    // A shared file that exists but cannot be read makes readable() false.
    void setShared(const QString& path, const QStringList& wholeSections);

    // Parses INI text (for tests and for reading from memory).
    void parse(const QString& text);
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    bool readFile(QStringList* lines) const;
    static QStringList splitLines(const QString& text);
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    static bool lineIsSection(const QString& line, QString* name);
    static bool lineIsKey(const QString& line, QString* name, QString* value);
    bool save();
    // The file a read of the key is answered from: this one, the shared one or none.
    const IniFile* source(const QString& section, const QString& key) const;
    bool hasOwnKey(const QString& section, const QString& key) const;
    QString readOwn(const QString& section, const QString& key, const QString& def) const;

    QString m_path;
    QStringList m_lines;
    bool m_readable = true;
    std::shared_ptr<const IniFile> m_shared;
    QStringList m_wholeSections;
};
