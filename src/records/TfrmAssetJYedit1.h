#pragma once

#include "BorrowEditorBase.h"

class QPushButton;

// "固定资产借用记录" of the asset's borrowings page: a lending of the current asset, whose summary
// it shows; a new lending takes the asset's columns as stored when it is saved. Prints the
// lending voucher.
class TfrmAssetJYedit1 : public BorrowEditorBase
{
    Q_OBJECT
public:
    // records: the borrowings page's list; assets: the register's asset list, on the asset.
    TfrmAssetJYedit1(DataServices& dm, DataGrid* records, DataGrid* assets, QWidget* parent = nullptr);

    // The voucher's texts: the named text objects of the template "frAssetJY".
    QHash<QString, QString> voucherTexts() const;

    QPlainTextEdit* Memo4;
    QPushButton* Button3; // 单据打印
    QPushButton* Button4; // 单据设置

public Q_SLOTS:
    void Button3Click();
    void Button4Click();

protected:
    void showRecord(const BorrowRecord& record) override;
    void clearFields() override;
    BorrowSaveOptions saveOptions() const override;
    QWidget* firstField() const override;

private:
    DataGrid* m_assets;
};
