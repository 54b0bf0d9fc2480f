#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QSocketNotifier;

// Debian's Chromium without a window, driven over its DevTools pipe (file descriptors 3 and 4,
// one JSON message per NUL), so a test needs no WebDriver and no network port for the browser.
// It runs in a fresh profile that is removed afterwards.
class HeadlessChromium
{
public:
    HeadlessChromium();
    ~HeadlessChromium();

    // The browser to run: QX_CHROMIUM when set, else /usr/bin/chromium; empty when missing.
    static QString Program();

    // Starts the browser on url with these extra switches and attaches to its page; false with
    // the reason.
    bool start(const QString& url, const QStringList& switches, QString* why);

    // One DevTools command on the page (or the browser when browserWide); its result, or an
    // object holding "error" when it failed or took longer than timeoutMs.
    QJsonObject call(const QString& method, const QJsonObject& params = {}, bool browserWide = false,
        int timeoutMs = 15000);
    // The value of a JavaScript expression in the page (awaited when it is a promise).
    QJsonValue evaluate(const QString& expression);
    // Evaluates expression until it is true or timeoutMs passed; the event loop runs meanwhile,
    // so servers on this thread keep answering.
    bool waitUntil(const QString& expression, int timeoutMs);
    // Lays the page out as a phone's screen of that many CSS pixels shows it (a headless window
    // is never narrower than 500).
    bool emulatePhone(int width, int height);
    // The page as a PNG of its viewport.
    QByteArray screenshot();
    // What the browser printed on stderr so far, for a failure's message.
    QString log() const { return QString::fromLocal8Bit(m_stderr); }

private:
    void readPipe();
    bool waitFor(int id, int timeoutMs);

    QTemporaryDir m_profile;
    QProcess m_process;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    int m_childRead = -1;
    int m_childWrite = -1;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_buffer;
    QByteArray m_stderr;
    QHash<int, QJsonObject> m_replies;
    int m_nextId = 1;
    QString m_session;
};
