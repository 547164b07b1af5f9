#pragma once

// Which process owns each accessibility bus name seen so far. A unique bus
// name belongs to one connection for the bus's life, so an entry stays true
// while its process lives; entries of processes that exited are dropped.

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace ph::platform::accessibility {

class BusNameCache
{
public:
    using Alive = std::function<bool(qint32 pid)>;
    explicit BusNameCache(Alive alive = processAlive)
        : m_alive(std::move(alive))
    { }

    std::optional<qint32> find(const QString &busName) const
    {
        const auto it = m_pids.constFind(busName);
        return it == m_pids.cend() ? std::nullopt : std::optional<qint32>(*it);
    }
    // Keeps a new name, first dropping the names of processes that exited.
    void insert(const QString &busName, qint32 pid)
    {
        prune();
        m_pids.insert(busName, pid);
    }
    void prune()
    {
        m_pids.removeIf([this](const auto &entry) { return !m_alive(entry.value()); });
    }
    qsizetype size() const { return m_pids.size(); }

    static bool processAlive(qint32 pid);

private:
    Alive m_alive;
    QHash<QString, qint32> m_pids;
};

} // namespace ph::platform::accessibility
