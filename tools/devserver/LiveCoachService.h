#pragma once

#include "devserver/DevServer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QWebSocket;

namespace ph::devserver {

// The backend's live-coach service and the sockets of a listen session on a
// DevServer:
//  - "/ws/coach/<call>/?token=..." checks the token (4401 when refused), sends
//    "session_starting" and "session_ready", plays a frame script, checks each
//    "audio" frame (payload key, source, size, energy) and counts it per side,
//    answers "ping" with "pong", records "call_kind" and "cue_feedback", and
//    on "stop" sends "summary_preparing" and "call_summary" and closes 1000;
//  - the session summary ("GET /api/coach/sessions/<id>/summary/"), the end
//    of a call ("PATCH /api/calls/<id>/" with "ended_at") and the summary of
//    a call it saw end ("GET /api/coach/calls/<id>/live-summary/"; other
//    calls' summaries are left to the routes it was put in front of);
//  - the legacy transcription service: its session ("POST
//    /api/integration/gladia/websocket/") and its socket "/ws/transcribe/",
//    which counts the binary stereo chunks and answers with transcripts;
//  - the legacy live-call socket ("/"), which plays its own frame script
//    (an objection, then canvas frames and the coach's stages through the
//    call), and the progression socket ("/prod").
// Scenario switches change what the service does; all counters are readable.
class LiveCoachService : public QObject
{
    Q_OBJECT
public:
    // What the service does on "stop".
    enum class OnStop {
        Summary, // "summary_preparing", "call_summary", then close 1000
        CloseOnly, // close 1000 at once: the summary is missed
        PreparingOnly, // "summary_preparing" and nothing more
        Nothing, // no answer at all
    };

    struct Scenario
    {
        QString script = QStringLiteral("normal-call"); // empty: no frames beyond the session frames
        QString scriptUntil = QStringLiteral("cleared"); // play up to this checkpoint; empty: all
        double speed = 8.0; // script speed-up
        std::chrono::milliseconds lateOpen {0}; // the session frames come this late
        OnStop onStop = OnStop::Summary;
        bool answerPings = true;
        int closeCode = 0; // close with this code mid-call ...
        int closeAfterAudioFrames = 10; // ... once this many audio frames arrived
        int dropAfterAudioFrames = 0; // drop the connection, no close frame, after this many audio frames
        bool malformedFrame = false; // a frame that is not JSON after "session_ready"
        QList<int> summaryStatuses; // REST summary answers in order (404, 403, ...); then 200
        int pleaseWaitAnswers = 0; // end-of-call updates answered 400 PLEASE_WAIT first
        // legacy: the frame script the live-call socket plays from its
        // connection on, at this speed; empty: one objection and no more
        QString legacyScript = QStringLiteral("legacy-call");
        double legacySpeed = 1.0;
        int transcriptEvery = 10; // legacy: a transcript after every n-th chunk
        int dropTranscriptionAfter = 0; // legacy: close the transcription socket after this many chunks
        bool transcriptAtOpen = false; // legacy: a transcript the moment the transcription socket opens
        quint16 transcriptionPort = 0; // legacy: the port the sessions' socket URLs name (0: this server's)
    };

    // One side's audio as received.
    struct Side
    {
        int frames = 0;
        int badFrames = 0; // wrong size, payload key or base64
        qint64 samples = 0;
        double sumSquares = 0; // of the samples as -1...1
        double peakFrameRms = 0;

        double rms() const;
    };

    explicit LiveCoachService(DevServer &server, QObject *parent = nullptr);

    void setScenario(const Scenario &scenario) { m_scenario = scenario; }
    // Who answers a one-channel (dictation) transcription session request;
    // without one this service answers every request itself.
    void setMonoSessions(std::function<Reply(const Request &)> answer) { m_monoSessions = std::move(answer); }
    Scenario &scenario() { return m_scenario; }
    // Decides whether a socket's token is accepted; any non-empty one by default.
    void setTokenCheck(std::function<bool(const QString &token)> check) { m_tokenCheck = std::move(check); }

    // ---- Live-coach socket
    Side side(const QString &source) const { return m_sides.value(source); }
    int connections() const { return m_connections; }
    int openSockets() const;
    // Sends one text frame on every open live-coach socket now; how many got it.
    int sendFrame(const QByteArray &frame);
    // Pings every open live-coach socket `count` times in a row, with no
    // message between; how many sockets were pinged.
    int sendPings(int count);
    // The backend dies: every open socket of this service (live-coach,
    // legacy, progression, transcription) is dropped without a close frame.
    // How many were open.
    int dropAllSockets();
    // Closes every open live-coach socket with `code`; how many.
    int closeCoachSockets(int code);
    int pings() const { return m_pings; }
    int stops() const { return m_stops; }
    QStringList callKinds() const { return m_callKinds; }
    // Call kinds that came on a socket before its session was ready.
    int callKindsBeforeReady() const { return m_callKindsBeforeReady; }
    QList<QByteArray> cueFeedback() const { return m_cueFeedback; }
    QStringList audioOrder() const { return m_audioOrder; } // the source of every audio frame, in order
    QString lastCallId() const { return m_lastCallId; }
    // The protocol's expected frame size in bytes (V2 4800, V1 3840).
    int expectedFrameBytes = 4800;
    QString expectedPayloadKey = QStringLiteral("pcm");

    // ---- REST
    QStringList endedCalls() const { return m_endedCalls; } // call ids whose end was accepted
    int endCallAttempts() const { return m_endCallAttempts; }
    int summaryPolls() const { return m_summaryPolls; }

    // ---- Legacy sockets
    int transcriptionChunks() const { return m_transcriptionChunks; }
    int badTranscriptionChunks() const { return m_badTranscriptionChunks; }
    double transcriptionRms(int channel) const;
    int transcriptionSessions() const { return m_transcriptionSessions; }
    int openLegacySockets() const;
    int progressionConnections() const { return m_progressionConnections; }
    int legacyConnections() const { return m_legacyConnections; }

    static QByteArray summaryJson();

private:
    void acceptCoach(QWebSocket *socket, const QUrl &url);
    void coachMessage(QWebSocket *socket, const QString &text);
    void audioFrame(QWebSocket *socket, const nlohmann::json &frame);
    void startSession(QWebSocket *socket);
    void acceptTranscription(QWebSocket *socket, const QUrl &url);
    void transcriptionChunk(QWebSocket *socket, const QByteArray &chunk);
    Reply summaryReply(const Request &request);
    Reply endedCallSummary(const Request &request) const;
    Reply callUpdateReply(const Request &request);

    DevServer &m_server;
    Scenario m_scenario;
    std::function<bool(const QString &)> m_tokenCheck;
    QList<QPointer<QWebSocket>> m_coachSockets;
    QList<QPointer<QWebSocket>> m_legacySockets;
    QHash<QString, Side> m_sides;
    QStringList m_audioOrder;
    int m_connections = 0;
    int m_pings = 0;
    int m_stops = 0;
    QStringList m_callKinds;
    int m_callKindsBeforeReady = 0;
    QList<QPointer<QWebSocket>> m_readySockets;
    QList<QByteArray> m_cueFeedback;
    QString m_lastCallId;
    int m_sessionSerial = 0;
    QStringList m_endedCalls;
    int m_endCallAttempts = 0;
    int m_summaryPolls = 0;
    int m_transcriptionChunks = 0;
    int m_badTranscriptionChunks = 0;
    double m_transcriptionSquares[2] = {0, 0};
    qint64 m_transcriptionFrames = 0;
    int m_transcriptionSessions = 0;
    std::function<Reply(const Request &)> m_monoSessions;
    int m_progressionConnections = 0;
    int m_legacyConnections = 0;
};

} // namespace ph::devserver
