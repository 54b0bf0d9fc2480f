#pragma once

#include "DetailPage.h"

// The repairs page: the repair records of the current asset (t_AssetXL), added and edited in the
// page's repair editor.
class RepairPage : public GridDetailPage
{
    Q_OBJECT
public:
    RepairPage(const DetailPageContext& context, QWidget* parentWidget);

    bool implements(int code) const override;
    void add() override;
    void edit() override;

protected:
    QString statement() const override;
    QString deleteQuestion() const override;

private:
    void openEditor(int mode);
};
