#include "HostServices.h"

#include <QDebug>

namespace {

// Used before the user interface installs its services (tools, tests without a script).
// It never blocks: questions are answered "no", dialogs are cancelled, messages go to the debug
// log.
class SilentHostServices : public HostServices
{
public:
    int showMess(const QString& text, int kind) override
    {
        qWarning().noquote() << "message" << kind << text;
        return MessNo;
    }
    bool inputText(const QString&, const QString&, QString*, InputEcho) override { return false; }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool openWithDefaultProgram(const QString&) override { return false; }
    bool openUrl(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    int runDialog(QObject*) override { return 0; }
};

SilentHostServices g_silent;
HostServices* g_current = nullptr;

} // namespace

void HostServices::openDocument(const QString& path, std::function<void()> failed)
{
    // This default runs failed before it returns, so whatever the callback uses must be ready
    // before the call. An empty callback is allowed.
    if (!openWithDefaultProgram(path) && failed)
        failed();
}

QString HostServices::chooseSaveFileAs(
    const QString& title, const QString& suggested, const QString& filter, QString* chosenFilter)
{
    if (chosenFilter)
        chosenFilter->clear();
    return chooseSaveFile(title, suggested, filter);
}

QString HostServices::chooseColour(const QString&, const QString&)
{
    return {};
}

HostServices& HostServices::instance()
{
    return g_current ? *g_current : static_cast<HostServices&>(g_silent);
}

HostServices* HostServices::install(HostServices* services)
{
    HostServices* previous = g_current;
    g_current = services;
    // Passing this pointer, null included, to a second install restores the earlier state.
    return previous;
}

int ShowMess(const QString& text, int kind)
{
    return HostServices::instance().showMess(text, kind);
}
