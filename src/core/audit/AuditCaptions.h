#pragma once

#include "NumberFormat.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// How the trail's rows read for a person rather than for the database: tables and fields under
// the names the program's lists show them by (the delivered layouts' captions, without their
// padding blanks), and a new or deleted record's values field by field instead of as the JSON
// object the trail keeps. The stored rows stay as written: the chain is hashed over them.
class AuditCaptions
{
public:
    AuditCaptions();

    // "资产卡片" for t_assets; the name itself for a table without a caption.
    QString table(const QString& table) const;
    // "名称" for t_assets.F_name; the field itself when no list shows it.
    QString field(const QString& table, const QString& field) const;
    // A field's value as the lists show it: a yes-or-no mark (disposed, returned) as "是" or "否",
    // money and quantities in their list's pattern ("￥8,300.00"), anything else as it is.
    QString value(const QString& table, const QString& field, const QString& text) const;
    // A record's values as the trail keeps them ({"F_code": "A1", ...}) as "编码：A1；名称：…", in
    // the order stored; any other text (a summary's) as it is.
    QString values(const QString& table, const QString& text) const;

    // The tables and the table-field pairs whose captions hold text (without regard to case),
    // so that a filter typed as a person reads the list finds the rows.
    QStringList tablesCaptioned(const QString& text) const;
    QList<QPair<QString, QString>> fieldsCaptioned(const QString& text) const;

private:
    QHash<QString, QString> m_fields; // "table.field" in lower case
    QList<QPair<QString, QString>> m_pairs; // the same keys, as table and field
    QHash<QString, NumberFormat> m_formats; // the number patterns of the fields that have one
};
