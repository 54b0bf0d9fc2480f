#pragma once

#include "ChangeEditorBase.h"

#include <functional>

class QPushButton;

// "资产变更记录编辑" of the asset's changes page: a change of the current asset, whose summary it
// shows instead of the values before the change (a new record takes those from the asset as
// stored when it is saved). Prints the change voucher.
class TfrmAssetBGedit1 : public ChangeEditorBase
{
    Q_OBJECT
public:
    // records: the changes page's list; assets: the register's asset list, on the asset.
    TfrmAssetBGedit1(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent = nullptr);

    // Run after a save that changed the asset, with its F_ID, to show it.
    void setAssetsChanged(std::function<void(const QVariant&)> assetsChanged)
    {
        m_assetsChanged = std::move(assetsChanged);
    }

    // The voucher's texts: the named text objects of the template "frAssetBG".
    QHash<QString, QString> voucherTexts() const;

    QPlainTextEdit* Memo2;
    QPushButton* Button3; // 单据打印
    QPushButton* Button4; // 单据设置

public Q_SLOTS:
    void Button3Click();
    void Button4Click();

protected:
    void showRecord(const ChangeRecord& record) override;
    void clearFields() override;
    ChangeSaveOptions saveOptions() const override;
    void recordSaved(const RecordSaveResult& result) override;
    QWidget* firstField() const override;

private:
    DataGrid* m_assets;
    std::function<void(const QVariant&)> m_assetsChanged;
};
