#pragma once

#include "RepairEditorBase.h"

#include <QHash>

class QPushButton;

// "固定资产维修记录 - 新增/修改" of the asset's repairs page: a repair of the current asset, whose
// summary it shows (a new record takes the asset's columns as stored when it is saved). Prints
// the repair voucher.
class TfrmAssetWXedit1 : public RepairEditorBase
{
    Q_OBJECT
public:
    // records: the repairs page's list; assets: the register's asset list, on the asset.
    TfrmAssetWXedit1(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent = nullptr);

    // The voucher's texts: the named text objects of the template "frAssetWX".
    QHash<QString, QString> voucherTexts() const;

    QPlainTextEdit* Memo4; // the asset's summary
    QPushButton* Button3; // 单据打印
    QPushButton* Button4; // 单据设置

public Q_SLOTS:
    void Button3Click();
    void Button4Click();

protected:
    void showRecord(const RepairRecord& record) override;
    RepairSaveOptions saveOptions() const override;
    QWidget* firstField() const override;

private:
    DataGrid* m_assets;
};
