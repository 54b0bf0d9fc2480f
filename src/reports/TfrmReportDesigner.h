#pragma once

#include "ReportElement.h"

#include "ReportJob.h"
#include "TemplateEditor.h"
#include "TemplateFile.h"

#include <QDialog>

class DesignCanvas;
class DesignDataTree;
class DesignPropertyPanel;
class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;

// The report designer: the page with its bands in the middle, the bound data on the left, the
// properties of the selection on the right. Saves into the template's file (or another one
// chosen), asks before closing with unsaved changes and before overwriting a file that another
// workstation changed meanwhile.
class TfrmReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // path: the template's file (it need not exist yet); job: the sources and variables the
    // preview is filled from.
    TfrmReportDesigner(
        const ReportTemplate& report, const ReportJob& job, const QString& path, QWidget* parent = nullptr);
    ~TfrmReportDesigner() override;

    TemplateEditor& editor() { return m_editor; }
    DesignCanvas* canvas() const { return m_canvas; }
    DesignDataTree* dataTree() const { return m_tree; }
    DesignPropertyPanel* properties() const { return m_panel; }
    QString path() const { return m_file.path(); }
    // The status line: the file, the selected object's place, warnings about it.
    QString statusText() const;

    // Element kinds of the insert tools.
    enum class Tool { Text, Field, Line, Rect, Picture, Barcode, QrCode, Check, PageNumbers, PrintDate };
    // Inserts an element of a kind into the current band (a data band is added to an empty
    // report first) and selects it.
    ElementRef insert(Tool tool);
    void insertBand(ReportBand::Kind kind);
    void removeBand();

    void cutSelection();
    void copySelection();
    void paste();
    void deleteSelection();

    // Saves into the file; false when cancelled or it failed (after saying why).
    bool save();
    // Asks for another file, then saves there.
    bool saveAs();
    // The report as it stands, laid out with the bound data in the preview.
    void preview();
    // Asks about unsaved changes; false when the window should stay open.
    bool maySave();

    void done(int result) override;

private:
    void buildUi();
    QToolBar* buildToolBar();
    void changed();
    void selectionChanged();
    void updateActions();
    void showRefusal(const QString& why);
    void zoomChosen(int index);
    void updateTitle();
    // The expression for a field tool: the field chosen in the data tree, else the first field of
    // the operation's rows; empty when there is none.
    QString chosenField() const;
    // The warning for the selected bar code when rows of its field hold text its symbology cannot
    // encode; empty otherwise.
    QString barcodeWarning(const ReportElement& element);

    TemplateEditor m_editor;
    ReportJob m_job;
    // The last bar code checked (content and symbology) and what was found.
    QString m_checkedBarcode;
    QString m_barcodeWarning;
    TemplateFile m_file;
    QString m_folder;

    DesignCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    DesignDataTree* m_tree = nullptr;
    DesignPropertyPanel* m_panel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLabel* m_status = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_removeBand = nullptr;
    QList<QAction*> m_needTwo;
};
