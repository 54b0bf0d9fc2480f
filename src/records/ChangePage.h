#pragma once

#include "DetailPage.h"

// The changes page: the change records of the current asset (t_BGrec), added and edited in the
// page's change editor.
class ChangePage : public GridDetailPage
{
    Q_OBJECT
public:
    ChangePage(const DetailPageContext& context, QWidget* parentWidget);

    bool implements(int code) const override;
    void add() override;
    void edit() override;

protected:
    QString statement() const override;
    QString deleteQuestion() const override;

private:
    void openEditor(int mode);
};
