#pragma once

#include "AssetListQuery.h"

#include <QDate>

#include <array>

// The text fields of the advanced query, in the order their conditions are added.
enum class AdvancedField {
    Code,
    Name,
    Type,
    Spec,
    Factory,
    GBcode,
    Memo1,
    UseDept,
    UseState,
    User,
    Address,
    Memo2,
    ZF1,
    ZF2,
    ZF3,
    ZF4,
    ZF5,
    ZF6,
};
inline constexpr int AdvancedFieldCount = int(AdvancedField::ZF6) + 1;

// The date ranges of the advanced query, in the order their conditions are added.
enum class AdvancedDate { BuildDate, BegDate, RQ1, RQ2, RQ3 };
inline constexpr int AdvancedDateCount = int(AdvancedDate::RQ3) + 1;

// One date range: the range's own check box, then each end with its own check mark.
struct AdvancedDateRange
{
    bool on = false;
    bool fromOn = true;
    QDate from;
    bool toOn = true;
    QDate to;
};

// What the operator filled in on the advanced query dialog.
struct AdvancedQueryFilter
{
    enum Disposal { All = 0, InUse = 1, Disposed = 2 }; // "全    部", "正在使用", "不再使用"

    std::array<QString, AdvancedFieldCount> texts;
    int disposal = InUse;
    std::array<AdvancedDateRange, AdvancedDateCount> ranges;

    QString& text(AdvancedField f) { return texts[size_t(f)]; }
    const QString& text(AdvancedField f) const { return texts[size_t(f)]; }
    AdvancedDateRange& range(AdvancedDate d) { return ranges[size_t(d)]; }
    const AdvancedDateRange& range(AdvancedDate d) const { return ranges[size_t(d)]; }
};

// "select * from t_assets where (1=1) " followed by, in this order: the operator's department
// restriction; for each field whose trimmed text is not empty, its column (NULL as empty text)
// beginning with or containing that text, matched literally; the disposal state; the checked
// ends of each checked date range. A "to" date takes in its whole day, whatever time of day a
// stored value carries. The statement has no ordering of its own. Every value is a parameter.
AssetListStatement BuildAdvancedQuery(
    const AdvancedQueryFilter& filter, const OperState& oper, const Dialect& dialect);

// What the asset picker lists: the three search boxes and the selected category node.
struct PickerFilter
{
    QString code;
    QString name;
    QString spec;
    bool nodeSelected = false; // nothing is listed until a node is selected
    bool root = true; // the root stands for every category
    QString path; // the selected node's path when it is not the root
};

// The picker's statement; sql() carries its ordering. Empty while no node is selected.
struct PickerStatement
{
    QString where;
    SqlParams params;
    bool isEmpty() const { return where.isEmpty(); }
    // Ordered by code, then category; keyed by F_ID.
    RowQuery query() const
    {
        return RowQuery {
            where, params, QStringLiteral("F_ID"), {{QStringLiteral("F_code")}, {QStringLiteral("F_type")}}};
    }
    QString sql() const { return isEmpty() ? QString() : query().statement(); }
};

// Assets in the register (not disposed, NULL counting as not disposed) within the operator's
// department restriction; then, for each non-empty trimmed box, F_code beginning with the code,
// F_name and F_spec containing the name and the model text; then, unless the root is
// selected, F_type beginning with the node's path. NULL columns compare as empty text.
PickerStatement BuildPickerQuery(const PickerFilter& filter, const OperState& oper, const Dialect& dialect);
