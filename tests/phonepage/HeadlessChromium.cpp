/*
 * Runs a Chromium process and drives one page in it through the DevTools protocol, as
 * NUL-terminated JSON over a pair of pipes. start() must succeed first: it launches the browser,
 * finds the page and attaches to it, which yields the session id that page commands carry. Every
 * command goes through call(), which writes the message and then runs the event loop in waitFor()
 * until readPipe() has filed the reply under its id. The calls therefore look blocking, while
 * other events on this thread are still handled.
 */
#include "HeadlessChromium.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

HeadlessChromium::HeadlessChromium() = default;

// Asks the browser to close itself first and kills it only if it is still running five seconds
// later. The pipes stay open until then, because the close command travels over them.
HeadlessChromium::~HeadlessChromium()
{
    if (m_process.state() != QProcess::NotRunning) {
        if (!m_session.isEmpty() || m_toBrowser >= 0)
            call(QStringLiteral("Browser.close"), {}, true, 3000);
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    for (int fd : {m_toBrowser, m_fromBrowser, m_childRead, m_childWrite})
        if (fd >= 0)
            ::close(fd);
}

// Gives an empty string when the chosen path is not an executable file.
QString HeadlessChromium::Program()
{
    const QString chosen = qEnvironmentVariable("QX_CHROMIUM", QStringLiteral("/usr/bin/chromium"));
    const QFileInfo fi(chosen);
    return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
}

bool HeadlessChromium::start(const QString& url, const QStringList& switches, QString* why)
{
    int toBrowser[2];
    int fromBrowser[2];
    // O_CLOEXEC closes the original ends when the browser is executed. Copies made by dup2 do not
    // inherit the flag, so descriptors 3 and 4 survive.
    if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        *why = QStringLiteral("no pipe for the DevTools protocol");
        return false;
    }
    m_childRead = toBrowser[0];
    m_toBrowser = toBrowser[1];
    m_fromBrowser = fromBrowser[0];
    m_childWrite = fromBrowser[1];
    const int childRead = m_childRead;
    const int childWrite = m_childWrite;
    // The browser reads commands on descriptor 3 and writes answers on 4. Both ends are first
    // moved above 4 so that placing one cannot close the other.
    m_process.setChildProcessModifier([childRead, childWrite] {
        const int r = ::fcntl(childRead, F_DUPFD, 10);
        const int w = ::fcntl(childWrite, F_DUPFD, 10);
        ::dup2(r, 3);
        ::dup2(w, 4);
    });

    QStringList args
        = {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
            QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
            QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
            QStringLiteral("--remote-debugging-pipe"), QStringLiteral("--user-data-dir=") + m_profile.path()};
    // Chromium's sandbox cannot start for root (a container's CI runner); as anyone else it stays.
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    args << switches << url;
    m_process.setProgram(Program());
    m_process.setArguments(args);
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
        [this] { m_stderr += m_process.readAllStandardError(); });
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *why = QStringLiteral("chromium did not start: ") + m_process.errorString();
        return false;
    }
    ::close(m_childRead);
    ::close(m_childWrite);
    // Keeps the destructor from closing these numbers a second time, when they may belong to
    // something else. With the parent's copies gone, the browser's exit shows up as end of file on
    // the pipe.
    m_childRead = m_childWrite = -1;
    ::fcntl(m_fromBrowser, F_SETFL, ::fcntl(m_fromBrowser, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_fromBrowser, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { readPipe(); });

    // The page opened on the command line is the one target of type "page".
    const QDeadlineTimer deadline(20000);
    QString target;
    // The page may not be listed yet just after launch, so an empty result is retried every 100
    // ms, whereas an error ends the start at once.
    while (target.isEmpty() && !deadline.hasExpired()) {
        const QJsonObject r = call(QStringLiteral("Target.getTargets"), {}, true);
        if (r.contains(QStringLiteral("error"))) {
            *why = QStringLiteral("DevTools: ") + QJsonDocument(r).toJson(QJsonDocument::Compact) + "\n"
                + log();
            return false;
        }
        for (const QJsonValue& t : r.value(QStringLiteral("targetInfos")).toArray())
            if (t[QStringLiteral("type")].toString() == QStringLiteral("page"))
                target = t[QStringLiteral("targetId")].toString();
        if (target.isEmpty())
            QThread::msleep(100);
    }
    if (target.isEmpty()) {
        *why = QStringLiteral("chromium opened no page\n") + log();
        return false;
    }
    // With flatten, page messages share this same pipe and are told apart by a sessionId field
    // instead of being wrapped in browser messages.
    const QJsonObject attached = call(QStringLiteral("Target.attachToTarget"),
        {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}}, true);
    m_session = attached.value(QStringLiteral("sessionId")).toString();
    if (m_session.isEmpty()) {
        *why = QStringLiteral("cannot attach to the page: ")
            + QJsonDocument(attached).toJson(QJsonDocument::Compact);
        return false;
    }
    return true;
}

void HeadlessChromium::readPipe()
{
    char chunk[65536];
    // Drains what is there; the descriptor is non-blocking, so an empty pipe ends the loop with -1
    // instead of hanging.
    for (;;) {
        const ssize_t n = ::read(m_fromBrowser, chunk, sizeof chunk);
        if (n <= 0)
            break;
        m_buffer.append(chunk, n);
    }
    qsizetype end;
    // One read may hold several messages or part of one. Each complete message is cut off at its
    // NUL and an unfinished tail stays in the buffer: after {"id":1}, NUL, {"id" the reply 1 is
    // filed and {"id" waits for more.
    while ((end = m_buffer.indexOf('\0')) >= 0) {
        const QJsonObject message = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        // Events (messages without an id) are not needed: the tests ask for what they want.
        if (message.contains(QStringLiteral("id")))
            m_replies.insert(message.value(QStringLiteral("id")).toInt(), message);
    }
}

// Returns false on timeout or once the browser has exited. The reply itself is left in m_replies
// for the caller to take.
bool HeadlessChromium::waitFor(int id, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_replies.contains(id)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        readPipe();
    }
    return true;
}

// Returns the reply's result object, or an object holding "error" if the command could not be
// sent, was not answered in time or was refused. Callers check for that key.
QJsonObject HeadlessChromium::call(
    const QString& method, const QJsonObject& params, bool browserWide, int timeoutMs)
{
    if (m_toBrowser < 0)
        return {{QStringLiteral("error"), QStringLiteral("not started")}};
    // A fresh id for each call means that a late reply to a timed-out command cannot be mistaken
    // for a later one's.
    const int id = m_nextId++;
    QJsonObject message {
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    // Without a sessionId the command addresses the browser itself, as start() needs before it has
    // attached to a page.
    if (!browserWide && !m_session.isEmpty())
        message.insert(QStringLiteral("sessionId"), m_session);
    // The NUL ends the message. It cannot occur earlier, since JSON text escapes control
    // characters.
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
    qsizetype written = 0;
    // A pipe may accept only part of the bytes, so writing resumes where the last write stopped.
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_toBrowser, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            return {{QStringLiteral("error"), QStringLiteral("the DevTools pipe is closed")}};
        written += n;
    }
    if (!waitFor(id, timeoutMs))
        return {{QStringLiteral("error"), QStringLiteral("no answer to ") + method}};
    const QJsonObject reply = m_replies.take(id);
    if (reply.contains(QStringLiteral("error")))
        return {{QStringLiteral("error"), reply.value(QStringLiteral("error"))}};
    return reply.value(QStringLiteral("result")).toObject();
}

// Waits for a promise to settle and returns its value. call() has already removed the outer
// result, so 1+1 arrives as {"result":{"type":"number","value":2}} and yields 2. A failed call
// yields an undefined value.
QJsonValue HeadlessChromium::evaluate(const QString& expression)
{
    const QJsonObject r = call(QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true},
            {QStringLiteral("awaitPromise"), true}});
    return r.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

// A failed evaluation counts as "not yet", because an undefined value converts to false. The
// deadline is checked only between evaluations, so a slow one can overrun timeoutMs.
bool HeadlessChromium::waitUntil(const QString& expression, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (evaluate(expression).toBool())
            return true;
        // Events keep being handled during the pause between two tries, which a plain sleep would
        // prevent.
        const QDeadlineTimer pause(100);
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    // One last try after the deadline, so even a timeout of 0 tests the expression once.
    return evaluate(expression).toBool();
}

bool HeadlessChromium::emulatePhone(int width, int height)
{
    const QJsonObject r = call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
        {{QStringLiteral("width"), width}, {QStringLiteral("height"), height},
            {QStringLiteral("deviceScaleFactor"), 1}, {QStringLiteral("mobile"), true}});
    return !r.contains(QStringLiteral("error"));
}

// Returns PNG bytes, or an empty array when the command fails, since the missing data decodes to
// nothing.
QByteArray HeadlessChromium::screenshot()
{
    const QJsonObject r = call(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), "png"}});
    return QByteArray::fromBase64(r.value(QStringLiteral("data")).toString().toLatin1());
}
