#pragma once

#include "AdvancedAssetQuery.h"

#include <QDialog>

#include <functional>

class DataGrid;
class DataServices;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "固定资产选择": picks the asset a change, borrowing or repair record is about. Lists the
// register's assets of the selected category (nothing before a node is selected), narrowed by
// code, name and specification, within the operator's departments.
class TDLGassetXZ : public QDialog
{
    Q_OBJECT
public:
    explicit TDLGassetXZ(DataServices& dm, QWidget* parent = nullptr);

    // What "新增单位" runs; the asset card lives in a library above this one. Without one the
    // button is hidden.
    void setAddAsset(std::function<void(QWidget*)> addAsset);

    // Loads the tree, lists nothing yet and shows the dialog modally. The chosen asset's code, or
    // code when nothing was chosen.
    QString PickAsset(const QString& code);
    // Lists the assets for the selected node and the three boxes; nothing while no node is
    // selected.
    void RequeryPicker();
    // The selected node, or null.
    QTreeWidgetItem* selectedNode() const;
    // The filter the controls describe.
    PickerFilter filter() const;

    void BitBtn1Click(); // 确定
    void BitBtn4Click(); // 新增单位

    QLineEdit* edtCode;
    QLineEdit* edtName;
    QLineEdit* edtSpec;
    QPushButton* BitBtn3; // 查询
    QTreeWidget* tvTree;
    DataGrid* DBGridEh1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn4;

private:
    DataServices& m_dm;
    std::function<void(QWidget*)> m_addAsset;
    QString m_result;
};

// Shows the picker centred on the screen; the chosen asset's F_code, or code when the operator
// cancelled or the list was empty. "新增单位" calls addAsset with the picker as parent; it is
// hidden when addAsset is empty.
QString PickAsset(
    DataServices& dm, QWidget* parent, const QString& code, std::function<void(QWidget*)> addAsset = {});
