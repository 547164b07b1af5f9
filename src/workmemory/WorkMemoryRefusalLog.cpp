#include "workmemory/WorkMemoryRefusalLog.h"

#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace ph::workmemory {

namespace {

// Seconds from `then` to `now`; negative when `then` lies ahead.
double secondsSince(const QDateTime &then, const QDateTime &now)
{
    return double(then.msecsTo(now)) / 1000.0;
}

} // namespace

void WorkMemoryRefusalLog::record(const QDateTime &at, const QString &appName, const QString &explanation)
{
    QMutexLocker locker(&m_lock);
    m_items.prepend({QUuid::createUuid(), at, appName, explanation});
    if (m_items.size() > kLimit)
        m_items.resize(kLimit);
}

QList<WorkMemoryRefusal> WorkMemoryRefusalLog::snapshot() const
{
    QMutexLocker locker(&m_lock);
    return m_items;
}

bool WorkMemoryDedupe::accept(const QString &key, const QDateTime &now)
{
    if (isRecent(key, now))
        return false;
    remember(key, now);
    return true;
}

bool WorkMemoryDedupe::isRecent(const QString &key, const QDateTime &now) const
{
    const auto seen = m_seen.constFind(key);
    return seen != m_seen.cend() && secondsSince(*seen, now) < kWindowSeconds;
}

void WorkMemoryDedupe::remember(const QString &key, const QDateTime &now)
{
    if (!m_seen.contains(key) && m_seen.size() >= kCapacity)
        evict(now);
    m_seen.insert(key, now);
}

void WorkMemoryDedupe::evict(const QDateTime &now)
{
    m_seen.removeIf([&now](const auto &entry) { return secondsSince(entry.value(), now) >= kWindowSeconds; });
    if (m_seen.size() < kCapacity)
        return;
    std::vector<std::pair<QDateTime, QString>> entries;
    entries.reserve(size_t(m_seen.size()));
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it)
        entries.emplace_back(it.value(), it.key());
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    entries.resize(size_t(kCapacity / 2));
    m_seen.clear();
    for (auto &[time, key] : entries)
        m_seen.insert(key, time);
}

} // namespace ph::workmemory
