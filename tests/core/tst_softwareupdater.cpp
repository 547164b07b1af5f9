/*
 * Checks the updater at two levels: the SoftwareUpdater front with an in-memory mechanism, and the
 * mechanism that reads a release feed from a development server on loopback. A check starts with a
 * call or a timer, fetches the feed, compares its version with the installed 0.1.0 and ends in a
 * checkFinished signal that carries the result. Time comes from a manual clock, so days of
 * scheduling pass at once, while the HTTP exchange still needs the real event loop. The setting
 * and the time of the last check live in the UserDefaults handed in, which is how a restart is
 * played.
 */
#include "core/Clock.h"
#include "core/Json.h"
#include "core/SoftwareUpdater.h"
#include "core/SoftwareUpdaterFeed.h"
#include "devserver/DevServer.h"
#include "devserver/ReleaseFeedRoutes.h"
#include "platform/Autostart.h"
#include "platform/MemorySoftwareUpdates.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace ph;
using platform::UpdateCheckResult;
using Kind = platform::UpdateCheckResult::Kind;

// Written with the full type because the alias Serve comes later, inside the unnamed namespace.
// Both name the same type, so the column of Serve values is covered.
Q_DECLARE_METATYPE(std::function<void(ph::devserver::DevServer &)>)

namespace {

using Serve = std::function<void(devserver::DevServer &)>;

// The server's routes need the leading slash. Where the address is built, kFeedPath + 1 skips it
// to resolve the rest against the base URL.
constexpr auto kFeedPath = "/releases/linux.json";

Serve answer(int status, const QByteArray &body)
{
    // Status and body are captured by value, since the function runs later, in the test itself,
    // when the locals of the data function are gone.
    return [status, body](devserver::DevServer &server) {
        server.route("GET", QString::fromLatin1(kFeedPath), devserver::Reply::json(status, body));
    };
}

QByteArray body(const Json &value)
{
    return QByteArray::fromStdString(value.dump());
}

// A newer release's feed with one more text field.
QByteArray feedWith(const char *key, const QByteArray &text)
{
    // Without the extra field this is a good reply offering a newer version, so a failed check can
    // be put down to that field alone.
    return body({{"version", "0.2.0"}, {"url", "https://p.invalid/"}, {key, text.toStdString()}});
}

// A port nothing listens on.
quint16 closedPort()
{
    // The probe gets a free port from the system and gives it up when it is destroyed on return.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TestSoftwareUpdater : public QObject
{
    Q_OBJECT

private slots:
    void followsTheMechanism()
    {
        auto owned = std::make_unique<platform::MemorySoftwareUpdates>();
        // Taken before the move. The object itself stays where it is and now belongs to the
        // updater, so the reference holds as long as the updater does.
        platform::MemorySoftwareUpdates &updates = *owned;
        SoftwareUpdater updater(std::move(owned));
        QSignalSpy changed(&updater, &SoftwareUpdater::canCheckForUpdatesChanged);
        QVERIFY(!updater.canCheckForUpdates());
        updater.checkForUpdates(); // disabled: nothing starts
        QCOMPARE(updates.checks, 0);
        updates.setCanCheck(true);
        QVERIFY(updater.canCheckForUpdates());
        updater.checkForUpdates();
        QCOMPARE(updates.checks, 1);
        updates.setCanCheck(false);
        // One signal for switching on and one for switching off; the checks in between add none.
        QCOMPARE(changed.size(), 2);

        // Reading the setting writes nothing; only a change does.
        QVERIFY(updater.automaticallyChecksForUpdates());
        // The setting is already on, so this is no change and must not be written.
        updater.setAutomaticallyChecksForUpdates(true);
        QCOMPARE(updates.settingWrites, 0);
        updater.setAutomaticallyChecksForUpdates(false);
        QCOMPARE(updates.settingWrites, 1);
        QCOMPARE(SoftwareUpdater::checkForUpdatesTitle(), QStringLiteral("Check for Updates\u2026"));
    }

    void releaseFeedKeepsTheSetting()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        ManualClock clock;
        // The clock stands still and no check is asked for, so this address is not contacted.
        const QUrl feed(QStringLiteral("https://updates.invalid/feed.json"));
        SoftwareUpdater updater(std::make_unique<ReleaseFeedUpdates>(feed, QStringLiteral("0.1.0"), defaults, clock));
        QVERIFY(updater.canCheckForUpdates());
        QVERIFY(updater.automaticallyChecksForUpdates());
        updater.setAutomaticallyChecksForUpdates(false);
        // Built on the same defaults while the first updater still exists. It must read the
        // setting from them, since a fresh store gives true, as seen above.
        SoftwareUpdater again(std::make_unique<ReleaseFeedUpdates>(feed, QStringLiteral("0.1.0"), defaults, clock));
        QVERIFY(!again.automaticallyChecksForUpdates());
    }

    // A check on demand against the development backend's feed: while it
    // runs no other can start; its result is what the update window shows.
    void checkAgainstTheFeed_data()
    {
        QTest::addColumn<Serve>("serve");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("message");

        const QString unreadable = QStringLiteral("The update server's reply could not be read.");
        // The route's default entry offers 0.2.0, along with the notes and the download page that
        // the test compares for this row only.
        QTest::newRow("newer") << Serve([](devserver::DevServer &server) { devserver::serveReleaseFeed(server); })
                               << int(Kind::Available) << QStringLiteral("Parleyhound 0.2.0 is available")
                               << QStringLiteral("You have version 0.1.0. Install the new version with your "
                                                 "package manager or from its download page.");
        QTest::newRow("newer by a fourth part")
            << answer(200, body({{"version", "0.1.0.1"}, {"url", "https://parleyhound.invalid/download"}}))
            << int(Kind::Available) << QStringLiteral("Parleyhound 0.1.0.1 is available")
            << QStringLiteral("You have version 0.1.0. Install the new version with your package manager or from "
                              "its download page.");
        // The same version, the same with its last part left out, and an older one. An older
        // release must not be offered as an update.
        for (const char *version : {"0.1.0", "0.1", "0.0.9"}) {
            QTest::newRow(qPrintable(QStringLiteral("same or older %1").arg(QLatin1String(version))))
                << Serve([version](devserver::DevServer &server) {
                       // The captured pointer leads to a string literal, so it is still good when
                       // the test calls this after the loop has ended.
                       devserver::serveReleaseFeed(server, {QString::fromLatin1(version), {}, QStringLiteral("x")});
                   })
                << int(Kind::UpToDate) << QStringLiteral("You're up to date")
                << QStringLiteral("Parleyhound 0.1.0 is the newest version available.");
        }
        // Replies that arrive with status 200 but must be refused as a whole. Most would be good
        // but for one fault, so a check that is dropped from the reader makes its row come out as
        // an available update.
        const QList<QPair<const char *, QByteArray>> malformed {
            {"not JSON", "<html>maintenance</html>"},
            {"an array", body(Json::array({"0.2.0"}))},
            {"no version", body({{"url", "https://parleyhound.invalid/download"}})},
            {"a numeric version", body({{"version", 2}, {"url", "https://parleyhound.invalid/download"}})},
            {"a version of words", body({{"version", "next"}, {"url", "https://parleyhound.invalid/download"}})},
            {"no download page", body({{"version", "0.2.0"}})},
            {"a plain http page off this computer",
             body({{"version", "0.2.0"}, {"url", "http://parleyhound.invalid/"}})},
            {"a script page", body({{"version", "0.2.0"}, {"url", "javascript:alert(1)"}})},
            {"notes of another type",
             body({{"version", "0.2.0"}, {"notes", Json::array({"a"})}, {"url", "https://p.invalid/"}})},
            {"notes too long", feedWith("notes", QByteArray(5000, 'n'))},
            {"nested too deeply", QByteArray(200, '[') + QByteArray(200, ']')},
            {"larger than the bound", feedWith("pad", QByteArray(ReleaseFeed::kMaxReplyBytes, ' '))},
        };
        // Here body is the reply from the list and hides the function of that name. The rows share
        // one message: the user learns that the reply was unreadable, not what was wrong with it.
        for (const auto &[name, body] : malformed)
            QTest::newRow(name) << answer(200, body) << int(Kind::Failed)
                                << QStringLiteral("Couldn't check for updates") << unreadable;
        // The status decides before the content does, so the message names it although the body is
        // valid JSON.
        QTest::newRow("server error") << answer(503, body({{"detail", "down"}})) << int(Kind::Failed)
                                      << QStringLiteral("Couldn't check for updates")
                                      << QStringLiteral("The update server answered with status 503.");
    }

    void checkAgainstTheFeed()
    {
        QFETCH(Serve, serve);
        QFETCH(int, kind);
        QFETCH(QString, headline);
        QFETCH(QString, message);

        devserver::DevServer server;
        // The port is known only after listening, and the base URL used below contains it.
        QVERIFY(server.listen());
        serve(server);
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        ManualClock clock;
        SoftwareUpdater updater(
            std::make_unique<ReleaseFeedUpdates>(server.baseUrl().resolved(QUrl(QString::fromLatin1(kFeedPath + 1))),
                                                 QStringLiteral("0.1.0"), defaults, clock));
        QSignalSpy canCheck(&updater, &SoftwareUpdater::canCheckForUpdatesChanged);
        QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
        QVERIFY(updater.canCheckForUpdates());
        updater.checkForUpdates();
        // The check must already count as running when the call returns, or the second call would
        // send a request of its own.
        QVERIFY(!updater.canCheckForUpdates());
        updater.checkForUpdates(); // disabled while the first runs
        QVERIFY(finished.wait());
        QVERIFY(updater.canCheckForUpdates());
        // Off when the check began and on again when it ended; the ignored call changed nothing.
        QCOMPARE(canCheck.size(), 2);
        QCOMPARE(server.requestsTo(QString::fromLatin1(kFeedPath)).size(), 1);

        const auto result = finished.takeFirst().at(0).value<UpdateCheckResult>();
        QCOMPARE(int(result.kind), kind);
        QVERIFY(result.userInitiated);
        QCOMPARE(result.headline, headline);
        QCOMPARE(result.message, message);
        if (QByteArrayView(QTest::currentDataTag()) == "newer") {
            QCOMPARE(result.releaseNotes, devserver::ReleaseFeedEntry().notes);
            QCOMPARE(result.downloadPage, server.baseUrl().resolved(QUrl(QStringLiteral("releases/download"))));
        } else if (result.kind != Kind::Available) {
            // When nothing is on offer, the window must not get notes or a link, even if the feed
            // contained them.
            QVERIFY(result.releaseNotes.isEmpty());
            QVERIFY(result.downloadPage.isEmpty());
        }
    }

    // A feed nobody answers, and one the application may not ask at all.
    void unreachableOrInsecureFeed_data()
    {
        QTest::addColumn<QUrl>("feed");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing listens") << QUrl(
            QStringLiteral("http://127.0.0.1:%1/releases/linux.json").arg(closedPort()))
                                         << QStringLiteral("The update server could not be reached.");
        // Refused for the address itself. Plain http is accepted on this computer, which the tests
        // against the development server rely on.
        QTest::newRow("plain http off this computer") << QUrl(QStringLiteral("http://updates.invalid/feed.json"))
                                                      << QStringLiteral("The update address is not a secure (https) "
                                                                        "address.");
        // The loopback host doesn't help here: the exception is for http only.
        QTest::newRow("another scheme") << QUrl(QStringLiteral("ftp://127.0.0.1/feed.json"))
                                        << QStringLiteral("The update address is not a secure (https) address.");
    }

    void unreachableOrInsecureFeed()
    {
        QFETCH(QUrl, feed);
        QFETCH(QString, message);
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        ManualClock clock;
        ReleaseFeedUpdates updates(feed, QStringLiteral("0.1.0"), defaults, clock);
        QSignalSpy finished(&updates, &platform::SoftwareUpdates::checkFinished);
        updates.checkForUpdates();
        // An address that is refused outright may be reported before checkForUpdates returns.
        // wait() sees only signals that come after it starts, so the count is looked at first.
        QVERIFY(finished.size() == 1 || finished.wait());
        const auto result = finished.takeFirst().at(0).value<UpdateCheckResult>();
        QCOMPARE(int(result.kind), int(Kind::Failed));
        QCOMPARE(result.message, message);
        // A failed check must release the updater, or the user couldn't try again.
        QVERIFY(updates.canCheckForUpdates());
    }

    // While the switch is on, one check a day, the first a few minutes after
    // launch; the last check's time survives a restart; off, no timer runs.
    void checksDailyWhileTheSwitchIsOn()
    {
        devserver::DevServer server;
        QVERIFY(server.listen());
        devserver::serveReleaseFeed(server);
        const QUrl feed = server.baseUrl().resolved(QUrl(QString::fromLatin1(kFeedPath + 1)));
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        ManualClock clock;
        const QDateTime launch = clock.now();
        auto updates = std::make_unique<ReleaseFeedUpdates>(feed, QStringLiteral("0.1.0"), defaults, clock);
        // With no check on record, the first is due five minutes after launch. If nothing is
        // scheduled, value_or gives an invalid date, and the comparison fails without touching an
        // empty optional.
        QCOMPARE(updates->nextScheduledCheck().value_or(QDateTime()), launch.addSecs(5 * 60));
        QSignalSpy finished(updates.get(), &platform::SoftwareUpdates::checkFinished);

        // One minute short of the first check, so no request may have gone out.
        clock.advance(std::chrono::minutes(4));
        QCOMPARE(server.requests().size(), 0);
        clock.advance(std::chrono::minutes(1));
        QVERIFY(finished.wait());
        const auto result = finished.takeFirst().at(0).value<UpdateCheckResult>();
        QVERIFY(!result.userInitiated);
        QCOMPARE(int(result.kind), int(Kind::Available));
        // The manual clock stood still while the reply came in, so this is exactly the time of the
        // check.
        const QDateTime checked = clock.now();
        QCOMPARE(updates->nextScheduledCheck().value_or(QDateTime()), checked.addDays(1));
        // The timer for the next day has replaced the one that fired and was not added to it.
        QCOMPARE(clock.activeTimerCount(), 1);

        // A check on demand moves the next scheduled one a day past it.
        clock.advance(std::chrono::hours(3));
        updates->checkForUpdates();
        QVERIFY(finished.wait());
        // Counted from launch, the scheduled check ran at 0:05 and this one at 3:05, so the next
        // is due at 3:05 of the following day and not at 0:05.
        QCOMPARE(updates->nextScheduledCheck().value_or(QDateTime()), checked.addSecs(3 * 3600).addDays(1));

        // Restarted an hour later: the day runs from the last check.
        clock.advance(std::chrono::hours(1));
        // The new object is built before the old one is destroyed, so both share the defaults for
        // a moment. The spy watched the old one and reports nothing from here on.
        updates = std::make_unique<ReleaseFeedUpdates>(feed, QStringLiteral("0.1.0"), defaults, clock);
        QCOMPARE(updates->nextScheduledCheck().value_or(QDateTime()), checked.addSecs(3 * 3600).addDays(1));

        updates->setAutomaticallyChecksForUpdates(false);
        QVERIFY(!updates->nextScheduledCheck());
        QCOMPARE(clock.activeTimerCount(), 0);
        server.clearRequests();
        // Three days, enough for several daily checks if a timer were still running.
        clock.advance(std::chrono::hours(72));
        // Gives the event loop a turn before the requests are counted.
        QTest::qWait(0);
        QCOMPARE(server.requests().size(), 0);
        updates->setAutomaticallyChecksForUpdates(true);
        // The last check is now 73 hours old, so the next is overdue. It still waits the five
        // minutes, as after a launch, and doesn't go out the moment the switch is turned.
        QCOMPARE(updates->nextScheduledCheck().value_or(QDateTime()), clock.now().addSecs(5 * 60));
    }

    void comparesVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // 2: not comparable
        QTest::newRow("newer minor") << QStringLiteral("0.2.0") << QStringLiteral("0.1.0") << 1;
        // Compared as text, "10" would come before "9", and the update would be missed.
        QTest::newRow("numbers, not text") << QStringLiteral("0.10.0") << QStringLiteral("0.9.0") << 1;
        QTest::newRow("missing parts are zero") << QStringLiteral("1.0") << QStringLiteral("1.0.0") << 0;
        QTest::newRow("older patch") << QStringLiteral("1.2.3") << QStringLiteral("1.2.4") << -1;
        // A suffix makes the version unreadable rather than older, so no order is given at all.
        QTest::newRow("a suffix") << QStringLiteral("1.2.3-beta") << QStringLiteral("1.2.3") << 2;
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("1.0") << 2;
        QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5") << QStringLiteral("1.0") << 2;
    }

    void comparesVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const auto compared = ReleaseFeed::compareVersions(a, b);
        // An empty result becomes 2, which lies outside the orders -1, 0 and 1 and so can't be
        // taken for one of them.
        QCOMPARE(compared.value_or(2), order);
    }

    void refusedLoginItem()
    {
        // The argument makes this store refuse changes. setEnabled has to report that, and the
        // state must stay off, so that a switch in the settings doesn't show what didn't happen.
        auto refusing = platform::Autostart::memory(true);
        QVERIFY(!LoginItemManager::setEnabled(true, *refusing));
        QVERIFY(!refusing->isEnabled());
        auto accepting = platform::Autostart::memory();
        QVERIFY(LoginItemManager::setEnabled(true, *accepting));
        QVERIFY(accepting->isEnabled());
    }
};

// The result is checked as data and no window is opened, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSoftwareUpdater)
#include "tst_softwareupdater.moc"
