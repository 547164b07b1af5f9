#pragma once

// The observable state of the live-coached call that is running now: call
// ids, insights, the streamed guidance draft, the cue pill and cue history,
// the coaching nudge, stage and director frames, the session banner, in-call
// questions and the canvas store. Every list the call panels show is a list
// model owned by the state (see InsightModels.h, CueModels.h,
// ChatMessageModel.h). Main thread only; every timer runs on the given
// ph::Clock.

#include "core/APIError.h"
#include "core/Json.h"
#include "livecall/ChatMessageModel.h"
#include "livecall/CueModels.h"
#include "livecall/InsightModels.h"
#include "livecoach/CallStage.h"
#include "livecoach/CanvasFrames.h"
#include "livecoach/Cue.h"
#include "livecoach/Insights.h"
#include "records/QuickQuestion.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::livecall {

class CanvasStore;

class LiveCallState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(QVariant currentCallId READ currentCallIdVariant NOTIFY currentCallIdChanged)
    Q_PROPERTY(ph::livecall::GuidanceListModel *guidance READ guidanceModel CONSTANT)
    Q_PROPERTY(ph::livecall::InsightListModel *latestInsights READ latestInsightsModel CONSTANT)
    // The lists as the panels show them: newest first by the times named.
    Q_PROPERTY(ph::livecall::NewestFirstModel *guidanceNewestFirst READ guidanceNewestFirstModel CONSTANT)
    Q_PROPERTY(ph::livecall::NewestFirstModel *latestInsightsNewestFirst READ latestInsightsNewestFirstModel CONSTANT)
    Q_PROPERTY(bool haveLatestGuidance READ haveLatestGuidance NOTIFY haveLatestGuidanceChanged)
    Q_PROPERTY(bool haveLatestObjection READ haveLatestObjection NOTIFY haveLatestObjectionChanged)
    Q_PROPERTY(QVariant currentCallStage READ currentCallStageVariant NOTIFY currentCallStageChanged)
    Q_PROPERTY(bool isPanelOpen READ isPanelOpen WRITE setPanelOpen NOTIFY isPanelOpenChanged)
    Q_PROPERTY(QVariant activeQuickTip READ activeQuickTipVariant NOTIFY activeQuickTipChanged)
    Q_PROPERTY(QVariant activeCallOpener READ activeCallOpenerVariant NOTIFY activeCallOpenerChanged)
    Q_PROPERTY(ph::livecall::ChatMessageListModel *chatMessages READ chatMessagesModel CONSTANT)
    Q_PROPERTY(bool isChatLoading READ isChatLoading NOTIFY isChatLoadingChanged)
    Q_PROPERTY(QString liveCoachDraftText READ liveCoachDraftText NOTIFY liveCoachDraftTextChanged)
    Q_PROPERTY(BannerKind sessionBanner READ sessionBannerKind NOTIFY sessionBannerChanged)
    Q_PROPERTY(QVariant sessionBannerSecondsRemaining READ sessionBannerSecondsVariant NOTIFY sessionBannerChanged)
    Q_PROPERTY(QVariant stageUpdate READ stageUpdateVariant NOTIFY stageUpdateChanged)
    Q_PROPERTY(ph::livecall::CanvasStore *canvas READ canvas CONSTANT)
    Q_PROPERTY(QVariant activeNudge READ activeNudgeVariant NOTIFY activeNudgeChanged)
    Q_PROPERTY(QVariant activeCuePill READ activeCuePillVariant NOTIFY activeCuePillChanged)
    Q_PROPERTY(ph::livecall::CueHistoryModel *cueHistory READ cueHistoryModel CONSTANT)
    Q_PROPERTY(QVariant directorUpdate READ directorUpdateVariant NOTIFY directorUpdateChanged)
    Q_PROPERTY(CaptureProblem captureProblem READ captureProblem NOTIFY captureProblemChanged)
    Q_PROPERTY(QString captureNotice READ captureNotice NOTIFY captureProblemChanged)

public:
    // ConnectionLost: the coach's connection went away mid-call and is being
    // dialled again; it stays until the connection is back. So does
    // TranscriptionLost, for the live transcription's connection.
    // TranscriptionTooSlow: the live transcription's connection does not
    // carry the call's audio as fast as it comes, and some is let go. A lost
    // connection is shown before the other, the coach's first.
    enum class BannerKind {
        None,
        ApproachingHandoff,
        Rotating,
        ConnectionLost,
        TranscriptionLost,
        TranscriptionTooSlow
    };
    Q_ENUM(BannerKind)

    // What the call's audio capture lacks: one side lost while the other goes
    // on, the sound server awaited, or the call ended for want of audio (kept
    // after the call so that the user reads why it ended).
    enum class CaptureProblem {
        None,
        MicrophoneLost,
        SystemAudioLost,
        WaitingForSoundServer,
        EndedAllAudioLost,
        EndedSoundServerGone,
    };
    Q_ENUM(CaptureProblem)

    struct SessionBanner
    {
        BannerKind kind = BannerKind::None;
        std::optional<qint64> secondsRemaining; // ApproachingHandoff only
        bool operator==(const SessionBanner &) const = default;
    };

    // Sends one in-call question; `reply` gets the answer or the REST
    // client's error. The application wires it to the REST client.
    using QuickQuestionReply = std::function<void(const APIResult<records::AskAIQuickResponse> &answer)>;
    using QuickQuestionSender
        = std::function<void(const records::AskAIQuickRequest &request, QuickQuestionReply reply)>;

    static constexpr auto kLiveCoachDraftUUID = "livecoach-draft";
    static constexpr std::chrono::milliseconds kCuePillTick {15'100};
    static constexpr std::chrono::milliseconds kRotatingBannerLife {5'000};

    explicit LiveCallState(Clock *clock = nullptr, QObject *parent = nullptr);
    ~LiveCallState() override;

    // ---- Call lifecycle
    void setCallIds(const std::optional<QString> &callId, const std::optional<QString> &repId,
                    const std::optional<QString> &prospectId);
    // Resets every per-call value after a call, the stage frame and the session
    // banner included; answers still on their way for the ended call are dropped.
    void clearCallData();
    Q_INVOKABLE void markInsightsSeen();

    // ---- Frames
    // One server frame by content (relayed insights, canvas frames, nudges).
    void handleWebSocketMessage(const QByteArray &bytes);
    // The same for a frame already read (`byteCount` bytes as received).
    void handleWebSocketMessage(const Json &frame, qsizetype byteCount);
    void showNudge(const QString &id, const QString &text, livecoach::NudgeSlot::Category category);

    // ---- Streamed guidance, cues and the session banner
    void applyLiveCoachDelta(const QString &chunk);
    void applyLiveCoachDone(const QString &text, std::optional<qint64> id);
    void applyLiveCoachClear(const std::optional<QString> &cueId);
    void upsertLiveCoachInsight(const QString &respond, const QString &conversationId);
    void applyCueFrame(const livecoach::CueFrame &cue);
    void applyCuePillEvent(const livecoach::CuePillEvent &event);
    bool hasGuidanceText() const;
    void applySessionWarning(const std::optional<QString> &reason, std::optional<qint64> secondsLeft);
    void scheduleSessionBannerClear(std::chrono::milliseconds delay);
    void setSessionBanner(const SessionBanner &banner);
    Q_INVOKABLE void clearSessionBanner();
    // The coach's connection is lost (the ConnectionLost banner) or back
    // (the banner goes, if it is still that one).
    void setCoachConnectionLost(bool lost);
    // The same for the live transcription's connection (TranscriptionLost),
    // and for a connection too slow for it (TranscriptionTooSlow).
    void setTranscriptionConnectionLost(bool lost);
    void setTranscriptionTooSlow(bool tooSlow);

    // The call panel's taps on the cue pill.
    Q_INVOKABLE void tapCuePill() { applyCuePillEvent(livecoach::CuePillEvent::tap()); }
    Q_INVOKABLE void collapseCuePill() { applyCuePillEvent(livecoach::CuePillEvent::collapse()); }
    Q_INVOKABLE void dismissCuePill() { applyCuePillEvent(livecoach::CuePillEvent::dismiss()); }
    Q_INVOKABLE void voteCuePill(bool up) { applyCuePillEvent(livecoach::CuePillEvent::feedback(up)); }

    // ---- Stage coverage and in-call questions
    QList<livecoach::TermGroup> currentStageCoverage() const;
    // Asks `question`; false (nothing kept) while no question can be asked.
    Q_INVOKABLE bool sendChatMessage(const QString &question);
    // A question can be asked now: the call has an id the backend takes as a
    // number and a sender is set.
    bool canSendChatMessage() const;
    void setQuickQuestionSender(QuickQuestionSender sender) { m_quickQuestionSender = std::move(sender); }

    // ---- Reads
    const std::optional<QString> &currentCallId() const { return m_currentCallId; }
    const std::optional<QString> &currentRepId() const { return m_currentRepId; }
    const std::optional<QString> &currentProspectId() const { return m_currentProspectId; }
    const QList<livecoach::ObjectionInsight> &objections() const { return m_objections; }
    const QList<livecoach::GuidanceInsight> &guidance() const { return m_guidance->items(); }
    const QList<livecoach::AnyInsight> &latestInsights() const { return m_latestInsights->items(); }
    bool haveLatestGuidance() const { return m_haveLatestGuidance; }
    bool haveLatestObjection() const { return m_haveLatestObjection; }
    const std::optional<QString> &currentCallStage() const { return m_currentCallStage; }
    bool isPanelOpen() const { return m_isPanelOpen; }
    const std::optional<QString> &activeQuickTip() const { return m_activeQuickTip; }
    const std::optional<QString> &activeCallOpener() const { return m_activeCallOpener; }
    const QList<records::ChatMessage> &chatMessages() const { return m_chatMessages->items(); }
    bool isChatLoading() const { return m_isChatLoading; }
    const QString &liveCoachDraftText() const { return m_liveCoachDraftText; }
    const SessionBanner &sessionBanner() const { return m_sessionBanner; }
    const std::optional<livecoach::StageUpdate> &stageUpdate() const { return m_stageUpdate; }
    CanvasStore *canvas() const { return m_canvas; }
    const std::optional<livecoach::NudgeSlot::Active> &activeNudge() const { return m_activeNudge; }
    const std::optional<livecoach::CuePillState> &activeCuePill() const { return m_activeCuePill; }
    const QList<livecoach::CueFrame> &cueHistory() const { return m_cueHistory->items(); }
    const std::optional<livecoach::DirectorUpdate> &directorUpdate() const { return m_directorUpdate; }
    // Frames that could not be read at all (not JSON, no "type") or whose
    // record failed to decode; they change nothing else.
    int droppedFrameCount() const { return m_droppedFrameCount; }

    // ---- The list models
    GuidanceListModel *guidanceModel() const { return m_guidance; }
    NewestFirstModel *guidanceNewestFirstModel() const { return m_guidanceNewestFirst; }
    InsightListModel *latestInsightsModel() const { return m_latestInsights; }
    NewestFirstModel *latestInsightsNewestFirstModel() const { return m_latestInsightsNewestFirst; }
    ChatMessageListModel *chatMessagesModel() const { return m_chatMessages; }
    CueHistoryModel *cueHistoryModel() const { return m_cueHistory; }

    // ---- Writes of the window manager
    void setPanelOpen(bool open);
    void setActiveQuickTip(const std::optional<QString> &tip);
    void setActiveCallOpener(const std::optional<QString> &opener);
    void setCurrentCallStage(const std::optional<QString> &stage);

    // ---- Fixed values of the developer boards: stored as given and
    // announced; no reducer runs, no timer starts and nothing is sent.
    void setStageUpdate(const std::optional<livecoach::StageUpdate> &update);
    void setDirectorUpdate(const std::optional<livecoach::DirectorUpdate> &update);
    void setActiveCuePill(const std::optional<livecoach::CuePillState> &pill);
    void setCueHistory(const QList<livecoach::CueFrame> &cues);

    // ---- Writes of the listen session
    void setCaptureProblem(CaptureProblem problem);
    CaptureProblem captureProblem() const { return m_captureProblem; }
    // The sentence the call's views show for the problem; empty for none.
    QString captureNotice() const { return captureNoticeText(m_captureProblem); }
    static QString captureNoticeText(CaptureProblem problem);

signals:
    // The cue pill's one effect: the user's vote, to send to the service.
    void cueEffect(const ph::livecoach::CuePillEffect &effect);

    void currentCallIdChanged();
    void objectionsChanged();
    void haveLatestGuidanceChanged();
    void haveLatestObjectionChanged();
    void currentCallStageChanged();
    void isPanelOpenChanged();
    void activeQuickTipChanged();
    void activeCallOpenerChanged();
    void isChatLoadingChanged();
    void liveCoachDraftTextChanged();
    void sessionBannerChanged();
    void stageUpdateChanged();
    void activeNudgeChanged();
    void activeCuePillChanged();
    void directorUpdateChanged();
    void captureProblemChanged();

private:
    void showConnectionBanner();
    void handleObjection(const Json &frame);
    void handleGuidance(const Json &frame);
    void handleCoaching(const Json &frame);
    void handleCallOpener(const Json &frame);
    void handleNudge(const Json &frame);
    void handleStage(const Json &frame);
    void handleDirector(const Json &frame);

    void upsertLatest(livecoach::AnyInsight insight);
    void removeDraft();
    void startCuePillTick();
    void setHaveLatestGuidance(bool value);
    void setHaveLatestObjection(bool value);
    void setLiveCoachDraftText(const QString &text);
    void setChatLoading(bool loading);
    livecoach::CueTime cueNow() const;

    QVariant currentCallIdVariant() const;
    QVariant currentCallStageVariant() const;
    QVariant activeQuickTipVariant() const;
    QVariant activeCallOpenerVariant() const;
    BannerKind sessionBannerKind() const { return m_sessionBanner.kind; }
    QVariant sessionBannerSecondsVariant() const;
    QVariant stageUpdateVariant() const;
    QVariant activeNudgeVariant() const;
    QVariant activeCuePillVariant() const;
    QVariant directorUpdateVariant() const;

    Clock &m_clock;
    std::optional<QString> m_currentCallId;
    std::optional<QString> m_currentRepId;
    std::optional<QString> m_currentProspectId;
    QList<livecoach::ObjectionInsight> m_objections;
    GuidanceListModel *m_guidance;
    NewestFirstModel *m_guidanceNewestFirst;
    InsightListModel *m_latestInsights;
    NewestFirstModel *m_latestInsightsNewestFirst;
    bool m_haveLatestGuidance = false;
    bool m_haveLatestObjection = false;
    std::optional<QString> m_currentCallStage;
    bool m_isPanelOpen = false;
    std::optional<QString> m_activeQuickTip;
    std::optional<QString> m_activeCallOpener;
    ChatMessageListModel *m_chatMessages;
    bool m_isChatLoading = false;
    QString m_liveCoachDraftText;
    bool m_draftListed = false; // the draft's insight is in the lists
    SessionBanner m_sessionBanner;
    // What the connection banners say, most urgent first.
    bool m_coachConnectionLost = false;
    bool m_transcriptionConnectionLost = false;
    bool m_transcriptionTooSlow = false;
    std::optional<livecoach::StageUpdate> m_stageUpdate;
    CanvasStore *m_canvas;
    std::optional<livecoach::NudgeSlot::Active> m_activeNudge;
    std::optional<livecoach::CuePillState> m_activeCuePill;
    CueHistoryModel *m_cueHistory;
    std::optional<livecoach::DirectorUpdate> m_directorUpdate;
    CaptureProblem m_captureProblem = CaptureProblem::None;

    QuickQuestionSender m_quickQuestionSender;
    // Raised by every reset: a reply of an earlier call carries an older value.
    quint64 m_callGeneration = 0;
    int m_droppedFrameCount = 0;

    std::unique_ptr<Timer> m_nudgeExpiry;
    std::unique_ptr<Timer> m_cuePillTick;
    std::unique_ptr<Timer> m_bannerClear;
};

// A cue pill as the views take it: {frame, shownAt, expanded, voted}.
QVariant cuePillVariant(const livecoach::CuePillState &pill);

} // namespace ph::livecall
