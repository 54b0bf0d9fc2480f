#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QVBoxLayout;

// The picture viewer "图像显示": shows one picture in a scroll box at fifteen zoom levels, loads
// another picture from a file, writes the shown one to a file, and answers with the picture and
// the name of the file it came from. File choosers and messages go through the host services.
class TfrmImageDisp : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MinLevel = 1;
    static constexpr int MaxLevel = 15;
    // Level of the original size, also the level on opening.
    static constexpr int OriginalLevel = 9;

    explicit TfrmImageDisp(QWidget* parent = nullptr);

    // The factor of a zoom level (1 to 15): 0.05 … 1.0 (level 9) … 10.0.
    static double ZoomFactor(int level);
    // The picture-open and picture-save filters, in Qt notation.
    static QString LoadFilter();
    static QString ExportFilter();

    // Shows picture named fullName modally. On "保存" (true) picture receives the shown picture
    // and fileName the path of the file last loaded (fullName when none was, empty when the
    // picture was cleared); on "取消" (false) fileName receives fullName and picture is left.
    bool ShowPicture(const QString& fullName, QImage* picture, QString* fileName);

    int zoomLevel() const { return m_level; }
    const QImage& picture() const { return m_picture; }
    const QString& fileName() const { return m_fileName; }
    // The bytes of the file last loaded; empty when none was loaded or it was cleared since.
    const QByteArray& loadedFileData() const { return m_fileBytes; }
    bool isFullScreenView() const { return m_fullScreen; }

    // Loads the picture file at path as the shown one, at the original size; false (told as a
    // damaged file) when it holds no picture, and the shown picture stays.
    bool loadFile(const QString& path);
    // Writes the shown picture in the format of the chosen filter of ExportFilter(), its extension
    // replacing the typed one; without a filter by the extension of path. JPEG as ".jpg" (also for
    // a name with any other extension or none, the first of the filters), BMP, PNG, or the loaded
    // GIF file unchanged. Returns the path written, empty when nothing was.
    QString exportTo(const QString& path, const QString& chosenFilter = {});
    // Acts on a key as the viewer's keys do; false for a key it leaves alone.
    bool handleKey(int key);

    void ActAddExecute();
    void ActExportExecute();
    void ActClearExecute();
    void ActMaxExecute();
    void ActMinExecute();
    void ActOldExecute();
    void ActFullExecute();
    // Back from full screen to the normal window.
    void leaveFullScreen();

    QAction* ActAdd;
    QAction* ActExport;
    QAction* ActClear;
    QAction* ActMax;
    QAction* ActMin;
    QAction* ActOld;
    QAction* ActFull;
    QAction* ActSave;
    QAction* ActCancel;
    QMenuBar* MainMenu;
    QMenu* PopupMenu1;
    QToolBar* ToolBar1;
    QScrollArea* ScrollBox1;
    QWidget* Image1; // the picture, drawn at the zoomed size
    QStatusBar* StatusBar1;
    QLabel* StatusPanels[3];

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* makeAction(const char* name, const char* text, void (TfrmImageDisp::*work)());
    void setZoomLevel(int level);
    void showPicture();
    void placeFullScreenBox();

    QVBoxLayout* m_layout;
    QImage m_picture;
    QString m_fileName;
    QByteArray m_fileBytes;
    QByteArray m_fileFormat;
    int m_level = OriginalLevel;
    bool m_fullScreen = false;
    QRect m_normalGeometry;
};
