/*
 * Hands pictures to a child process and brings back the codes it finds, with a four-byte length in
 * front of each message in both directions. decode queues a job, next sends the first one and
 * starts the timer, readAnswer collects the reply, and finish runs the job's callback and moves
 * on. Failures go through fail, which drops the child and, when a job is running, finishes it with
 * an empty list. A job leaves the queue only in finish, so m_jobs counts the running one too.
 */
#include "FrameDecoder.h"

#include "BarcodeReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// Most significant byte first, as readAnswer puts it together: 300 gives 00 00 01 2C.
QByteArray Length(quint32 n)
{
    const char bytes[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(bytes, 4);
}

} // namespace

FrameDecoder::FrameDecoder(const QString& program, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_program(program.isEmpty() ? QDir(QCoreApplication::applicationDirPath())
                                        .filePath(QLatin1String(BarcodeReader::ProgramName))
                                  : program)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail("took too long and was stopped"); });
}

FrameDecoder::~FrameDecoder()
{
    if (m_process) {
        // Disconnected first, so that killing the child does not call fail on an object being
        // destroyed.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

bool FrameDecoder::decode(const QByteArray& image, Done done)
{
    if (m_jobs.size() >= MostQueued || image.size() > BarcodeReader::MaxFrameBytes)
        return false;
    m_jobs.append({image, std::move(done)});
    if (!m_busy)
        next();
    return true;
}

void FrameDecoder::next()
{
    if (m_busy || m_jobs.isEmpty())
        return;
    m_busy = true;
    if (!m_process) {
        m_process = new QProcess(this);
        m_process->setProgram(m_program);
        m_process->setStandardErrorFile(QProcess::nullDevice());
        connect(m_process, &QProcess::readyReadStandardOutput, this, &FrameDecoder::readAnswer);
        connect(m_process, &QProcess::finished, this, [this] { fail("ended"); });
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                fail("could not be started");
        });
        m_answer.clear();
        const int attempt = ++m_starts;
        m_process->start(QIODevice::ReadWrite);
        // A start that failed at once has answered this frame already (and gone on to the next).
        if (attempt != m_starts || !m_process)
            return;
    }
    const QByteArray& image = m_jobs.first().image;
    m_process->write(Length(quint32(image.size())) + image);
    m_timeout.start();
}

void FrameDecoder::readAnswer()
{
    m_answer += m_process->readAllStandardOutput();
    if (m_answer.size() < 4)
        return;
    const auto* b = reinterpret_cast<const unsigned char*>(m_answer.constData());
    const quint32 size = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
    // Checked before the body has arrived, so an absurd length is not waited for until the
    // timeout.
    if (size > 1024 * 1024) {
        fail("answered nonsense");
        return;
    }
    if (m_answer.size() < 4 + qsizetype(size))
        return;
    // Text that is not a JSON array gives an empty list, and the job is still answered.
    const QJsonDocument doc = QJsonDocument::fromJson(m_answer.mid(4, size));
    m_answer.remove(0, 4 + size);
    QStringList codes;
    for (const QJsonValue& v : doc.array())
        if (v.isString())
            codes << v.toString();
    if (m_busy)
        finish(codes);
}

void FrameDecoder::finish(const QStringList& codes)
{
    m_timeout.stop();
    m_busy = false;
    // Taken out after m_busy is cleared, so the callback may call decode again; the next() below
    // then finds m_busy set and returns.
    const Job job = m_jobs.takeFirst();
    job.done(codes);
    next();
}

void FrameDecoder::fail(const char* why)
{
    if (!m_warned) {
        m_warned = true;
        qWarning().noquote() << "the phones' frame decoder" << m_program << why
                             << "- the frame concerned is answered with no codes";
    }
    if (m_process) {
        // Dropped at once: the next frame starts a fresh one.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(200);
        // Not deleted directly, because fail can be running inside a signal of this very process.
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_answer.clear();
    if (!m_busy) {
        m_timeout.stop();
        return;
    }
    finish({});
}
