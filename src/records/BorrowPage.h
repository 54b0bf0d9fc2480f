#pragma once

#include "DetailPage.h"

class QCheckBox;

// The borrowings page: the loans of the current asset (t_AssetJY), the returned ones only with
// "包含已归还", overdue ones drawn red. It is the page that offers "归还".
class BorrowPage : public GridDetailPage
{
    Q_OBJECT
public:
    BorrowPage(const DetailPageContext& context, QWidget* parentWidget);

    bool offers(int code) const override;
    bool implements(int code) const override;
    void add() override;
    void edit() override;
    // Records the return of a lent row or edits that of a returned one; nothing on an empty page.
    void returnRecord() override;

    QCheckBox* CheckBox2;

protected:
    QString statement() const override;
    QString deleteQuestion() const override;

private:
    void openEditor(int mode);
};

// Red text for the lendings not returned whose planned return date has passed.
DataGridRowColorHook OverdueLendingColors();
