// The preview's fixture data in process: the coaching cues and the live
// canvas stores (the canvas window pictured over each), and the work-memory
// fixture over a coordinator of doubles on a manual clock.

#include "canvas/CanvasMotion.h"
#include "design/Theme.h"
#include "harness/preview/CanvasFixtures.h"
#include "harness/preview/LiveCanvasPreview.h"
#include "harness/preview/WorkMemoryFixture.h"
#include "livecall/CanvasStore.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "workmemory/CoordinatorFixture.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::harness;
using workmemory::WorkMemoryCaptureState;

namespace {

const char *const kSwitches[]
    = {"PH_SURFACE_PREVIEW", "PH_SURFACE_PREVIEW_FIXTURE", "PH_SURFACE_PREVIEW_EXPANDED", "PH_SURFACE_PREVIEW_WM"};

void setSwitches(const QStringList &entries)
{
    for (const char *name : kSwitches)
        qunsetenv(name);
    for (const QString &entry : entries) {
        const qsizetype equals = entry.indexOf(u'=');
        qputenv(entry.left(equals).toLatin1().constData(), entry.mid(equals + 1).toUtf8());
    }
}

QStringList cueIds(const livecall::CanvasStore &store)
{
    QStringList ids;
    for (const livecall::CueCard &card : store.cues())
        ids.append(card.frame.id);
    return ids;
}

// A store's content, to compare two stores.
QByteArray contentOf(const livecall::CanvasStore &store)
{
    Json content = Json::array();
    content.push_back(store.precall() ? store.precall()->toJson() : Json());
    content.push_back(store.director() ? store.director()->toJson() : Json());
    content.push_back(store.stage() ? store.stage()->toJson() : Json());
    content.push_back(store.businessCase() ? store.businessCase()->toJson() : Json());
    content.push_back(store.dealRisk() ? store.dealRisk()->toJson() : Json());
    content.push_back(store.talkDynamics() ? store.talkDynamics()->toJson() : Json());
    for (const livecall::CueCard &card : store.cues())
        content.push_back(card.frame.toJson());
    return QByteArray::fromStdString(content.dump());
}

} // namespace

class HarnessFixturesTest : public QObject
{
    Q_OBJECT

    QDateTime m_now = QDateTime(QDate(2026, 3, 2), QTime(10, 30, 15, 250), Qt::UTC);

private slots:
    void initTestCase()
    {
        QVERIFY(design::registerBundledFonts() > 0);
        canvas::CanvasMotionObject::setSharedTimeScale(0);
    }

    void cleanup() { setSwitches({}); }

    void cueFrames()
    {
        const QList<livecoach::CueFrame> &frames = CanvasFixtures::cueFrames();
        QCOMPARE(frames.size(), 4);
        QStringList ids;
        for (const livecoach::CueFrame &cue : frames) {
            ids.append(cue.id);
            QCOMPARE(cue.severity, QStringLiteral("info"));
            QCOMPARE(cue.text, cue.pill);
            QVERIFY(cue.detail && !cue.detail->isEmpty());
        }
        QCOMPARE(ids, (QStringList {"c1", "c2", "c3", "c4"}));
        QCOMPARE(frames.at(0).cueType, QStringLiteral("signal"));
        QCOMPARE(frames.at(3).cueType, QStringLiteral("competitor"));
        // The researched fact has no evidence: absent, not empty.
        QCOMPARE(frames.at(2).evidence, std::nullopt);
        QVERIFY(frames.at(3).evidence.has_value());
        // Built once: the same list every time.
        QCOMPARE(&CanvasFixtures::cueFrames(), &frames);
    }

    void perfCues_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("cueType");
        QTest::addColumn<QString>("severity");
        QTest::addColumn<int>("fillers");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("evidence"); // empty: none
        QTest::newRow("perf-0") << 0 << "signal"
                                << "info" << 1 << false << "";
        QTest::newRow("perf-1") << 1 << "roi"
                                << "warning" << 2 << true << "";
        QTest::newRow("perf-2") << 2 << "research"
                                << "critical" << 3 << true << "synthetic evidence quote for cue #2";
        QTest::newRow("perf-3") << 3 << "competitor"
                                << "info" << 4 << false << "";
        QTest::newRow("perf-8") << 8 << "signal"
                                << "critical" << 1 << true << "synthetic evidence quote for cue #8";
    }

    void perfCues()
    {
        QFETCH(int, index);
        const Json object = CanvasFixtures::perfCue(index);
        const livecoach::CueFrame cue = livecoach::CueFrame::read(object);
        QCOMPARE(cue.id, QStringLiteral("perf-%1").arg(index));
        QFETCH(QString, cueType);
        QCOMPARE(cue.cueType, cueType);
        QFETCH(QString, severity);
        QCOMPARE(cue.severity, severity);
        QFETCH(int, fillers);
        QCOMPARE(cue.pill,
                 QStringLiteral("Perf %1 cue #%2: ").arg(cueType).arg(index)
                     + QStringLiteral("filler ").repeated(fillers));
        QCOMPARE(cue.text, cue.pill);
        QFETCH(bool, detail);
        QCOMPARE(cue.detail.has_value(), detail);
        QCOMPARE(object.contains("detail"), detail);
        QFETCH(QString, evidence);
        QCOMPARE(cue.evidence.value_or(QString()), evidence);
        QCOMPARE(object.contains("evidence"), !evidence.isEmpty());
    }

    void canvasStores()
    {
        const std::unique_ptr<livecall::CanvasStore> store = CanvasFixtures::fixtureStore();
        QVERIFY(store->precall() && !store->precall()->isEmpty());
        QCOMPARE(store->director()->stageFit, QStringLiteral("drifting"));
        QCOMPARE(store->stage()->checklist.size(), 4);
        QCOMPARE(store->stage()->capturedSignals.size(), 2);
        QCOMPARE(store->businessCase()->status, QStringLiteral("ready"));
        QCOMPARE(store->businessCase()->sunkTotal, 58800.0);
        QCOMPARE(store->dealRisk()->status, QStringLiteral("watch"));
        QCOMPARE(store->dealRisk()->predictors.size(), 4);
        QCOMPARE(store->talkDynamics()->repShareWindow, 0.72);
        QCOMPARE(store->droppedUndecodableCount(), 0);
        QCOMPARE(store->droppedUnknownCount(), 0);
        QCOMPARE(cueIds(*store), (QStringList {"c1", "c2", "c3", "c4"}));

        const std::unique_ptr<livecall::CanvasStore> load = CanvasFixtures::perf40Store();
        const QStringList ids = cueIds(*load);
        QCOMPARE(ids.size(), 28);
        QCOMPARE(ids.mid(0, 5), (QStringList {"c1", "c2", "c3", "c4", "perf-0"}));
        QCOMPARE(ids.last(), QStringLiteral("perf-23"));
        QCOMPARE(load->droppedUndecodableCount(), 0);

        // Two builds: equal content, nothing shared.
        const std::unique_ptr<livecall::CanvasStore> again = CanvasFixtures::fixtureStore();
        QCOMPARE(contentOf(*again), contentOf(*store));
        again->toggleExpanded(again->cues().first().tileId);
        QVERIFY(!store->expandedIDs().contains(again->cues().first().tileId));
    }

    void expandedPreview()
    {
        setSwitches({QStringLiteral("PH_SURFACE_PREVIEW=1"), QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=perf40"),
                     QStringLiteral("PH_SURFACE_PREVIEW_EXPANDED=1")});
        const std::unique_ptr<livecall::CanvasStore> store = LiveCanvasPreview::makeStore();
        QCOMPARE(store->cues().size(), 28);
        const QStringList tiles = CanvasFixtures::expandedTiles(*store);
        QCOMPARE(tiles.size(), 10 + 28);
        for (const QString &tile : tiles)
            QVERIFY2(store->expandedIDs().contains(tile), qPrintable(tile));
        // The header is left as the canvas has it, the director too (open).
        QVERIFY(!store->expandedIDs().contains(QStringLiteral("precall-header")));
        QCOMPARE(store->expandedIDs().size(), tiles.size() + 1);
        QCOMPARE(LiveCanvasPreview::title(), QStringLiteral("Live Canvas (perf40 fixture)"));

        // Already open stays open.
        CanvasFixtures::expandAll(*store);
        QCOMPARE(store->expandedIDs().size(), tiles.size() + 1);

        setSwitches({QStringLiteral("PH_SURFACE_PREVIEW=charts")});
        QCOMPARE(LiveCanvasPreview::makeStore()->expandedIDs(), QSet<QString> {QStringLiteral("director")});
        QCOMPARE(LiveCanvasPreview::title(), QStringLiteral("Live Canvas (fixtures)"));
    }

    void canvasWindow_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<int>("cueCards");
        QTest::newRow("fixtures") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1")} << 4;
        QTest::newRow("perf40-expanded") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1"),
                                                         QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=perf40"),
                                                         QStringLiteral("PH_SURFACE_PREVIEW_EXPANDED=1")}
                                         << 28;
    }

    void canvasWindow()
    {
        QFETCH(QStringList, switches);
        setSwitches(switches);
        test::QmlWarnings::seen().clear();
        const std::unique_ptr<livecall::CanvasStore> store = LiveCanvasPreview::makeStore();
        const std::unique_ptr<QQuickView> window
            = LiveCanvasPreview::makeWindow(store.get(), LiveCanvasPreview::title());
        QVERIFY(window);
        QCOMPARE(window->size(), LiveCanvasPreview::kSize);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (const char *tile : {"tile-business_case", "tile-deal_risk", "tile-talk_dynamics"})
            QTRY_VERIFY2(test::findVisibleItem(window->rootObject(), QString::fromLatin1(tile)), tile);
        QFETCH(int, cueCards);
        QCOMPARE(store->cues().size(), cueCards);
        QTRY_VERIFY2(
            test::findVisibleItem(window->rootObject(), QStringLiteral("tile-") + store->cues().first().tileId),
            "the first cue card");
        const QImage image = window->grabWindow();
        QCOMPARE(image.size(), LiveCanvasPreview::kSize);
        QVERIFY(test::hasContent(image));
        QVERIFY(image.save(
            QDir(test::screenshotDir())
                .filePath(
                    QStringLiteral("harness-live-canvas-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())))));
        QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n')));
    }

    void workMemorySwitches_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("requested");
        QTest::newRow("no preview") << QStringList {QStringLiteral(
            "PH_SURFACE_PREVIEW_FIXTURE=dashboard-wide-workmemory")}
                                    << false;
        QTest::newRow("another route") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1"),
                                                       QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=dashboard-wide")}
                                       << false;
        QTest::newRow("no dash") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1"),
                                                 QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=workmemory")}
                                 << false;
        QTest::newRow("upper case") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1"),
                                                    QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=dashboard-WorkMemory")}
                                    << false;
        QTest::newRow("work memory route")
            << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1"),
                            QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=dashboard-wide-workmemory")}
            << true;
    }

    void workMemorySwitches()
    {
        QFETCH(QStringList, switches);
        setSwitches(switches);
        QFETCH(bool, requested);
        QCOMPARE(WorkMemoryFixture::isRequested(), requested);
        if (requested)
            return; // installing would move this process's stores
        qputenv("PH_UITEST_STORE_ROOT", "/launch/value");
        QCOMPARE(WorkMemoryFixture::installIfRequested(), std::nullopt);
        QCOMPARE(qgetenv("PH_UITEST_STORE_ROOT"), QByteArray("/launch/value"));
        qunsetenv("PH_UITEST_STORE_ROOT");
    }

    void storeRoots()
    {
        const QString first = WorkMemoryFixture::newStoreRoot();
        const QString second = WorkMemoryFixture::newStoreRoot();
        QVERIFY(first != second);
        const QRegularExpression name(
            QStringLiteral("^ph-workmemory-fixture-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
        QVERIFY2(name.match(QFileInfo(first).fileName()).hasMatch(), qPrintable(first));
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(first)); // the stores make what they write
    }

    void workMemoryFixture_data()
    {
        QTest::addColumn<QString>("wanted"); // "PH_SURFACE_PREVIEW_WM"
        QTest::addColumn<bool>("trusted"); // what the desktop says
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("pauseSeconds"); // -1: none; 0: no end
        QTest::newRow("running, untrusted") << "running" << false << int(WorkMemoryCaptureState::Kind::Running) << -1;
        QTest::newRow("unset") << "" << false << int(WorkMemoryCaptureState::Kind::Running) << -1;
        QTest::newRow("other value") << "Paused" << true << int(WorkMemoryCaptureState::Kind::Running) << -1;
        QTest::newRow("needs permission, trusted")
            << "needspermission" << true << int(WorkMemoryCaptureState::Kind::NeedsPermission) << -1;
        QTest::newRow("paused") << "paused" << true << int(WorkMemoryCaptureState::Kind::Paused) << 300;
        QTest::newRow("paused until relaunch")
            << "paused-relaunch" << false << int(WorkMemoryCaptureState::Kind::Paused) << 0;
    }

    void workMemoryFixture()
    {
        QFETCH(QString, wanted);
        QFETCH(bool, trusted);
        setSwitches({QStringLiteral("PH_SURFACE_PREVIEW=1"),
                     QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=dashboard-wide-workmemory")});
        test::CoordinatorFixture fixture(m_now);
        fixture.defaults.set(QStringLiteral("workMemoryEnabled"), false); // the user's own setting
        fixture.windows.setTrusted(trusted);
        fixture.start();
        WorkMemoryFixture::Target target;
        target.store = fixture.store.get();
        target.coordinator = fixture.coordinator.get();
        target.defaults = &fixture.defaults;
        target.clock = &fixture.clock;
        target.embed = [&](const workmemory::WorkMemoryRecord &record) {
            return fixture.embedding.embedRecord(record);
        };
        const QList<workmemory::WorkMemoryRecord> stored = WorkMemoryFixture::fill(target, wanted);

        // The CRM page and the chat channel; the terminal is never read.
        const QList<workmemory::WorkMemoryRecord> records = fixture.store->records(10);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records, stored);
        const QDateTime now = m_now.addMSecs(-250);
        QCOMPARE(records.at(0).appName, QStringLiteral("Google Chrome"));
        QCOMPARE(records.at(0).nodes, 240);
        QCOMPARE(records.at(0).domain, QStringLiteral("harborview.my.salesforce.com"));
        QCOMPARE(records.at(0).capturedAt, now.addSecs(-240));
        QCOMPARE(records.at(1).appName, QStringLiteral("Slack"));
        QCOMPARE(records.at(1).nodes, 80);
        QCOMPARE(records.at(1).domain, std::nullopt);
        QCOMPARE(records.at(1).capturedAt, now.addSecs(-1500));
        for (const workmemory::WorkMemoryRecord &record : records) {
            QCOMPARE(record.trigger, QStringLiteral("quiet"));
            QCOMPARE(record.representedCount, 1);
            QCOMPARE(record.contentHash, workmemory::sha256Hex(record.text));
        }
        QVERIFY(fixture.store->indexByteCount() > 0);

        const QList<workmemory::WorkMemoryRefusal> refusals = fixture.coordinator->refusals();
        QCOMPARE(refusals.size(), 3);
        QCOMPARE(refusals.at(0).appName, QStringLiteral("Google Chrome"));
        QCOMPARE(refusals.at(0).at, now.addSecs(-120));
        QCOMPARE(refusals.at(1).explanation, QStringLiteral("Not captured: this is Parleyhound's own window."));
        QCOMPARE(refusals.at(2).explanation, QStringLiteral("Not captured: this app is a password manager."));
        QCOMPARE(refusals.at(2).at, now.addSecs(-800));
        QCOMPARE(fixture.coordinator->capturedThisSession(), 3);
        QCOMPARE(fixture.coordinator->refusedThisSession(), 3);

        QFETCH(int, state);
        const WorkMemoryCaptureState captureState = fixture.coordinator->captureState();
        QCOMPARE(int(captureState.kind), state);
        QFETCH(int, pauseSeconds);
        if (pauseSeconds > 0)
            QCOMPARE(captureState.pausedUntil, m_now.addSecs(pauseSeconds));
        if (pauseSeconds == 0)
            QCOMPARE(captureState.pausedUntil, std::nullopt);

        // Switched on for this process only: the stored setting is untouched.
        fixture.defaults.setVolatileOverlay({});
        QVERIFY(!fixture.defaults.boolValue(QStringLiteral("workMemoryEnabled")));
    }

    // A full refusal log keeps its 100 newest: the three new ones first.
    void workMemoryRefusalLogFull()
    {
        setSwitches({QStringLiteral("PH_SURFACE_PREVIEW=1")});
        test::CoordinatorFixture fixture(m_now);
        fixture.start();
        for (int i = 0; i < 100; ++i)
            fixture.coordinator->logRefusal(m_now.addSecs(-10'000 + i), QStringLiteral("App %1").arg(i),
                                            QStringLiteral("Not captured: old"));
        WorkMemoryFixture::Target target;
        target.store = fixture.store.get();
        target.coordinator = fixture.coordinator.get();
        target.defaults = &fixture.defaults;
        target.clock = &fixture.clock;
        WorkMemoryFixture::fill(target, QStringLiteral("running"));
        const QList<workmemory::WorkMemoryRefusal> refusals = fixture.coordinator->refusals();
        QCOMPARE(refusals.size(), 100);
        QCOMPARE(refusals.at(0).appName, QStringLiteral("Google Chrome"));
        QCOMPARE(refusals.at(2).appName, QStringLiteral("1Password"));
        QCOMPARE(refusals.at(3).appName, QStringLiteral("App 99"));
        QCOMPARE(refusals.last().appName, QStringLiteral("App 3"));
    }

    // Without the site lists no page is kept: only the chat is stored.
    void workMemoryWithoutDomainLists()
    {
        setSwitches({QStringLiteral("PH_SURFACE_PREVIEW=1")});
        QTemporaryDir dir;
        workmemory::LocalWorkMemoryStore store(dir.filePath(QStringLiteral("wm")));
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        const workmemory::DomainCategoryIndex empty;
        ManualClock clock(m_now);
        WorkMemoryFixture::Target target;
        target.store = &store;
        target.defaults = &defaults;
        target.domains = &empty;
        target.clock = &clock;
        target.embed = [](const workmemory::WorkMemoryRecord &) {
            return QList<workmemory::WorkMemoryVectorIndex::Row>();
        };
        WorkMemoryFixture::fill(target, QString());
        const QList<workmemory::WorkMemoryRecord> records = store.records(10);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().appName, QStringLiteral("Slack"));
        QVERIFY(defaults.boolValue(QStringLiteral("workMemoryEnabled")));
    }
};

QTEST_MAIN(HarnessFixturesTest)
#include "tst_harnessfixtures.moc"
