// The work-memory coordinator on a manual clock with in-memory windows: its
// capture status and pause, attaching and detaching, and the capture
// pipeline from reading to the stored record, deletions included.

#include "CoordinatorFixture.h"

#include "platform/x11/ActiveWindow.h"
#include "support/LogRecorder.h"
#include "workmemory/WorkMemoryCapturePipeline.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryFrontApplication.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

using namespace ph;
using namespace ph::workmemory;
using namespace std::chrono_literals;

namespace {

using Reading = WorkMemoryAXReader::Reading;

Reading reading(const QString &text, qint64 nodes, std::optional<QString> title = QStringLiteral("Notes"),
                bool webArea = false, std::optional<QString> url = std::nullopt)
{
    Reading r;
    if (!text.isEmpty())
        r.nodes.append(CapturedNode {QStringLiteral("AXTextArea"), std::nullopt, text});
    r.stats = WalkStats {nodes, text.size(), webArea};
    r.windowTitle = std::move(title);
    r.url = std::move(url);
    return r;
}

Reading page(const QString &text, qint64 nodes, std::optional<QString> url = QStringLiteral("https://example.org/a"))
{
    return reading(text, nodes, QStringLiteral("A page"), true, std::move(url));
}

FrontApplication application(const QString &id, qint32 pid, const QString &name = QStringLiteral("Editor"))
{
    return FrontApplication {id, pid, quint32(pid) * 16, name, QStringLiteral("Notes")};
}

const FrontApplication kEditor = application(QStringLiteral("org.gnome.TextEditor"), 4100);
const FrontApplication kBrowser = application(QStringLiteral("firefox-esr"), 4200, QStringLiteral("Firefox"));
const FrontApplication kPasswords
    = application(QStringLiteral("org.keepassxc.KeePassXC"), 4300, QStringLiteral("KeePassXC"));

QString words(int count, const QString &extra = {})
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("word%1").arg(i));
    if (!extra.isEmpty())
        list.append(extra);
    return list.join(u' ');
}

// A coordinator with its doubles, switched on, trusted and attached.
struct Harness : ph::test::CoordinatorFixture
{
    explicit Harness(const DomainCategoryIndex *domains = nullptr)
    {
        services.domains = domains;
        services.settle = [](std::chrono::milliseconds) {
        };
        services.embed = [this](const WorkMemoryRecord &record) {
            {
                QMutexLocker locker(&embedLock);
                embedded.append(record.id);
            }
            embedStarted.release();
            if (embedGate)
                embedGate->acquire();
            embedDone.release();
            WorkMemoryVectorIndex::Row row;
            row.captureID = record.id;
            row.capturedAtMillis = captureMillis(record.capturedAt);
            row.vector.assign(WorkMemoryVectorIndex::kDimension, 0.0f);
            row.vector[0] = 1.0f;
            return QList<WorkMemoryVectorIndex::Row> {row};
        };
        front.setFront(kEditor);
        start();
        coordinator->attach();
    }
    // The embedding waits on members of this one.
    ~Harness() { stop(); }

    // Serves the readings in order on the capture thread, then nothing.
    void serve(QList<Reading> readings)
    {
        auto queue = std::make_shared<std::deque<Reading>>(readings.begin(), readings.end());
        auto lock = std::make_shared<QMutex>();
        windows.setReader([queue, lock](const FrontApplication &) -> std::optional<Reading> {
            QMutexLocker locker(lock.get());
            if (queue->empty())
                return std::nullopt;
            Reading next = queue->front();
            queue->pop_front();
            return next;
        });
    }

    void waitIdle()
    {
        while (coordinator->isCapturing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    // One attempt: the application comes to the front (a focus firing) or,
    // when it is there already, its window changes and goes still.
    void capture(const FrontApplication &app, QList<Reading> readings)
    {
        serve(std::move(readings));
        clock.advance(100ms); // after the last attempt ended
        if (!front.front() || front.front()->pid != app.pid)
            front.setFront(app);
        else
            windows.sendEvent();
        for (int i = 0; i < 10; ++i) {
            clock.advance(100ms);
            if (coordinator->isCapturing()) {
                waitIdle();
                return;
            }
        }
    }

    WorkMemoryCoordinator::DeleteResult remove(WorkMemoryCoordinator::DeleteRange range)
    {
        std::optional<WorkMemoryCoordinator::DeleteResult> result;
        coordinator->deleteRange(range, nullptr, [&](const auto &r) { result = r; });
        while (!result)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return *result;
    }

    QList<WorkMemoryRecord> stored() { return store->records(1000); }
    QStringList refusalTexts() const
    {
        QStringList texts;
        for (const WorkMemoryRefusal &refusal : coordinator->refusals())
            texts.prepend(refusal.explanation);
        return texts;
    }

    QMutex embedLock;
    QList<QUuid> embedded;
    QSemaphore embedStarted;
    QSemaphore embedDone;
    QSemaphore *embedGate = nullptr;
};

using Script = std::function<void(Harness &)>;

struct PipelineCase
{
    Script script;
    QStringList texts; // stored, newest first
    QList<qint64> represented; // per stored record
    QStringList refusals; // oldest first
    qint64 captured = 0;
    qint64 collapsed = 0;
    int reads = -1; // -1: not checked
};

} // namespace

Q_DECLARE_METATYPE(WorkMemoryCaptureState::Kind)

class TestWorkMemoryCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void captureStates_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<int>("forced"); // -1 none, 0 denied, 1 granted
        QTest::addColumn<WorkMemoryCaptureState::Kind>("kind");

        using Kind = WorkMemoryCaptureState::Kind;
        QTest::newRow("off before permission") << false << false << -1 << Kind::Off;
        QTest::newRow("off when trusted") << false << true << -1 << Kind::Off;
        QTest::newRow("needs permission") << true << false << -1 << Kind::NeedsPermission;
        QTest::newRow("running") << true << true << -1 << Kind::Running;
        QTest::newRow("the harness grants") << true << false << 1 << Kind::Running;
        QTest::newRow("the harness denies") << true << true << 0 << Kind::NeedsPermission;
    }
    void captureStates()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, trusted);
        QFETCH(int, forced);
        QFETCH(WorkMemoryCaptureState::Kind, kind);
        Harness h;
        h.defaults.set(QStringLiteral("workMemoryEnabled"), enabled);
        h.windows.setTrusted(trusted);
        if (forced >= 0)
            WorkMemoryCoordinator::setPermissionOverride([forced] { return std::optional<bool>(forced == 1); });
        const auto reset = qScopeGuard([] { WorkMemoryCoordinator::setPermissionOverride(nullptr); });
        QCOMPARE(h.coordinator->captureState().kind, kind);

        // Nothing is read unless running.
        h.capture(application(QStringLiteral("org.gnome.Calculator"), 4900), {reading(QStringLiteral("12"), 3)});
        QCOMPARE(h.windows.reads(), kind == WorkMemoryCaptureState::Kind::Running ? 1 : 0);
    }

    void fiveMinutePause()
    {
        Harness h;
        const QDateTime start = h.clock.now();
        h.coordinator->pauseCapture(WorkMemoryPause::Duration::FiveMinutes);
        QCOMPARE(h.coordinator->captureState(), WorkMemoryCaptureState::paused(start.addSecs(300)));
        QCOMPARE(h.coordinator->statusText(), QStringLiteral("Paused, back in 5 minutes"));
        const qint64 revision = h.coordinator->revision();
        h.clock.advance(299900ms);
        QVERIFY(h.coordinator->isPaused());
        QCOMPARE(h.coordinator->revision(), revision);
        // The first tick at the end clears it and may capture in the same tick.
        h.serve({reading(QStringLiteral("after the pause"), 4)});
        h.front.setFront(application(QStringLiteral("org.gnome.Calculator"), 4900));
        h.clock.advance(100ms);
        QCOMPARE(h.coordinator->captureState().kind, WorkMemoryCaptureState::Kind::Running);
        QCOMPARE(h.coordinator->revision(), revision + 1);
        QVERIFY(h.coordinator->isCapturing());
        h.waitIdle();
        QCOMPARE(h.coordinator->capturedThisSession(), 1);
    }

    void pauseUntilRelaunchThenOneHour()
    {
        Harness h;
        h.coordinator->pauseCapture(WorkMemoryPause::Duration::UntilRelaunch);
        h.clock.advance(std::chrono::hours(10));
        QCOMPARE(h.coordinator->captureState(), WorkMemoryCaptureState::paused(std::nullopt));
        QCOMPARE(h.coordinator->statusText(), QStringLiteral("Paused until you quit Parleyhound"));
        h.coordinator->pauseCapture(WorkMemoryPause::Duration::OneHour);
        QCOMPARE(h.coordinator->captureState(), WorkMemoryCaptureState::paused(h.clock.now().addSecs(3600)));
        h.coordinator->resumeCapture();
        QCOMPARE(h.coordinator->captureState().kind, WorkMemoryCaptureState::Kind::Running);
    }

    void attachTwiceChangesNothing()
    {
        Harness h; // attached once
        h.windows.sendEvent(); // the tick runs until the window is read
        const qint64 revision = h.coordinator->revision();
        const int timers = h.clock.activeTimerCount();
        QCOMPARE(timers, 1);
        h.coordinator->attach();
        QCOMPARE(h.coordinator->revision(), revision);
        QCOMPARE(h.clock.activeTimerCount(), timers);
        QCOMPARE(h.windows.observeCalls(), 1);
        // Re-activating the observed application does not observe it again.
        h.front.setFront(kEditor);
        QCOMPARE(h.windows.observeCalls(), 1);

        h.coordinator->detach();
        QCOMPARE(h.clock.activeTimerCount(), timers - 1);
        QCOMPARE(h.windows.observedPid(), 0);
        QCOMPARE(h.coordinator->revision(), revision + 1);
    }

    void attachStartsWithoutCapturing()
    {
        Harness h;
        h.serve({reading(QStringLiteral("hello"), 4)});
        h.clock.advance(5s);
        QCOMPARE(h.windows.reads(), 0);
        // The observed window's first change, then half a second of stillness.
        h.windows.sendEvent();
        h.clock.advance(400ms);
        QVERIFY(!h.coordinator->isCapturing());
        h.clock.advance(100ms);
        QVERIFY(h.coordinator->isCapturing());
        h.waitIdle();
        QCOMPARE(h.stored().value(0).trigger, QStringLiteral("quiet"));
    }

    // At rest nothing runs, however long: no tick and no question to the
    // desktop. The window manager's word that another application is in
    // front, a change of the observed window and a pause's end are served.
    void atRestNothingTicks()
    {
        platform::x11::MemoryActiveWindow desktop;
        desktop.addWindow({16, QStringLiteral("Notes"), QStringLiteral("notes"), QStringLiteral("Notes"), 4100});
        desktop.addWindow({32, QStringLiteral("Sums"), QStringLiteral("sums"), QStringLiteral("Sums"), 4200});
        desktop.setActive(16);
        DesktopFrontApplication front(desktop);
        ph::test::CoordinatorFixture f; // goes first
        f.services.front = &front;
        f.services.settle = [](std::chrono::milliseconds) {
        };
        f.windows.setReading(4100, reading(QStringLiteral("meeting notes"), 4));
        f.windows.setReading(4200, reading(QStringLiteral("12 + 30"), 4));
        f.start();
        f.coordinator->attach();
        const auto atRest = [&] {
            const int reads = desktop.activeReads();
            f.clock.advance(10min);
            QCOMPARE(desktop.activeReads(), reads);
            QCOMPARE(f.clock.activeTimerCount(), 0);
        };
        const auto capturesNext = [&](qint64 stored) {
            for (int i = 0; i < 10 && !f.coordinator->isCapturing(); ++i)
                f.clock.advance(100ms);
            while (f.coordinator->isCapturing())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            QCOMPARE(f.coordinator->capturedThisSession(), stored);
        };
        atRest();

        desktop.setActive(32);
        capturesNext(1);
        QCOMPARE(f.store->records(10).value(0).trigger, QStringLiteral("focus"));
        atRest();

        f.windows.setReading(4200, reading(QStringLiteral("the quarter closes on Friday"), 4));
        f.windows.sendEvent();
        capturesNext(2);
        atRest();

        // A pause with an end counts down and ends by itself.
        f.coordinator->pauseCapture(WorkMemoryPause::Duration::FiveMinutes);
        QCOMPARE(f.clock.activeTimerCount(), 1);
        f.clock.advance(301s);
        QCOMPARE(f.coordinator->captureState().kind, WorkMemoryCaptureState::Kind::Running);
        atRest();
    }

    void excludedApplicationIsNotObservedButRefusedOnFocus()
    {
        Harness h;
        h.front.setFront(kPasswords);
        QCOMPARE(h.windows.observedPid(), 0);
        h.clock.advance(100ms);
        QCOMPARE(h.windows.reads(), 0);
        QCOMPARE(h.coordinator->refusedThisSession(), 1);
        QCOMPARE(h.refusalTexts(), QStringList {ExclusionReason::passwordManager({}).explanation()});
    }

    void detachWithPendingRecordEmbedsIt()
    {
        Harness h;
        h.capture(application(QStringLiteral("org.gnome.Calculator"), 4900), {reading(QStringLiteral("first"), 4)});
        QCOMPARE(h.stored().size(), 1);
        QVERIFY(h.embedded.isEmpty()); // deferred until the next record
        h.coordinator->detach();
        QVERIFY(h.embedDone.tryAcquire(1, 10000));
        QCOMPARE(h.embedded, QList<QUuid> {h.stored().value(0).id});
        h.coordinator.reset(); // joins the embed thread
        QVERIFY(h.store->indexByteCount() > 0);
    }

    void pipeline_data()
    {
        QTest::addColumn<int>("index");
        for (qsizetype i = 0; i < pipelineCases().size(); ++i)
            QTest::newRow(pipelineCases()[i].first.toUtf8().constData()) << int(i);
    }
    void pipeline()
    {
        QFETCH(int, index);
        const PipelineCase &expected = pipelineCases()[index].second;
        Harness h;
        expected.script(h);
        const QList<WorkMemoryRecord> records = h.stored();
        QStringList texts;
        QList<qint64> represented;
        for (const WorkMemoryRecord &record : records) {
            texts.append(record.text);
            represented.append(record.representedCount.value_or(1));
        }
        QCOMPARE(texts, expected.texts);
        QCOMPARE(represented, expected.represented);
        QCOMPARE(h.refusalTexts(), expected.refusals);
        QCOMPARE(h.coordinator->capturedThisSession(), expected.captured);
        QCOMPARE(h.coordinator->collapsedThisSession(), expected.collapsed);
        QCOMPARE(h.coordinator->refusedThisSession(), expected.refusals.size());
        if (expected.reads >= 0)
            QCOMPARE(h.windows.reads(), expected.reads);
    }

    void domainListsMissing()
    {
        const DomainCategoryIndex empty;
        Harness h(&empty);
        h.capture(kBrowser, {page(QStringLiteral("news"), 40), page(QStringLiteral("news"), 40)});
        h.capture(kEditor, {reading(QStringLiteral("local notes"), 4)});
        QCOMPARE(h.refusalTexts(), QStringList {ExclusionReason::denylistUnavailable().explanation()});
        QCOMPARE(h.stored().size(), 1);
        QCOMPARE(h.stored().value(0).text, QStringLiteral("local notes"));
    }

    void deletionDuringAnAttemptKeepsNothingItRead()
    {
        Harness h;
        h.capture(kBrowser, {page(words(100), 120), page(words(100), 120)});
        QCOMPARE(h.stored().size(), 1);

        // The next read blocks until the deletion has run.
        QSemaphore reading, release;
        h.windows.setReader([&](const FrontApplication &) -> std::optional<Reading> {
            reading.release();
            release.acquire();
            return page(words(100, QStringLiteral("more")), 121);
        });
        h.clock.advance(100ms);
        h.windows.sendEvent();
        for (int i = 0; i < 10 && !h.coordinator->isCapturing(); ++i)
            h.clock.advance(100ms);
        QVERIFY(h.coordinator->isCapturing());
        reading.acquire();
        std::optional<WorkMemoryCoordinator::DeleteResult> result;
        h.coordinator->deleteRange(WorkMemoryCoordinator::DeleteRange::LastHour, nullptr,
                                   [&](const auto &r) { result = r; });
        release.release();
        h.waitIdle();
        while (!result)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QVERIFY(result->ok());
        QCOMPARE(result->value(), 1);
        QVERIFY(h.stored().isEmpty());

        // The next capture of the same window is a new record, not folded
        // into the deleted one.
        h.capture(kBrowser, {page(words(100, QStringLiteral("again")), 121)});
        QCOMPARE(h.stored().size(), 1);
        QCOMPARE(h.stored().value(0).representedCount.value_or(1), 1);
        QCOMPARE(h.coordinator->collapsedThisSession(), 0);
    }

    void everythingDuringAnEmbeddingLeavesNoFolder()
    {
        Harness h;
        QSemaphore gate;
        h.embedGate = &gate;
        h.capture(kEditor, {reading(QStringLiteral("first text"), 4)});
        h.coordinator->scheduleEmbedding();
        // The embedder holds the record while everything is deleted.
        QVERIFY(h.embedStarted.tryAcquire(1, 10000));
        QVERIFY(h.remove(WorkMemoryCoordinator::DeleteRange::Everything).ok());
        gate.release();
        QVERIFY(h.embedDone.tryAcquire(1, 10000));
        h.embedGate = nullptr;
        // The embed thread is done once the coordinator is gone.
        h.coordinator.reset();
        QVERIFY(!QFileInfo::exists(h.store->root()));
    }

    void deletingOneRecordForgetsItAsTheFoldTarget()
    {
        Harness h;
        h.capture(kEditor, {reading(words(100), 120)});
        const QUuid id = h.stored().value(0).id;
        std::optional<WorkMemoryCoordinator::DeleteResult> result;
        h.coordinator->deleteRecord(id, nullptr, [&](const auto &r) { result = r; });
        while (!result)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCOMPARE(result->value(), 1);
        h.capture(kEditor, {reading(words(100, QStringLiteral("extra")), 121)});
        QCOMPARE(h.stored().size(), 1);
        QCOMPARE(h.stored().value(0).representedCount.value_or(1), 1);
        QCOMPARE(h.coordinator->collapsedThisSession(), 0);
        // Nothing was embedded for the deleted record.
        h.coordinator->detach();
        QVERIFY(h.embedDone.tryAcquire(1, 10000));
        QVERIFY(!h.embedded.contains(id));
    }

    void deleteRangesAtTheirBoundaries()
    {
        Harness h;
        // Captures at 61 and 60 minutes and 25 hours before the deletion.
        const QDateTime now = h.clock.now();
        for (const qint64 age : {3660, 3600, 90000}) {
            WorkMemoryRecord record;
            record.id = QUuid::createUuid();
            record.capturedAt = now.addSecs(-age);
            record.bundleId = QStringLiteral("org.gnome.TextEditor");
            record.text = QString::number(age);
            record.contentHash = sha256Hex(record.text);
            record.trigger = QStringLiteral("quiet");
            QVERIFY(h.store->write(record));
        }
        QCOMPARE(h.remove(WorkMemoryCoordinator::DeleteRange::LastHour).value(), 1);
        QCOMPARE(h.stored().size(), 2);
        QCOMPARE(h.remove(WorkMemoryCoordinator::DeleteRange::LastDay).value(), 1);
        QCOMPARE(h.stored().value(0).text, QStringLiteral("90000"));
    }

    void recentWindowsKeepsTheMostRecentlyUsed()
    {
        RecentWindows recent(512);
        for (int i = 0; i < 512; ++i)
            recent.put(QString::number(i), WalkStats {i, i, false});
        recent.put(QStringLiteral("0"), WalkStats {7, 7, false}); // used again
        recent.put(QStringLiteral("new"), WalkStats {1, 1, false});
        QCOMPARE(recent.size(), 512);
        QCOMPARE(recent.get(QStringLiteral("0"))->nodes, 7);
        QVERIFY(!recent.get(QStringLiteral("1")));
        QVERIFY(recent.get(QStringLiteral("new")));
    }

    void secretsInTextAndTitleAreRedacted()
    {
        Harness h;
        const QString key = QStringLiteral("AKIAIOSFODNN7EXAMPLE");
        h.capture(kEditor, {reading(QStringLiteral("key ") + key + QStringLiteral(" here"), 4, key)});
        const WorkMemoryRecord record = h.stored().value(0);
        QVERIFY(!record.text.isEmpty());
        QVERIFY(!record.text.contains(key));
        QVERIFY(record.windowTitle && !record.windowTitle->contains(key));
        QVERIFY(!record.redactions.isEmpty());
        QCOMPARE(record.contentHash, sha256Hex(record.text));
        QCOMPARE(record.appName, QStringLiteral("Editor"));
        QCOMPARE(record.bundleId, kEditor.bundleId);
    }

    void nothingLoggedNamesWhatWasRead()
    {
        test::LogRecorder log;
        {
            Harness h;
            h.capture(kEditor, {reading(QStringLiteral("zebratext"), 4, QStringLiteral("zebratitle"))});
            h.capture(kBrowser,
                      {page(QStringLiteral("zebrapage"), 40, QStringLiteral("https://zebrahost.example/x")),
                       page(QStringLiteral("zebrapage"), 40, QStringLiteral("https://zebrahost.example/x"))});
            h.capture(kEditor, {reading(QString(), 4, QStringLiteral("zebraempty"))});
            QCOMPARE(h.coordinator->capturedThisSession(), 2);
            QCOMPARE(h.coordinator->refusedThisSession(), 1);
            h.store->removeAll();
            // A failed write is logged too, without what it held.
            QFile blocker(h.store->root());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            h.capture(application(QStringLiteral("org.gnome.Calculator"), 4900),
                      {reading(QStringLiteral("zebrafail"), 4, QStringLiteral("zebrafailtitle"))});
            QCOMPARE(h.coordinator->capturedThisSession(), 2);
        }
        QVERIFY(!log.lines().isEmpty());
        QVERIFY2(!log.contains(QStringLiteral("zebra")), qPrintable(log.lines().join(u'\n')));
        QVERIFY(!log.contains(QStringLiteral("Not captured")));
    }

private:
    static const QList<std::pair<QString, PipelineCase>> &pipelineCases();
};

const QList<std::pair<QString, PipelineCase>> &TestWorkMemoryCoordinator::pipelineCases()
{
    static const QList<std::pair<QString, PipelineCase>> cases = {
        {QStringLiteral("a window's text is stored"),
         {[](Harness &h) { h.capture(kEditor, {reading(QStringLiteral("Call Dana about pricing"), 4)}); },
          {QStringLiteral("Call Dana about pricing")},
          {1},
          {},
          1,
          0,
          1}},
        {QStringLiteral("a browser page that had not loaded is read once"),
         {[](Harness &h) { h.capture(kBrowser, {reading(QStringLiteral("loading"), 3, QStringLiteral("x"), false)}); },
          {},
          {},
          {kPageNotLoaded},
          0,
          0,
          1}},
        {QStringLiteral("a new page read twice, still loading"),
         {[](Harness &h) {
              h.capture(kBrowser, {page(words(10), 100), page(words(7), 70)});
          },
          {},
          {},
          {kPageStillLoading},
          0,
          0,
          2}},
        {QStringLiteral("a new page read twice and kept"),
         {[](Harness &h) {
              h.capture(kBrowser, {page(words(10), 100), page(words(10), 110)});
          },
          {words(10)},
          {1},
          {},
          1,
          0,
          2}},
        {QStringLiteral("the same page again within 15 % is read once"),
         {[](Harness &h) {
              h.capture(kBrowser, {page(words(10), 100), page(words(10), 100)});
              h.capture(kBrowser, {page(words(30), 114)});
          },
          {words(30), words(10)},
          {1, 1},
          {},
          2,
          0,
          3}},
        {QStringLiteral("an empty window"),
         {[](Harness &h) { h.capture(kEditor, {reading(QString(), 12)}); }, {}, {}, {kNoReadableText}, 0, 0, 1}},
        {QStringLiteral("a banking site"),
         {[](Harness &h) {
              const QString url = QStringLiteral("https://www.bankofamerica.com/login");
              h.capture(kBrowser, {page(QStringLiteral("balance"), 40, url), page(QStringLiteral("balance"), 40, url)});
          },
          {},
          {},
          {ExclusionReason::domainCategory(DomainCategory::Banking, QStringLiteral("www.bankofamerica.com"))
               .explanation()},
          0,
          0,
          2}},
        {QStringLiteral("a browser page without its address"),
         {[](Harness &h) {
              h.capture(kBrowser,
                        {page(QStringLiteral("statement"), 40, std::nullopt),
                         page(QStringLiteral("statement"), 40, std::nullopt)});
          },
          {},
          {},
          {kAddressUnreadable},
          0,
          0,
          2}},
        {QStringLiteral("one new word in a hundred folds"),
         {[](Harness &h) {
              h.capture(kEditor, {reading(words(100), 120)});
              h.capture(kEditor, {reading(words(100, QStringLiteral("added")), 121)});
          },
          {words(100, QStringLiteral("added"))},
          {2},
          {},
          1,
          1,
          2}},
        {QStringLiteral("one new word in ten is a new record"),
         {[](Harness &h) {
              h.capture(kEditor, {reading(words(10), 12)});
              h.capture(kEditor, {reading(words(10, QStringLiteral("added")), 13)});
          },
          {words(10, QStringLiteral("added")), words(10)},
          {1, 1},
          {},
          2,
          0,
          2}},
        {QStringLiteral("losing a long word does not fold"),
         {[](Harness &h) {
              h.capture(kEditor, {reading(words(200, QStringLiteral("contract")), 220)});
              h.capture(kEditor, {reading(words(200), 219)});
          },
          {words(200), words(200, QStringLiteral("contract"))},
          {1, 1},
          {},
          2,
          0,
          2}},
        {QStringLiteral("losing a number or a short word folds"),
         {[](Harness &h) {
              h.capture(kEditor, {reading(words(100, QStringLiteral("42 the")), 120)});
              h.capture(kEditor, {reading(words(100), 118)});
          },
          {words(100)},
          {2},
          {},
          1,
          1,
          2}},
        {QStringLiteral("the same text within ten minutes is dropped"),
         {[](Harness &h) {
              h.capture(kEditor, {reading(QStringLiteral("same text"), 4)});
              h.capture(kEditor, {reading(QStringLiteral("same text"), 4)});
          },
          {QStringLiteral("same text")},
          {1},
          {},
          1,
          0,
          2}},
        {QStringLiteral("the same text after ten minutes folds"),
         {[](Harness &h) {
              h.capture(kEditor, {reading(QStringLiteral("same text"), 4)});
              h.clock.advance(601s);
              h.capture(kEditor, {reading(QStringLiteral("same text"), 4)});
          },
          {QStringLiteral("same text")},
          {2},
          {},
          1,
          1,
          2}},
        {QStringLiteral("a failed write, then the same text is stored"),
         {[](Harness &h) {
              QFile blocker(h.store->root()); // a file where the folder goes
              QVERIFY(blocker.open(QIODevice::WriteOnly));
              blocker.close();
              h.capture(kEditor, {reading(QStringLiteral("kept after all"), 4)});
              QCOMPARE(h.coordinator->capturedThisSession(), 0);
              QVERIFY(QFile::remove(h.store->root()));
              h.capture(kEditor, {reading(QStringLiteral("kept after all"), 4)});
          },
          {QStringLiteral("kept after all")},
          {1},
          {},
          1,
          0,
          2}},
    };
    return cases;
}

QTEST_GUILESS_MAIN(TestWorkMemoryCoordinator)
#include "tst_workmemorycoordinator.moc"
