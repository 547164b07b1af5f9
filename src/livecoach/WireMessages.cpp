/*
 * Turns the live-coach socket's JSON into typed values and back. Outgoing frames are built by the
 * client functions. Incoming bytes are parsed once, by ServerFrame::read or the bytes overload of
 * parseServerMessage, and then told apart by their "type" string. A type with no struct of its own
 * is still a valid message, server::Unknown, whose name routeForUnknownType can place.
 * LiveCoachCloseCode sorts the number a session closed with into a case, from which the user's
 * sentence and the test for a lost backend follow.
 */
#include "livecoach/WireMessages.h"

#include "livecoach/Decode.h"

#include <array>

namespace ph::livecoach {

// Payload key, source tags and frame size belong together for each protocol, so a sender has to
// take them all from one call. A frame lasts samplesPerFrame / sampleRate: 2400 / 24000 is 100 ms
// for V2, 1920 / 16000 is 120 ms for V1.
AudioFormat audioFormat(AudioProtocol protocol)
{
    if (protocol == AudioProtocol::V2)
        return {"pcm", "rep", "prospect", 24000, 2400};
    return {"data", "mic", "speaker", 16000, 1920};
}

namespace client {

namespace {

// Builds a frame that has no field but its type, so typed("ping") gives {"type":"ping"}.
QByteArray typed(const char *type)
{
    return ph::json::dump(Json {{"type", type}});
}

} // namespace

QByteArray audio(QByteArrayView pcm, AudioProtocol protocol, AudioSource source)
{
    const AudioFormat format = audioFormat(protocol);
    // fromRawData wraps the caller's samples without copying them, and toBase64 then makes its own
    // buffer, so pcm needs to stay valid only during this call. Every 3 bytes become 4 characters:
    // 3840 bytes of audio give 5120 characters.
    const QByteArray base64 = QByteArray::fromRawData(pcm.data(), pcm.size()).toBase64();
    return ph::json::dump(Json {
        {"type", "audio"},
        {format.payloadKey, base64.toStdString()},
        {"source", source == AudioSource::Microphone ? format.microphoneTag : format.systemAudioTag},
    });
}

QByteArray cueFeedback(bool up, const QString &cueText, const std::optional<QString> &play)
{
    // "used" is false in every frame built here, whatever the rating.
    Json frame {{"type", "cue_feedback"}, {"rating", up ? "up" : "down"}, {"cue_text", cueText}, {"used", false}};
    putOptional(frame, "play", play);
    return ph::json::dump(frame);
}

QByteArray callKind(const QString &kind)
{
    return ph::json::dump(Json {{"type", "call_kind"}, {"kind", kind}});
}

QByteArray prospectSpeaking()
{
    return typed("prospect_speaking");
}

QByteArray prospectSilent()
{
    return typed("prospect_silent");
}

QByteArray stop()
{
    return typed("stop");
}

QByteArray ping()
{
    return typed("ping");
}

} // namespace client

std::optional<LiveCoachServerMessage> parseServerMessage(const QByteArray &bytes)
{
    const std::optional<Json> frame = ph::json::parse(bytes);
    if (!frame)
        return std::nullopt;
    // The bytes go along with the parsed frame because CallSummary and Unknown keep them whole.
    return parseServerMessage(*frame, bytes);
}

// Strict about the envelope and lenient about the fields. Without an object and a string "type"
// there is no message, but a missing or mistyped field only leaves an empty optional or the
// default: an "error" frame whose "fatal" is the text "yes" still gives an Error, with fatal
// false.
std::optional<LiveCoachServerMessage> parseServerMessage(const Json &frame, const QByteArray &bytes)
{
    using namespace server;
    using wire::lenient;
    if (!frame.is_object())
        return std::nullopt;
    const auto typeIt = frame.find("type");
    if (typeIt == frame.end() || !typeIt->is_string())
        return std::nullopt;
    // get_ref throws when the value is not a string, so the check above has to come first. The
    // reference points into frame and is valid as long as frame is.
    const std::string &type = typeIt->get_ref<const std::string &>();
    const Json &f = frame;

    if (type == "session_starting")
        return SessionStarting {lenient<QString>(f, "session_uuid").value_or(QString()),
                                lenient<QString>(f, "flagSource")};
    if (type == "session_ready")
        return SessionReady {lenient<QString>(f, "session_uuid").value_or(QString())};
    if (type == "transcription")
        return Transcription {lenient<QString>(f, "text").value_or(QString()), lenient<QString>(f, "speaker"),
                              lenientInt(f, "sequence"), lenient<bool>(f, "isFinal")};
    if (type == "guidance_delta")
        return GuidanceDelta {lenient<QString>(f, "delta").value_or(QString())};
    if (type == "guidance_done")
        return GuidanceDone {lenient<QString>(f, "text").value_or(QString()), lenientInt(f, "guidance_id")};
    // The id may come as text or as a number, and both end up as text. Without an id, or with one
    // of another kind such as null, clear.id stays unset.
    if (type == "guidance_clear") {
        GuidanceClear clear;
        const auto id = f.find("id");
        if (id != f.end() && id->is_string())
            clear.id = wire::toQString(*id);
        else if (id != f.end() && id->is_number())
            clear.id = QString::fromStdString(id->dump()); // 7 gives "7"
        return clear;
    }
    if (type == "token_update")
        return TokenUpdate {TokenUpdatePayload {
            lenientInt(f, "promptTokens"), lenientInt(f, "responseTokens"), lenientInt(f, "totalTokens"),
            lenient<double>(f, "contextUtilization"), lenient<QString>(f, "thresholdStatus"),
            lenient<double>(f, "estimatedCostUsd"), lenientInt(f, "turnCount"), lenient<bool>(f, "usingFallback")}};
    if (type == "session_warning")
        return SessionWarning {lenient<QString>(f, "reason"), lenient<QString>(f, "timeLeft"),
                               lenientInt(f, "secondsRemaining")};
    if (type == "session_rotated")
        return SessionRotated {lenientInt(f, "rotation_number"), lenient<QString>(f, "reason")};
    if (type == "summary_preparing")
        return SummaryPreparing {lenientInt(f, "call_id"), lenient<QString>(f, "session_id")};
    if (type == "call_summary")
        return CallSummary {lenientInt(f, "call_id"), bytes};
    if (type == "error")
        return Error {lenient<QString>(f, "code"), lenient<QString>(f, "message"), lenient<QString>(f, "reason"),
                      lenient<bool>(f, "fatal").value_or(false)};
    if (type == "transcript")
        return Transcript {lenient<QString>(f, "source").value_or(QString()),
                           lenient<QString>(f, "text").value_or(QString())};
    if (type == "pong")
        return Pong {lenient<double>(f, "t")};
    // An unrecognised type is not a failure: its name and bytes are kept so that the frame can
    // still be routed.
    return Unknown {wire::toQString(*typeIt), bytes};
}

std::optional<ServerFrame> ServerFrame::read(const QByteArray &bytes)
{
    std::optional<Json> json = ph::json::parse(bytes);
    if (!json)
        return std::nullopt;
    std::optional<LiveCoachServerMessage> message = parseServerMessage(*json, bytes);
    if (!message)
        return std::nullopt;
    // The message holds its own strings and bytes rather than references into the JSON, so moving
    // the JSON into the result leaves it intact.
    return ServerFrame {std::move(*json), std::move(*message), bytes.size()};
}

QString ServerFrame::type() const
{
    const auto type = json.find("type");
    return type != json.end() && type->is_string() ? wire::toQString(*type) : QString();
}

// Names are compared exactly, case included, and a name in neither list gives None. A new relayed
// frame type therefore has to be added to one of the two arrays.
FrameRoute routeForUnknownType(const QString &type)
{
    static const std::array<QLatin1String, 2> insights {QLatin1String("ai_guidance_coach"),
                                                        QLatin1String("ai_objection")};
    static const std::array<QLatin1String, 7> aide {
        QLatin1String("precall_pack"),         QLatin1String("director_update"),  QLatin1String("stage_update"),
        QLatin1String("business_case_update"), QLatin1String("deal_risk_update"), QLatin1String("talk_dynamics_update"),
        QLatin1String("coach_nudge")};
    for (const auto name : insights) {
        if (type == name)
            return FrameRoute::RelayInsight;
    }
    for (const auto name : aide) {
        if (type == name)
            return FrameRoute::AideFrame;
    }
    return FrameRoute::None;
}

LiveCoachCloseCode::LiveCoachCloseCode(int code)
    : m_code(code)
{
    // m_kind has no initialiser, so every branch has to set it, the default too. 4412 and 4425
    // share one case and therefore compare equal, while codes that fall to Other are told apart by
    // m_code.
    switch (code) {
    case 1000: m_kind = Normal; break;
    case 1006: m_kind = ConnectionLost; break;
    case 1011: m_kind = ServerAbort; break;
    case 4400: m_kind = BadRequest; break;
    case 4401: m_kind = InvalidToken; break;
    case 4403: m_kind = CallNotOwned; break;
    case 4404: m_kind = CallNotFound; break;
    case 4412:
    case 4425: m_kind = OnboardingIncomplete; break;
    case 4423: m_kind = FeatureFlagDisabled; break;
    case 4500: m_kind = ServerInit; break;
    case 4502: m_kind = SessionCrash; break;
    case 4503: m_kind = UpstreamUnavailable; break;
    default: m_kind = Other; break;
    }
}

bool LiveCoachCloseCode::isBackendAway() const
{
    // 1001 and 1012 to 1014 have no case of their own and are stored as Other, hence the test on
    // the number. 1013 gives true; 1011 is ServerAbort and gives false.
    return m_kind == ConnectionLost || m_code == 1001 || (m_code >= 1012 && m_code <= 1014);
}

std::optional<QString> LiveCoachCloseCode::userMessage() const
{
    switch (m_kind) {
    case Normal: return std::nullopt;
    case ServerAbort: return QStringLiteral("Live coach session ended. Please try again.");
    case BadRequest: return QStringLiteral("Internal error: missing call ID");
    case InvalidToken: return QStringLiteral("Session expired. Reconnecting\u2026");
    case CallNotOwned: return QStringLiteral("This call isn't available for live coach.");
    case CallNotFound: return QStringLiteral("Call not found - please re-create the call");
    case OnboardingIncomplete: return QStringLiteral("Please complete onboarding to use live coach.");
    case FeatureFlagDisabled: return QStringLiteral("Live coach isn't enabled for your account.");
    case ServerInit: return QStringLiteral("Live coach server is unavailable right now.");
    case SessionCrash: return QStringLiteral("Live coach session crashed. End the call and start a new one.");
    case UpstreamUnavailable: return QStringLiteral("Live coach AI is temporarily unavailable. Please retry.");
    case ConnectionLost:
        return QStringLiteral(
            "The connection to the live coach was lost. Check your network and start the call again.");
    // The number is the only clue for a code without a case: 1001 reads "Live coach disconnected
    // (code 1001)."
    case Other: return QStringLiteral("Live coach disconnected (code %1).").arg(m_code);
    }
    return std::nullopt;
}

} // namespace ph::livecoach
