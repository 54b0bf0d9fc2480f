#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QListWidget;
class QPushButton;

// One entry of the report manager: the report's name in the list and its template's name in the
// folder "Qr".
struct ManagedReport
{
    QString title;
    QString templateName;
};

// "报表管理器": the main window's six asset reports in a list, to design or preview the chosen
// one. Without a chosen entry both buttons do nothing. An installed program marks the reports
// whose template the operator has edited (his copy is used; the shipped one is never written)
// and can go back to the shipped template.
class TFrmReportGl : public QDialog
{
    Q_OBJECT
public:
    // reports: the list, in its order (AssetReports::managed()).
    explicit TFrmReportGl(const QList<ManagedReport>& reports, QWidget* parent = nullptr);

    // The work of "预览" and "设计", given the chosen entry's index.
    void setActions(std::function<void(int)> preview, std::function<void(int)> design);

    QListWidget* ListBox1;
    QPushButton* Button3; // 设计
    QPushButton* Button4; // 预览
    QPushButton* Button5; // 关闭
    QPushButton* btnRestore; // 恢复原样: shown only when installed

    // Marks the entries whose template has an edited copy.
    void markEdited();

private:
    void runChosen(const std::function<void(int)>& action) const;
    void restoreChosen();

    QList<ManagedReport> m_reports;
    std::function<void(int)> m_preview;
    std::function<void(int)> m_design;
};
