#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QAbstractSocket;
class QWebSocket;

namespace ph {

class Clock;
class Timer;

// One WebSocket connection with the states connecting, connected,
// reconnecting and disconnected. When its owner allows it, it reconnects after
// an unexpected close or failure, up to 6 times, waiting 1, 2, 4, 8, 15 and 15 s
// (each plus up to 0.3 s of jitter) on the given Clock.
//
// The client and its socket belong to the thread that created the client (the
// main thread). sendString and sendData may be called from any thread: a call
// from another thread is handed over with a queued call.
//
// Every event carries the connection it concerns: late events of a connection
// that connect() or disconnect() has replaced are dropped, and at most one
// reconnect is pending at any time.
//
// A service whose socket URLs hold for one session each gives the client
// retryURL: then every retry asks it for a fresh URL before it dials.
//
// A server that stops without closing (its process frozen, a network path
// gone quiet) says nothing at all. When its owner asks for it (watchSilence),
// the client pings a connection that has been quiet for a tick (5 s) and ends
// one that heard nothing, no frame and no answer to a ping, for four ticks in
// a row (20 s), while it opens or is open, as a failure: the owner sees the
// error and the client reconnects when it may.
//
// Every message the server sends is bounded while it arrives (maxMessageBytes,
// fitted by each owner to the largest message its server sends): a frame
// whose length passes the bound is refused on its header, a message of many
// frames as the frame that passes it arrives. Either closes the connection
// (code 1009) as a failure the owner hears (Error::tooLarge), a failed dial
// (see below).
//
// So is what a server can make the client do without sending it anything:
// every frame that brings the owner nothing (a ping the client answers, a
// pong it did not ask for, an empty fragment of a message) takes one from an
// allowance of kIdleFrameAllowance, and every message delivered gives one
// back, as does every second on the clock (a server's keep-alive pings on a
// quiet connection). A server that spends it all floods the connection: the
// client drops it at once (pongs that the server does not read would
// otherwise pile up without end) as a failure the owner hears
// (Error::flooded), a failed dial as above.
//
// So is every byte the connection holds, whatever its state. Until it
// opens, the socket reads no more than kMaxHandshakeBytes: an answer to the
// handshake that fills them (headers without end) ends the dial, as does any
// error before the connection opens (a socket that refused the answer stays
// connected and would read on whatever the server sends behind it).
//
// Once open, a server is judged by what it takes, not by what waits: bytes
// wait on our side for three reasons, a server that stops reading, a link
// slower than what we send, and this process too busy to hand them to the
// kernel, and only the first is the server's doing. The client counts what
// the kernel has taken from the connection's socket and asks the kernel
// (Linux: SIOCOUTQ) how much of it the server has not acknowledged yet; what
// the server acknowledged is what it took. An empty kernel queue means the
// server took everything it was given: whatever waits then is ours to send,
// and what was queued up to then does not count against the server.
// The connection is dropped as a failure the owner hears (Error::unread),
// - at once, when more than kMaxUnsentBytes waits (the client's frames and
//   the socket's answers to the server's pings, which a server that sends a
//   message before every ping keeps clear of the allowance) and a further
//   kMaxUnsentBytes was queued since the server last took a byte;
// - with the silence watch on, when the kernel held bytes for the server
//   and the server took none of them for kSilentTicks ticks in a row (ticks
//   counted as the silence watch counts them). This catches a server that
//   does not read while the owner's live frames are let go (see below), so
//   that what waits no longer grows.
// Where the kernel cannot be asked, what it takes stands for what the server
// takes.
//
// What a slow link leaves waiting stays bounded without a drop: the owner
// sends the frames that are of use only when they go out soon (a live
// call's audio) with sendLiveData or sendLiveString, and sets
// maxLiveBacklogBytes. A live frame
// that finds more than that waiting (in this process, and in the kernel not
// yet sent) is let go and told (liveFrameHandled); other frames always go.
// The frame is told as let go for the link only when the kernel holds bytes
// it could not send: bytes waiting in this process while the kernel sent all
// it had are this process's delay (its thread busy), not the link's.
//
// A connection that broke a bound (a message too large, a flood, a server
// that does not read) counts as a failed dial, not as one that opened: the
// retries counted before it go on counting, so a server that does the same
// on every connection is not dialled again and again at the first delay. A
// connection that worked, one that stayed open for kWorkedAfter on the
// client's Clock, counts as opened whatever ends it: the retries that follow
// start again from the first. A dial that ends before the connection opens
// is a failed dial as it is.
class WebSocketClient : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        enum Kind { Disconnected, Connecting, Connected, Reconnecting };
        Kind kind = Disconnected;
        int attempt = 0; // Reconnecting only: the retry that is waiting, from 1

        static State reconnecting(int attempt) { return {Reconnecting, attempt}; }
        bool operator==(const State &) const = default;
        // "connecting", "reconnecting(attempt: 2)", ...
        QString toString() const;
    };

    struct Error
    {
        QString description;
        bool tooLarge = false; // the server sent a message past maxMessageBytes
        bool flooded = false; // the server sent frames without messages past the allowance
        bool unread = false; // the server stopped taking what the connection sent it
        bool worked = false; // the connection had stayed open for kWorkedAfter before it ended

        // The server broke one of the client's bounds on a connection that
        // had not worked yet: it counts as a failed dial, not as one that
        // opened.
        bool failedDial() const { return (tooLarge || flooded || unread) && !worked; }
    };
    // A received frame (text or binary), or the error that ended receiving.
    using Message = std::variant<QString, QByteArray, Error>;

    static constexpr int kMaxReconnectAttempts = 6;
    static constexpr std::chrono::milliseconds kBaseDelay {1000};
    static constexpr std::chrono::milliseconds kMaxDelay {15000};
    static constexpr std::chrono::milliseconds kJitter {300};
    static constexpr std::chrono::milliseconds kSilenceTick {5000};
    static constexpr int kSilentTicks = 4;
    // Transcripts, insight cards and stage updates are a few kilobytes of
    // JSON each: a megabyte leaves them room a hundred times over.
    static constexpr qint64 kDefaultMaxMessageBytes = qint64(1) * 1024 * 1024;
    // A server keeping a quiet connection alive pings every few seconds, and
    // a fragmented message has no empty fragments or a few: a few hundred
    // idle frames with no message between them, faster than one a second,
    // are a flood (their pongs are 131 bytes at most: 33 KB for the whole
    // allowance).
    static constexpr int kIdleFrameAllowance = 256;
    static constexpr int kIdleFramesPerMessage = 1;
    static constexpr std::chrono::milliseconds kIdleFrameRefill {1000};
    // The answer to the opening handshake is a status line and a few
    // headers, well under a kilobyte (a proxy's cookies add a few more).
    static constexpr qint64 kMaxHandshakeBytes = qint64(64) * 1024;
    // What may wait to be sent, and what may be queued on top of it, while
    // the server takes nothing: the client's own messages (live frames wait
    // no more than their owner's backlog, well under it) and its answers to
    // the server's pings.
    static constexpr qint64 kMaxUnsentBytes = qint64(2) * 1024 * 1024;
    // A connection open this long has worked (see above).
    static constexpr std::chrono::milliseconds kWorkedAfter {60'000};

    explicit WebSocketClient(Clock *clock = nullptr, QObject *parent = nullptr);
    ~WebSocketClient() override;

    bool autoReconnect = true;
    // A normal close (1000) that the owner did not ask for is retried too.
    bool reconnectAfterNormalClose = false;
    // Ends a connection that hears nothing for kSilentTicks ticks (see above);
    // set before connecting.
    bool watchSilence = false;
    // The largest message (and frame) taken from the server, in bytes; set
    // before connecting.
    qint64 maxMessageBytes = kDefaultMaxMessageBytes;
    // A live frame (sendLiveData) that finds more than this waiting to be
    // sent is let go; 0 lets none go.
    qint64 maxLiveBacklogBytes = 0;

    // The answer to retryURL: the URL to dial, or nothing when none could be
    // had (the retry failed; the next one follows when any is left).
    using Dial = std::function<void(const std::optional<QUrl> &url)>;
    // Unset, a retry dials the last URL again. Set, it is asked for the URL
    // before every retry and every dialAgain; the client is connecting
    // meanwhile, and an answer that comes after connectTo() or disconnect()
    // is dropped.
    std::function<void(Dial dial)> retryURL;

    State state() const { return m_state; }
    QUrl url() const { return m_url; }

    // Opens a new connection, replacing any current one.
    void connectTo(const QUrl &url);
    // Closes the connection with code 1000; no reconnect follows.
    void disconnect();
    // Dials again as connectTo() does, to the last URL or to a fresh one from
    // retryURL, with the retries counted afresh.
    void dialAgain();
    // Sends one frame when connected; otherwise drops it with a warning in
    // the log (and frameDropped).
    void sendString(const QString &text);
    void sendData(const QByteArray &data);
    // The same for a frame of a live stream, of use only when it goes out
    // soon: let go while more than maxLiveBacklogBytes waits (see above).
    void sendLiveString(const QString &text);
    void sendLiveData(const QByteArray &data);

    // The random part of each retry's delay (tests make it fixed).
    void setJitter(std::function<std::chrono::milliseconds()> jitter) { m_jitter = std::move(jitter); }

signals:
    // A received frame, or the error that ended receiving.
    void messageReceived(const ph::WebSocketClient::Message &message);
    void stateChanged(const ph::WebSocketClient::State &state);
    // The connection closed, with the code and reason of its close frame.
    void closed(int code, const std::optional<QString> &reason);
    // A frame sent while not connected; the line names its size and the state.
    void frameDropped(const QString &line);
    // A live frame went to the connection (sent), or was let go. `linkBehind`
    // (let go only): the kernel held bytes it could not send yet, so the
    // link or the server is behind; otherwise the kernel had sent all it was
    // handed and this process fell behind (its thread busy): the frame was
    // late when its turn came.
    void liveFrameHandled(bool sent, bool linkBehind);

private:
    void open(const QUrl &url, bool keepAttempts);
    void redial(bool keepAttempts);
    void sendFrame(const std::variant<QString, QByteArray> &frame, bool live = false);
    void closeSocket();
    void socketEnded(quint64 connection);
    void failed();
    void silenceTick();
    void idleFrame(quint64 connection);
    void messageDelivered();
    struct Held;
    Held held() const;
    Held checkUnsent();
    void checkTakenOnTick();
    void endLater(quint64 connection, const QString &why);
    void dropSocket();
    void noteLoopRan();
    void scheduleReconnect();
    void setState(State state);

    Clock *m_clock;
    std::unique_ptr<Timer> m_reconnectTimer;
    std::function<std::chrono::milliseconds()> m_jitter;
    State m_state;
    QUrl m_url;
    QWebSocket *m_socket = nullptr;
    quint64 m_connection = 0; // the id of the current connection
    bool m_failed = false; // the current connection reported an error
    QString m_failure;
    bool m_manualDisconnect = false;
    quint64 m_dial = 0; // raised by every disconnect(): answers of retryURL for an earlier dial are dropped
    int m_reconnectAttempt = 0;
    int m_attemptsBeforeOpen = 0; // m_reconnectAttempt when the current connection opened
    bool m_tooLarge = false; // the current connection ended on a message past the bound
    bool m_flooded = false; // the current connection spent its allowance of idle frames
    bool m_unread = false; // the current connection's server stopped taking what it was sent
    bool m_worked = false; // the current connection had worked when it broke a bound
    std::chrono::milliseconds m_openedAt {0}; // the clock's reading the current connection opened at
    QPointer<QAbstractSocket> m_transport; // the current connection's own socket (the QWebSocket's child)
    qint64 m_handed = 0; // bytes the kernel took from the transport
    qint64 m_takenSeen = -1; // what the server had taken at the last check
    qint64 m_queuedAtTaken = 0; // bytes queued in all when the server last took any
    qint64 m_takenAtTick = -1; // what the server had taken at the last counted tick
    int m_untakenTicks = 0; // counted ticks in a row with bytes held and none taken
    bool m_ending = false; // the current connection broke a bound and is being dropped
    int m_idleAllowance = 0; // idle frames the current connection may still send
    std::chrono::milliseconds m_refilledAt {0}; // the clock's reading the allowance was last refilled at
    int m_pingsAwaited = 0; // pings of the silence watch not answered yet
    bool m_writing = false; // the client itself is writing a frame (not answering one)
    std::unique_ptr<Timer> m_silenceTimer;
    bool m_heard = false; // something came since the last tick
    bool m_loopRan = false; // the event loop ran since the last tick
    int m_silentTicks = 0;
};

} // namespace ph
