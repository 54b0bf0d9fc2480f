#pragma once

#include "DetailPage.h"

// The documents page: the files stored with the current asset (t_FileREC).
class DocumentPage : public GridDetailPage
{
    Q_OBJECT
public:
    DocumentPage(const DetailPageContext& context, QWidget* parentWidget);

    bool implements(int code) const override;
    void add() override;
    void edit() override;

protected:
    QString statement() const override;
    QString deleteQuestion() const override;
};
