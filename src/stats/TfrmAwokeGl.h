#pragma once

#include <QVariant>
#include <QWidget>

class DataGrid;
class DataServices;
class IniFile;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// 业务提醒: what falls due within the chosen number of days. The client records of t_client
// (written by no form of this program), the lendings due back or overdue, and the assets whose
// useful life ends, each under its own heading. It is not opened by a command: the main window
// shows it beside itself at start-up (ShowAtStart). Opening a lending or an asset asks, through
// assetChosen, for that asset to be shown in the register.
class TfrmAwokeGl : public QWidget
{
    Q_OBJECT
public:
    TfrmAwokeGl(DataServices& dm, IniFile& config, QWidget* parent = nullptr);

    // The start-up rule: when [set] awokeflag is on, a reminder window over parent, not blocking
    // it and staying above the other windows, deleted when closed; closed again at once when
    // nothing is due. Returns the window while it stays open, nullptr otherwise.
    static TfrmAwokeGl* ShowAtStart(DataServices& dm, IniFile& config, QWidget* parent);
    // Once the main window shows an asset chosen here: the window stops staying on top (and
    // above its parent) and goes behind the other windows, still open with its lists.
    void stepBehind();

    // Reads the three lists for the spinner's day count; a database failure is reported and
    // leaves its list empty.
    void listRows();
    // Whether all three lists are empty.
    bool nothingDue() const;

    // The commands as their buttons and menus run them.
    void FormShow(); // the first showing runs it
    void Button1Click(); // 刷新(&R)
    void Button2Click(); // 打印(&P)
    void Button3Click(); // 关闭(&C)
    void FormClose(); // closing runs it

    QLabel* Label1; // 业务提醒
    DataGrid* DBGridEh1;
    QLabel* Label2; // 借用到期提醒
    DataGrid* DBGridEh2;
    QLabel* Label3; // 资产使用年限到期提醒
    DataGrid* DBGridEh3;
    QCheckBox* CheckBox1;
    QSpinBox* rseDate;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

Q_SIGNALS:
    // A lending or an asset row was opened (double click or Enter): the asset's F_mainID.
    void assetChosen(const QVariant& mainId);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // "显示字段列表" and "保存当前设置" (stored under key) on the grid's menu.
    void addGridMenu(DataGrid* grid, const QString& key);
    void openAsset(DataGrid* grid, int row);

    DataServices& m_dm;
    IniFile& m_config;
    bool m_shown = false;
};
