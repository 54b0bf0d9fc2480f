#pragma once

#include "QueryListForm.h"
#include "WorkLogQuery.h"

class CodeListCombo;

// The work log viewer ("工作日志管理"): the logged operations by date, operator and operation,
// printed, exported and cleared. "清除" removes exactly the lines listed.
class TfrmRZlistGL : public QueryListForm
{
    Q_OBJECT
public:
    explicit TfrmRZlistGL(DataServices& dm, QWidget* parent = nullptr);

    void tbDelClick();
    void tbPrintClick() override;

    QAction* tbDel;
    CodeListCombo* cbbOperType;
    CodeListCombo* cbbEmpName;

protected:
    RowQuery rowQuery() const override;
    void enableResultCommands(bool enabled) override;

private:
    static Settings listSettings();
    WorkLogFilter filter() const;
    void takeListing() const;

    // The filter of the rows shown, as "清除" must remove them (taken when the list is read).
    mutable WorkLogFilter m_listed;
    mutable bool m_queried = false;
};
