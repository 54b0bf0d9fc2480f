#pragma once

#include "AssetCard.h"
#include "RowVersion.h"

#include <QDialog>

class CodeListCombo;
class DataServices;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "固定资产清理": disposes of the main window's current asset (kept in the register, marked
// disposed with date, kind and reason) or deletes its row outright. The main window hands over
// the current row and reopens its list when asked to.
class TfrmAssetDel : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAssetDel(DataServices& dm, QWidget* parent = nullptr);

    // The asset to work on, read once from the list's current row (F_ID and F_rowver
    // included). Without a reader the form has no asset: its fields stay empty and the
    // actions do nothing.
    void setAsset(const AssetFieldReader& field);
    bool hasAsset() const { return m_asset.id > 0; }

    void Button1Click(); // "删除资料"
    void Button2Click(); // "确定": dispose
    void Button4Click(); // "打印"
    void Button5Click(); // "设置"

    QLineEdit* edtcode;
    QLineEdit* edtName;
    QLineEdit* edtspec;
    QLineEdit* edtFactory;
    QLineEdit* edtGBcode;
    QLineEdit* edtBuildDate;
    QDateEdit* dtpDelDate;
    CodeListCombo* cbbDelType;
    QPlainTextEdit* Memo1;
    QLabel* Label1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;

Q_SIGNALS:
    // The asset's row was written or deleted (or found changed meanwhile): the main window's
    // list is to be read again.
    void assetListChanged();

private:
    void buildForm();
    void clearAsset();
    void runReport(bool design);

    DataServices& m_dm;
    RowRef m_asset;
    QString m_name;
};
