#pragma once

#include "QueryListForm.h"

#include <functional>

// 盘点任务 (the stocktakes the operator may open): new, count, results, finish, void, delete,
// and the location labels to print before a count. Opened by 资产盘点, or by 处理盘点结果, where
// the results offer the apply.
class TfrmStocktakeList : public QueryListForm
{
    Q_OBJECT
public:
    // mayApply: the results offer 处理盘点结果. applied: run after results went into the register.
    TfrmStocktakeList(
        DataServices& dm, bool mayApply, std::function<void()> applied, QWidget* parent = nullptr);

    static Settings listSettings();

    void newClick();
    void countClick();
    void resultClick();
    void finishClick();
    void voidClick();
    void deleteClick();
    void labelsClick();

    QAction* tbNew;
    QAction* tbCount;
    QAction* tbResult;
    QAction* tbFinish;
    QAction* tbVoid;
    QAction* tbDelete;
    QAction* tbLabels;

protected:
    RowQuery rowQuery() const override;
    void formShowing() override;

private:
    // The stocktake of the current row; 0 (and told) without one.
    int currentId() const;
    void requery(int id);

    bool m_mayApply;
    std::function<void()> m_applied;
};
