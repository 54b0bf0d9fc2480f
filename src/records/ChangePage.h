#pragma once

#include "DetailPage.h"

// The changes page: the change records of the current asset (t_BGrec).
class ChangePage : public GridDetailPage
{
    Q_OBJECT
public:
    ChangePage(const DetailPageContext& context, QWidget* parentWidget);

protected:
    QString statement() const override;
    QString deleteQuestion() const override;
};
