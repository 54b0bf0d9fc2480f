/*
 * Tells damage of an SQLite file apart from other database errors, and looks for it with the
 * engine's own quick check. The background variant runs that check on a worker thread and posts
 * the findings to the context object's thread, where the callback runs. Each check opens a
 * connection under a fresh name and removes it before returning.
 */
#include "DatabaseHealth.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace DatabaseHealth {

bool IsDamage(const QSqlError& error)
{
    bool ok = false;
    // An error without a numeric native code counts as no damage.
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return false;
    // SQLITE_CORRUPT (11) and SQLITE_NOTADB (26); extended codes keep the primary one in the low
    // byte (SQLITE_CORRUPT_INDEX is 779).
    const int primary = code & 0xff;
    // 779 is 0x30B, so the mask leaves 0x0B, which is 11: a damaged index counts. SQLITE_BUSY (5)
    // does not.
    return primary == 11 || primary == 26;
}

QStringList QuickCheck(const QString& file, bool* ran)
{
    QStringList findings;
    bool checked = false;
    const QString name = QStringLiteral("qx_health_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!QFileInfo::exists(file) || !db.open()) {
            // For a missing file open() is never tried, so lastError() is empty and the fixed text
            // stands in.
            findings << (db.lastError().isValid() ? db.lastError().text() : QStringLiteral("file not found"));
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // At most a few findings: one is enough to stop writing.
            if (q.exec(QStringLiteral("pragma quick_check(5)"))) {
                checked = true;
                while (q.next()) {
                    const QString line = q.value(0).toString();
                    // A sound file yields the single row "ok", which is dropped so that the list
                    // stays empty.
                    if (line != QLatin1String("ok"))
                        findings << line;
                }
                // next() returns false both at the end and on an error. Damage met midway still
                // counts as a check that ran; any other error does not, though its text is
                // reported.
                if (q.lastError().isValid()) {
                    checked = IsDamage(q.lastError());
                    findings << q.lastError().text();
                }
            } else {
                // A file too damaged to read its schema fails the check itself.
                checked = IsDamage(q.lastError());
                findings << q.lastError().text();
            }
            q.finish();
            db.close();
        }
    }
    // The handle and the query must be gone before the connection is removed, hence the block
    // above.
    QSqlDatabase::removeDatabase(name);
    if (ran)
        *ran = checked;
    return findings;
}

QThread* QuickCheckInBackground(
    const QString& file, QObject* context, std::function<void(const QStringList& findings)> done)
{
    QPointer<QObject> target(context);
    QThread* thread = QThread::create([file, target, done] {
        const QStringList findings = QuickCheck(file);
        if (target)
            QMetaObject::invokeMethod(
                target.data(),
                [target, done, findings] {
                    if (target && done)
                        done(findings);
                },
                Qt::QueuedConnection);
    });
    // Connected before the start, so that even a very short run is cleaned up.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
    return thread;
}

QString DamageText(const QString& file)
{
    return QStringLiteral(
        "数据库文件已损坏：%1\n程序不再向其写入任何数据。请用“数据备份恢复”恢复最近的备份。")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace DatabaseHealth
