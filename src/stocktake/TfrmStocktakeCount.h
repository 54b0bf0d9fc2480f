#pragma once

#include "StocktakeScan.h"

#include <QDialog>
#include <QList>

class DataServices;
class PhoneService;
class QComboBox;
class QGroupBox;
class QHostAddress;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// 盘点 (the counting window): a large scan field that keeps the focus, where a USB barcode
// scanner types a code and Enter; the counting place chosen or scanned from a location label;
// each scan shown at once, large and in colour, with a sound; the running count and the share
// counted per department (following the other workstations' counts on refresh); the last scans
// with undo; a pasted list and a count file counted in one go. Every count goes through the one
// scan operation of core.
class TfrmStocktakeCount : public QDialog
{
    Q_OBJECT
public:
    TfrmStocktakeCount(DataServices& dm, int stocktakeId, QWidget* parent = nullptr);

    // What Enter in the scan field does: a location label sets the place, anything else is
    // counted.
    void scanEntered();
    void undoClick();
    void pasteClick();
    void importClick();
    // Reads the counts and shares again (others count too).
    void refreshTotals();
    // Counts a pasted text as the paste dialog would.
    void countPasted(const QString& text);
    // 手机盘点: starts the phones' server on the address chosen (the first of the machine's LAN
    // addresses when none is given) and shows its QR code, fingerprint and phones.
    void phoneClick();
    bool startPhones(const QHostAddress& address);
    // Ends the phone chosen in the list; 停止 ends them all and the server.
    void phoneEndClick();
    void stopPhones();
    PhoneService* phones() const { return m_phones; }

    QLabel* lblTitle;
    QComboBox* cbbPlace;
    QComboBox* cbbDept;
    QComboBox* cbbUser;
    QLineEdit* edtScan;
    QLabel* lblResult;
    QLabel* lblAsset;
    QLabel* lblTotals;
    QTableWidget* grdDepts;
    QTableWidget* grdLast;
    QPushButton* btnUndo;
    QPushButton* btnPaste;
    QPushButton* btnImport;
    QPushButton* btnRefresh;
    QPushButton* btnClose;
    QPushButton* btnPhone;
    QGroupBox* grpPhone;
    QComboBox* cbbPhoneAddress;
    QLabel* lblPhoneQr;
    QLabel* lblPhoneUrl;
    QLabel* lblPhoneFingerprint;
    QTableWidget* grdPhones;
    QPushButton* btnPhoneEnd;
    QPushButton* btnPhoneStop;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScanInput inputFor(const QString& code) const;
    void showResult(const ScanResult& r);
    void showMessage(const QString& text, const QString& colour, const QString& detail = {});
    void remember(const ScanResult& r);
    void keepFocus();
    void showPhones();

    DataServices& m_dm;
    int m_id;
    QList<ScanResult> m_last; // newest first
    QTimer* m_refresh;
    PhoneService* m_phones;
    int m_phoneScans = 0;
};
