#pragma once

#include "devserver/DevServer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>

class QWebSocket;

namespace ph::devserver {

class Backend;

// The outside real-time transcription service as dictation meets it: the
// session the backend opens ("POST /api/integration/gladia/websocket/", a
// signed-in request) and the session's socket "/ws/dictation/<n>?key=...".
// The socket takes 120 ms binary chunks of 48 kHz mono 16-bit PCM (11,520
// bytes), measures each one's loudness and, after every `loudChunksPerLine`
// chunks that carry sound, sends a "partial" and then a "transcript" message
// with the next line of the script.
//
// The route is a prefix route: an exact route of the live-coach service
// (LiveCoachService, the stereo legacy session) takes precedence when a test
// builds both. Scenario switches delay or refuse the session, hand out an
// unusable address, close the socket after some chunks or keep talking.
class TranscriptionRoutes : public QObject
{
    Q_OBJECT
public:
    static constexpr int kChunkBytes = 11'520; // 5,760 frames of 16-bit mono

    struct Scenario
    {
        QStringList lines {QStringLiteral("We met at the trade fair."),
                           QStringLiteral("They want pricing for fifty seats.")};
        bool repeatLines = false; // start the script again when it ends
        int loudChunksPerLine = 4;
        double loudRms = 0.01; // a chunk whose RMS (of -1...1 samples) reaches this carries sound
        std::chrono::milliseconds sessionDelay {0};
        int sessionStatus = 200;
        QString sessionUrl; // when set, the session's address instead of the socket's
        int closeAfterChunks = 0; // close 1000 after this many chunks
    };

    TranscriptionRoutes(DevServer &server, Backend &backend, QObject *parent = nullptr);

    Scenario &scenario() { return m_scenario; }

    int sessionRequests() const { return m_sessionRequests; }
    int connections() const { return m_connections; }
    int openSockets() const;
    int chunks() const { return m_chunks; }
    int badChunks() const { return m_badChunks; } // not 11,520 bytes
    int loudChunks() const { return m_loudChunks; }
    double peakRms() const { return m_peakRms; }
    int linesSent() const { return m_linesSent; }

    // A dictation session request (also when another route took its path).
    Reply session(const Request &request);

private:
    void accept(QWebSocket *socket, const QUrl &url);
    void chunk(QWebSocket *socket, const QByteArray &bytes);

    DevServer &m_server;
    Backend &m_backend;
    Scenario m_scenario;
    QList<QPointer<QWebSocket>> m_sockets;
    int m_sessionRequests = 0;
    int m_connections = 0;
    int m_chunks = 0;
    int m_badChunks = 0;
    int m_loudChunks = 0;
    int m_loudSinceLine = 0;
    double m_peakRms = 0;
    int m_linesSent = 0;
};

class LiveCoachService;

// The live-coach service answers the transcription session requests of live
// calls; this hands it the dictation ones (one channel) for `routes` to answer.
void answerDictationSessions(LiveCoachService &liveCoach, TranscriptionRoutes &routes);

} // namespace ph::devserver
