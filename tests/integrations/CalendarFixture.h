#pragma once

// The demo account signed in on the development backend, a manual clock for
// the service's pauses, and a REST client for the integration manager and
// the day model.

#include "../dashboard/AppFixture.h"

#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "devserver/IntegrationRoutes.h"
#include "integrations/IntegrationManager.h"

#include <QTest>

#include <memory>

namespace ph::test {

struct CalendarFixture
{
    AppFixture app;
    ManualClock clock;
    std::unique_ptr<NetworkClient> client;
    QList<QUrl> opened; // pages the manager opened in the browser

    bool start()
    {
        if (!app.signIn())
            return false;
        client = std::make_unique<NetworkClient>(app.auth);
        return true;
    }

    devserver::IntegrationRoutes &routes() { return app.backend.integrations(); }

    std::unique_ptr<integrations::IntegrationManager> manager()
    {
        auto made = std::make_unique<integrations::IntegrationManager>(&clock);
        made->setUrlOpener([this](const QUrl &url) { opened.append(url); });
        made->configure(*client);
        return made;
    }

    qsizetype requests(const QByteArray &method, const QString &path) const
    {
        qsizetype count = 0;
        for (const auto &request : app.server.requestsTo(path))
            count += request.method == method ? 1 : 0;
        return count;
    }
    qsizetype statusReads() const { return requests("GET", QStringLiteral("/api/integration/status/")); }
    qsizetype exchanges() const { return requests("POST", QStringLiteral("/api/integration/oauth/token/")); }

    // Runs an operation that takes a completion and waits for it.
    template<typename Operation> bool run(Operation operation)
    {
        bool done = false;
        operation([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }
};

} // namespace ph::test
