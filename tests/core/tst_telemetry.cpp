/*
 * Runs a TelemetryClient against the fixture's local server and checks what it queues, what it
 * posts and when. Events tracked without a session wait in queue(); attaching a signed-in session,
 * or restoring one after attaching, sends them as one batch, and batchFinished tells whether it
 * was accepted. The tests that reach the server call useBackendOf() before they build the client,
 * so that its requests go to the fixture's own server.
 */
#include "SessionFixture.h"

#include "core/AppConfig.h"
#include "core/Clock.h"
#include "core/TelemetryClient.h"

#include <QSignalSpy>

using namespace ph;
using ph::devserver::Reply;
using ph::test::SessionFixture;

namespace {

QStringList names(const QList<TelemetryEventPayload> &events)
{
    QStringList out;
    for (const auto &event : events)
        out << event.name;
    return out;
}

// The range is half open: numbered(50, 150) gives "50" to "149", 100 names.
QStringList numbered(int from, int to)
{
    QStringList out;
    for (int i = from; i < to; ++i)
        out << QString::number(i);
    return out;
}

// Telemetry builds its own clients on the configured backend.
void useBackendOf(const SessionFixture &f)
{
    AppConfig::setInfoDictionary(Json {{"API_BASE_URL", f.server.baseUrl().toString()}});
}

} // namespace

class TestTelemetry : public QObject
{
    Q_OBJECT

private slots:
    void payloadShape()
    {
        // The 450 ms must not show in client_ts, which has whole seconds.
        ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 450), Qt::UTC));
        TelemetryClient telemetry(&clock);
        telemetry.track(QStringLiteral("tab_selected_ask"));
        const Json event = telemetry.queue().first();
        // Compares the serialized text, so the set of keys, their order and the compact form all
        // count.
        QCOMPARE(event.dump(),
                 R"({"app_version":"0.0.0","client_ts":"2025-03-01T14:05:09Z","name":"tab_selected_ask"})");
    }

    void boundedWhileSignedOut()
    {
        SessionFixture f;
        useBackendOf(f);
        TelemetryClient telemetry;
        telemetry.attach(&f.auth); // signed out: nothing goes out
        for (int i = 0; i < 150; ++i)
            telemetry.track(QString::number(i));
        // The queue holds 100 events and drops the oldest: of "0" to "149", the first 50 are gone.
        QCOMPARE(names(telemetry.queue()), numbered(50, 150));
        QVERIFY(f.server.requests().isEmpty());

        // Signing in and attaching sends one batch with everything queued.
        f.signIn();
        // The spy has to exist before attach(), which starts the batch.
        QSignalSpy finished(&telemetry, &TelemetryClient::batchFinished);
        telemetry.attach(&f.auth);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(telemetry.queue().isEmpty());
        const auto posts = f.server.requestsTo(QStringLiteral("/api/telemetry/events"));
        QCOMPARE(posts.size(), 1);
        const Json sent = *json::parse(posts.first().body);
        QCOMPARE(int(sent.size()), 100);
        QCOMPARE(sent.front()["name"].get<std::string>(), "50");
    }

    // A user still signed in from last time: the launch event is queued
    // before the session is restored, and goes out once it is.
    void eventsQueuedBeforeTheRestoreGoOutAfterIt()
    {
        SessionFixture f;
        useBackendOf(f);
        f.signIn();
        // A second manager on the same keychain and defaults acts as the app after a restart: the
        // session is stored, but not in use until restoreSession().
        AuthManager restarted(AuthManager::defaultService(), *f.keychain, f.defaults);
        TelemetryClient telemetry;
        telemetry.track(QStringLiteral("app_launch"));
        QSignalSpy finished(&telemetry, &TelemetryClient::batchFinished);
        telemetry.attach(&restarted);
        QVERIFY(f.server.requestsTo(QStringLiteral("/api/telemetry/events")).isEmpty());
        restarted.restoreSession();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), true);
        const auto posts = f.server.requestsTo(QStringLiteral("/api/telemetry/events"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE((*json::parse(posts.first().body)).front()["name"].get<std::string>(), "app_launch");
    }

    void failedBatchGoesBackInFront()
    {
        SessionFixture f;
        useBackendOf(f);
        f.signIn();
        TelemetryClient telemetry;
        for (int i = 0; i < 80; ++i)
            telemetry.track(QString::number(i)); // no session yet: queued
        Reply refused = Reply::json(500, "{}");
        // The delay keeps the request in flight while the 40 events below are tracked.
        refused.delay = std::chrono::milliseconds(200);
        f.server.enqueue("POST", QStringLiteral("/api/telemetry/events"), refused);
        QSignalSpy finished(&telemetry, &TelemetryClient::batchFinished);
        telemetry.attach(&f.auth);
        QVERIFY(telemetry.isFlushing());
        for (int i = 80; i < 120; ++i)
            telemetry.track(QString::number(i)); // in flight: no second request
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/telemetry/events")).size(), 1);
        // The newest 60 of the failed batch first, then the 40 tracked meanwhile.
        QCOMPARE(names(telemetry.queue()), numbered(20, 120));

        // The next event sends everything; nothing starts by itself before.
        telemetry.track(QStringLiteral("next"));
        QVERIFY(finished.wait(10000));
        QVERIFY(telemetry.queue().isEmpty());
        // The queue was already full, so "next" pushed out "20": the batch is "21" to "119", 99
        // events, and "next". The queued 500 answered the first request only.
        QCOMPARE(int(f.backend.telemetryEvents().size()), 100);
        QCOMPARE(f.backend.telemetryEvents().back()["name"].get<std::string>(), "next");
    }
};

QTEST_GUILESS_MAIN(TestTelemetry)
#include "tst_telemetry.moc"
