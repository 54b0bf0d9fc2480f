#pragma once

#include <QString>
#include <QStringList>

class DataServices;

// The organisation's details kept in the single row of SysInfo ("公司信息").
struct CompanyDetails
{
    QString name; // F_Code: what reports print as the organisation name
    QString address; // F_Name
    QString manager;
    QString phone;
    QString mobile;
    QString homepage;
    QString email;
    QString legalPerson; // F_Enroler
    QString profile; // F_Mem
};

// The organisation-wide settings of one database: company details, the custom captions and
// decimals, automatic numbering and renumbering.
namespace OrganisationSettings {

// The stored details; empty ones when the row is missing or cannot be read (ok false then).
CompanyDetails LoadCompany(DataServices& dm, bool* ok = nullptr);
// Stores the trimmed details in the row. False on failure (dm's last error says why).
bool SaveCompany(DataServices& dm, const CompanyDetails& details);

// The address a web page field opens: "http://" in front when it names no scheme.
QString HomepageUrl(const QString& text);
// Whether a typed e-mail address is plausible enough to open a mail program with.
bool PlausibleEmail(const QString& text);

// The custom captions and decimals (KeyValue places 1 to 15, in F_ID order) and the automatic
// numbering switch, written in one transaction. False on failure.
bool SaveCustomSettings(
    DataServices& dm, const QStringList& keyValues, bool autoCode, QString* error = nullptr);

enum class RenumberOutcome { Done, IdentityTooLong, Failed };
// Gives every asset, disposed or not, its identity as an eight-digit code with leading zeros, in
// one transaction. Refused (nothing changed) when an identity has more than eight digits: its
// code would repeat another's.
RenumberOutcome RenumberAssets(DataServices& dm, QString* error = nullptr);

} // namespace OrganisationSettings
