/*
 * Plays a keychain from a hash, answering asynchronously. save, load and remove each wrap their
 * work in a closure and hand it to run, which executes it at once or keeps it in m_held until
 * answer; the closure then reports through finish. Results arrive through the event loop of the
 * object's thread, so a test must let that loop run to see them.
 */
#include "platform/MemoryKeychain.h"

namespace ph::platform {
namespace {

QString itemKey(const QString &service, const QString &account)
{
    // The separator keeps pairs apart: ab with c and a with bc would otherwise share the key abc.
    return service + u'\n' + account;
}

Keychain::Error unavailable()
{
    return {Keychain::Status::Unavailable, QStringLiteral("no Secret Service")};
}

} // namespace

template<typename Result>
void MemoryKeychain::finish(const QPointer<QObject> &guard, bool hasContext, std::function<void(const Result &)> done,
                            Result result)
{
    QMetaObject::invokeMethod(
        this,
        [guard, hasContext, done = std::move(done), result = std::move(result)] {
            // hasContext tells a null context, which still gets its callback, from one destroyed
            // since the call, which gets none.
            if (done && (!hasContext || guard))
                done(result);
        },
        Qt::QueuedConnection);
}

void MemoryKeychain::run(std::function<void()> operation)
{
    if (m_holding)
        m_held.append(std::move(operation));
    else
        operation();
}

void MemoryKeychain::answer(qsizetype count)
{
    if (count < 0)
        count = m_held.size();
    for (; count > 0 && !m_held.isEmpty(); --count)
        m_held.takeFirst()();
}

void MemoryKeychain::save(const QString &service, const QString &account, const QByteArray &data, QObject *context,
                          ChangeDone done)
{
    run([this, key = itemKey(service, account), data, guard = QPointer<QObject>(context),
         hasContext = context != nullptr, done = std::move(done)]() mutable {
        // Availability is read when the operation runs, not when it was asked for, so setAvailable
        // also governs operations still held.
        if (!m_available)
            return finish(guard, hasContext, std::move(done), Changed(unavailable()));
        m_items.insert(key, data);
        finish(guard, hasContext, std::move(done), Changed());
    });
}

void MemoryKeychain::load(const QString &service, const QString &account, QObject *context, LoadDone done)
{
    // Counted at the call, so held and failed loads are included.
    ++m_loads;
    run([this, key = itemKey(service, account), guard = QPointer<QObject>(context), hasContext = context != nullptr,
         done = std::move(done)]() mutable {
        if (!m_available)
            return finish(guard, hasContext, std::move(done), Loaded(unavailable()));
        const auto it = m_items.constFind(key);
        if (it == m_items.constEnd())
            return finish(guard, hasContext, std::move(done), Loaded(Error {Status::NotFound, {}}));
        finish(guard, hasContext, std::move(done), Loaded(*it));
    });
}

void MemoryKeychain::remove(const QString &service, const QString &account, QObject *context, ChangeDone done)
{
    run([this, key = itemKey(service, account), guard = QPointer<QObject>(context), hasContext = context != nullptr,
         done = std::move(done)]() mutable {
        if (!m_available)
            return finish(guard, hasContext, std::move(done), Changed(unavailable()));
        m_items.remove(key);
        finish(guard, hasContext, std::move(done), Changed());
    });
}

bool MemoryKeychain::contains(const QString &service, const QString &account) const
{
    return m_items.contains(itemKey(service, account));
}

QByteArray MemoryKeychain::value(const QString &service, const QString &account) const
{
    // A missing item gives an empty array, as a stored empty value does; contains tells them
    // apart.
    return m_items.value(itemKey(service, account));
}

void MemoryKeychain::setValue(const QString &service, const QString &account, const QByteArray &data)
{
    // Takes effect at once, whatever the holding and availability flags say, and runs no callback.
    m_items.insert(itemKey(service, account), data);
}

} // namespace ph::platform

#include "moc_MemoryKeychain.cpp"
