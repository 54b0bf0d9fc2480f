/*
 * Detects outside changes to a template file by comparing a stored stamp with a fresh one.
 * setPath() and a successful save() renew the stored stamp. save() does not consult
 * changedOnDisk(), so callers have to ask first.
 */
#include "TemplateFile.h"

#include "TemplateXml.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TemplateFile::TemplateFile(const QString& path)
{
    setPath(path);
}

void TemplateFile::setPath(const QString& path)
{
    m_path = path;
    remember();
}

void TemplateFile::remember()
{
    m_stamp = stampNow();
}

// An empty path or a missing file leaves the default stamp, size -1 and no hash, so two absent
// states compare equal.
TemplateFile::Stamp TemplateFile::stampNow() const
{
    Stamp s;
    if (m_path.isEmpty())
        return s;
    const QFileInfo info(m_path);
    s.exists = info.exists();
    if (!s.exists)
        return s;
    s.size = info.size();
    // Modification times are coarse on some file systems and a copy can keep them: the content
    // decides.
    QFile f(m_path);
    if (f.open(QIODevice::ReadOnly))
        s.hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    return s;
}

bool TemplateFile::changedOnDisk() const
{
    const Stamp now = stampNow();
    return now.exists != m_stamp.exists || now.size != m_stamp.size || now.hash != m_stamp.hash;
}

bool TemplateFile::save(const ReportTemplate& report, QString* error)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!TemplateXml::write(report, m_path, error))
        return false;
    // Without this the program's own save would look like an outside change.
    remember();
    return true;
}
