/*
 * Carries out the program's requests to its surroundings with Qt: message boxes, input, file and
 * colour dialogs, opening documents and starting programs. The dialogs take the active window as
 * parent, so they open over the form in use. Free functions beside the class place forms on the
 * screen and set the application-wide look. ApplyApplicationLook belongs at start-up: it stores
 * the title that later message boxes read and installs the event filter that colours read-only
 * fields.
 */
#include "WidgetHostServices.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

namespace {

// The title of message boxes, set once by ApplyApplicationLook.
QString& messageTitle()
{
    // Returned by reference, so ApplyApplicationLook can assign it and title() can read the same
    // string.
    static QString title;
    return title;
}

} // namespace

QString WidgetHostServices::title()
{
    const QString& t = messageTitle();
    return t.isEmpty() ? QStringLiteral("Quorvex固定资产管理软件(网络版)") : t;
}

// The two question kinds and the reconnect kind return MessYes or MessNo; the others show a single
// button and return 0. The box is modal, so the call returns only after it is closed.
int WidgetHostServices::showMess(const QString& text, int kind)
{
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(title());
    box.setText(text);
    switch (kind) {
    case MessQuestion:
    case MessConfirm: {
        // A question answers yes or no; the confirmation is the system box with 确定 and 取消.
        const bool confirm = kind == MessConfirm;
        if (confirm)
            box.setWindowTitle(QStringLiteral("系统提示"));
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = confirm ? box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole)
                                   : box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = confirm ? box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole)
                                  : box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        // Enter answers yes, while Esc and closing the window count as the other button. Any way
        // out except the yes button therefore gives MessNo.
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        FitTitle(&box);
        box.exec();
        return box.clickedButton() == yes ? MessYes : MessNo;
    }
    case MessReconnect: {
        // The buttons are worded differently but the answer uses the same codes: MessYes asks for
        // a new connection, MessNo covers cancelling and closing.
        box.setIcon(QMessageBox::Warning);
        QPushButton* reconnect = box.addButton(QStringLiteral("重新连接"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(reconnect);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == reconnect ? MessYes : MessNo;
    }
    case MessWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessSystemError:
        box.setWindowTitle(QStringLiteral("错误"));
        box.setIcon(QMessageBox::Critical);
        break;
    case MessError:
        box.setIcon(QMessageBox::Critical);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    // The kinds that only inform arrive here from the switch with their icon and title already
    // set.
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    FitTitle(&box);
    box.exec();
    return 0;
}

bool WidgetHostServices::inputText(
    const QString& caption, const QString& prompt, QString* value, InputEcho echo)
{
    // ok separates a cancelled dialog from an empty text that was confirmed. On cancel *value
    // keeps its old content; a null value starts the field empty and drops the text entered.
    bool ok = false;
    const QString v = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
        echo == InputEcho::Password ? QLineEdit::Password : QLineEdit::Normal, value ? *value : QString(),
        &ok);
    if (ok && value)
        *value = v;
    return ok;
}

QString WidgetHostServices::chooseOpenFile(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString WidgetHostServices::chooseColour(const QString& title, const QString& initial)
{
    // A name that isn't a valid colour starts the dialog at black. Cancelling yields an invalid
    // colour, which becomes an empty string; a chosen one comes back as "#rrggbb".
    const QColor c = QColorDialog::getColor(
        QColor::isValidColorName(initial) ? QColor::fromString(initial) : QColor(Qt::black),
        QApplication::activeWindow(), title);
    return c.isValid() ? c.name() : QString();
}

QString WidgetHostServices::chooseSaveFile(
    const QString& caption, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, suggested, filter);
}

QString WidgetHostServices::chooseSaveFileAs(
    const QString& caption, const QString& suggested, const QString& filter, QString* chosenFilter)
{
    QString chosen;
    const QString path
        = QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, suggested, filter, &chosen);
    // Written even when the dialog was cancelled, so the returned path, empty on cancel, is what
    // tells whether a file was chosen.
    if (chosenFilter)
        *chosenFilter = chosen;
    return path;
}

QString WidgetHostServices::chooseFolder(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

bool WidgetHostServices::openWithDefaultProgram(const QString& path)
{
    // fromLocalFile keeps characters such as "#" as part of the file name, where parsing the path
    // as a URL would cut it there.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WidgetHostServices::openDocument(const QString& path, std::function<void()> failed)
{
    // xdg-open starts the program and says so only through its exit code (3 or 4 when nothing
    // takes the file); QDesktopServices reports success as soon as the opener has started.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        HostServices::openDocument(path, std::move(failed));
        return;
    }
    // Owned by the application rather than a form, so the process object survives the closing of
    // the form that asked. The call returns at once and a failure is reported later through the
    // callback.
    auto* process = new QProcess(qApp);
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Once the process has started, this handler alone reports and cleans up. A crash also ends
    // here, with an exit status other than NormalExit.
    QObject::connect(
        process, &QProcess::finished, process, [process, failed](int exitCode, QProcess::ExitStatus status) {
            if ((status != QProcess::NormalExit || exitCode != 0) && failed)
                failed();
            process->deleteLater();
        });
    // A program that fails to start never emits finished, so this case needs its own report and
    // deletion. Other errors are ignored here: a crash emits both signals, and handling it twice
    // would call failed twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        if (failed)
            failed();
        process->deleteLater();
    });
    process->start();
}

bool WidgetHostServices::openUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool WidgetHostServices::startProgram(const QString& program, const QStringList& args)
{
    // The program runs on independently of this one; true means only that it was started.
    return QProcess::startDetached(program, args);
}

int WidgetHostServices::runDialog(QObject* dialog)
{
    auto* d = qobject_cast<QDialog*>(dialog);
    // A null pointer or an object that isn't a QDialog counts as a rejected dialog.
    return d ? d->exec() : QDialog::Rejected;
}

// Sizes and places a form before it is shown. Mode 0 gives it nine tenths of the available screen,
// centred; any other mode keeps or computes its size and centres it over the active window.
// Callers fill the form first, because the size may depend on its contents.
void DispFormPos(QWidget* form, int mode)
{
    if (!form)
        return;
    QScreen* screen = nullptr;
    // Prefers the screen of the window in use, so that with several monitors the form opens where
    // the user is working.
    if (QWidget* active = QApplication::activeWindow(); active && active != form)
        screen = active->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    if (mode == 0) {
        // Large windows take most of the screen, never less than their own minimum.
        const QSize want(qMax(form->minimumWidth(), avail.width() * 9 / 10),
            qMax(form->minimumHeight(), avail.height() * 9 / 10));
        // With 1920 x 1080 available the form becomes 1728 x 972 and its corner lands at 96, 54. A
        // minimum larger than nine tenths wins over the share, and boundedTo then limits the
        // request to the screen.
        form->resize(want.boundedTo(avail.size()));
        const QRect r(QPoint(0, 0), form->size());
        form->move(avail.center() - r.center());
        return;
    }
    // A form that chose its own size keeps it, grown to what its contents need; the others take
    // the size their contents ask for.
    if (form->testAttribute(Qt::WA_Resized))
        form->resize(form->size().expandedTo(form->minimumSizeHint()));
    else
        form->adjustSize();
    QSize size = form->size().boundedTo(avail.size());
    form->resize(size);
    QRect anchor = avail;
    // Without another visible active window the anchor stays the whole available area, which
    // centres the form on the screen.
    if (QWidget* active = QApplication::activeWindow(); active && active != form && active->isVisible())
        anchor = active->frameGeometry();
    QPoint topLeft = anchor.center() - QPoint(size.width() / 2, size.height() / 2);
    // Pulls the form back when the anchor lies near an edge. On a screen from 0 to 1919, a form
    // 440 wide centred on 1800 would start at 1580 and is moved to 1479.
    topLeft.setX(qBound(avail.left(), topLeft.x(), avail.right() - size.width()));
    topLeft.setY(qBound(avail.top(), topLeft.y(), avail.bottom() - size.height()));
    form->move(topLeft);
}

namespace {

// Watches the program's fields: read-only ones take the window colour as their background.
class ReadOnlyLook : public QObject
{
public:
    using QObject::QObject;

    // Polish catches a field before it is first shown, ReadOnlyChange catches later switches.
    // Returning false lets the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::ReadOnlyChange) {
            if (auto* w = qobject_cast<QWidget*>(watched))
                apply(w);
        }
        return false;
    }

private:
    static void apply(QWidget* w)
    {
        bool readOnly = false;
        if (const auto* e = qobject_cast<QLineEdit*>(w))
            readOnly = e->isReadOnly();
        else if (const auto* p = qobject_cast<QPlainTextEdit*>(w))
            readOnly = p->isReadOnly();
        else if (const auto* t = qobject_cast<QTextEdit*>(w))
            readOnly = t->isReadOnly();
        else if (const auto* s = qobject_cast<QAbstractSpinBox*>(w))
            readOnly = s->isReadOnly();
        else
            return;
        // Only a background this look gave is taken back: a field coloured on purpose keeps its own.
        const char* mark = "qxReadOnlyLook";
        // A field never marked has no such property, which reads as false. An editable, unmarked
        // field is therefore left alone, and so is a read-only one that already has the look.
        const bool given = w->property(mark).toBool();
        if (readOnly == given)
            return;
        QPalette palette = w->palette();
        // The application's palette for this kind of widget supplies both colours, so going back
        // to editable restores the ordinary base colour. The other colours of the field's own
        // palette are kept.
        const QPalette plain = QApplication::palette(w);
        palette.setColor(
            QPalette::Base, readOnly ? plain.color(QPalette::Window) : plain.color(QPalette::Base));
        w->setPalette(palette);
        w->setProperty(mark, readOnly);
    }
};

} // namespace

int TitleWidth(const QWidget* window)
{
    // The window manager draws titles in a bold face of about the program's size, beside the
    // frame's icon and buttons.
    QFont font = window->font();
    font.setBold(true);
    // The 150 pixels are room for the icon and buttons: a title 200 pixels wide asks for 350.
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 150;
}

// Adds an empty row of zero height below the existing ones, spanning all columns, whose minimum
// width forces the box open. The title is measured once, here, so it has to be set before the
// call, and the call has to come before exec().
void FitTitle(QMessageBox* box)
{
    // A message box sizes itself by its text only, and the frame cuts a longer title short.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(TitleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
}

// A filter on the application object sees the events of its widgets, so forms needn't register
// their fields. The static pointer makes further calls return at once; a second filter would only
// repeat the work.
void InstallReadOnlyLook(QApplication& app)
{
    static ReadOnlyLook* look = nullptr;
    if (look)
        return;
    look = new ReadOnlyLook(&app);
    app.installEventFilter(look);
}

void ApplyApplicationLook(QApplication& app, const QString& title)
{
    // Without an explicit family the fallback picks Japanese glyph shapes for Chinese text.
    QFont f = app.font();
    // The previous family stays second in the list, to supply characters that the first lacks or
    // to replace it where it isn't installed.
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    app.setFont(f);
    // Message boxes carry the program's title. It is not the application's display name: the
    // window system would append that to every window's caption.
    messageTitle() = title;
    InstallQtTranslations(app);
    InstallReadOnlyLook(app);
}

// Gives Qt's own texts, such as the buttons of standard dialogs, in Chinese. The application owns
// the returned translator. Null means that no translation file was found; ApplyApplicationLook
// ignores that, and those texts stay untranslated.
QTranslator* InstallQtTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    app.installTranslator(translator);
    return translator;
}
