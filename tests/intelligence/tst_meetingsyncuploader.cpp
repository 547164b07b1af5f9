/*
 * Runs MeetingSyncUploader against a development backend in the same process and checks what is
 * sent, in which order, and what is remembered between runs. Each test builds its own Fixture,
 * arranges meetings and backend failures, triggers a run by start, syncNow or a clock tick, then
 * compares the requests the backend recorded with the uploader's state. Meetings travel in batches
 * and are remembered by hash, while decisions wait in a queue of their own that the uploader owns.
 * Replacing the uploader over the same folder stands for a restart of the program.
 */
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Clock.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/SyncRoutes.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/Resummarize.h"
#include "intelligence/ScriptedLanguageModel.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "recorder/MeetingDate.h"
#include "support/TestFiles.h"
#include "SyncFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace ph;
using namespace ph::intelligence;
using namespace ph::intelligence::test;
using recorder::OrvoCommitmentVerdict;
using recorder::uuidText;

namespace {

// The upper limit for a single wait, not a delay: a wait ends as soon as its condition holds.
constexpr int kWaitMs = 20'000;

// The development backend, a signed-in session, sync switched on, a manual
// clock and an uploader whose state lives in a temporary folder.
struct Fixture
{
    // The order of the members matters: backend needs the server, and auth needs the keychain and
    // the defaults. The uploader is declared after the clock, defaults and meetings it uses, so it
    // is destroyed before them.
    QTemporaryDir dir;
    devserver::DevServer server;
    devserver::Backend backend {server};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    AuthManager auth {AuthManager::defaultService(), *keychain, defaults};
    ManualClock clock {QDateTime(QDate(2025, 6, 2), QTime(9, 0), QTimeZone::utc())};
    QList<OrvoMeeting> meetings;
    std::unique_ptr<MeetingSyncUploader> uploader;
    QList<int> pendingCounts; // every value pendingCount took

    // Setup failures end the program with qFatal, because a QVERIFY here would only leave the
    // constructor and let the test go on with half a fixture.
    Fixture()
    {
        if (!server.listen())
            qFatal("the development backend could not listen");
        const auto tokens = backend.issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool stored = false;
        // The session is stored asynchronously, so the constructor waits for the callback;
        // otherwise a test could start the uploader before anybody is signed in.
        auth.saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                              [&](const APIResult<void> &) { stored = true; });
        if (!QTest::qWaitFor([&] { return stored; }, kWaitMs))
            qFatal("the session was not stored");
        defaults.set(QString::fromLatin1(kMeetingSyncEnabledKey), true);
        makeUploader();
    }

    devserver::SyncRoutes &sync() { return backend.sync(); }
    QString syncDir() const { return dir.filePath(QStringLiteral("Sync")); }

    void makeUploader()
    {
        // The old uploader goes first, so that two of them never work on the same state folder at
        // once.
        uploader.reset();
        MeetingSyncUploader::Dependencies dependencies;
        dependencies.stateDirectory = syncDir();
        dependencies.clock = &clock;
        dependencies.defaults = &defaults;
        // The list is read at call time and returned as a copy, so a test can change meetings
        // between runs without telling the uploader.
        dependencies.meetings = [this] {
            return meetings;
        };
        uploader = std::make_unique<MeetingSyncUploader>(dependencies);
        // The uploader is also the context object, so the connection ends with it. A replacement
        // adds to the same pendingCounts list, which is not cleared.
        QObject::connect(uploader.get(), &MeetingSyncUploader::pendingCountChanged, uploader.get(),
                         [this] { pendingCounts << uploader->pendingCount(); });
    }

    // Starts against the development backend and waits for the first run.
    bool start()
    {
        // The spy is in place before start, so even a run that finishes at once is seen. The
        // result is false for a failed run and also when no run finishes in time, which is why
        // tests expecting a failure go on to check what was recorded.
        QSignalSpy finished(uploader.get(), &MeetingSyncUploader::runFinished);
        uploader->start(auth, server.baseUrl());
        return QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs) && finished.first().first().toBool();
    }

    // Unlike start(), this tells the two failures apart: false is a run that failed, nullopt is a
    // run that did not finish in time.
    std::optional<bool> run()
    {
        std::optional<bool> result;
        uploader->syncNow([&](bool ok) { result = ok; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs))
            return std::nullopt;
        return result;
    }

    // Meetings 0..count-1, stored newest first as the store lists them.
    void storeMeetings(int count)
    {
        meetings.clear();
        // Counting down puts the newest first: a count of 3 stores meetings 2, 1, 0, so last() is
        // the earliest. The uploader has to reverse this order itself.
        for (int i = count - 1; i >= 0; --i)
            meetings.append(syncMeeting(i));
    }

    // Builds the meeting anew from its index, which works because the same index gives the same id
    // each time.
    QString idOf(int index) const { return uuidText(syncMeeting(index).id); }
    // The upper end is left out: idsOf(40, 45) gives the five ids 40 to 44, earliest first, the
    // order expected in a batch.
    QStringList idsOf(int from, int to) const
    {
        QStringList ids;
        for (int i = from; i < to; ++i)
            ids << idOf(i);
        return ids;
    }
};

} // namespace

// Every test function makes its own Fixture, so no backend rule, stored state or clock setting
// carries over from one test or data row to the next.
class MeetingSyncUploaderTest : public QObject
{
    Q_OBJECT

private slots:
    // 45 meetings: three requests of 20, 20 and 5, earliest-started first.
    void batchesOfTwentyEarliestFirst()
    {
        Fixture f;
        f.storeMeetings(45);
        QVERIFY(f.start());
        QCOMPARE(f.sync().batches().size(), 3);
        QCOMPARE(f.sync().batchIds(0), f.idsOf(0, 20));
        QCOMPARE(f.sync().batchIds(1), f.idsOf(20, 40));
        QCOMPARE(f.sync().batchIds(2), f.idsOf(40, 45));
        // The count falls after each answered batch, not once at the end: 45 - 20 = 25, 25 - 20 =
        // 5, 5 - 5 = 0.
        QCOMPARE(f.pendingCounts, (QList<int> {45, 25, 5, 0}));
        // Exact equality works because the manual clock stands still until a test moves it.
        QCOMPARE(f.uploader->lastSuccessAt(), f.clock.now());
        QVERIFY(f.uploader->lastError() == std::nullopt);
        QCOMPARE(f.uploader->state().syncedHashes.size(), 45);
        QCOMPARE(f.sync().meetings().size(), 45);

        // Nothing pending: no request, and the last success stays.
        const QDateTime success = f.uploader->lastSuccessAt();
        // Moving the clock makes a wrongly renewed success time visible; with the clock standing
        // still, old and new would be equal.
        f.clock.setNow(f.clock.now().addSecs(60));
        QCOMPARE(f.run(), std::optional<bool>(true));
        QCOMPARE(f.sync().batches().size(), 3);
        QCOMPARE(f.uploader->lastSuccessAt(), success);
    }

    // The second of three batches fails: the first 20 stay recorded, the
    // next run begins with the 21st meeting.
    void failedBatch()
    {
        Fixture f;
        f.storeMeetings(45);
        // With these arguments the first batch is taken, the second is answered with 503, and
        // later ones are taken again.
        f.sync().failBatches(503, 1, 1);
        QVERIFY(!f.start());
        // The refused request is counted too, and the third batch is never tried: a failed batch
        // ends the run.
        QCOMPARE(f.sync().batches().size(), 2);
        QCOMPARE(f.uploader->state().syncedHashes.size(), 20);
        QCOMPARE(f.uploader->pendingCount(), 25);
        QCOMPARE(f.uploader->lastErrorMessage(), APIError::httpError(503, {}).description());
        QCOMPARE(f.uploader->lastError()->at, f.clock.now());
        const QDateTime firstSuccess = f.uploader->lastSuccessAt();
        // One delivered batch is enough to set the success time, even though the run as a whole
        // failed.
        QVERIFY(firstSuccess.isValid());

        QCOMPARE(f.run(), std::optional<bool>(true));
        // Two requests from the failed run and two from this one. Index 2 is therefore the retry,
        // which carries the same 20 meetings as the refused batch.
        QCOMPARE(f.sync().batches().size(), 4);
        QCOMPARE(f.sync().batchIds(2), f.idsOf(20, 40));
        QCOMPARE(f.sync().batchIds(3), f.idsOf(40, 45));
        QCOMPARE(f.uploader->lastErrorMessage(), QString());
        QCOMPARE(f.uploader->pendingCount(), 0);
    }

    // A reply without "results" fails the batch with the decoding sentence.
    void replyWithoutResults()
    {
        Fixture f;
        f.storeMeetings(2);
        f.sync().setReplyWithoutResults(true);
        QVERIFY(!f.start());
        QCOMPARE(f.uploader->lastErrorMessage(), APIError::decodingError({}).description());
        // Without results nothing says which meetings were taken, so none is recorded and both
        // stay pending.
        QVERIFY(f.uploader->state().syncedHashes.isEmpty());
        QCOMPARE(f.uploader->pendingCount(), 2);
    }

    // Two ways for the backend not to take a meeting; the test runs once for each row.
    void refusedMeeting_data()
    {
        QTest::addColumn<bool>("omitted");
        QTest::addColumn<QString>("named");
        QTest::newRow("reported with a failure status") << false << QStringLiteral("(rejected)");
        QTest::newRow("missing from the results") << true << QStringLiteral("(no result)");
    }

    // A meeting the backend did not take stays pending and is named.
    void refusedMeeting()
    {
        QFETCH(bool, omitted);
        QFETCH(QString, named);
        Fixture f;
        f.storeMeetings(3);
        const QString refused = f.idOf(1);
        if (omitted)
            f.sync().omitMeeting(refused);
        else
            f.sync().rejectMeeting(refused);
        QVERIFY(!f.start());
        QVERIFY(!f.uploader->state().syncedHashes.contains(refused));
        // One refusal does not spoil its batch: of three meetings, the other two are recorded and
        // one is left pending.
        QCOMPARE(f.uploader->state().syncedHashes.size(), 2);
        QCOMPARE(f.uploader->pendingCount(), 1);
        // The message names the meeting by the first eight characters of its id, followed by the
        // reason.
        QVERIFY2(f.uploader->lastErrorMessage().contains(refused.left(8) + QStringLiteral("] ") + named),
                 qPrintable(f.uploader->lastErrorMessage()));
        QVERIFY(f.uploader->lastSuccessAt().isValid());

        // Taken at the next run: only that meeting goes, and the error clears.
        f.sync().clearMeetingRules();
        QCOMPARE(f.run(), std::optional<bool>(true));
        // Batches are numbered from the start of the test, so index 1 is the first request of the
        // second run.
        QCOMPARE(f.sync().batchIds(1), QStringList {refused});
        QCOMPARE(f.uploader->lastErrorMessage(), QString());
        QCOMPARE(f.uploader->pendingCount(), 0);
    }

    // A meeting whose payload cannot be encoded (the earliest, so it would
    // lead every batch) is left out, named once, and the others go.
    void unencodableMeeting()
    {
        Fixture f;
        f.storeMeetings(3);
        OrvoMeeting &broken = f.meetings.last(); // meeting 0, the earliest
        // A high surrogate without its partner is not valid Unicode text and has no UTF-8 form, so
        // the payload cannot be written as JSON. The reference changes the stored meeting in
        // place.
        broken.lines[0].text = QStringLiteral("broken ") + QChar(0xD800);
        // A meeting left out does not fail the run, nor does it count as pending below, as sending
        // it again could not succeed while its text is unchanged.
        QVERIFY(f.start());
        QCOMPARE(f.sync().batchIds(0), f.idsOf(1, 3));
        QCOMPARE(f.uploader->pendingCount(), 0);
        const QString message = f.uploader->lastErrorMessage();
        QVERIFY2(message.contains(f.idOf(0).left(8)) && message.contains(u"left out"), qPrintable(message));

        // Not reported again: the next delivery clears it.
        f.meetings.prepend(syncMeeting(7));
        QCOMPARE(f.run(), std::optional<bool>(true));
        QCOMPARE(f.sync().batchIds(1), QStringList {f.idOf(7)});
        QCOMPARE(f.uploader->lastErrorMessage(), QString());
        // Being left out is not the same as being delivered: no hash is stored for the meeting.
        QVERIFY(!f.uploader->state().syncedHashes.contains(f.idOf(0)));
    }

    // A delivered meeting whose summary is rewritten is sent again, under
    // its id, with the new summary.
    void resummarisedMeetingIsSentAgain()
    {
        Fixture f;
        recorder::OrvoHistoryStore store(f.dir.filePath(QStringLiteral("Meetings")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(store.save(syncMeeting(i, 8)));
        // The fixture's uploader reads its own list, so it is replaced by one that reads the
        // history store, where the rewritten summary will be saved. The state folder stays the
        // same.
        f.uploader.reset();
        MeetingSyncUploader::Dependencies dependencies;
        dependencies.stateDirectory = f.syncDir();
        dependencies.clock = &f.clock;
        dependencies.defaults = &f.defaults;
        dependencies.meetings = [&store] {
            return store.meetings();
        };
        f.uploader = std::make_unique<MeetingSyncUploader>(dependencies);
        QVERIFY(f.start());
        QCOMPARE(f.sync().batches().size(), 1);

        auto model = std::make_unique<ScriptedLanguageModel>();
        // With the model unavailable, the rewriting does not depend on a model server running on
        // the computer.
        model->setAvailability(ModelAvailability::notAvailable(ModelAvailability::Reason::Other));
        MeetingSummarizer summarizer(std::move(model));
        OrvoResummarizer resummarizer(store, summarizer);
        std::optional<ResummarizeOutcome> outcome;
        resummarizer.regenerate(*store.meeting(syncMeeting(1).id), ResummarizeScope::All, false,
                                [&](const ResummarizeOutcome &result) { outcome = result; });
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
        QCOMPARE(outcome->kind, ResummarizeOutcome::Kind::Rewritten);

        QCOMPARE(f.run(), std::optional<bool>(true));
        // Only the rewritten meeting goes. The other two still match their stored hashes, while
        // the new summary changes the content behind this one's.
        QCOMPARE(f.sync().batchIds(1), QStringList {f.idOf(1)});
        const Json sent = f.sync().meetings().value(f.idOf(1));
        QCOMPARE(QString::fromStdString(sent["summary"]["headline"].get<std::string>()), outcome->summary->headline);
    }

    // Sync off: nothing is sent, each tick sets the count to 0, and a
    // recount still says what would be sent. Switched on, the next tick
    // sends.
    void syncOffAndTicks()
    {
        Fixture f;
        // The fixture switches sync on, so it is switched off again before the first run.
        f.defaults.set(QString::fromLatin1(kMeetingSyncEnabledKey), false);
        f.storeMeetings(4);
        QVERIFY(!f.start());
        QCOMPARE(f.uploader->pendingCount(), 0);
        QSignalSpy pending(f.uploader.get(), &MeetingSyncUploader::pendingCountChanged);
        // The recount finishes later, hence the wait. It ignores the switch and finds 4, which the
        // next tick sets back to 0.
        f.uploader->refreshPendingCount();
        QVERIFY(QTest::qWaitFor([&] { return f.uploader->pendingCount() == 4; }, kWaitMs));

        QSignalSpy runs(f.uploader.get(), &MeetingSyncUploader::runFinished);
        f.clock.advance(MeetingSyncUploader::kInterval);
        // No wait is needed: with sync off, the run has already finished when advance returns.
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().first().toBool(), false);
        QCOMPARE(f.uploader->pendingCount(), 0);
        QVERIFY(f.sync().batches().isEmpty());
        QVERIFY(!QFile::exists(f.uploader->stateFilePath()));

        f.defaults.set(QString::fromLatin1(kMeetingSyncEnabledKey), true);
        // Switching sync on starts nothing by itself. One second before the interval is over there
        // is still just the earlier run; the last second brings the tick.
        f.clock.advance(MeetingSyncUploader::kInterval - std::chrono::seconds(1));
        QCOMPARE(runs.size(), 1);
        f.clock.advance(std::chrono::seconds(1));
        // This run talks to the backend, so its end has to be waited for, unlike the one with sync
        // off.
        QVERIFY(QTest::qWaitFor([&] { return runs.size() == 2; }, kWaitMs));
        QCOMPARE(runs.last().first().toBool(), true);
        QCOMPARE(f.sync().batchIds(0), f.idsOf(0, 4));

        // Each tick runs again; a new meeting goes at the next one.
        f.meetings.append(syncMeeting(9));
        f.clock.advance(MeetingSyncUploader::kInterval);
        QVERIFY(QTest::qWaitFor([&] { return runs.size() == 3; }, kWaitMs));
        QCOMPARE(f.sync().batchIds(1), QStringList {f.idOf(9)});
    }

    // What a run stores reads back in the next uploader.
    void stateFileRoundTrip()
    {
        Fixture f;
        f.storeMeetings(3);
        // Refusing one of three meetings puts all three kinds of state into the file at once: two
        // hashes, a success time and an error.
        f.sync().rejectMeeting(f.idOf(2));
        QVERIFY(!f.start());
        const Json file = Json::parse(ph::test::readAll(f.uploader->stateFilePath()).toStdString());
        QCOMPARE(file["syncedHashes"].size(), size_t(2));
        QCOMPARE(QString::fromStdString(file["lastSuccessAt"].get<std::string>()),
                 QStringLiteral("2025-06-02T09:00:00Z"));
        QVERIFY(file["lastError"].contains("message"));
        // Octal 0600: only the owner may read and write the file.
        QCOMPARE(ph::test::fileMode(f.uploader->stateFilePath()), 0600);

        // A copy taken before the uploader is replaced; the new one can only match it by reading
        // the file.
        const MeetingSyncState before = f.uploader->state();
        f.makeUploader();
        QCOMPARE(f.uploader->state(), before);
        QCOMPARE(f.uploader->lastSuccessAt(), f.clock.now());
        QCOMPARE(f.uploader->lastErrorMessage(), before.lastError->message);
        f.uploader->refreshPendingCount();
        // The pending count is worked out anew from the hashes: three meetings less two recorded
        // ones leaves 1.
        QVERIFY(QTest::qWaitFor([&] { return f.uploader->pendingCount() == 1; }, kWaitMs));
    }

    // The first four rows do not read and the last two do. One bad or absent part discards the
    // whole file: in "no hashes" the time is well formed, yet no success is expected. Both
    // meetings are pending in every row, as no row holds a hash for them.
    void unreadableStateFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("pending");
        QTest::addColumn<bool>("hasSuccess");
        QTest::newRow("not JSON") << QByteArray("{\"syncedHashes\":") << 2 << false;
        QTest::newRow("no hashes") << QByteArray(R"({"lastSuccessAt":"2025-01-01T10:00:00Z"})") << 2 << false;
        QTest::newRow("fractional seconds")
            << QByteArray(R"({"syncedHashes":{},"lastSuccessAt":"2025-01-01T10:00:00.500Z"})") << 2 << false;
        QTest::newRow("an error without a time")
            << QByteArray(R"({"syncedHashes":{},"lastError":{"message":"x"}})") << 2 << false;
        QTest::newRow("only hashes") << QByteArray(R"({"syncedHashes":{"X":"y"}})") << 2 << false;
        QTest::newRow("a time") << QByteArray(R"({"syncedHashes":{},"lastSuccessAt":"2025-01-01T10:00:00Z"})") << 2
                                << true;
    }

    // A state file that does not read counts as empty: everything is
    // pending, and the first save replaces it.
    void unreadableStateFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, pending);
        QFETCH(bool, hasSuccess);
        Fixture f;
        f.storeMeetings(2);
        ph::test::writeAll(f.uploader->stateFilePath(), contents);
        // State is read when an uploader is made, so a new one is needed after the file has been
        // written.
        f.makeUploader();
        QVERIFY(f.uploader->lastError() == std::nullopt);
        QCOMPARE(f.uploader->lastSuccessAt().isValid(), hasSuccess);
        f.uploader->refreshPendingCount();
        QVERIFY(QTest::qWaitFor([&] { return f.uploader->pendingCount() == pending; }, kWaitMs));
        QVERIFY(f.start());
        const Json file = Json::parse(ph::test::readAll(f.uploader->stateFilePath()).toStdString());
        // Hashes of unknown meetings survive a save: the row with "X" ends with that entry plus
        // the two delivered meetings, 3 in all. The other rows end with 2.
        QCOMPARE(file["syncedHashes"].size(), size_t(hasSuccess ? 2 : contents.contains("\"X\"") ? 3 : 2));
    }

    // One at a time, in the order they were made: a decision leaves only
    // once the one before it was answered.
    void decisionsInOrder()
    {
        Fixture f;
        // There are no meetings to send; the run is there to connect the uploader, and with it the
        // decision queue, to the backend.
        QVERIFY(f.start());
        // The slow answer leaves time for a second decision to overtake the first if the queue did
        // not wait for replies.
        f.sync().setDecisionDelay(std::chrono::milliseconds(300));
        QList<int> queuedAtArrival;
        QObject::connect(&f.server, &devserver::DevServer::requestReceived, &f.server,
                         [&](const devserver::Request &request) {
                             if (request.path == u"/api/meetings/decisions/")
                                 queuedAtArrival << f.uploader->decisions().pendingCount();
                         });
        const QUuid meeting = syncMeeting(1).id;
        MeetingDecisionQueue &queue = f.uploader->decisions();
        queue.postCommitment(meeting, QStringLiteral("Send the deck"), OrvoCommitmentVerdict::Accept);
        queue.postCommitment(meeting, QStringLiteral("Send the deck"), OrvoCommitmentVerdict::Undo);
        queue.postPerson(meeting, QStringLiteral("S1"), QStringLiteral(" Dana "));
        QVERIFY(QTest::qWaitFor([&] { return f.sync().acceptedDecisions().size() == 3; }, kWaitMs));
        QStringList verdicts;
        for (const Json &decision : f.sync().acceptedDecisions())
            verdicts << QString::fromStdString(decision["verdict"].get<std::string>());
        QCOMPARE(verdicts, (QStringList {"accept", "undo", "correct"}));
        // A decision counts as pending until it has been answered, so the first arrives with
        // itself and two others in the queue: 3, then 2, then 1.
        QCOMPARE(queuedAtArrival, (QList<int> {3, 2, 1}));
        // The backend accepts the last decision before its reply gets back to the queue, so the
        // empty queue needs a wait of its own.
        QVERIFY(QTest::qWaitFor([&] { return queue.pendingCount() == 0; }, kWaitMs));
        // An emptied queue leaves a file holding an empty array; it does not remove the file.
        QVERIFY(Json::parse(ph::test::readAll(queue.filePath()).toStdString()) == Json::array());
    }

    // Made offline, the decisions wait in the Sync folder and arrive, in
    // order, at the next upload run, even after a restart.
    void decisionsMadeOffline()
    {
        Fixture f;
        // A backend that is not there.
        QUrl offline = f.server.baseUrl();
        {
            // Listening yields a real address, and leaving the block closes the server, so
            // connections to that address fail.
            devserver::DevServer gone;
            QVERIFY(gone.listen());
            offline = gone.baseUrl();
        }
        QSignalSpy runs(f.uploader.get(), &MeetingSyncUploader::runFinished);
        // Called directly because f.start() would use the address of the running backend.
        f.uploader->start(f.auth, offline);
        const QUuid meeting = syncMeeting(2).id;
        f.uploader->decisions().postCommitment(meeting, QStringLiteral("Book a call"), OrvoCommitmentVerdict::Accept);
        f.uploader->decisions().postCommitment(meeting, QStringLiteral("Book a call"), OrvoCommitmentVerdict::Complete);
        // Waits until the failed attempt is over; only then does a count of 2 show that failure
        // kept both decisions.
        QVERIFY(QTest::qWaitFor([&] { return !f.uploader->decisions().isSending(); }, kWaitMs));
        QCOMPARE(f.uploader->decisions().pendingCount(), 2);
        QCOMPARE(Json::parse(ph::test::readAll(f.uploader->decisions().filePath()).toStdString()).size(), size_t(2));

        f.makeUploader();
        // Checked before start, so the two decisions can only have come from the file.
        QCOMPARE(f.uploader->decisions().pendingCount(), 2);
        QVERIFY(f.start());
        QVERIFY(QTest::qWaitFor([&] { return f.sync().acceptedDecisions().size() == 2; }, kWaitMs));
        QCOMPARE(QString::fromStdString(f.sync().acceptedDecisions()[0]["verdict"].get<std::string>()),
                 QStringLiteral("accept"));
        QCOMPARE(QString::fromStdString(f.sync().acceptedDecisions()[1]["verdict"].get<std::string>()),
                 QStringLiteral("complete"));
    }

    void refusedDecision_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("400 is final") << 400 << false;
        QTest::newRow("404 is final") << 404 << false;
        QTest::newRow("408 is kept") << 408 << true;
        QTest::newRow("429 is kept") << 429 << true;
        QTest::newRow("500 is kept") << 500 << true;
        QTest::newRow("503 is kept") << 503 << true;
    }

    // Only a client error other than 401, 408 and 429 drops a decision; any
    // other failure keeps it, and those after it, for the next run.
    void refusedDecision()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        Fixture f;
        QVERIFY(f.start());
        // The rule hits one request only: the first decision gets the status, and whatever is sent
        // next is accepted.
        f.sync().failDecisions(status);
        const QUuid meeting = syncMeeting(3).id;
        f.uploader->decisions().postCommitment(meeting, QStringLiteral("a"), OrvoCommitmentVerdict::Accept);
        f.uploader->decisions().postCommitment(meeting, QStringLiteral("b"), OrvoCommitmentVerdict::Dismiss);
        // decisions() counts every arrival, refused ones included. A kept decision blocks the
        // queue, so one request arrives; a dropped one makes way for the next, so two arrive.
        QVERIFY(QTest::qWaitFor([&] { return f.sync().decisions().size() == (kept ? 1 : 2); }, kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return !f.uploader->decisions().isSending(); }, kWaitMs));
        QCOMPARE(f.uploader->decisions().pendingCount(), kept ? 2 : 0);
        QCOMPARE(f.sync().acceptedDecisions().size(), kept ? 0 : 1);

        // An upload run also restarts the queue, even with no meeting to send. After a kept
        // failure it delivers "a" and then "b"; after a final one only "b" was ever accepted.
        QCOMPARE(f.run(), std::optional<bool>(true));
        QVERIFY(QTest::qWaitFor([&] { return f.uploader->decisions().pendingCount() == 0; }, kWaitMs));
        QStringList refs;
        for (const Json &decision : f.sync().acceptedDecisions())
            refs << QString::fromStdString(decision["ref"].get<std::string>());
        QCOMPARE(refs, kept ? (QStringList {"a", "b"}) : QStringList {"b"});
    }

    // With sync off a decision is not kept, and switching sync on later
    // sends nothing of it.
    void decisionsWithSyncOff()
    {
        Fixture f;
        QVERIFY(f.start());
        f.defaults.set(QString::fromLatin1(kMeetingSyncEnabledKey), false);
        f.uploader->decisions().postPerson(syncMeeting(4).id, QStringLiteral("S1"), QStringLiteral("Lee"));
        // Read right after the call: the decision is turned away when it is made, not sorted out
        // at the next run.
        QCOMPARE(f.uploader->decisions().pendingCount(), 0);
        f.defaults.set(QString::fromLatin1(kMeetingSyncEnabledKey), true);
        QCOMPARE(f.run(), std::optional<bool>(true));
        // That nothing arrives cannot be waited for as a condition, so a fixed pause gives a stray
        // request time to show up.
        QTest::qWait(200);
        QVERIFY(f.sync().decisions().isEmpty());
    }
};

// Runs the tests with an event loop but without a GUI. The moc file has to be included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(MeetingSyncUploaderTest)
#include "tst_meetingsyncuploader.moc"
