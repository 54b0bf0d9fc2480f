#include "AccessoryPage.h"

#include "SqlValue.h"

AccessoryPage::AccessoryPage(const DetailPageContext& context, QWidget* parentWidget)
    : GridDetailPage(
        {DetailTab::Accessories, "DBGridEh2", "detail1", "附属配件", DataGrid::HeadingSort::MemIgnored,
            AssetRegisterService::AttachedKind::Accessory,
            MakeGridColumns({{"F_code", "配件编号"}, {"F_name", "配件名称"}, {"F_spec", "型号规格"},
                {"F_address", "产地"}, {"F_unit", "单位"}, {"F_amount", "数量"}, {"F_price", "单价"},
                {"F_totalprice", "金额"}, {"F_memo1", "备注"}})},
        context, parentWidget)
{
}

QString AccessoryPage::statement() const
{
    return QStringLiteral("select * from t_SetREC where F_mainID = :F_mainID");
}

QString AccessoryPage::deleteQuestion() const
{
    return QStringLiteral("真的要删除名称为") + SqlValue::text(m_grid->value(QStringLiteral("F_name")))
        + QStringLiteral("的配件记录吗？");
}
