#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>

// A template file as the designer opened it: saving replaces it whole (a temporary file beside
// it, then a rename), and a file another workstation changed since it was read is noticed before
// it is overwritten.
class TemplateFile
{
public:
    explicit TemplateFile(const QString& path = {});

    QString path() const { return m_path; }
    // Takes another file (save as) and remembers it as it is now.
    void setPath(const QString& path);
    // Remembers the file as it is on disk now (a missing file too).
    void remember();
    // True when the file differs from what was remembered: written, replaced or removed since.
    bool changedOnDisk() const;

    // Writes the template, creating the folder when needed, and remembers the result. On failure
    // the file on disk is as it was and error says why, naming the file.
    bool save(const ReportTemplate& report, QString* error);

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        QByteArray hash;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampNow() const;

    QString m_path;
    Stamp m_stamp;
};
