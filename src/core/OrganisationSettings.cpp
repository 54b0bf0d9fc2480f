/*
 * Loads and saves the organisation-wide settings of one database and renumbers its assets. Each
 * write opens a DbTransaction first, runs its statements through DataServices and commits last, so
 * a failure on the way returns before the commit. Company details are mapped to their columns by
 * position when read and by bound name when written, and the two mappings have to agree. Two small
 * text helpers judge a homepage and an e-mail address without touching the database.
 */
#include "OrganisationSettings.h"

#include "AuditChain.h"
#include "DataServices.h"
#include "DbTransaction.h"
#include "RowVersion.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace OrganisationSettings {

// ok reports only whether the query ran. With no row in SysInfo it is true and the details stay
// empty, so a caller that must tell the two cases apart has to look at both.
CompanyDetails LoadCompany(DataServices& dm, bool* ok)
{
    CompanyDetails d;
    QSqlQuery q(dm.database());
    const bool read = dm.run(q,
        QStringLiteral(
            "select F_Code, F_Name, F_Manager, F_Phone, F_HandPhone, F_HomePage, F_Email, F_Enroler, "
            "F_Mem from SysInfo"),
        {});
    if (ok)
        *ok = read;
    if (read && q.next()) {
        // The order of these pointers is the column order of the select above: F_Code is value 0
        // and goes to name, F_Name is value 1 and goes to address. A column added or moved there
        // needs the same change here and in the loop's count.
        QString* fields[] = {&d.name, &d.address, &d.manager, &d.phone, &d.mobile, &d.homepage, &d.email,
            &d.legalPerson, &d.profile};
        for (int i = 0; i < 9; ++i)
            *fields[i] = q.value(i).toString();
    }
    return d;
}

// The update has no where clause because SysInfo is kept as a single row. The && chain stops at
// the first failing step, so the commit is reached only after the update has run.
bool SaveCompany(DataServices& dm, const CompanyDetails& d)
{
    DbTransaction tx(dm.database());
    QSqlQuery q(dm.database());
    return tx.ok()
        && dm.run(q,
            QStringLiteral(
                "update SysInfo set F_Code = :code, F_Name = :name, F_Manager = :manager, F_Phone = :phone, "
                "F_HandPhone = :mobile, F_HomePage = :homepage, F_Email = :email, F_Enroler = :legal, "
                "F_Mem = :profile"),
            {{QStringLiteral("code"), d.name.trimmed()}, {QStringLiteral("name"), d.address.trimmed()},
                {QStringLiteral("manager"), d.manager.trimmed()},
                {QStringLiteral("phone"), d.phone.trimmed()}, {QStringLiteral("mobile"), d.mobile.trimmed()},
                {QStringLiteral("homepage"), d.homepage.trimmed()},
                {QStringLiteral("email"), d.email.trimmed()},
                {QStringLiteral("legal"), d.legalPerson.trimmed()},
                {QStringLiteral("profile"), d.profile.trimmed()}})
        && tx.commit();
}

QString HomepageUrl(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QStringLiteral("://"))
        || t.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive)
        || t.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive))
        return t;
    return QStringLiteral("http://") + t;
}

bool PlausibleEmail(const QString& text)
{
    // Static, so the expression is built once. The anchors make the whole trimmed text consist of
    // these characters: a blank or a comma inside it, as in a list of addresses, fails.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._@-]+$"));
    const QString t = text.trimmed();
    if (!allowed.match(t).hasMatch() || !t.contains(QLatin1Char('@')) || t.contains(QStringLiteral("..")))
        return false;
    // The domain is what follows the first "@", and something must stand before that sign.
    const qsizetype at = t.indexOf(QLatin1Char('@'));
    const QString domain = t.mid(at + 1);
    if (at == 0 || domain.size() <= 3)
        return false;
    // At least three characters must follow the domain's first dot. For "b.com" the size is 5 and
    // the dot is at 1, so 5 - 1 - 1 = 3 just passes.
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    return dot >= 0 && domain.size() - dot - 1 >= 3;
}

// Element 0 of keyValues is not used: place n of the captions is element n of the list.
bool SaveCustomSettings(DataServices& dm, const QStringList& keyValues, bool autoCode, QString* error)
{
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        if (error)
            *error = dm.database().lastError().text();
        return false;
    }
    QSqlQuery q(dm.database());
    if (!dm.run(q, QStringLiteral("update SysInfo set F_awokeFlag = :awokeFlag"),
            {{QStringLiteral("awokeFlag"), autoCode}}, error))
        return false;
    QSqlQuery ids(dm.database());
    if (!dm.run(ids, QStringLiteral("select F_ID from KeyValue order by F_ID"), {}, error))
        return false;
    // The identities are collected before the first update, so no row is changed while the result
    // is still being read. At most 15 are taken; with fewer rows in KeyValue only those are
    // updated, and none is inserted.
    QList<int> rows;
    while (ids.next() && rows.size() < 15)
        rows << ids.value(0).toInt();
    // The row at index 2, the third by F_ID, gets element 3. value() gives an empty string past
    // the end of the list, so a list that is too short blanks the remaining rows.
    for (int n = 0; n < rows.size(); ++n) {
        QSqlQuery u(dm.database());
        if (!dm.run(u, QStringLiteral("update KeyValue set F_Value = :v where F_ID = :id"),
                {{QStringLiteral("v"), keyValues.value(n + 1)}, {QStringLiteral("id"), rows[n]}}, error))
            return false;
    }
    // A failed commit means none of the updates above can be counted as stored, so it is reported
    // like a failed statement.
    if (!tx.commit()) {
        if (error)
            *error = tx.commitError().text();
        return false;
    }
    return true;
}

RenumberOutcome RenumberAssets(DataServices& dm, QString* error)
{
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        if (error)
            *error = dm.database().lastError().text();
        return RenumberOutcome::Failed;
    }
    QSqlQuery q(dm.database());
    // 99999999 is the largest identity that fits eight digits. The count is taken inside the
    // transaction and before any write, so a refusal leaves nothing to undo.
    if (!dm.run(q, QStringLiteral("select count(*) from t_assets where F_ID > 99999999"), {}, error)
        || !q.next())
        return RenumberOutcome::Failed;
    if (q.value(0).toLongLong() > 0)
        return RenumberOutcome::IdentityTooLong;
    // Both forms turn 42 into "00000042": the second appends it to eight zeros, "0000000042", and
    // keeps the last eight characters. Both would also cut a longer number down to eight, which is
    // why the check above has to come first.
    const QString padded = dm.dialect().isPostgres() ? QStringLiteral("lpad(cast(F_ID as text), 8, '0')")
                                                     : QStringLiteral("substr('00000000' || F_ID, -8)");
    // The unique code keys are cleared first: while the codes move, one asset's new code may
    // still be another's old one. A code of digits is its own key.
    // Every asset's code changes: the audit trail keeps one row with their number instead of a
    // row per asset, which would double the work.
    QSqlQuery clear(dm.database());
    QSqlQuery set(dm.database());
    // The order matters: bulk mode is on before the first asset is touched, the keys are empty
    // before the new codes go in, and the summary row comes last because its text takes the number
    // of cards from the finished update.
    if (!AuditChain::setBulk(dm.database(), true, error)
        || !dm.run(clear, QStringLiteral("update t_assets set F_codeKey = null"), {}, error)
        || !dm.run(set,
            QStringLiteral("update t_assets set F_code = %1, F_codeKey = %1, %2")
                .arg(padded, RowVersion::Advance),
            {}, error)
        || !AuditChain::addRow(dm.database(), QStringLiteral("t_assets"), {}, {}, AuditChain::summaryAction(),
            QStringLiteral("F_code"), {},
            QStringLiteral("按资产序号重新编号 %1 张卡片").arg(set.numRowsAffected()), error))
        return RenumberOutcome::Failed;
    if (!tx.commit()) {
        if (error)
            *error = tx.commitError().text();
        return RenumberOutcome::Failed;
    }
    return RenumberOutcome::Done;
}

} // namespace OrganisationSettings
