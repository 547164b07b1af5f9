#pragma once

#include <QLoggingCategory>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ph {

// Writes every message twice: to the system log (Qt logging categories, which
// reach the journal or stderr) and as a line of the shared log file. Callable
// from any thread, audio callbacks included: it formats a string and queues it.
namespace Log {

struct Category
{
    const QLoggingCategory &logger;
    QString name;

    // `level` is "INFO", "ERROR", "DEBUG" or any other text (logged as info).
    void log(const QString &level, const QString &message) const;
    void info(const QString &message) const { log(QStringLiteral("INFO"), message); }
    void error(const QString &message) const { log(QStringLiteral("ERROR"), message); }
    void debug(const QString &message) const { log(QStringLiteral("DEBUG"), message); }
};

const Category &hotkey();
const Category &audio();
const Category &dictation();
const Category &network();
const Category &chat();

// Routes Qt's messages through a filter that masks access tokens
// ("token=..." query values and bearer credentials) before they are printed.
void installMessageHandler();

// `text` with every occurrence of `secret` replaced by "<REDACTED>".
QString redact(QString text, const QString &secret);
// `text` with token query values and bearer credentials masked.
QString maskTokens(QString text);

// "true" or "false", as log lines and harness reports print a flag.
inline QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace Log

// The size-capped log file "Mirel.log" in the state folder's "Mirel" folder,
// with at most one rotated "Mirel.old.log" beside it. Appends run in order on
// one background thread; the caller never waits for the disk.
class FileLog
{
public:
    static constexpr qint64 kDefaultMaxBytes = 50'000'000;

    static FileLog &shared();

    explicit FileLog(const QString &directory, qint64 maxBytes = kDefaultMaxBytes);
    ~FileLog();
    FileLog(const FileLog &) = delete;
    FileLog &operator=(const FileLog &) = delete;

    // Formats the line now (local time) and appends it in the background.
    void write(const QString &level, const QString &category, const QString &message);
    // Blocks until every line written so far has reached the file.
    void flush();

    QString directory() const { return m_directory; }
    QString filePath() const;
    QString oldFilePath() const;

private:
    void run();
    void append(const QByteArray &line);
    bool rotateIfNeeded();

    const QString m_directory;
    const qint64 m_maxBytes;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<QByteArray> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace ph
