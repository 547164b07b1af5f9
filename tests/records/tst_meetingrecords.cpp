#include "Fixtures.h"
#include "records/CallBrief.h"
#include "records/CallSummary.h"
#include "records/QuickQuestion.h"
#include "records/TranscriptionService.h"

#include <functional>

using namespace ph::records;
using ph::Json;
using ph::test::fixture;

namespace {

template<Decodable T> bool decodes(const Json &value)
{
    return decode<T>(value).ok();
}

const QMap<QString, std::function<bool(const Json &)>> &decoders()
{
    static const QMap<QString, std::function<bool(const Json &)>> map {
        {QStringLiteral("prediction"), decodes<PredictMeetingResponse>},
        {QStringLiteral("brief"), decodes<CallBriefResponse>},
        {QStringLiteral("summary"), decodes<CallSummary>},
        {QStringLiteral("frame"), decodes<CallSummaryEnvelope>},
        {QStringLiteral("end call"), decodes<EndCallRequest>},
        {QStringLiteral("session"), decodes<GladiaSessionResponse>},
        {QStringLiteral("message"), decodes<GladiaTranscriptMessage>},
        {QStringLiteral("answer"), decodes<AskAIQuickResponse>},
    };
    return map;
}

const char *minimalBrief = R"("call_id":1,"call_preparation_status":"s1_preparing_context","is_ready":false)";

QByteArray brief(const char *more)
{
    return QByteArray("{") + minimalBrief + R"(,"is_failed":false)" + more + "}";
}

} // namespace

class TestMeetingRecords : public QObject
{
    Q_OBJECT

private slots:
    void strictRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        auto row = [](const char *name, const char *record, const QByteArray &json, bool ok) {
            QTest::newRow(name) << QString::fromLatin1(record) << json << ok;
        };
        row("no prediction", "prediction", "{}", true);
        row("null prediction", "prediction", R"({"predicted_meeting":null})", true);
        row("title only", "prediction", R"({"predicted_meeting":{"title":"Sync"}})", true);
        row("no title", "prediction", R"({"predicted_meeting":{"event_id":"e"}})", false);
        row("count as text", "prediction", R"({"predicted_meeting":{"title":"S","attendee_count":"12"}})", false);
        row("attendee without e-mail", "prediction",
            R"({"predicted_meeting":{"title":"S","attendees":[{"email":"a@x.io"},{"name":"B"}]}})", false);
        row("self as text", "prediction",
            R"({"predicted_meeting":{"title":"S","attendees":[{"email":"a@x.io","self":"yes"}]}})", false);
        row("organizer without e-mail", "prediction", R"({"predicted_meeting":{"title":"S","organizer":{}}})", false);

        row("minimal brief", "brief", brief(""), true);
        row("no is_ready", "brief", R"({"call_id":1,"call_preparation_status":"x","is_failed":false})", false);
        row("null is_ready", "brief", brief(R"(,"is_ready":null)"), false);
        row("failure without message", "brief", brief(R"(,"prep_failure":{"status":"failed"})"), false);
        row("null in pain points", "brief", brief(R"(,"pain_points":["a",null])"), false);
        row("section without content", "brief", brief(R"(,"context_sections":[{"title":"t"}])"), false);
        row("prospect of wrong type", "brief", brief(R"(,"prospect":"Ana")"), false);
        row("empty opener", "brief", brief(R"(,"call_opener":{"opener":[]},"context_sections":[])"), true);

        row("empty summary", "summary", "{}", true);
        row("null lists", "summary", R"({"lastExchanges":null,"callContext":{"covered":null}})", true);
        row("single string for a list", "summary", R"({"lastExchanges":"hello"})", false);
        row("seconds as text", "summary", R"({"durationSec":"12"})", false);
        row("quote as number", "summary", R"({"callContext":{"commitments":[{"quote":5}]}})", false);
        row("boolean as number", "summary", R"({"callContext":{"commitments":[{"hedged":1}]}})", false);
        row("qualification number", "summary", R"({"callContext":{"qualificationData":{"budget":5}}})", false);
        row("frame with type", "frame", R"({"type":"call_summary","summary":{}})", true);
        row("frame without summary", "frame", R"({"type":"call_summary"})", false);
        row("frame with null summary", "frame", R"({"summary":null})", false);

        row("call id as text", "end call", R"({"call_id":"42"})", true);
        row("call id as number", "end call", R"({"call_id":42})", false);
        row("session", "session", R"({"id":"s1","url":"wss:x"})", true);
        row("session without url", "session", R"({"id":"s1"})", false);
        row("utterance", "message", R"({"type":"transcript","data":{"utterance":{"text":"hi","channel":1}}})", true);
        row("utterance without channel", "message", R"({"type":"transcript","data":{"utterance":{"text":"hi"}}})",
            false);
        row("answer only", "answer", R"({"response":"Yes"})", true);
        row("null answer", "answer", R"({"response":null,"status":"done"})", false);
        row("status of wrong type", "answer", R"({"response":"Yes","status":3})", false);
    }

    void strictRecords()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto value = ph::json::parse(json);
        QVERIFY(value);
        QCOMPARE(decoders().value(record)(*value), decodes);
    }

    void briefDecodesAndEncodes()
    {
        const Json json = fixture("call_brief_full.json");
        const auto brief = CallBriefResponse::fromJson(json);
        QCOMPARE(brief.callId, 42);
        QCOMPARE(brief.status(), CallPreparationStatus::PreparationComplete);
        QCOMPARE(brief.prospect.has_value(), false);
        QCOMPARE(brief.callOpener->opener->first(), QStringLiteral("Thanks for making time."));

        const auto &attendees = *brief.meeting->attendees;
        QCOMPARE(attendees.at(0).id(), QStringLiteral("ana@northwind.com"));
        QCOMPARE(attendees.at(1).id(), CallBriefResponse::fromJson(json).meeting->attendees->at(1).id());
        QVERIFY(!attendees.at(1).id().isEmpty());

        const auto &sections = *brief.contextSections;
        QCOMPARE(sections.at(0).id(), QStringLiteral("Last meetingmeeting"));
        QCOMPARE(sections.at(0).kind(), BriefContextSectionType::Meeting);
        QCOMPARE(sections.at(1).id(), QStringLiteral("CRM"));
        QCOMPARE(sections.at(1).kind(), std::nullopt);
        QCOMPARE(sections.at(2).kind(), std::nullopt); // kinds match exactly
        QCOMPARE(parseBriefContextSectionType(QStringLiteral("meeting_prep")), BriefContextSectionType::MeetingPrep);

        const Json encoded = brief.toJson();
        QVERIFY(!encoded.contains("prospect"));
        QVERIFY(!encoded.contains("unknown_member"));
        QVERIFY(!encoded["meeting"]["attendees"][1].contains("email"));
        PH_COMPARE_JSON(CallBriefResponse::fromJson(encoded).toJson(), encoded);
    }

    void predictionsEncodePresentMembersOnly()
    {
        PH_COMPARE_JSON(PredictMeetingRequest {QStringLiteral("google_meet")}.toJson(),
                        Json::parse(R"({"meeting_type":"google_meet"})"));
        PH_COMPARE_JSON(PredictMeetingRequest {}.toJson(), Json::object());
        PH_COMPARE_JSON(StartCallRequest {}.toJson(), Json::object());
        PH_COMPARE_JSON(EndCallRequest {QStringLiteral("42")}.toJson(), Json::parse(R"({"call_id":"42"})"));

        const Json meeting = Json::parse(R"({"title":"Sync","attendee_count":2,"start_time":"09:00",
            "attendees":[{"email":"a@x.io","self":true}],"organizer":{"email":"o@x.io","name":"O"}})");
        const auto decoded = PredictedMeetingData::fromJson(meeting);
        PH_COMPARE_JSON(decoded.toJson(), meeting);
        const Json startBody = StartCallRequest {decoded}.toJson();
        QCOMPARE(startBody.size(), size_t(1));
        PH_COMPARE_JSON(startBody["meeting_event"], meeting);
        const Json prepareBody = PrepareMeetingRequest {decoded, std::nullopt}.toJson();
        QCOMPARE(prepareBody.size(), size_t(1));

        // Without an event id the identity still holds from one read to the next.
        QCOMPARE(decoded.id(), PredictedMeetingData::fromJson(meeting).id());
        PredictedMeetingData other = decoded;
        other.title = QStringLiteral("Standup");
        QVERIFY(other.id() != decoded.id());
        other.eventId = QStringLiteral("evt-9");
        QCOMPARE(other.id(), QStringLiteral("evt-9"));

        MeetingAttendee attendee = decoded.attendees->first();
        QCOMPARE(attendee.isSelf, true);
        attendee.isSelf.reset();
        QVERIFY(!(attendee == decoded.attendees->first()));
    }

    void summaryFrame()
    {
        const auto frame = CallSummaryEnvelope::fromJson(fixture("call_summary_frame.json"));
        const CallSummary &summary = frame.summary;
        QVERIFY(summary.hasContent());
        QCOMPARE(summary.durationSec, 1900);
        const CallSummary::Context &context = *summary.callContext;
        QCOMPARE(context.commitmentsState, QStringLiteral("final"));
        QCOMPARE(context.mainPain->severity, 4);
        QCOMPARE(context.commitments.at(0).id(), QStringLiteral("rep|Send pricing|I'll send it today"));
        QCOMPARE(context.commitments.at(0).evidenced, true);
        QCOMPARE(context.commitments.at(1).id(), QStringLiteral("||"));
        QCOMPARE(context.commitments.at(1).hedged, false);
        QCOMPARE(CallSummary::fromJson(summary.toJson()), summary);

        PH_COMPARE_JSON(CallSummary::fromJson(Json::object()).toJson(), Json::parse(R"({"lastExchanges":[]})"));
        const Json emptyContext = CallSummary::fromJson(Json::parse(R"({"callContext":{}})")).toJson();
        PH_COMPARE_JSON(emptyContext["callContext"]["qualificationData"], Json::object());
        PH_COMPARE_JSON(emptyContext["callContext"]["commitments"], Json::array());
    }

    void summaryContent_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasContent");
        QTest::newRow("no context") << QByteArray(R"({"lastExchanges":["a"],"duration":"1:00"})") << false;
        QTest::newRow("empty context") << QByteArray(R"({"callContext":{}})") << false;
        QTest::newRow("stage") << QByteArray(R"({"callContext":{"callStage":"demo"}})") << true;
        QTest::newRow("empty stage") << QByteArray(R"({"callContext":{"callStage":""}})") << false;
        QTest::newRow("one answer") << QByteArray(R"({"callContext":{"qualificationData":{"budget":"5k"}}})") << true;
        QTest::newRow("next steps") << QByteArray(R"({"callContext":{"nextSteps":["Demo"]}})") << true;
        QTest::newRow("covered and commitment")
            << QByteArray(R"({"callContext":{"covered":["budget"],"commitments":[{}],"turnCount":9}})") << false;
    }

    void summaryContent()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasContent);
        QCOMPARE(CallSummary::fromJson(Json::parse(json.toStdString())).hasContent(), hasContent);
    }

    void transcriptionSessions()
    {
        PH_COMPARE_JSON(GladiaSessionRequest::forLiveCall().toJson(),
                        Json::parse(R"({"encoding":"wav/pcm","sample_rate":48000,"bit_depth":16,"channels":2,
                            "endpointing":10,"language_config":{"languages":["en","eu"],"code_switching":false},
                            "maximum_duration_without_endpointing":10})"));
        QCOMPARE(GladiaSessionRequest::forDictation().channels, 1);
        const GladiaSessionRequest bare {QStringLiteral("wav/pcm"), 16000, 16, 1, 5, std::nullopt, std::nullopt};
        QCOMPARE(bare.toJson().size(), size_t(5));
        QCOMPARE(GladiaSessionRequest::fromJson(GladiaSessionRequest::forLiveCall().toJson()),
                 GladiaSessionRequest::forLiveCall());
    }

    void transcriptSegments_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("channel"); // -1: no segment
        QTest::newRow("transcript") << QByteArray(
            R"({"type":"transcript","data":{"utterance":{"text":"Hi","channel":2}}})")
                                    << 2;
        QTest::newRow("capital T") << QByteArray(
            R"({"type":"Transcript","data":{"utterance":{"text":"Hi","channel":0}}})")
                                   << -1;
        QTest::newRow("empty text") << QByteArray(
            R"({"type":"transcript","data":{"utterance":{"text":"","channel":0}}})")
                                    << -1;
        QTest::newRow("no utterance") << QByteArray(R"({"type":"transcript","data":{}})") << -1;
        QTest::newRow("other type") << QByteArray(R"({"type":"audio_chunk"})") << -1;
        QTest::newRow("not JSON") << QByteArray("partial:Hi") << -1;
    }

    void transcriptSegments()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, channel);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto message = decode<GladiaTranscriptMessage>(QByteArrayView(frame));
        const auto segment = message ? message->segment(now) : std::nullopt;
        QCOMPARE(segment.has_value(), channel >= 0);
        if (segment) {
            QCOMPARE(segment->channel, channel);
            QCOMPARE(segment->isRep(), false); // channel 2 and above are the prospect's
            QCOMPARE(segment->timestamp, now);
        }
    }

    void quickQuestionCallIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id"); // 0: refused
        QTest::newRow("plain") << "42" << qint64(42);
        QTest::newRow("plus") << "+42" << qint64(42);
        QTest::newRow("minus") << "-7" << qint64(-7);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("too large") << "9223372036854775808" << qint64(0);
        QTest::newRow("leading blank") << " 42" << qint64(0);
        QTest::newRow("trailing blank") << "42 " << qint64(0);
        QTest::newRow("sign only") << "+" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("other digits") << QString::fromUtf8("\u0664\u0662") << qint64(0);
    }

    void quickQuestionCallIds()
    {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        const auto parsed = AskAIQuickRequest::callIdFromText(text);
        QCOMPARE(parsed.has_value(), id != 0);
        if (parsed)
            QCOMPARE(*parsed, id);
    }

    void quickQuestionExchange()
    {
        const AskAIQuickRequest request {QStringLiteral("Budget?"), false, 42};
        PH_COMPARE_JSON(request.toJson(), Json::parse(R"({"message":"Budget?","use_websocket":false,"call_id":42})"));
        QCOMPARE(AskAIQuickResponse::fromJson(Json::parse(R"({"response":"About 50k"})")).response,
                 QStringLiteral("About 50k"));
        const ChatMessage a = ChatMessage::create(true, QStringLiteral("Budget?"), QDateTime::currentDateTimeUtc());
        const ChatMessage b = ChatMessage::create(false, ChatMessage::failureText(), QDateTime::currentDateTimeUtc());
        QVERIFY(a.id != b.id);
    }
};

QTEST_GUILESS_MAIN(TestMeetingRecords)
#include "tst_meetingrecords.moc"
