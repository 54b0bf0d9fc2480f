#pragma once

#include "AssetListQuery.h"
#include "DetailPage.h"

#include <QObject>
#include <QString>
#include <QVariant>

class AssetRegisterView;
class CommandHost;
class DataGrid;
class DataServices;
class IniFile;
class QPlainTextEdit;
class TFrmMain;

// The asset register: the asset list with its navigation pane, quick and advanced search, the
// seven detail pages that follow the current asset, and the commands that act on them. The view
// owns the widgets; this object gives them their behaviour and registers its commands with the
// command host.
class AssetRegister : public QObject
{
    Q_OBJECT
public:
    AssetRegister(CommandHost& host, AssetRegisterView* view, DataServices& dm, QObject* parent = nullptr);

    // First showing of the window, after the login: category tree, item list, stored layouts,
    // detail pages.
    void FormShow();
    // Reloads the category tree of the navigation pane, root "资产类型" expanded and selected.
    void LoadTree();
    // Reloads it keeping the operator's place: the node with this code chosen (its parents
    // expanded) when it is still stored, and the nodes that were expanded. False when the code
    // is no longer in the tree (the root is chosen then).
    bool ReloadTree(const QString& chosenCode);
    // A double click on a category: a node another workstation deleted is reported and the
    // tree reloaded; one renamed meanwhile lists under its stored path.
    void CategoryChosen();

    // Rebuilds the asset list from the navigation pane, the quick search and "包含已报废", and
    // leaves the advanced mode.
    void RefreshAssetList();
    // Fills the item list with the names of a kind (0 departments at first showing, without a
    // refresh; 1 departments, 2 states, 3 keepers, 4 acquisition types, 5 methods).
    void FillItemList(int kind);
    // Number patterns and custom captions of the asset grid.
    void ApplyFieldCaptions();
    // Opens every detail page (all) or only the chosen one, when not yet open.
    void OpenDetailQueries(bool all);
    // "资产总数：" + rows + " 条  ". It follows the list: written whenever the grid's rows are
    // replaced, added or removed (also when a refresh fails and empties it).
    void writeCount();
    // Writes the current asset's description into a record editor's memo.
    void FillAssetSummary(QPlainTextEdit* memo) const;
    // Shows or hides the detail commands by the chosen page's rules and the operator's rights.
    void applyPageRules();

    DetailTab CurrentDetailTab() const { return m_tab; }
    // The page object of a tab; nullptr for None.
    DetailPage* page(DetailTab tab) const;
    // The last ordinary list statement without its ordering (the department and category
    // reports reuse it).
    const QString& AssetListWhere() const { return m_where; }
    const SqlParams& AssetListParams() const { return m_whereParams; }
    bool advancedMode() const;

    // Commands of the window.
    void Action203Execute(); // delete the current asset
    void Action205Execute(); // the change records
    void Action206Execute(); // the repair records
    void Action207Execute(); // the borrow records
    void Action903Execute(); // delete the current record of the detail page
    void BatchTypeChange();
    // The audit trail of the current asset and its records.
    void showAssetHistory();
    void ClearImportRows();
    void Refresh();
    void SpeedButton2Click();
    // The asset card in a mode (0 new, 1 edit, 2 copy).
    void ShowCard(int mode);
    // Chooses the detail page of a chooser row (0 … 6).
    void ChoosePage(int row);
    // Makes the asset of that F_mainID the current row of the list. When the list does not hold
    // it, the search, item and category filters are cleared and the list rebuilt first. False
    // when even that list does not hold it (deleted, disposed, another department's).
    bool ShowAsset(const QVariant& mainId);

private:
    AssetListFilter currentFilter() const;
    void openList(const RowQuery& query);
    void setAdvancedMode(bool on);
    void currentAssetChanged();
    void installCommands();
    void installDetailCommands();
    void manageCategories();
    void showDisposal(); // "报废" for the current asset
    void showDisposedAssets(); // "历史资产"
    DetailPage* currentPage() const { return page(m_tab); }

    CommandHost& m_host;
    AssetRegisterView* m_view;
    DataServices& m_dm;
    QList<DetailPage*> m_pages; // in the chooser's order
    DetailTab m_tab = DetailTab::None;
    int m_listKind = 1; // the kind the item list shows (its names' column)
    QString m_where;
    SqlParams m_whereParams;
    bool m_built = false; // a list was built (ordinary or advanced)
    bool m_filling = false; // item list or search bar being changed by the program
};

// Builds the register in the main window's centre and wires it to the window's signals.
AssetRegister* InstallAssetRegister(TFrmMain& main, DataServices& dm);

// Reads again everything the running program keeps from the database, for when a restore has put
// another database under it: the login state (organisation, own department and restriction,
// custom settings and decimals, number patterns), the operator's rights, the custom captions and
// the category tree; then lists the register again. Code lists are read when a box is entered.
void ReadDatabaseAgain(TFrmMain& main, AssetRegister& reg, DataServices& dm, IniFile* config);
