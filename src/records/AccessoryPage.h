#pragma once

#include "DetailPage.h"

// The accessories page: the parts and accessories recorded with the current asset (t_SetREC).
class AccessoryPage : public GridDetailPage
{
    Q_OBJECT
public:
    AccessoryPage(const DetailPageContext& context, QWidget* parentWidget);

    bool implements(int code) const override;
    void add() override;
    void edit() override;

protected:
    QString statement() const override;
    QString deleteQuestion() const override;
};
