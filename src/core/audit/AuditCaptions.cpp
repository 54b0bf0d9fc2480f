/*
 * Turns the table names, field names and stored values of the audit trail into text a person can
 * read, and finds names back from such text. The constructor fills the lookups from the seed rows
 * of cfg_Grid and then from the captions listed here; the other methods only read them. Captions
 * and number patterns share one lower-case "table.field" key. A whole record goes through
 * values(), which sends each member through field() and value(), while the two searches run the
 * other way, from caption to schema name.
 */
#include "AuditCaptions.h"

#include "NumberFormat.h"
#include "SchemaModel.h"
#include "SeedData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

struct Named
{
    const char* name;
    const char* caption;
};

// The tables a person meets in the trail, by what the program calls their rows.
const Named kTables[] = {
    {"t_assets", "资产卡片"},
    {"t_setREC", "附属设备"},
    {"t_FileREC", "文档资料"},
    {"t_imageREC", "资产图片"},
    {"t_BGrec", "变更记录"},
    {"t_AssetJY", "借用记录"},
    {"t_AssetXL", "维修记录"},
    {"t_stocktake", "盘点任务"},
    {"t_stocktakeItem", "盘点明细"},
    {"t_stocktakeExtra", "盘盈登记"},
    {"t_code", "代码"},
    {"t_treecode", "资产分类"},
    {"OperList", "操作员"},
    {"Limits", "权限"},
    {"OperLimit", "操作员权限"},
    {"SysInfo", "系统设置"},
    {"KeyValue", "自定义设置"},
    {"cfg_import", "导入设置"},
    {"t_client", "提醒事项"},
    {"t_audit", "操作审计"},
};

// Which delivered layouts show each table's fields; the first that has a field names it.
const struct
{
    const char* table;
    // Layout names separated by single blanks, in order of precedence: a field in both assetmain
    // and assetdeltj is captioned by assetmain.
    const char* layouts;
} kLayouts[] = {
    {"t_assets", "assetmain assetdeltj"},
    {"t_setREC", "detail1"},
    {"t_FileREC", "detail3"},
    {"t_BGrec", "detail4 assetbgman"},
    {"t_AssetXL", "detail5 assetwxman"},
    {"t_AssetJY", "detail6 assetjyman"},
    {"t_client", "awokegl1"},
};

// Fields no delivered list shows, as their forms name them.
const struct
{
    const char* table;
    const char* field;
    const char* caption;
} kOwn[] = {
    {"t_assets", "F_delFlag", "已减少"},
    {"t_AssetJY", "F_flag", "已归还"},
    {"OperList", "F_Name", "用户名称"},
    {"OperList", "F_PassWord", "密码"},
    {"OperList", "F_Mem", "详细描述"},
    {"OperList", "F_Flag", "用户禁用"},
    {"OperList", "F_dept", "所在部门"},
    {"OperList", "F_deptFlag", "部门范围"},
    {"OperList", "F_deptQX", "可查看部门"},
    {"OperLimit", "F_OperName", "用户名称"},
    {"OperLimit", "F_lmtName", "权限"},
    {"t_treecode", "F_code", "分类编号"},
    {"t_treecode", "F_name", "分类名称"},
    {"t_treecode", "F_likecode", "分类路径"},
    {"t_code", "F_name", "名称"},
    {"t_code", "F_type", "代码类别"},
    {"t_assets", "F_codeKey", "编码索引"},
};

// The names as the schema spells them, as the triggers write them into the trail.
QString tableName(const QString& table)
{
    const SchemaTable* t = SchemaModel::builtin().table(table);
    // A name the schema does not know is handed back as it came, so the result is never empty for
    // a table that was named.
    return t ? t->name : table;
}

QString fieldName(const QString& table, const QString& field)
{
    const SchemaTable* t = SchemaModel::builtin().table(table);
    const SchemaColumn* c = t ? t->column(field) : nullptr;
    return c ? c->name : field;
}

QString key(const QString& table, const QString& field)
{
    // Lower case makes the spelling of the caller irrelevant: T_Assets with F_DELFLAG gives
    // t_assets.f_delflag. Whatever is compared with a key has to be in lower case too.
    return (table + QLatin1Char('.') + field).toLower();
}

// The marks stored as 0 and 1, which the lists show by colour or a tick rather than as numbers.
bool isYesNo(const QString& table, const QString& field)
{
    const QString k = key(table, field);
    return k == QLatin1String("t_assets.f_delflag") || k == QLatin1String("t_assetjy.f_flag")
        || k == QLatin1String("operlist.f_flag");
}

QString tight(const QString& caption)
{
    // Blanks inside the caption go as well as those around it, so "名 称" becomes "名称".
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(caption).remove(blanks);
}

} // namespace

AuditCaptions::AuditCaptions()
{
    const SeedTable grid = SeedData::load(QStringLiteral("cfg_Grid"));
    const int name = grid.columnIndex(QStringLiteral("F_name"));
    const int field = grid.columnIndex(QStringLiteral("F_FieldName"));
    const int caption = grid.columnIndex(QStringLiteral("F_Caption"));
    const int format = grid.columnIndex(QStringLiteral("F_DisplayFormat"));
    for (const auto& t : kLayouts) {
        const QStringList layouts = QString::fromLatin1(t.layouts).split(QLatin1Char(' '));
        for (const QString& layout : layouts)
            for (const QVariantList& row : grid.rows) {
                // Without one of these three columns every row is skipped and only the captions of
                // kOwn remain. A missing format column costs just the number patterns.
                if (name < 0 || field < 0 || caption < 0
                    || row.value(name).toString().compare(layout, Qt::CaseInsensitive) != 0)
                    continue;
                const QString k = key(QString::fromLatin1(t.table), row.value(field).toString());
                const QString shown = tight(row.value(caption).toString());
                // An empty caption does not claim the key, so a later row or layout can still name
                // the field.
                if (!m_fields.contains(k) && !shown.isEmpty()) {
                    m_fields.insert(k, shown);
                    const NumberFormat pattern(format < 0 ? QString() : row.value(format).toString());
                    // Date patterns are left out because value() formats only text that parses as
                    // a number.
                    if (!pattern.isEmpty() && !pattern.isDate())
                        m_formats.insert(k, pattern);
                    const QString table = QString::fromLatin1(t.table);
                    // The keys in m_fields have lost their upper case, so the pair keeps the
                    // schema's spelling for fieldsCaptioned() to return.
                    m_pairs.append({tableName(table), fieldName(table, row.value(field).toString())});
                }
            }
    }
    for (const auto& own : kOwn) {
        // This insert replaces what a layout gave, so a caption from kOwn wins over the lists.
        m_fields.insert(key(QString::fromLatin1(own.table), QString::fromLatin1(own.field)),
            QString::fromUtf8(own.caption));
        const QString table = QString::fromLatin1(own.table);
        m_pairs.append({tableName(table), fieldName(table, QString::fromLatin1(own.field))});
    }
}

QString AuditCaptions::table(const QString& table) const
{
    for (const Named& t : kTables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.caption);
    return table;
}

QString AuditCaptions::field(const QString& table, const QString& field) const
{
    // Every record names its asset by the card's F_ID.
    if (field.compare(QLatin1String("F_mainID"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("资产序号");
    return m_fields.value(key(table, field), field);
}

QString AuditCaptions::value(const QString& table, const QString& field, const QString& text) const
{
    if (!isYesNo(table, field)) {
        // Money and quantities in the pattern their list shows them in.
        const auto pattern = m_formats.constFind(key(table, field));
        bool number = false;
        // Text that is not a number, the empty text included, clears the flag and is returned
        // unchanged, so an empty amount does not turn into a formatted zero.
        const double d = text.toDouble(&number);
        return pattern != m_formats.constEnd() && number ? pattern->format(d) : text;
    }
    // PostgreSQL writes a boolean as true or false.
    if (text == QLatin1String("1") || text == QLatin1String("true"))
        return QStringLiteral("是");
    if (text == QLatin1String("0") || text == QLatin1String("false"))
        return QStringLiteral("否");
    // Any other content of a mark, such as an empty text, is shown as stored.
    return text;
}

QString AuditCaptions::values(const QString& table, const QString& text) const
{
    // Summaries are spared the parser; text that opens with a brace but is not a valid JSON object
    // also comes back whole below.
    if (!text.startsWith(QLatin1Char('{')))
        return text;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return text;
    const QJsonObject object = doc.object();
    // In the table's column order, as the card lists them (the engines keep the members in
    // orders of their own).
    QStringList order;
    if (const SchemaTable* t = SchemaModel::builtin().table(table))
        for (const SchemaColumn& c : t->columns)
            order << c.name;
    // Members the schema does not list follow its columns in the sorted order of keys(). For a
    // table unknown to the schema that is the order of the whole record.
    for (const QString& member : object.keys())
        if (!order.contains(member, Qt::CaseInsensitive))
            order << member;
    QStringList parts;
    for (const QString& column : std::as_const(order)) {
        const auto it = object.constFind(column);
        // A column the record does not hold is passed over. One held as JSON null stays, with
        // nothing after its colon.
        if (it == object.constEnd())
            continue;
        // For t_assets, {"F_delFlag": true} passes "true" to value() and reads "已减少：是".
        parts << field(table, column) + QStringLiteral("：")
                + value(table, column, it->toVariant().toString());
    }
    return parts.join(QStringLiteral("；"));
}

QStringList AuditCaptions::tablesCaptioned(const QString& text) const
{
    QStringList out;
    // An empty text is contained in every caption and so returns all the tables.
    for (const Named& t : kTables)
        if (QString::fromUtf8(t.caption).contains(text, Qt::CaseInsensitive))
            out << tableName(QString::fromLatin1(t.name));
    return out;
}

QList<QPair<QString, QString>> AuditCaptions::fieldsCaptioned(const QString& text) const
{
    QList<QPair<QString, QString>> out;
    // Pairs come back in the order the constructor added them, layout fields before those of kOwn.
    for (const auto& pair : m_pairs)
        if (m_fields.value(key(pair.first, pair.second)).contains(text, Qt::CaseInsensitive))
            out << pair;
    return out;
}
