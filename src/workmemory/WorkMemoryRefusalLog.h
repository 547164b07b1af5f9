#pragma once

// What work memory keeps in memory about its own decisions: the latest
// captures it declined, with the reason (the settings page's "What was not
// captured"), and the window in which a text already stored is not stored
// again. Neither is saved.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUuid>

namespace ph::workmemory {

// One refused capture.
struct WorkMemoryRefusal
{
    QUuid id;
    QDateTime at;
    QString appName;
    QString explanation; // "Not captured: ..."
    friend bool operator==(const WorkMemoryRefusal &, const WorkMemoryRefusal &) = default;
};

// The 100 newest refusals, newest first. Usable from any thread.
class WorkMemoryRefusalLog
{
public:
    static constexpr qsizetype kLimit = 100;

    void record(const QDateTime &at, const QString &appName, const QString &explanation);
    QList<WorkMemoryRefusal> snapshot() const;

private:
    mutable QMutex m_lock;
    QList<WorkMemoryRefusal> m_items;
};

// Refuses a key accepted less than ten minutes before. A refused attempt
// does not renew the key's time; a time in the future (the clock moved back)
// counts as recent. Not thread-safe: used by the capture step alone.
class WorkMemoryDedupe
{
public:
    static constexpr double kWindowSeconds = 600;
    static constexpr qsizetype kCapacity = 512;

    bool accept(const QString &key, const QDateTime &now);
    // accept in two steps, for a key that counts only once its capture is
    // kept: whether it was accepted less than ten minutes before `now`, and
    // noting it as accepted at `now`.
    bool isRecent(const QString &key, const QDateTime &now) const;
    void remember(const QString &key, const QDateTime &now);
    qsizetype size() const { return m_seen.size(); }
    bool holds(const QString &key) const { return m_seen.contains(key); }

private:
    void evict(const QDateTime &now);

    QHash<QString, QDateTime> m_seen;
};

} // namespace ph::workmemory
