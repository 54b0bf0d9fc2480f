/*
 * Shows audit entries as a filtered list, either the whole trail or the history of one asset,
 * depending on m_mainId. The constructor builds the filters and installs a hook that turns stored
 * table names, field names and values into readable captions for display. rowQuery collects the
 * filters and passes them on with the current operator. An asset's history queries itself on first
 * show.
 */
#include "TfrmAuditTrail.h"

#include "AuditCaptions.h"
#include "AuditTrailQuery.h"
#include "DataGrid.h"
#include "FormParts.h"
#include "OperState.h"

#include <QLineEdit>
#include <memory>

QueryListForm::Settings TfrmAuditTrail::listSettings()
{
    Settings s;
    s.layoutName = QStringLiteral("auditTrail");
    s.exportTitle = QStringLiteral("操作审计");
    s.datePrefix = QStringLiteral("操作");
    s.gridPrintMenu = true;
    return s;
}

TfrmAuditTrail::TfrmAuditTrail(DataServices& dm, int mainId, const QString& assetCode, QWidget* parent)
    : QueryListForm(dm, listSettings(), parent)
    , m_mainId(mainId)
{
    setObjectName(QStringLiteral("frmAuditTrail"));
    setWindowTitle(
        mainId > 0 ? QStringLiteral("资产操作历史 - %1").arg(assetCode) : QStringLiteral("操作审计"));

    addDateRange(QStringLiteral("操作日期："));
    addFilter(QStringLiteral("操 作 员："), edtOper = NamedLineEdit("edtOper"));
    addFilter(QStringLiteral("工 作 站："), edtStation = NamedLineEdit("edtStation"));
    addFilter(QStringLiteral("数 据 表："), edtTable = NamedLineEdit("edtTable"));
    // With an asset given the box is not created and edtCode stays null, which rowQuery has to
    // test.
    if (mainId <= 0)
        addFilter(QStringLiteral("资产编号："), edtCode = NamedLineEdit("edtCode"));
    addFilter(QStringLiteral("字    段："), edtField = NamedLineEdit("edtField"));

    DBGridEh1->setColumns({{QStringLiteral("F_seq"), QStringLiteral("序号"), 50},
        {QStringLiteral("F_time"), QStringLiteral("操作时间"), 130},
        {QStringLiteral("F_oper"), QStringLiteral("操作员"), 70},
        {QStringLiteral("F_station"), QStringLiteral("工作站"), 80},
        {QStringLiteral("F_command"), QStringLiteral("命令"), 90},
        {QStringLiteral("F_assetCode"), QStringLiteral("资产编号"), 90},
        {QStringLiteral("F_table"), QStringLiteral("数据表"), 80},
        {QStringLiteral("F_key"), QStringLiteral("记录"), 50},
        {QStringLiteral("F_action"), QStringLiteral("操作"), 50},
        {QStringLiteral("F_field"), QStringLiteral("字段"), 100},
        {QStringLiteral("F_old"), QStringLiteral("原值"), 230},
        {QStringLiteral("F_new"), QStringLiteral("新值"), 230}});
    // Tables and fields as the program's lists name them, a whole record's values field by field.
    auto captions = std::make_shared<const AuditCaptions>();
    // The hook shares ownership of the captions, so they live as long as it does. Columns other
    // than table, field, old and new value pass through unchanged.
    DBGridEh1->setShownValueHook(
        [captions](const DataGridRow& row, const QString& field, const QVariant& stored) -> QVariant {
            if (stored.isNull())
                return stored;
            // Field names and values are looked up per table, so the row's own F_table is needed
            // along with the cell.
            const QString table = row.value(QStringLiteral("F_table")).toString();
            if (field.compare(QLatin1String("F_table"), Qt::CaseInsensitive) == 0)
                return captions->table(stored.toString());
            if (field.compare(QLatin1String("F_field"), Qt::CaseInsensitive) == 0)
                return captions->field(table, stored.toString());
            if (field.compare(QLatin1String("F_old"), Qt::CaseInsensitive) != 0
                && field.compare(QLatin1String("F_new"), Qt::CaseInsensitive) != 0)
                return stored;
            // A null F_field marks an entry for a whole record, whose text holds several values.
            // With a field named, the text is that field's single value.
            const QVariant changed = row.value(QStringLiteral("F_field"));
            return changed.isNull() ? captions->values(table, stored.toString())
                                    : captions->value(table, changed.toString(), stored.toString());
        });
}

void TfrmAuditTrail::showEvent(QShowEvent* event)
{
    QueryListForm::showEvent(event);
    // Show events can come repeatedly; the flag limits the automatic query to the first one, so
    // showing the form again keeps the list as it stands.
    if (m_shown || m_mainId <= 0)
        return;
    m_shown = true;
    tbQueryClick();
}

RowQuery TfrmAuditTrail::rowQuery() const
{
    AuditTrailFilter f;
    f.dates = dateRanges().first().filter();
    f.oper = edtOper->text();
    f.station = edtStation->text();
    f.table = edtTable->text();
    f.field = edtField->text();
    if (edtCode)
        f.assetCode = edtCode->text();
    // Passed in both modes; 0 stands for the whole trail.
    f.mainId = m_mainId;
    return AuditTrailRows(f, CurOper(), dm().dialect());
}
