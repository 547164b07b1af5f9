#include "core/Json.h"
#include "livecoach/WireMessages.h"

#include <QTest>

using namespace ph::livecoach;

namespace {

// A one-line description of a parsed message, so a table can name what it expects.
QString describe(const std::optional<LiveCoachServerMessage> &message)
{
    if (!message)
        return QStringLiteral("none");
    const auto opt = [](const auto &value) {
        if (!value)
            return QStringLiteral("-");
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            return *value;
        else
            return QVariant::fromValue(*value).toString();
    };
    return std::visit(
        [&](const auto &m) -> QString {
            using T = std::decay_t<decltype(m)>;
            using namespace server;
            if constexpr (std::is_same_v<T, SessionStarting>)
                return QStringLiteral("starting %1 %2").arg(m.sessionUuid, opt(m.flagSource));
            else if constexpr (std::is_same_v<T, SessionReady>)
                return QStringLiteral("ready '%1'").arg(m.sessionUuid);
            else if constexpr (std::is_same_v<T, Transcription>)
                return QStringLiteral("transcription '%1' %2 %3 %4")
                    .arg(m.text, opt(m.speaker), opt(m.sequence), opt(m.isFinal));
            else if constexpr (std::is_same_v<T, GuidanceDelta>)
                return QStringLiteral("delta '%1'").arg(m.delta);
            else if constexpr (std::is_same_v<T, GuidanceDone>)
                return QStringLiteral("done '%1' %2").arg(m.text, opt(m.guidanceId));
            else if constexpr (std::is_same_v<T, GuidanceClear>)
                return QStringLiteral("clear %1").arg(opt(m.id));
            else if constexpr (std::is_same_v<T, TokenUpdate>)
                return QStringLiteral("tokens %1 %2 %3")
                    .arg(opt(m.payload.promptTokens), opt(m.payload.contextUtilization), opt(m.payload.usingFallback));
            else if constexpr (std::is_same_v<T, SessionWarning>)
                return QStringLiteral("warning %1 %2 %3").arg(opt(m.reason), opt(m.timeLeft), opt(m.secondsRemaining));
            else if constexpr (std::is_same_v<T, SessionRotated>)
                return QStringLiteral("rotated %1 %2").arg(opt(m.rotationNumber), opt(m.reason));
            else if constexpr (std::is_same_v<T, SummaryPreparing>)
                return QStringLiteral("preparing %1 %2").arg(opt(m.callId), opt(m.sessionId));
            else if constexpr (std::is_same_v<T, CallSummary>)
                return QStringLiteral("summary %1 %2 bytes").arg(opt(m.callId)).arg(m.bytes.size());
            else if constexpr (std::is_same_v<T, Error>)
                return QStringLiteral("error %1 %2 %3 %4")
                    .arg(opt(m.code), opt(m.message), opt(m.reason), m.fatal ? "fatal" : "soft");
            else if constexpr (std::is_same_v<T, Transcript>)
                return QStringLiteral("transcript '%1' '%2'").arg(m.source, m.text);
            else if constexpr (std::is_same_v<T, Pong>)
                return QStringLiteral("pong %1").arg(opt(m.t));
            else
                return QStringLiteral("unknown %1 %2 bytes").arg(m.type).arg(m.bytes.size());
        },
        *message);
}

} // namespace

class TestWireMessages : public QObject
{
    Q_OBJECT

private slots:
    void serverFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("expected");

        // Lenient reading: missing, null and wrong-kind fields fall back.
        QTest::newRow("ready, no id") << QByteArray(R"({"type":"session_ready"})") << "ready ''";
        QTest::newRow("starting") << QByteArray(R"({"type":"session_starting","session_uuid":"s","flagSource":"acct"})")
                                  << "starting s acct";
        QTest::newRow("transcription") << QByteArray(
            R"({"type":"transcription","text":"hi","speaker":"rep","sequence":3,"isFinal":true})")
                                       << "transcription 'hi' rep 3 true";
        QTest::newRow("transcription, wrong kinds")
            << QByteArray(R"({"type":"transcription","text":5,"speaker":null,"sequence":"3","isFinal":1})")
            << "transcription '' - - -";
        QTest::newRow("sequence with a fraction")
            << QByteArray(R"({"type":"transcription","sequence":2.5})") << "transcription '' - - -";
        QTest::newRow("delta") << QByteArray(R"({"type":"guidance_delta","delta":"Ask "})") << "delta 'Ask '";
        QTest::newRow("done with id") << QByteArray(R"({"type":"guidance_done","text":"t","guidance_id":9})")
                                      << "done 't' 9";
        QTest::newRow("clear, numeric id") << QByteArray(R"({"type":"guidance_clear","id":42})") << "clear 42";
        QTest::newRow("clear, string id") << QByteArray(R"({"type":"guidance_clear","id":"c1"})") << "clear c1";
        QTest::newRow("clear, object id") << QByteArray(R"({"type":"guidance_clear","id":{"a":1}})") << "clear -";
        QTest::newRow("clear, array id") << QByteArray(R"({"type":"guidance_clear","id":[1]})") << "clear -";
        QTest::newRow("clear, null id") << QByteArray(R"({"type":"guidance_clear","id":null})") << "clear -";
        QTest::newRow("tokens") << QByteArray(
            R"({"type":"token_update","promptTokens":10,"contextUtilization":1,"usingFallback":false})")
                                << "tokens 10 1 false";
        QTest::newRow("warning") << QByteArray(
            R"({"type":"session_warning","reason":"approaching_handoff","timeLeft":"30s","secondsRemaining":30})")
                                 << "warning approaching_handoff 30s 30";
        QTest::newRow("rotated") << QByteArray(R"({"type":"session_rotated","rotation_number":2})") << "rotated 2 -";
        QTest::newRow("preparing") << QByteArray(R"({"type":"summary_preparing","call_id":5,"session_id":"s"})")
                                   << "preparing 5 s";
        QTest::newRow("summary keeps bytes")
            << QByteArray(R"({"type":"call_summary","call_id":5, "x": [1, 2]})") << "summary 5 48 bytes";
        QTest::newRow("error, bare") << QByteArray(R"({"type":"error"})") << "error - - - soft";
        QTest::newRow("error, fatal") << QByteArray(R"({"type":"error","code":"E1","message":"m","fatal":true})")
                                      << "error E1 m - fatal";
        QTest::newRow("transcript") << QByteArray(R"({"type":"transcript","source":"prospect","text":"yes"})")
                                    << "transcript 'prospect' 'yes'";
        QTest::newRow("pong") << QByteArray(R"({"type":"pong","t":12.5})") << "pong 12.5";
        // Counts beyond 64 bits clamp instead of wrapping.
        QTest::newRow("huge sequence") << QByteArray(R"({"type":"transcription","sequence":18446744073709551615})")
                                       << "transcription '' - 9223372036854775807 -";
        QTest::newRow("huge negative") << QByteArray(R"({"type":"session_warning","secondsRemaining":-1e30})")
                                       << "warning - - -9223372036854775808";
        // Routed, not parsed: the exact bytes travel on.
        QTest::newRow("objection") << QByteArray(R"({"type":"ai_objection","data":{}})")
                                   << "unknown ai_objection 33 bytes";
        QTest::newRow("stage") << QByteArray(R"({"type":"stage_update"})") << "unknown stage_update 23 bytes";
        QTest::newRow("letter case") << QByteArray(R"({"type":"Session_Ready"})") << "unknown Session_Ready 24 bytes";
        // Not frames at all.
        QTest::newRow("type not a string") << QByteArray(R"({"type":5})") << "none";
        QTest::newRow("no type") << QByteArray(R"({"text":"x"})") << "none";
        QTest::newRow("array") << QByteArray(R"([{"type":"pong"}])") << "none";
        QTest::newRow("invalid JSON") << QByteArray(R"({"type":"pong")") << "none";
        QTest::newRow("empty") << QByteArray() << "none";
        QTest::newRow("invalid UTF-8") << QByteArray("{\"type\":\"\xff\"}") << "none";
    }
    void serverFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, expected);
        QCOMPARE(describe(parseServerMessage(frame)), expected);
    }

    void unknownTypesKeepTheirBytes()
    {
        const QByteArray frame = R"({"type":"ai_objection",  "conversation_uuid":"x"})";
        const auto message = parseServerMessage(frame);
        QVERIFY(message);
        QCOMPARE(std::get<server::Unknown>(*message).bytes, frame);
    }

    void routingOfUnparsedTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("route");
        QTest::newRow("ai_objection") << "ai_objection" << int(FrameRoute::RelayInsight);
        QTest::newRow("ai_guidance_coach") << "ai_guidance_coach" << int(FrameRoute::RelayInsight);
        QTest::newRow("coach_nudge") << "coach_nudge" << int(FrameRoute::AideFrame);
        for (const char *type : {"precall_pack", "director_update", "stage_update", "business_case_update",
                                 "deal_risk_update", "talk_dynamics_update"})
            QTest::newRow(type) << type << int(FrameRoute::AideFrame);
        QTest::newRow("ai_response") << "ai_response" << int(FrameRoute::None);
        QTest::newRow("canvas_mystery") << "canvas_mystery" << int(FrameRoute::None);
    }
    void routingOfUnparsedTypes()
    {
        QFETCH(QString, type);
        QFETCH(int, route);
        QCOMPARE(int(routeForUnknownType(type)), route);
    }

    void clientFrames()
    {
        using ph::json::parse;
        // 100 ms of V2 microphone audio: 2400 samples, 4800 bytes, 6400 Base64 characters.
        const QByteArray pcm(audioFormat(AudioProtocol::V2).samplesPerFrame * 2, '\x01');
        const auto v2 = parse(client::audio(pcm, AudioProtocol::V2, AudioSource::Microphone));
        QVERIFY(v2);
        QCOMPARE(QString::fromStdString((*v2)["type"]), QStringLiteral("audio"));
        QCOMPARE((*v2)["pcm"].get<std::string>().size(), std::size_t(6400));
        QCOMPARE(QString::fromStdString((*v2)["source"]), QStringLiteral("rep"));
        QCOMPARE(v2->size(), std::size_t(3));
        const auto v1 = parse(client::audio(QByteArray(3840, '\0'), AudioProtocol::V1, AudioSource::SystemAudio));
        QCOMPARE((*v1)["data"].get<std::string>().size(), std::size_t(5120));
        QCOMPARE(QString::fromStdString((*v1)["source"]), QStringLiteral("speaker"));

        QCOMPARE(
            client::cueFeedback(true, QStringLiteral("Ask \"why\""), QStringLiteral("question")),
            QByteArray(
                "{\"cue_text\":\"Ask "
                "\\\"why\\\"\",\"play\":\"question\",\"rating\":\"up\",\"type\":\"cue_feedback\",\"used\":false}"));
        QCOMPARE(client::cueFeedback(false, QStringLiteral("t"), std::nullopt),
                 QByteArray(R"({"cue_text":"t","rating":"down","type":"cue_feedback","used":false})"));
        QCOMPARE(client::callKind(QStringLiteral("external")), QByteArray(R"({"kind":"external","type":"call_kind"})"));
        QCOMPARE(client::stop(), QByteArray(R"({"type":"stop"})"));
        QCOMPARE(client::ping(), QByteArray(R"({"type":"ping"})"));
        QCOMPARE(client::prospectSpeaking(), QByteArray(R"({"type":"prospect_speaking"})"));
        QCOMPARE(client::prospectSilent(), QByteArray(R"({"type":"prospect_silent"})"));
    }

    void closeCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        using C = LiveCoachCloseCode;
        QTest::newRow("1000") << 1000 << int(C::Normal) << QString();
        QTest::newRow("1011") << 1011 << int(C::ServerAbort) << "Live coach session ended. Please try again.";
        QTest::newRow("4400") << 4400 << int(C::BadRequest) << "Internal error: missing call ID";
        QTest::newRow("4401") << 4401 << int(C::InvalidToken) << QStringLiteral("Session expired. Reconnecting\u2026");
        QTest::newRow("4403") << 4403 << int(C::CallNotOwned) << "This call isn't available for live coach.";
        QTest::newRow("4404") << 4404 << int(C::CallNotFound) << "Call not found - please re-create the call";
        QTest::newRow("4412") << 4412 << int(C::OnboardingIncomplete)
                              << "Please complete onboarding to use live coach.";
        QTest::newRow("4425") << 4425 << int(C::OnboardingIncomplete)
                              << "Please complete onboarding to use live coach.";
        QTest::newRow("4423") << 4423 << int(C::FeatureFlagDisabled) << "Live coach isn't enabled for your account.";
        QTest::newRow("4500") << 4500 << int(C::ServerInit) << "Live coach server is unavailable right now.";
        QTest::newRow("4502") << 4502 << int(C::SessionCrash)
                              << "Live coach session crashed. End the call and start a new one.";
        QTest::newRow("4503") << 4503 << int(C::UpstreamUnavailable)
                              << "Live coach AI is temporarily unavailable. Please retry.";
        QTest::newRow("4999") << 4999 << int(C::Other) << "Live coach disconnected (code 4999).";
    }
    void closeCodes()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const LiveCoachCloseCode close(code);
        QCOMPARE(int(close.kind()), kind);
        QCOMPARE(close.userMessage().value_or(QString()), message);
        QCOMPARE(close.userMessage().has_value(), code != 1000);
    }

    void closeCodeEquality()
    {
        QCOMPARE(LiveCoachCloseCode(4412), LiveCoachCloseCode(4425));
        QCOMPARE(LiveCoachCloseCode(4998), LiveCoachCloseCode(4998));
        QVERIFY(!(LiveCoachCloseCode(4998) == LiveCoachCloseCode(4999)));
    }
};

QTEST_GUILESS_MAIN(TestWireMessages)
#include "tst_wiremessages.moc"
