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

// The Secret Service through QtKeychain. QtKeychain runs its jobs one after
// another, so operations complete in the order they were started.
class SecretServiceKeychain final : public Keychain
{
public:
    void save(const QString &service, const QString &account, const QByteArray &data, QObject *context,
              Callback done) override
    {
        auto *job = new QKeychain::WritePasswordJob(service, this);
        job->setKey(account);
        job->setBinaryData(data);
        run(job, context, std::move(done));
    }

    void load(const QString &service, const QString &account, QObject *context, Callback done) override
    {
        auto *job = new QKeychain::ReadPasswordJob(service, this);
        job->setKey(account);
        run(job, context, std::move(done));
    }

    void remove(const QString &service, const QString &account, QObject *context, Callback done) override
    {
        auto *job = new QKeychain::DeletePasswordJob(service, this);
        job->setKey(account);
        run(job, context, std::move(done));
    }

private:
    void run(QKeychain::Job *job, QObject *context, Callback done)
    {
        // Never fall back to a plain settings file.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        QPointer<QObject> guard(context);
        const bool hasContext = context != nullptr;
        connect(job, &QKeychain::Job::finished, this, [guard, hasContext, done = std::move(done)](QKeychain::Job *job) {
            if (!done || (hasContext && !guard))
                return;
            Result result;
            switch (job->error()) {
            case QKeychain::NoError:
                if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
                    result.data = read->binaryData();
                break;
            case QKeychain::EntryNotFound:
                result.status = qobject_cast<QKeychain::DeletePasswordJob *>(job) ? Status::Ok : Status::NotFound;
                break;
            default:
                result.status = Status::Unavailable;
                result.error = job->errorString();
                break;
            }
            done(result);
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

void MemoryKeychain::finish(QObject *context, Callback done, Result result)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QMetaObject::invokeMethod(
        this,
        [guard, hasContext, done = std::move(done), result = std::move(result)] {
            if (done && (!hasContext || guard))
                done(result);
        },
        Qt::QueuedConnection);
}

void MemoryKeychain::save(const QString &service, const QString &account, const QByteArray &data, QObject *context,
                          Callback done)
{
    if (!m_available)
        return finish(context, std::move(done), {Status::Unavailable, {}, QStringLiteral("no Secret Service")});
    m_items.insert(itemKey(service, account), data);
    finish(context, std::move(done), {});
}

void MemoryKeychain::load(const QString &service, const QString &account, QObject *context, Callback done)
{
    ++m_loads;
    if (!m_available)
        return finish(context, std::move(done), {Status::Unavailable, {}, QStringLiteral("no Secret Service")});
    const auto it = m_items.constFind(itemKey(service, account));
    if (it == m_items.constEnd())
        return finish(context, std::move(done), {Status::NotFound, {}, {}});
    finish(context, std::move(done), {Status::Ok, *it, {}});
}

void MemoryKeychain::remove(const QString &service, const QString &account, QObject *context, Callback done)
{
    if (!m_available)
        return finish(context, std::move(done), {Status::Unavailable, {}, QStringLiteral("no Secret Service")});
    m_items.remove(itemKey(service, account));
    finish(context, std::move(done), {});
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
