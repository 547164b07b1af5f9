// The records that build a live call's backend record: request bodies that
// leave out what was not set (the update carries only its caller's members),
// replies that decode strictly, and both directions meeting in round trips.

#include "Fixtures.h"
#include "records/CallCreation.h"

using namespace ph::records;
using ph::Json;

namespace {

// This runs while the data table is being built, and it returns a value, so the QTest check
// macros, which leave with a bare return, cannot be used in it. A mismatch therefore goes to
// qFatal, which ends the whole program instead of failing one row.
template<typename Record> Json encodeAndRead(const Record &record)
{
    Json body = record.toJson();
    // Whatever a request writes reads back as the same record.
    if (Record::fromJson(body) != record)
        qFatal("a record did not read back as written");
    return body;
}

} // namespace

// QTest carries column values in a QVariant, so addColumn<Json> and QFETCH(Json, ...) need this
// declaration. It has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ph::Json)

class TestCallCreation : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before requestBodies, which then runs once per row. The records are encoded
    // here already; the test body only compares the text. Expected texts list their keys
    // alphabetically, whatever order the record declares its members in.
    void requestBodies_data()
    {
        QTest::addColumn<Json>("body");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("call: type and start only")
            << encodeAndRead(CreateCallRequest {.callType = "outbound", .startedAt = "2025-03-01T10:00:00.000Z"})
            << QByteArray(R"({"call_type":"outbound","started_at":"2025-03-01T10:00:00.000Z"})");
        // An optional flag set to false differs from one that was never set: the row above leaves
        // the key out, this one must write it.
        QTest::newRow("call: preparation false is written")
            << encodeAndRead(
                   CreateCallRequest {.callType = "outbound", .startedAt = "t", .isPreparationRequired = false})
            << QByteArray(R"({"call_type":"outbound","is_preparation_required":false,"started_at":"t"})");
        // Positional initialisation ties this line to the member order of the record. Neighbouring
        // text members could be swapped without a compile error, so each gets its own value:
        // "006xx" must come out as salesforce_opportunity_id and "42" as activecampaign_deal_id.
        CreateCallRequest every {"inbound", "t", true, "Dana", "Acme", "acme.test", "ctx", "006xx", "42"};
        QTest::newRow("call: every member")
            << encodeAndRead(every)
            << QByteArray(R"({"account_name":"Acme","account_website":"acme.test","activecampaign_deal_id":"42",)"
                          R"("call_type":"inbound","is_preparation_required":true,"processed_context":"ctx",)"
                          R"("prospect_name":"Dana","salesforce_opportunity_id":"006xx","started_at":"t"})");
        // An update with nothing set must still be a JSON object. A default-constructed Json would
        // print as null instead.
        QTest::newRow("update: nothing set") << encodeAndRead(UpdateCallRequest {}) << QByteArray("{}");
        QTest::newRow("update: the context's three")
            << encodeAndRead(
                   UpdateCallRequest {.processedContext = "ctx", .accountWebsite = "acme.test", .prospectName = "Dana"})
            << QByteArray(R"({"account_website":"acme.test","processed_context":"ctx","prospect_name":"Dana"})");
        // Presence decides what is sent, not content. An empty schedule and a false flag are both
        // written, so a caller can clear a value, while an unset member leaves no key behind.
        QTest::newRow("update: empty text and false are set values")
            << encodeAndRead(UpdateCallRequest {.callSchedule = "", .moveToNextStep = false})
            << QByteArray(R"({"call_schedule":"","move_to_next_step":false})");
        // Again filled by position: "c" is the processed context, "a" the account name, "w" the
        // website, "p" the prospect, "s" the schedule, then start and end. The distinct letters
        // show up any mix-up in the expected text.
        QTest::newRow("update: every member")
            << encodeAndRead(UpdateCallRequest {"c", "a", "w", "p", "s", "t0", "t1", true})
            << QByteArray(R"({"account_name":"a","account_website":"w","call_schedule":"s","ended_at":"t1",)"
                          R"("move_to_next_step":true,"processed_context":"c","prospect_name":"p","started_at":"t0"})");
        QTest::newRow("contact: the user") << encodeAndRead(CreateContactRequest {.contactType = "self_rep"})
                                           << QByteArray(R"({"contact_type":"self_rep"})");
        QTest::newRow("contact: named prospect")
            << encodeAndRead(CreateContactRequest {.contactType = "prospect", .name = "Dana", .phoneNumber = "+1 555"})
            << QByteArray(R"({"contact_type":"prospect","name":"Dana","phone_number":"+1 555"})");
        // This id is 2^53 + 1, the first whole number a double cannot hold. If encoding or
        // decoding went through a double, it would come out ending in 992.
        QTest::newRow("participant") << encodeAndRead(CreateParticipantRequest {9007199254740993})
                                     << QByteArray(R"({"contact_id":9007199254740993})");
        // Both transcript members are required, so an empty message is written as empty text and
        // not left out.
        QTest::newRow("transcript: empty message")
            << encodeAndRead(SendTranscriptRequest {"", "t"}) << QByteArray(R"({"message":"","timestamp":"t"})");
    }

    void requestBodies()
    {
        QFETCH(Json, body);
        QFETCH(QByteArray, expected);
        // The comparison is on the dumped bytes, so key order, spacing and number format count as
        // well as the values.
        QCOMPARE(QByteArray::fromStdString(body.dump()), expected);
    }

    // A required member that is missing, null or of another JSON type fails
    // the reply (a decoding error, never a crash); members a reply does not
    // list are ignored.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("json");
        // Since -1 marks a failed decode, no row may use it as a real id. Other negative ids are
        // fine, as the contact row with -4 shows.
        QTest::addColumn<qint64>("id"); // -1: does not decode
        QTest::addColumn<QVariant>("status"); // invalid: absent

        QTest::newRow("call") << QByteArray("call") << QByteArray(R"({"id":12,"call_preparation_status":"failed"})")
                              << qint64(12) << QVariant("failed");
        QTest::newRow("call: no status") << QByteArray("call") << QByteArray(R"({"id":12,"title":"x"})") << qint64(12)
                                         << QVariant();
        QTest::newRow("call: null status")
            << QByteArray("call") << QByteArray(R"({"id":12,"call_preparation_status":null})") << qint64(12)
            << QVariant();
        // The reply keeps the status as raw text, so a value this program does not know survives
        // instead of failing the decode.
        QTest::newRow("call: unfamiliar status kept")
            << QByteArray("call") << QByteArray(R"({"id":12,"call_preparation_status":"s9_pondering"})") << qint64(12)
            << QVariant("s9_pondering");
        QTest::newRow("call: id as text")
            << QByteArray("call") << QByteArray(R"({"id":"12"})") << qint64(-1) << QVariant();
        // A fraction must be refused, not cut down to 12.
        QTest::newRow("call: id with a fraction")
            << QByteArray("call") << QByteArray(R"({"id":12.5})") << qint64(-1) << QVariant();
        // The number is 2^63, one more than qint64 can hold. It must fail the decode and not wrap
        // round to a negative id.
        QTest::newRow("call: id past 64 bits")
            << QByteArray("call") << QByteArray(R"({"id":9223372036854775808})") << qint64(-1) << QVariant();
        // The status may be absent or null, but once present it has to be text. A number there
        // fails the whole reply, including its valid id.
        QTest::newRow("call: status not text")
            << QByteArray("call") << QByteArray(R"({"id":1,"call_preparation_status":3})") << qint64(-1) << QVariant();
        QTest::newRow("call: a list") << QByteArray("call") << QByteArray(R"([{"id":1}])") << qint64(-1) << QVariant();
        QTest::newRow("contact") << QByteArray("contact") << QByteArray(R"({"id":-4})") << qint64(-4) << QVariant();
        QTest::newRow("contact: no id") << QByteArray("contact") << QByteArray(R"({"contact_id":4})") << qint64(-1)
                                        << QVariant();
        QTest::newRow("contact: null id")
            << QByteArray("contact") << QByteArray(R"({"id":null})") << qint64(-1) << QVariant();
        // The largest qint64 must arrive exactly; a detour through a double would round it up to
        // 2^63, out of range.
        QTest::newRow("participant") << QByteArray("participant") << QByteArray(R"({"id":9223372036854775807})")
                                     << qint64(9223372036854775807) << QVariant();
        // A boolean must not pass as the number 1.
        QTest::newRow("participant: id true")
            << QByteArray("participant") << QByteArray(R"({"id":true})") << qint64(-1) << QVariant();
        QTest::newRow("participant: a number")
            << QByteArray("participant") << QByteArray("7") << qint64(-1) << QVariant();
    }

    void replies()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QVariant, status);
        // The view does not own its bytes, so json has to stay alive until the decoding below is
        // done.
        const QByteArrayView body(json);
        std::optional<qint64> decodedId;
        // The last branch takes whatever is neither "call" nor "contact", so a new kind of reply
        // needs its own branch or it is decoded as a participant.
        if (kind == "call") {
            const auto reply = decode<CreateCallResponse>(body);
            // A failed decode leaves decodedId empty and skips the checks inside; the comparison
            // at the end then demands that the row expected -1.
            if (reply) {
                decodedId = reply->id;
                // An invalid QVariant in the row stands for no status. Both the absent and the
                // null status have to arrive as nullopt.
                QCOMPARE(reply->callPreparationStatus,
                         status.isValid() ? std::optional(status.toString()) : std::nullopt);
                QCOMPARE(CreateCallResponse::fromJson(reply->toJson()), *reply);
            }
        } else if (kind == "contact") {
            const auto reply = decode<CreateContactResponse>(body);
            if (reply)
                decodedId = reply->id;
        } else {
            const auto reply = decode<CreateParticipantResponse>(body);
            if (reply)
                decodedId = reply->id;
        }
        QCOMPARE(decodedId.value_or(-1), id);
    }

    void preparationStatusOfTheReply()
    {
        // The match against the known statuses is case-sensitive: the lower-case text maps to
        // PreparationComplete, while the same word in capitals gives no status, just like an
        // absent one.
        const CreateCallResponse complete {1, "s3_preparation_complete"};
        const CreateCallResponse otherCase {1, "S3_PREPARATION_COMPLETE"};
        const CreateCallResponse none {1, std::nullopt};
        QCOMPARE(complete.status(), std::optional(CallPreparationStatus::PreparationComplete));
        QVERIFY(!otherCase.status());
        QVERIFY(!none.status());
    }

    // Requests read back strictly too: what a test server reads is what was meant.
    void requestsReadStrictly_data()
    {
        // Each row holds one fault, a required member that is missing or null, or a member of the
        // wrong JSON type, so a refusal can be traced to that fault.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("call without start") << QByteArray("call") << QByteArray(R"({"call_type":"outbound"})");
        QTest::newRow("call with text flag")
            << QByteArray("call")
            << QByteArray(R"({"call_type":"o","started_at":"t","is_preparation_required":"true"})");
        // No member of an update is required, as the empty update shows, yet a present one is
        // still checked: the number 1 is not accepted as true.
        QTest::newRow("update with number flag") << QByteArray("update") << QByteArray(R"({"move_to_next_step":1})");
        QTest::newRow("contact without type") << QByteArray("contact") << QByteArray(R"({"name":"Dana"})");
        QTest::newRow("participant with text id") << QByteArray("participant") << QByteArray(R"({"contact_id":"7"})");
        QTest::newRow("transcript without time") << QByteArray("transcript") << QByteArray(R"({"message":"hi"})");
        QTest::newRow("transcript with null message")
            << QByteArray("transcript") << QByteArray(R"({"message":null,"timestamp":"t"})");
    }

    void requestsReadStrictly()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, json);
        const QByteArrayView body(json);
        // Starting from true means the test passes only when the chosen decode really refused the
        // text.
        bool ok = true;
        if (kind == "call")
            ok = decode<CreateCallRequest>(body).ok();
        else if (kind == "update")
            ok = decode<UpdateCallRequest>(body).ok();
        else if (kind == "contact")
            ok = decode<CreateContactRequest>(body).ok();
        else if (kind == "participant")
            ok = decode<CreateParticipantRequest>(body).ok();
        else
            ok = decode<SendTranscriptRequest>(body).ok();
        QVERIFY(!ok);
    }

    void emptyReplyIsAnyObject()
    {
        // Members are ignored whatever they hold; only the outer type is checked. A list, null and
        // a body without any JSON are refused, the last as a failed result and not as an
        // exception.
        QVERIFY(decode<EmptyReply>(QByteArrayView("{}")).ok());
        QVERIFY(decode<EmptyReply>(QByteArrayView(R"({"id":1,"anything":[null]})")).ok());
        QVERIFY(!decode<EmptyReply>(QByteArrayView("[]")).ok());
        QVERIFY(!decode<EmptyReply>(QByteArrayView("null")).ok());
        QVERIFY(!decode<EmptyReply>(QByteArrayView("")).ok());
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCallCreation)
#include "tst_callcreation.moc"
