#pragma once

// A session against the development backend for the shell's tests: a
// DevServer with the backend's routes, an in-memory keychain and settings, an
// AuthManager over them, and the application's addresses pointed at the
// server.

#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Json.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QTest>

#include <memory>

namespace ph::test {

struct AppFixture
{
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};

    static constexpr const char *kUnverifiedEmail = "new@parleyhound.dev";

    AppFixture()
    {
        if (!server.listen())
            qFatal("the development backend could not listen");
        // Every address the application dials (logos included) is the
        // server's, as `make run` configures it.
        const std::string base = server.baseUrl().toString().toStdString();
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base}, {"DEVELOPMENT_BACKEND_URL", base}});
        backend.addAccount(QString::fromLatin1(kUnverifiedEmail), QStringLiteral("pw"), QStringLiteral("Nia"), false);
    }
    ~AppFixture() { AppConfig::resetInfoDictionary(); }

    // Stores a session for `email` as sign-in does.
    bool signIn(const QString &email = QString::fromLatin1(devserver::Backend::kDemoEmail))
    {
        const auto tokens = backend.issueTokens(email);
        bool done = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    // Restores the stored session as the application does at start.
    bool restore()
    {
        bool done = false;
        auth.restoreSession([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    // A verified account with onboarding complete here and on the backend.
    bool signInCompleted()
    {
        setOnboardingStatus("completed");
        setOnboardingComplete(true);
        return signIn();
    }

    void setOnboardingComplete(bool complete)
    {
        if (complete)
            defaults.set(QStringLiteral("ph_onboarding_complete"), true);
        else
            defaults.remove(QStringLiteral("ph_onboarding_complete"));
    }

    void setOnboardingStatus(const QByteArray &status)
    {
        server.route("GET", QStringLiteral("/api/onboarding/status/"),
                     devserver::Reply::json(200, R"({"status":")" + status + R"("})"));
    }
};

} // namespace ph::test
