/*
 * Holds what the panels show of the running call and changes it as frames, timers and user actions
 * come in. A frame read by content passes its envelope and the check for a current call, then goes
 * to the canvas, to a handler here, or to both. Streamed guidance grows one draft entry under a
 * fixed id until a final text replaces it. The nudge, the cue pill and the session banner each
 * have a single-shot timer. Insights go into m_latestInsights, guidance into m_guidance as well,
 * and clearCallData returns all of it to the state before a call.
 */
#include "livecall/LiveCallState.h"

#include "core/Clock.h"
#include "livecall/CanvasStore.h"
#include "livecall/Logging.h"
#include "livecall/Observable.h"
#include "livecoach/Decode.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace ph::livecall {

using namespace livecoach;
using namespace std::chrono_literals;

namespace {

// The id under which the growing draft is listed, converted to a QString once and then reused for
// each chunk.
const QString &draftUUID()
{
    static const QString uuid = QString::fromLatin1(LiveCallState::kLiveCoachDraftUUID);
    return uuid;
}

// The types handed to the canvas. Two of them, stage_update and director_update, are handled by
// this class as well.
bool isCanvasStateType(const QString &type)
{
    return type == QLatin1String("precall_pack") || type == QLatin1String("stage_update")
        || type == QLatin1String("director_update") || type == QLatin1String("business_case_update")
        || type == QLatin1String("deal_risk_update") || type == QLatin1String("talk_dynamics_update");
}

bool isNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// "2025-01-06T09:00:03.200Z". QDateTime::toString costs more than the rest of
// a streamed chunk's handling; this is the same text, written directly.
QString isoUtcText(const QDateTime &time)
{
    // Converted first, so that the date and time fields agree with the Z written at the end.
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    // A four-digit year gives 24 characters plus the terminator; snprintf would cut a longer text
    // instead of writing past the end.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second(), t.msec());
    return QString::fromLatin1(text);
}

// Saturating: a warning may carry any number of seconds.
std::chrono::milliseconds bannerDelay(std::optional<qint64> secondsLeft)
{
    constexpr qint64 kLongest = 24 * 3600;
    if (!secondsLeft)
        return 65s;
    // Clamped before 5 is added, so the sum cannot overflow. 30 seconds left give 35, -5 or less
    // gives 0, and a huge number gives a day and 5 seconds. Without a number the delay is 65
    // seconds.
    const qint64 seconds = std::clamp<qint64>(*secondsLeft, -5, kLongest) + 5;
    return std::chrono::seconds(seconds);
}

} // namespace

// NewestFirstModel connects to its source and reads it when constructed, so each source list has
// to be built before its newest-first view. Without a clock the shared one is used for the times
// and the timers.
LiveCallState::LiveCallState(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_guidance(new GuidanceListModel(this))
    , m_guidanceNewestFirst(new NewestFirstModel(m_guidance, this))
    , m_latestInsights(new InsightListModel(this))
    , m_latestInsightsNewestFirst(new NewestFirstModel(m_latestInsights, this))
    , m_chatMessages(new ChatMessageListModel(this))
    , m_canvas(new CanvasStore(this))
    , m_cueHistory(new CueHistoryModel(this))
    , m_nudgeExpiry(m_clock.createTimer())
    , m_cuePillTick(m_clock.createTimer())
    , m_bannerClear(m_clock.createTimer())
{
    // One timeout for each start; nothing repeats unless the code starts the timer again.
    for (Timer *timer : {m_nudgeExpiry.get(), m_cuePillTick.get(), m_bannerClear.get()})
        timer->setSingleShot(true);

    connect(m_nudgeExpiry.get(), &Timer::timeout, this, [this] {
        // The time is checked again, so that a timeout meant for an earlier nudge does not take
        // away one that has not expired.
        if (m_activeNudge && m_clock.now() >= m_activeNudge->expiresAt) {
            m_activeNudge.reset();
            emit activeNudgeChanged();
        }
    });
    // The tick only reports the time. Whether the pill goes is decided by reduceCuePill.
    connect(m_cuePillTick.get(), &Timer::timeout, this, [this] { applyCuePillEvent(CuePillEvent::tick(cueNow())); });
    connect(m_bannerClear.get(), &Timer::timeout, this, [this] { setSessionBanner({}); });
}

LiveCallState::~LiveCallState() = default;

CueTime LiveCallState::cueNow() const
{
    return std::chrono::milliseconds(m_clock.now().toMSecsSinceEpoch());
}

// ---- Call lifecycle ---------------------------------------------------------

void LiveCallState::setCallIds(const std::optional<QString> &callId, const std::optional<QString> &repId,
                               const std::optional<QString> &prospectId)
{
    // Both are set before the call id announces its change, so a handler of that signal already
    // sees the ids that belong together.
    m_currentRepId = repId;
    m_currentProspectId = prospectId;
    // Setting the same call id again leaves the generation alone, so an answer on its way is still
    // accepted.
    if (callId != m_currentCallId)
        ++m_callGeneration; // answers still on their way belong to the call before
    assignAndNotify(this, m_currentCallId, callId, &LiveCallState::currentCallIdChanged);
}

void LiveCallState::clearCallData()
{
    // setCallIds may raise it once more. That does not matter, because answers are compared for
    // equality with the generation they were asked in.
    ++m_callGeneration; // answers of the ended call are dropped when they arrive
    // The id goes first: handlers of the signals below already find no current call, and frames
    // bound to a call are turned away.
    setCallIds(std::nullopt, std::nullopt, std::nullopt);
    m_objections.clear();
    emit objectionsChanged();
    m_guidance->clear();
    m_latestInsights->clear();
    // Must follow the two clears above: the flag says whether the draft may be in those lists.
    m_draftListed = false;
    setHaveLatestGuidance(false);
    setHaveLatestObjection(false);
    setCurrentCallStage(std::nullopt);
    setActiveQuickTip(std::nullopt);
    setActiveCallOpener(std::nullopt);
    m_chatMessages->clear();
    setChatLoading(false);
    setLiveCoachDraftText(QString());
    // Stopped together with the value it guards, so that no timeout of the ended call is left for
    // the next one.
    m_nudgeExpiry->stop();
    assignAndNotify(this, m_activeNudge, std::optional<NudgeSlot::Active>(), &LiveCallState::activeNudgeChanged);
    m_cuePillTick->stop();
    assignAndNotify(this, m_activeCuePill, std::optional<CuePillState>(), &LiveCallState::activeCuePillChanged);
    m_cueHistory->clear();
    assignAndNotify(this, m_directorUpdate, std::optional<DirectorUpdate>(), &LiveCallState::directorUpdateChanged);
    // The next call starts without the ended call's stage frame or banner.
    assignAndNotify(this, m_stageUpdate, std::optional<StageUpdate>(), &LiveCallState::stageUpdateChanged);
    // Set directly, not through the setters, which would work out a banner after each flag.
    // clearSessionBanner below removes the banner whatever its kind.
    m_coachConnectionLost = false;
    m_transcriptionConnectionLost = false;
    m_transcriptionTooSlow = false;
    clearSessionBanner();
    setCaptureProblem(CaptureProblem::None);
    m_canvas->reset();
    qCInfo(lcLiveCall) << "[LiveCall] Call data cleared";
}

void LiveCallState::setCaptureProblem(CaptureProblem problem)
{
    assignAndNotify(this, m_captureProblem, problem, &LiveCallState::captureProblemChanged);
}

QString LiveCallState::captureNoticeText(CaptureProblem problem)
{
    // All kinds are listed without a default, so a compiler can warn about a new one. The return
    // after the switch covers a value outside the enumeration.
    switch (problem) {
    case CaptureProblem::None: return {};
    case CaptureProblem::MicrophoneLost:
        return tr("The microphone was lost. Coaching goes on with the other side of the call only.");
    case CaptureProblem::SystemAudioLost:
        return tr("The system audio was lost. Coaching goes on with your microphone only.");
    case CaptureProblem::WaitingForSoundServer: return tr("The sound server stopped. Waiting for it to come back…");
    case CaptureProblem::EndedAllAudioLost:
        return tr("The microphone and the system audio were both lost, so the call was ended.");
    case CaptureProblem::EndedSoundServerGone:
        return tr("The sound server went away and did not come back, so the call was ended.");
    }
    return {};
}

// Marks the entries themselves and lowers both flags for new insights; the lists keep their rows.
void LiveCallState::markInsightsSeen()
{
    m_latestInsights->markAllVisited();
    setHaveLatestGuidance(false);
    setHaveLatestObjection(false);
}

// ---- Frame dispatch ---------------------------------------------------------

void LiveCallState::handleWebSocketMessage(const QByteArray &bytes)
{
    const std::optional<Json> frame = ph::json::parse(bytes);
    // Bytes that do not parse go on as an empty Json, so that the failure is handled in the
    // overload below with the other unreadable frames.
    handleWebSocketMessage(frame ? *frame : Json(), bytes.size());
}

void LiveCallState::handleWebSocketMessage(const Json &frame, qsizetype byteCount)
{
    WSMessageEnvelope envelope;
    try {
        // Only the envelope is read here. The body is decoded later by the handler for its type,
        // which counts its own failures.
        envelope = WSMessageEnvelope::read(frame);
    } catch (const DecodeError &) {
        ++m_droppedFrameCount;
        qCWarning(lcLiveCall).noquote()
            << QStringLiteral("[LiveCallState] Failed to decode message envelope (%1 bytes)").arg(byteCount);
        return;
    }
    const QString &type = envelope.type;
    qCDebug(lcLiveCall).noquote() << QStringLiteral("[LiveCall] WS type=%1 (%2 bytes)").arg(type).arg(byteCount);
    // Checked after the envelope, so an unreadable frame is counted even between calls, while a
    // readable one is left out without being counted.
    if (!m_currentCallId)
        return;

    if (isCanvasStateType(type)) {
        m_canvas->ingest(type, frame, byteCount);
        // These two also feed properties of this class and go on to the chain below; for the other
        // canvas types the work is done.
        if (type != QLatin1String("stage_update") && type != QLatin1String("director_update"))
            return;
    }

    if (type == QLatin1String("ai_objection"))
        handleObjection(frame);
    else if (type == QLatin1String("ai_response"))
        handleGuidance(frame);
    else if (type == QLatin1String("ai_guidance_coach"))
        handleCoaching(frame);
    else if (type == QLatin1String("call_opener"))
        handleCallOpener(frame);
    else if (type == QLatin1String("coach_nudge"))
        handleNudge(frame);
    else if (type == QLatin1String("stage_update"))
        handleStage(frame);
    else if (type == QLatin1String("director_update"))
        handleDirector(frame);
    else
        qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] Unknown WS type: ") + type;
}

namespace {

// Decodes `frame` with `read`; logs and counts a failure.
template<typename Read>
auto decodeOrLog(const Json &frame, Read read, const char *what, int &dropped) -> std::optional<decltype(read(frame))>
{
    // Turns the decoder's exception into an empty optional, so that handlers can simply return.
    // With a null what, the failure is counted but not logged.
    try {
        return read(frame);
    } catch (const DecodeError &e) {
        ++dropped;
        // The decoder's message names the key, never its value.
        if (what)
            qCWarning(lcLiveCall).noquote() << QStringLiteral("[LiveCallState] Failed to decode %1: %2")
                                                   .arg(QLatin1String(what), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

} // namespace

void LiveCallState::handleObjection(const Json &frame)
{
    const auto insight = decodeOrLog(frame, &ObjectionInsight::read, "ObjectionInsight", m_droppedFrameCount);
    if (!insight)
        return;
    // A repeated objection is dropped whole: the first version stays in both lists, and the flag
    // is not raised again.
    const bool known = std::any_of(m_objections.cbegin(), m_objections.cend(), [&](const ObjectionInsight &o) {
        return o.conversationUUID == insight->conversationUUID;
    });
    if (known)
        return;
    m_objections.append(*insight);
    // Objections are added one at a time, so a 101st entry removes just the oldest.
    if (m_objections.size() > InsightListModel::kMaxEntries)
        m_objections.remove(0, m_objections.size() - InsightListModel::kMaxEntries);
    emit objectionsChanged();
    upsertLatest(AnyInsight {*insight});
    setHaveLatestObjection(true);
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] Objection %1 of this call").arg(m_objections.size());
}

void LiveCallState::handleGuidance(const Json &frame)
{
    const auto insight = decodeOrLog(frame, &GuidanceInsight::read, "GuidanceInsight", m_droppedFrameCount);
    if (!insight)
        return;
    const GuidanceResponse &r = insight->data.response;
    // Removal comes before the insert, so one frame can withdraw an old insight and bring its
    // successor.
    if (r.removeUUID) {
        m_guidance->remove(*r.removeUUID);
        m_latestInsights->remove(*r.removeUUID);
    }
    if (r.updateUUID) {
        // The id to update may no longer be listed, for instance because the list was trimmed; the
        // insight is then appended as new.
        const int row = m_guidance->indexOf(*r.updateUUID);
        if (row >= 0)
            m_guidance->replace(row, *insight);
        else
            m_guidance->append(*insight);
    } else if (m_guidance->indexOf(insight->conversationUUID) < 0) {
        // Reached only when the id is not listed yet. A repeat without updateUUID leaves this list
        // as it is, while the latest list below takes the new version.
        m_guidance->append(*insight);
    }
    upsertLatest(AnyInsight {*insight});
    // A frame may carry the draft's id too. Noting it here lets removeDraft find the entry later.
    if (insight->conversationUUID == draftUUID())
        m_draftListed = true;
    // An insight without a response text is listed but does not raise the flag.
    if (isNonEmpty(r.respond))
        setHaveLatestGuidance(true);
    qCInfo(lcLiveCall).noquote()
        << QStringLiteral("[LiveCall] Guidance insight (%1 in this call)").arg(m_guidance->count());
}

void LiveCallState::handleCoaching(const Json &frame)
{
    // No name is passed, so a frame that cannot be decoded is counted without a log line.
    const auto insight = decodeOrLog(frame, &GuidanceCoachInsight::read, nullptr, m_droppedFrameCount);
    if (!insight)
        return;
    const GuidanceCoachResponse &r = insight->data.response;
    // The stage is taken from any coach insight that names one, on topic or not.
    if (r.currentStage) {
        setCurrentCallStage(r.currentStage);
        qCInfo(lcLiveCall) << "[LiveCall] Stage changed";
    }
    // The value is optional; the comparison holds only when it is present and true. Other coach
    // insights are not listed and give no tip.
    if (r.offTopicDetected == true) {
        upsertLatest(AnyInsight {*insight});
        if (isNonEmpty(r.guidanceMessage))
            setActiveQuickTip(r.guidanceMessage);
    }
}

void LiveCallState::handleCallOpener(const Json &frame)
{
    const auto insight = decodeOrLog(frame, &CallOpenerInsight::read, nullptr, m_droppedFrameCount);
    // An absent opener list ends here. An empty one is still listed below but leaves the active
    // opener as it was.
    if (!insight || !insight->data.response.opener)
        return;
    const QStringList &openers = *insight->data.response.opener;
    upsertLatest(AnyInsight {*insight});
    if (!openers.isEmpty() && !openers.first().isEmpty())
        setActiveCallOpener(openers.first());
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] Call openers (%1)").arg(openers.size());
}

void LiveCallState::handleNudge(const Json &frame)
{
    const auto nudge = decodeOrLog(frame, &CoachNudge::read, "CoachNudge", m_droppedFrameCount);
    if (!nudge)
        return;
    // Any reason other than "objection" counts as guidance.
    const auto category
        = nudge->reason == QLatin1String("objection") ? NudgeSlot::Category::Objection : NudgeSlot::Category::Guidance;
    showNudge(nudge->id, nudge->text, category);
    qCInfo(lcLiveCall) << "[LiveCall] coach_nudge shown";
}

void LiveCallState::handleStage(const Json &frame)
{
    const auto update = decodeOrLog(frame, &StageUpdate::read, "StageUpdate", m_droppedFrameCount);
    if (!update)
        return;
    // Announced for each decoded frame, even one equal to the last, since the value is assigned
    // without a comparison. The stage text of the frame also becomes the current call stage.
    m_stageUpdate = *update;
    emit stageUpdateChanged();
    setCurrentCallStage(update->stage);
    qCInfo(lcLiveCall) << "[LiveCall] stage_update applied";
}

void LiveCallState::handleDirector(const Json &frame)
{
    const auto update = decodeOrLog(frame, &DirectorUpdate::read, "DirectorUpdate", m_droppedFrameCount);
    if (!update)
        return;
    // Replaces the earlier update as a whole; nothing is merged.
    m_directorUpdate = *update;
    emit directorUpdateChanged();
    qCInfo(lcLiveCall) << "[LiveCall] director_update applied";
}

void LiveCallState::showNudge(const QString &id, const QString &text, NudgeSlot::Category category)
{
    // Read once, so that expiresAt lies exactly one lifetime after createdAt.
    const QDateTime now = m_clock.now();
    m_activeNudge
        = NudgeSlot::Active {id, NudgeSlot::shorten(text), category, now, now.addSecs(NudgeSlot::kLifetime.count())};
    emit activeNudgeChanged();
    // A new nudge takes the place of the one shown and gets a full lifetime of its own.
    m_nudgeExpiry->start(NudgeSlot::kLifetime);
}

void LiveCallState::upsertLatest(AnyInsight insight)
{
    m_latestInsights->upsert(std::move(insight));
}

// ---- Streamed guidance ------------------------------------------------------

void LiveCallState::applyLiveCoachDelta(const QString &chunk)
{
    // The chunk is added to what has come so far, and the whole text is listed again under the
    // same id: after "Ask" and " why" there is one row reading "Ask why".
    setLiveCoachDraftText(m_liveCoachDraftText + chunk);
    upsertLiveCoachInsight(m_liveCoachDraftText, draftUUID());
    // An empty first chunk lists a draft but gives the user nothing to read yet.
    if (!m_liveCoachDraftText.isEmpty())
        setHaveLatestGuidance(true);
    qCDebug(lcLiveCall).noquote() << QStringLiteral(
                                         "[LiveCallState] applyLiveCoachDelta total=%1 chars, latestInsights.count=%2")
                                         .arg(m_liveCoachDraftText.size())
                                         .arg(m_latestInsights->count());
}

void LiveCallState::removeDraft()
{
    // Saves searching both lists when no draft was listed. For this to hold, code that lists an
    // entry under the draft's id must set the flag.
    if (!m_draftListed)
        return;
    m_draftListed = false;
    m_guidance->remove(draftUUID());
    m_latestInsights->remove(draftUUID());
}

void LiveCallState::applyLiveCoachDone(const QString &text, std::optional<qint64> id)
{
    // The draft goes before the final text is added, so that the two do not stand side by side.
    removeDraft();
    setLiveCoachDraftText(QString());
    // Id 7 gives "livecoach-7", so a second final text with that id replaces the first. Without an
    // id a random one is made, and each text becomes an entry of its own.
    const QString finalId
        = id ? QStringLiteral("livecoach-%1").arg(*id) : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Checked after the draft is gone: an empty final text still ends the stream.
    if (text.isEmpty()) {
        qCInfo(lcLiveCall) << "[LiveCallState] applyLiveCoachDone with empty text, skipping upsert";
        return;
    }
    upsertLiveCoachInsight(text, finalId);
    setHaveLatestGuidance(true);
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCallState] applyLiveCoachDone (%1 chars)").arg(text.size());
}

void LiveCallState::applyLiveCoachClear(const std::optional<QString> &cueId)
{
    // A clear withdraws the draft and the nudge whatever id it carries; the id matters only for
    // the cue pill.
    removeDraft();
    setLiveCoachDraftText(QString());
    m_nudgeExpiry->stop();
    assignAndNotify(this, m_activeNudge, std::optional<NudgeSlot::Active>(), &LiveCallState::activeNudgeChanged);
    // A blank id names no cue: it must not withdraw a cue that came without one.
    if (CanvasReducer::isNonBlank(cueId))
        applyCuePillEvent(CuePillEvent::clear(*cueId));
    qCInfo(lcLiveCall) << "[LiveCallState] applyLiveCoachClear, draft dropped";
}

void LiveCallState::upsertLiveCoachInsight(const QString &respond, const QString &conversationId)
{
    // The record the service's own "ai_response" frame for this text decodes to.
    GuidanceInsight insight;
    insight.type = QStringLiteral("ai_response");
    insight.conversationUUID = conversationId;
    // The time is new for each chunk, so a growing draft counts as the latest entry in the
    // newest-first views.
    insight.timestamp = isoUtcText(m_clock.now());
    insight.data.status = QStringLiteral("ok");
    insight.data.response.respond = respond;
    insight.data.response.isVisited = false;

    // append does not look for the id, so the row is searched first. A growing draft thus keeps
    // its row in arrival order.
    const int row = m_guidance->indexOf(conversationId);
    if (row >= 0)
        m_guidance->replace(row, insight);
    else
        m_guidance->append(insight);
    upsertLatest(AnyInsight {std::move(insight)});
    if (conversationId == draftUUID())
        m_draftListed = true;
}

// ---- Cue pill ---------------------------------------------------------------

void LiveCallState::applyCueFrame(const CueFrame &cue)
{
    // Such a frame is handled as plain final text and reaches neither the pill, the cue history
    // nor the canvas.
    if (!cue.cueType) {
        // A final guidance text of the older protocol.
        applyLiveCoachDone(cue.text.value_or(QString()), std::nullopt);
        return;
    }
    applyCuePillEvent(CuePillEvent::cue(cue, cueNow()));
    m_cueHistory->append(cue);
    m_canvas->upsertCue(cue);
    // With the panel open the cue does not raise the flag for unseen guidance.
    if (!m_isPanelOpen)
        setHaveLatestGuidance(true);
    // Started after the event has been applied, because applyCuePillEvent may itself stop the
    // timer.
    startCuePillTick();
    qCDebug(lcLiveCall).noquote() << QStringLiteral("[LiveCall] cue %1 of this call").arg(m_cueHistory->count());
}

void LiveCallState::applyCuePillEvent(const CuePillEvent &event)
{
    // A copy, since the member is overwritten below and the old pill is still needed for the
    // comparisons.
    const std::optional<CuePillState> old = m_activeCuePill;
    CuePillResult result = reduceCuePill(old, event);
    m_activeCuePill = std::move(result.state);
    // Emitted once the new pill is stored, so a handler that asks for the pill gets the new one.
    if (result.effect)
        emit cueEffect(*result.effect);

    const std::optional<CuePillState> &pill = m_activeCuePill;
    // An expanded pill gets no tick and so does not run out while it is being read. When it is
    // collapsed again, a full tick starts anew.
    if (pill && pill->expanded)
        m_cuePillTick->stop();
    else if (pill && !pill->expanded && old && old->expanded)
        startCuePillTick();

    // An event that leaves the pill equal emits no change, though its effect has already gone out.
    if (pill == old)
        return;
    emit activeCuePillChanged();
    // Once a pill has run out unseen, nothing may be left to read, and the flag goes down. It
    // stays up if the panel is open, if a listed guidance has text, or if the pill went for
    // another reason, such as a clear.
    if (!pill && event.kind == CuePillEvent::Kind::Tick && !m_isPanelOpen && !hasGuidanceText())
        setHaveLatestGuidance(false);
}

void LiveCallState::startCuePillTick()
{
    m_cuePillTick->start(kCuePillTick);
}

bool LiveCallState::hasGuidanceText() const
{
    const QList<AnyInsight> &insights = m_latestInsights->items();
    return std::any_of(insights.cbegin(), insights.cend(), [](const AnyInsight &insight) {
        // Null when the entry is of another kind, so objections, openers and coach insights do not
        // count.
        const auto *guidance = insight.get<GuidanceInsight>();
        return guidance && isNonEmpty(guidance->data.response.respond);
    });
}

// ---- Session banner ---------------------------------------------------------

void LiveCallState::applySessionWarning(const std::optional<QString> &reason, std::optional<qint64> secondsLeft)
{
    // A warning without a reason is taken as a hand-over; any other reason is left out.
    if (reason && *reason != QLatin1String("approaching_handoff"))
        return;
    // The number shown does not go below 0, but the delay uses the number as sent: -3 shows 0 and
    // clears the banner after 2 seconds.
    std::optional<qint64> shown = secondsLeft;
    if (shown)
        shown = std::max<qint64>(*shown, 0);
    setSessionBanner({BannerKind::ApproachingHandoff, shown});
    scheduleSessionBannerClear(bannerDelay(secondsLeft));
}

void LiveCallState::scheduleSessionBannerClear(std::chrono::milliseconds delay)
{
    m_bannerClear->stop();
    // A new delay replaces the one running, and a negative one counts as 0.
    m_bannerClear->start(std::max(delay, 0ms));
}

void LiveCallState::setSessionBanner(const SessionBanner &banner)
{
    // Leaves the timer alone. A caller that wants the banner to stay has to stop m_bannerClear,
    // and one that wants it to go has to schedule that.
    assignAndNotify(this, m_sessionBanner, banner, &LiveCallState::sessionBannerChanged);
}

void LiveCallState::clearSessionBanner()
{
    // Stopped first, or a timeout scheduled for this banner could take away the next one.
    m_bannerClear->stop();
    setSessionBanner({});
}

void LiveCallState::setCoachConnectionLost(bool lost)
{
    // Kept as a flag of its own beside the other two, so that when one trouble ends, another that
    // still lasts can take over the banner.
    m_coachConnectionLost = lost;
    showConnectionBanner();
}

void LiveCallState::setTranscriptionConnectionLost(bool lost)
{
    m_transcriptionConnectionLost = lost;
    showConnectionBanner();
}

void LiveCallState::setTranscriptionTooSlow(bool tooSlow)
{
    m_transcriptionTooSlow = tooSlow;
    showConnectionBanner();
}

// The most urgent of the connections' banners, shown until it is no longer
// true; once none is, the banner goes if it is still one of theirs.
void LiveCallState::showConnectionBanner()
{
    // Tested in order of urgency. If both connections are lost and the coach comes back, the
    // banner changes from ConnectionLost to TranscriptionLost.
    const BannerKind kind = m_coachConnectionLost ? BannerKind::ConnectionLost
        : m_transcriptionConnectionLost           ? BannerKind::TranscriptionLost
        : m_transcriptionTooSlow                  ? BannerKind::TranscriptionTooSlow
                                                  : BannerKind::None;
    if (kind != BannerKind::None) {
        if (m_sessionBanner.kind == kind)
            return;
        m_bannerClear->stop(); // shown until the connection is back, or fast enough
        setSessionBanner({kind, std::nullopt});
        return;
    }
    // Only the kinds set by this method are removed; a hand-over or rotation banner keeps its own
    // timer.
    if (m_sessionBanner.kind == BannerKind::ConnectionLost || m_sessionBanner.kind == BannerKind::TranscriptionLost
        || m_sessionBanner.kind == BannerKind::TranscriptionTooSlow)
        setSessionBanner({});
}

// ---- Stage coverage and in-call questions -----------------------------------

QList<TermGroup> LiveCallState::currentStageCoverage() const
{
    if (!m_currentCallStage)
        return {};
    // The stage is free text from a frame. One that is not a known stage gives no coverage.
    const std::optional<CallStage> stage = parseCallStage(*m_currentCallStage);
    if (!stage)
        return {};

    const QList<SalesTerm> terms = termsOf(*stage);
    // One slot for each term, at the same index as in terms, so the groups come out in the stage's
    // order and not in the order of arrival.
    QList<QList<ProgressionItem>> items(terms.size());
    for (const GuidanceInsight &insight : m_guidance->items()) {
        const GuidanceResponse &r = insight.data.response;
        if (r.useSummary != true)
            continue;
        const auto term = salesTermFromChecklistKey(r.term);
        // A missing or unknown term, or one of another stage, gives -1 and is skipped.
        const qsizetype slot = term ? terms.indexOf(*term) : -1;
        if (slot < 0)
            continue;
        // An updated summary counts even when it is empty. It then hides the older text, and the
        // insight is left out.
        const QString summary = r.updatedSummary ? *r.updatedSummary : r.summary.value_or(QString());
        if (summary.isEmpty())
            continue;
        // Without any strength the item counts as "weak".
        const QString strength = r.updatedStrength ? *r.updatedStrength : r.strength.value_or(QStringLiteral("weak"));
        items[slot].append(ProgressionItem {insight.conversationUUID, summary, strength});
    }
    QList<TermGroup> coverage;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        // Terms nothing has been said about are left out, so the result may be shorter than terms.
        if (!items[i].isEmpty())
            coverage.append(TermGroup {terms[i], items[i]});
    }
    return coverage;
}

bool LiveCallState::canSendChatMessage() const
{
    // The id must also read as a number, because the request carries it as one. The last condition
    // is that a sender has been set.
    return m_currentCallId && !m_currentCallId->isEmpty()
        && records::AskAIQuickRequest::callIdFromText(*m_currentCallId).has_value() && m_quickQuestionSender;
}

bool LiveCallState::sendChatMessage(const QString &question)
{
    if (!canSendChatMessage())
        return false;
    const std::optional<qint64> callId = records::AskAIQuickRequest::callIdFromText(*m_currentCallId);
    // Listed before the request goes out, so the question stands above its answer even if the
    // sender replies at once.
    m_chatMessages->append(records::ChatMessage::create(true, question, m_clock.now()));
    setChatLoading(true);

    records::AskAIQuickRequest request;
    request.message = question;
    request.useWebsocket = false;
    request.callId = *callId;
    // Remembered with the question, because the call may change before the answer comes.
    const quint64 generation = m_callGeneration;
    // The callback may run after this object is gone; the guarded pointer then reads null and the
    // answer is dropped.
    QPointer<LiveCallState> self(this);
    m_quickQuestionSender(request, [self, generation](const APIResult<records::AskAIQuickResponse> &reply) {
        // An answer for a call that has ended since belongs to no conversation.
        if (!self || self->m_callGeneration != generation)
            return;
        // A failed request also gets a chat message, so the question does not stay without a
        // reply, and loading ends either way.
        const QString text = reply ? reply->response : records::ChatMessage::failureText();
        self->m_chatMessages->append(records::ChatMessage::create(false, text, self->m_clock.now()));
        self->setChatLoading(false);
    });
    return true;
}

// ---- Setters ----------------------------------------------------------------

void LiveCallState::setPanelOpen(bool open)
{
    // Like the setters below, hands the member and its signal to one helper, so that a value and
    // its notification stay together.
    assignAndNotify(this, m_isPanelOpen, open, &LiveCallState::isPanelOpenChanged);
}

void LiveCallState::setActiveQuickTip(const std::optional<QString> &tip)
{
    assignAndNotify(this, m_activeQuickTip, tip, &LiveCallState::activeQuickTipChanged);
}

void LiveCallState::setActiveCallOpener(const std::optional<QString> &opener)
{
    assignAndNotify(this, m_activeCallOpener, opener, &LiveCallState::activeCallOpenerChanged);
}

void LiveCallState::setCurrentCallStage(const std::optional<QString> &stage)
{
    assignAndNotify(this, m_currentCallStage, stage, &LiveCallState::currentCallStageChanged);
}

void LiveCallState::setStageUpdate(const std::optional<StageUpdate> &update)
{
    assignAndNotify(this, m_stageUpdate, update, &LiveCallState::stageUpdateChanged);
}

void LiveCallState::setDirectorUpdate(const std::optional<DirectorUpdate> &update)
{
    assignAndNotify(this, m_directorUpdate, update, &LiveCallState::directorUpdateChanged);
}

void LiveCallState::setActiveCuePill(const std::optional<CuePillState> &pill)
{
    // Sets the pill without going through reduceCuePill: no effect is emitted, and the tick timer
    // is neither started nor stopped.
    assignAndNotify(this, m_activeCuePill, pill, &LiveCallState::activeCuePillChanged);
}

void LiveCallState::setCueHistory(const QList<CueFrame> &cues)
{
    // Replaces the history and adds the cues in the order given, through the same append that
    // arriving cues use.
    m_cueHistory->clear();
    for (const CueFrame &cue : cues)
        m_cueHistory->append(cue);
}

void LiveCallState::setHaveLatestGuidance(bool value)
{
    assignAndNotify(this, m_haveLatestGuidance, value, &LiveCallState::haveLatestGuidanceChanged);
}

void LiveCallState::setHaveLatestObjection(bool value)
{
    assignAndNotify(this, m_haveLatestObjection, value, &LiveCallState::haveLatestObjectionChanged);
}

void LiveCallState::setLiveCoachDraftText(const QString &text)
{
    assignAndNotify(this, m_liveCoachDraftText, text, &LiveCallState::liveCoachDraftTextChanged);
}

void LiveCallState::setChatLoading(bool loading)
{
    assignAndNotify(this, m_isChatLoading, loading, &LiveCallState::isChatLoadingChanged);
}

// ---- QML views of the records -----------------------------------------------

QVariant LiveCallState::currentCallIdVariant() const
{
    return variantOf(m_currentCallId);
}

QVariant LiveCallState::currentCallStageVariant() const
{
    return variantOf(m_currentCallStage);
}

QVariant LiveCallState::activeQuickTipVariant() const
{
    return variantOf(m_activeQuickTip);
}

QVariant LiveCallState::activeCallOpenerVariant() const
{
    return variantOf(m_activeCallOpener);
}

QVariant LiveCallState::sessionBannerSecondsVariant() const
{
    // An invalid variant means that no time is known, which a view can tell apart from 0 seconds
    // left.
    return m_sessionBanner.secondsRemaining ? QVariant::fromValue(*m_sessionBanner.secondsRemaining) : QVariant();
}

QVariant LiveCallState::stageUpdateVariant() const
{
    return variantOf(m_stageUpdate);
}

QVariant LiveCallState::activeNudgeVariant() const
{
    if (!m_activeNudge)
        return {};
    // The keys are the names views read, so renaming one breaks the views that use it. The
    // category goes out as text, not as an enum value.
    return QVariantMap {
        {QStringLiteral("id"), m_activeNudge->id},
        {QStringLiteral("text"), m_activeNudge->text},
        {QStringLiteral("category"),
         m_activeNudge->category == NudgeSlot::Category::Objection ? QStringLiteral("objection")
                                                                   : QStringLiteral("guidance")},
        {QStringLiteral("createdAt"), m_activeNudge->createdAt},
        {QStringLiteral("expiresAt"), m_activeNudge->expiresAt},
    };
}

QVariant LiveCallState::activeCuePillVariant() const
{
    return m_activeCuePill ? cuePillVariant(*m_activeCuePill) : QVariant();
}

QVariant cuePillVariant(const CuePillState &pill)
{
    // The frame goes out in its JSON form, so the keys in it are the protocol's own. The voted
    // entry holds an invalid variant as long as there is no vote.
    return QVariantMap {
        {QStringLiteral("frame"), toVariant(pill.frame.toJson())},
        {QStringLiteral("shownAt"), pill.shownAt.count()},
        {QStringLiteral("expanded"), pill.expanded},
        {QStringLiteral("voted"), pill.voted ? QVariant(*pill.voted) : QVariant()},
    };
}

QVariant LiveCallState::directorUpdateVariant() const
{
    return variantOf(m_directorUpdate);
}

} // namespace ph::livecall

#include "moc_LiveCallState.cpp"
