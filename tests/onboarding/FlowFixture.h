#pragma once

// An onboarding flow as the onboarding screen makes it, against the
// development backend: the demo account signed in, in-memory settings, a fake
// sound server for the permissions and a manual clock for the ending and the
// report poll's pauses.

#include "../dashboard/AppFixture.h"

#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/audio/FakeAudioServer.h"

#include <QTest>

#include <memory>

namespace ph::test {

struct FlowFixture
{
    AppFixture app;
    ManualClock clock;
    platform::audio::FakeAudioServer audio;
    capture::PermissionService permissions {audio, app.defaults};
    std::unique_ptr<onboarding::OnboardingFlow> flow;
    const QString email = QString::fromLatin1(devserver::Backend::kDemoEmail);
    static constexpr const char *kReportPath = "/api/onboarding/reports/";

    // `status`: the account's onboarding status on the backend.
    bool start(const QString &status = QStringLiteral("step_two"))
    {
        backend().setStatus(email, status);
        if (!app.signIn())
            return false;
        flow = std::make_unique<onboarding::OnboardingFlow>(app.auth, permissions, app.defaults, &clock);
        return true;
    }

    onboarding::OnboardingState &state() { return *flow->state(); }
    devserver::OnboardingRoutes &backend() { return app.backend.onboarding(); }

    // The report the backend answers from now on, and the state's copy of it.
    bool useReport(const Json &report)
    {
        app.server.route("GET", QString::fromLatin1(kReportPath),
                         devserver::Reply::json(200, QByteArray::fromStdString(report.dump())));
        bool done = false;
        state().refreshReport([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    QList<Json> bodiesTo(const QByteArray &method, const char *path) const
    {
        QList<Json> bodies;
        for (const auto &request : app.server.requestsTo(QString::fromLatin1(path))) {
            if (request.method == method)
                bodies.append(Json::parse(request.body.toStdString(), nullptr, false));
        }
        return bodies;
    }
    qsizetype updates() const { return bodiesTo("PATCH", kReportPath).size(); }
};

} // namespace ph::test
