#include "TfrmAuditTrail.h"

#include "AuditTrailQuery.h"
#include "FormParts.h"
#include "OperState.h"

#include <QLineEdit>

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
    if (mainId <= 0)
        addFilter(QStringLiteral("资产编号："), edtCode = NamedLineEdit("edtCode"));
    addFilter(QStringLiteral("字    段："), edtField = NamedLineEdit("edtField"));

    DBGridEh1->setColumns({{QStringLiteral("F_seq"), QStringLiteral("序号")},
        {QStringLiteral("F_time"), QStringLiteral("操作时间")},
        {QStringLiteral("F_oper"), QStringLiteral("操作员")},
        {QStringLiteral("F_station"), QStringLiteral("工作站")},
        {QStringLiteral("F_command"), QStringLiteral("命令")},
        {QStringLiteral("F_assetCode"), QStringLiteral("资产编号")},
        {QStringLiteral("F_table"), QStringLiteral("数据表")},
        {QStringLiteral("F_key"), QStringLiteral("记录")},
        {QStringLiteral("F_action"), QStringLiteral("操作")},
        {QStringLiteral("F_field"), QStringLiteral("字段")},
        {QStringLiteral("F_old"), QStringLiteral("原值")},
        {QStringLiteral("F_new"), QStringLiteral("新值")}});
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
    f.mainId = m_mainId;
    return AuditTrailRows(f, CurOper(), dm().dialect());
}
