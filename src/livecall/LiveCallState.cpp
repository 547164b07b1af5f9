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

const QString &draftUUID()
{
    static const QString uuid = QString::fromLatin1(LiveCallState::kLiveCoachDraftUUID);
    return uuid;
}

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
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second(), t.msec());
    return QString::fromLatin1(text);
}

QString kindName(AnyInsight::Kind kind)
{
    switch (kind) {
    case AnyInsight::Kind::Objection: return QStringLiteral("objection");
    case AnyInsight::Kind::Guidance: return QStringLiteral("guidance");
    case AnyInsight::Kind::Coach: return QStringLiteral("coach");
    case AnyInsight::Kind::CallOpener: return QStringLiteral("callOpener");
    }
    return {};
}

QVariantMap insightVariant(const AnyInsight &insight)
{
    QVariantMap map = toVariant(insight.toJson()).toMap();
    map.insert(QStringLiteral("kind"), kindName(insight.kind()));
    map.insert(QStringLiteral("id"), insight.id());
    return map;
}

// Saturating: a warning may carry any number of seconds.
std::chrono::milliseconds bannerDelay(std::optional<qint64> secondsLeft)
{
    constexpr qint64 kLongest = 24 * 3600;
    if (!secondsLeft)
        return 65s;
    const qint64 seconds = std::clamp<qint64>(*secondsLeft, -5, kLongest) + 5;
    return std::chrono::seconds(seconds);
}

} // namespace

LiveCallState::LiveCallState(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_canvas(new CanvasStore(this))
    , m_nudgeExpiry(m_clock.createTimer())
    , m_cuePillTick(m_clock.createTimer())
    , m_bannerClear(m_clock.createTimer())
{
    for (Timer *timer : {m_nudgeExpiry.get(), m_cuePillTick.get(), m_bannerClear.get()})
        timer->setSingleShot(true);

    connect(m_nudgeExpiry.get(), &Timer::timeout, this, [this] {
        if (m_activeNudge && m_clock.now() >= m_activeNudge->expiresAt) {
            m_activeNudge.reset();
            emit activeNudgeChanged();
        }
    });
    connect(m_cuePillTick.get(), &Timer::timeout, this,
            [this] { applyCuePillEvent(CuePillEvent::tick(nowSeconds())); });
    connect(m_bannerClear.get(), &Timer::timeout, this, [this] { setSessionBanner({}); });
}

LiveCallState::~LiveCallState() = default;

double LiveCallState::nowSeconds() const
{
    return double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
}

// ---- Call lifecycle ---------------------------------------------------------

void LiveCallState::setCallIds(const std::optional<QString> &callId, const std::optional<QString> &repId,
                               const std::optional<QString> &prospectId)
{
    m_currentRepId = repId;
    m_currentProspectId = prospectId;
    if (callId != m_currentCallId)
        ++m_callGeneration; // answers still on their way belong to the call before
    assignAndNotify(this, m_currentCallId, callId, &LiveCallState::currentCallIdChanged);
}

void LiveCallState::clearCallData()
{
    ++m_callGeneration; // answers of the ended call are dropped when they arrive
    setCallIds(std::nullopt, std::nullopt, std::nullopt);
    m_objections.clear();
    emit objectionsChanged();
    m_guidance.clear();
    emit guidanceChanged();
    m_latestInsights.clear();
    emit latestInsightsChanged();
    m_draftListed = false;
    setHaveLatestGuidance(false);
    setHaveLatestObjection(false);
    setCurrentCallStage(std::nullopt);
    setActiveQuickTip(std::nullopt);
    setActiveCallOpener(std::nullopt);
    m_chatMessages.clear();
    emit chatMessagesChanged();
    setChatLoading(false);
    setLiveCoachDraftText(QString());
    m_nudgeExpiry->stop();
    assignAndNotify(this, m_activeNudge, std::optional<NudgeSlot::Active>(), &LiveCallState::activeNudgeChanged);
    m_cuePillTick->stop();
    assignAndNotify(this, m_activeCuePill, std::optional<CuePillState>(), &LiveCallState::activeCuePillChanged);
    m_cueHistory.clear();
    m_cueHistoryKeys.clear();
    emit cueHistoryChanged();
    assignAndNotify(this, m_directorUpdate, std::optional<DirectorUpdate>(), &LiveCallState::directorUpdateChanged);
    // The next call starts without the ended call's stage frame or banner.
    assignAndNotify(this, m_stageUpdate, std::optional<StageUpdate>(), &LiveCallState::stageUpdateChanged);
    clearSessionBanner();
    m_canvas->reset();
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \U0001F5D1\uFE0F Call data cleared");
}

void LiveCallState::markInsightsSeen()
{
    if (!m_latestInsights.isEmpty()) {
        for (AnyInsight &insight : m_latestInsights)
            insight.markVisited();
        emit latestInsightsChanged();
    }
    setHaveLatestGuidance(false);
    setHaveLatestObjection(false);
}

// ---- Frame dispatch ---------------------------------------------------------

void LiveCallState::handleWebSocketMessage(const QByteArray &bytes)
{
    const std::optional<Json> frame = ph::json::parse(bytes);
    handleWebSocketMessage(frame ? *frame : Json(), bytes);
}

void LiveCallState::handleWebSocketMessage(const Json &frame, const QByteArray &bytes)
{
    WSMessageEnvelope envelope;
    try {
        envelope = WSMessageEnvelope::read(frame);
    } catch (const DecodeError &) {
        ++m_droppedFrameCount;
        qCWarning(lcLiveCall).noquote() << QStringLiteral(
            "[LiveCallState] \u26a0\ufe0f Failed to decode message envelope");
        return;
    }
    const QString &type = envelope.type;
    qCDebug(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \U0001F4E9 WS type=") + type
            + QStringLiteral(" payload=") + QString::fromUtf8(bytes);
    if (!m_currentCallId)
        return;

    if (isCanvasStateType(type)) {
        m_canvas->ingest(type, frame, bytes.size());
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
        qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \u26a0\ufe0f Unknown WS type: ") + type;
}

namespace {

// Decodes `frame` with `read`; logs and counts a failure.
template<typename Read>
auto decodeOrLog(const Json &frame, Read read, const char *what, int &dropped) -> std::optional<decltype(read(frame))>
{
    try {
        return read(frame);
    } catch (const DecodeError &e) {
        ++dropped;
        if (what)
            qCWarning(lcLiveCall).noquote() << QStringLiteral("[LiveCallState] \u274c Failed to decode %1: %2")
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
    const bool known = std::any_of(m_objections.cbegin(), m_objections.cend(), [&](const ObjectionInsight &o) {
        return o.conversationUUID == insight->conversationUUID;
    });
    if (known)
        return;
    m_objections.append(*insight);
    emit objectionsChanged();
    upsertLatest(AnyInsight {*insight});
    setHaveLatestObjection(true);
    const ObjectionResponse &r = m_objections.last().data.response;
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \U0001F534 Objection: type=%1, respond=%2")
                                        .arg(r.objectionType.value_or(QStringLiteral("?")),
                                             r.respond.value_or(QStringLiteral("nil")));
}

void LiveCallState::handleGuidance(const Json &frame)
{
    const auto insight = decodeOrLog(frame, &GuidanceInsight::read, "GuidanceInsight", m_droppedFrameCount);
    if (!insight)
        return;
    const GuidanceResponse &r = insight->data.response;
    const auto sameId = [](const QString &id) {
        return [&id](const auto &item) {
            return item.id() == id;
        };
    };

    if (r.removeUUID) {
        if (m_guidance.removeIf(sameId(*r.removeUUID)) > 0)
            emit guidanceChanged();
        if (m_latestInsights.removeIf(sameId(*r.removeUUID)) > 0)
            emit latestInsightsChanged();
    }
    if (r.updateUUID) {
        const auto it = std::find_if(m_guidance.begin(), m_guidance.end(), sameId(*r.updateUUID));
        if (it != m_guidance.end())
            *it = *insight;
        else
            m_guidance.append(*insight);
        emit guidanceChanged();
    } else if (std::none_of(m_guidance.cbegin(), m_guidance.cend(), sameId(insight->conversationUUID))) {
        m_guidance.append(*insight);
        emit guidanceChanged();
    }
    upsertLatest(AnyInsight {*insight});
    if (insight->conversationUUID == draftUUID())
        m_draftListed = true;
    if (isNonEmpty(r.respond))
        setHaveLatestGuidance(true);
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \U0001F7E2 Guidance: term=%1, respond=%2")
                                        .arg(r.term.value_or(QStringLiteral("none")),
                                             isNonEmpty(r.respond) ? r.respond->left(60) : QStringLiteral("empty"));
}

void LiveCallState::handleCoaching(const Json &frame)
{
    const auto insight = decodeOrLog(frame, &GuidanceCoachInsight::read, nullptr, m_droppedFrameCount);
    if (!insight)
        return;
    const GuidanceCoachResponse &r = insight->data.response;
    if (r.currentStage) {
        setCurrentCallStage(r.currentStage);
        qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \U0001F4CA Stage \u2192 ") + *r.currentStage;
    }
    if (r.offTopicDetected == true) {
        upsertLatest(AnyInsight {*insight});
        if (isNonEmpty(r.guidanceMessage))
            setActiveQuickTip(r.guidanceMessage);
    }
}

void LiveCallState::handleCallOpener(const Json &frame)
{
    const auto insight = decodeOrLog(frame, &CallOpenerInsight::read, nullptr, m_droppedFrameCount);
    if (!insight || !insight->data.response.opener)
        return;
    const QStringList &openers = *insight->data.response.opener;
    upsertLatest(AnyInsight {*insight});
    if (!openers.isEmpty() && !openers.first().isEmpty())
        setActiveCallOpener(openers.first());
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \U0001F399\uFE0F Call openers (%1): %2")
                                        .arg(openers.size())
                                        .arg(openers.isEmpty() ? QStringLiteral("empty") : openers.first().left(80));
}

void LiveCallState::handleNudge(const Json &frame)
{
    const auto nudge = decodeOrLog(frame, &CoachNudge::read, "CoachNudge", m_droppedFrameCount);
    if (!nudge)
        return;
    const auto category
        = nudge->reason == QLatin1String("objection") ? NudgeSlot::Category::Objection : NudgeSlot::Category::Guidance;
    showNudge(nudge->id, nudge->text, category);
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] coach_nudge id=%1 severity=%2 reason=%3")
                                        .arg(nudge->id, nudge->severity, nudge->reason);
}

void LiveCallState::handleStage(const Json &frame)
{
    const auto update = decodeOrLog(frame, &StageUpdate::read, "StageUpdate", m_droppedFrameCount);
    if (!update)
        return;
    m_stageUpdate = *update;
    emit stageUpdateChanged();
    setCurrentCallStage(update->stage);
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] stage_update stage=%1 pressure=%2 elapsed=%3s")
                                        .arg(update->stage, update->timeBudgetPressure.value_or(QStringLiteral("?")))
                                        .arg(update->totalElapsedSec.value_or(0));
}

void LiveCallState::handleDirector(const Json &frame)
{
    const auto update = decodeOrLog(frame, &DirectorUpdate::read, "DirectorUpdate", m_droppedFrameCount);
    if (!update)
        return;
    m_directorUpdate = *update;
    emit directorUpdateChanged();
    qCInfo(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \U0001F9ED director_update fit=%1 unasked=%2")
                                        .arg(update->stageFit.value_or(QStringLiteral("?")),
                                             update->unaskedQuestion ? QStringLiteral("true")
                                                                     : QStringLiteral("false"));
}

void LiveCallState::showNudge(const QString &id, const QString &text, NudgeSlot::Category category)
{
    const QDateTime now = m_clock.now();
    m_activeNudge = NudgeSlot::Active {id, NudgeSlot::truncateWords(text, NudgeSlot::kWordLimit), category, now,
                                       now.addSecs(NudgeSlot::kLifetimeSeconds)};
    emit activeNudgeChanged();
    m_nudgeExpiry->start(std::chrono::seconds(NudgeSlot::kLifetimeSeconds));
}

void LiveCallState::upsertLatest(AnyInsight insight)
{
    // No two entries share an id, so searching from the back (where the
    // streamed draft usually is) finds the same entry as from the front.
    const QString &id = insight.id();
    const auto it = std::find_if(m_latestInsights.rbegin(), m_latestInsights.rend(),
                                 [&](const AnyInsight &entry) { return entry.id() == id; });
    if (it != m_latestInsights.rend())
        *it = std::move(insight);
    else
        m_latestInsights.append(std::move(insight));
    emit latestInsightsChanged();
}

// ---- Streamed guidance ------------------------------------------------------

void LiveCallState::applyLiveCoachDelta(const QString &chunk)
{
    setLiveCoachDraftText(m_liveCoachDraftText + chunk);
    upsertLiveCoachInsight(m_liveCoachDraftText, draftUUID());
    if (!m_liveCoachDraftText.isEmpty())
        setHaveLatestGuidance(true);
    qCDebug(lcLiveCall).noquote()
        << QStringLiteral("[LiveCallState] \U0001F4AC applyLiveCoachDelta total=%1 chars, haveLatestGuidance=%2, "
                          "latestInsights.count=%3")
               .arg(m_liveCoachDraftText.size())
               .arg(m_haveLatestGuidance ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(m_latestInsights.size());
}

void LiveCallState::removeDraft()
{
    if (!m_draftListed)
        return;
    m_draftListed = false;
    const auto isDraft = [](const auto &item) {
        return item.id() == draftUUID();
    };
    if (m_guidance.removeIf(isDraft) > 0)
        emit guidanceChanged();
    if (m_latestInsights.removeIf(isDraft) > 0)
        emit latestInsightsChanged();
}

void LiveCallState::applyLiveCoachDone(const QString &text, std::optional<qint64> id)
{
    removeDraft();
    setLiveCoachDraftText(QString());
    const QString finalId
        = id ? QStringLiteral("livecoach-%1").arg(*id) : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (text.isEmpty()) {
        qCInfo(lcLiveCall).noquote() << QStringLiteral(
            "[LiveCallState] \u26a0\ufe0f applyLiveCoachDone with empty text \u2014 skipping upsert");
        return;
    }
    upsertLiveCoachInsight(text, finalId);
    setHaveLatestGuidance(true);
    qCInfo(lcLiveCall).noquote()
        << QStringLiteral("[LiveCallState] \u2705 applyLiveCoachDone uuid=%1 text=%2").arg(finalId, text.left(100));
}

void LiveCallState::applyLiveCoachClear(const std::optional<QString> &cueId)
{
    removeDraft();
    setLiveCoachDraftText(QString());
    m_nudgeExpiry->stop();
    assignAndNotify(this, m_activeNudge, std::optional<NudgeSlot::Active>(), &LiveCallState::activeNudgeChanged);
    // A blank id names no cue: it must not withdraw a cue that came without one.
    if (CanvasReducer::isNonBlank(cueId))
        applyCuePillEvent(CuePillEvent::clear(*cueId));
    qCInfo(lcLiveCall).noquote() << QStringLiteral(
                                        "[LiveCallState] \U0001F9F9 applyLiveCoachClear \u2014 draft dropped (id=%1)")
                                        .arg(cueId.value_or(QStringLiteral("nil")));
}

void LiveCallState::upsertLiveCoachInsight(const QString &respond, const QString &conversationId)
{
    // The record the service's own "ai_response" frame for this text decodes to.
    GuidanceInsight insight;
    insight.type = QStringLiteral("ai_response");
    insight.conversationUUID = conversationId;
    insight.timestamp = isoUtcText(m_clock.now());
    insight.data.status = QStringLiteral("ok");
    insight.data.response.respond = respond;
    insight.data.response.isVisited = false;

    const auto it = std::find_if(m_guidance.begin(), m_guidance.end(),
                                 [&](const GuidanceInsight &g) { return g.conversationUUID == conversationId; });
    if (it != m_guidance.end())
        *it = insight;
    else
        m_guidance.append(insight);
    emit guidanceChanged();
    upsertLatest(AnyInsight {std::move(insight)});
    if (conversationId == draftUUID())
        m_draftListed = true;
}

// ---- Cue pill ---------------------------------------------------------------

void LiveCallState::applyCueFrame(const CueFrame &cue)
{
    if (!cue.cueType) {
        // A final guidance text of the older protocol.
        applyLiveCoachDone(cue.text.value_or(QString()), std::nullopt);
        return;
    }
    applyCuePillEvent(CuePillEvent::cue(cue, nowSeconds()));
    m_cueHistory.append(cue);
    m_cueHistoryKeys.append(++m_cueArrivals);
    emit cueHistoryChanged();
    m_canvas->upsertCue(cue);
    m_canvas->rebuildCues();
    if (!m_isPanelOpen)
        setHaveLatestGuidance(true);
    startCuePillTick();
    qCDebug(lcLiveCall).noquote() << QStringLiteral("[LiveCall] \U0001F7E3 cue id=%1 type=%2 severity=%3")
                                         .arg(cue.id, *cue.cueType, cue.severity.value_or(QStringLiteral("info")));
}

void LiveCallState::applyCuePillEvent(const CuePillEvent &event)
{
    const std::optional<CuePillState> old = m_activeCuePill;
    CuePillResult result = reduceCuePill(old, event);
    m_activeCuePill = std::move(result.state);
    if (result.effect && onCueEffect)
        onCueEffect(*result.effect);

    const std::optional<CuePillState> &pill = m_activeCuePill;
    if (pill && pill->expanded)
        m_cuePillTick->stop();
    else if (pill && !pill->expanded && old && old->expanded)
        startCuePillTick();

    if (pill == old)
        return;
    emit activeCuePillChanged();
    if (!pill && event.kind == CuePillEvent::Kind::Tick && !m_isPanelOpen && !hasGuidanceText())
        setHaveLatestGuidance(false);
}

void LiveCallState::startCuePillTick()
{
    m_cuePillTick->start(kCuePillTick);
}

bool LiveCallState::hasGuidanceText() const
{
    return std::any_of(m_latestInsights.cbegin(), m_latestInsights.cend(), [](const AnyInsight &insight) {
        const auto *guidance = insight.get<GuidanceInsight>();
        return guidance && isNonEmpty(guidance->data.response.respond);
    });
}

// ---- Session banner ---------------------------------------------------------

void LiveCallState::applySessionWarning(const std::optional<QString> &reason, std::optional<qint64> secondsLeft)
{
    if (reason && *reason != QLatin1String("approaching_handoff"))
        return;
    std::optional<qint64> shown = secondsLeft;
    if (shown)
        shown = std::max<qint64>(*shown, 0);
    setSessionBanner({BannerKind::ApproachingHandoff, shown});
    scheduleSessionBannerClear(bannerDelay(secondsLeft));
}

void LiveCallState::scheduleSessionBannerClear(std::chrono::milliseconds delay)
{
    m_bannerClear->stop();
    m_bannerClear->start(std::max(delay, 0ms));
}

void LiveCallState::setSessionBanner(const SessionBanner &banner)
{
    assignAndNotify(this, m_sessionBanner, banner, &LiveCallState::sessionBannerChanged);
}

void LiveCallState::clearSessionBanner()
{
    m_bannerClear->stop();
    setSessionBanner({});
}

// ---- Stage coverage and in-call questions -----------------------------------

QList<TermGroup> LiveCallState::currentStageCoverage() const
{
    if (!m_currentCallStage)
        return {};
    const std::optional<CallStage> stage = parseCallStage(*m_currentCallStage);
    if (!stage)
        return {};

    const QList<SalesTerm> terms = termsOf(*stage);
    QList<QList<ProgressionItem>> items(terms.size());
    for (const GuidanceInsight &insight : m_guidance) {
        const GuidanceResponse &r = insight.data.response;
        if (r.useSummary != true)
            continue;
        const auto term = salesTermFromChecklistKey(r.term);
        const qsizetype slot = term ? terms.indexOf(*term) : -1;
        if (slot < 0)
            continue;
        const QString summary = r.updatedSummary ? *r.updatedSummary : r.summary.value_or(QString());
        if (summary.isEmpty())
            continue;
        const QString strength = r.updatedStrength ? *r.updatedStrength : r.strength.value_or(QStringLiteral("weak"));
        items[slot].append(ProgressionItem {insight.conversationUUID, summary, strength});
    }
    QList<TermGroup> coverage;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        if (!items[i].isEmpty())
            coverage.append(TermGroup {terms[i], items[i]});
    }
    return coverage;
}

void LiveCallState::sendChatMessage(const QString &question)
{
    if (!m_currentCallId || m_currentCallId->isEmpty())
        return;
    const std::optional<qint64> callId = records::AskAIQuickRequest::callIdFromText(*m_currentCallId);
    if (!callId || !m_quickQuestionSender)
        return;
    m_chatMessages.append(records::ChatMessage::create(true, question, m_clock.now()));
    emit chatMessagesChanged();
    setChatLoading(true);

    records::AskAIQuickRequest request;
    request.message = question;
    request.useWebsocket = false;
    request.callId = *callId;
    const quint64 generation = m_callGeneration;
    QPointer<LiveCallState> self(this);
    m_quickQuestionSender(request, [self, generation](std::optional<records::AskAIQuickResponse> reply) {
        // An answer for a call that has ended since belongs to no conversation.
        if (!self || self->m_callGeneration != generation)
            return;
        const QString text = reply ? reply->response : records::ChatMessage::failureText();
        self->m_chatMessages.append(records::ChatMessage::create(false, text, self->m_clock.now()));
        emit self->chatMessagesChanged();
        self->setChatLoading(false);
    });
}

// ---- Setters ----------------------------------------------------------------

void LiveCallState::setPanelOpen(bool open)
{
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

QVariantList LiveCallState::guidanceVariant() const
{
    QVariantList list;
    for (const GuidanceInsight &insight : m_guidance)
        list.append(toVariant(insight.toJson()));
    return list;
}

QVariantList LiveCallState::guidanceNewestFirstVariant() const
{
    QList<GuidanceInsight> sorted = m_guidance;
    sortNewestFirst(sorted, [](const GuidanceInsight &insight) { return insight.timestamp; });
    QVariantList list;
    for (const GuidanceInsight &insight : sorted)
        list.append(toVariant(insight.toJson()));
    return list;
}

QVariantList LiveCallState::latestInsightsVariant() const
{
    QVariantList list;
    for (const AnyInsight &insight : m_latestInsights)
        list.append(insightVariant(insight));
    return list;
}

QVariantList LiveCallState::latestInsightsNewestFirstVariant() const
{
    QList<AnyInsight> sorted = m_latestInsights;
    sortNewestFirst(sorted, [](const AnyInsight &insight) { return insight.timestamp(); });
    QVariantList list;
    for (const AnyInsight &insight : sorted)
        list.append(insightVariant(insight));
    return list;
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

QVariantList LiveCallState::chatMessagesVariant() const
{
    QVariantList list;
    for (const records::ChatMessage &message : m_chatMessages) {
        list.append(QVariantMap {{QStringLiteral("id"), message.id.toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("isUser"), message.isUser},
                                 {QStringLiteral("text"), message.text},
                                 {QStringLiteral("timestamp"), message.timestamp}});
    }
    return list;
}

QVariant LiveCallState::sessionBannerSecondsVariant() const
{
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
    if (!m_activeCuePill)
        return {};
    return QVariantMap {
        {QStringLiteral("frame"), toVariant(m_activeCuePill->frame.toJson())},
        {QStringLiteral("shownAt"), m_activeCuePill->shownAt},
        {QStringLiteral("expanded"), m_activeCuePill->expanded},
        {QStringLiteral("voted"), m_activeCuePill->voted ? QVariant(*m_activeCuePill->voted) : QVariant()},
    };
}

QVariantList LiveCallState::cueHistoryVariant() const
{
    // Each entry carries a key of its own: cues without an id, or repeating
    // one, must not share a row's expansion in the history list.
    QVariantList list;
    for (qsizetype i = 0; i < m_cueHistory.size(); ++i) {
        list.append(QVariantMap {{QStringLiteral("key"), QStringLiteral("h%1").arg(m_cueHistoryKeys.at(i))},
                                 {QStringLiteral("frame"), toVariant(m_cueHistory.at(i).toJson())}});
    }
    return list;
}

QVariant LiveCallState::directorUpdateVariant() const
{
    return variantOf(m_directorUpdate);
}

} // namespace ph::livecall
