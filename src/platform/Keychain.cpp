#include "platform/Keychain.h"

#include <QHash>
#include <QPointer>

#include <qt6keychain/keychain.h>

namespace ph::platform {
namespace {

QString itemKey(const QString &service, const QString &account)
{
    return service + u'\n' + account;
}

Keychain::Error unavailable()
{
    return {Keychain::Status::Unavailable, QStringLiteral("no Secret Service")};
}

// The Secret Service through QtKeychain. QtKeychain runs its jobs one after
// another, so operations complete in the order they were started.
class SecretServiceKeychain final : public Keychain
{
public:
    void save(const QString &service, const QString &account, const QByteArray &data, QObject *context,
              ChangeDone done) override
    {
        auto *job = new QKeychain::WritePasswordJob(service, this);
        job->setKey(account);
        job->setBinaryData(data);
        run(job, context, [done = std::move(done)](QKeychain::Job *job) {
            if (done)
                done(job->error() == QKeychain::NoError ? Changed() : Changed(failure(job)));
        });
    }

    void load(const QString &service, const QString &account, QObject *context, LoadDone done) override
    {
        auto *job = new QKeychain::ReadPasswordJob(service, this);
        job->setKey(account);
        run(job, context, [done = std::move(done)](QKeychain::Job *job) {
            if (!done)
                return;
            if (job->error() == QKeychain::NoError)
                return done(static_cast<QKeychain::ReadPasswordJob *>(job)->binaryData());
            done(failure(job));
        });
    }

    void remove(const QString &service, const QString &account, QObject *context, ChangeDone done) override
    {
        auto *job = new QKeychain::DeletePasswordJob(service, this);
        job->setKey(account);
        run(job, context, [done = std::move(done)](QKeychain::Job *job) {
            // Removing a missing item succeeds.
            const bool removed = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
            if (done)
                done(removed ? Changed() : Changed(failure(job)));
        });
    }

private:
    static Error failure(QKeychain::Job *job)
    {
        if (job->error() == QKeychain::EntryNotFound)
            return {Status::NotFound, {}};
        return {Status::Unavailable, job->errorString()};
    }

    // `finished` runs unless the operation has no completion or its context
    // is gone.
    template<typename Done> void run(QKeychain::Job *job, QObject *context, Done finished)
    {
        // Never fall back to a plain settings file.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        QPointer<QObject> guard(context);
        const bool hasContext = context != nullptr;
        connect(job, &QKeychain::Job::finished, this,
                [guard, hasContext, finished = std::move(finished)](QKeychain::Job *job) {
                    if (!hasContext || guard)
                        finished(job);
                });
        job->start();
    }
};

} // namespace

Keychain &Keychain::secretService()
{
    static auto *keychain = new SecretServiceKeychain; // lives for the process
    return *keychain;
}

std::unique_ptr<MemoryKeychain> Keychain::memory()
{
    return std::make_unique<MemoryKeychain>();
}

template<typename Result>
void MemoryKeychain::finish(const QPointer<QObject> &guard, bool hasContext, std::function<void(const Result &)> done,
                            Result result)
{
    QMetaObject::invokeMethod(
        this,
        [guard, hasContext, done = std::move(done), result = std::move(result)] {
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
        if (!m_available)
            return finish(guard, hasContext, std::move(done), Changed(unavailable()));
        m_items.insert(key, data);
        finish(guard, hasContext, std::move(done), Changed());
    });
}

void MemoryKeychain::load(const QString &service, const QString &account, QObject *context, LoadDone done)
{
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
    return m_items.value(itemKey(service, account));
}

void MemoryKeychain::setValue(const QString &service, const QString &account, const QByteArray &data)
{
    m_items.insert(itemKey(service, account), data);
}

} // namespace ph::platform

#include "moc_Keychain.cpp"
