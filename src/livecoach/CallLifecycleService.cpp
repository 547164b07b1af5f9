/*
 * Drives a call's backend records from creation to end: startCall creates the call, its two
 * contacts and its two participants, and hands back a session with the ids that later requests
 * need. updateContext, sendTranscript and endCall then work on that call id. Results arrive
 * through the `done` callbacks, and m_clock supplies both the timestamps and the waits between
 * attempts to end a call.
 */
#include "livecoach/CallLifecycleService.h"

#include "core/Clock.h"
#include "core/NetworkClient.h"

#include <QLoggingCategory>

#include <memory>

// The category starts at info level, so the debug line for each transcript stays off unless
// logging rules turn it on.
Q_LOGGING_CATEGORY(lcCallLifecycle, "com.Tarnwick.Mirel.livecoach.CallLifecycle", QtInfoMsg)

namespace ph::livecoach {
namespace {

namespace Calls = records::CallEndpoints;

// Spaces and tabs only: a context of line breaks stays researchable.
std::optional<QString> trimmed(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    // [start, end) is the part kept. For a tab, a space, "Ann" and a space, start stops at 2 and
    // end at 5, so mid(2, 3) gives "Ann".
    qsizetype start = 0;
    qsizetype end = value->size();
    auto blank = [](QChar c) {
        return c == u' ' || c == u'\t';
    };
    while (start < end && blank(value->at(start)))
        ++start;
    // The bound on `start` matters for a text of blanks: the first loop has already brought start
    // up to end, and this one must not go below it.
    while (end > start && blank(value->at(end - 1)))
        --end;
    // An empty or all-blank text counts as absent, so it cannot make a call researchable.
    if (start == end)
        return std::nullopt;
    return value->mid(start, end - start);
}

// A request whose reply is not used past its decoding.
void sendForEmptyReply(const NetworkClient &client, const APIEndpoint &endpoint, QObject *context,
                       CallLifecycleService::Done done)
{
    // A decoded reply becomes an APIResult<void> without an error; a failure passes its error on
    // unchanged.
    client.request<records::EmptyReply>(endpoint, context,
                                        [done = std::move(done)](const APIResult<records::EmptyReply> &reply) {
                                            done(reply ? APIResult<void>() : APIResult<void>(reply.error()));
                                        });
}

} // namespace

// A null clock falls back to Clock::shared(). A clock passed in governs the timestamps as well as
// the retry waits.
CallLifecycleService::CallLifecycleService(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
{ }

// Converted to UTC before formatting, so the text ends in "Z" and does not depend on the machine's
// time zone; milliseconds are kept.
QString CallLifecycleService::timestamp() const
{
    return m_clock.now().toUTC().toString(Qt::ISODateWithMs);
}

// Decides whether the backend is asked to research the call. That takes both the request for it
// and at least one field left after trimming. Asked with a name of two spaces and nothing else,
// the flag goes out false and `demoted` is set; not asked, with the name "Ann", the flag is false
// too, but nothing was demoted. `demoted` may be null.
records::CreateCallRequest
CallLifecycleService::createCallBody(const QString &startedAt, std::optional<bool> isPreparationRequired,
                                     const std::optional<QString> &prospectName, const std::optional<QString> &website,
                                     const std::optional<QString> &contextText, bool *demoted)
{
    const auto name = trimmed(prospectName);
    const auto site = trimmed(website);
    const auto context = trimmed(contextText);
    const bool hasResearchable = name || site || context;
    const bool asked = isPreparationRequired.value_or(false);
    const bool effective = asked && hasResearchable;
    if (demoted)
        *demoted = asked && !hasResearchable;
    records::CreateCallRequest request {
        .callType = QStringLiteral("outbound"), .startedAt = startedAt, .isPreparationRequired = effective};
    // The fields go out trimmed and only together with a true flag. Without research the create
    // request leaves them out, even when the caller gave them.
    if (effective) {
        request.prospectName = name;
        request.accountWebsite = site;
        request.processedContext = context;
    }
    return request;
}

// Calls `done` with the session after the fifth reply, or with the error of the first request that
// failed. The start time is taken here, before the first request goes out.
void CallLifecycleService::startCall(const NetworkClient &client, std::optional<bool> isPreparationRequired,
                                     const std::optional<QString> &prospectName, const std::optional<QString> &website,
                                     const std::optional<QString> &contextText, StartDone done)
{
    bool demoted = false;
    const records::CreateCallRequest request
        = createCallBody(timestamp(), isPreparationRequired, prospectName, website, contextText, &demoted);
    if (demoted)
        qCWarning(lcCallLifecycle) << "startCall: is_preparation_required=true but no researchable field provided — "
                                      "demoting to false to avoid 400";
    qCInfo(lcCallLifecycle) << "Creating call record... (prepRequested="
                            << request.isPreparationRequired.value_or(false) << ")";

    // Five requests, each after the previous answer; the first failure ends
    // the chain (what was created stays on the backend).
    struct Chain
    {
        NetworkClient client;
        StartDone done;
        QString callId;
        qint64 prospectContact = 0;
        qint64 repContact = 0;
        qint64 prospectParticipant = 0;
    };
    // Shared by the nested callbacks, since each runs after startCall has returned. The chain
    // holds its own copy of the client, so the caller's reference need not last until the later
    // requests, and it collects the ids that the last steps need.
    auto chain = std::make_shared<Chain>(Chain {client, std::move(done), {}, 0, 0, 0});
    auto fail = [chain](const APIError &error) {
        chain->done(error);
    };

    using records::CreateCallResponse;
    using records::CreateContactResponse;
    using records::CreateParticipantResponse;
    // Both contact bodies are built up front and captured by value until their turn in the chain
    // comes.
    const records::CreateContactRequest prospectContact {.contactType = QStringLiteral("prospect")};
    const records::CreateContactRequest repContact {.contactType = QStringLiteral("self_rep")};
    client.request<CreateCallResponse>(
        Calls::createCall(request), this,
        [this, chain, fail, prospectContact, repContact](const APIResult<CreateCallResponse> &call) {
            if (!call)
                return fail(call.error());
            // The numeric id is turned into text once here; the participant requests and the
            // session use that form.
            chain->callId = QString::number(call.value().id);
            qCInfo(lcCallLifecycle).noquote() << "Call created: id=" + chain->callId << "; creating contacts...";
            chain->client.request<CreateContactResponse>(
                Calls::createContact(prospectContact), this,
                [this, chain, fail, repContact](const APIResult<CreateContactResponse> &prospect) {
                    if (!prospect)
                        return fail(prospect.error());
                    chain->prospectContact = prospect.value().id;
                    chain->client.request<CreateContactResponse>(
                        Calls::createContact(repContact), this,
                        [this, chain, fail](const APIResult<CreateContactResponse> &rep) {
                            if (!rep)
                                return fail(rep.error());
                            chain->repContact = rep.value().id;
                            // A participant ties a contact to the call, so this request needs the
                            // call id and the contact id from earlier replies.
                            chain->client.request<CreateParticipantResponse>(
                                Calls::createParticipant(chain->callId, {chain->prospectContact}), this,
                                [this, chain, fail](const APIResult<CreateParticipantResponse> &prospectParticipant) {
                                    if (!prospectParticipant)
                                        return fail(prospectParticipant.error());
                                    // Kept in the chain because the session is built one reply
                                    // later, when the rep's participant id is known too.
                                    chain->prospectParticipant = prospectParticipant.value().id;
                                    chain->client.request<CreateParticipantResponse>(
                                        Calls::createParticipant(chain->callId, {chain->repContact}), this,
                                        [chain, fail](const APIResult<CreateParticipantResponse> &repParticipant) {
                                            if (!repParticipant)
                                                return fail(repParticipant.error());
                                            // The rep's id goes before the prospect's, although
                                            // the prospect's participant was created first. Both
                                            // are strings, so the compiler would not notice a
                                            // swap.
                                            const records::CallSession session {
                                                chain->callId, QString::number(repParticipant.value().id),
                                                QString::number(chain->prospectParticipant)};
                                            qCInfo(lcCallLifecycle).noquote()
                                                << QStringLiteral("Call session ready: call=%1, rep=%2, prospect=%3")
                                                       .arg(session.callId, session.repParticipantId,
                                                            session.prospectParticipantId);
                                            chain->done(session);
                                        });
                                });
                        });
                });
        });
}

// The values go out as given, without the trimming that createCallBody does, so a blank text is
// sent as it is.
void CallLifecycleService::updateContext(const NetworkClient &client, const QString &callId,
                                         const std::optional<QString> &contextText,
                                         const std::optional<QString> &website,
                                         const std::optional<QString> &prospectName, Done done)
{
    // Logs the length and not the text itself; an absent context shows as 0, just like an empty
    // one.
    qCInfo(lcCallLifecycle).noquote() << QStringLiteral("Updating call %1 context — context length: %2 chars")
                                             .arg(callId)
                                             .arg(contextText ? contextText->size() : 0);
    // Only these three: the update leaves every other member of the call as it is.
    const records::UpdateCallRequest update {
        .processedContext = contextText, .accountWebsite = website, .prospectName = prospectName};
    sendForEmptyReply(client, Calls::updateCall(callId, update), this, std::move(done));
}

void CallLifecycleService::sendTranscript(const NetworkClient &client, const QString &callId,
                                          const QString &participantId, const QString &text, Done done)
{
    qCDebug(lcCallLifecycle).noquote() << QStringLiteral("Sending transcript to call=%1 participant=%2 (%3 chars)")
                                              .arg(callId, participantId)
                                              .arg(text.size());
    // The time sent with the text is the moment this request is built, not one supplied by the
    // caller.
    sendForEmptyReply(client, Calls::sendTranscript(callId, participantId, {text, timestamp()}), this, std::move(done));
}

// Recognises the one refusal that is worth retrying: HTTP 400 with a JSON object whose "error" is
// the string "PLEASE_WAIT". A different status, a body that does not parse or another error text
// gives false.
bool CallLifecycleService::isPleaseWait(const APIError &error)
{
    if (!error.isHttpError(400))
        return false;
    const auto body = ph::json::parse(error.data());
    if (!body || !body->is_object())
        return false;
    const auto it = body->find("error");
    // The type is tested before the value is read, because get<std::string>() throws on a
    // non-string. A body such as {"error": 7} therefore gives false.
    return it != body->end() && it->is_string() && it->get<std::string>() == "PLEASE_WAIT";
}

// Takes the current time as the end of the call; the other overload lets the caller give the end
// time.
void CallLifecycleService::endCall(const NetworkClient &client, const QString &callId, Done done)
{
    endCall(client, callId, timestamp(), std::move(done));
}

void CallLifecycleService::endCall(const NetworkClient &client, const QString &callId, const QString &endedAt,
                                   Done done)
{
    // One "ended_at" for every attempt.
    qCInfo(lcCallLifecycle).noquote() << "Ending call" << callId + "...";
    // Attempts count from 1, which both the limit and the length of the wait rely on.
    endAttempt(client, callId, endedAt, 1, std::move(done));
}

// Sends one update with the end time and, on a please-wait refusal, schedules itself with the next
// attempt number. `done` is handed along from attempt to attempt and runs once, with the outcome
// of the last one.
void CallLifecycleService::endAttempt(const NetworkClient &client, const QString &callId, const QString &endedAt,
                                      int attempt, Done done)
{
    records::UpdateCallRequest ended;
    ended.endedAt = endedAt;
    // Client, ids and end time are captured by value because the reply, and perhaps a retry, comes
    // after this method has returned.
    client.send(Calls::updateCall(callId, ended), this,
                [this, client, callId, endedAt, attempt, done = std::move(done)](const APIResult<void> &ended) {
                    if (ended) {
                        qCInfo(lcCallLifecycle).noquote() << QStringLiteral("Call %1 ended at %2").arg(callId, endedAt);
                        return done(ended);
                    }
                    // Other errors are reported at once, and so is a please-wait on the last
                    // permitted attempt.
                    if (attempt < kEndCallAttempts && isPleaseWait(ended.error())) {
                        // The wait grows with the attempt number: 2 seconds after the first
                        // refusal, 4 after the second.
                        const std::chrono::seconds wait(2 * attempt);
                        qCWarning(lcCallLifecycle).noquote()
                            << QStringLiteral("endCall got PLEASE_WAIT — attempt %1/%2, retrying in %3s")
                                   .arg(attempt)
                                   .arg(kEndCallAttempts)
                                   .arg(wait.count());
                        m_clock.singleShot(wait, this, [this, client, callId, endedAt, attempt, done] {
                            endAttempt(client, callId, endedAt, attempt + 1, done);
                        });
                        // Without this return the refusal would reach `done` while a retry is
                        // still pending, and `done` would run again after that retry.
                        return;
                    }
                    done(ended);
                });
}

} // namespace ph::livecoach

#include "moc_CallLifecycleService.cpp"
