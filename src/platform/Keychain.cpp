#include "platform/Keychain.h"

#include <QPointer>

#include <qt6keychain/keychain.h>

namespace ph::platform {
namespace {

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

} // namespace ph::platform

#include "moc_Keychain.cpp"
