#pragma once

// The development backend with its knowledge routes and a signed-in session,
// for the knowledge tests.

#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Json.h"
#include "core/NetworkClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/KnowledgeRoutes.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include <QTest>

namespace ph::test {

// Generous: the 25 MB upload shares this process with the development
// backend, which is slow on a busy machine. A wait that succeeds ends early.
constexpr int kWaitMs = 60'000;

struct KnowledgeRig
{
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> auth;

    KnowledgeRig()
    {
        if (!server.listen())
            qFatal("the development backend could not listen");
        const std::string base = server.baseUrl().toString().toStdString();
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base}, {"DEVELOPMENT_BACKEND_URL", base}});
        auth = std::make_unique<AuthManager>(AuthManager::defaultService(), *keychain, defaults);
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool stored = false;
        auth->saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                               [&](const APIResult<void> &) { stored = true; });
        if (!QTest::qWaitFor([&] { return stored; }, kWaitMs))
            qFatal("the session was not stored");
    }
    ~KnowledgeRig() { AppConfig::resetInfoDictionary(); }

    devserver::KnowledgeRoutes &knowledge() { return backend.knowledge(); }
    NetworkClient client() const { return NetworkClient(*auth); }

    // "METHOD /path" of the knowledge and storage requests, in order.
    QStringList knowledgeRequests() const
    {
        QStringList lines;
        for (const QString &line : devserver::methodsAndPaths(server.requests())) {
            if (line.contains(u"/knowledge/"))
                lines << line;
        }
        return lines;
    }
};

} // namespace ph::test
