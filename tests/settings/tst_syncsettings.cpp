// The meeting sync pane's model over a real uploader and the development
// backend's sync routes: the status line in each situation, the switch asking
// for a run, and the texts of the status block and the failure card.

#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/SyncRoutes.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/SyncFixture.h"
#include "platform/Folders.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "settings/SyncSettingsModel.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::settings;
using intelligence::MeetingSyncUploader;

namespace {

// Upper bound for every wait on the backend or a run. It has to stay well above the longest batch
// delay set below, 3 seconds, or the delayed run would time out in settled().
constexpr int kWaitMs = 20'000;
const QString kEnabledKey = QString::fromLatin1(intelligence::kMeetingSyncEnabledKey);

// The development backend, a signed-in session, an uploader over a list of
// meetings with its state in a temporary folder, and the pane's model.
struct Rig
{
    // Declaration order matters from here down: members are destroyed in reverse, so the model
    // goes before the uploader it was built over, and both go before the clock, defaults, session
    // and server they were given.
    QTemporaryDir dir;
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};
    // A clock that stands still unless moved, and no test here moves it, so a run that has just
    // finished reads as "now" however long it really took.
    ManualClock clock {QDateTime(QDate(2025, 6, 2), QTime(9, 0), QTimeZone::utc())};
    QList<recorder::OrvoMeeting> meetings;
    std::unique_ptr<MeetingSyncUploader> uploader;
    std::unique_ptr<SyncSettingsModel> model;

    // Leaves a signed-in session and an idle uploader; nothing runs until start() or the model
    // asks. Setup failures use qFatal because QVERIFY would only leave the constructor and let the
    // test go on with a half-built rig.
    explicit Rig(bool syncOn)
    {
        if (!server.listen())
            qFatal("the development backend could not listen");
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool stored = false;
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { stored = true; });
        // The callback writes to a local through a reference, so the constructor must not go on
        // before it has run; on a timeout qFatal ends the process.
        if (!QTest::qWaitFor([&] { return stored; }, kWaitMs))
            qFatal("the session was not stored");
        // Set before make(), so the model is built with the switch already on. Changing the key
        // once a model exists counts as turning the switch and asks for a run.
        if (syncOn)
            defaults.set(kEnabledKey, true);
        make();
    }

    QString syncDir() const { return dir.filePath(QStringLiteral("Sync")); }

    // Builds a new uploader and model over the same folder, defaults and clock. Calling it again
    // acts like a restart: whatever the state folder holds by then is what the new uploader starts
    // from.
    void make()
    {
        // The model goes first because it was constructed with a reference to the uploader.
        model.reset();
        uploader.reset();
        MeetingSyncUploader::Dependencies dependencies;
        dependencies.stateDirectory = syncDir();
        dependencies.clock = &clock;
        dependencies.defaults = &defaults;
        // The list is read when the uploader calls this, not copied here, so a later store() is
        // seen without another make().
        dependencies.meetings = [this] {
            return meetings;
        };
        uploader = std::make_unique<MeetingSyncUploader>(dependencies);
        model = std::make_unique<SyncSettingsModel>(*uploader, defaults, &clock);
    }

    // Replaces the list with meetings count-1 down to 0. The same index stands for the same
    // meeting each time, so store(1), a run, then store(3) leaves exactly meetings 1 and 2
    // unsynced.
    void store(int count)
    {
        meetings.clear();
        for (int i = count - 1; i >= 0; --i)
            meetings.append(intelligence::test::syncMeeting(i));
    }

    // Starts the uploader against the backend and waits for its first run.
    bool start()
    {
        // The spy exists before start() so that a run ending at once is still counted. True means
        // only that a run finished; declined and failed runs count too.
        QSignalSpy finished(uploader.get(), &MeetingSyncUploader::runFinished);
        uploader->start(auth, server.baseUrl());
        return QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs);
    }

    // Returns at once when the model is not busy, so it proves a run has ended only if asking for
    // one makes the model busy immediately. It needs a live model.
    bool settled()
    {
        return QTest::qWaitFor([&] { return !model->busy(); }, kWaitMs);
    }
};

} // namespace

class TestSyncSettings : public QObject
{
    Q_OBJECT

private slots:
    void statusText_data()
    {
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("expected");
        // The flags overlap on purpose to fix the precedence: syncing wins over an earlier
        // failure, and a failure shows even with nothing pending.
        QTest::newRow("a run uploads") << true << true << 3 << "Syncing";
        QTest::newRow("the last run failed") << false << true << 0 << "Last attempt failed";
        QTest::newRow("meetings wait") << false << false << 2 << "Waiting";
        QTest::newRow("nothing waits") << false << false << 0 << "Up to date";
    }

    void statusText()
    {
        QFETCH(bool, syncing);
        QFETCH(bool, failed);
        QFETCH(int, pending);
        QFETCH(QString, expected);
        QCOMPARE(SyncSettingsText::status(syncing, failed, pending), expected);
    }

    void statusBlockTexts()
    {
        using namespace SyncSettingsText;
        const QDateTime now(QDate(2025, 6, 2), QTime(9, 0), QTimeZone::utc());
        QCOMPARE(lastSynced(std::nullopt, now), QStringLiteral("Never"));
        // An invalid date counts as no date, just like an absent one.
        QCOMPARE(lastSynced(QDateTime(), now), QStringLiteral("Never"));
        QCOMPARE(lastSynced(now, now), QStringLiteral("now"));
        QCOMPARE(lastSynced(now.addSecs(-5), now), QStringLiteral("5 sec. ago"));
        // 190 seconds is 3.17 minutes. The later rows work the same way: 15 days is 2.14 weeks,
        // and 800 days is 2.19 years.
        QCOMPARE(lastSynced(now.addSecs(-3 * 60 - 10), now), QStringLiteral("3 min. ago"));
        QCOMPARE(lastSynced(now.addSecs(-2 * 3600), now), QStringLiteral("2 hr. ago"));
        QCOMPARE(lastSynced(now.addDays(-1), now), QStringLiteral("1 day ago"));
        QCOMPARE(lastSynced(now.addDays(-3), now), QStringLiteral("3 days ago"));
        QCOMPARE(lastSynced(now.addDays(-15), now), QStringLiteral("2 wk. ago"));
        QCOMPARE(lastSynced(now.addDays(-130), now), QStringLiteral("4 mo. ago"));
        QCOMPARE(lastSynced(now.addDays(-800), now), QStringLiteral("2 yr. ago"));
        // A time ahead of the clock, as after the clock was set back, reads as future instead of
        // being clamped to "now".
        QCOMPARE(lastSynced(now.addSecs(120), now), QStringLiteral("in 2 min."));
        QCOMPARE(waiting(0), QStringLiteral("Nothing"));
        QCOMPARE(waiting(1), QStringLiteral("1 meeting"));
        QCOMPARE(waiting(2), QStringLiteral("2 meetings"));
        // A failure without a sentence shows the general one.
        QCOMPARE(failureMessage(QStringLiteral("Couldn't reach the server.")),
                 QStringLiteral("Couldn't reach the server."));
        QCOMPARE(failureMessage(QString()), QStringLiteral("Something went wrong. Please try again."));
        // Whitespace alone counts as no sentence.
        QCOMPARE(failureMessage(QStringLiteral("  \n")), QStringLiteral("Something went wrong. Please try again."));
    }

    // "Up to date" only when nothing waits, nothing failed and no run is
    // uploading: a declined run, a failure or meetings recorded since the
    // last run each say so.
    void statusFollowsTheUploader_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("waiting");
        QTest::newRow("syncing") << "syncing"
                                 << "Syncing"
                                 << "3 meetings";
        QTest::newRow("waiting") << "waiting"
                                 << "Waiting"
                                 << "2 meetings";
        QTest::newRow("failed") << "failed"
                                << "Last attempt failed"
                                << "3 meetings";
        QTest::newRow("declined") << "declined"
                                  << "Waiting"
                                  << "3 meetings";
        QTest::newRow("synced") << "synced"
                                << "Up to date"
                                << "Nothing";
    }

    void statusFollowsTheUploader()
    {
        QFETCH(QString, situation);
        QFETCH(QString, expected);
        QFETCH(QString, waiting);
        Rig rig(true);
        rig.store(3);
        SyncSettingsModel &model = *rig.model;
        if (situation == "syncing") {
            // The delay holds the batch open long enough for the checks after the branches to see
            // the run in progress. The uploader is started directly because rig.start() would wait
            // for the run to end.
            rig.backend.sync().setBatchDelay(std::chrono::milliseconds(3'000));
            rig.uploader->start(rig.auth, rig.server.baseUrl());
            QTRY_COMPARE_WITH_TIMEOUT(rig.uploader->pendingCount(), 3, kWaitMs);
            QVERIFY(model.busy());
        } else if (situation == "waiting") {
            rig.store(1);
            QVERIFY(rig.start());
            // The first run synced meeting 0, so of the three now listed two are pending. The
            // count is awaited after appear(), since changing the list notifies nobody.
            rig.store(3);
            model.appear();
            QTRY_COMPARE(rig.uploader->pendingCount(), 2);
        } else if (situation == "failed") {
            rig.backend.sync().failBatches(500);
            QVERIFY(rig.start());
            QCOMPARE(model.failureMessage(),
                     QStringLiteral("Our servers are having trouble. Please try again in a moment."));
        } else if (situation == "declined") {
            // Not started yet: the run asked for is declined at once.
            model.appear();
            QTRY_COMPARE(rig.uploader->pendingCount(), 3);
            model.syncNow();
            QVERIFY(rig.settled());
            // No batch reached the backend, and the checks below expect no failure either: a
            // declined run leaves the meetings waiting.
            QVERIFY(rig.backend.sync().batches().isEmpty());
        } else {
            QVERIFY(rig.start());
            QCOMPARE(model.lastSyncedText(), QStringLiteral("now"));
        }
        QCOMPARE(model.statusText(), expected);
        QCOMPARE(model.waitingText(), waiting);
        QCOMPARE(model.hasFailure(), situation == "failed");
        // Lets the delayed run of the "syncing" case end before the rig is torn down.
        QVERIFY(rig.settled());
    }

    // Turning the switch on asks for one run, which reaches the backend;
    // off asks for none; off and on again for another. The switch writes
    // the setting and nothing else.
    void theSwitchAsksForARun()
    {
        Rig rig(false);
        rig.store(2);
        SyncSettingsModel &model = *rig.model;
        QVERIFY(!model.syncEnabled());
        QVERIFY(rig.start()); // declined: sync is off
        QVERIFY(rig.backend.sync().batches().isEmpty());

        // Created after start() so that the declined run above is not counted.
        QSignalSpy finished(rig.uploader.get(), &MeetingSyncUploader::runFinished);
        model.setSyncEnabled(true);
        QVERIFY(rig.defaults.boolValue(kEnabledKey));
        QVERIFY(model.syncEnabled());
        // Checked without waiting: the model must be busy as soon as the switch turns, which the
        // settled() calls here rely on.
        QVERIFY(model.busy());
        QVERIFY(rig.settled());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(rig.backend.sync().batches().size(), 1);
        QCOMPARE(rig.backend.sync().meetings().size(), 2);
        QCOMPARE(model.statusText(), QStringLiteral("Up to date"));

        model.setSyncEnabled(false);
        QVERIFY(!rig.defaults.boolValue(kEnabledKey));
        // Gives an unwanted run time to show up, since its absence cannot be awaited.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);

        // One new meeting gives the second run something to upload: a second batch, and three
        // meetings at the backend.
        rig.store(3);
        model.setSyncEnabled(true);
        QVERIFY(rig.settled());
        QCOMPARE(finished.count(), 2);
        QCOMPARE(rig.backend.sync().batches().size(), 2);
        QCOMPARE(rig.backend.sync().meetings().size(), 3);

        // Written elsewhere (another window's pane): this one follows and asks too.
        rig.defaults.set(kEnabledKey, false);
        QVERIFY(!model.syncEnabled());
        rig.defaults.set(kEnabledKey, true);
        QVERIFY(rig.settled());
        // A run finishes and is counted although all three meetings were already synced.
        QCOMPARE(finished.count(), 3);
    }

    // A run asked for goes on when the pane goes; a stored failure without a
    // sentence shows the general one, and "Try again" with sync off keeps it.
    void aStoredFailureWithoutASentence()
    {
        Rig rig(false);
        QDir().mkpath(rig.syncDir());
        QVERIFY(platform::Folders::writePrivateFile(
            rig.syncDir() + QStringLiteral("/sync-state.json"),
            R"({"syncedHashes": {}, "lastError": {"message": "", "at": "2025-06-02T08:00:00Z"}})"));
        // The constructor's uploader was made before the state file existed; this one starts from
        // it.
        rig.make();
        SyncSettingsModel &model = *rig.model;
        QVERIFY(model.hasFailure());
        QCOMPARE(model.failureMessage(), QStringLiteral("Something went wrong. Please try again."));
        QCOMPARE(model.statusText(), QStringLiteral("Last attempt failed"));
        QCOMPARE(model.lastSyncedText(), QStringLiteral("Never"));
        model.syncNow();
        QVERIFY(rig.settled());
        QVERIFY(model.hasFailure());

        // The pane goes while its run is awaited: the run finishes regardless.
        rig.defaults.set(kEnabledKey, true);
        // The change of the key asks for a run of its own, so let it end before starting the
        // uploader.
        QVERIFY(rig.settled());
        rig.store(1);
        QVERIFY(rig.start());
        rig.store(2);
        // Keeps the upload under way while the model is destroyed. The spy comes after start(), so
        // the one run it counts is the one syncNow() asks for.
        rig.backend.sync().setBatchDelay(std::chrono::milliseconds(300));
        QSignalSpy finished(rig.uploader.get(), &MeetingSyncUploader::runFinished);
        rig.model->syncNow();
        rig.model.reset();
        // Waits on the uploader's signal because settled() would need the model that is now gone.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
        QVERIFY(finished.first().first().toBool());
        // A successful run leaves no trace of the failure loaded from the state file.
        QVERIFY(!rig.uploader->lastError());
    }
};

// No window is needed, but the waits above need the event loop of the core application this
// creates.
QTEST_GUILESS_MAIN(TestSyncSettings)
#include "tst_syncsettings.moc"
