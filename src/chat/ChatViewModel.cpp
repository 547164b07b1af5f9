/*
 * Takes a question from the draft to a saved answer. ask() has the local context built,
 * continueAsk() answers some questions on the spot or gathers work memory, and sendQuestion() then
 * streams the answer or asks by REST. Arriving text lives in m_streamingTurn and shows as the
 * transcript's tail; once final, it becomes a turn through appendTurn(), which also saves the
 * thread. m_askSerial ties each asynchronous step to its ask, and loadActiveThread() raises it so
 * that steps begun for another conversation are recognised as late.
 */
#include "chat/ChatViewModel.h"

#include "chat/AskSummonHint.h"
#include "chat/ChatContext.h"
#include "chat/ChatHistoryStore.h"
#include "chat/ChatService.h"
#include "chat/ChatStreamService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/JWTDecoder.h"
#include "core/NetworkClient.h"
#include "dashboard/DashboardState.h"
#include "workmemory/WorkMemoryCoordinator.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QTimeZone>

Q_LOGGING_CATEGORY(lcChatView, "com.Tarnwick.Mirel.chat.ChatView", QtInfoMsg)

namespace ph::chat {

using records::ChatAnswer;
using records::ChatStreamFrame;
using Phase = ChatStreamingTurn::Phase;

namespace {

// These texts are only marked for translation here; tr() at the place of use looks up the
// translation.
const char *const kComparativeRefusal = QT_TR_NOOP(
    "I can tell you about each company separately. Comparing them side by side is not something I can do yet.");
const char *const kNoMeetings = QT_TR_NOOP("I don't have any recorded meetings yet, so I don't know who you "
                                           "mean. Which company are we talking about?");
const char *const kBusy = QT_TR_NOOP("Wait for this answer to finish, or press Stop.");
const char *const kRateLimited
    = QT_TR_NOOP("You have used this week's asks. They free up gradually as each one turns a week old.");
const char *const kUnreachable = QT_TR_NOOP("Could not reach the coach. Check your connection and try again.");
const char *const kDropped = QT_TR_NOOP("Couldn't reach Parleyhound. The answer above is incomplete.");
const char *const kStoppedEmpty = QT_TR_NOOP("Stopped before anything came back.");

constexpr std::chrono::milliseconds kBlockedNotice {2500};
constexpr double kFollowSlack = 32;
constexpr double kTokenMargin = 60.0;

ChatTurn answerTurn(ChatAnswer answer)
{
    ChatTurn turn;
    turn.kind = std::move(answer);
    return turn;
}

ChatTurn userTurn(const QString &question)
{
    ChatTurn turn;
    turn.kind = question;
    return turn;
}

} // namespace

// One instance for the whole process. A view model picks its store and clock from it while being
// constructed, so they have to be set before that.
ChatEnvironment &ChatEnvironment::current()
{
    static ChatEnvironment environment;
    return environment;
}

// Derives the whole look of the button from three inputs. While an answer streams the button means
// Stop, so it is enabled even with an empty draft. With the draft "hi" and a question still being
// gathered it looks active but is not enabled.
ComposerButton composerButton(const QString &draft, bool isAsking, bool streamInFlight)
{
    // Spaces and tabs only: a draft of line breaks still looks sendable.
    qsizetype begin = 0;
    qsizetype end = draft.size();
    while (begin < end && (draft.at(begin) == u' ' || draft.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (draft.at(end - 1) == u' ' || draft.at(end - 1) == u'\t'))
        --end;
    const bool hasText = end > begin;
    ComposerButton button;
    button.enabled = streamInFlight || (hasText && !isAsking);
    button.active = hasText || streamInFlight;
    button.icon = streamInFlight ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up");
    button.label = streamInFlight ? QObject::tr("Stop") : QObject::tr("Ask");
    button.showHint = hasText && !streamInFlight;
    return button;
}

// With a visible height of 600, a marker at 632 still counts as the bottom and one at 633 does
// not. The slack keeps small layout shifts from ending the following.
bool followsBottom(double markerTop, double visibleHeight)
{
    return markerTop <= visibleHeight + kFollowSlack;
}

// A token without a numeric "exp" claim is refused, as its remaining life can't be known. "exp" is
// in seconds and the clock in milliseconds, hence the division. A token with exactly 60 s left is
// unfit, one with 61 s is fit.
bool tokenFitForStreaming(const std::optional<QString> &token, const QDateTime &now)
{
    if (!token || token->isEmpty())
        return false;
    const auto claims = JWTDecoder::decode(*token);
    if (!claims || !claims->raw.is_object())
        return false;
    const auto exp = claims->raw.find("exp");
    if (exp == claims->raw.end() || !exp->is_number())
        return false;
    return exp->get<double>() - double(now.toMSecsSinceEpoch()) / 1000.0 > kTokenMargin;
}

// The initialisers for store and clock read m_env, and the stream service takes the address of
// m_clock. Members are initialised in the order the class declares them, so m_env must stay
// declared before these two and m_clock before m_stream.
ChatViewModel::ChatViewModel(QObject *parent)
    : QObject(parent)
    , m_env(ChatEnvironment::current())
    , m_store(m_env.store ? *m_env.store : ChatHistoryStore::shared())
    , m_clock(m_env.clock ? *m_env.clock : Clock::shared())
    , m_stream(std::make_unique<ChatStreamService>(&m_clock))
    , m_transcript(new ChatTurnListModel(this))
{
    connect(m_stream.get(), &ChatStreamService::frameReceived, this, &ChatViewModel::handleFrame);
    connect(m_stream.get(), &ChatStreamService::textUpdated, this, &ChatViewModel::applyStreamText);
    connect(m_stream.get(), &ChatStreamService::dropped, this, &ChatViewModel::handleDropped);
    connect(&m_store, &ChatHistoryStore::activeThreadChanged, this, &ChatViewModel::loadActiveThread);
    connect(&m_store, &ChatHistoryStore::problemChanged, this, &ChatViewModel::storageProblemChanged);
    connect(&AskSummonHint::shared(), &AskSummonHint::textChanged, this, &ChatViewModel::summonHintChanged);
    // The button depends on the asking and streaming state, so each state change also refreshes
    // the composer.
    connect(this, &ChatViewModel::stateChanged, this, &ChatViewModel::composerChanged);
    if (m_env.session)
        connect(m_env.session, &AuthManager::userDataChanged, this, &ChatViewModel::greetingChanged);
    loadActiveThread();
}

ChatViewModel::~ChatViewModel()
{
    // The screen goes (another tab) while an answer arrives: what came stays
    // with its thread.
    if (isStreamInFlight()) {
        // The order matters: stop() hands over the text received so far, and keepPartialAnswer()
        // then reads it from m_streamingTurn.
        m_stream->stop();
        keepPartialAnswer();
    }
}

// Both members are emptied before the save, so whatever the save sets off finds nothing left to
// keep a second time. The answer goes to the thread that was noted when the stream began, which
// need not be the active one any more. The tail row is not updated here; loadActiveThread()
// rebuilds the transcript afterwards.
void ChatViewModel::keepPartialAnswer()
{
    const std::optional<ChatStreamingTurn> turn = std::exchange(m_streamingTurn, std::nullopt);
    const std::optional<QUuid> threadId = std::exchange(m_streamThreadId, std::nullopt);
    if (!threadId || !turn || turn->accumulatedText.isEmpty())
        return;
    ChatAnswer answer;
    answer.text = turn->accumulatedText;
    answer.citations = turn->citations;
    answer.isStopped = true;
    saveTurnToThread(*threadId, answerTurn(answer));
}

void ChatViewModel::setDashState(dashboard::DashboardState *state)
{
    if (state == m_dashState)
        return;
    // Without this, edits in the old state would still reach storeActiveDraft().
    if (m_dashState)
        disconnect(m_dashState, nullptr, this, nullptr);
    m_dashState = state;
    // Done before the connection below, so that this write does not come back as an edit by the
    // user.
    if (state) {
        // The draft of a thread loaded before the screen had its state.
        if (state->chatDraft() != m_store.activeThread().draft)
            state->setChatDraft(m_store.activeThread().draft);
        connect(state, &dashboard::DashboardState::chatDraftChanged, this, [this] {
            storeActiveDraft();
            emit composerChanged();
        });
    }
    emit dashStateChanged();
    emit composerChanged();
}

QString ChatViewModel::draft() const
{
    return m_dashState ? m_dashState->chatDraft() : QString();
}

// Without a dashboard state the text goes nowhere and draft() stays empty. setDashState() makes up
// for it by copying the active thread's draft.
void ChatViewModel::setDraft(const QString &text)
{
    if (m_dashState)
        m_dashState->setChatDraft(text);
}

void ChatViewModel::storeActiveDraft()
{
    // In memory only: the thread list keeps it for the thread when the user
    // opens another one; the file takes it with the next turn.
    records::ChatThread thread = m_store.activeThread();
    // Ends the round trip when loadActiveThread() puts a thread's own draft into the composer: the
    // change signal arrives here, and there is nothing new to store.
    if (thread.draft == draft())
        return;
    thread.draft = draft();
    m_store.setActiveThread(thread);
}

ComposerButton ChatViewModel::button() const
{
    return composerButton(draft(), m_isAsking, isStreamInFlight());
}

bool ChatViewModel::showsEmptyState() const
{
    return turns().isEmpty() && !m_isAsking && !m_errorText && !m_rateLimitedMessage && !m_streamingTurn;
}

QString ChatViewModel::loadedThreadId() const
{
    return m_loadedThreadId ? records::ChatThread::idText(*m_loadedThreadId) : QString();
}

void ChatViewModel::setFollowing(bool following)
{
    if (following == m_isFollowing)
        return;
    m_isFollowing = following;
    emit followingChanged();
}

void ChatViewModel::measureBottom(double markerTop, double visibleHeight)
{
    setFollowing(followsBottom(markerTop, visibleHeight));
}

QString ChatViewModel::greeting() const
{
    const QString name = m_env.session ? m_env.session->firstName().trimmed() : QString();
    return name.isEmpty() ? tr("Where do you want to start?") : tr("Where do you want to start, %1?").arg(name);
}

QString ChatViewModel::dateLine() const
{
    // Day and month names follow the system's language; their order is fixed by the pattern.
    return QLocale::system().toString(m_clock.now().toLocalTime().date(), QStringLiteral("dddd, d MMMM"));
}

QStringList ChatViewModel::examples() const
{
    return {tr("What did they say about pricing on our last call?"), tr("What's on my calendar this week?"),
            tr("What should I improve before my next call?")};
}

QString ChatViewModel::storageProblem() const
{
    return m_store.problem();
}

QString ChatViewModel::summonHint() const
{
    return AskSummonHint::shared().text();
}

// Switches the screen to the store's active thread: rescues a partial answer, rebuilds the
// transcript and resets what belonged to the conversation shown before.
void ChatViewModel::loadActiveThread()
{
    const records::ChatThread &thread = m_store.activeThread();
    // A change within the same thread, such as a new draft or an appended turn, ends here.
    // Reloading would cut off an answer that is still arriving.
    if (m_loadedThreadId == thread.id)
        return;
    const bool firstLoad = !m_loadedThreadId;
    // Must run while m_loadedThreadId still names the old thread. The store already has the new
    // one active, so saveTurnToThread() sees the two differ and files the partial answer under the
    // old thread instead of appending it to the new one.
    if (isStreamInFlight()) {
        m_stream->stop();
        // What had arrived stays with the thread it answers.
        keepPartialAnswer();
    }
    QList<ChatTurn> turns;
    for (const records::ChatStoredTurn &stored : thread.turns)
        turns.append(ChatTurn::fromStored(stored));
    m_transcript->setTurns(turns);
    m_loadedThreadId = thread.id;
    // The screen's own state belongs to the conversation it showed.
    m_isAsking = false;
    m_gathering = false;
    // Callbacks still under way compare their serial with this one. Context gathering then gives
    // up, and a REST answer is saved to its own thread without touching this screen.
    ++m_askSerial;
    m_errorText.reset();
    m_rateLimitedMessage.reset();
    m_blockedReason.reset();
    m_blockedTimers.clear();
    m_streamingTurn.reset();
    m_lastStreamRequest.reset();
    m_streamThreadId.reset();
    if (!firstLoad)
        m_lastScopedQuestion.reset(); // it scoped the other conversation
    setDraft(thread.draft);
    setFollowing(true);
    syncTail();
    emit loadedThreadChanged();
    emit stateChanged();
    emit scrollToEnd(false);
}

// Adds the turn to the transcript and then saves the whole conversation along with the current
// draft. A caller that has just taken the question from the draft must clear the draft first, or
// the saved thread would hold it both as a turn and as a draft.
void ChatViewModel::appendTurn(const ChatTurn &turn)
{
    m_transcript->appendTurn(turn);
    QList<records::ChatStoredTurn> stored;
    stored.reserve(turns().size());
    for (const ChatTurn &each : turns())
        stored.append(each.stored());
    m_store.saveActiveThread(stored, draft());
    followStep();
}

void ChatViewModel::saveTurnToThread(const QUuid &threadId, const ChatTurn &turn)
{
    // Both ids are needed: appendTurn() writes to the transcript on screen and to the store's
    // active thread, and during a switch these are two different threads.
    if (m_loadedThreadId == threadId && m_store.activeThread().id == threadId) {
        appendTurn(turn);
        return;
    }
    for (const records::ChatThread &listed : m_store.threads()) {
        if (listed.id != threadId)
            continue;
        // Works on a copy and returns right after the save, since saving may alter the list this
        // loop walks.
        records::ChatThread thread = listed;
        thread.turns.append(turn.stored());
        thread.updatedAt = QDateTime::fromMSecsSinceEpoch(m_clock.now().toMSecsSinceEpoch(), QTimeZone::utc());
        m_store.save(thread);
        return;
    }
    qCInfo(lcChatView) << "a late answer's thread is gone; the answer is dropped";
}

// Records the question and a declining answer as two turns, without asking the backend.
// continueAsk() gets here before its busy check, so this can happen while another answer streams;
// both turns then stand above the tail row.
void ChatViewModel::answerLocally(const QString &question, const QString &answer)
{
    setDraft(QString());
    appendTurn(userTurn(question));
    ChatAnswer decline;
    decline.text = answer;
    decline.isDecline = true;
    appendTurn(answerTurn(decline));
    m_errorText.reset();
    m_rateLimitedMessage.reset();
    emit stateChanged();
}

void ChatViewModel::setBlockedReason()
{
    m_blockedReason = tr(kBusy);
    auto timer = m_clock.createTimer();
    timer->setSingleShot(true);
    // The first notice task to end clears it, whichever attempt set it.
    connect(timer.get(), &Timer::timeout, this, [this] {
        if (m_blockedReason) {
            m_blockedReason.reset();
            emit stateChanged();
        }
    });
    timer->start(kBlockedNotice);
    // The list owns the timer. Without it the timer would be destroyed when this function returns,
    // and the notice would stay.
    m_blockedTimers.push_back(std::move(timer));
    emit stateChanged();
}

void ChatViewModel::sendPressed()
{
    if (isStreamInFlight())
        stop();
    else
        ask();
}

void ChatViewModel::askExample(const QString &text)
{
    setDraft(text);
    ask();
}

void ChatViewModel::ask()
{
    const QString question = draft().trimmed();
    if (question.isEmpty())
        return;
    emit focusComposer();
    // m_gathering covers the time until continueAsk() runs. From then on m_isAsking and the
    // stream's state tell whether a question is under way.
    if (m_gathering) {
        // The question before is still reading its local context.
        setBlockedReason();
        return;
    }
    m_gathering = true;
    // Each ask gets its own number, and the callbacks carry it to find out whether they are still
    // wanted.
    const quint64 serial = ++m_askSerial;
    // The local context is built away from the window's thread.
    QPointer<ChatViewModel> self(this);
    ChatSelectionInput::buildLocalAway(m_env.selectionInput, m_clock.now(), this,
                                       [self, question, serial](ChatSelectionInput input) {
                                           if (self)
                                               self->continueAsk(question, std::move(input), serial);
                                       });
}

// Decides what becomes of the question once the local context is there. Comparisons, an unclear
// company and a missing meeting history are answered here; what remains must pass the busy check
// before it is sent.
void ChatViewModel::continueAsk(const QString &question, ChatSelectionInput input, quint64 serial)
{
    // Has to come before m_gathering is cleared: a late callback would otherwise clear the flag
    // for a newer question that is still being gathered.
    if (serial != m_askSerial)
        return; // another thread was opened meanwhile
    m_gathering = false;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const ChatIntent intent = Intent::classify(question, input.companies);
    if (intent == ChatIntent::Comparative) {
        answerLocally(question, tr(kComparativeRefusal));
        return;
    }
    const ContextBlocks::Referent referent = ContextBlocks::resolveReferent(question, input, zone);
    if (referent.kind == ContextBlocks::Referent::Kind::Clarify) {
        answerLocally(question,
                      tr("I think you mean **") + referent.value
                          + tr("**, but it has no company attached so I can't be sure. Is that the one? If "
                               "not, tell me which company."));
        return;
    }
    if (referent.kind == ContextBlocks::Referent::Kind::NoMeetings) {
        answerLocally(question, tr(kNoMeetings));
        return;
    }
    // Checked before the draft is cleared, so a refused question stays in the composer.
    if (m_isAsking || isStreamInFlight()) {
        setBlockedReason();
        return;
    }
    // Taken before the lines below add to the transcript. The history therefore holds neither the
    // new question, which is sent on its own, nor the partial answer that commitStreamingTurn()
    // may add.
    const QList<records::ChatTurnPayload> turnHistory = history(turns(), kHistoryLimit);
    // Cleared before appendTurn() saves the draft with the thread.
    setDraft(QString());
    // An answer that failed or was stopped keeps its place before the new question.
    commitStreamingTurn();
    appendTurn(userTurn(question));
    m_isAsking = true;
    m_errorText.reset();
    m_rateLimitedMessage.reset();
    m_blockedReason.reset();
    syncTail();
    emit stateChanged();

    // Read before the member may be overwritten, so the context builder gets the earlier scoped
    // question and not the current one.
    const std::optional<QString> previousScoped = m_lastScopedQuestion;
    const QDateTime now = m_clock.now();
    if (ContextBlocks::timeScope(question, now, zone) || Intent::asksAboutLastCall(question))
        m_lastScopedQuestion = question;

    // Work memory's part of the question (captures, digest, work-habit notes,
    // the screen around meetings) is read on its own threads.
    workmemory::WorkMemoryCoordinator *memory
        = m_env.workMemory ? m_env.workMemory : workmemory::WorkMemoryCoordinator::shared();
    // `input` is moved away here and must not be used afterwards; the callback receives the
    // gathered version. The other values are captured as copies because the callback can outlive
    // this call.
    ChatSelectionInput::gatherWorkMemory(
        std::move(input), question, intent, previousScoped, memory, this,
        [this, question, intent, previousScoped, turnHistory, serial,
         zone](const ChatSelectionInput &gathered, const ChatSelectionInput::WorkMemoryTimings &timings) {
            if (serial != m_askSerial)
                return; // another thread was opened meanwhile
            sendQuestion(question, intent, gathered, timings, previousScoped, turnHistory, zone);
        });
}

// Selects the context blocks, logs how long the preparation took, and chooses the way to send.
// Whichever way is taken, the request is built from the same snapshot.
void ChatViewModel::sendQuestion(const QString &question, ChatIntent intent, const ChatSelectionInput &input,
                                 const ChatSelectionInput::WorkMemoryTimings &timings,
                                 const std::optional<QString> &previousScoped,
                                 const QList<records::ChatTurnPayload> &turnHistory, const QTimeZone &zone)
{
    const qint64 selectStart = m_clock.elapsed().count();
    const QList<records::ChatContextBlock> blocks
        = ContextBlocks::build(question, intent, input, ContextBlocks::kBudget, m_clock.now(), zone, previousScoped);
    int local = 0;
    int screen = 0;
    for (const records::ChatContextBlock &block : blocks) {
        local += block.source == QLatin1String("local") ? 1 : 0;
        screen += block.source == QLatin1String("screen") ? 1 : 0;
    }
    // The clock counts milliseconds, the log shows seconds: 250 becomes 0.25, to be added to the
    // timings from the gathering.
    const double selectSeconds = double(m_clock.elapsed().count() - selectStart) / 1000.0;
    const double total = timings.retrieve + timings.digest + timings.notes + timings.joins + selectSeconds;
    // The line carries timings and counts, not the question or the text of a block. The sizes are
    // cast because %d expects an int.
    qCInfo(lcChatView).noquote() << QString::asprintf(
        "preflight %.1fs (retrieve %.1f digest %.1f notes %.1f joins %.1f select %.1f) intent %s ctx wm=%d "
        "digest=%s cal=%d mtg=%d blocks=%d local=%d screen=%d",
        total, timings.retrieve, timings.digest, timings.notes, timings.joins, selectSeconds,
        qPrintable(Intent::wireName(intent)), int(input.workMemory.size()), input.workMemoryDigest ? "true" : "false",
        int(input.calendarEvents.size()), int(input.meetings.size()), int(blocks.size()), local, screen);

    // Holds everything a request needs, so retry() can send it again without gathering the context
    // anew.
    const Snapshot snapshot {question, intent, blocks, turnHistory};
    if (const auto token = streamableToken()) {
        // From here the streaming turn stands for the question. If the flag stayed set, the
        // working row would come back after the stream and block the next question.
        m_isAsking = false;
        streamFromAsk(snapshot, *token);
        emit stateChanged();
        return;
    }
    deliverByRest(snapshot);
}

// An empty result means REST: streaming is switched off, there is no session, or the token would
// not last long enough.
std::optional<QString> ChatViewModel::streamableToken() const
{
    if (!AppConfig::useChatStreaming() || !m_env.session)
        return std::nullopt;
    const std::optional<QString> token = m_env.session->accessToken();
    if (!tokenFitForStreaming(token, m_clock.now()))
        return std::nullopt;
    return token;
}

// Asks with a single request and waits for the whole answer. It sets the asking flag itself
// because retry() comes here with the flag cleared.
void ChatViewModel::deliverByRest(const Snapshot &snapshot)
{
    if (!m_env.session) {
        m_errorText = tr(kUnreachable);
        m_isAsking = false;
        syncTail();
        emit stateChanged();
        return;
    }
    m_isAsking = true;
    syncTail();
    emit stateChanged();
    // Noted at sending time, so the reply can tell whether its conversation is still the one on
    // screen.
    const quint64 serial = m_askSerial;
    const std::optional<QUuid> threadId = m_loadedThreadId;
    const ChatService service {NetworkClient(*m_env.session)};
    const records::ChatRequest request
        = makeChatRequest(snapshot.question, snapshot.intent, snapshot.context, snapshot.history);
    // The blocks are copied into the callback, as citations must be resolved against the context
    // this very question was sent with.
    service.ask(request, this, [this, serial, threadId, blocks = snapshot.context](const auto &result) {
        // If the user has moved on, an answer is still saved to its own thread, while an error is
        // dropped. The asking flag is then left alone, since it belongs to the conversation now
        // shown.
        const bool sameThread = serial == m_askSerial && threadId == m_loadedThreadId;
        if (result) {
            ChatAnswer answer = result.value();
            answer.citations = ContextBlocks::resolveCitations(answer.citations, blocks);
            if (sameThread)
                appendTurn(answerTurn(answer));
            else if (threadId)
                saveTurnToThread(*threadId, answerTurn(answer));
        } else if (sameThread) {
            if (std::holds_alternative<RateLimited>(result.error()))
                m_rateLimitedMessage = tr(kRateLimited);
            else
                m_errorText = tr(kUnreachable);
        }
        if (sameThread) {
            // Cleared after the answer was appended, so the working row stays until the answer
            // stands above it.
            m_isAsking = false;
            syncTail();
            emit stateChanged();
        }
    });
}

void ChatViewModel::streamFromAsk(const Snapshot &snapshot, const QString &token)
{
    commitStreamingTurn();
    m_lastStreamRequest = snapshot;
    // Lets keepPartialAnswer() file the text under the right thread if another one is opened
    // during the stream.
    m_streamThreadId = m_loadedThreadId;
    // Must be in place before startStream(): the service can report a drop before start() returns,
    // and handleDropped() ignores a drop when there is no streaming turn.
    setStreamingTurn(ChatStreamingTurn {Phase::Status, tr("Connecting"), {}, {}, false});
    m_answerStarted = m_clock.elapsed().count();
    startStream(token, snapshot);
}

// Turns what is left of a failed or stopped stream into a permanent turn marked as stopped.
// Without text there is nothing worth keeping, and just the tail row goes.
void ChatViewModel::commitStreamingTurn()
{
    if (!m_streamingTurn)
        return;
    if (!m_streamingTurn->accumulatedText.isEmpty()) {
        ChatAnswer answer;
        answer.text = m_streamingTurn->accumulatedText;
        answer.citations = m_streamingTurn->citations;
        answer.isStopped = true;
        appendTurn(answerTurn(answer));
    }
    setStreamingTurn(std::nullopt);
}

void ChatViewModel::startStream(const QString &token, const Snapshot &snapshot)
{
    m_stream->start(makeChatRequest(snapshot.question, snapshot.intent, snapshot.context, snapshot.history), token);
}

// Sends the last streamed request again, with the same context and history. The question is
// already in the transcript, so no user turn is added, and the partial text of the failed attempt
// is replaced by an empty streaming turn.
void ChatViewModel::retry()
{
    if (!m_lastStreamRequest)
        return;
    // A copy, because the member is reset on the REST path before the request is sent.
    const Snapshot snapshot = *m_lastStreamRequest;
    if (const auto token = streamableToken()) {
        setStreamingTurn(ChatStreamingTurn {Phase::Status, tr("Connecting"), {}, {}, false});
        m_answerStarted = m_clock.elapsed().count();
        m_streamThreadId = m_loadedThreadId;
        startStream(*token, snapshot);
        emit stateChanged();
        return;
    }
    // A session near its end asks by REST, as a new question would; the
    // client renews the token when the backend refuses it.
    setStreamingTurn(std::nullopt);
    m_lastStreamRequest.reset();
    deliverByRest(snapshot);
}

void ChatViewModel::stop()
{
    // Comes first, because the service hands over its remaining text during this call and the
    // answer below is built from it.
    m_stream->stop();
    if (!m_streamingTurn)
        return;
    ChatAnswer answer;
    // A stream stopped before any text still leaves a turn, with a short notice in place of the
    // answer.
    answer.text = m_streamingTurn->accumulatedText.isEmpty() ? tr(kStoppedEmpty) : m_streamingTurn->accumulatedText;
    answer.isStopped = true;
    setStreamingTurn(std::nullopt);
    m_lastStreamRequest.reset();
    appendTurn(answerTurn(answer));
    emit stateChanged();
}

// Applies a status or terminal frame to a copy of the streaming turn and puts the copy back. After
// an error or a stopped frame the turn stays as the tail with its text, until retry() replaces it
// or the next question commits it.
void ChatViewModel::handleFrame(const ChatStreamFrame &frame)
{
    if (!m_streamingTurn)
        return;
    ChatStreamingTurn turn = *m_streamingTurn;
    if (const auto *status = frame.as<ChatStreamFrame::Status>()) {
        // Once text has arrived, a late status must not take the turn back from Streaming to
        // Status.
        if (!turn.accumulatedText.isEmpty())
            return;
        turn.phase = Phase::Status;
        turn.message = status->text;
    } else if (const auto *complete = frame.as<ChatStreamFrame::Complete>()) {
        // Returns at once, because the streaming turn has been cleared by then. Going on to
        // setStreamingTurn() would bring the finished answer back as a tail.
        finishStreamedAnswer(complete->citations);
        return;
    } else if (const auto *error = frame.as<ChatStreamFrame::Error>()) {
        turn.phase = Phase::Failed;
        turn.message = error->message.isEmpty() ? tr("Something went wrong.") : error->message;
    } else if (frame.as<ChatStreamFrame::Stopped>()) {
        turn.phase = Phase::Stopped;
        turn.message.clear();
    } else {
        return;
    }
    setStreamingTurn(turn);
    emit stateChanged();
}

// `text` is the whole answer so far, so it replaces the old text instead of being added to it.
// Releases can come every 50 ms, so stateChanged is kept for the change of phase; the growing text
// reaches the view through the transcript's tail row.
void ChatViewModel::applyStreamText(const QString &text)
{
    if (!m_streamingTurn)
        return;
    ChatStreamingTurn turn = *m_streamingTurn;
    const bool phaseChanged = turn.phase != Phase::Streaming;
    turn.phase = Phase::Streaming;
    turn.message.clear();
    turn.accumulatedText = text;
    setStreamingTurn(turn);
    if (phaseChanged)
        emit stateChanged();
}

// Keeps the text that has arrived and marks the turn as failed, so the message can refer to the
// answer above it.
void ChatViewModel::handleDropped()
{
    if (!m_streamingTurn)
        return;
    ChatStreamingTurn turn = *m_streamingTurn;
    turn.phase = Phase::Failed;
    turn.message = tr(kDropped);
    setStreamingTurn(turn);
    emit stateChanged();
}

void ChatViewModel::finishStreamedAnswer(const QStringList &citations)
{
    if (!m_streamingTurn)
        return;
    if (m_answerStarted) {
        qCInfo(lcChatView).noquote() << QString::asprintf(
            "answer %.1fs intent %s chars %d", double(m_clock.elapsed().count() - *m_answerStarted) / 1000.0,
            m_lastStreamRequest ? qPrintable(Intent::wireName(m_lastStreamRequest->intent)) : "?",
            int(m_streamingTurn->accumulatedText.size()));
    }
    m_answerStarted.reset();
    ChatAnswer answer;
    answer.text = m_streamingTurn->accumulatedText;
    // Needs the context of the request, so it has to run before m_lastStreamRequest is reset
    // below. Without a request the citations are resolved against an empty list.
    answer.citations = ContextBlocks::resolveCitations(
        citations, m_lastStreamRequest ? m_lastStreamRequest->context : QList<records::ChatContextBlock> {});
    setStreamingTurn(std::nullopt);
    m_lastStreamRequest.reset();
    appendTurn(answerTurn(answer));
    emit stateChanged();
}

// Changes the streaming turn and brings the tail row in step with it.
void ChatViewModel::setStreamingTurn(std::optional<ChatStreamingTurn> turn)
{
    // Compared before the old turn is overwritten; a missing turn counts as empty text. A change
    // of status alone therefore does not scroll.
    const bool textChanged = (turn ? turn->accumulatedText : QString())
        != (m_streamingTurn ? m_streamingTurn->accumulatedText : QString());
    m_streamingTurn = std::move(turn);
    syncTail();
    // Comes after syncTail(), so the scroll request goes out when the row already holds the new
    // text.
    if (textChanged)
        followStep();
}

// Hands over both states at once; where both are set, the model shows the streaming turn.
void ChatViewModel::syncTail()
{
    m_transcript->setTail(m_streamingTurn, m_isAsking);
}

// Scrolls along only while the view is at the bottom, as last reported through measureBottom(), so
// a user reading further up is not pulled down.
void ChatViewModel::followStep()
{
    if (m_isFollowing)
        emit scrollToEnd(true);
}

} // namespace ph::chat

#include "moc_ChatViewModel.cpp"
