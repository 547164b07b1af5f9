#pragma once

// The live-coach socket's message vocabulary: the frames the client sends,
// the lifecycle, transcript, guidance and summary frames it reads, the close
// codes the service may end a session with, and where the socket hands each
// server frame type on.

#include "core/Json.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace ph::livecoach {

// ---- Client frames -------------------------------------------------------

enum class AudioProtocol {
    V1, // "data", "mic"/"speaker", 16 kHz, 1920 samples a frame
    V2, // "pcm", "rep"/"prospect", 24 kHz, 2400 samples a frame
};
enum class AudioSource { Microphone, SystemAudio };

struct AudioFormat
{
    const char *payloadKey;
    const char *microphoneTag;
    const char *systemAudioTag;
    int sampleRate;
    int samplesPerFrame;
};
AudioFormat audioFormat(AudioProtocol protocol);

namespace client {

// Each returns the compact JSON text of one frame.
QByteArray audio(QByteArrayView pcm, AudioProtocol protocol, AudioSource source);
QByteArray cueFeedback(bool up, const QString &cueText, const std::optional<QString> &play);
QByteArray callKind(const QString &kind); // "internal" or "external"
QByteArray prospectSpeaking();
QByteArray prospectSilent();
QByteArray stop();
QByteArray ping();

} // namespace client

// ---- Server frames -------------------------------------------------------

struct TokenUpdatePayload
{
    std::optional<qint64> promptTokens;
    std::optional<qint64> responseTokens;
    std::optional<qint64> totalTokens;
    std::optional<double> contextUtilization;
    std::optional<QString> thresholdStatus;
    std::optional<double> estimatedCostUsd;
    std::optional<qint64> turnCount;
    std::optional<bool> usingFallback;
};

namespace server {

struct SessionStarting
{
    QString sessionUuid;
    std::optional<QString> flagSource;
};
struct SessionReady
{
    QString sessionUuid;
};
struct Transcription
{
    QString text;
    std::optional<QString> speaker;
    std::optional<qint64> sequence;
    std::optional<bool> isFinal;
};
struct GuidanceDelta
{
    QString delta;
};
struct GuidanceDone
{
    QString text;
    std::optional<qint64> guidanceId;
};
struct GuidanceClear
{
    std::optional<QString> id;
};
struct TokenUpdate
{
    TokenUpdatePayload payload;
};
struct SessionWarning
{
    std::optional<QString> reason;
    std::optional<QString> timeLeft;
    std::optional<qint64> secondsRemaining;
};
struct SessionRotated
{
    std::optional<qint64> rotationNumber;
    std::optional<QString> reason;
};
struct SummaryPreparing
{
    std::optional<qint64> callId;
    std::optional<QString> sessionId;
};
struct CallSummary
{
    std::optional<qint64> callId;
    QByteArray bytes; // the whole frame as received
};
struct Error
{
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QString> reason;
    bool fatal = false;
};
struct Transcript
{
    QString source;
    QString text;
};
struct Pong
{
    std::optional<double> t;
};
struct Unknown
{
    QString type;
    QByteArray bytes; // the whole frame as received
};

} // namespace server

using LiveCoachServerMessage
    = std::variant<server::SessionStarting, server::SessionReady, server::Transcription, server::GuidanceDelta,
                   server::GuidanceDone, server::GuidanceClear, server::TokenUpdate, server::SessionWarning,
                   server::SessionRotated, server::SummaryPreparing, server::CallSummary, server::Error,
                   server::Transcript, server::Pong, server::Unknown>;

// Nothing when the bytes are not a JSON object with a string "type". Fields
// of the wrong kind read as absent (or their default); never fails otherwise.
std::optional<LiveCoachServerMessage> parseServerMessage(const QByteArray &bytes);
std::optional<LiveCoachServerMessage> parseServerMessage(const Json &frame, const QByteArray &bytes);

// One server frame as received, read once: its JSON (the records of relayed
// insights, canvas frames and cues decode from it), what it says, and its
// size. The socket hands every frame on in this form.
struct ServerFrame
{
    Json json;
    LiveCoachServerMessage message;
    qsizetype byteCount = 0;

    // Nothing when the bytes are not a JSON object with a string "type".
    static std::optional<ServerFrame> read(const QByteArray &bytes);
    // The frame's "type".
    QString type() const;
};

// ---- Routing -------------------------------------------------------------

// Where the socket hands a frame of an unknown type: relayed insights, the
// live-canvas ("aide") frames with the coaching nudge among them, or nowhere.
enum class FrameRoute { None, RelayInsight, AideFrame };
FrameRoute routeForUnknownType(const QString &type);

// ---- Close codes ---------------------------------------------------------

class LiveCoachCloseCode
{
public:
    enum Kind {
        Normal,
        ServerAbort,
        BadRequest,
        InvalidToken,
        CallNotOwned,
        CallNotFound,
        OnboardingIncomplete,
        FeatureFlagDisabled,
        ServerInit,
        SessionCrash,
        UpstreamUnavailable,
        // 1006: the connection ended without a close frame (the server went
        // away, the network was lost). No peer sends it; the client reports it.
        ConnectionLost,
        Other,
    };

    explicit LiveCoachCloseCode(int code);

    Kind kind() const { return m_kind; }
    int code() const { return m_code; }
    // The sentence the user sees; nothing for a normal close.
    std::optional<QString> userMessage() const;
    // The backend went away or is restarting (the connection lost, 1001
    // going away, 1012 restart, 1013 try later, 1014 bad gateway): the call's
    // socket is dialled again rather than the call ended. Qt never hands on
    // 1012 to 1014 as they are (see LiveCoachWebSocketService::handleClose).
    bool isBackendAway() const;

    // Named cases compare by case, `Other` by code.
    bool operator==(const LiveCoachCloseCode &other) const
    {
        return m_kind == other.m_kind && (m_kind != Other || m_code == other.m_code);
    }

private:
    Kind m_kind;
    int m_code;
};

} // namespace ph::livecoach
