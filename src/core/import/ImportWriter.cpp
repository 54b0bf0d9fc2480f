#include "ImportWriter.h"

#include "AssetImportRules.h"
#include "AssetSearchIndex.h"
#include "AuditChain.h"
#include "CategoryTree.h"
#include "DataServices.h"
#include "DbError.h"
#include "DbTransaction.h"
#include "ImportCheck.h"
#include "ImportConversion.h"
#include "ImportPreview.h"
#include "RowVersion.h"
#include "SqlValue.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace ImportWriter {

// These statements act on the whole asset table, not just on the rows of one import. The delete
// comes first, so the updates do not touch rows that are about to go. In the delete, null and
// empty text count alike.
const QStringList& CleanupStatements()
{
    static const QStringList statements = {
        QStringLiteral("delete from t_Assets where isNull(F_code,'') = '' and isNull(F_name,'') = '' "),
        QStringLiteral("update t_Assets set F_mainID = F_ID, ") + RowVersion::Advance
            + QStringLiteral(" where F_mainID is null "),
        QStringLiteral("update t_Assets set F_endvalue = 0, ") + RowVersion::Advance
            + QStringLiteral(" where F_endvalue is null "),
    };
    return statements;
}

namespace {

// An insert of rows rows of columns values each, with positional placeholders.
QString insertSql(const QString& table, const QStringList& columns, int rows)
{
    // Two columns and two rows give "insert into T (A,B) values (?,?),(?,?)", so values have to be
    // bound row by row, in column order.
    const QString one = QLatin1Char('(')
        + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QLatin1Char(',')))
        + QStringList(rows, one).join(QLatin1Char(','));
}

} // namespace

ImportCommitResult Commit(DataServices& dm, const QString& table, const ImportPreview& preview,
    const QString& operName, const QDate& today, const std::function<bool(int, int)>& progress,
    const ImportCheckResult* checked, const QStringList& newCategories)
{
    ImportCommitResult result;
    const bool assets = ImportCheck::IsAssetTable(table);
    const QList<ImportField>& fields = preview.fields();
    QStringList columns;
    for (const ImportField& f : fields)
        columns << f.field;
    const AssetImportRules::Columns at
        = assets ? AssetImportRules::Find(preview) : AssetImportRules::Columns {};
    const int codeColumn = at.code;
    const int nameColumn = at.name;
    const int typeColumn = at.type;
    const int rows = preview.rowCount();
    const qsizetype width = fields.size();
    const bool reuse = checked && checked->issues.isEmpty() && checked->revision == preview.revision()
        && checked->values.size() == qsizetype(rows) * width;
    ImportCategories categories;
    // The asset rows get the residual value column whether or not the sheet gives it, and the
    // stamp columns after everything else.
    int endColumn = at.endValue;
    qsizetype stampAt = -1;
    if (assets) {
        if (endColumn < 0) {
            endColumn = int(columns.size());
            columns << AssetImportRules::EndValueField();
        }
        stampAt = columns.size();
        columns << AssetImportRules::StampColumns();
    }
    const Dialect& dialect = dm.dialect();

    const ImportFieldConverter converter(fields, assets, &categories);
    // The rows' values, converted; false with result.error set when a value does not convert.
    QVariantList values(columns.size());
    auto rowValues = [&](int r, bool* skip) -> bool {
        auto refuse = [&](int c, const QString& reason) {
            result.error = QStringLiteral("第 %1 行“%2”：%3")
                               .arg(preview.sheetRowNumber(r))
                               .arg(fields.at(c).caption.simplified(), reason);
            return false;
        };
        if (reuse) {
            const QVariant* row = checked->values.constData() + qsizetype(r) * width;
            for (int c = 0; c < width; ++c)
                values[c] = row[c];
            if (typeColumn >= 0 && !categories.contains(values[typeColumn].toString()))
                return refuse(typeColumn, CategoryTree::missingPathText().arg(values[typeColumn].toString()));
        } else {
            for (int c = 0; c < width; ++c) {
                ImportConversion::Result v = converter.convert(preview.cell(r, c), c);
                if (!v.ok())
                    return refuse(c, v.reason);
                values[c] = std::move(v.value);
            }
        }
        *skip = false;
        if (!assets)
            return true;
        const QString code = codeColumn >= 0 ? values[codeColumn].toString() : QString();
        const QString name = nameColumn >= 0 ? values[nameColumn].toString() : QString();
        if (AssetImportRules::IsBlank(code, name)) {
            *skip = true;
            return true;
        }
        if (endColumn >= fields.size())
            values[endColumn] = QVariant();
        if (values[endColumn].isNull())
            values[endColumn]
                = AssetImportRules::ResidualValue(at.originValue >= 0 ? values[at.originValue] : QVariant(),
                    at.rate >= 0 ? values[at.rate] : QVariant());
        AssetImportRules::Stamp(values, stampAt, code, today, operName);
        return true;
    };

    // The statements outlive the transaction: PostgreSQL frees a prepared statement only outside
    // a failed transaction.
    QSqlQuery full(dm.database());
    QSqlQuery tail(dm.database());
    QSqlQuery cleanup(dm.database());
    DbTransaction tx(dm.database());
    if (!tx.ok()) {
        result.error = DataServices::failText();
        return result;
    }
    if (assets && !newCategories.isEmpty() && !ImportCategories::Create(dm, newCategories, &result.error))
        return result;
    // A row of the audit trail per imported field would take longer than the import itself: the
    // trail keeps one row that says how many rows came in.
    if (!AuditChain::setBulk(dm.database(), true, &result.error))
        return result;
    if (assets) {
        // Held until the end of the transaction, as the asset card holds the category it stores:
        // a category renamed or deleted meanwhile refuses the import instead of leaving assets in
        // no category.
        QString sql = QStringLiteral("select F_likecode from t_treecode where F_flag = :flag");
        if (dialect.isPostgres())
            sql += QStringLiteral(" for share");
        const bool read = dm.readRows(sql, {{QStringLiteral("flag"), CategoryTree::typeFlag()}},
            [&categories](const QVariant* v, int) { categories.add(SqlValue::text(v[0])); });
        if (!read) {
            result.error = DataServices::failText();
            return result;
        }
    }
    // Batches stay below the smallest limit of bound values an engine has (999 in older SQLite).
    const int batch = qMax(1, 999 / int(columns.size()));
    if (!full.prepare(insertSql(table, columns, batch))) {
        result.error = full.lastError().text();
        return result;
    }
    QVariantList pending;
    int pendingRows = 0;
    auto send = [&](QSqlQuery& q) -> bool {
        for (const QVariant& v : std::as_const(pending))
            q.addBindValue(dialect.bindable(v));
        if (!q.exec()) {
            result.error = IsUniqueViolation(q.lastError())
                ? QStringLiteral("资产编号重复，有编号已在资产资料中")
                : q.lastError().text();
            return false;
        }
        result.inserted += pendingRows;
        pending.clear();
        pendingRows = 0;
        return true;
    };
    for (int r = 0; r < rows; ++r) {
        bool skip = false;
        if (!rowValues(r, &skip))
            return result;
        if (skip)
            continue;
        pending += values;
        if (++pendingRows == batch) {
            if (!send(full))
                return result;
            if (progress && !progress(r + 1, rows)) {
                result.cancelled = true;
                return result;
            }
        }
    }
    if (pendingRows > 0) {
        if (!tail.prepare(insertSql(table, columns, pendingRows)) || !send(tail)) {
            if (result.error.isEmpty())
                result.error = tail.lastError().text();
            return result;
        }
    }
    full.finish();
    tail.finish();
    if (assets) {
        for (const QString& sql : CleanupStatements()) {
            QString why;
            if (!dm.run(cleanup, sql, {}, &why)) {
                result.error = why;
                return result;
            }
        }
    }
    if (progress && !progress(rows, rows)) {
        result.cancelled = true;
        return result;
    }
    if (!AuditChain::addRow(dm.database(), table, {}, {}, AuditChain::summaryAction(),
            QStringLiteral("导入资产资料"), {}, QStringLiteral("新增 %1 行").arg(result.inserted),
            &result.error))
        return result;
    if (!tx.commit()) {
        result.error = tx.commitError().text();
        return result;
    }
    result.ok = true;
    // The imported assets go into the quick search's index at once, a fraction of what writing
    // them took, rather than a few at each keystroke of the searches after (older notes first, as
    // many again at most). Should it fail, they stay noted, and the searches find them as
    // candidates meanwhile.
    if (assets)
        AssetSearchIndex::CatchUp(dm, 2 * result.inserted, nullptr);
    return result;
}

} // namespace ImportWriter
