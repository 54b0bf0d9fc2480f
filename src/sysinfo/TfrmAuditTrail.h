#pragma once

#include "QueryListForm.h"

class QLineEdit;

// 操作审计: the audit trail in the chain's order, who changed which field of which record, when and
// from which workstation, with the old and the new value. The whole trail (right 108) or, given an
// asset, the history of the asset and its records (within the operator's departments). It only
// reads.
class TfrmAuditTrail : public QueryListForm
{
    Q_OBJECT
public:
    // mainId 0: the whole trail; else the asset with that F_mainID, its code shown in the title.
    explicit TfrmAuditTrail(
        DataServices& dm, int mainId = 0, const QString& assetCode = {}, QWidget* parent = nullptr);

    static Settings listSettings();

    QLineEdit* edtOper;
    QLineEdit* edtStation;
    QLineEdit* edtTable;
    QLineEdit* edtCode = nullptr; // the whole trail only
    QLineEdit* edtField;

protected:
    RowQuery rowQuery() const override;
    // An asset's history lists its rows as it opens; the whole trail waits for its filters.
    void showEvent(QShowEvent* event) override;

private:
    int m_mainId;
    bool m_shown = false;
};
