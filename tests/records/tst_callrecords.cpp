/*
 * Checks how replies about calls decode: pages of calls, transcript pages, insights, guidance and
 * participants. The page tests share one rule, that a malformed element is dropped and counted
 * while the good ones are kept, and a page fails only when its outer shape is wrong. Table-driven
 * tests feed either a fixture or inline JSON through the small helpers at the top, which also
 * build a minimal call for the score and duration tests. Those two values are derived from raw
 * members on request, so their tests go from JSON through the record to the accessor. Encoding is
 * checked by decoding the result again or by comparing it with the input.
 */
#include "Fixtures.h"
#include "records/CallList.h"

#include <QStringList>

using namespace ph::records;
using ph::Json;
using ph::test::fixture;

namespace {

// A fixture file name, or the JSON text itself.
Json body(const QString &source)
{
    // The ending alone decides, so inline JSON given to this helper must not end in ".json".
    if (source.endsWith(u".json"))
        return fixture(qPrintable(source));
    return Json::parse(source.toStdString());
}

QString ids(const QList<CallListItem> &calls)
{
    // Joining the ids keeps their order in the comparison, and an empty list gives empty text,
    // which is what the rows without any kept call expect.
    QStringList text;
    for (const CallListItem &call : calls)
        text.append(QString::number(call.id));
    return text.join(u',');
}

CallListItem call(const Json &members)
{
    // Works on a copy and sets the id itself, because a call without an id does not decode. Tests
    // then name only the members they are about; an id they pass is overwritten.
    Json object = members;
    object["id"] = 1;
    return CallListItem::fromJson(object);
}

} // namespace

class TestCallRecords : public QObject
{
    Q_OBJECT

private slots:
    void callPages_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("ids"); // "error": the page does not decode
        // Counts the elements that were received but could not be read as calls.
        QTest::addColumn<int>("dropped");
        QTest::newRow("bare list") << "calls_bare_list.json"
                                   << "101,102" << 0;
        // When both keys hold lists, only data is read; the two are not merged.
        QTest::newRow("data wins over results") << "calls_data_and_results.json"
                                                << "1,2" << 0;
        QTest::newRow("null data, results") << "calls_results_only.json"
                                            << "3,4,5" << 0;
        QTest::newRow("malformed elements") << "calls_malformed_elements.json"
                                            << "7,12" << 5;
        // A page whose only element is bad still decodes: it has no calls and a dropped count of
        // 1, which differs from a page that arrived empty.
        QTest::newRow("data with a bad call only") << R"({"data":[{"call_title":"x"}]})"
                                                   << "" << 1;
        QTest::newRow("bare list with a bad call") << R"([{"id":1},{"title":"no id"}])"
                                                   << "1" << 1;
        // A data member that is no list is passed over, not treated as an error, and the calls
        // come from results.
        QTest::newRow("data not a list") << R"({"data":{"id":1},"results":[{"id":4}]})"
                                         << "4" << 0;
        QTest::newRow("neither list") << "{}"
                                      << "" << 0;
        // Nothing is left to fall back on here, so a results member of the wrong type fails the
        // page. Having neither key, as in the row above, is just an empty page.
        QTest::newRow("results not a list") << R"({"results":{"id":1}})"
                                            << "error" << 0;
        QTest::newRow("text body") << R"("calls")"
                                   << "error" << 0;
    }

    void callPages()
    {
        QFETCH(QString, source);
        QFETCH(QString, ids);
        QFETCH(int, dropped);
        const auto page = decode<PaginatedCallResponse>(body(source));
        // A row expecting "error" must fail to decode and all others must succeed; after that
        // check there is nothing further to compare on a failed page.
        QCOMPARE(page.ok(), ids != u"error");
        if (!page)
            return;
        // The leading :: is needed because QFETCH declared a local variable named ids, which hides
        // the helper function.
        QCOMPARE(::ids(page->calls), ids);
        QCOMPARE(page->droppedCount, qint64(dropped));
        // Received means kept plus dropped: the malformed fixture keeps 2 and drops 5, so it
        // counts 7.
        QCOMPARE(page->receivedCount(), page->calls.size() + dropped);
    }

    void callFields()
    {
        const auto page = PaginatedCallResponse::fromJson(fixture("calls_bare_list.json"));
        const CallListItem &first = page.calls.at(0);
        QCOMPARE(first.duration(), std::chrono::minutes(31));
        QCOMPARE(first.callScore(), 75.0);
        QVERIFY(isPreparationReady(parseCallPreparationStatus(*first.callPreparationStatus)));
        QCOMPARE(first.callOpener->opener->first(), QStringLiteral("Thanks for making time."));
        QCOMPARE(repParticipantIds(*first.callParticipants), QList<qint64> {2});

        const CallListItem &second = page.calls.at(1);
        // Absent and empty stay apart: this call has no title and no objectives, both nullopt, but
        // it does have a list of pain points that happens to be empty.
        QCOMPARE(second.callTitle, std::nullopt);
        QCOMPARE(second.callScore(), 82.0);
        QCOMPARE(second.prospectPainPoints, QStringList());
        QCOMPARE(second.callObjectives, std::nullopt);
        QCOMPARE(second.duration(), std::nullopt);
    }

    // Scores up to 10 are read as being out of ten and multiplied by 10, and larger ones are taken
    // as they are. So 7.5 gives 75 and 10 gives 100, but 10.5 stays 10.5.
    void callScore_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<double>("score"); // negative infinity: no score
        // Zero and negative numbers are possible results, so a value outside the finite range has
        // to mark the rows without a score.
        const double none = -qInf();
        QTest::newRow("7") << QByteArray("7") << 70.0;
        QTest::newRow("7.5") << QByteArray("7.5") << 75.0;
        QTest::newRow("10") << QByteArray("10") << 100.0;
        QTest::newRow("10.5") << QByteArray("10.5") << 10.5;
        QTest::newRow("85") << QByteArray("85") << 85.0;
        QTest::newRow("0") << QByteArray("0") << 0.0;
        // There is no lower limit: a negative number is below 10 too and gets the same factor.
        QTest::newRow("-2") << QByteArray("-2") << -20.0;
        // A number sent as text counts as well, provided the whole text is the number. A percent
        // sign, a leading space or empty text gives no score.
        QTest::newRow("text") << QByteArray(R"("8.2")") << 82.0;
        QTest::newRow("text with sign") << QByteArray(R"("+8")") << 80.0;
        QTest::newRow("percent") << QByteArray(R"("8%")") << none;
        QTest::newRow("leading space") << QByteArray(R"(" 8")") << none;
        QTest::newRow("empty text") << QByteArray(R"("")") << none;
        QTest::newRow("boolean") << QByteArray("true") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("list") << QByteArray("[8]") << none;
    }

    void callScore()
    {
        QFETCH(QByteArray, raw);
        QFETCH(double, score);
        // The raw text is parsed as JSON first, so a row picks the type too: 7 is a number, while
        // quoted "8.2" is a string. An unreadable score still leaves a valid call.
        const auto actual = call({{"call_score", Json::parse(raw.toStdString())}}).callScore();
        QCOMPARE(actual.has_value(), score != -qInf());
        if (actual)
            QCOMPARE(*actual, score);
    }

    void duration_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end"); // empty: no end
        QTest::addColumn<int>("minutes"); // -1: none
        // From 0.5 s to 90.5 s is 90 seconds, which gives 1 because only whole minutes count. The
        // two times write their fractions with different numbers of digits, and both must be read.
        QTest::newRow("90 s, mixed fractions") << "2025-03-04T15:00:00.500Z"
                                               << "2025-03-04T15:01:30.5Z" << 1;
        QTest::newRow("59 s") << "2025-03-04T15:00:00Z"
                              << "2025-03-04T15:00:59Z" << 0;
        // 15:00 at +01:00 is 14:00 UTC, so an end at 14:45 UTC gives 45 minutes. Comparing the
        // clock times alone would put the end first.
        QTest::newRow("across zones") << "2025-03-04T15:00:00+01:00"
                                      << "2025-03-04T14:45:00Z" << 45;
        // An end before the start gives a duration of zero, not a negative one and not a missing
        // one.
        QTest::newRow("end first") << "2025-03-04T15:00:00Z"
                                   << "2025-03-04T14:00:00Z" << 0;
        QTest::newRow("no end") << "2025-03-04T15:00:00Z"
                                << "" << -1;
        // Without a zone the end cannot be placed in time, so there is no duration, the same as
        // with no end at all.
        QTest::newRow("end without zone") << "2025-03-04T15:00:00Z"
                                          << "2025-03-04T15:30:00" << -1;
    }

    void duration()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, minutes);
        Json members {{"started_at", start.toStdString()}};
        // The key is left out altogether when the row has no end, so that case tests an absent
        // member and not an empty text.
        if (!end.isEmpty())
            members["ended_at"] = end.toStdString();
        const auto actual = call(members).duration();
        QCOMPARE(actual.has_value(), minutes >= 0);
        if (actual)
            QCOMPARE(actual->count(), minutes);
    }

    void pagesEncodeAsBareLists()
    {
        const auto page = PaginatedCallResponse::fromJson(fixture("calls_bare_list.json"));
        const Json encoded = page.toJson();
        QVERIFY(encoded.is_array());
        QVERIFY(!encoded.at(1).contains("call_title")); // absent stays absent, never null
        PH_COMPARE_JSON(PaginatedCallResponse::fromJson(encoded).toJson(), encoded);
        // A score that is an object can be neither number nor text. The call still decodes, and
        // the value it could not keep is written back as null.
        PH_COMPARE_JSON(call({{"call_score", {{"value", 3}}}}).toJson()["call_score"], Json(nullptr));
    }

    void transcriptPageKeepsGoodLines()
    {
        const auto page = CallTranscriptResponse::fromJson(fixture("transcript_page_bad_line.json"));
        QCOMPARE(page.size, 0); // a counter of the wrong type reads 0
        // The count agrees with what arrived, 2 good lines and 1 dropped, not with the kept lines
        // alone.
        QCOMPARE(page.count, 3);
        QCOMPARE(page.data.size(), 2);
        QCOMPARE(page.droppedCount, 1);
        QCOMPARE(page.data.at(0).callParticipantId, 2);
        QCOMPARE(page.data.at(1).message, QStringLiteral("Happy to."));
        QCOMPARE(page.data.at(1).callParticipantId, std::nullopt);
        QVERIFY(!page.mayHaveMorePages());

        const auto empty = CallTranscriptResponse::fromJson(Json::parse(R"({"data":[]})"));
        QCOMPARE(empty.size, 0);
        QVERIFY(empty.data.isEmpty());
        QVERIFY(!empty.mayHaveMorePages());
        // Unlike a page of calls, a transcript page must be an object; a bare list is refused.
        QVERIFY(!decode<CallTranscriptResponse>(Json::array()));

        Json full {{"data", Json::array()}};
        for (int i = 0; i < CallTranscriptResponse::pageSize; ++i)
            full["data"].push_back(i == 7 ? Json {{"id", i}} : Json {{"id", i}, {"message", "line"}});
        const auto fullPage = CallTranscriptResponse::fromJson(full);
        QCOMPARE(fullPage.data.size(), 49);
        QVERIFY(fullPage.mayHaveMorePages()); // the dropped line still counts towards the page
    }

    void insightsHaveStableIdentities()
    {
        // Three leniencies in one reply: a call_id sent as text reads as nullopt, the champion
        // entry is kept without a strength, and the metrics entry is dropped because it has no
        // summary.
        const Json reply = Json::parse(R"({"call_id":"12","responses":[
            {"term":"timeline","summary":"Q3 launch","strength":"Strong ","guided_till_transcript_id":40},
            {"term":"champion","summary":"Ana backs it"},
            {"term":"metrics"}]})");
        const auto first = CallInsightsResponse::fromJson(reply);
        // The same reply is decoded twice so that an id made up anew on each decode would show as
        // a difference.
        const auto second = CallInsightsResponse::fromJson(reply);
        QCOMPARE(first.callId, std::nullopt);
        QCOMPARE(first.responses.size(), 2);
        QCOMPARE(first.droppedCount, 1);
        QCOMPARE(first.responses.at(0).id(), second.responses.at(0).id());
        QVERIFY(first.responses.at(0).id() != first.responses.at(1).id());
    }

    // The identity is the transcript id, a hyphen and the guidance type. The message takes no part
    // in it, and missing members count as 0 and empty text, which gives "0-".
    void guidanceIdentity_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("id");
        QTest::newRow("id and type") << QByteArray(R"({"guided_till_transcript_id":12,"guidance_type":"pace"})")
                                     << "12-pace";
        QTest::newRow("with message") << QByteArray(
            R"({"guided_till_transcript_id":12,"guidance_type":"pace","message":"Slow down"})")
                                      << "12-pace";
        QTest::newRow("neither") << QByteArray(R"({"message":"Ask about budget"})") << "0-";
    }

    void guidanceIdentity()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, id);
        // The inner braces hold two objects, so they become a JSON list: the row's item and one
        // whose type is a number. The second is there only to be dropped.
        const Json reply {{"count", 1}, {"data", {Json::parse(item.toStdString()), {{"guidance_type", 3}}}}};
        const auto guidance = CallGuidanceResponse::fromJson(reply);
        QCOMPARE(guidance.data.size(), 1);
        QCOMPARE(guidance.droppedCount, 1); // a type of the wrong kind fails that item only
        QCOMPARE(guidance.data.at(0).id(), id);
    }

    void participantsEncodePresentMembersOnly()
    {
        const CallParticipantInfo bare {5, std::nullopt, std::nullopt};
        PH_COMPARE_JSON(bare.toJson(), Json::parse(R"({"id":5})"));
        const Json full
            = Json::parse(R"({"id":5,"call_id":9,"contact":{"id":3,"name":"Ana","contact_type":"prospect"}})");
        PH_COMPARE_JSON(CallParticipantInfo::fromJson(full).toJson(), full);
        // A participant needs its id, and a contact that is present must itself decode: the number
        // in its name fails the whole participant.
        QVERIFY(!decode<CallParticipantInfo>(Json::parse(R"({"call_id":9})")));
        QVERIFY(!decode<CallParticipantInfo>(Json::parse(R"({"id":5,"contact":{"name":7}})")));
        // With no rep among the participants, the first one's id stands in, so the only
        // participant here, a prospect, is returned.
        QCOMPARE(repParticipantIds({CallParticipantInfo::fromJson(full)}), QList<qint64> {5}); // no rep: the first
    }
};

QTEST_GUILESS_MAIN(TestCallRecords)
#include "tst_callrecords.moc"
