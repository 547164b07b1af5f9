// What follows a live call: the summary recovered by polling when the socket
// ended before it came, and the ends of calls the backend never heard, kept
// across runs and tried again until one is delivered.

#include "listen/ListenOrchestrator.h"

#include "core/Clock.h"
#include "livecoach/CallLifecycleService.h"
#include "platform/UserDefaults.h"
#include "records/LiveCallEndpoints.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcListen)

namespace ph::listen {

using namespace std::chrono;

// ---- Summary recovery -----------------------------------------------------------

void ListenOrchestrator::cancelRecovery()
{
    if (m_recoveryRunning) {
        qCInfo(lcListen) << "[LC-Orch] summary recovery cancelled before completion; kept for later";
        keepUnfinished(std::nullopt, m_recoverySessionId);
    }
    ++m_recoveryGeneration;
    m_recoveryRunning = false;
    m_recoveryClient.reset();
    m_recoverySessionId.reset();
}

void ListenOrchestrator::recoverSummary(const QString &sessionId, const NetworkClient &client)
{
    cancelRecovery();
    const quint64 generation = m_recoveryGeneration;
    m_recoveryRunning = true;
    m_recoveryClient = client;
    m_unfinishedClient = client;
    m_recoverySessionId = sessionId;
    // Asked while the call's session is still known.
    m_recoveryCallId = m_callSession ? m_callSession->callId : QString();
    m_recoveryStartedAt = m_clock.elapsed();
    qCInfo(lcListen) << "[LC-Orch] summary recovery START";
    emit summaryPreparing();
    m_clock.singleShot(SummaryPollSchedule::delays[0], this,
                       [this, generation, sessionId] { recoveryPoll(generation, sessionId, 0); });
}

void ListenOrchestrator::recoveryPoll(quint64 generation, const QString &sessionId, int attempt)
{
    if (generation != m_recoveryGeneration)
        return;
    pollSummaryOnce(sessionId, [this, generation, sessionId, attempt](const PollResult &poll) {
        if (generation != m_recoveryGeneration)
            return; // cancelled while the poll ran
        using Result = SummaryPollSchedule::Result;
        const Result result = poll ? Result::Success : poll.error();
        auto giveUp = [this, attempt, result, sessionId] {
            qCWarning(lcListen).noquote()
                << QStringLiteral("[LC-Orch] summary recovery GIVE UP (attempt %1, result=%2)")
                       .arg(attempt + 1)
                       .arg(SummaryPollSchedule::name(result));
            m_recoveryRunning = false;
            m_recoverySessionId.reset();
            // Not refused: the backend may answer later; the call is kept.
            if (result == SummaryPollSchedule::Result::NotReady || result == SummaryPollSchedule::Result::Transient)
                keepUnfinished(std::nullopt, sessionId);
            emit summaryUnavailable();
        };
        if (poll) {
            qCInfo(lcListen).noquote() << "[LC-Orch] summary recovery SUCCESS on attempt" << attempt + 1;
            m_recoveryRunning = false;
            m_recoverySessionId.reset();
            emit callSummaryReady(poll.value(), m_recoveryCallId);
            return;
        }
        if (result == Result::Denied || result == Result::DecodeFailure)
            return giveUp();
        const size_t next = size_t(attempt + 1);
        const milliseconds delay = next < std::size(SummaryPollSchedule::delays) ? SummaryPollSchedule::delays[next]
                                                                                 : SummaryPollSchedule::laterDelay;
        if (m_clock.elapsed() - m_recoveryStartedAt + delay > SummaryPollSchedule::limit)
            return giveUp();
        m_clock.singleShot(
            delay, this, [this, generation, sessionId, attempt] { recoveryPoll(generation, sessionId, attempt + 1); });
    });
}

// ---- Calls kept for another try ------------------------------------------------

QStringList ListenOrchestrator::unfinishedCalls() const
{
    QStringList out;
    for (const QVariant &entry : m_defaults.object(QString::fromLatin1(kUnfinishedCallsKey)).toList()) {
        const QVariantMap call = entry.toMap();
        if (const QString id = call.value(QStringLiteral("callId")).toString(); !id.isEmpty())
            out << QStringLiteral("call:") + id;
        if (const QString id = call.value(QStringLiteral("sessionId")).toString(); !id.isEmpty())
            out << QStringLiteral("session:") + id;
    }
    return out;
}

void ListenOrchestrator::resumeUnfinished(const NetworkClient &client)
{
    m_unfinishedClient = client;
    if (!m_retryingUnfinished && !unfinishedCalls().isEmpty())
        m_unfinishedRetry->start(std::chrono::milliseconds(0));
}

void ListenOrchestrator::keepUnfinished(const std::optional<QString> &callId, const std::optional<QString> &sessionId,
                                        const QString &endedAt)
{
    if ((!callId || callId->isEmpty()) && (!sessionId || sessionId->isEmpty()))
        return;
    const QString key = QString::fromLatin1(kUnfinishedCallsKey);
    QVariantList calls = m_defaults.object(key).toList();
    QVariantMap entry;
    if (callId)
        entry.insert(QStringLiteral("callId"), *callId);
    if (callId && !endedAt.isEmpty())
        entry.insert(QStringLiteral("endedAt"), endedAt);
    if (sessionId)
        entry.insert(QStringLiteral("sessionId"), *sessionId);
    if (!calls.contains(entry))
        calls.append(entry);
    // A bounded list: the oldest go first.
    while (calls.size() > 20)
        calls.removeFirst();
    m_defaults.set(key, calls);
    qCInfo(lcListen) << "[LC-Orch] a call is kept to be asked again later:" << calls.size() << "waiting";
    armUnfinishedRetry();
}

void ListenOrchestrator::armUnfinishedRetry()
{
    if (!m_retryingUnfinished && !m_unfinishedRetry->isActive() && !unfinishedCalls().isEmpty())
        m_unfinishedRetry->start(kUnfinishedRetry);
}

void ListenOrchestrator::retryUnfinished()
{
    const QString key = QString::fromLatin1(kUnfinishedCallsKey);
    const QVariantList calls = m_defaults.object(key).toList();
    if (calls.isEmpty() || !m_unfinishedClient || m_retryingUnfinished)
        return;
    m_retryingUnfinished = true;
    // One call at a time, oldest first; each answer rewrites its entry.
    const QVariantMap entry = calls.first().toMap();
    const QString callId = entry.value(QStringLiteral("callId")).toString();
    const QString sessionId = entry.value(QStringLiteral("sessionId")).toString();
    QPointer<ListenOrchestrator> self(this);
    const auto settle = [self, key, entry](std::optional<QVariantMap> remaining, bool goOn) {
        if (!self)
            return;
        QVariantList now = self->m_defaults.object(key).toList();
        const qsizetype at = now.indexOf(entry);
        if (at >= 0) {
            if (remaining && !remaining->isEmpty())
                now[at] = *remaining;
            else
                now.removeAt(at);
        }
        self->m_defaults.set(key, now.isEmpty() ? QVariant() : QVariant(now));
        self->m_retryingUnfinished = false;
        if (goOn && !now.isEmpty())
            self->m_unfinishedRetry->start(std::chrono::milliseconds(0));
        else
            self->armUnfinishedRetry();
    };
    if (!callId.isEmpty()) {
        auto ended = [settle, entry](const APIResult<void> &ended) {
            if (!ended)
                return settle(entry, false);
            QVariantMap rest = entry;
            rest.remove(QStringLiteral("callId"));
            rest.remove(QStringLiteral("endedAt"));
            settle(rest, true);
        };
        // The time the call ended, as it was stamped then (a kept entry
        // without a readable one is ended now, as before it was kept).
        const QString endedAt = entry.value(QStringLiteral("endedAt")).toString();
        if (!QDateTime::fromString(endedAt, Qt::ISODateWithMs).isValid())
            m_callLifecycle->endCall(*m_unfinishedClient, callId, std::move(ended));
        else
            m_callLifecycle->endCall(*m_unfinishedClient, callId, endedAt, std::move(ended));
        return;
    }
    const NetworkClient client = *m_unfinishedClient;
    pollSummaryOnce(client, sessionId, [self, settle, entry](const PollResult &poll) {
        using Result = SummaryPollSchedule::Result;
        if (!self)
            return;
        if (poll) {
            qCInfo(lcListen) << "[LC-Orch] the summary of an earlier call arrived";
            settle(std::nullopt, true);
            emit self->callSummaryReady(poll.value());
            return;
        }
        if (poll.error() == Result::Denied || poll.error() == Result::DecodeFailure)
            return settle(std::nullopt, true);
        settle(entry, false);
    });
}

void ListenOrchestrator::pollSummaryOnce(const QString &sessionId, std::function<void(const PollResult &)> done)
{
    if (!m_recoveryClient)
        return done(SummaryPollSchedule::Result::Transient);
    pollSummaryOnce(*m_recoveryClient, sessionId, std::move(done));
}

void ListenOrchestrator::pollSummaryOnce(const NetworkClient &client, const QString &sessionId,
                                         std::function<void(const PollResult &)> done)
{
    using Result = SummaryPollSchedule::Result;
    client.requestBody(records::LiveCallEndpoints::sessionSummary(sessionId), this,
                       [done = std::move(done)](const APIResult<QByteArray> &body) {
                           if (!body) {
                               const APIError &error = body.error();
                               if (error.isHttpError(404))
                                   return done(Result::NotReady);
                               if (error.isHttpError(403))
                                   return done(Result::Denied);
                               if (error.kind() == APIError::Kind::DecodingError)
                                   return done(Result::DecodeFailure);
                               return done(Result::Transient);
                           }
                           const std::optional<Json> parsed = ph::json::parse(body.value());
                           try {
                               if (parsed)
                                   return done(records::CallSummary::fromJson(*parsed));
                           } catch (const std::exception &) { }
                           done(Result::DecodeFailure);
                       });
}

} // namespace ph::listen
