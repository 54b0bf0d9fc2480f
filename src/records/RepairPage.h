#pragma once

#include "DetailPage.h"

// The repairs page: the repair records of the current asset (t_AssetXL).
class RepairPage : public GridDetailPage
{
    Q_OBJECT
public:
    RepairPage(const DetailPageContext& context, QWidget* parentWidget);

protected:
    QString statement() const override;
    QString deleteQuestion() const override;
};
