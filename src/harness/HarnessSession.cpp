/*
 * Assembles an AuthManager from a derived service name, the secret-service keychain and a settings
 * store kept in a file.
 */
#include "harness/HarnessSession.h"

#include "core/AuthManager.h"
#include "platform/Folders.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

namespace ph::harness {

QString harnessService()
{
    return AuthManager::defaultService() + QStringLiteral(".harness");
}

AuthManager *makeHarnessSession(QObject *parent)
{
    // Static, so the store outlives every session and all of them share it.
    static platform::UserDefaults settings(platform::UserDefaults::fileStore(
        platform::Folders::configuration() + QStringLiteral("/Parleyhound/harness-settings.json")));
    return new AuthManager(harnessService(), platform::Keychain::secretService(), settings, nullptr, parent);
}

} // namespace ph::harness
