#pragma once

#include <QWidget>

class CommandHost;
class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;

// The centre of the main window: the search bar, the navigation pane (item list and category
// tree), the asset grid with its count, and the detail chooser with its tool bar over the page
// stack. It only lays out widgets and takes the commands' actions from the host; the register
// (AssetRegister) gives them their behaviour and fills the page stack with its detail pages.
class AssetRegisterView : public QWidget
{
    Q_OBJECT
public:
    AssetRegisterView(CommandHost& host, QWidget* parent = nullptr);

    // Places a detail page's widget at the end of the page stack; a grid it shows gets the
    // detail pop-up menu.
    void addPage(QWidget* page, DataGrid* grid);

    // Search bar.
    QWidget* pnlSearch;
    QToolButton* SpeedButton1;
    QCheckBox* CheckBox1;
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QToolButton* SpeedButton2;
    // Navigation pane.
    QSplitter* splMain;
    QTabWidget* rpcZClist;
    QTableWidget* vleList;
    QComboBox* cbbListType;
    QTreeWidget* tvTree;
    // The asset list.
    QWidget* pnlGrid;
    DataGrid* DBGridEh1;
    QLabel* lblZCnum;
    // Detail pages: the chooser (accessories, pictures, documents, notes, changes, repairs,
    // borrowings), their tool bar and the page stack.
    QListWidget* ListView1;
    QToolBar* tbDetail;
    QStackedWidget* rpcList;
    QMenu* pmAsset; // pop-up menu of the asset grid
    QMenu* pmDetail; // pop-up menu of the detail grids

private:
    QWidget* buildSearchBar(CommandHost& host);
    QWidget* buildNavigation(QWidget* parent);
    QWidget* buildDetail(CommandHost& host, QWidget* parent);
};
