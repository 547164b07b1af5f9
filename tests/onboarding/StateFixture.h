#pragma once

// An onboarding state against the development backend: the demo account
// signed in, in-memory settings, a fake sound server for the permissions and
// a manual clock for the poll's pauses and the status retries.

#include "../dashboard/AppFixture.h"

#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "onboarding/OnboardingState.h"
#include "platform/audio/FakeAudioServer.h"

#include <QTest>

namespace ph::test {

struct StateFixture
{
    AppFixture app;
    ManualClock clock;
    platform::audio::FakeAudioServer audio;
    capture::PermissionService permissions {audio, app.defaults};
    std::unique_ptr<NetworkClient> client;
    std::unique_ptr<onboarding::OnboardingState> state;
    const QString email = QString::fromLatin1(devserver::Backend::kDemoEmail);

    bool start()
    {
        if (!app.signIn())
            return false;
        client = std::make_unique<NetworkClient>(app.auth);
        state = std::make_unique<onboarding::OnboardingState>(records::OnboardingService(*client), permissions,
                                                              app.defaults, &clock);
        return true;
    }

    devserver::OnboardingRoutes &backend() { return app.backend.onboarding(); }

    void setPermissions(bool mic, bool systemAudio)
    {
        app.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), mic);
        app.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), systemAudio);
        permissions.refresh();
    }
    void setEnrolled(bool enrolled)
    {
        app.defaults.set(QString::fromLatin1(onboarding::OnboardingState::kEnrollmentDoneKey), enrolled);
    }

    qsizetype requests(const QByteArray &method, const QString &path) const
    {
        qsizetype count = 0;
        for (const auto &request : app.server.requestsTo(path))
            count += request.method == method ? 1 : 0;
        return count;
    }
    qsizetype reportReads() const { return requests("GET", QStringLiteral("/api/onboarding/reports/")); }
    qsizetype statusWrites() const { return requests("PATCH", QStringLiteral("/api/onboarding/status/")); }
    QList<Json> bodiesTo(const QByteArray &method, const QString &path) const
    {
        QList<Json> bodies;
        for (const auto &request : app.server.requestsTo(path)) {
            if (request.method == method)
                bodies.append(Json::parse(request.body.toStdString(), nullptr, false));
        }
        return bodies;
    }

    // Runs an operation that takes a completion and waits for it.
    template<typename Operation> bool run(Operation operation)
    {
        bool done = false;
        operation([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    // Lets the status retries run: advances the clock by each pause once the
    // attempt before it has been answered.
    bool runWithRetries(const std::function<void(onboarding::OnboardingState::Done)> &operation)
    {
        bool done = false;
        const qsizetype before = statusWrites();
        operation([&] { done = true; });
        int attempt = 0;
        for (const auto pause : onboarding::OnboardingState::kRetryPauses) {
            ++attempt;
            // Answered: either done, or the retry's pause is waiting on the clock.
            if (!QTest::qWaitFor(
                    [&] { return done || (statusWrites() >= before + attempt && clock.activeTimerCount() > 0); },
                    10000))
                return false;
            if (done)
                return true;
            clock.advance(pause);
        }
        return QTest::qWaitFor([&] { return done; }, 10000);
    }
};

} // namespace ph::test
