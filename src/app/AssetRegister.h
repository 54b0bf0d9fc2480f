#pragma once

#include "AssetListQuery.h"

#include <QObject>
#include <QString>
#include <QVariant>

class DataGrid;
class DataServices;
class QPlainTextEdit;
class TFrmMain;

// The asset register inside the main window: the asset list with its navigation pane, quick and
// advanced search, the seven detail pages that follow the current asset, and the commands that
// act on them. The window owns the widgets; this object gives them their behaviour.
class AssetRegister : public QObject
{
    Q_OBJECT
public:
    AssetRegister(TFrmMain* main, DataServices& dm);

    // First showing of the window, after the login: item list, stored layouts, detail pages.
    void FormShow();

    // Rebuilds the asset list from the navigation pane, the quick search and "包含已报废", and
    // leaves the advanced mode.
    void RefreshAssetList();
    // Fills the item list with the names of a kind (0 departments at first showing, without a
    // refresh; 1 departments, 2 states, 3 keepers, 4 acquisition types, 5 methods).
    void FillItemList(int kind);
    // Number patterns and custom captions of the asset grid.
    void ApplyFieldCaptions();
    // Opens every detail query (all) or only the one of the page in use, when not yet open.
    void OpenDetailQueries(bool all);
    // "资产总数：" + rows + " 条  ".
    void writeCount();
    // Writes the current asset's description into a record editor's memo.
    void FillAssetSummary(QPlainTextEdit* memo) const;

    int CurrentDetailTab() const { return m_tab; }
    // The last ordinary list statement without its ordering (the department and category
    // reports reuse it).
    const QString& AssetListWhere() const { return m_where; }
    const SqlParams& AssetListParams() const { return m_whereParams; }
    bool advancedMode() const;
    // The grid of a detail page (1, 3, 5, 6, 7); nullptr for the others.
    DataGrid* detailGrid(int tab) const;

    // Commands of the window.
    void Action203Execute(); // delete the current asset
    void Action903Execute(); // delete the current record of the detail page
    void BatchTypeChange();
    void ClearImportRows();
    void Refresh();
    void SpeedButton2Click();
    // The asset card in a mode (0 new, 1 edit, 2 copy), or standalone for the asset picker.
    void ShowCard(int mode);
    static void ShowStandaloneCard(DataServices& dm, QWidget* parent);
    void ChoosePage(int row);

private:
    AssetListFilter currentFilter() const;
    void openList(const RowQuery& query);
    void setAdvancedMode(bool on);
    void currentAssetChanged();
    void openDetail(int tab);
    void reopenDetail(int tab);
    void showThumbnails();
    void applyPageRules();
    void installCommands();
    void deletePicture();
    QVariant currentMainId() const;

    TFrmMain* m;
    DataServices& m_dm;
    int m_tab = 0;
    int m_listKind = 1; // the kind the item list shows (its names' column)
    QString m_where;
    SqlParams m_whereParams;
    bool m_built = false; // a list was built (ordinary or advanced)
    bool m_filling = false; // item list or search bar being changed by the program
    bool m_detailOpen[8] = {};
};
