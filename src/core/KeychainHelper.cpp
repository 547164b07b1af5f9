#include "core/KeychainHelper.h"

#include "core/Diagnostics.h"

namespace ph {

void KeychainHelper::save(const QString &account, const QByteArray &data, QObject *context, Done done) const
{
    m_keychain->save(m_service, account, data, context, [done = std::move(done)](const platform::Keychain::Changed &r) {
        if (done)
            done(r ? Result() : Result(r.error().text));
    });
}

void KeychainHelper::loadText(const QString &account, QObject *context, TextLoaded done) const
{
    m_keychain->load(m_service, account, context, [done = std::move(done)](const platform::Keychain::Loaded &r) {
        done(r ? decodeUtf8(r.value()) : std::nullopt);
    });
}

void KeychainHelper::remove(const QString &account, QObject *context, Done done) const
{
    m_keychain->remove(m_service, account, context, [done = std::move(done)](const platform::Keychain::Changed &r) {
        if (done)
            done(r ? Result() : Result(r.error().text));
    });
}

} // namespace ph
