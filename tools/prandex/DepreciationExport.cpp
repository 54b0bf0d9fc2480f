/*
 * Turns the text of a month or a year into a request, computes its depreciation and writes the
 * figures as CSV. The parsers fill the period; write opens a connection of its own, checks the
 * operator, lets DepreciationRun compute under that operator's filters and hands the rows to
 * TableWriter through a callback. A failing step ends the work with false and a message, so the
 * CSV writer is reached only after a finished run.
 */
#include "DepreciationExport.h"

#include "DataServices.h"
#include "DbConnection.h"
#include "DepreciationColumns.h"
#include "DepreciationRun.h"
#include "OperState.h"
#include "RowSource.h"
#include "TableWriter.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>

namespace {

const QString kConn = QStringLiteral("qx_depreciation_export");

// Dates before it are the placeholder of no date; a period there counts nothing.
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 9999;

struct ConnectionGuard
{
    // Declared first in write and so destroyed last: the query, the services and the rows are gone
    // before the connection they may use is closed.
    ~ConnectionGuard() { DbConnection::close(kConn); }
};

// Sets year even when it returns false: 1900 is stored, then refused as below kFirstYear. The
// parsers therefore pass a local and touch the request only after success.
bool yearOf(const QString& digits, int* year)
{
    bool ok = false;
    *year = digits.toInt(&ok);
    return ok && *year >= kFirstYear && *year <= kLastYear;
}

} // namespace

bool DepreciationExport::parseMonth(const QString& text, Request* request, QString* error)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    int year = 0;
    // Zero when the form did not match. "2021-3" gives 3; "2021-13" fits the pattern but fails the
    // range test below.
    const int month = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (!m.hasMatch() || !yearOf(m.captured(1), &year) || month < 1 || month > 12) {
        *error = QStringLiteral("月份格式不正确：“%1”，应为 yyyy-MM，例如 2021-03（年份 %2 至 %3）。")
                     .arg(text)
                     .arg(kFirstYear)
                     .arg(kLastYear);
        return false;
    }
    request->wholeYear = false;
    request->year = year;
    request->month = month;
    return true;
}

bool DepreciationExport::parseYear(const QString& text, Request* request, QString* error)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}$"));
    int year = 0;
    if (!form.match(text.trimmed()).hasMatch() || !yearOf(text.trimmed(), &year)) {
        *error = QStringLiteral("年份格式不正确：“%1”，应为 yyyy，例如 2021（%2 至 %3）。")
                     .arg(text)
                     .arg(kFirstYear)
                     .arg(kLastYear);
        return false;
    }
    request->wholeYear = true;
    request->year = year;
    request->month = 0;
    return true;
}

bool DepreciationExport::write(const ConnectionSettings& s, const QString& dir, const Request& request,
    QIODevice* out, QString* error, QString* note)
{
    ConnectionGuard guard;
    QString err;
    if (!DbConnection::open(s, dir, kConn, DbConnection::Need::Existing, &err)) {
        *error = QStringLiteral("无法连接数据库：") + err;
        return false;
    }
    DataServices dm(QSqlDatabase::database(kConn, false), Dialect(s.engine));

    // Only an operator who could log in: the name as the login dialog takes it.
    const QString name = request.operatorName.trimmed();
    QSqlQuery q(dm.database());
    // A null F_flag counts as 0, so such an operator is accepted.
    if (!dm.run(q,
            QStringLiteral("select count(*) from OperList where F_Name = :Name and isNull(F_flag,0) = 0"),
            {{QStringLiteral("Name"), name}}, &err)
        || !q.next()) {
        *error = QStringLiteral("读取操作员失败：") + err;
        return false;
    }
    if (name.isEmpty() || q.value(0).toInt() == 0) {
        *error = QStringLiteral("操作员“%1”不存在或已停用。").arg(name);
        return false;
    }
    // Releases the result before the same connection serves the operator state and the run.
    q.finish();
    OperState oper;
    LoadOperState(dm, nullptr, name, &oper);

    DepreciationScope scope;
    scope.conditions = DepreciationRun::listFilters(dm.dialect(), oper, {}, {}, {});
    DepreciationRun run;
    const DepreciationRun::Outcome outcome = request.wholeYear
        ? run.runYear(dm, scope, request.year, {}, &err)
        : run.runMonth(dm, scope, request.year, request.month, {}, &err);
    if (outcome != DepreciationRun::Outcome::Done) {
        *error = QStringLiteral("折旧计算失败：") + err;
        return false;
    }
    const std::unique_ptr<RowSource> rows = run.takeRows();
    // Set before the CSV is written, so the caller has it even when writing fails.
    if (note)
        *note = run.leftOutNote();

    TableDescription table;
    QList<int> fields;
    int position = 0;
    for (const GridColumn& c :
        request.wholeYear ? DepreciationColumns::year() : DepreciationColumns::month()) {
        // The output position and the index in the row source may differ; table.columns and fields
        // grow together, so one column number fits both.
        table.columns << TableColumn {DepreciationColumns::title(c), position++, c.field, c.displayFormat};
        fields << rows->fieldIndex(c.field);
    }
    table.rowCount = rows->count();
    // Holds references to rows and fields, so the table is usable only while both live. Values
    // that are not doubles pass unrounded.
    table.value = [&](int row, int column) {
        const QVariant v = rows->value(row, fields[column]);
        if (v.typeId() != QMetaType::Double)
            return v;
        // Figures to a millionth: an accounting system reads 18311.337, not the 18311.337000000003
        // that binary arithmetic leaves behind; no amount of money is finer.
        return QVariant(std::round(v.toDouble() * 1e6) / 1e6);
    };
    if (!TableWriter::writeCsv(table, out, &err)) {
        *error = QStringLiteral("写出失败：") + err;
        return false;
    }
    return true;
}
