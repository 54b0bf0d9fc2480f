#pragma once

#include "DetailPage.h"

class QCheckBox;

// The borrowings page: the loans of the current asset (t_AssetJY), the returned ones only with
// "包含已归还". It is the page that offers "归还".
class BorrowPage : public GridDetailPage
{
    Q_OBJECT
public:
    BorrowPage(const DetailPageContext& context, QWidget* parentWidget);

    bool offers(int code) const override;

    QCheckBox* CheckBox2;

protected:
    QString statement() const override;
    QString deleteQuestion() const override;
};
