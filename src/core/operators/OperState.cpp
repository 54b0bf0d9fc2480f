/*
 * Fills the one login state shared by the whole run and turns counts of decimals into display
 * patterns. LoadOperState resets the state, then copies in what three separate queries return, so
 * a query that fails or finds no row leaves its fields at their defaults. The number patterns come
 * last because they are built from the custom settings read just before.
 */
#include "OperState.h"

#include "DataServices.h"
#include "IniFile.h"
#include "SqlValue.h"

#include <QSqlQuery>

OperState& CurOper()
{
    static OperState state;
    return state;
}

bool OperState::IsAdminName(const QString& name)
{
    return name.trimmed().toLower() == QLatin1String("admin");
}

QString BuildNumberFormat(int n, int kind)
{
    // Counts outside 0..15 are clamped, so -2 gives no decimals. With n = 4, kind 1 gives "0.####"
    // and the other kinds "￥,0.00##".
    n = qBound(0, n, 15);
    if (kind == 1)
        return QStringLiteral("0.") + QString(n, QLatin1Char('#'));
    QString decimals;
    for (int i = 0; i < n; ++i)
        decimals += i < 2 ? QLatin1Char('0') : QLatin1Char('#');
    return QStringLiteral("￥,0.") + decimals;
}

void LoadOperState(DataServices& dm, IniFile* config, const QString& name, OperState* state)
{
    const QString imeName = state->ImeName;
    // Taken before the state is emptied: name may be the state's own OperName.
    const QString operName = name.trimmed();
    *state = OperState();
    state->ImeName = imeName;
    state->OperName = operName;
    if (config)
        config->writeString(QStringLiteral("Config"), QStringLiteral("CurOperName"), state->OperName);

    QSqlQuery q(dm.database());
    if (dm.OpenQuery(QStringLiteral("select F_code,F_awokeFlag from SysInfo  "), q) && q.next()) {
        state->CompanyName = SqlValue::text(q.value(0));
        state->AutoCodeFlag = SqlValue::toBool(q.value(1));
    }
    if (dm.OpenQuery(QStringLiteral("select F_dept,F_deptQX,F_deptFlag from OperList where F_Name = :Name"),
            q, {{QStringLiteral("Name"), state->OperName}})
        && q.next()) {
        state->OperDept = SqlValue::text(q.value(0));
        state->DeptQX = SqlValue::text(q.value(1));
        state->DeptFlag = SqlValue::toInt(q.value(2));
    }
    if (dm.OpenQuery(QStringLiteral("select F_Value from KeyValue order by F_ID"), q)) {
        // The place is the row's position in F_ID order, not its F_ID: the third row fills place
        // 3. Rows after the fifteenth are ignored, and places without a row stay empty.
        for (int n = 1; n <= 15 && q.next(); ++n)
            state->KeyValues[n] = SqlValue::text(q.value(0));
    }
    q.finish();
    // A place that holds no whole number counts as no decimals.
    auto decimals = [state](int n) { return state->keyValue(n).trimmed().toInt(); };
    state->AmountFormat = BuildNumberFormat(decimals(13), 1);
    state->PriceFormat = BuildNumberFormat(decimals(14), 2);
    state->TotalFormat = BuildNumberFormat(decimals(15), 3);
}
