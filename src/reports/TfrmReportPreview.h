#pragma once

#include "ReportDocument.h"
#include "ReportJob.h"
#include "ReportTemplate.h"

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ReportPageView;

// The print preview of a report: one page at a time, laid out as it is first shown; the page
// count, the outline of group headers and the notes of the layout fill in while the window
// idles. Printing, export, find and page setup work on the same document.
class TfrmReportPreview : public QDialog
{
    Q_OBJECT
public:
    // folder: where the template's relative picture files are found.
    TfrmReportPreview(
        const ReportTemplate& report, const ReportJob& job, const QString& folder, QWidget* parent = nullptr);
    ~TfrmReportPreview() override;

    // Remarks found while reading the template, shown with the layout's.
    void addNotes(const QStringList& notes);

    // Pages from 0; -1 while the report has none.
    int currentPage() const { return m_current; }
    // The page count once known, else -1.
    int pageCount() const;
    // Lays out to the end (what the background counting does bit by bit).
    void countPages();
    void showPage(int index);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    double zoom() const;
    void setZoom(double zoom);
    void zoomBy(int steps);
    void fitWidth();
    void wholePage();

    // The next occurrence of text after the last one found (or from the current page), without
    // regard to case: shown, highlighted and scrolled into view. Says "未找到" when none is left.
    bool findNext(const QString& text);

    // Writes the report in a format; a progress box with cancel while it runs. Says what went
    // wrong, or names the file written.
    bool exportTo(ReportDocument::Format format, const QString& path);
    // Asks for the file of a format, then exports.
    void exportAs(ReportDocument::Format format);

    // The print dialog, then the pages of its range onto its printer.
    void print();
    // The chosen range of pages (printer's from/to, 0 for all) onto a printer; false when
    // cancelled or nothing could be printed.
    bool printPages(QPrinter* printer);
    void pageSetup();
    // Changes the paper and margins for this preview, fits the report to them and lays it out
    // again; when it cannot be fitted, says why and keeps the paper it had. False then.
    bool setPageLayout(const QPageLayout& layout);
    // Fits the report to new paper (its page already set in report); false with the reason. The
    // default narrows a template that reaches past the new margin (FitTemplateToPage).
    using Refit = std::function<bool(ReportTemplate* report, QString* why)>;
    void setRefit(Refit refit) { m_refit = std::move(refit); }
    const ReportTemplate& report() const { return m_report; }
    void design();
    // The designer's own preview hides "设计": the design is already open behind it.
    void setDesignAllowed(bool allowed);

    ReportDocument& document() { return *m_doc; }
    ReportPageView* view() const { return m_view; }
    QTreeWidget* outline() const { return m_outline; }
    QString statusText() const;
    QString pageText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    QToolBar* buildToolBar();
    void rebuild(int keepPage);
    void countStep();
    void showTotal();
    void takeOutline(const ReportPage& page);
    void updatePageControls();
    void updateNotes();
    void updateZoomBox();
    void zoomChosen(int index);
    void zoomTyped();
    void outlineClicked(QTreeWidgetItem* item);
    void showFindBar();
    QPageLayout templateLayout() const;

    ReportTemplate m_report;
    ReportJob m_job;
    QString m_folder;
    std::unique_ptr<ReportDocument> m_doc;
    QStringList m_templateNotes;
    QPrinter m_printer;
    Refit m_refit;

    int m_current = -1;
    int m_probe = 0; // the next page the background counting lays out
    QTimer* m_counter;
    QList<QTreeWidgetItem*> m_outlineLevels;
    int m_foundPage = -1;
    int m_foundItem = -1;
    QString m_foundText;

    ReportPageView* m_view = nullptr;
    QTreeWidget* m_outline = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageTotal = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QAction* m_outlineAction = nullptr;
    QAction* m_firstAction = nullptr;
    QAction* m_priorAction = nullptr;
    QAction* m_nextAction = nullptr;
    QAction* m_lastAction = nullptr;
    QAction* m_designAction = nullptr;
};
