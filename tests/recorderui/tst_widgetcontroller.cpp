// The recorder widget's state machine over a real recording coordinator (an
// in-memory sound server, a scripted recognizer, a manual clock) and a
// processing the test ends by hand: its transitions, the 20 s rule, the
// card's countdown, a live-coached call's summary, the record control's
// refusals, the waveform, and recordings that overlap their processing.

#include "../support/ReadOnlyFolder.h"
#include "../support/RecordingRig.h"
#include "../support/ScriptedRecognizer.h"
#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "ProcessingRig.h"
#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorderui/OrvoMenuModel.h"
#include "recorderui/OrvoPostRecording.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/PostRecording.h"
#include "recorderui/RecorderUi.h"
#include "shell/AppEvents.h"
#include "speech/AudioFiles.h"
#include "speech/OrvoModelManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace ph;
using namespace ph::recorder;
using namespace ph::recorderui;
using namespace std::chrono_literals;
using platform::UserDefaults;
using platform::audio::FakeAudioServer;
using Mode = OrvoWidgetController::Mode;
using OutcomeKind = PostRecordingOutcome::Kind;

Q_DECLARE_METATYPE(ph::records::CallSummary)
Q_DECLARE_METATYPE(ph::recorderui::PostRecordingOutcome)

namespace {

constexpr int kWait = 30'000;

// The meeting that run `index` stores: its id, headline and summary.
QUuid meetingOf(int index)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0')));
}

QString headlineOf(int index)
{
    return QStringLiteral("Meeting %1").arg(index);
}

PostRecordingOutcome stored(int index)
{
    PostRecordingOutcome outcome;
    outcome.kind = OutcomeKind::Stored;
    outcome.meetingId = meetingOf(index);
    OrvoSummary summary;
    summary.bullets = {headlineOf(index)};
    summary.source = QStringLiteral("on-device");
    outcome.summary = summary;
    outcome.card = intelligence::SummaryCardContent::make(headlineOf(index), {QStringLiteral("Send the deck")});
    return outcome;
}

PostRecordingOutcome ended(OutcomeKind kind, const QString &message = {})
{
    PostRecordingOutcome outcome;
    outcome.kind = kind;
    outcome.message = message;
    return outcome;
}

// The outcome of run `index` by its name in a test's steps.
PostRecordingOutcome outcomeNamed(const QString &name, int index)
{
    if (name == QLatin1String("stored"))
        return stored(index);
    if (name == QLatin1String("refused"))
        return ended(OutcomeKind::Refused);
    if (name == QLatin1String("filler"))
        return ended(OutcomeKind::FillerOnly);
    if (name == QLatin1String("failed"))
        return ended(OutcomeKind::SaveFailed, QStringLiteral("Disk full"));
    return ended(OutcomeKind::SaveFailed);
}

// What follows a recording, ended by the test: each run keeps what it was
// given until the test ends it.
struct HeldProcessing : PostRecordingProcessor
{
    struct Run
    {
        std::shared_ptr<OrvoRecording> recording;
        qint64 duration = 0;
        Done done;
    };
    std::vector<Run> runs;

    void process(std::shared_ptr<OrvoRecording> recording, qint64 durationSeconds, Done done) override
    {
        runs.push_back({std::move(recording), durationSeconds, std::move(done)});
    }
    // Each recording once, however often it is held.
    void hold(const std::shared_ptr<OrvoRecording> &recording) override
    {
        if (std::find(held.begin(), held.end(), recording) == held.end())
            held.push_back(recording);
    }
    void forget(const std::shared_ptr<OrvoRecording> &recording) override { forgotten.push_back(recording); }
    void retry() override { ++retries; }
    std::vector<std::shared_ptr<OrvoRecording>> held;
    std::vector<std::shared_ptr<OrvoRecording>> forgotten;
    int retries = 0;
    void end(int index, const PostRecordingOutcome &outcome)
    {
        QVERIFY(index < int(runs.size()) && runs[size_t(index)].done);
        std::exchange(runs[size_t(index)].done, {})(outcome);
    }
};

records::CallSummary callSummary(QStringList findings, QStringList pains = {})
{
    records::CallSummary summary;
    auto &context = summary.callContext.emplace();
    context.keyFindings = std::move(findings);
    context.discoveredPainPoints = std::move(pains);
    return summary;
}

// The microphone refused: what the start says then.
const QString kMicRefused = QStringLiteral(
    "Microphone access is off. Check that a microphone is connected and allowed in the sound settings, then Start "
    "again.");

// The widget over one coordinator: a scripted recognizer (its loads
// counted), a manual clock, settings in memory (audio kept); the test may
// refuse the microphone or hold the start.
struct Rig : test::RecordingRig
{
    HeldProcessing processing;
    int loads = 0;
    bool coaching = false;
    QList<std::optional<QUuid>> opened;
    QList<qint64> openedCalls;
    std::unique_ptr<OrvoWidgetController> widget;

    Rig()
        : RecordingRig(options(this))
    {
        makeWidget();
    }
    ~Rig()
    {
        widget.reset();
        coordinator.reset();
    }

    // Audio kept; the model's loads counted in `loads`.
    static Options options(Rig *rig)
    {
        Options options;
        options.keepAudio = true;
        options.loader = [rig](const QString &path) {
            ++rig->loads;
            return test::ScriptedRecognizer::loader(rig->stt)(path);
        };
        return options;
    }

    // The next start finds the microphone refused.
    void refuseMicrophone()
    {
        defaults.remove(QString::fromLatin1(capture::PermissionService::kMicGrantedKey));
        server.refuseSource(QStringLiteral("mic"));
    }
    // The next start waits (for its microphone permission, asked off the
    // main thread) until the test ends it.
    void holdStart() { defaults.remove(QString::fromLatin1(capture::PermissionService::kMicGrantedKey)); }

    void makeWidget()
    {
        OrvoWidgetController::Dependencies deps;
        deps.coordinator = coordinator.get();
        deps.isCoaching = [this] {
            return coaching;
        };
        deps.openMeeting = [this](std::optional<QUuid> id) {
            opened.append(id);
        };
        deps.openCall = [this](qint64 id) {
            openedCalls.append(id);
        };
        deps.clock = &clock;
        deps.processor = &processing;
        widget = std::make_unique<OrvoWidgetController>(std::move(deps));
    }

    Mode mode() const { return widget->modeKind(); }

    // A recording started elsewhere (the menu): it counts from the start.
    bool startRecording()
    {
        coordinator->start(false);
        return QTest::qWaitFor([&] { return coordinator->isRunning() && !coordinator->isStarting(); }, kWait);
    }
    // The running recording goes on for `seconds`, then the widget stops it.
    void stopAfter(int seconds)
    {
        coordinator->ingest(TranscriptLine::Speaker::Me, test::voicedTone(16'000), std::chrono::steady_clock::now());
        clock.advance(std::chrono::seconds(seconds));
        widget->stopRecording();
    }
    bool recordFor(int seconds)
    {
        if (!startRecording())
            return false;
        stopAfter(seconds);
        return true;
    }
    int lastRun() const { return int(processing.runs.size()) - 1; }
};

QString diagnostics()
{
    flushOrvoDiagnosticsLog();
    QFile file(orvoDiagnosticsLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestWidgetController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Brings a fresh widget to the named state, the way a user gets there.
    static bool reach(Rig &rig, const QString &state)
    {
        if (state == QLatin1String("off"))
            return rig.mode() == Mode::Off;
        if (state == QLatin1String("armed")) {
            rig.widget->showDetected(QStringLiteral("zoom"), std::nullopt);
            return rig.mode() == Mode::Armed;
        }
        if (state == QLatin1String("error")) {
            rig.coaching = true;
            rig.widget->record();
            rig.coaching = false;
            return rig.mode() == Mode::Error;
        }
        if (state == QLatin1String("recording"))
            return rig.startRecording() && rig.mode() == Mode::Recording;
        if (state == QLatin1String("expanded")) {
            if (!rig.startRecording())
                return false;
            rig.widget->toggleExpanded();
            return rig.mode() == Mode::Expanded;
        }
        if (state == QLatin1String("shareHidden")) {
            if (!rig.startRecording())
                return false;
            rig.widget->setShareHidden(true);
            return rig.mode() == Mode::ShareHidden;
        }
        if (state == QLatin1String("processing"))
            return rig.recordFor(25) && rig.mode() == Mode::Processing;
        if (state == QLatin1String("remoteProcessing")) {
            rig.widget->beginRemoteProcessing();
            return rig.mode() == Mode::Processing;
        }
        if (state == QLatin1String("summaryReady")) {
            if (!rig.recordFor(25) || rig.processing.runs.size() != 1)
                return false;
            rig.processing.end(0, stored(0));
            return rig.mode() == Mode::SummaryReady;
        }
        return false;
    }

    // One user or system event.
    static void apply(Rig &rig, const QString &event)
    {
        if (event == QLatin1String("detected")) {
            rig.widget->showDetected(QStringLiteral("meet"), std::nullopt);
        } else if (event == QLatin1String("recordingStarts")) {
            QVERIFY(rig.startRecording());
        } else if (event == QLatin1String("recordWhileCoaching")) {
            rig.coaching = true;
            rig.widget->record();
        } else if (event == QLatin1String("recordSignedOut")) {
            rig.coordinator->setRecordGate([] { return false; });
            rig.widget->record();
        } else if (event == QLatin1String("recordFails")) {
            rig.refuseMicrophone();
            rig.widget->record();
            QVERIFY(QTest::qWaitFor([&] { return !rig.coordinator->isStarting(); }, kWait));
        } else if (event == QLatin1String("dismiss")) {
            rig.widget->dismissCard();
        } else if (event == QLatin1String("meetingEnds")) {
            rig.widget->collapse(true);
        } else if (event == QLatin1String("tap")) {
            rig.widget->toggleExpanded();
        } else if (event == QLatin1String("hide")) {
            rig.widget->setShareHidden(true);
        } else if (event == QLatin1String("stop19")) {
            rig.stopAfter(19);
        } else if (event == QLatin1String("stop20")) {
            rig.stopAfter(20);
        } else if (event == QLatin1String("runStored")) {
            rig.processing.end(rig.lastRun(), stored(rig.lastRun()));
        } else if (event == QLatin1String("runRefused")) {
            rig.processing.end(rig.lastRun(), ended(OutcomeKind::Refused));
        } else if (event == QLatin1String("remoteBegins")) {
            rig.widget->beginRemoteProcessing();
        } else if (event == QLatin1String("remoteCard")) {
            rig.widget->showRemoteSummaryCard(callSummary({QStringLiteral("Budget approved")}));
        } else if (event == QLatin1String("remoteEmpty")) {
            rig.widget->showRemoteSummaryCard(records::CallSummary());
        } else if (event == QLatin1String("remoteFinishes")) {
            rig.widget->finishRemoteProcessing();
        } else if (event == QLatin1String("eightSeconds")) {
            rig.clock.advance(8s);
        } else if (event == QLatin1String("open")) {
            rig.widget->openCardMeeting();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
        }
    }

private slots:
    void initTestCase() { QVERIFY(test::useTemporaryHome(m_home)); }

    // The widget's transitions, from each state a user can reach, for each
    // event that state meets. Events run in the order given.
    void transitions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("events");
        QTest::addColumn<Mode>("to");
        QTest::addColumn<QString>("shown"); // the error's message or the card's headline

        const QString coaching = OrvoWidgetController::kCoachingRunning;
        const auto row = [](const char *from, const char *events, Mode to, const QString &shown = {}) {
            QTest::addRow("%s: %s", from, events)
                << QString::fromLatin1(from) << QString::fromLatin1(events) << to << shown;
        };
        row("off", "detected", Mode::Armed);
        row("recording", "detected", Mode::Recording);
        row("processing", "detected", Mode::Processing);
        row("summaryReady", "detected", Mode::SummaryReady, headlineOf(0));
        row("error", "detected", Mode::Error, coaching);
        row("off", "recordingStarts", Mode::Recording);
        row("armed", "recordingStarts", Mode::Recording);
        row("error", "recordingStarts", Mode::Recording);
        row("summaryReady", "recordingStarts", Mode::Recording);
        row("processing", "recordingStarts", Mode::Recording);
        row("remoteProcessing", "recordingStarts", Mode::Recording);
        row("off", "recordWhileCoaching", Mode::Error, coaching);
        row("summaryReady", "recordWhileCoaching", Mode::Error, coaching);
        row("armed", "recordSignedOut", Mode::Off);
        row("armed", "recordFails", Mode::Error, kMicRefused);
        row("armed", "dismiss", Mode::Off);
        row("armed", "meetingEnds", Mode::Off);
        row("recording", "tap", Mode::Expanded);
        row("expanded", "tap", Mode::Recording);
        row("recording", "hide", Mode::ShareHidden);
        row("expanded", "hide", Mode::ShareHidden);
        row("shareHidden", "hide", Mode::ShareHidden);
        row("armed", "hide", Mode::Armed);
        row("recording", "stop19", Mode::Off);
        row("expanded", "stop19", Mode::Off);
        row("shareHidden", "stop19", Mode::Off);
        row("recording", "stop20", Mode::Processing);
        row("shareHidden", "stop20", Mode::Processing);
        row("processing", "runStored", Mode::SummaryReady, headlineOf(0));
        row("processing", "runRefused", Mode::Off);
        row("off", "remoteBegins", Mode::Processing);
        row("armed", "remoteBegins", Mode::Processing);
        row("error", "remoteBegins", Mode::Processing);
        row("summaryReady", "remoteBegins", Mode::SummaryReady, headlineOf(0));
        row("processing", "remoteBegins remoteFinishes", Mode::Processing);
        row("processing", "remoteBegins remoteFinishes runStored", Mode::SummaryReady, headlineOf(0));
        row("recording", "remoteBegins", Mode::Recording);
        row("off", "remoteCard", Mode::SummaryReady, QStringLiteral("Budget approved"));
        row("processing", "remoteCard", Mode::SummaryReady, QStringLiteral("Budget approved"));
        row("error", "remoteCard", Mode::SummaryReady, QStringLiteral("Budget approved"));
        row("recording", "remoteCard", Mode::Recording);
        row("remoteProcessing", "remoteFinishes", Mode::Off);
        row("remoteProcessing", "remoteEmpty", Mode::Off);
        row("remoteProcessing", "remoteCard", Mode::SummaryReady, QStringLiteral("Budget approved"));
        row("summaryReady", "eightSeconds", Mode::Off);
        row("summaryReady", "dismiss", Mode::Off);
        row("summaryReady", "open", Mode::Off);
        row("error", "eightSeconds", Mode::Error, coaching);
    }

    void transitions()
    {
        QFETCH(QString, from);
        QFETCH(QString, events);
        QFETCH(Mode, to);
        QFETCH(QString, shown);
        Rig rig;
        QVERIFY2(reach(rig, from), qPrintable(from));
        for (const QString &event : events.split(u' '))
            apply(rig, event);
        QCOMPARE(rig.mode(), to);
        if (to == Mode::Error)
            QCOMPARE(rig.widget->errorMessage(), shown);
        if (to == Mode::SummaryReady)
            QCOMPARE(rig.widget->cardHeadline(), shown);
        if (to == Mode::Off) {
            QVERIFY(!rig.widget->hasCard());
            QCOMPARE(rig.widget->summary(), std::nullopt);
        }
        QVERIFY(rig.widget->lastChangeAnimated());
    }

    // A recording under 20 s is dropped with both its audio files and one
    // diagnostics line; one of 20 s goes, the very recording handed over at
    // stop, to the processing once its last windows have landed.
    void twentySecondsMakeAMeeting_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("19 s") << 19;
        QTest::newRow("20 s") << 20;
    }

    void twentySecondsMakeAMeeting()
    {
        QFETCH(int, seconds);
        Rig rig;
        rig.stt->hold = true; // the last window is still being transcribed at stop
        QSignalSpy finished(rig.coordinator.get(), &OrvoTranscriptionCoordinator::recordingFinished);
        QVERIFY(rig.startRecording());
        rig.stopAfter(seconds);
        QCOMPARE(finished.size(), 1);
        const auto recording = finished.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        QCOMPARE(recording->durationSeconds(), qint64(seconds));
        const QString discarded
            = QStringLiteral("[save] DISCARDED too short: duration=%1s < 20s - no summary, no meeting").arg(seconds);
        if (seconds < 20) {
            QCOMPARE(rig.mode(), Mode::Off);
            QVERIFY(diagnostics().contains(discarded));
            QVERIFY(!recording->keptAudioPath() && !recording->analysisAudioPath());
            QCOMPARE(QDir(rig.tmp()).entryList({QStringLiteral("orvo-*")}, QDir::Files), QStringList());
            // What was kept of it from its first sample goes too.
            QCOMPARE(rig.processing.held, std::vector {recording});
            QCOMPARE(rig.processing.forgotten, std::vector {recording});
            rig.stt->release();
            QTest::qWait(50);
            QVERIFY(rig.processing.runs.empty());
            return;
        }
        QCOMPARE(rig.mode(), Mode::Processing);
        QVERIFY(!diagnostics().contains(discarded));
        QVERIFY(rig.processing.runs.empty()); // waits for the last window
        rig.stt->release();
        QTRY_COMPARE_WITH_TIMEOUT(rig.processing.runs.size(), size_t(1), kWait);
        QCOMPARE(rig.processing.runs[0].recording, recording);
        QCOMPARE(rig.processing.runs[0].duration, qint64(20));
        QCOMPARE(recording->pendingTranscriptions(), 0);
        QVERIFY(recording->keptAudioPath() && QFile::exists(*recording->keptAudioPath()));
        QVERIFY(recording->analysisAudioPath() && QFile::exists(*recording->analysisAudioPath()));
    }

    // The processing form's note counts the call's time still in flight:
    // both sides' windows lie on one timeline, so a stretch both sides
    // transcribe counts once (45 s of a call was once said as 1 min 1 s);
    // once every window landed it says the summary is being made.
    void processingNoteSaysWhatIsLeft_data()
    {
        using Window = recorder::OrvoRecording::UntranscribedWindow;
        using Windows = QList<Window>;
        QTest::addColumn<Windows>("windows");
        QTest::addColumn<QString>("note");
        const auto me = [](qint64 from, qint64 to) {
            return Window {TranscriptLine::Speaker::Me, from, to};
        };
        const auto them = [](qint64 from, qint64 to) {
            return Window {TranscriptLine::Speaker::Them, from, to};
        };
        const QString done = QStringLiteral("Transcript done, making the summary");
        QTest::newRow("nothing left") << Windows {} << done;
        QTest::newRow("one side") << Windows {me(0, 30'000)} << QStringLiteral("30 s of audio left to transcribe");
        QTest::newRow("the sides one after the other") << Windows {me(0, 30'000), them(30'000, 75'400)}
                                                       << QStringLiteral("1 min 16 s of audio left to transcribe");
        QTest::newRow("both sides over the same 45 s")
            << Windows {me(0, 30'000), them(0, 16'000), me(30'000, 45'000), them(16'000, 45'000)}
            << QStringLiteral("45 s of audio left to transcribe");
        QTest::newRow("the sides overlapping in part")
            << Windows {me(0, 20'000), them(10'000, 40'000)} << QStringLiteral("40 s of audio left to transcribe");
        QTest::newRow("a window inside another")
            << Windows {them(0, 40'000), me(5'000, 10'000)} << QStringLiteral("40 s of audio left to transcribe");
    }
    void processingNoteSaysWhatIsLeft()
    {
        using Windows = QList<recorder::OrvoRecording::UntranscribedWindow>;
        QFETCH(Windows, windows);
        QFETCH(QString, note);
        recorder::OrvoRecording recording;
        for (const auto &window : windows)
            recording.windowStarted(window);
        QCOMPARE(OrvoWidgetController::processingText(recording), note);
    }

    // The processing holds the recording from its first sample (long before
    // its last window lands); the processing form says how much audio is
    // left to transcribe; a window that takes far longer than its audio is
    // given up and the form says so, then the recording goes on to its
    // processing.
    void aSlowWindowIsSaidAndTheRecordingHeldFromItsStart()
    {
        Rig rig;
        rig.stt->hold = true;
        QVERIFY(rig.startRecording());
        QCOMPARE(rig.processing.held.size(), size_t(1));
        QCOMPARE(rig.processing.held[0], rig.coordinator->currentRecording());
        rig.stopAfter(20);
        QCOMPARE(rig.mode(), Mode::Processing);
        QCOMPARE(rig.processing.held.size(), size_t(1));
        QVERIFY(rig.processing.runs.empty());
        // What is known of the wait: the audio still being transcribed.
        QCOMPARE(rig.widget->processingNote(), QStringLiteral("1 s of audio left to transcribe"));
        rig.clock.advance(std::chrono::seconds(OrvoTranscriptionCoordinator::kSlowWindowFactor)); // a 1 s window
        QCOMPARE(rig.widget->processingNote(), OrvoWidgetController::kSlowTranscription);
        QTRY_COMPARE_WITH_TIMEOUT(rig.processing.runs.size(), size_t(1), kWait);
        QCOMPARE(rig.processing.runs[0].recording, rig.processing.held[0]);
        QCOMPARE(rig.processing.held[0]->untranscribedWindows().size(), 1);
    }

    // A meeting that could not be stored, and a recording kept until a
    // speech model is there, are said on the error bar: "Not saved" with
    // Retry, which tries again; "Recording kept" with Fix, each said once
    // (the message does not repeat the title). A model that
    // arrives runs the kept recordings again.
    void keptOutcomesAreSaid_data()
    {
        QTest::addColumn<PostRecordingOutcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");
        QTest::newRow("disk full") << ended(OutcomeKind::SaveFailed,
                                            QStringLiteral("Couldn't save the meeting: the disk is full"))
                                   << QStringLiteral("Couldn't save the meeting: the disk is full")
                                   << QStringLiteral("Not saved") << QStringLiteral("Retry");
        QTest::newRow("not written") << ended(OutcomeKind::SaveFailed) << OrvoWidgetController::kSaveFailed
                                     << QStringLiteral("Not saved") << QStringLiteral("Retry");
        QTest::newRow("waiting for a model")
            << ended(OutcomeKind::WaitingForModel) << OrvoWidgetController::kKeptForModel
            << QStringLiteral("Recording kept") << QStringLiteral("Fix");
        const QString failedParts = QStringLiteral("Parts of it could not be transcribed. Retry to try again.");
        QTest::newRow("parts not transcribed") << ended(OutcomeKind::NotAllTranscribed, failedParts) << failedParts
                                               << QStringLiteral("Recording kept") << QStringLiteral("Retry");
    }
    void keptOutcomesAreSaid()
    {
        QFETCH(PostRecordingOutcome, outcome);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, action);
        Rig rig;
        QVERIFY(rig.recordFor(25));
        QTRY_COMPARE_WITH_TIMEOUT(rig.processing.runs.size(), size_t(1), kWait);
        rig.processing.end(0, outcome);
        QCOMPARE(rig.mode(), Mode::Error);
        QCOMPARE(rig.widget->errorMessage(), message);
        QCOMPARE(rig.widget->errorTitle(), title);
        QCOMPARE(rig.widget->errorAction(), action);
        // The bar shows title and message together: the message never says
        // the title again.
        QVERIFY2(!message.contains(title, Qt::CaseInsensitive), qPrintable(message));
        if (action == QLatin1String("Retry")) {
            rig.widget->fixError();
            QCOMPARE(rig.processing.retries, 1);
            QCOMPARE(rig.mode(), Mode::Off);
        }
        // An error of another kind later is the capture's own again.
        rig.widget->setMode(OrvoWidgetMode::error(QStringLiteral("Couldn't start capture")));
        QCOMPARE(rig.widget->errorTitle(), QStringLiteral("Not capturing"));
        QCOMPARE(rig.widget->errorAction(), QStringLiteral("Fix"));

        // The speech model arrives: kept recordings are run again.
        OrvoWidgetController::Dependencies deps;
        deps.processor = &rig.processing;
        deps.models = rig.models.get();
        OrvoWidgetController withModels(std::move(deps));
        const int before = rig.processing.retries;
        emit rig.models->hasModelChanged();
        QCOMPARE(rig.processing.retries, before + 1);
    }

    // The speech model put into the models folder by hand after its download
    // failed, the application running: Fix on "Recording kept" finds it,
    // clears the failure, tells whoever waits for a model and runs the kept
    // recordings again; the widget closes its bar.
    void aModelPutInPlaceByHandIsFound()
    {
        Rig rig;
        QTemporaryDir folder;
        speech::OrvoModelManager::Settings settings;
        settings.modelsFolder = folder.path();
        speech::OrvoModelManager models(settings); // no small model, no download
        models.retry();
        QVERIFY(!models.hasModel() && models.upgradeError());
        rig.widget.reset();
        OrvoWidgetController::Dependencies deps;
        deps.coordinator = rig.coordinator.get();
        deps.processor = &rig.processing;
        deps.models = &models;
        deps.clock = &rig.clock;
        OrvoWidgetController widget(std::move(deps));
        QVERIFY(rig.startRecording());
        rig.coordinator->ingest(TranscriptLine::Speaker::Me, test::voicedTone(16'000),
                                std::chrono::steady_clock::now());
        rig.clock.advance(25s);
        rig.coordinator->stop();
        QTRY_COMPARE_WITH_TIMEOUT(rig.processing.runs.size(), size_t(1), kWait);
        rig.processing.end(0, ended(OutcomeKind::WaitingForModel));
        QCOMPARE(widget.modeKind(), Mode::Error);
        QCOMPARE(widget.errorTitle(), QStringLiteral("Recording kept"));

        QFile model(folder.filePath(QString::fromLatin1(speech::OrvoModelManager::kBaseFileName)));
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write("a model put in place by hand");
        model.close();
        QSignalSpy found(&models, &speech::OrvoModelManager::hasModelChanged);
        widget.fixError();
        QCOMPARE(found.size(), 1);
        QVERIFY(models.hasModel() && !models.upgradeError() && !models.isUpgrading());
        QCOMPARE(models.activeModel(), speech::OrvoModelManager::ActiveModel::Base);
        QVERIFY(rig.processing.retries >= 1);
        QCOMPARE(widget.modeKind(), Mode::Off);
        // Found once: a later Retry has nothing new to tell.
        models.retry();
        QCOMPARE(found.size(), 1);
    }

    // A recording kept for want of a speech model after its download
    // failed; the model is put in place by hand and the kept list's Retry
    // runs the recording again: the tray menu's notice of the failed
    // download goes with its cause (it once stayed, with its Retry), and the
    // widget shows the transcription while it runs (it once said nothing
    // and stayed idle), then closes once the meeting is stored.
    void aRetriedKeptRecordingIsShownAndTheModelNoticeGoes()
    {
        QTemporaryDir home;
        QVERIFY(test::useTemporaryHome(home));
        test::ProcessingRig p;
        test::RecordingRig::Options options;
        options.makeCoordinator = false;
        options.script = {QStringLiteral("We can start the whole rollout in March with your security team next week.")};
        test::RecordingRig rig(options);
        // Only the larger model, fetched from a port where nothing listens.
        const QByteArray modelBytes("lmgg a model put in place by hand");
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = rig.dir.filePath(QStringLiteral("absent.bin"));
        settings.modelsFolder = rig.dir.filePath(QStringLiteral("Models"));
        settings.baseModelUrl = QUrl(QStringLiteral("http://127.0.0.1:9/ggml-base.en.bin"));
        settings.baseModelSha256 = QCryptographicHash::hash(modelBytes, QCryptographicHash::Sha256).toHex();
        settings.requireHttps = false;
        rig.models = std::make_unique<speech::OrvoModelManager>(settings);
        auto deps = rig.dependencies();
        deps.loader = rig.models->loader(test::ScriptedRecognizer::loader(rig.stt));
        rig.coordinator = std::make_unique<OrvoTranscriptionCoordinator>(*rig.models, std::move(deps));
        p.transcribeLater
            = [&rig](std::vector<float> samples, QObject *context, std::function<void(const LaterText &)> done) {
                  rig.coordinator->transcribeLater(std::move(samples), context, std::move(done));
              };
        QSignalSpy failed(rig.models.get(), &speech::OrvoModelManager::upgradeFinished);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        rig.models->upgradeToBase();
        QVERIFY(failed.wait(kWait));
        QVERIFY(rig.models->upgradeError());

        RecorderUi::Services services;
        services.models = rig.models.get();
        services.defaults = &rig.defaults;
        services.clock = &rig.clock;
        RecorderUi::instance().install(services);
        OrvoMenuModel menu;
        QVERIFY(menu.modelError().startsWith(QStringLiteral("The speech model could not be downloaded")));

        // The recording: 25 s of audio, its one window given up for want of a model.
        auto recording = std::make_shared<OrvoRecording>(QStringLiteral("Zoom"));
        recording->setStartedAt(p.clock.now().addSecs(-25));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString analysis = p.tmp() + QStringLiteral("/orvo-analysis-") + id + QStringLiteral(".wav");
        {
            auto wav = speech::AudioFileWriter::create(analysis, speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(wav);
            const std::vector<float> voiced = test::voicedTone(16'000 * 25);
            QVERIFY(wav->write(voiced.data(), voiced.size()));
        }
        recording->windowStarted();
        recording->windowGivenUp({TranscriptLine::Speaker::Them, qint64(0), qint64(25'000)});
        recording->finish(p.clock.now(), 25, std::nullopt, analysis);
        std::optional<PostRecordingOutcome> first;
        p.make().process(recording, 25, [&](const PostRecordingOutcome &outcome) { first = outcome; });
        QTRY_VERIFY_WITH_TIMEOUT(first.has_value(), kWait);
        QCOMPARE(first->kind, OutcomeKind::WaitingForModel);

        OrvoWidgetController::Dependencies widgetDeps;
        widgetDeps.processor = &p.make();
        widgetDeps.models = rig.models.get();
        widgetDeps.clock = &rig.clock;
        OrvoWidgetController widget(std::move(widgetDeps));
        QCOMPARE(widget.keptRecordingRows()->rowCount(), 1);
        QCOMPARE(widget.modeKind(), Mode::Off);

        QFile model(rig.models->baseModelFilePath());
        QVERIFY(model.open(QIODevice::WriteOnly) && model.write(modelBytes) == modelBytes.size());
        model.close();
        rig.stt->hold = true;
        widget.retryKept();
        QCOMPARE(widget.modeKind(), Mode::Processing);
        QCOMPARE(widget.processingNote(), OrvoWidgetController::kTranscribingKept);
        QCOMPARE(widget.keptRecordingRows()->rowCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(menu.modelError(), QString(), kWait);
        QVERIFY(!rig.models->upgradeError());

        QTRY_VERIFY_WITH_TIMEOUT(rig.stt->heldCount() > 0, kWait);
        QCOMPARE(widget.modeKind(), Mode::Processing);
        rig.stt->release();
        QTRY_COMPARE_WITH_TIMEOUT(widget.modeKind(), Mode::Off, kWait);
        QCOMPARE(p.history.meetings().size(), 1);
        QCOMPARE(widget.keptRecordingRows()->rowCount(), 0);
        QCOMPARE(menu.modelError(), QString());
        RecorderUi::instance().install({});
        p.processor.reset();
    }

    // A Fix that fetches the speech model follows the download to its end,
    // from a port where nothing listens: for a recording kept for the model
    // the processing form shows the download, then why it failed with Retry;
    // after a refused start the error bar comes back with why, and Retry
    // (the widget once went back to idle and said nothing, only the tray
    // did). Retry fetches it again; a model then put in place by hand is
    // taken up by Retry and the widget closes.
    void aFailedDownloadAfterFixIsSaid_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("a recording kept for the model") << true;
        QTest::newRow("a refused start") << false;
    }
    void aFailedDownloadAfterFixIsSaid()
    {
        QFETCH(bool, kept);
        Rig rig;
        QTemporaryDir folder;
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = folder.filePath(QStringLiteral("absent.bin"));
        settings.modelsFolder = folder.filePath(QStringLiteral("Models"));
        settings.baseModelUrl = QUrl(QStringLiteral("http://127.0.0.1:9/ggml-base.en.bin"));
        settings.baseModelSha256 = QByteArray(64, 'a');
        settings.requireHttps = false;
        speech::OrvoModelManager models(settings);
        QVERIFY(!models.hasModel());
        rig.widget.reset();
        OrvoWidgetController::Dependencies deps;
        deps.coordinator = rig.coordinator.get();
        deps.processor = &rig.processing;
        deps.models = &models;
        deps.clock = &rig.clock;
        deps.isCoaching = [&rig] {
            return rig.coaching;
        };
        OrvoWidgetController widget(std::move(deps));
        RecorderUi::Services services;
        services.controller = &widget;
        services.models = &models;
        services.defaults = &rig.defaults;
        services.clock = &rig.clock;
        RecorderUi::instance().install(services);
        OrvoMenuModel menu;

        if (kept) {
            QVERIFY(rig.startRecording());
            rig.coordinator->ingest(TranscriptLine::Speaker::Me, test::voicedTone(16'000),
                                    std::chrono::steady_clock::now());
            rig.clock.advance(25s);
            rig.coordinator->stop();
            QTRY_COMPARE_WITH_TIMEOUT(rig.processing.runs.size(), size_t(1), kWait);
            rig.processing.end(0, ended(OutcomeKind::WaitingForModel));
            QCOMPARE(widget.errorTitle(), QStringLiteral("Recording kept"));
        } else {
            rig.coaching = true;
            widget.record();
            rig.coaching = false;
            QCOMPARE(widget.errorTitle(), QStringLiteral("Not capturing"));
        }
        QCOMPARE(widget.modeKind(), Mode::Error);
        QCOMPARE(widget.errorAction(), QStringLiteral("Fix"));

        QSignalSpy downloads(&models, &speech::OrvoModelManager::upgradeFinished);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
            if (attempt == 0)
                widget.fixError();
            else if (kept)
                widget.retryModel(); // the processing form's Retry
            else
                widget.fixError(); // the error bar's Retry
            QVERIFY(models.isUpgrading());
            if (kept) {
                QCOMPARE(widget.modeKind(), Mode::Processing);
                QCOMPARE(widget.modelLine(), QStringLiteral("Downloading the speech model — 0 %"));
            }
            QVERIFY(downloads.wait(kWait));
            const QString failure = menu.modelError();
            QVERIFY2(failure.startsWith(QStringLiteral("The speech model could not be downloaded")),
                     qPrintable(failure));
            if (kept) {
                // The processing form: "Recording kept", why, and Retry.
                QCOMPARE(widget.modeKind(), Mode::Processing);
                QVERIFY(widget.modelFailed());
                QCOMPARE(widget.modelLine(), failure);
            } else {
                QCOMPARE(widget.modeKind(), Mode::Error);
                QCOMPARE(widget.errorTitle(), QStringLiteral("Not capturing"));
                QCOMPARE(widget.errorMessage(), failure);
                QCOMPARE(widget.errorAction(), QStringLiteral("Retry"));
            }
        }

        QFile model(models.baseModelFilePath());
        QVERIFY(model.open(QIODevice::WriteOnly) && model.write("a model put in place by hand") > 0);
        model.close();
        const int retries = rig.processing.retries;
        if (kept)
            widget.retryModel();
        else
            widget.fixError();
        QVERIFY(models.hasModel());
        QCOMPARE(rig.processing.retries, retries + 1); // what waited for the model runs
        QCOMPARE(widget.modeKind(), Mode::Off);
        QCOMPARE(menu.modelError(), QString());
        RecorderUi::instance().install({});
    }

    // A recording an earlier process left unfinished is transcribed at the
    // next start: the widget shows it being transcribed and the tray menu
    // says so (a 7 min recording was once transcribed there for as long with
    // the widget idle and the tray silent); both end once it is stored.
    void aRecordingTakenUpAtStartIsShownWhileTranscribed()
    {
        QTemporaryDir home;
        QVERIFY(test::useTemporaryHome(home));
        test::ProcessingRig p;
        test::RecordingRig::Options options;
        options.script = {QStringLiteral("We can start the whole rollout in March with your security team next week.")};
        test::RecordingRig rig(options);
        QVERIFY(rig.models->hasModel());
        p.transcribeLater
            = [&rig](std::vector<float> samples, QObject *context, std::function<void(const LaterText &)> done) {
                  rig.coordinator->transcribeLater(std::move(samples), context, std::move(done));
              };

        // The earlier process: a stopped recording of 25 s whose one window
        // was still being transcribed when it quit.
        auto recording = std::make_shared<OrvoRecording>(QStringLiteral("Zoom"));
        recording->setStartedAt(p.clock.now().addSecs(-25));
        const QString analysis = p.tmp() + QStringLiteral("/orvo-analysis-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".wav");
        {
            auto wav = speech::AudioFileWriter::create(analysis, speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(wav);
            const std::vector<float> voiced = test::voicedTone(16'000 * 25);
            QVERIFY(wav->write(voiced.data(), voiced.size()));
        }
        p.make().hold(recording);
        recording->windowStarted({TranscriptLine::Speaker::Them, qint64(0), qint64(25'000)});
        recording->finish(p.clock.now(), 25, std::nullopt, analysis);
        p.make().quitting();
        p.make().close();
        p.processor.reset();

        // The next start.
        OrvoWidgetController::Dependencies deps;
        deps.processor = &p.make();
        deps.models = rig.models.get();
        deps.clock = &rig.clock;
        OrvoWidgetController widget(std::move(deps));
        RecorderUi::Services services;
        services.controller = &widget;
        services.models = rig.models.get();
        services.defaults = &rig.defaults;
        services.clock = &rig.clock;
        RecorderUi::instance().install(services);
        OrvoMenuModel menu;
        QCOMPARE(menu.statusLine(), QStringLiteral("Local meeting transcription"));
        rig.stt->hold = true;
        QCOMPARE(p.make().recoverUnsaved(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(widget.modeKind(), Mode::Processing, kWait);
        QCOMPARE(widget.processingNote(), OrvoWidgetController::kTranscribingKept);
        QCOMPARE(menu.statusLine(), OrvoWidgetController::kTranscribingKept);
        QCOMPARE(menu.toolTip(), QStringLiteral("Parleyhound\n") + OrvoWidgetController::kTranscribingKept);
        QTRY_VERIFY_WITH_TIMEOUT(rig.stt->heldCount() > 0, kWait);
        QCOMPARE(widget.modeKind(), Mode::Processing);
        rig.stt->release();
        QTRY_COMPARE_WITH_TIMEOUT(widget.modeKind(), Mode::Off, kWait);
        QCOMPARE(p.history.meetings().size(), 1);
        QCOMPARE(menu.statusLine(), QStringLiteral("Local meeting transcription"));
        QCOMPARE(menu.toolTip(), QStringLiteral("Parleyhound"));
        RecorderUi::instance().install({});
        p.processor.reset();
    }

    // Retry stores a meeting whose save had failed, at once: no recording
    // is transcribed, so the widget shows none and the tray menu says none
    // (the stored meeting was once counted as a kept recording still being
    // transcribed, which never ended).
    void aMeetingStoredByRetryIsNoTranscription()
    {
        QTemporaryDir home;
        QVERIFY(test::useTemporaryHome(home));
        test::ProcessingRig p;
        auto recording = std::make_shared<OrvoRecording>(QStringLiteral("Zoom"));
        recording->setStartedAt(p.clock.now().addSecs(-900));
        const QStringList spoken {
            QStringLiteral("Our team compared Zenith and your offer on price for the whole rollout."),
            QStringLiteral("I'll send the pricing sheet to your security team by Friday."),
            QStringLiteral("We can start the whole rollout in March with your security team next week.")};
        for (int i = 0; i < spoken.size(); ++i)
            recording->appendLine(
                TranscriptLine::make(i % 2 ? TranscriptLine::Speaker::Me : TranscriptLine::Speaker::Them, spoken[i],
                                     p.clock.now().addSecs(-900 + 5 * i), i * 5'000, i * 5'000 + 4'000));
        recording->finish(p.clock.now(), 900, std::nullopt, std::nullopt);
        std::optional<PostRecordingOutcome> failed;
        {
            test::ReadOnlyFolder readOnly(p.history.directory());
            p.make().process(recording, 900, [&](const PostRecordingOutcome &outcome) { failed = outcome; });
            QTRY_VERIFY_WITH_TIMEOUT(failed.has_value(), kWait);
        }
        QCOMPARE(failed->kind, OutcomeKind::SaveFailed);

        OrvoWidgetController::Dependencies deps;
        deps.processor = &p.make();
        deps.clock = &p.clock;
        OrvoWidgetController widget(std::move(deps));
        RecorderUi::Services services;
        services.controller = &widget;
        services.defaults = &p.defaults;
        services.clock = &p.clock;
        RecorderUi::instance().install(services);
        OrvoMenuModel menu;
        QCOMPARE(widget.keptRecordingRows()->rowCount(), 1);
        widget.retryKept();
        QCOMPARE(p.history.meetings().size(), 1);
        QCOMPARE(widget.keptRecordingRows()->rowCount(), 0);
        QCOMPARE(widget.modeKind(), Mode::Off);
        QCOMPARE(widget.processingNote(), QString());
        QCOMPARE(menu.statusLine(), QStringLiteral("Local meeting transcription"));
        RecorderUi::instance().install({});
        p.processor.reset();
    }

    void keptRecordingLines()
    {
        KeptRecording kept;
        kept.startedAt = QDateTime(QDate(2025, 1, 6), QTime(10, 0), Qt::LocalTime);
        kept.durationSeconds = 1'790;
        kept.state = QStringLiteral("Waiting for the speech model");
        QCOMPARE(OrvoWidgetController::keptRecordingLine(kept),
                 QStringLiteral("Recording of 6 Jan, 10:00 (30 min): Waiting for the speech model"));
        kept.startedAt.reset();
        kept.durationSeconds = 5;
        QCOMPARE(OrvoWidgetController::keptRecordingLine(kept),
                 QStringLiteral("Recording of an unknown time (1 min): Waiting for the speech model"));
    }

    // The card stays while the pointer is on it, however long, and goes 8 s
    // after the pointer leaves; closing it, or a new recording, ends the
    // countdown for good.
    void theCardCollapsesEightSecondsAfterThePointerLeaves()
    {
        Rig rig;
        QVERIFY(reach(rig, QStringLiteral("summaryReady")));
        QCOMPARE(rig.widget->summary()->bullets, QStringList {headlineOf(0)});
        rig.clock.advance(3s);
        rig.widget->setCardHovered(true);
        rig.clock.advance(60s);
        QCOMPARE(rig.mode(), Mode::SummaryReady);
        rig.widget->setCardHovered(false);
        rig.clock.advance(7999ms);
        QCOMPARE(rig.mode(), Mode::SummaryReady);
        rig.clock.advance(1ms);
        QCOMPARE(rig.mode(), Mode::Off);
        QVERIFY(!rig.widget->hasCard());
        QCOMPARE(rig.widget->summary(), std::nullopt);

        rig.widget->showRemoteSummaryCard(callSummary({QStringLiteral("Budget approved")}));
        rig.clock.advance(3s);
        rig.widget->dismissCard();
        rig.widget->showDetected(QStringLiteral("zoom"), std::nullopt);
        rig.clock.advance(8s);
        QCOMPARE(rig.mode(), Mode::Armed);

        rig.widget->dismissCard();
        rig.widget->showRemoteSummaryCard(callSummary({QStringLiteral("Budget approved")}));
        rig.widget->setCardHovered(true);
        QVERIFY(rig.startRecording());
        QCOMPARE(rig.mode(), Mode::Recording);
        QVERIFY(!rig.widget->hasCard());
        QVERIFY(!rig.widget->cardHovered());
        rig.clock.advance(8s);
        QCOMPARE(rig.mode(), Mode::Recording);
    }

    // A live-coached call's card: its first finding, or "Recap ready" when
    // the summary has content but no finding nor step; a summary without
    // content ends the call's processing like "no summary" does. The card
    // belongs to no stored meeting: opening it opens the call it sums up,
    // or the meetings when that call is not known.
    void aLiveCallsSummary_data()
    {
        QTest::addColumn<records::CallSummary>("summary");
        QTest::addColumn<QString>("callId");
        QTest::addColumn<Mode>("to");
        QTest::addColumn<QString>("headline");
        QTest::newRow("finding") << callSummary({QStringLiteral("Budget approved")}) << QStringLiteral("42")
                                 << Mode::SummaryReady << QStringLiteral("Budget approved");
        QTest::newRow("pains only") << callSummary({}, {QStringLiteral("Manual reporting")}) << QStringLiteral("7")
                                    << Mode::SummaryReady << QStringLiteral("Recap ready");
        QTest::newRow("call not known") << callSummary({QStringLiteral("Budget approved")}) << QString()
                                        << Mode::SummaryReady << QStringLiteral("Budget approved");
        QTest::newRow("no content") << records::CallSummary() << QStringLiteral("42") << Mode::Off << QString();
    }

    void aLiveCallsSummary()
    {
        QFETCH(records::CallSummary, summary);
        QFETCH(QString, callId);
        QFETCH(Mode, to);
        QFETCH(QString, headline);
        Rig rig;
        rig.widget->beginRemoteProcessing();
        QCOMPARE(rig.mode(), Mode::Processing);
        rig.widget->showRemoteSummaryCard(summary, callId);
        QCOMPARE(rig.mode(), to);
        QCOMPARE(rig.widget->cardHeadline(), headline);
        if (to != Mode::SummaryReady)
            return;
        QCOMPARE(rig.widget->cardActions(), QStringList());
        QCOMPARE(rig.widget->cardMeetingId(), std::nullopt);
        QCOMPARE(rig.widget->summary(), std::nullopt);
        rig.widget->openCardMeeting();
        if (callId.isEmpty()) {
            QCOMPARE(rig.opened, QList<std::optional<QUuid>>({std::nullopt}));
            QVERIFY(rig.openedCalls.isEmpty());
        } else {
            QVERIFY(rig.opened.isEmpty());
            QCOMPARE(rig.openedCalls, QList<qint64>({callId.toLongLong()}));
        }
    }

    // The record control: during a live-coached call it refuses without
    // asking the recording; a start refused for sign-in opens the sign-in
    // screens and leaves the widget off; another refusal shows its reason,
    // or "Check microphone access" when there is none; a start the widget's
    // own Stop cancels is no refusal.
    void recordRefusals_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<Mode>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("loads");
        QTest::addColumn<bool>("signIn");
        QTest::newRow("live call") << "coaching" << Mode::Error << OrvoWidgetController::kCoachingRunning << 0 << false;
        QTest::newRow("signed out") << "signedOut" << Mode::Off << QString() << 0 << true;
        QTest::newRow("microphone refused") << "micRefused" << Mode::Error << kMicRefused << 1 << false;
        QTest::newRow("stopped elsewhere while starting")
            << "cancelled" << Mode::Error << OrvoWidgetController::kCheckMicrophone << 1 << false;
        QTest::newRow("stopped by the widget while starting") << "widgetStop" << Mode::Armed << QString() << 1 << false;
    }

    void recordRefusals()
    {
        QFETCH(QString, refusal);
        QFETCH(Mode, to);
        QFETCH(QString, message);
        QFETCH(int, loads);
        QFETCH(bool, signIn);
        Rig rig;
        rig.widget->showDetected(QStringLiteral("zoom"), std::nullopt);
        QSignalSpy posted(&shell::AppEvents::instance(), &shell::AppEvents::posted);
        rig.coaching = refusal == QLatin1String("coaching");
        if (refusal == QLatin1String("signedOut"))
            rig.coordinator->setRecordGate([] { return false; });
        if (refusal == QLatin1String("micRefused"))
            rig.refuseMicrophone();
        if (refusal == QLatin1String("cancelled") || refusal == QLatin1String("widgetStop"))
            rig.holdStart();
        rig.widget->record();
        if (refusal == QLatin1String("cancelled"))
            rig.coordinator->stop();
        if (refusal == QLatin1String("widgetStop"))
            rig.widget->stopRecording();
        QVERIFY(QTest::qWaitFor([&] { return !rig.coordinator->isStarting(); }, kWait));
        QCOMPARE(rig.mode(), to);
        QCOMPARE(rig.widget->errorMessage(), message);
        QCOMPARE(rig.loads, loads);
        QVERIFY(!rig.coordinator->isRunning());
        QCOMPARE(posted.size(), signIn ? 1 : 0);
        if (signIn)
            QCOMPARE(posted.at(0).at(0).toString(), shell::AppEvents::openSignIn);
    }

    // The record control asks for a recording that counts from now.
    void recordStartsARecordingAtOnce()
    {
        Rig rig;
        rig.widget->showDetected(QStringLiteral("zoom"), std::nullopt);
        rig.widget->record();
        QTRY_VERIFY_WITH_TIMEOUT(rig.coordinator->isRunning(), kWait);
        QVERIFY(!rig.coordinator->awaitingSpeech());
        QCOMPARE(rig.mode(), Mode::Recording);
        QCOMPARE(rig.widget->errorMessage(), QString());
    }

    // A widget made while a recording runs shows it at once.
    void aRecordingAlreadyRunningIsShown()
    {
        Rig rig;
        QVERIFY(rig.startRecording());
        rig.makeWidget();
        QCOMPARE(rig.mode(), Mode::Recording);
        rig.stopAfter(25);
        QCOMPARE(rig.mode(), Mode::Processing);
        QCOMPARE(rig.processing.runs.size(), size_t(1));
    }

    // Each level enters the waveform at the 0.18 floor or above; the oldest
    // goes, 11 stay, and a fresh widget rests at 0.08.
    void levelsHaveAFloor_data()
    {
        QTest::addColumn<qreal>("level");
        QTest::addColumn<qreal>("drawn");
        QTest::newRow("silence") << 0.0 << 0.18;
        QTest::newRow("quiet") << 0.05 << 0.18;
        QTest::newRow("at the floor") << 0.18 << 0.18;
        QTest::newRow("speech") << 0.5 << 0.5;
        QTest::newRow("loud") << 1.0 << 1.0;
    }

    void levelsHaveAFloor()
    {
        QFETCH(qreal, level);
        QFETCH(qreal, drawn);
        Rig rig;
        QCOMPARE(rig.widget->levels(), QList<qreal>(11, 0.08));
        rig.widget->pushLevel(0.7);
        rig.widget->pushLevel(level);
        QList<qreal> expected(9, 0.08);
        expected << 0.7 << drawn;
        QCOMPARE(rig.widget->levels(), expected);
    }

    // The recording's meters feed the waveform.
    void theMetersFeedTheWaveform()
    {
        Rig rig;
        QVERIFY(rig.startRecording());
        QSignalSpy levels(rig.widget.get(), &OrvoWidgetController::levelsChanged);
        rig.coordinator->ingest(TranscriptLine::Speaker::Me, test::voicedTone(8'000), std::chrono::steady_clock::now());
        QVERIFY(levels.size() > 0);
        QCOMPARE(rig.widget->levels().size(), 11);
        QCOMPARE(rig.widget->levels().last(), std::max<qreal>(rig.coordinator->level(), 0.18));
        // The view reads the newest level, a number, not the list.
        QCOMPARE(rig.widget->property("level").toDouble(), rig.widget->levels().last());
    }

    // Recordings that overlap their processing. Steps: "rec N" records N
    // seconds; "start" starts one; "stop N" stops it after N seconds; "end
    // K <outcome>" ends run K; "remote" is a live call's card arriving;
    // "card" a card put up directly. Every stopped recording of 20 s or more
    // is processed, whatever the widget shows; a run that ends under a newer
    // recording keeps its card until that recording settles, when the newer
    // card wins, else the kept one shows; a failed save outranks a card.
    void overlappingRecordings_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<Mode>("to");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("inFlight");

        const QString diskFull = QStringLiteral("Disk full");
        QTest::newRow("a recording during processing records") << "rec 25; start" << Mode::Recording << "" << 1 << 1;
        QTest::newRow("and is processed too") << "rec 25; start; stop 30" << Mode::Processing << "" << 2 << 2;
        QTest::newRow("an earlier card waits for the recording")
            << "rec 25; start; end 0 stored" << Mode::Recording << "" << 1 << 0;
        QTest::newRow("and shows when it is too short")
            << "rec 25; start; end 0 stored; stop 5" << Mode::SummaryReady << headlineOf(0) << 1 << 0;
        QTest::newRow("and waits for its processing")
            << "rec 25; start; end 0 stored; stop 30" << Mode::Processing << "" << 2 << 1;
        QTest::newRow("the newer card wins")
            << "rec 25; start; end 0 stored; stop 30; end 1 stored" << Mode::SummaryReady << headlineOf(1) << 2 << 0;
        QTest::newRow("the kept card shows when the newer is refused")
            << "rec 25; start; end 0 stored; stop 30; end 1 refused" << Mode::SummaryReady << headlineOf(0) << 2 << 0;
        QTest::newRow("the kept card shows when the newer is filler")
            << "rec 25; start; end 0 stored; stop 30; end 1 filler" << Mode::SummaryReady << headlineOf(0) << 2 << 0;
        QTest::newRow("an earlier run ending after a newer card leaves it")
            << "rec 25; rec 30; end 1 stored; end 0 stored" << Mode::SummaryReady << headlineOf(1) << 2 << 0;
        QTest::newRow("an earlier run still going after a short recording")
            << "rec 25; rec 5" << Mode::Processing << "" << 1 << 1;
        QTest::newRow("shows its card when it ends")
            << "rec 25; rec 5; end 0 stored" << Mode::SummaryReady << headlineOf(0) << 1 << 0;
        QTest::newRow("a stop under a card put up is processed")
            << "start; card; stop 30" << Mode::Processing << "" << 1 << 1;
        QTest::newRow("a live call's card waits for the recording")
            << "start; remote; stop 5" << Mode::SummaryReady << "Budget approved" << 0 << 0;
        QTest::newRow("a refused transcript goes off") << "rec 25; end 0 refused" << Mode::Off << "" << 1 << 0;
        QTest::newRow("filler only goes off") << "rec 25; end 0 filler" << Mode::Off << "" << 1 << 0;
        QTest::newRow("a failed save shows its sentence")
            << "rec 25; end 0 failed" << Mode::Error << diskFull << 1 << 0;
        QTest::newRow("a failed save without one")
            << "rec 25; end 0 failedSilently" << Mode::Error << OrvoWidgetController::kSaveFailed << 1 << 0;
        QTest::newRow("a failed save outranks a newer card")
            << "rec 25; start; end 0 failed; stop 30; end 1 stored" << Mode::Error << diskFull << 2 << 0;
        QTest::newRow("a failed save under a newer card replaces it")
            << "rec 25; rec 30; end 1 stored; end 0 failed" << Mode::Error << diskFull << 2 << 0;
    }

    void overlappingRecordings()
    {
        QFETCH(QString, steps);
        QFETCH(Mode, to);
        QFETCH(QString, shown);
        QFETCH(int, runs);
        QFETCH(int, inFlight);
        Rig rig;
        for (const QString &step : steps.split(QStringLiteral("; "))) {
            const QStringList word = step.split(u' ');
            if (word[0] == QLatin1String("rec")) {
                QVERIFY(rig.recordFor(word[1].toInt()));
            } else if (word[0] == QLatin1String("start")) {
                QVERIFY(rig.startRecording());
                QCOMPARE(rig.mode(), Mode::Recording);
            } else if (word[0] == QLatin1String("stop")) {
                rig.stopAfter(word[1].toInt());
            } else if (word[0] == QLatin1String("remote")) {
                rig.widget->showRemoteSummaryCard(callSummary({QStringLiteral("Budget approved")}));
            } else if (word[0] == QLatin1String("card")) {
                rig.widget->showCard(intelligence::SummaryCardContent::make(QStringLiteral("Preview"), {}),
                                     std::nullopt);
            } else if (word[0] == QLatin1String("end")) {
                const int index = word[1].toInt();
                rig.processing.end(index, outcomeNamed(word[2], index));
            } else {
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(rig.mode(), to);
        QCOMPARE(int(rig.processing.runs.size()), runs);
        QCOMPARE(rig.widget->runsInFlight(), inFlight);
        if (to == Mode::Error)
            QCOMPARE(rig.widget->errorMessage(), shown);
        if (to != Mode::SummaryReady)
            return;
        QCOMPARE(rig.widget->cardHeadline(), shown);
        // A stored meeting's card carries its summary and opens its meeting.
        for (int index = 0; index < runs; ++index) {
            if (shown != headlineOf(index))
                continue;
            QCOMPARE(rig.widget->summary()->bullets, QStringList {headlineOf(index)});
            rig.widget->openCardMeeting();
            QCOMPARE(rig.opened, QList<std::optional<QUuid>>({meetingOf(index)}));
            QCOMPARE(rig.mode(), Mode::Off);
        }
    }
};

QTEST_MAIN(TestWidgetController)
#include "tst_widgetcontroller.moc"
