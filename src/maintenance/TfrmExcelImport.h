#pragma once

#include "ImportCheck.h"
#include "ImportField.h"
#include "ImportPreview.h"
#include "SheetTable.h"

#include <QDate>
#include <QDialog>

#include <memory>

class DataServices;
class ImportPreviewModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class SheetTableModel;
class SpreadsheetReader;

// "Excel 数据导入": a four-page wizard that copies the rows of a sheet (.xlsx, .xls or .csv) into a
// table through the stored column mapping. Every value is converted to its column's type and
// checked in the preview before "完成" writes anything; the rows and the clean-up go in one
// transaction.
class TfrmExcelImport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExcelImport(DataServices& dm, QWidget* parent = nullptr);
    ~TfrmExcelImport() override;

    // Runs the wizard modally for table; true when rows were imported.
    bool RunImport(const QString& table);

    // The target table (set before the wizard is shown).
    void setTable(const QString& table) { m_table = table; }
    // The day and operator an imported row is stamped with (today and the data services' operator
    // unless set).
    void setToday(const QDate& today) { m_today = today; }

    int step() const { return m_step; }
    void ShowStep(int step);

    void Button1Click(); // sample
    void Button2Click(); // choose the source
    void Button3Click(); // "上一步"
    void Button4Click(); // "下一步" / "完成"
    void ComboBox1Change();
    void HeadingRowChange();
    // The operator chose the encoding a CSV file is read in: the sheet is read again in it.
    void EncodingChange();
    void N1Click(); // "批量修改当前所选列"
    void N2Click(); // "删除当前指定所选行"

    // The refused cells and the rows without code and name of the last check.
    const ImportCheckResult& checkResult() const { return m_check; }
    const ImportPreview& preview() const { return m_preview; }
    const SheetTable& sheet() const { return m_sheet; }

    QTabWidget* PageControl1;
    QLineEdit* edtSamplePath;
    QLineEdit* edtXlsFileName;
    QPushButton* Button1;
    QPushButton* Button2;
    QComboBox* ComboBox1;
    QSpinBox* edtHeadingRow;
    // A CSV file's encoding, as read and as the operator may choose it (shown for CSV files only).
    QLabel* lblEncoding;
    QComboBox* cbbEncoding;
    QLabel* lblSourceNote;
    QTableView* DBGridEh1;
    QTableWidget* DBGrid2;
    QTableView* DBGridEh3;
    QLabel* lblBlankRows;
    QTableWidget* gridIssues;
    QMenu* PopupMenu1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QProgressBar* ProgressBar1;
    QPushButton* btnStop;

    // The sample file beside the program that the first page offers.
    static QString sampleFileName();

private:
    bool openSource();
    bool loadMapping();
    void buildPreview();
    // Checks the preview against the register, with newCategories counted as stored ones.
    void runCheck(const QStringList& newCategories = {});
    // Lists the check's missing categories and asks whether to add them with the rows.
    bool offerCategories() const;
    void showIssues();
    bool finish();
    // Busy state while reading, checking or writing: the buttons wait, the progress bar and the
    // stop button show. progress() keeps the window responsive and tells whether to go on.
    void beginWork(int maximum);
    bool progress(int value);
    void endWork();
    QList<int> selectedPreviewRows() const;

    DataServices& m_dm;
    QString m_table = QStringLiteral("t_Assets");
    QDate m_today;
    int m_step = 0;
    std::unique_ptr<SpreadsheetReader> m_reader;
    SheetTable m_sheet;
    QList<ImportField> m_fields;
    ImportPreview m_preview;
    ImportCheckResult m_check;
    SheetTableModel* m_sheetModel;
    ImportPreviewModel* m_previewModel;
    bool m_busy = false;
    bool m_stop = false;
};
