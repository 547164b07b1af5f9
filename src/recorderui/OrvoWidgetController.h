#pragma once

// The recorder's floating widget as a state machine: its mode, the rolling
// input levels of its waveform and the summary card offered when a recording
// or a live-coached call has ended. It follows the recording coordinator
// (running flag and level), the auto-start controller (a detected meeting),
// the window manager (a live-coached call's backend summary) and the user's
// clicks in the widget's forms, and hands every stopped recording to the
// post-recording processing. One per application; main thread only.
//
// Every stopped recording is handled whatever the widget shows: one under
// 20 s is dropped with both its audio files; every longer one starts its own
// processing run, and runs overlap freely (a recording may start while the
// previous one is still being processed). What the widget shows follows the
// newest recording:
// - while a recording runs, its form stays up; a run of an earlier recording
//   that ends meanwhile keeps its outcome for later (its meeting is stored
//   all the same);
// - while the newest recording's run is still going, its processing form
//   stays up and earlier runs' outcomes are kept the same way;
// - once the newest recording is settled, the widget shows the best outcome
//   kept or arrived: a failed save (it needs the user) before a card, and
//   among equals the later recording's. An outcome never replaces a better
//   one on screen. The newest run's refused or filler-only transcript shows
//   what was kept, else the processing of an earlier run still going, else
//   nothing.
// Only one card can be up, so a card that loses stays unshown; its meeting is
// in the meeting list like every stored one.

#include "design/TextRowsModel.h"
#include "intelligence/SummaryCardContent.h"
#include "recorder/RecorderWidget.h"
#include "records/CallSummary.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace ph {
class Clock;
}
namespace ph {
class Timer;
}
namespace ph::recorder {
class OrvoRecording;
class OrvoTranscriptionCoordinator;
} // namespace ph::recorder

namespace ph::speech {
class OrvoModelManager;
}

namespace ph::recorderui {

class PostRecordingProcessor;
struct PostRecordingOutcome;
struct KeptRecording;

class OrvoWidgetController : public recorder::RecorderWidget
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the recorder widget")
    Q_PROPERTY(Mode mode READ modeKind NOTIFY modeChanged)
    // Whether the last change of mode asked for the widget animation.
    Q_PROPERTY(bool modeAnimated READ lastChangeAnimated NOTIFY modeChanged)
    Q_PROPERTY(QString armedApp READ armedApp NOTIFY modeChanged)
    Q_PROPERTY(bool hasBrief READ hasBrief NOTIFY modeChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY modeChanged)
    // The error bar's title and action: "Not capturing" with "Fix", or, for
    // a meeting that could not be stored, "Not saved" with "Retry".
    Q_PROPERTY(QString errorTitle READ errorTitle NOTIFY modeChanged)
    Q_PROPERTY(QString errorAction READ errorAction NOTIFY modeChanged)
    // Recordings kept on disk that are not stored meetings yet, one line
    // each with what they wait for (the tray menu and the settings list them).
    Q_PROPERTY(ph::design::TextRowsModel *keptRecordings READ keptRecordingRows CONSTANT)
    // The newest input level, which the waveform shows.
    Q_PROPERTY(qreal level READ level NOTIFY levelsChanged)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY cardChanged)
    Q_PROPERTY(QString cardHeadline READ cardHeadline NOTIFY cardChanged)
    // The card's next steps, one row each (role "text").
    Q_PROPERTY(ph::design::TextRowsModel *cardActions READ cardActionRows CONSTANT)
    Q_PROPERTY(int cardMoreCount READ cardMoreCount NOTIFY cardChanged)
    Q_PROPERTY(bool cardHovered READ cardHovered WRITE setCardHovered NOTIFY cardHoveredChanged)
    // The processing form's second line: empty for the usual wait, a sentence
    // when the newest recording's transcription had to give windows up.
    Q_PROPERTY(QString processingNote READ processingNote NOTIFY processingNoteChanged)
    // The speech model a recording waits for, while it downloads
    // ("Downloading the speech model — 37 %") or after its download failed
    // (the reason); empty otherwise, and while a model is in place (the
    // larger model's download then only serves later recordings).
    Q_PROPERTY(QString modelLine READ modelLine NOTIFY modelChanged)
    Q_PROPERTY(bool modelFailed READ modelFailed NOTIFY modelChanged)
    // Kept recordings being transcribed now (run again, or taken up at this
    // start): kTranscribingKept or "Transcribing 2 kept recordings"; empty
    // while none is. The tray menu says it too.
    Q_PROPERTY(QString keptRunsText READ keptRunsText NOTIFY keptRunsChanged)
public:
    enum Mode { Off, Armed, Error, Recording, Expanded, Processing, SummaryReady, ShareHidden };
    Q_ENUM(Mode)

    static constexpr int kLevelCount = 11;
    static constexpr qreal kRestingLevel = 0.08;
    static constexpr qreal kLevelFloor = 0.18;
    static constexpr std::chrono::seconds kMinimumRecording {20};
    static constexpr std::chrono::seconds kCardCollapse {8};
    // The record control's refusals.
    static inline const QString kCoachingRunning = QStringLiteral("A live-coach call is running. End it first.");
    static inline const QString kSignInToRecord = QStringLiteral("Sign in to record");
    static inline const QString kCheckMicrophone = QStringLiteral("Check microphone access");
    // A recording that waits for the speech model before it can be finished;
    // the bar's title already says it is kept.
    static inline const QString kKeptForModel
        = QStringLiteral("It is transcribed and saved once the speech model is ready");
    // A failed save whose outcome carries no sentence of its own.
    static inline const QString kSaveFailed = QStringLiteral("Couldn't save the meeting");
    // A live-coached call's card whose summary gave no headline nor action.
    static inline const QString kRecapReady = QStringLiteral("Recap ready");
    // Windows of the newest recording took far longer than their audio.
    static inline const QString kSlowTranscription
        = QStringLiteral("Transcribing is slow on this computer: parts are kept as audio only");
    // The newest recording ended on a full disk: its last audio waits.
    static inline const QString kAudioWaitsForRoom
        = QStringLiteral("The disk is full: the audio waits in memory until there is room");
    // Kept recordings run again (a Retry, a model that arrived) are being
    // transcribed and stored.
    static inline const QString kTranscribingKept = QStringLiteral("Transcribing the kept recording");
    // The processing form's note: how much of the call is left to transcribe
    // ("12 s of audio left to transcribe": both sides' windows on the call's
    // one timeline, a stretch counted once), that the transcript is done,
    // kSlowTranscription or kAudioWaitsForRoom.
    static QString processingText(const recorder::OrvoRecording &recording);

    struct Dependencies
    {
        recorder::OrvoTranscriptionCoordinator *coordinator = nullptr; // the shared recording
        // Whether a live-coached call listens now (none: never).
        std::function<bool()> isCoaching;
        // Shows a stored meeting (or the meetings) in the main window.
        std::function<void(std::optional<QUuid>)> openMeeting;
        // Shows a live-coached call (by the backend's id) in the main window.
        std::function<void(qint64)> openCall;
        Clock *clock = nullptr; // Clock::shared()
        // What follows each stopped recording of 20 s or more.
        PostRecordingProcessor *processor = nullptr;
        // The speech model's download (none: not shown).
        speech::OrvoModelManager *models = nullptr;
    };

    explicit OrvoWidgetController(QObject *parent = nullptr);
    explicit OrvoWidgetController(Dependencies dependencies, QObject *parent = nullptr);
    ~OrvoWidgetController() override;

    // RecorderWidget.
    recorder::OrvoWidgetMode mode() const override { return m_mode; }
    std::optional<recorder::OrvoSummary> summary() const override { return m_summary; }
    void showDetected(const QString &app, const std::optional<recorder::OrvoBrief> &brief) override;
    void collapse(bool animated) override;
    void setSummary(std::optional<recorder::OrvoSummary> summary) override;
    void clearCard() override;

    Mode modeKind() const { return Mode(m_mode.kind); }
    bool lastChangeAnimated() const { return m_animated; }
    QString armedApp() const { return m_mode.label; }
    bool hasBrief() const { return m_mode.brief.has_value(); }
    const std::optional<recorder::OrvoBrief> &armedBrief() const { return m_mode.brief; }
    QString errorMessage() const { return m_mode.message; }
    QString errorTitle() const;
    QString errorAction() const;
    design::TextRowsModel *keptRecordingRows() const { return m_keptRows; }
    // One kept recording's line: "Recording of 6 Jan, 10:00 (30 min): Waiting for the speech model".
    static QString keptRecordingLine(const KeptRecording &recording);
    // The last 11 input levels, oldest first.
    QList<qreal> levels() const { return m_levels; }
    qreal level() const { return m_levels.isEmpty() ? 0 : m_levels.last(); }
    const std::optional<intelligence::SummaryCardContent> &card() const { return m_card; }
    std::optional<QUuid> cardMeetingId() const { return m_cardMeetingId; }
    std::optional<qint64> cardCallId() const { return m_cardCallId; }
    bool hasCard() const { return m_card.has_value(); }
    QString cardHeadline() const { return m_card ? m_card->headline : QString(); }
    QStringList cardActions() const { return m_card ? m_card->actions : QStringList(); }
    design::TextRowsModel *cardActionRows() const { return m_cardActionRows; }
    int cardMoreCount() const { return m_card ? m_card->moreCount : 0; }
    bool cardHovered() const { return m_cardHovered; }
    QString processingNote() const { return m_processingNote; }
    QString modelLine() const;
    bool modelFailed() const;
    QString keptRunsText() const;

    // The widget's controls.
    Q_INVOKABLE void record();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void toggleExpanded();
    Q_INVOKABLE void setShareHidden(bool hidden);
    Q_INVOKABLE void dismissCard();
    Q_INVOKABLE void openCardMeeting();
    // The error bar's Fix: for a meeting that could not be stored, tries
    // again; without a speech model (or after its download failed) starts or
    // retries the download; otherwise posts "ph.openWidgetSettings". A
    // download it starts is followed: for a recording kept for the model the
    // processing form shows it (its progress, or why it failed with Retry)
    // until the model is there; otherwise a failure brings the error bar
    // back with why, and Retry.
    Q_INVOKABLE void fixError();
    // Tries the kept recordings and unsaved meetings again (a model put in
    // place by hand meanwhile is taken up first); the processing form shows
    // while the kept recordings run.
    Q_INVOKABLE void retryKept();
    // The processing bar's Retry of a failed model download.
    Q_INVOKABLE void retryModel();
    void setCardHovered(bool hovered);

    // A live-coached call's summary, forwarded by the window manager.
    void beginRemoteProcessing();
    // `callId`: the backend's id of the call, which the card's Open shows
    // (empty: the calls list).
    void showRemoteSummaryCard(const records::CallSummary &summary, const QString &callId = QString());
    void finishRemoteProcessing();

    // Sets the mode directly (screenshots and previews).
    void setMode(const recorder::OrvoWidgetMode &mode, bool animated = true);
    // Shows a card for a stored meeting (or none) and starts its collapse.
    void showCard(const intelligence::SummaryCardContent &content, std::optional<QUuid> meetingId);

    // One input level into the waveform: the oldest entry goes, the level
    // (at least kLevelFloor) comes last. The coordinator's meters feed it.
    void pushLevel(qreal level);
    // Whether the user prefers the expanded card while recording.
    bool userExpanded() const { return m_userExpanded; }
    // Processing runs still going (one per stopped recording of 20 s or more).
    int runsInFlight() const { return int(m_inFlight.size()); }

signals:
    void levelsChanged();
    void modelChanged();
    void cardChanged();
    void cardHoveredChanged();
    void processingNoteChanged();
    void keptRunsChanged();

private:
    // An outcome worth showing: a card (a stored meeting's or a live-coached
    // call's) or a failed save. `order` is the number of recordings stopped
    // up to the one it belongs to (a call's card: up to its arrival).
    struct Shown
    {
        quint64 order = 0;
        bool failed = false;
        intelligence::SummaryCardContent card;
        std::optional<QUuid> meetingId;
        std::optional<recorder::OrvoSummary> summary;
        QString message;
        // What the failure keeps: a meeting not stored (Retry) or a
        // recording waiting for a model (Fix finds or fetches it).
        bool waitsForModel = false;
        // The recording is kept, not yet a meeting: waiting for a model, or
        // parts of it to be transcribed again (Retry).
        bool recordingKept = false;
        // A live-coached call's card: the backend's id of the call, when known.
        std::optional<qint64> callId {};
    };
    static bool outranks(const Shown &candidate, const Shown &other);

    // Runs the kept recordings again; while those that left the kept list
    // run, the processing form shows (over nothing or their own bar).
    void runKeptAgain();
    // `count` kept recordings began to be transcribed.
    void keptRunsBegan(int count);
    void keptRunEnded(const PostRecordingOutcome &outcome);
    void modelDownloadEnded();
    // The error bar says why the speech model's download failed, with Retry.
    void sayDownloadFailed();
    void noteKeptRuns();
    void handleRunningChange(bool running);
    void handleStopped(const std::shared_ptr<recorder::OrvoRecording> &recording);
    void startProcessing(quint64 order, std::shared_ptr<recorder::OrvoRecording> recording, qint64 duration);
    void finishRun(quint64 order, const PostRecordingOutcome &outcome);
    void keep(Shown outcome);
    void settle();
    void present(const Shown &outcome);
    void goOff();
    void finishRecordRequest();
    void showRecording();
    void scheduleCollapse();
    void cancelCollapse();
    bool isRecordingForm() const;

    Dependencies m_deps;
    recorder::OrvoWidgetMode m_mode;
    bool m_animated = false;
    std::optional<recorder::OrvoSummary> m_summary;
    QList<qreal> m_levels;
    design::TextRowsModel *m_cardActionRows;
    std::optional<intelligence::SummaryCardContent> m_card;
    std::optional<QUuid> m_cardMeetingId;
    std::optional<qint64> m_cardCallId;
    bool m_cardHovered = false;
    bool m_userExpanded = false;
    bool m_processingIsRemote = false;
    std::unique_ptr<Timer> m_collapseTimer;

    bool m_running = false; // the coordinator's running flag as last seen
    bool m_stopSeen = false; // stopped; waiting for the recording handed over
    bool m_recordRequested = false; // record() waits for the start to settle
    quint64 m_stops = 0; // recordings stopped so far
    quint64 m_newest = 0; // the order of the newest stopped recording
    std::set<quint64> m_inFlight; // the orders of the runs still going
    int m_keptRuns = 0; // kept recordings run again, not ended yet
    // The error bar's Fix started the speech model's download: for the
    // recording kept on the bar (the processing form follows the download),
    // or for a start that failed without a model.
    bool m_keptWaitsForDownload = false;
    bool m_startWaitsForDownload = false;
    QString m_downloadFailure; // the failed download the error bar said last
    // Unsaved meetings stored while the kept recordings are tried again.
    bool m_retrying = false;
    QSet<QUuid> m_storedDuringRetry;
    std::optional<Shown> m_kept; // the best outcome not shown yet
    std::optional<Shown> m_shown; // the outcome on screen (card or failure)
    bool m_presenting = false;
    QString m_processingNote;
    design::TextRowsModel *m_keptRows;
    void refreshKept();
};

} // namespace ph::recorderui
