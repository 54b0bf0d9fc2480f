#pragma once

#include "DetailPage.h"

// The documents page: the files stored with the current asset (t_FileREC).
class DocumentPage : public GridDetailPage
{
    Q_OBJECT
public:
    DocumentPage(const DetailPageContext& context, QWidget* parentWidget);

protected:
    QString statement() const override;
    QString deleteQuestion() const override;
};
