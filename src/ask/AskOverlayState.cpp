/*
 * Carries one question from the overlay's field to an answer. A submit runs on through an optional
 * read of the front window, the gathering of local context and work memory, and then either a
 * streamed turn or a single REST reply. Several of these steps finish in callbacks, and the
 * outcome lands in the failure, turn or answer member that phase() ranks for the view. Stream
 * signals count only while a turn exists, so dropping the turn is what makes late frames harmless.
 * The session's busy flag is raised at submit and lowered in settle(), which also tells the view
 * to read the results again.
 */
#include "ask/AskOverlayState.h"

#include "ask/AskOverlaySession.h"
#include "chat/ChatContext.h"
#include "chat/ChatStreamService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/JWTDecoder.h"
#include "core/Log.h"
#include "design/TextRowsModel.h"

#include <QPointer>

#include <algorithm>
#include <QTimeZone>

namespace ph::ask {

namespace {

const QString kConnecting = QStringLiteral("Connecting");
// Shown as the status of a failed turn, whose text stays in place, hence "the answer above".
const QString kDropped = QStringLiteral("Couldn't reach Parleyhound. The answer above is incomplete.");
const QString kStoppedEmpty = QStringLiteral("Stopped before anything came back.");
const QString kRateLimited = QStringLiteral("That is more asks than the plan allows right now. Try again shortly.");
const QString kUnreachable = QStringLiteral("Could not reach the coach. Check your connection and ask again.");

} // namespace

// The clock is picked from m_deps, not from the parameter, which has already been moved from; this
// relies on m_deps being declared before m_clock.
AskOverlayState::AskOverlayState(Dependencies dependencies, AskOverlaySession *session, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_session(session)
    , m_clock(m_deps.clock ? *m_deps.clock : Clock::shared())
    , m_citations(std::make_unique<design::TextRowsModel>())
{
    if (m_deps.stream) {
        m_stream = m_deps.stream;
    } else {
        // Owned here only when no stream was handed in; m_stream is the pointer used from then on
        // in either case.
        m_ownStream = std::make_unique<chat::ChatStreamService>(m_deps.clock);
        m_stream = m_ownStream.get();
    }
    connect(m_stream, &chat::ChatStreamService::frameReceived, this, &AskOverlayState::handleFrame);
    connect(m_stream, &chat::ChatStreamService::textUpdated, this, &AskOverlayState::applyText);
    connect(m_stream, &chat::ChatStreamService::dropped, this, &AskOverlayState::handleDrop);
    // The prompt is computed from these three values and has no setter, so each of their signals
    // is passed on as its change signal.
    connect(this, &AskOverlayState::readingChanged, this, &AskOverlayState::promptChanged);
    connect(this, &AskOverlayState::frontAppChanged, this, &AskOverlayState::promptChanged);
    connect(this, &AskOverlayState::readsFrontAppChanged, this, &AskOverlayState::promptChanged);
}

AskOverlayState::~AskOverlayState()
{
    // An owned stream is destroyed as a member, before QObject's own destructor drops connections,
    // and a borrowed one may live on; cutting the signals first keeps the handlers from running on
    // a half-destroyed object.
    disconnect(m_stream, nullptr, this, nullptr);
}

void AskOverlayState::setQuestion(const QString &question)
{
    if (question == m_question)
        return;
    m_question = question;
    emit questionChanged();
}

QString AskOverlayState::prompt() const
{
    // While a window named Editor is being read this gives "Reading Editor…"; 0x2026 is the
    // ellipsis character.
    if (m_reading && m_frontApp && m_readsFrontApp)
        return QStringLiteral("Reading ") + m_frontApp->name + QChar(0x2026);
    return QStringLiteral("Ask anything");
}

AskOverlayState::Phase AskOverlayState::phase() const
{
    if (m_failure)
        return Phase::Failed;
    // A failed or stopped turn is kept rather than cleared, so its partial text and status line
    // stay on view as StreamEnded until retry(), stop() or endStream() removes it.
    if (m_turn)
        return m_turn->phase == TurnPhase::TurnFailed || m_turn->phase == TurnPhase::TurnStopped ? Phase::StreamEnded
                                                                                                 : Phase::Streaming;
    if (m_answer)
        return Phase::Answered;
    return m_asking ? Phase::Preparing : Phase::Idle;
}

bool AskOverlayState::hasAnswerArea() const
{
    // True exactly when phase() is anything but Idle.
    return m_asking || m_answer || m_failure || m_turn;
}

AskOverlayState::TurnPhase AskOverlayState::turnPhase() const
{
    return m_turn ? m_turn->phase : TurnPhase::TurnNone;
}

QString AskOverlayState::turnStatus() const
{
    return m_turn ? m_turn->status : QString();
}

void AskOverlayState::appear()
{
    emit focusRequested();
    // The application in front now; the one held stays only when there is
    // none (summoned over this application, or nothing in front).
    if (m_deps.frontApp)
        if (const std::optional<AskFrontApp> current = m_deps.frontApp())
            setFrontApp(current);
    // The session keeps this action and may run it after the state is gone, so it holds a guarded
    // pointer. Each showing replaces the action set before.
    QPointer<AskOverlayState> self(this);
    if (m_session)
        m_session->setTearDown([self] {
            if (self)
                self->endStream();
        });
}

void AskOverlayState::submit()
{
    const QString trimmed = m_question.trimmed();
    // A turn blocks a new question even after it has failed, which is why retry() clears it before
    // it submits.
    if (trimmed.isEmpty() || m_asking || m_turn)
        return;
    // Set before anything asynchronous starts, so a second submit in the meantime is refused. The
    // old failure and answer must go too, since both outrank Preparing in phase().
    m_asking = true;
    m_failure.reset();
    m_answer.reset();
    m_citations->setTexts({});
    if (m_session)
        m_session->setBusy(true);
    m_started.start();
    emit changed();
    QPointer<AskOverlayState> self(this);
    // Queued, so control returns to the event loop and the view can show the waiting state before
    // context is gathered. The trimmed text is captured now, and later edits to the field don't
    // alter the question being asked.
    QMetaObject::invokeMethod(
        this,
        [self, trimmed] {
            if (self)
                self->runAsk(trimmed);
        },
        Qt::QueuedConnection);
}

// Compares process ids, not names. A missing application, a missing id on either side or no way to
// ask counts as no, so the window is then left unread.
bool AskOverlayState::frontAppIsStillFrontmost() const
{
    if (!m_frontApp || !m_frontApp->pid || !m_deps.frontmostPid)
        return false;
    const std::optional<qint32> front = m_deps.frontmostPid();
    return front && *front == *m_frontApp->pid;
}

void AskOverlayState::runAsk(const QString &question)
{
    // Checked when the question runs, not when the panel appeared: if another application has come
    // to the front since, the question goes without a window.
    const bool read = frontAppIsStillFrontmost() && m_readsFrontApp && m_deps.currentWindow;
    setReading(read);
    if (!read) {
        prepare(question, std::nullopt);
        return;
    }
    QPointer<AskOverlayState> self(this);
    m_deps.currentWindow(*m_frontApp, [self, question](const std::optional<AskWindowContext> &window) {
        if (!self)
            return;
        // Reading ends before the context is built, so the prompt returns to its usual text while
        // the rest of the preparation goes on.
        self->setReading(false);
        self->prepare(question, window);
    });
}

void AskOverlayState::prepare(const QString &question, const std::optional<AskWindowContext> &window)
{
    if (m_deps.localInput) {
        gather(question, window, m_deps.localInput());
        return;
    }
    // The stores' input, built away from the window's thread.
    chat::ChatSelectionInput::buildLocalAway(
        {}, m_clock.now(), this,
        [this, question, window](chat::ChatSelectionInput local) { gather(question, window, std::move(local)); });
}

void AskOverlayState::gather(const QString &question, const std::optional<AskWindowContext> &window,
                             chat::ChatSelectionInput local)
{
    // Must come before local is moved into the next call, because it reads the companies from it.
    const chat::ChatIntent intent = chat::Intent::classify(question, local.companies);
    // The overlay's question carries work memory's captures, digest and habit
    // notes, but not what was on screen around the meetings.
    chat::ChatSelectionInput::gatherWorkMemory(
        std::move(local), question, intent, std::nullopt, m_deps.workMemory, this,
        [this, question, intent, window](const chat::ChatSelectionInput &input, const auto &) {
            const QDateTime now = m_clock.now();
            QList<records::ChatContextBlock> blocks
                = chat::ContextBlocks::build(question, intent, input, kContextBudget, now, QTimeZone::systemTimeZone());
            // Added after the build, so the window's block comes first and isn't counted against
            // kContextBudget.
            if (window)
                blocks.prepend(AskWindowContext::screenBlock(*window));
            const auto count = [&](const QString &source) {
                return std::count_if(blocks.cbegin(), blocks.cend(),
                                     [&](const records::ChatContextBlock &block) { return block.source == source; });
            };
            // The time runs from submit(), window read included: 1234 ms is logged as 1.2s. Only
            // counts, flags and the intent are written, not the question or the blocks' text.
            Log::chat().info(QStringLiteral("overlay preflight %1s intent %2 ctx wm=%3 digest=%4 cal=%5 mtg=%6 "
                                            "blocks=%7 local=%8 screen=%9")
                                 .arg(QString::number(double(m_started.elapsed()) / 1000.0, 'f', 1),
                                      chat::Intent::wireName(intent), QString::number(input.workMemory.size()),
                                      input.workMemoryDigest ? QStringLiteral("true") : QStringLiteral("false"),
                                      QString::number(input.calendarEvents.size()),
                                      QString::number(input.meetings.size()), QString::number(blocks.size()),
                                      QString::number(count(QStringLiteral("local"))),
                                      QString::number(count(QStringLiteral("screen")))));
            send(question, intent, blocks);
        },
        false);
}

// Every doubt answers no: a missing or empty token, one that can't be decoded, or an "exp" that is
// absent or not a number. send() then uses REST instead of failing the question.
bool AskOverlayState::tokenAllowsStreaming(const std::optional<QString> &token, const QDateTime &now)
{
    if (!token || token->isEmpty())
        return false;
    const std::optional<JWTDecoder::Payload> payload = JWTDecoder::decode(*token);
    if (!payload || !payload->raw.is_object())
        return false;
    const auto exp = payload->raw.find("exp");
    if (exp == payload->raw.end() || !exp->is_number())
        return false;
    // The comparison is strict: at second 1000 with a margin of 60, an expiry of 1060 is refused
    // and 1061 passes.
    return exp->get<double>() > double(now.toSecsSinceEpoch()) + double(kTokenMargin);
}

void AskOverlayState::send(const QString &question, chat::ChatIntent intent,
                           const QList<records::ChatContextBlock> &blocks)
{
    const bool streaming = m_deps.useStreaming ? m_deps.useStreaming() : AppConfig::useChatStreaming();
    const std::optional<QString> token = m_deps.auth ? m_deps.auth->accessToken() : std::nullopt;
    if (streaming && tokenAllowsStreaming(token, m_clock.now())) {
        startStream(question, intent, blocks, *token);
        return;
    }
    askRest(question, intent, blocks);
}

void AskOverlayState::startStream(const QString &question, chat::ChatIntent intent,
                                  const QList<records::ChatContextBlock> &blocks, const QString &token)
{
    // Kept until the stream completes, when finishStream() resolves the citations against these
    // same blocks.
    m_sentContext = blocks;
    m_asking = false;
    // The turn takes over from m_asking in blocking another submit, and it must exist before the
    // stream starts because the handlers ignore whatever arrives without one. The session stays
    // busy throughout.
    m_turn = Turn {TurnPhase::TurnStatus, kConnecting, QString()};
    emit changed();
    emit turnTextChanged();
    m_stream->start(chat::makeChatRequest(question, intent, blocks, {}), token);
}

void AskOverlayState::askRest(const QString &question, chat::ChatIntent intent,
                              const QList<records::ChatContextBlock> &blocks)
{
    if (!m_deps.service) {
        m_failure = kUnreachable;
        settle();
        return;
    }
    QPointer<AskOverlayState> self(this);
    m_deps.service->ask(chat::makeChatRequest(question, intent, blocks, {}), this,
                        [self](const Expected<records::ChatAnswer, chat::ChatServiceError> &result) {
                            if (!self)
                                return;
                            if (result) {
                                self->setAnswer(result.value());
                            } else {
                                // Only the rate limit has its own sentence; every other error
                                // reads as unreachable.
                                self->m_failure = std::holds_alternative<chat::RateLimited>(result.error())
                                    ? kRateLimited
                                    : kUnreachable;
                            }
                            self->settle();
                        });
}

void AskOverlayState::applyText(const QString &text)
{
    if (!m_turn)
        return;
    const bool phaseChanged = m_turn->phase != TurnPhase::TurnStreaming;
    m_turn->phase = TurnPhase::TurnStreaming;
    m_turn->status.clear();
    // The text replaces what was there and isn't appended, so each update has to carry the whole
    // answer so far.
    m_turn->text = text;
    // The general signal goes out only on the switch to streaming; further updates announce the
    // text alone.
    if (phaseChanged)
        emit changed();
    emit turnTextChanged();
}

void AskOverlayState::handleFrame(const records::ChatStreamFrame &frame)
{
    if (!m_turn)
        return;
    if (const auto *status = frame.as<records::ChatStreamFrame::Status>()) {
        // Once text has begun, a late status must not take the turn back to its status phase.
        if (!m_turn->text.isEmpty())
            return;
        m_turn->phase = TurnPhase::TurnStatus;
        m_turn->status = status->text;
        emit changed();
    } else if (const auto *complete = frame.as<records::ChatStreamFrame::Complete>()) {
        finishStream(complete->citations);
    } else if (const auto *error = frame.as<records::ChatStreamFrame::Error>()) {
        m_turn->phase = TurnPhase::TurnFailed;
        m_turn->status = error->message;
        settle();
    } else if (frame.as<records::ChatStreamFrame::Stopped>()) {
        m_turn->phase = TurnPhase::TurnStopped;
        m_turn->status = QStringLiteral("Stopped");
        settle();
    }
}

void AskOverlayState::finishStream(const QStringList &citations)
{
    if (!m_turn)
        return;
    records::ChatAnswer answer;
    answer.text = m_turn->text;
    // Reads the turn's text and the sent blocks before the turn is dropped; the turn has to go
    // because it outranks the answer in phase().
    answer.citations = chat::ContextBlocks::resolveCitations(citations, m_sentContext);
    m_turn.reset();
    setAnswer(answer);
    settle();
    emit turnTextChanged();
}

void AskOverlayState::handleDrop()
{
    if (!m_turn)
        return;
    m_turn->phase = TurnPhase::TurnFailed;
    m_turn->status = kDropped;
    settle();
}

// Unlike endStream(), this keeps what has arrived: the partial text becomes an answer marked as
// stopped, or a fixed sentence stands in when there was none.
void AskOverlayState::stop()
{
    m_stream->stop();
    if (m_turn) {
        records::ChatAnswer answer;
        answer.text = m_turn->text.isEmpty() ? kStoppedEmpty : m_turn->text;
        answer.isStopped = true;
        m_turn.reset();
        setAnswer(answer);
        emit turnTextChanged();
    }
    settle();
}

// Asks whatever the field holds now, which may differ from the question that failed. With a blank
// field only the old turn is cleared.
void AskOverlayState::retry()
{
    m_turn.reset();
    emit turnTextChanged();
    settle();
    submit();
}

void AskOverlayState::toggleReadsFrontApp()
{
    m_readsFrontApp = !m_readsFrontApp;
    emit readsFrontAppChanged();
}

// Run by the session's hide action. Without a turn it does nothing, so an answer already shown is
// still there at the next showing.
void AskOverlayState::endStream()
{
    if (!m_turn)
        return;
    m_stream->stop();
    m_turn.reset();
    emit turnTextChanged();
    settle();
}

void AskOverlayState::showFixture(const std::optional<AskFrontApp> &app, bool readsFrontApp, const QString &question,
                                  const std::optional<records::ChatAnswer> &answer)
{
    setFrontApp(app);
    if (readsFrontApp != m_readsFrontApp)
        toggleReadsFrontApp();
    setQuestion(question);
    setAnswer(answer);
    emit changed();
}

// Keeps the citation rows in step with the answer, and empties them when there is none. It doesn't
// emit changed(), so callers must do so, directly or through settle().
void AskOverlayState::setAnswer(std::optional<records::ChatAnswer> answer)
{
    m_answer = std::move(answer);
    m_citations->setTexts(m_answer ? m_answer->citations : QStringList());
}

void AskOverlayState::setReading(bool reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    emit readingChanged();
}

void AskOverlayState::setFrontApp(const std::optional<AskFrontApp> &app)
{
    if (app == m_frontApp)
        return;
    m_frontApp = app;
    emit frontAppChanged();
}

// Leaves failure, turn and answer alone. Callers store the outcome first, because changed() is
// what makes the view read it. The turn's text has its own signal, which they emit separately.
void AskOverlayState::settle()
{
    m_asking = false;
    if (m_session)
        m_session->setBusy(false);
    emit changed();
}

} // namespace ph::ask

#include "moc_AskOverlayState.cpp"
