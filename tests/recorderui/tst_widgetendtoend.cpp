// The recorder widget end to end, driven with the mouse as a user drives it:
// its root over the real widget controller, the real recording coordinator on
// the test services' PulseAudio (espeak-ng speaking into the fake
// microphone's feed, a scripted recognizer, the recording's clock moved by
// hand) and the real processing over temporary stores (no calendar event,
// meeting sync off). A recording goes from the armed bar through the shield
// and the expanded card to the summary card of a stored meeting; two
// recordings overlap their processing and both meetings are stored. Each
// stage leaves a picture in build/screenshots/recorderui.

#include "../capture/PulseTestTools.h"
#include "../support/ScriptedRecognizer.h"
#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/TelemetryClient.h"
#include "design/Theme.h"
#include "intelligence/MeetingSummarizer.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/OrvoSignalsModel.h"
#include "intelligence/SummaryCardContent.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"
#include "ProcessingRig.h"
#include "recorder/CallKindStore.h"
#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/OrvoDiarizationStep.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorderui/OrvoPostRecording.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"
#include "speech/OrvoModelManager.h"
#include "support/QuickItems.h"
#include "support/WaitUntilStill.h"
#include "support/WindowPictures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)

using namespace ph;
using namespace ph::recorder;
using namespace ph::recorderui;
using namespace std::chrono_literals;
using platform::UserDefaults;
using Mode = OrvoWidgetController::Mode;

namespace {

// Generous: the machine is shared, and a recording's last window lands late.
constexpr int kWait = 120'000;

// What the recognizer answers, window by window; each text passes the
// processing's word count on its own, and commitments make next steps.
const QStringList kScript = {
    QStringLiteral("Thanks for joining, our team reviewed the proposal and the pricing for the rollout last week."),
    QStringLiteral("I'll send the pricing sheet to your security team by Friday so they can review it."),
    QStringLiteral("We will schedule the data import with your administrator once the contract is signed."),
    QStringLiteral("The rollout takes four weeks and the first step is the import from your current system."),
    QStringLiteral("Our finance team needs the invoice terms in writing before the end of this month."),
    QStringLiteral("I'll book a follow-up call with your operations lead to walk through the onboarding plan."),
    QStringLiteral("The second region joins after the pilot, so we can plan the licences for next quarter."),
    QStringLiteral("We agreed that the trial covers fifty seats and the support desk answers within one day."),
};

QStringList texts(const QList<TranscriptLine> &lines)
{
    QStringList out;
    for (const TranscriptLine &line : lines)
        out << line.text;
    return out;
}

// The root on the desk colour, as large as the form it shows, over what
// RecorderUi hands out.
const QByteArray kHost = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.RecorderUI

Rectangle {
    color: Theme.phShellDesk
    width: Math.max(160, widgetRoot.implicitWidth + 40)
    height: Math.max(60, widgetRoot.implicitHeight + 40)

    OrvoWidgetRoot {
        id: widgetRoot
        objectName: "widgetRoot"
        x: 20
        y: 20
    }
}
)";

// The process's recorder over temporary stores: the shared sound server (the
// test services' PulseAudio), a scripted recognizer, one manual clock for
// the recording, the widget and the processing, and summaries the test may
// hold back.
struct Recorder : test::ProcessingRig
{
    OrvoDictionaryStore dictionary {dir.path()};
    CallKindStore callKind;
    std::shared_ptr<test::ScriptedRecognizer> stt = std::make_shared<test::ScriptedRecognizer>(kScript);
    std::unique_ptr<speech::OrvoModelManager> models;
    std::unique_ptr<OrvoTranscriptionCoordinator> coordinator;
    std::unique_ptr<OrvoWidgetController> controller;
    QList<std::optional<QUuid>> opened;

    Recorder()
    {
        defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        defaults.set(QString::fromLatin1(kKeepAudioKey), true); // the audio stays with the meeting
        QFile model(dir.filePath(QStringLiteral("tiny.bin")));
        model.open(QIODevice::WriteOnly);
        model.write("model");
        model.close();
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = model.fileName();
        settings.modelsFolder = dir.filePath(QStringLiteral("Models"));
        models = std::make_unique<speech::OrvoModelManager>(settings);

        OrvoTranscriptionCoordinator::Dependencies recording;
        recording.loader = test::ScriptedRecognizer::loader(stt);
        recording.defaults = &defaults;
        recording.clock = &clock;
        recording.dictionary = &dictionary;
        recording.temporaryFolder = dir.filePath(QStringLiteral("tmp"));
        recording.switches = OrvoDeveloperSwitches();
        coordinator = std::make_unique<OrvoTranscriptionCoordinator>(*models, std::move(recording));

        OrvoWidgetController::Dependencies widget;
        widget.coordinator = coordinator.get();
        widget.isCoaching = [] {
            return false;
        };
        widget.openMeeting = [this](std::optional<QUuid> id) {
            opened << id;
        };
        widget.clock = &clock;
        widget.processor = &make();
        controller = std::make_unique<OrvoWidgetController>(widget);

        RecorderUi::Services services;
        services.controller = controller.get();
        services.coordinator = coordinator.get();
        services.callKind = &callKind;
        services.liveSignals = &intelligence::OrvoSignalsModel::of(*coordinator);
        services.models = models.get();
        services.threads = &threads;
        services.history = &history;
        services.dictionary = &dictionary;
        services.defaults = &defaults;
        services.clock = &clock;
        RecorderUi::instance().install(services);
    }

    ~Recorder()
    {
        RecorderUi::instance().install({});
        controller.reset();
        processor.reset();
        coordinator.reset();
    }

    bool recording() const { return coordinator->isRunning() && !coordinator->isStarting(); }
};

} // namespace

class TestWidgetEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_speechDir;
    QString m_speech;
    std::optional<test::QmlWarnings> m_warnings;

    std::unique_ptr<QQuickView> show()
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        component.setData(kHost, QUrl(QStringLiteral("file:endtoend.qml")));
        if (!component.isReady()) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        QObject *root = component.create();
        if (!root)
            return nullptr;
        view->setContent(QUrl(), &component, root);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    static QQuickItem *item(QQuickView &view, const QString &name)
    {
        return test::findVisibleItem(view.rootObject(), name);
    }

    // A left click in the middle of the visible item named `name`.
    static void click(QQuickView &view, const QString &name)
    {
        QQuickItem *target = item(view, name);
        QVERIFY2(target, qPrintable(name + QStringLiteral(" not shown")));
        QVERIFY(test::waitUntilStill(target));
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre);
    }

    static void snapshot(QQuickView &view, const QString &name)
    {
        QTest::qWait(400); // the entrances and moves end
        const QImage image = view.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        QVERIFY(image.save(test::screenshotDir() + QStringLiteral("/endtoend-") + name + QStringLiteral(".png")));
    }

    // The speech played into the fake microphone, to its end, while the
    // recording's clock goes on a second at a time (the waveform follows the
    // voice); then the clock reaches `seconds` into the recording.
    void speakFor(Recorder &r, std::chrono::seconds seconds)
    {
        const qint64 from = r.coordinator->elapsedSeconds();
        QProcess player;
        player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("ph_mic_feed"), m_speech});
        QVERIFY(player.waitForStarted());
        QDeadlineTimer deadline(kWait);
        while (player.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QTest::qWait(300);
            if (r.coordinator->elapsedSeconds() - from < seconds.count() - 1)
                r.clock.advance(1s);
        }
        QCOMPARE(player.state(), QProcess::NotRunning);
        QCOMPARE(player.exitCode(), 0);
        r.clock.advance(std::chrono::seconds(seconds.count() - (r.coordinator->elapsedSeconds() - from)));
        QCOMPARE(r.coordinator->elapsedSeconds() - from, seconds.count());
    }

    // A recording of the speech, 25 s by the recording's clock, started with
    // the widget's own record action (armed bar or not).
    static void waitRecording(Recorder &r, QQuickView &view)
    {
        QTRY_VERIFY_WITH_TIMEOUT(r.recording(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(r.controller->modeKind(), Mode::Recording, kWait);
        QVERIFY(item(view, QStringLiteral("shieldRecording")));
        QVERIFY(!r.coordinator->awaitingSpeech());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(test::pulseAvailable(), test::kServicesHint);
        QVERIFY(QTest::qWaitFor([] { return platform::audio::AudioServer::shared().state().connected; }, 10'000));
        QVERIFY(QTest::qWaitFor(
            [] { return platform::audio::AudioServer::shared().state().defaultSource == QLatin1String("ph_mic"); },
            10'000));
        QVERIFY(design::registerBundledFonts() > 0);
        qRegisterMetaType<std::shared_ptr<OrvoRecording>>();
        m_speech = test::speechFile(m_speechDir,
                                    QStringLiteral("Thanks for joining. I will send the pricing sheet to your security "
                                                   "team by Friday, and we will schedule the data import next week."));
        QVERIFY2(QFile::exists(m_speech), "espeak-ng made no speech");
        m_warnings.emplace();
    }

    void init() { test::QmlWarnings::seen().clear(); }

    void cleanup() { QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n'))); }

    // Armed bar, Record, the shield, the expanded card with the spoken
    // lines, Stop, the processing bar, then the summary card of the stored
    // meeting; Open asks to open that meeting.
    void recordToSummaryCard()
    {
        Recorder r;
        r.holdSummaries = true; // the processing bar stays for its picture
        auto view = show();
        QVERIFY(view);
        r.controller->showDetected(QStringLiteral("Zoom"), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("detectedBar")), kWait);
        snapshot(*view, QStringLiteral("armed"));

        click(*view, QStringLiteral("recordPill"));
        waitRecording(r, *view);
        speakFor(r, 25s);
        QCOMPARE(r.coordinator->elapsedSeconds(), 25);
        QTRY_VERIFY_WITH_TIMEOUT(r.coordinator->lineCount() > 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(item(*view, QStringLiteral("elapsedText"))->property("text").toString(),
                                  QStringLiteral("0:25"), kWait);
        snapshot(*view, QStringLiteral("recording"));

        click(*view, QStringLiteral("shield")); // the shield's tile, away from its Stop
        QTRY_COMPARE_WITH_TIMEOUT(r.controller->modeKind(), Mode::Expanded, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("expandedCard")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("lineText")), kWait);
        QCOMPARE(item(*view, QStringLiteral("lineText"))->property("text").toString().isEmpty(), false);
        snapshot(*view, QStringLiteral("expanded"));

        click(*view, QStringLiteral("stopButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!r.coordinator->isRunning(), kWait);
        QCOMPARE(r.controller->modeKind(), Mode::Processing);
        QVERIFY(item(*view, QStringLiteral("processingBar")));
        QTRY_COMPARE_WITH_TIMEOUT(r.heldSummaries.size(), 1, kWait);
        snapshot(*view, QStringLiteral("processing"));
        r.heldSummaries.takeFirst()();

        // The meeting is stored with what the recognizer heard of the speech.
        QTRY_COMPARE_WITH_TIMEOUT(r.controller->modeKind(), Mode::SummaryReady, kWait);
        QCOMPARE(r.history.meetings().size(), 1);
        const OrvoMeeting meeting = r.history.meetings().first();
        const qsizetype heard = qsizetype(r.stt->windows.size());
        QVERIFY(heard > 0 && heard <= kScript.size());
        QCOMPARE(texts(meeting.lines), kScript.mid(0, heard));
        QCOMPARE(meeting.durationSeconds, 25);
        QVERIFY(meeting.summary);
        QVERIFY(r.history.audioPath(meeting));
        QCOMPARE(r.controller->cardMeetingId(), std::optional<QUuid>(meeting.id));

        // The card shows that meeting's headline (an extractive summary, the
        // only one on this platform, has none) and next steps.
        const auto card = intelligence::SummaryCardContent::fromOrvoSummary(*meeting.summary);
        QCOMPARE(r.controller->card(), std::optional(card));
        QVERIFY(!card.actions.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("summaryCard")), kWait);
        QQuickItem *headline = item(*view, QStringLiteral("headline"));
        QCOMPARE(headline ? headline->property("text").toString() : QString(), card.headline);
        QStringList shown;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (at->isVisible() && at->objectName() == u"action")
                shown << at->property("text").toString();
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(view->rootObject());
        QCOMPARE(shown, card.actions);
        snapshot(*view, QStringLiteral("summary"));

        click(*view, QStringLiteral("openButton"));
        QCOMPARE(r.opened, (QList<std::optional<QUuid>> {meeting.id}));
    }

    // A second recording starts while the first one's summary is still being
    // written and stops before it: both meetings are stored, each with its
    // own lines, and the widget ends on the later one's card.
    void overlappingRecordingsAreBothStored()
    {
        Recorder r;
        r.holdSummaries = true;
        auto view = show();
        QVERIFY(view);
        r.controller->showDetected(QStringLiteral("Zoom"), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("detectedBar")), kWait);
        click(*view, QStringLiteral("recordPill"));
        waitRecording(r, *view);
        speakFor(r, 25s);
        QTRY_VERIFY_WITH_TIMEOUT(r.coordinator->lineCount() > 0, kWait);
        click(*view, QStringLiteral("stopButton")); // the shield's Stop
        QTRY_VERIFY_WITH_TIMEOUT(!r.coordinator->isRunning(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(r.heldSummaries.size(), 1, kWait);
        const qsizetype firstHeard = qsizetype(r.stt->windows.size());
        QCOMPARE(r.controller->modeKind(), Mode::Processing);
        QVERIFY(item(*view, QStringLiteral("processingBar")));

        // The second one, through the widget's record action as the tray
        // menu reaches it, while the first one's summary waits.
        r.controller->record();
        waitRecording(r, *view);
        speakFor(r, 30s);
        QTRY_VERIFY_WITH_TIMEOUT(qsizetype(r.stt->windows.size()) > firstHeard, kWait);
        snapshot(*view, QStringLiteral("overlap-recording"));
        click(*view, QStringLiteral("stopButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!r.coordinator->isRunning(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(r.heldSummaries.size(), 2, kWait);
        QCOMPARE(r.controller->runsInFlight(), 2);

        // The first one's outcome waits behind the newest one's processing.
        r.heldSummaries.takeFirst()();
        QTRY_COMPARE_WITH_TIMEOUT(r.history.meetings().size(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(r.controller->runsInFlight(), 1, kWait);
        QCOMPARE(r.controller->modeKind(), Mode::Processing);
        snapshot(*view, QStringLiteral("overlap-processing"));
        r.heldSummaries.takeFirst()();
        QTRY_COMPARE_WITH_TIMEOUT(r.controller->modeKind(), Mode::SummaryReady, kWait);

        QCOMPARE(r.history.meetings().size(), 2);
        const qsizetype heard = qsizetype(r.stt->windows.size());
        QVERIFY(heard <= kScript.size());
        std::optional<OrvoMeeting> first;
        std::optional<OrvoMeeting> second;
        for (const OrvoMeeting &meeting : r.history.meetings())
            (meeting.durationSeconds == 25 ? first : second) = meeting;
        QVERIFY(first && second);
        QCOMPARE(second->durationSeconds, 30);
        QCOMPARE(texts(first->lines), kScript.mid(0, firstHeard));
        QCOMPARE(texts(second->lines), kScript.mid(firstHeard, heard - firstHeard));
        QCOMPARE(r.controller->cardMeetingId(), std::optional<QUuid>(second->id));
        QTRY_VERIFY_WITH_TIMEOUT(item(*view, QStringLiteral("summaryCard")), kWait);
        snapshot(*view, QStringLiteral("overlap-summary"));
    }
};

QTEST_MAIN(TestWidgetEndToEnd)
#include "tst_widgetendtoend.moc"
