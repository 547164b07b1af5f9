/*
 * Checks the JSON exchanged when meetings are synced: the record built from a stored meeting, its
 * content hash, the user's decisions, and the server's batch reply. Small builders make one fixed
 * meeting and summary, and the tests copy these, change a field or two and compare the result with
 * hand-written JSON. Outgoing payloads are checked as a JSON tree, as encoded bytes and as a hash
 * of those bytes, so a change in key names or escaping shows up here. Replies run the other way,
 * from raw bytes through the network client's decoder into result structs.
 */
#include "core/NetworkClient.h"
#include "intelligence/MeetingSyncWire.h"
#include "recorder/MeetingDate.h"

#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::intelligence;
using recorder::OrvoCommitmentVerdict;
using recorder::OrvoMeeting;
using recorder::OrvoSummary;
using recorder::TranscriptLine;

// QFETCH and addColumn store values by meta-type, so both structs are declared to Qt here. The
// macro has to be used outside any namespace, which is why it precedes the anonymous one and
// spells the types in full.
Q_DECLARE_METATYPE(ph::recorder::OrvoMeeting)
Q_DECLARE_METATYPE(ph::intelligence::MeetingDecisionRequest)

namespace {

// Written in lower case with braces on purpose: the expected JSON carries the same id in upper
// case without braces, so the fixture covers that conversion.
const QUuid kMeetingId = QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));

// Moments are counted in seconds from a fixed UTC start, which keeps the output independent of the
// machine's time zone. The 89 milliseconds check zero padding: at(0) must be written as
// 15:06:07.089Z, and at(1800) as 15:36:07.089Z.
QDateTime at(int seconds)
{
    return QDateTime(QDate(2025, 3, 4), QTime(15, 6, 7, 89), QTimeZone::utc()).addSecs(seconds);
}

// A meeting with a line from each side: "You" with an offset, "Them" with a
// far-end voice, and a far-end line with neither.
OrvoMeeting meeting()
{
    // The first line runs from 1500 to 2500 ms, but only the start is expected in the JSON, as
    // offset_ms. The last line has no offset and no voice, so both keys must be left out rather
    // than written as null.
    QList<TranscriptLine> lines {
        TranscriptLine::make(TranscriptLine::Speaker::Me, QStringLiteral("Hello \"there\"\n/ café"), at(1), 1500, 2500),
        TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("Hi 😀"), at(3), 3000, 3600,
                             QStringLiteral("S1")),
        TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("tab\there"), at(5)),
    };
    return OrvoMeeting::make(kMeetingId, at(0), at(1800), 1800, QStringLiteral("Zoom"), lines);
}

// Quotes, a line break, a tab, "/" and characters beyond ASCII as the
// JSON library escapes them.
const char *kLines = "[{\"speaker\":\"You\",\"text\":\"Hello \\\"there\\\"\\n/ café\",\"offset_ms\":1500},"
                     "{\"speaker\":\"Them\",\"speaker_id\":\"S1\",\"text\":\"Hi 😀\",\"offset_ms\":3000},"
                     "{\"speaker\":\"Them\",\"text\":\"tab\\there\"}]";

// Builds the whole expected object: the fields shared by every row, then the transcript, then the
// caller's tail. The tail must start with a comma and leave out the closing brace, which is added
// here.
QByteArray golden(const char *rest)
{
    return QByteArray(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","source":"Zoom",)"
                      R"("started_at":"2025-03-04T15:06:07.089Z","ended_at":"2025-03-04T15:36:07.089Z",)"
                      R"("duration_seconds":1800,"transcript_lines":)")
        + kLines + rest + '}';
}

// openLoops and people are left unset, so a test can tell a missing list from an empty one.
OrvoSummary summary()
{
    OrvoSummary summary;
    summary.headline = QStringLiteral("Pilot agreed");
    summary.bullets = {QStringLiteral("Budget set")};
    // Uploaded under the key "generator", not "source"; the record's own "source" holds the
    // meeting's source.
    summary.source = QStringLiteral("on-device AI");
    // One item has an owner and a due date and the other has neither, so the expected JSON shows
    // that missing values drop their keys.
    summary.actionItems
        = {OrvoSummary::ActionItem {QStringLiteral("Send the deck"), QStringLiteral("Sam"), QStringLiteral("Friday")},
           OrvoSummary::ActionItem {QStringLiteral("Book a call"), std::nullopt, std::nullopt}};
    // Topics and systems are filled in although no expected payload contains them. If either began
    // to be uploaded, the payload rows with a summary would fail.
    summary.topics = QList<OrvoSummary::Topic> {{QStringLiteral("Pricing"), 0, 60}};
    summary.systems = QStringList {QStringLiteral("Trackly")};
    return summary;
}

} // namespace

// Qt Test runs each private slot as a test and, where a slot of the same name ending in _data
// exists, calls it first and repeats the test for each row. The column names given there must
// match the names in QFETCH.
class MeetingSyncWireTest : public QObject
{
    Q_OBJECT

private slots:
    void payloads_data()
    {
        QTest::addColumn<OrvoMeeting>("stored");
        QTest::addColumn<QByteArray>("expected");

        // Without a summary, action_items and people are still written as empty lists, while the
        // summary and company keys are absent.
        QTest::newRow("no summary, no company") << meeting() << golden(R"(,"action_items":[],"people":[])");

        OrvoMeeting withSummary = meeting();
        withSummary.summary = summary();
        withSummary.company = recorder::OrvoCompany {QStringLiteral("acme.com"), QStringLiteral("Acme")};
        QTest::newRow("open loops absent")
            << withSummary
            << golden(
                   R"(,"company":{"key":"acme.com","name":"Acme"},)"
                   R"("summary":{"headline":"Pilot agreed","bullets":["Budget set"],"generator":"on-device AI"},)"
                   R"("action_items":[{"task":"Send the deck","owner":"Sam","due":"Friday"},{"task":"Book a call"}],)"
                   R"("people":[])");

        // An open loops list that is set but empty must come out as "open_loops":[], whereas the
        // previous row, where it was never set, has no such key. The two states have to stay
        // distinct.
        OrvoMeeting emptyLoops = meeting();
        emptyLoops.summary = summary();
        emptyLoops.summary->openLoops = QStringList();
        emptyLoops.summary->actionItems.clear();
        emptyLoops.summary->source = QStringLiteral("on-device");
        // A person's side is written even when unknown, while role and context appear only if set:
        // Dana yields just name and side, Lee yields all four keys.
        emptyLoops.summary->people = QList<OrvoSummary::Person> {
            {QStringLiteral("Dana"), std::nullopt, OrvoSummary::Person::Side::Theirs, std::nullopt},
            {QStringLiteral("Lee"), QStringLiteral("CTO"), OrvoSummary::Person::Side::Ours, QStringLiteral("signs")},
            {QStringLiteral("Kim"), std::nullopt, OrvoSummary::Person::Side::Unknown, std::nullopt},
        };
        QTest::newRow("open loops empty, a bare person")
            << emptyLoops
            << golden(
                   R"(,"summary":{"headline":"Pilot agreed","bullets":["Budget set"],"generator":"on-device",)"
                   R"("open_loops":[]},"action_items":[],)"
                   R"("people":[{"name":"Dana","side":"theirs"},)"
                   R"({"name":"Lee","role":"CTO","side":"ours","context":"signs"},{"name":"Kim","side":"unknown"}])");
    }

    // The record, and its canonical encoding: the same JSON, compact with
    // sorted keys, byte for byte what the JSON library writes.
    void payloads()
    {
        QFETCH(OrvoMeeting, stored);
        QFETCH(QByteArray, expected);
        const MeetingSyncPayload payload = MeetingSyncPayload::fromMeeting(stored);
        // The literal is parsed and dumped again, so its key order and escape style don't matter,
        // only its content. Keys can therefore be listed above in reading order.
        const Json golden = Json::parse(expected.toStdString());
        QCOMPARE(QString::fromStdString(payload.toJson().dump()), QString::fromStdString(golden.dump()));
        const auto encoded = payload.encoded();
        QVERIFY(encoded);
        QCOMPARE(QString::fromUtf8(encoded.value()), QString::fromStdString(golden.dump()));
        // Ties the hash to the encoded bytes: hashing the expected dump directly must give the
        // same digest as the payload's own method.
        QCOMPARE(payload.contentHash(),
                 std::optional<QString>(MeetingSyncPayload::hashOf(QByteArray::fromStdString(golden.dump()))));
    }

    void contentHash()
    {
        OrvoMeeting stored = meeting();
        stored.summary = summary();
        // The digest below is pinned, so any change to the fixtures, the uploaded fields or the
        // encoding alters it. Stored hashes from before such a change would no longer match
        // either.
        const std::optional<QString> hash = MeetingSyncPayload::fromMeeting(stored).contentHash();
        QVERIFY(hash);
        // The same on every run and every machine.
        QCOMPARE(*hash, QStringLiteral("6a55861f7776e2e53d5a8be1322dde765bf70df6396d271c5178ff1d2e6cfb17"));
        QCOMPARE(MeetingSyncPayload::fromMeeting(OrvoMeeting(stored)).contentHash(), hash);

        // Naming voice S1 and attaching an audio file leave the hash alone, because the payload
        // carries the voice id and neither the chosen name nor the file name.
        OrvoMeeting renamed = stored;
        renamed.speakerNames = QMap<QString, QString> {{QStringLiteral("S1"), QStringLiteral("Dana")}};
        renamed.audioFileName = QStringLiteral("x.m4a");
        QCOMPARE(MeetingSyncPayload::fromMeeting(renamed).contentHash(), hash);

        // The new emoji differs from the old one only in its second UTF-16 unit, DE01 instead of
        // DE00, and even that must change the hash.
        OrvoMeeting corrected = stored;
        corrected.lines[1].text = QStringLiteral("Hi 😁");
        QVERIFY(MeetingSyncPayload::fromMeeting(corrected).contentHash() != hash);

        OrvoMeeting resummarised = stored;
        resummarised.summary->bullets.append(QStringLiteral("Next steps"));
        QVERIFY(MeetingSyncPayload::fromMeeting(resummarised).contentHash() != hash);

        // Fields that are not uploaded do not count.
        OrvoMeeting topics = stored;
        topics.summary->topics.reset();
        QCOMPARE(MeetingSyncPayload::fromMeeting(topics).contentHash(), hash);
    }

    void unencodable_data()
    {
        QTest::addColumn<OrvoMeeting>("stored");
        // D83D is the first half of a pair, here followed by a space, so the text has no valid
        // UTF-8 form.
        OrvoMeeting surrogate = meeting();
        surrogate.lines[0].text = QStringLiteral("broken ") + QChar(0xD83D) + QStringLiteral(" text");
        QTest::newRow("half a surrogate pair") << surrogate;
        // The bad character sits in a summary bullet this time, so the check has to reach beyond
        // the transcript lines.
        OrvoMeeting lowHalf = meeting();
        lowHalf.summary = summary();
        lowHalf.summary->bullets = {QString(QChar(0xDE00))};
        QTest::newRow("a lone low surrogate") << lowHalf;
        OrvoMeeting noStart = meeting();
        noStart.startedAt = QDateTime();
        QTest::newRow("no start time") << noStart;
    }

    // Refused rather than sent with a replacement character or a random hash.
    void unencodable()
    {
        QFETCH(OrvoMeeting, stored);
        const MeetingSyncPayload payload = MeetingSyncPayload::fromMeeting(stored);
        QVERIFY(!payload.encoded());
        QVERIFY(!payload.contentHash());
    }

    void decisions_data()
    {
        QTest::addColumn<MeetingDecisionRequest>("request");
        QTest::addColumn<QByteArray>("expected");
        // Shared tail of each expected object. Since + binds tighter than <<, literal, id and
        // brace join into one QByteArray before reaching the column.
        const QByteArray id = "\"meeting_id\":\"1B4E28BA-2FA1-11D2-883F-0016D3CCA427\"";
        QTest::newRow("accept") << MeetingDecisionRequest::commitment(kMeetingId, QStringLiteral("Send the deck"),
                                                                      OrvoCommitmentVerdict::Accept)
                                << R"({"subject":"commitment","ref":"Send the deck","verdict":"accept",)" + id + '}';
        QTest::newRow("undo") << MeetingDecisionRequest::commitment(kMeetingId, QStringLiteral("Send the deck"),
                                                                    OrvoCommitmentVerdict::Undo)
                              << R"({"subject":"commitment","ref":"Send the deck","verdict":"undo",)" + id + '}';
        QTest::newRow("complete") << MeetingDecisionRequest::commitment(kMeetingId, QStringLiteral("x"),
                                                                        OrvoCommitmentVerdict::Complete)
                                  << R"({"subject":"commitment","ref":"x","verdict":"complete",)" + id + '}';
        QTest::newRow("dismiss") << MeetingDecisionRequest::commitment(kMeetingId, QStringLiteral("x"),
                                                                       OrvoCommitmentVerdict::Dismiss)
                                 << R"({"subject":"commitment","ref":"x","verdict":"dismiss",)" + id + '}';
        // The name is trimmed at both ends but keeps its inner space, and goes out as "value" with
        // the verdict "correct".
        QTest::newRow("person corrected")
            << MeetingDecisionRequest::person(kMeetingId, QStringLiteral("S2"), QStringLiteral("  Dana Smith \n"))
            << R"({"subject":"person","ref":"S2","verdict":"correct","value":"Dana Smith",)" + id + '}';
        // A name of only spaces is empty once trimmed, so it becomes an "undo" with no value key.
        QTest::newRow("person cleared") << MeetingDecisionRequest::person(kMeetingId, QStringLiteral("S2"),
                                                                          QStringLiteral("   "))
                                        << R"({"subject":"person","ref":"S2","verdict":"undo",)" + id + '}';
    }

    void decisions()
    {
        QFETCH(MeetingDecisionRequest, request);
        QFETCH(QByteArray, expected);
        QCOMPARE(QString::fromStdString(request.toJson().dump()),
                 QString::fromStdString(Json::parse(expected.toStdString()).dump()));
        // The queue file's form reads back.
        QCOMPARE(MeetingDecisionRequest::fromJson(request.toJson()), request);
        // Commitments and people share one endpoint; the subject field in the body tells them
        // apart.
        const APIEndpoint endpoint = meetingDecisionEndpoint(request);
        QCOMPARE(endpoint.path(), QStringLiteral("api/meetings/decisions/"));
        QCOMPARE(endpoint.methodName(), QByteArray("POST"));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QStringList>("ids"); // "id=status"
        QTest::addColumn<int>("dropped");
        QTest::newRow("empty results") << QByteArray(R"({"results":[]})") << true << QStringList() << 0;
        QTest::newRow("extra keys") << QByteArray(
            R"({"results":[{"id":"A","server_id":7,"status":"created","note":"x"}],"took_ms":3})")
                                    << true << QStringList {QStringLiteral("A=created")} << 0;
        // Entries are judged one by one: A lacks a status and 7 is not an object, so two are
        // dropped while B survives.
        QTest::newRow("a result without status")
            << QByteArray(R"({"results":[{"id":"A"},{"id":"B","status":"updated"},7]})") << true
            << QStringList {QStringLiteral("B=updated")} << 2;
        // A server_id of the wrong type doesn't cost the entry, unlike a missing status.
        QTest::newRow("a server id that is no integer")
            << QByteArray(R"({"results":[{"id":"A","server_id":"7","status":"ok"}]})") << true
            << QStringList {QStringLiteral("A=ok")} << 0;
        // From here on the body itself has the wrong shape, so decoding fails as a whole instead
        // of giving an empty result.
        QTest::newRow("no results") << QByteArray(R"({"ok":true})") << false << QStringList() << 0;
        QTest::newRow("results not a list") << QByteArray(R"({"results":{}})") << false << QStringList() << 0;
        QTest::newRow("a list") << QByteArray(R"([])") << false << QStringList() << 0;
    }

    void replies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(QStringList, ids);
        QFETCH(int, dropped);
        const auto reply = NetworkClient::decode<MeetingSyncBatchResponse>(body);
        QCOMPARE(bool(reply), decodes);
        // Failed rows stop here, so their ids and dropped columns are placeholders that are never
        // compared.
        if (!reply) {
            QCOMPARE(reply.error().kind(), APIError::Kind::DecodingError);
            return;
        }
        QStringList read;
        for (const MeetingSyncResult &result : reply.value().results)
            read << result.id + u'=' + result.status;
        QCOMPARE(read, ids);
        // QCOMPARE needs both sides to have the same type, hence the cast of the int column.
        QCOMPARE(reply.value().dropped, qint64(dropped));
    }

    void resultStatuses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("accepted");
        // The capitalised "Created" is included to show that letter case doesn't decide the
        // outcome.
        for (const char *stored : {"ok", "created", "updated", "synced", "unchanged", "accepted", "Created"})
            QTest::newRow(stored) << QString::fromLatin1(stored) << true;
        for (const char *refused : {"rejected", "error", "failed", "invalid", ""})
            QTest::newRow(refused[0] ? refused : "empty") << QString::fromLatin1(refused) << false;
    }

    void resultStatuses()
    {
        QFETCH(QString, status);
        QFETCH(bool, accepted);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((MeetingSyncResult {QStringLiteral("A"), std::nullopt, status}.accepted()), accepted);
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(MeetingSyncWireTest)
#include "tst_meetingsyncwire.moc"
