/*
 * Collects Qt log messages by installing a message handler that stores each one, then passes it to
 * the handler it replaced. Qt's callback carries no object, so a static pointer leads it to the
 * recorder; two recorders must not overlap.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

#include <mutex>

namespace ph::test {

// Every message logged while it lives, for checks of what the log holds.
class LogRecorder
{
public:
    LogRecorder()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.*=true"));
        // Set before the install, so the handler's first call already finds the recorder.
        s_current = this;
        m_previous = qInstallMessageHandler(&LogRecorder::handle);
    }
    ~LogRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }

    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool contains(const QString &part) const
    {
        // Walks a copy taken under the lock, so messages logged meanwhile cannot disturb the loop.
        for (const QString &line : lines()) {
            if (line.contains(part, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
    // Counts lines, not occurrences: "retry, retry" adds one for "retry".
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(part, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogRecorder *recorder = s_current) {
            std::lock_guard lock(recorder->m_mutex);
            // The category leads the line, so searches match it too: "saved" under "default"
            // becomes "default saved".
            recorder->m_lines << QString::fromLatin1(context.category ? context.category : "") + u' ' + message;
        }
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    static inline LogRecorder *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

} // namespace ph::test
