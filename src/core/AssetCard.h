#pragma once

#include "DataServices.h"
#include "RecordSaveResult.h"
#include "RowVersion.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

class QSqlRecord;

// A date an operator may leave out. Stored, a missing one is the placeholder 1900-08-14.
struct CardDate
{
    QDate date;
    bool given = false;

    // A date not given, showing today.
    static CardDate none(const QDate& today);
    // The stored value by the empty-date rule: its "yyyy-MM-dd" text sorting before
    // "1901-08-14" (NULL and the placeholder included) reads as not given, showing today.
    static CardDate fromStored(const QVariant& stored, const QDate& today);
    // What is written: the date's "yyyy-MM-dd" text, or "1900-08-14" when not given.
    QString storedText() const;

    bool operator==(const CardDate&) const = default;
};

// The values of one asset card, texts as typed (SaveAssetCard trims those that are trimmed).
struct AssetCard
{
    QString code;
    QString name;
    QString gbCode;
    QString spec;
    QString type; // category path
    CardDate buildDate;
    QString memo1;
    QString factory;
    QString address;
    QString user;
    QString useDept;
    QString useState;
    double amount = 0;
    double price = 0;
    QString unit;
    double originValue = 0;
    int rate = 0; // residual rate in percent
    double endValue = 0;
    QString addType;
    QDate begDate; // always given: start of depreciation
    QString method;
    int useYears = 3;
    QString memo2;
    bool delFlag = false;
    std::array<QString, 6> zf;
    std::array<double, 3> sz {};
    std::array<CardDate, 3> rq;

    bool operator==(const AssetCard&) const = default;
};

// A field of a stored asset row by column name (without regard to case); NULL when missing.
using AssetFieldReader = std::function<QVariant(const QString& field)>;

// A blank card: texts empty but the department, numbers 0, years of use 3, optional dates not
// given, the booking date today.
AssetCard NewAssetCard(const QDate& today, const QString& useDept = {});
// The card of a stored t_assets row, values exactly as stored, dates by the empty-date rule.
AssetCard LoadAssetCard(const AssetFieldReader& value, const QDate& today);
AssetCard LoadAssetCard(const QSqlRecord& record, const QDate& today);

// Original value from a changed price or amount.
double AssetOriginalValue(double price, double amount);
// Residual value from the original value and the residual rate in percent.
double AssetResidualValue(double originValue, double ratePercent);

// The outcome of saving a card; a refusal names one of the fields below.
using AssetSaveResult = RecordSaveResult;

namespace AssetCardField {
inline const QString Name = QStringLiteral("F_Name");
inline const QString UseYears = QStringLiteral("F_useYears");
inline const QString Code = QStringLiteral("F_Code");
inline const QString Type = QStringLiteral("F_type");
} // namespace AssetCardField

// "保存失败，请检测数据库连接！"
const QString& AssetSaveFailText();

// Validates a card (name given, years of use not 0) and writes it in one transaction that also
// checks that no other asset holds the code and that the category path is a stored category's
// (or, editing, the asset's own): an update of the asset edited, refused when the row no longer
// holds the version the card was loaded with; or with edited.id 0 an insert stamped with today
// and operName whose F_mainID becomes its new F_ID. Checks run on the trimmed texts. A code
// another workstation saved at the same moment is refused as a repeated code. A database
// failure rolls everything back and answers AssetSaveFailText() with no field; the caller shows
// the message.
AssetSaveResult SaveAssetCard(DataServices& dm, const AssetCard& card, const RowRef& edited,
    const QString& operName, const QDate& today);
