#pragma once

#include <QDialog>
#include <QList>
#include <memory>

class RowSource;
class DataGrid;
class DataServices;
class QAction;
class QChart;
class QChartView;
class QCheckBox;
class QDateEdit;
class QImage;
class QLabel;
class QListWidget;
class QPieSeries;
class QPushButton;
class QStatusBar;
class QTabWidget;

// 资产统计分析图表: a month's quantities, values and depreciation summed by one asset attribute,
// as a list and as a pie chart of the accumulated depreciation. Every "查询", and every click on
// a grouping, computes the month afresh for the operator's department restriction.
class TfrmCltStatCx : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCltStatCx(DataServices& dm, QWidget* parent = nullptr);
    ~TfrmCltStatCx() override;

    // The commands as their buttons and menus run them.
    void FormShow(); // the first showing runs it
    void btnCXClick(); // "查询"
    void ListBox1Click(); // a click on a grouping
    void btnDYClick(); // "打印" beside "查询": the page on show
    void Button1Click(); // "打印" at the top: the report of the grouped rows
    void btnPictureClick(); // "保存图片": the chart as a PNG file
    void N1Click();
    void N2Click();

    // The chart drawn into an image of the given size, as "保存图片" writes it.
    QImage chartImage(const QSize& size) const;
    // Previews a report of the grouped rows with the grouping's caption and the chart's title.
    void runReport(const QString& templateName);

    QLabel* Label1; // the heading
    QPushButton* Button1;
    QListWidget* ListBox1;
    QDateEdit* dtpDate;
    QCheckBox* CheckBox1;
    QPushButton* btnCX;
    QPushButton* btnDY;
    QPushButton* btnPicture;
    QTabWidget* PageControl1;
    QWidget* TabSheet1; // "  列表显示  "
    QWidget* TabSheet2; // "  图解显示  "
    DataGrid* DBGridEh1;
    QChartView* DBChart1;
    QPieSeries* Series1;
    QAction* N1; // "显示字段列表"
    QAction* N2; // "保存当前设置"
    QStatusBar* StatusBar1;
    QList<QLabel*> StatusPanels;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void query();
    void fillChart(RowSource& groups, const QString& caption);
    void applyFormats();
    void enableResultCommands(bool enabled);

    DataServices& m_dm;
    QChart* m_chart;
    bool m_shown = false;
};
