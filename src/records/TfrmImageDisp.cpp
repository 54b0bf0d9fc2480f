/*
 * Shows one picture in a dialog with zoom steps and a full-screen mode, and lets the user load,
 * export or clear it. The canvas paints straight from m_picture, so every change to the picture or
 * the level has to end in showPicture(), which resizes the canvas and refreshes the status bar.
 * Beside the picture, m_fileBytes and m_fileFormat keep the file it was loaded from; they are
 * empty for a picture handed in by the caller. Changes go back to the caller of ShowPicture() only
 * if the dialog is accepted.
 */
#include "TfrmImageDisp.h"

#include "FileKinds.h"
#include "HostServices.h"
#include "PictureFile.h"
#include "PictureStore.h"
#include "PictureThumbnails.h"
#include "WidgetHostServices.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>

namespace {

// Indexed by level minus 1, so level 1 is 5%, level 9 is 100% and level 15 is 1000%. Keep the
// values ascending, as the zoom commands step through neighbours. If MaxLevel grew without new
// entries, the added levels would have factor 0.
constexpr std::array<double, TfrmImageDisp::MaxLevel> kFactors
    = {0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 5.0, 7.0, 10.0};

// Draws the picture stretched over the whole widget. Painting only the exposed part keeps a
// large photo at ten times its size from needing a pixmap of that size.
class PictureCanvas : public QWidget
{
public:
    // Keeps the pointer and copies nothing, so the image must outlive the canvas, and whoever
    // changes it must call update().
    explicit PictureCanvas(const QImage* picture)
        : m_picture(picture)
    {
        setObjectName(QStringLiteral("Image1"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_picture->isNull())
            return;
        QPainter p(this);
        // Smooths only when shrinking. A picture 800 pixels wide is smoothed at 50% (400 < 800)
        // but not at 200%, where its single pixels stay sharp.
        p.setRenderHint(QPainter::SmoothPixmapTransform, size().width() < m_picture->width());
        p.drawImage(rect(), *m_picture);
    }

private:
    const QImage* m_picture;
};

} // namespace

TfrmImageDisp::TfrmImageDisp(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImageDisp"));
    setWindowTitle(QStringLiteral("图像显示"));
    setMinimumSize(480, 360);

    // Each action is one object shared by the menu bar, the tool bar and the context menu, so
    // enabling or disabling it in showPicture() shows in all three.
    ActAdd = makeAction("ActAdd", "载入", &TfrmImageDisp::ActAddExecute);
    ActExport = makeAction("ActExport", "输出", &TfrmImageDisp::ActExportExecute);
    ActClear = makeAction("ActClear", "清空", &TfrmImageDisp::ActClearExecute);
    ActMax = makeAction("ActMax", "放大", &TfrmImageDisp::ActMaxExecute);
    ActMin = makeAction("ActMin", "缩小", &TfrmImageDisp::ActMinExecute);
    ActOld = makeAction("ActOld", "原始尺寸", &TfrmImageDisp::ActOldExecute);
    // Tool buttons show the icon text, menus the full text.
    ActOld->setIconText(QStringLiteral("原始"));
    ActFull = makeAction("ActFull", "全屏", &TfrmImageDisp::ActFullExecute);
    ActSave = makeAction("ActSave", "保存", &TfrmImageDisp::accept);
    ActCancel = makeAction("ActCancel", "取消", &TfrmImageDisp::reject);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* edit = MainMenu->addMenu(QStringLiteral("编辑"));
    edit->addActions({ActAdd, ActExport, ActClear});
    edit->addSeparator();
    edit->addActions({ActSave, ActCancel});
    QMenu* zoom = MainMenu->addMenu(QStringLiteral("缩放"));
    zoom->addActions({ActMax, ActMin, ActOld});
    zoom->addSeparator();
    zoom->addAction(ActFull);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({ActAdd, ActExport, ActClear});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ActMax, ActMin, ActOld, ActFull});
    ToolBar1->addSeparator();
    ToolBar1->addActions({ActSave, ActCancel});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({ActAdd, ActExport, ActClear});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ActMax, ActMin, ActOld, ActFull});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({ActSave, ActCancel});

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The canvas must keep the size showPicture() gives it. A resizable widget would be fitted to
    // the viewport and the zoom would be lost.
    ScrollBox1->setWidgetResizable(false);
    // Smaller than the box, the picture sits in its middle; larger, at its top and left.
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    Image1 = new PictureCanvas(&m_picture);
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, so the viewport has to do
    // the mapping.
    connect(ScrollBox1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->exec(ScrollBox1->viewport()->mapToGlobal(pos)); });
    // Lets eventFilter() see the keys before the scroll area handles arrows and page keys itself.
    ScrollBox1->installEventFilter(this);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The file name takes all the spare width; the size and zoom panels keep to what they
        // need.
        StatusBar1->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
    }
    StatusPanels[1]->setMinimumWidth(100);
    StatusPanels[2]->setMinimumWidth(60);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setMenuBar(MainMenu);
    m_layout->addWidget(ToolBar1);
    m_layout->addWidget(ScrollBox1, 1);
    m_layout->addWidget(StatusBar1);

    showPicture();
}

QAction* TfrmImageDisp::makeAction(const char* name, const char* text, void (TfrmImageDisp::*work)())
{
    // The labels are narrow literals holding Chinese text, hence the decoding from UTF-8; the
    // object names are plain ASCII.
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setObjectName(QString::fromLatin1(name));
    // Calling through the member pointer still dispatches virtually, so "保存" and "取消" reach any
    // override of accept() and reject().
    connect(action, &QAction::triggered, this, [this, work] { (this->*work)(); });
    return action;
}

double TfrmImageDisp::ZoomFactor(int level)
{
    // An out-of-range level is clamped before indexing: 0 gives 0.05 and 99 gives 10.0.
    return kFactors[qBound(MinLevel, level, MaxLevel) - 1];
}

QString TfrmImageDisp::LoadFilter()
{
    return QStringLiteral("Image Files (*.bmp *.jpg *.gif *.ico *.png);;Bitmap Files (*.jpg);;"
                          "Bitmap Files (*.gif);;Bitmap Files (*.bmp);;Icons (*.ico);;PNG Files (*.png);;"
                          "All files (*)");
}

QString TfrmImageDisp::ExportFilter()
{
    // exportTo() searches the chosen entry for "*.bmp", "*.gif", "*.png" or "*.jpg". Each entry
    // must contain just one of these, and a new format has to be added in both places.
    return QStringLiteral(
        "Bitmap Files (*.jpg *.jpeg);;Bitmap Files (*.gif);;Bitmap Files (*.bmp);;PNG Files (*.png)");
}

bool TfrmImageDisp::ShowPicture(const QString& fullName, QImage* picture, QString* fileName)
{
    m_picture = *picture;
    m_fileName = fullName;
    // Only the decoded image is handed in, not its file. Bytes left from an earlier picture would
    // otherwise be exported as this one's GIF.
    m_fileBytes.clear();
    m_fileFormat.clear();
    m_level = OriginalLevel;
    showPicture();
    DispFormPos(this, 0);
    // On cancel *picture is not touched and *fileName gets the name passed in, even if another
    // file was loaded meanwhile.
    if (HostServices::instance().runDialog(this) != QDialog::Accepted) {
        *fileName = fullName;
        return false;
    }
    *picture = m_picture;
    *fileName = m_fileName;
    return true;
}

bool TfrmImageDisp::loadFile(const QString& path)
{
    // Tested before reading, so an oversized file is not pulled into memory. A missing file has
    // size 0, passes here and is reported by the read below.
    if (QFileInfo(path).size() > MaxStoredFileBytes) {
        ShowMess(PictureStore::TooLargeText(QDir::toNativeSeparators(path)), MessWarning);
        return false;
    }
    const PictureFile file = PictureFile::read(path);
    if (!file.ok()) {
        ShowMess(PictureReadErrorText(QDir::toNativeSeparators(path)), MessError);
        return false;
    }
    // Nothing is assigned until the read has succeeded, so a failed load leaves the current
    // picture as it was. The four members describe one file and change together; setting the zoom
    // comes last because it redraws from them.
    m_picture = file.image;
    m_fileBytes = file.bytes;
    m_fileFormat = file.format;
    m_fileName = path;
    setZoomLevel(OriginalLevel);
    return true;
}

// Returns the path actually written, which may differ from the one asked for, or an empty string
// if nothing was written.
QString TfrmImageDisp::exportTo(const QString& path, const QString& chosenFilter)
{
    if (m_picture.isNull())
        return {};
    const QFileInfo info(path);
    const QString ext = PictureStore::ExtensionOf(info.fileName()).toLower();
    // For "photo.jpeg" the base is "photo". With the BMP filter the target becomes photo.bmp; with
    // no filter ".jpeg" matches none of the special cases below and the target is photo.jpg.
    const QString base = info.fileName().left(info.fileName().length() - ext.length());
    // The filter chosen decides the format, and its extension replaces the typed one; without
    // one (a dialog that does not tell) the typed extension does.
    QString wanted = ext;
    if (chosenFilter.contains(QLatin1String("*.bmp")))
        wanted = QStringLiteral(".bmp");
    else if (chosenFilter.contains(QLatin1String("*.gif")))
        wanted = QStringLiteral(".gif");
    else if (chosenFilter.contains(QLatin1String("*.png")))
        wanted = QStringLiteral(".png");
    else if (chosenFilter.contains(QLatin1String("*.jpg")))
        wanted = QStringLiteral(".jpg");
    // JPEG is the fallback, so an unknown or absent extension is written as .jpg too.
    QByteArray format = "JPEG";
    QString target = info.dir().filePath(base + QStringLiteral(".jpg"));
    if (wanted == QLatin1String(".bmp") || wanted == QLatin1String(".png")
        || wanted == QLatin1String(".gif")) {
        // ".png" becomes "PNG", the format name passed to the encoder.
        format = wanted.mid(1).toUpper().toLatin1();
        target = info.dir().filePath(base + wanted);
    }
    QByteArray bytes;
    if (format == "GIF") {
        // Qt writes no GIF: only a picture that came from a GIF file goes out as one, unchanged.
        if (m_fileFormat != "gif") {
            ShowMess(QStringLiteral("当前图片不是GIF图片，不能输出为GIF文件！"), MessInfo);
            return {};
        }
        bytes = m_fileBytes;
    } else {
        bytes = EncodePicture(m_picture, format.constData());
    }
    QFile out(target);
    // A write may get no further than QFile's buffer, so flush() is needed to notice a disk that
    // refuses the data.
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()
        || !out.flush()) {
        out.remove();
        ShowMess(QStringLiteral("图片文件保存失败：") + QDir::toNativeSeparators(target), MessError);
        return {};
    }
    return target;
}

void TfrmImageDisp::ActAddExecute()
{
    // Stored bytes mean that m_fileName is the path of a file loaded here, so its folder is a
    // sensible start. Otherwise the name may not be a path on this machine.
    const QString path = HostServices::instance().chooseOpenFile(QStringLiteral("载入图片"),
        m_fileBytes.isEmpty() ? QString() : QFileInfo(m_fileName).absolutePath(), LoadFilter());
    if (!path.isEmpty())
        loadFile(path);
}

void TfrmImageDisp::ActExportExecute()
{
    if (m_picture.isNull())
        return;
    const QString suggested = PictureStore::CaptionOf(m_fileName);
    QString chosenFilter;
    const QString path = HostServices::instance().chooseSaveFileAs(
        QStringLiteral("输出图片"), suggested, ExportFilter(), &chosenFilter);
    if (!path.isEmpty())
        exportTo(path, chosenFilter);
}

void TfrmImageDisp::ActClearExecute()
{
    // Accepting the dialog after this hands the caller a null image and an empty name. The zoom
    // level stays.
    m_picture = QImage();
    m_fileName.clear();
    m_fileBytes.clear();
    m_fileFormat.clear();
    showPicture();
}

void TfrmImageDisp::ActMaxExecute()
{
    if (m_level < MaxLevel)
        setZoomLevel(m_level + 1);
}

void TfrmImageDisp::ActMinExecute()
{
    if (m_level > MinLevel)
        setZoomLevel(m_level - 1);
}

void TfrmImageDisp::ActOldExecute()
{
    setZoomLevel(OriginalLevel);
}

void TfrmImageDisp::ActFullExecute()
{
    // A second entry would store the full-screen geometry as the normal one and lose the way back.
    if (m_fullScreen)
        return;
    // Set before any geometry changes, because resizeEvent() places the box only while this flag
    // is on.
    m_fullScreen = true;
    MainMenu->hide();
    ToolBar1->hide();
    StatusBar1->hide();
    // The box's frame and scroll bars' edges lie just off the screen.
    m_layout->setEnabled(false);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Taken before the window is resized; leaveFullScreen() restores it.
    m_normalGeometry = geometry();
    // Without a window manager the state alone changes nothing on screen.
    if (screen())
        setGeometry(screen()->geometry());
    showFullScreen();
    // Placed explicitly as well, since a window that already has the screen's size may get no
    // further resize event.
    placeFullScreenBox();
    setZoomLevel(OriginalLevel);
}

void TfrmImageDisp::leaveFullScreen()
{
    if (!m_fullScreen)
        return;
    // Cleared first, so the resize events that follow no longer push the box beyond the window's
    // edges.
    m_fullScreen = false;
    showNormal();
    setGeometry(m_normalGeometry);
    ScrollBox1->setFrameShape(QFrame::StyledPanel);
    MainMenu->show();
    ToolBar1->show();
    StatusBar1->show();
    // The layout was off so that it would not undo the manual placement. Activating it puts the
    // box back between the bars at once.
    m_layout->setEnabled(true);
    m_layout->activate();
}

void TfrmImageDisp::placeFullScreenBox()
{
    if (m_fullScreen)
        ScrollBox1->setGeometry(rect().adjusted(-2, -2, 2, 2));
}

// Tells whether the key was used up; both callers pass an unused key on. Scrolling goes through
// the bars' own actions, which stop at the ends of their range.
bool TfrmImageDisp::handleKey(int key)
{
    QScrollBar* v = ScrollBox1->verticalScrollBar();
    QScrollBar* h = ScrollBox1->horizontalScrollBar();
    switch (key) {
    case Qt::Key_Escape:
        // Outside full screen Esc is left to keyPressEvent(), which swallows it.
        if (!m_fullScreen)
            return false;
        leaveFullScreen();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Slash:
    case Qt::Key_Space:
        ActOldExecute();
        return true;
    case Qt::Key_PageUp:
        v->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    default:
        return false;
    }
}

bool TfrmImageDisp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollBox1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the numeric pad carry KeypadModifier and must count as plain ones. Other
        // combinations go on to the scroll area, and those it does not use reach keyPressEvent(),
        // which tests no modifiers.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (handleKey(key->key()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmImageDisp::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event->key()))
        return;
    // Esc leaves full screen only; the viewer closes by "保存" or "取消".
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmImageDisp::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Follows later size changes in full screen; otherwise it does nothing.
    placeFullScreenBox();
}

void TfrmImageDisp::setZoomLevel(int level)
{
    m_level = qBound(MinLevel, level, MaxLevel);
    showPicture();
}

void TfrmImageDisp::showPicture()
{
    const double f = ZoomFactor(m_level);
    if (m_picture.isNull()) {
        Image1->resize(0, 0);
        StatusPanels[1]->clear();
    } else {
        // Neither side may round down to nothing: a 1000x3 picture at 5% comes to 50x0 and is
        // shown as 50x1.
        Image1->resize(qMax(1, qRound(m_picture.width() * f)), qMax(1, qRound(m_picture.height() * f)));
        // The picture's own size in pixels, whatever the zoom.
        StatusPanels[1]->setText(QStringLiteral("%1x%2").arg(m_picture.width()).arg(m_picture.height()));
    }
    // A new picture of the same size causes no resize, so the repaint has to be requested.
    Image1->update();
    StatusPanels[0]->setText(QDir::toNativeSeparators(m_fileName));
    // Rounded because a product such as 0.07 * 100 need not come out as exactly 7.
    StatusPanels[2]->setText(QString::number(qRound(f * 100)) + QLatin1Char('%'));
    ActMax->setEnabled(m_level < MaxLevel);
    ActMin->setEnabled(m_level > MinLevel);
}
