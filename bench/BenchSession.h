#pragma once

// A signed-in session for the benchmarks: keychain and settings in memory,
// the tokens the development backend issued saved as a sign-in would.

#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "devserver/Backend.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QTest>

#include <memory>

namespace ph::bench {

struct BenchSession
{
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager session {AuthManager::defaultService(), *keychain, defaults};

    // Saves `tokens` and waits for it; false when that never finished.
    bool signIn(const devserver::Backend::Tokens &tokens)
    {
        bool saved = false;
        session.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                                 [&](const APIResult<void> &) { saved = true; });
        return QTest::qWaitFor([&] { return saved; }, 10000);
    }
};

} // namespace ph::bench
