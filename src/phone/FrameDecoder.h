#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QProcess;

// Decodes the phones' frames in quorvex-framedecode, one child process kept running from frame
// to frame (started again when it ends), so a picture that makes the decoder library abort or
// hang costs that frame's codes and never the program. One frame is decoded at a time and one
// more waits; a frame beyond that, a crash, a frame that takes longer than the timeout (the
// child is killed) or a missing helper gives no codes, with one warning in the log. Lives on the
// server's thread and never blocks it.
class FrameDecoder : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QStringList& codes)>;

    // program: the helper's fixed path; empty for quorvex-framedecode beside the program.
    FrameDecoder(const QString& program, int timeoutMs, QObject* parent = nullptr);
    ~FrameDecoder() override;

    // Queues the frame's bytes (JPEG or PNG); done is called later with its codes. False (and
    // done is never called) when as many frames wait as are kept.
    bool decode(const QByteArray& image, Done done);

    static constexpr int MostQueued = 2; // the one decoded and the one waiting

private:
    struct Job
    {
        QByteArray image;
        Done done;
    };
    void next();
    void readAnswer();
    void fail(const char* why);
    void finish(const QStringList& codes);

    QString m_program;
    QProcess* m_process = nullptr;
    QList<Job> m_jobs; // the first is being decoded while m_busy
    bool m_busy = false;
    QByteArray m_answer;
    QTimer m_timeout;
    bool m_warned = false;
    int m_starts = 0;
};
