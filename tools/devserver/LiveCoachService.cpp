/*
 * Plays the live-coach backend for a client: WebSocket sessions, the REST calls around them and
 * the older transcription and live-call sockets. A coach socket passes the token check, gets its
 * session frames and a timed script, and its messages then go through coachMessage, which hands
 * audio to audioFrame for measuring. The scenario steers each stage and is read as events happen;
 * some of its fields are used up by the answers they cause. Sockets are held in lists of guarded
 * pointers that are not pruned, so each use checks for null and for the connected state. Counters
 * and audio totals add up over the service's lifetime, across reconnects.
 */
#include "devserver/LiveCoachService.h"

#include "devserver/FrameScript.h"
#include "devserver/JsonReplies.h"

#include <QDateTime>
#include <QtEndian>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <cmath>

namespace ph::devserver {
namespace {

using nlohmann::json;

QByteArray dump(const json &value)
{
    return QByteArray::fromStdString(value.dump());
}

// The session id of a call's n-th connection.
QString sessionId(int serial)
{
    return QStringLiteral("sess-%1").arg(serial);
}

} // namespace

double LiveCoachService::Side::rms() const
{
    // Without samples the result is 0 instead of a division by zero. A sum of squares of 0.5 over
    // 2 samples gives 0.5.
    return samples ? std::sqrt(sumSquares / double(samples)) : 0.0;
}

QByteArray LiveCoachService::summaryJson()
{
    // One fixed summary feeds both REST summary routes and the "call_summary" frame, so a client
    // sees the same content whichever way it asks.
    return dump(json {
        {"duration", "12:30"},
        {"durationSec", 750},
        {"transcriptionCount", 42},
        {"lastExchanges", json::array({"Rep: Who signs off?", "Prospect: Our CFO."})},
        {"callContext",
         {{"callStage", "uncover_challenges"},
          {"keyFindings", json::array({"Manual reporting costs a day a month"})},
          {"nextSteps", json::array({"Send the ROI sheet"})}}},
    });
}

LiveCoachService::LiveCoachService(DevServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_tokenCheck([](const QString &token) { return !token.isEmpty(); })
{
    server.onWebSocket(QStringLiteral("/ws/coach/"),
                       [this](QWebSocket *socket, const QUrl &url) { acceptCoach(socket, url); });
    server.onWebSocket(QStringLiteral("/ws/transcribe/"),
                       [this](QWebSocket *socket, const QUrl &url) { acceptTranscription(socket, url); });

    // The legacy socket host: the live-call socket at its root plays its
    // script (an insight first), the progression socket delivers a stage and
    // a frame of another kind.
    auto legacy = [this](QWebSocket *socket, const QUrl &url, bool progression) {
        // Refused sockets return before being listed or counted, so the legacy counters cover
        // accepted connections only.
        if (!m_tokenCheck(QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded))) {
            // The close waits for the event loop, after this handler has returned; with the socket
            // as context, the timer does nothing if the socket is gone by then.
            QTimer::singleShot(0, socket, [socket] { closeWebSocket(socket, 4401, QStringLiteral("bad token")); });
            return;
        }
        m_legacySockets.append(socket);
        ++(progression ? m_progressionConnections : m_legacyConnections);
        if (!progression && !m_scenario.legacyScript.isEmpty()) {
            // A script name that is not found falls through to the single objection below.
            if (const auto script = FrameScript::named(m_scenario.legacyScript)) {
                script->preparedFor(QDateTime::currentDateTimeUtc()).play(socket, m_scenario.legacySpeed);
                return;
            }
        }
        // The moment the socket opens, before the client may have its call.
        if (progression) {
            // The frame of another kind goes first, so the client has to pass over it to reach the
            // stage.
            sendJson(socket, json {{"type", "ai_objection"}, {"conversation_uuid", "x"}});
            sendJson(socket,
                     json {{"type", "ai_guidance_coach"},
                           {"conversation_uuid", "p-1"},
                           {"timestamp", "2025-01-06T09:00:07Z"},
                           {"data", {{"status", "ok"}, {"response", {{"current_stage", "present_solution"}}}}}});
        } else {
            sendJson(socket,
                     json {{"type", "ai_objection"},
                           {"conversation_uuid", "o-9"},
                           {"timestamp", "2025-01-06T09:00:06Z"},
                           {"data",
                            {{"status", "ok"},
                             {"response",
                              {{"objection_type", "price"},
                               {"statement", "It costs too much"},
                               {"respond", "Ask what the manual work costs"},
                               {"is_visited", false}}}}}});
        }
    };
    // The helper is captured by copy because the local variable ends with the constructor while
    // the handlers live on.
    server.onWebSocket(QStringLiteral("/prod"), [legacy](QWebSocket *s, const QUrl &u) { legacy(s, u, true); });
    server.onWebSocket(QStringLiteral("/"), [legacy](QWebSocket *s, const QUrl &u) { legacy(s, u, false); });

    server.route("GET", QStringLiteral("/api/coach/sessions/*"), [this](const Request &r) { return summaryReply(r); });
    server.route("GET", QStringLiteral("/api/coach/calls/*"), [this](const Request &r) { return endedCallSummary(r); });
    server.route("PATCH", QStringLiteral("/api/calls/*"), [this](const Request &r) { return callUpdateReply(r); });
    server.route("POST", QStringLiteral("/api/integration/gladia/websocket/"), [this](const Request &request) {
        if (m_monoSessions) {
            const auto body = json::parse(request.body.toStdString(), nullptr, false);
            // Only a request for exactly one channel goes to the callback; other channel counts
            // and bodies that are not objects are answered here.
            if (body.is_object() && body.value("channels", 0) == 1)
                return m_monoSessions(request);
        }
        ++m_transcriptionSessions;
        // The session number is both the reply's id and the last part of the socket path, so the
        // first session gets id "1" and "/ws/transcribe/1". The key must be the one
        // acceptTranscription compares with.
        const QString url = QStringLiteral("ws://127.0.0.1:%1/ws/transcribe/%2?key=service-secret")
                                .arg(m_scenario.transcriptionPort ? m_scenario.transcriptionPort : m_server.port())
                                .arg(m_transcriptionSessions);
        return Reply::json(
            201,
            dump(json {{"id", QString::number(m_transcriptionSessions).toStdString()}, {"url", url.toStdString()}}));
    });
}

int LiveCoachService::openSockets() const
{
    int open = 0;
    // Deleted sockets leave null pointers in the list, and closed ones stay until deleted; neither
    // is counted.
    for (const auto &socket : m_coachSockets)
        open += socket && socket->state() == QAbstractSocket::ConnectedState;
    return open;
}

int LiveCoachService::sendFrame(const QByteArray &frame)
{
    int sent = 0;
    for (const auto &socket : std::as_const(m_coachSockets)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            // The bytes are sent as given without being parsed, so a caller can also send frames
            // that are not valid JSON.
            socket->sendTextMessage(QString::fromUtf8(frame));
            ++sent;
        }
    }
    return sent;
}

int LiveCoachService::sendPings(int count)
{
    int pinged = 0;
    for (const auto &socket : std::as_const(m_coachSockets)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            for (int i = 0; i < count; ++i)
                socket->ping();
            // Counts sockets, not pings: three pings on each of two open sockets return 2.
            ++pinged;
        }
    }
    return pinged;
}

int LiveCoachService::dropAllSockets()
{
    int dropped = 0;
    // The loop runs over a joined temporary list. Progression and transcription sockets are in the
    // legacy list, so they are dropped too.
    for (const auto &socket : m_coachSockets + m_legacySockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            socket->abort();
            ++dropped;
        }
    }
    return dropped;
}

int LiveCoachService::closeCoachSockets(int code)
{
    int closed = 0;
    for (const auto &socket : std::as_const(m_coachSockets)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            closeWebSocket(socket, code, QStringLiteral("closed by the test"));
            ++closed;
        }
    }
    return closed;
}

int LiveCoachService::openLegacySockets() const
{
    int open = 0;
    for (const auto &socket : m_legacySockets)
        open += socket && socket->state() == QAbstractSocket::ConnectedState;
    return open;
}

void LiveCoachService::acceptCoach(QWebSocket *socket, const QUrl &url)
{
    // Counted, listed and noted before the token check, so a refused connection also raises the
    // count and sets the last call id.
    ++m_connections;
    m_coachSockets.append(socket);
    // For "/ws/coach/17/" section 3 is "17".
    m_lastCallId = url.path().section(u'/', 3, 3);
    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (!m_tokenCheck(token)) {
        QTimer::singleShot(0, socket, [socket] { closeWebSocket(socket, 4401, QStringLiteral("invalid token")); });
        return;
    }
    // Connected before the session starts, so that messages sent during a late opening are still
    // handled; coachMessage counts the call kinds among them.
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { coachMessage(socket, text); });
    // Even a delay of 0 goes through the event loop, so the session frames follow after this
    // handler has returned.
    QTimer::singleShot(m_scenario.lateOpen, socket, [this, socket] { startSession(socket); });
}

void LiveCoachService::startSession(QWebSocket *socket)
{
    // The serial runs across connections: a client that reconnects gets sess-2 after sess-1.
    const QString session = sessionId(++m_sessionSerial);
    sendJson(socket, json {{"type", "session_starting"}, {"session_uuid", session.toStdString()}});
    sendJson(socket, json {{"type", "session_ready"}, {"session_uuid", session.toStdString()}});
    // Only from here on does coachMessage treat the socket as ready, so this has to follow
    // "session_ready".
    m_readySockets.append(socket);
    // Sent directly because sendJson can only produce well-formed JSON.
    if (m_scenario.malformedFrame && socket->isValid())
        socket->sendTextMessage(QStringLiteral("{\"type\": \"guidance_delta\", broken"));
    if (m_scenario.script.isEmpty())
        return;
    const auto named = FrameScript::named(m_scenario.script);
    if (!named)
        return;
    const FrameScript script = named->preparedFor(QDateTime::currentDateTimeUtc());
    int count = int(script.frames().size());
    if (!m_scenario.scriptUntil.isEmpty()) {
        // The checkpoint is an exclusive end: an index of 5 plays frames 0 to 4. A negative result
        // keeps the whole script.
        const int until = script.checkpoint(m_scenario.scriptUntil);
        if (until >= 0)
            count = until;
    }
    // At speed 8 a frame set for 4000 ms goes out after 500 ms. A speed of 0 or less falls back to
    // the script's own pace.
    const double scale = m_scenario.speed > 0 ? 1.0 / m_scenario.speed : 1.0;
    const QPointer<QWebSocket> target(socket);
    for (int i = 0; i < count; ++i) {
        const FrameScript::Frame &frame = script.frames().at(i);
        const auto delay = std::chrono::milliseconds(std::llround(double(frame.at.count()) * scale));
        // Each frame's delay counts from the session start, not from the frame before, so all
        // timers are set at once. The text is copied into the lambda because the script is local
        // and gone when the timers fire.
        QTimer::singleShot(delay, socket, [target, text = QString::fromUtf8(frame.json)] {
            if (target && target->isValid())
                target->sendTextMessage(text);
        });
    }
}

void LiveCoachService::coachMessage(QWebSocket *socket, const QString &text)
{
    const json frame = json::parse(text.toStdString(), nullptr, false);
    // Text that is not a JSON object with a string "type" is ignored without an answer, as are
    // types not handled below.
    if (!frame.is_object() || !frame.contains("type") || !frame["type"].is_string())
        return;
    const std::string type = frame["type"].get<std::string>();
    if (type == "audio") {
        audioFrame(socket, frame);
    } else if (type == "ping") {
        // Counted even when the scenario leaves pings unanswered, so a test can still see that
        // they came.
        ++m_pings;
        if (m_scenario.answerPings)
            sendJson(socket, json {{"type", "pong"}, {"t", double(QDateTime::currentMSecsSinceEpoch()) / 1000.0}});
    } else if (type == "call_kind") {
        m_callKinds << QString::fromStdString(frame.value("kind", std::string()));
        // Adds 1 when the socket is not yet in the ready list, that is, before startSession has
        // sent "session_ready" on it.
        m_callKindsBeforeReady += !m_readySockets.contains(socket);
    } else if (type == "cue_feedback") {
        // Stored as serialised again from the parsed frame, so key order and spacing can differ
        // from what the client sent.
        m_cueFeedback << QByteArray::fromStdString(frame.dump());
    } else if (type == "stop") {
        ++m_stops;
        if (m_scenario.onStop == OnStop::Nothing)
            return;
        if (m_scenario.onStop == OnStop::CloseOnly) {
            socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("stopped"));
            return;
        }
        const std::string session = sessionId(m_sessionSerial).toStdString();
        sendJson(socket, json {{"type", "summary_preparing"}, {"session_id", session}});
        if (m_scenario.onStop == OnStop::PreparingOnly)
            return;
        // The REST summary has no "type", so it is parsed and given one to become a socket frame.
        json summary = json::parse(summaryJson().toStdString());
        summary["type"] = "call_summary";
        sendJson(socket, summary);
        // The normal close follows 20 ms after the summary, and not at all if the socket is
        // destroyed first.
        QTimer::singleShot(
            20, socket, [socket] { socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("call ended")); });
    }
}

void LiveCoachService::audioFrame(QWebSocket *socket, const json &frame)
{
    const QString source = QString::fromStdString(frame.value("source", std::string()));
    // The first frame of a source creates its entry; a frame without a source is counted under the
    // empty name. The reference stays valid because nothing else is inserted into the hash before
    // its last use.
    Side &side = m_sides[source];
    m_audioOrder << source;
    // Bad frames count here as well, so badFrames is a part of frames, and they also move the
    // close and drop thresholds below.
    ++side.frames;
    const auto payload = frame.find(expectedPayloadKey.toStdString());
    if (payload == frame.end() || !payload->is_string()) {
        ++side.badFrames;
    } else {
        // By default the decoder skips invalid characters; the abort option makes it report them,
        // so damaged base64 counts as a bad frame.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(payload->get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != expectedFrameBytes) {
            ++side.badFrames;
        } else {
            const auto *samples = reinterpret_cast<const uchar *>(decoded.decoded.constData());
            const int count = int(decoded.decoded.size() / 2);
            // Kept per frame first, because the peak needs this frame's own energy while the
            // side's total needs the sum.
            double squares = 0;
            for (int i = 0; i < count; ++i) {
                // Samples are read as little-endian whatever the host's byte order. Dividing by
                // 32768 maps 16384 to 0.5 and -32768 to -1.
                const double v = double(qFromLittleEndian<qint16>(samples + 2 * i)) / 32768.0;
                squares += v * v;
            }
            side.samples += count;
            side.sumSquares += squares;
            side.peakFrameRms = std::max(side.peakFrameRms, std::sqrt(squares / count));
        }
    }
    // The thresholds apply to all sources together: with two sides sending in turn, 10 frames
    // means 5 from each.
    int total = 0;
    for (const Side &s : std::as_const(m_sides))
        total += s.frames;
    // The total grows by one per frame and is not reset on reconnect, so the equality fires once
    // and a client that returns is not closed again at the same threshold.
    if (m_scenario.closeCode != 0 && total == m_scenario.closeAfterAudioFrames) {
        const int code = m_scenario.closeCode;
        // Once the burst of frames on its way has been read: closing with
        // client frames still unread resets the connection, and the reset can
        // take the close frame with it before the client has read it.
        QTimer::singleShot(std::chrono::milliseconds(200), socket,
                           [socket, code] { closeWebSocket(socket, code, QStringLiteral("scenario close")); });
    }
    // The abort is put off to the event loop so that the socket is not torn down inside its own
    // message handler.
    if (m_scenario.dropAfterAudioFrames != 0 && total == m_scenario.dropAfterAudioFrames)
        QTimer::singleShot(0, socket, [socket] { socket->abort(); }); // the server is gone
}

Reply LiveCoachService::summaryReply(const Request &request)
{
    if (!request.header("authorization").startsWith("Bearer "))
        return Reply::json(401, R"({"detail":"Authentication credentials were not provided."})");
    if (!request.path.endsWith(u"/summary/"))
        return Reply::json(404, R"({"detail":"Not found."})");
    // Only requests with a bearer header and the summary path count as polls.
    ++m_summaryPolls;
    if (!m_scenario.summaryStatuses.isEmpty()) {
        // Each poll uses up one entry: with 404 and 404 listed, the third poll gets the summary.
        const int status = m_scenario.summaryStatuses.takeFirst();
        return Reply::json(status, status == 404 ? R"({"detail":"Summary not ready"})" : R"({"detail":"Refused"})");
    }
    return Reply::json(200, summaryJson());
}

Reply LiveCoachService::endedCallSummary(const Request &request) const
{
    // "/api/coach/calls/<id>/live-summary/"
    const QStringList parts = request.path.split(u'/');
    // "/api/coach/calls/17/live-summary/" splits into 7 parts, with empty ones at both ends and
    // the id at index 4. This test precedes the bearer check, so a call not seen ending is passed
    // on rather than answered 401.
    if (parts.size() != 7 || parts.at(5) != u"live-summary" || !m_endedCalls.contains(parts.at(4)))
        return Reply::passOn();
    if (!request.header("authorization").startsWith("Bearer "))
        return Reply::json(401, R"({"detail":"Authentication credentials were not provided."})");
    return Reply::json(200, summaryJson());
}

Reply LiveCoachService::callUpdateReply(const Request &request)
{
    if (!request.header("authorization").startsWith("Bearer "))
        return Reply::json(401, R"({"detail":"Authentication credentials were not provided."})");
    const json body = json::parse(request.body.toStdString(), nullptr, false);
    const QString callId = request.path.section(u'/', 3, 3);
    if (body.is_object() && body.contains("ended_at")) {
        // Counts the attempts told to wait as well. With pleaseWaitAnswers at 2, the third attempt
        // is the first accepted, and the scenario's own counter is then 0.
        ++m_endCallAttempts;
        if (m_scenario.pleaseWaitAnswers > 0) {
            --m_scenario.pleaseWaitAnswers;
            return Reply::json(400, R"({"error":"PLEASE_WAIT"})");
        }
        // Recording the id is what opens endedCallSummary for this call; an attempt told to wait
        // does not get this far.
        m_endedCalls << callId;
    }
    // Updates without "ended_at" also end here and get a plain 200. An id that is not a number
    // comes back as 0.
    return Reply::json(200, dump(json {{"id", callId.toLongLong()}}));
}

void LiveCoachService::acceptTranscription(QWebSocket *socket, const QUrl &url)
{
    if (QUrlQuery(url).queryItemValue(QStringLiteral("key")) != u"service-secret") {
        QTimer::singleShot(0, socket, [socket] { socket->close(QWebSocketProtocol::CloseCodePolicyViolated); });
        return;
    }
    // Sharing the legacy list makes openLegacySockets and dropAllSockets cover transcription
    // sockets too.
    m_legacySockets.append(socket);
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray &chunk) { transcriptionChunk(socket, chunk); });
    if (m_scenario.transcriptAtOpen)
        sendJson(
            socket,
            json {{"type", "transcript"}, {"data", {{"utterance", {{"text", "Can you hear me?"}, {"channel", 0}}}}}});
}

void LiveCoachService::transcriptionChunk(QWebSocket *socket, const QByteArray &chunk)
{
    ++m_transcriptionChunks;
    // 120 ms of 48 kHz stereo 16-bit PCM, microphone left.
    if (chunk.size() != 23'040) {
        // 120 ms at 48 kHz is 5760 frames of 4 bytes, which makes 23040. A chunk of another size
        // is counted but not measured, and it brings no transcript even when its number is due.
        ++m_badTranscriptionChunks;
        return;
    }
    const auto *samples = reinterpret_cast<const uchar *>(chunk.constData());
    for (int i = 0; i < chunk.size() / 4; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            // A stereo frame takes 4 bytes: the left sample starts at 4 * i and the right one 2
            // bytes later.
            const double v = double(qFromLittleEndian<qint16>(samples + 4 * i + 2 * channel)) / 32768.0;
            m_transcriptionSquares[channel] += v * v;
        }
    }
    // Counts frames, not single samples, so it is the divisor for each channel's own sum: 5760 per
    // chunk.
    m_transcriptionFrames += chunk.size() / 4;
    // Comes before the transcript step, so the chunk that ends the session gets no transcript.
    if (m_scenario.dropTranscriptionAfter > 0 && m_transcriptionChunks == m_scenario.dropTranscriptionAfter) {
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("session over"));
        return;
    }
    if (m_scenario.transcriptEvery > 0 && m_transcriptionChunks % m_scenario.transcriptEvery == 0) {
        // The speakers alternate: with a transcript every 10 chunks, chunk 10 gives 1, which is
        // odd and means channel 0, and chunk 20 gives channel 1.
        const int channel = (m_transcriptionChunks / m_scenario.transcriptEvery) % 2 == 1 ? 0 : 1;
        // A partial goes ahead of each transcript, so the client has to tell the two types apart.
        sendJson(socket, json {{"type", "partial"}, {"data", {{"utterance", {{"text", "ignored"}, {"channel", 0}}}}}});
        sendJson(socket,
                 json {{"type", "transcript"},
                       {"data",
                        {{"utterance",
                          {{"text", channel == 0 ? "How do you report today?" : "By hand, every month."},
                           {"channel", channel}}}}}});
    }
}

double LiveCoachService::transcriptionRms(int channel) const
{
    // The mask keeps the index at 0 or 1 for any argument, and with no frames measured the result
    // is 0.
    return m_transcriptionFrames ? std::sqrt(m_transcriptionSquares[channel & 1] / double(m_transcriptionFrames)) : 0.0;
}

} // namespace ph::devserver

#include "moc_LiveCoachService.cpp"
