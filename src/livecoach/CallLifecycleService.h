#pragma once

// The backend's record of one live-coached call: creates the call, a
// prospect and a rep contact and both participants (strictly one after
// another), writes the pre-call context, posts legacy transcript lines, and
// stamps the end time (once: a resend carries the same time), retrying twice (after 2 s and 4 s on the Clock) while
// the backend answers 400 {"error": "PLEASE_WAIT"}. Stateless between
// operations; main thread only. Every body is a record of
// records/CallCreation.h; the creating replies decode strictly (a reply
// without an integer "id" is a decoding error that ends the chain) and the
// update and transcript replies must be JSON objects.

#include "core/APIError.h"
#include "records/CallEndpoints.h"
#include "records/CallSession.h"

#include <QObject>

#include <functional>
#include <optional>

namespace ph {
class Clock;
class NetworkClient;
} // namespace ph

namespace ph::livecoach {

class CallLifecycleService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kEndCallAttempts = 3;

    explicit CallLifecycleService(Clock *clock = nullptr, QObject *parent = nullptr);

    using Done = std::function<void(const APIResult<void> &result)>;
    using StartDone = std::function<void(const APIResult<records::CallSession> &session)>;

    // The effective preparation flag is true only when asked for and one of
    // the trimmed prospect name, website or context remains; only then are
    // those sent with the create request.
    void startCall(const NetworkClient &client, std::optional<bool> isPreparationRequired,
                   const std::optional<QString> &prospectName, const std::optional<QString> &website,
                   const std::optional<QString> &contextText, StartDone done);
    void updateContext(const NetworkClient &client, const QString &callId, const std::optional<QString> &contextText,
                       const std::optional<QString> &website, const std::optional<QString> &prospectName, Done done);
    void sendTranscript(const NetworkClient &client, const QString &callId, const QString &participantId,
                        const QString &text, Done done);
    // Ends the call now, or at `endedAt` (a time endTime gave when the call
    // ended): an end told again later carries the time the call ended, not
    // the time of the retry.
    void endCall(const NetworkClient &client, const QString &callId, Done done);
    void endCall(const NetworkClient &client, const QString &callId, const QString &endedAt, Done done);
    // The clock's now as the backend's "ended_at" reads it.
    QString endTime() const { return timestamp(); }

    // The create-call body as startCall sends it (also for tests).
    static records::CreateCallRequest
    createCallBody(const QString &startedAt, std::optional<bool> isPreparationRequired,
                   const std::optional<QString> &prospectName, const std::optional<QString> &website,
                   const std::optional<QString> &contextText, bool *demoted = nullptr);
    // The backend's "not ready yet" answer to the end of a call.
    static bool isPleaseWait(const APIError &error);

private:
    QString timestamp() const;
    void endAttempt(const NetworkClient &client, const QString &callId, const QString &endedAt, int attempt, Done done);

    Clock &m_clock;
};

} // namespace ph::livecoach
