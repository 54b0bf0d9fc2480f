#include "GridLayout.h"

#include "HostServices.h"
#include "SqlValue.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace GridLayout {

bool Read(DataServices& dm, const QString& key, QList<GridColumn>* columns)
{
    columns->clear();
    QSqlQuery q(dm.database());
    q.setForwardOnly(true);
    if (!dm.run(q,
            QStringLiteral("Select * from cfg_Grid Where (F_name = :key and F_fieldname <> '') "
                           "order by F_Order"),
            {{QStringLiteral("key"), key}})) {
        dm.reportFailure(DataServices::failText());
        return false;
    }
    const QSqlRecord r = q.record();
    const int fField = r.indexOf(QStringLiteral("F_FieldName")),
              fCaption = r.indexOf(QStringLiteral("F_Caption")),
              fWidth = r.indexOf(QStringLiteral("F_Width")),
              fVisible = r.indexOf(QStringLiteral("F_Visible")),
              fReadOnly = r.indexOf(QStringLiteral("F_ReadOnly")),
              fFormat = r.indexOf(QStringLiteral("F_DisplayFormat")),
              fFooterValue = r.indexOf(QStringLiteral("F_FooterValue")),
              fFooterType = r.indexOf(QStringLiteral("F_FooterType")),
              fAlign = r.indexOf(QStringLiteral("F_Alignment"));
    while (q.next()) {
        GridColumn c;
        c.field = SqlValue::text(q.value(fField)).trimmed();
        // The original database ignores trailing blanks when comparing, so a blank name is empty.
        if (c.field.isEmpty())
            continue;
        c.caption = SqlValue::text(q.value(fCaption));
        const int width = SqlValue::toInt(q.value(fWidth));
        c.width = width > 0 ? width : DefaultWidth;
        c.visible = SqlValue::toBool(q.value(fVisible));
        c.readOnly = SqlValue::toBool(q.value(fReadOnly));
        c.displayFormat = SqlValue::text(q.value(fFormat));
        c.footerValue = SqlValue::text(q.value(fFooterValue));
        const int footer = SqlValue::toInt(q.value(fFooterType));
        c.footerKind = footer == 1 ? FooterKind::Text : footer == 2 ? FooterKind::Sum : FooterKind::None;
        const int align = q.value(fAlign).isNull() ? -1 : SqlValue::toInt(q.value(fAlign));
        c.alignment = align >= 0 && align <= 2 ? align : -1;
        columns->append(c);
    }
    return true;
}

bool Write(DataServices& dm, const QString& key, const QList<GridColumn>& columns)
{
    bool allOk = true;
    for (int p = 0; p < columns.size(); ++p) {
        const GridColumn& c = columns[p];
        // A column still at -1 is stored as 0, so the next Read returns it as left and no longer
        // as the grid's default.
        const bool ok = dm.ExecSql(
            QStringLiteral(
                "update cfg_Grid set F_caption = :caption, F_width = :width, F_readonly = :readonly, "
                "F_visible = :visible, F_order = :ord, F_alignMent = :align, "
                "F_displayFormat = :format, F_footerValue = :footerValue, F_footerType = :footerType "
                "where F_name = :key and F_fieldname = :field"),
            {{QStringLiteral("caption"), c.caption}, {QStringLiteral("width"), c.width},
                {QStringLiteral("readonly"), c.readOnly ? 1 : 0},
                {QStringLiteral("visible"), c.visible ? 1 : 0}, {QStringLiteral("ord"), p},
                {QStringLiteral("align"), c.alignment < 0 ? 0 : c.alignment},
                {QStringLiteral("format"), c.displayFormat}, {QStringLiteral("footerValue"), c.footerValue},
                {QStringLiteral("footerType"), static_cast<int>(c.footerKind)},
                {QStringLiteral("key"), key.toLower()}, {QStringLiteral("field"), c.field}});
        // The update has already run when its result is combined here; calling ExecSql to the
        // right of && would skip every column after the first failure.
        allOk = allOk && ok;
    }
    return allOk;
}

} // namespace GridLayout
