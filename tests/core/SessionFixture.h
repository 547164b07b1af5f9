#pragma once

// A signed-in session against the development backend, for the REST client
// and telemetry tests: a DevServer with the backend's routes, an in-memory
// keychain and settings, and an AuthManager over them.

#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/NetworkClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace ph::test {

// Runs the event loop until `done` is true; false after 10 s. Unlike
// QTest::qWaitFor it wakes on every event instead of polling every 10 ms,
// and sleeps in between (processEvents with a time limit would not wait for
// events, and spin): a tick wakes it to see the deadline.
template<typename Predicate> bool waitUntil(Predicate done)
{
    QDeadlineTimer deadline(10000);
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

struct SessionFixture
{
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};

    SessionFixture() { QVERIFY(server.listen()); }

    NetworkClient client() { return NetworkClient(auth, server.baseUrl()); }

    // Signs in the demo account with tokens the backend accepts.
    devserver::Backend::Tokens signIn()
    {
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool done = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { done = true; });
        waitUntil([&] { return done; });
        return tokens;
    }

    // The error of a send; nothing when it succeeded.
    std::optional<APIError> send(const APIEndpoint &endpoint)
    {
        std::optional<APIResult<void>> result;
        client().send(endpoint, nullptr, [&](const APIResult<void> &r) { result = r; });
        waitUntil([&] { return result.has_value(); });
        if (!result)
            return APIError::networkError(QStringLiteral("no answer"));
        return result->ok() ? std::nullopt : std::optional<APIError>(result->error());
    }

    template<typename T> APIResult<T> request(const APIEndpoint &endpoint)
    {
        std::optional<APIResult<T>> result;
        client().request<T>(endpoint, nullptr, [&](const APIResult<T> &r) { result = r; });
        waitUntil([&] { return result.has_value(); });
        return result.value_or(APIResult<T>(APIError::networkError(QStringLiteral("no answer"))));
    }
};

} // namespace ph::test
