#include "core/Clock.h"
#include "core/JsonRecord.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoMeeting.h"

#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::recorder;

namespace {

QDateTime utc(const char *text)
{
    return *parseMeetingDate(QString::fromLatin1(text));
}

TranscriptLine line(const QString &text, TranscriptLine::Speaker speaker = TranscriptLine::Speaker::Me)
{
    return TranscriptLine::make(speaker, text, utc("2025-03-01T10:00:05.000Z"));
}

OrvoMeeting meeting(const QString &source = QStringLiteral("Zoom"), std::optional<OrvoSummary> summary = {})
{
    return OrvoMeeting::make(QUuid::createUuid(), utc("2025-03-01T10:00:00.000Z"), utc("2025-03-01T10:30:00.000Z"),
                             1800, source, {line(QStringLiteral("Hello there"))}, std::move(summary));
}

OrvoSummary summary(const QString &source, const QString &headline, const QStringList &bullets,
                    const QList<OrvoSummary::ActionItem> &items = {})
{
    return OrvoSummary {headline, bullets, items, std::nullopt, source, std::nullopt, std::nullopt, std::nullopt};
}

QStringList keys(const Json &object)
{
    QStringList list;
    for (auto it = object.begin(); it != object.end(); ++it)
        list.append(QString::fromStdString(it.key()));
    return list;
}

Json minimalMeetingJson()
{
    return Json::parse(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","startedAt":"2025-03-01T10:00:00.000Z",
        "endedAt":"2025-03-01T10:30:00.000Z","durationSeconds":1800,"source":"Zoom","lines":[]})");
}

} // namespace

class TestRecordedMeeting : public QObject
{
    Q_OBJECT

private slots:
    void lineJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        const QByteArray base = R"("id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","text":"hi")";
        QTest::newRow("You") << R"({"speaker":"You","at":"2025-03-01T10:00:00.000Z",)" + base + "}" << true;
        QTest::newRow("Them with window") << R"({"speaker":"Them","at":"2025-03-01T10:00:00.000Z","startMs":10,
            "endMs":900,"speakerId":"S1",)"
                + base + "}" << true;
        QTest::newRow("null optionals") << R"({"speaker":"Them","at":"2025-03-01T10:00:00.000Z","startMs":null,
            "speakerId":null,)"
                + base + "}" << true;
        QTest::newRow("speaker case") << R"({"speaker":"you","at":"2025-03-01T10:00:00.000Z",)" + base + "}" << false;
        QTest::newRow("whole seconds") << R"({"speaker":"You","at":"2025-03-01T10:00:00Z",)" + base + "}" << false;
        QTest::newRow("missing text") << QByteArray(R"({"speaker":"You","at":"2025-03-01T10:00:00.000Z",
            "id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"})")
                                      << false;
        QTest::newRow("wrong optional type")
            << R"({"speaker":"You","at":"2025-03-01T10:00:00.000Z","startMs":"1",)" + base + "}" << false;
    }
    void lineJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        try {
            const TranscriptLine decoded = TranscriptLine::fromJson(Json::parse(json.toStdString()));
            QVERIFY(decodes);
            QCOMPARE(TranscriptLine::fromJson(decoded.toJson()), decoded);
        } catch (const wire::DecodeError &) {
            QVERIFY(!decodes);
        }
    }

    void lineKeysAndIdentity()
    {
        const TranscriptLine plain = line(QStringLiteral("hi"));
        QCOMPARE(keys(plain.toJson()), QStringList({"at", "id", "speaker", "text"}));
        QCOMPARE(QString::fromStdString(plain.toJson()["id"].get<std::string>()), uuidText(plain.id));
        QCOMPARE(uuidText(plain.id), uuidText(plain.id).toUpper());
        TranscriptLine named = plain;
        named.speakerId = QStringLiteral("S1");
        QVERIFY(named != plain);
        QVERIFY(line(QStringLiteral("hi")).id != plain.id);
        try {
            TranscriptLine::fromJson(Json::parse(
                R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","speaker":"You","text":"x","at":"2025-03-01T10:00:00Z"})"));
            QFAIL("a whole-second date decoded");
        } catch (const wire::DecodeError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("bad date: 2025-03-01T10:00:00Z"));
        }
    }

    void meetingDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized"); // empty: does not parse
        QTest::newRow("milliseconds") << "2025-03-01T10:00:00.123Z"
                                      << "2025-03-01T10:00:00.123Z";
        QTest::newRow("zero fraction") << "2025-03-01T10:00:00.000Z"
                                       << "2025-03-01T10:00:00.000Z";
        QTest::newRow("microseconds") << "2025-03-01T10:00:00.123456Z"
                                      << "2025-03-01T10:00:00.123Z";
        QTest::newRow("offset") << "2025-03-01T11:00:00.5+01:00"
                                << "2025-03-01T10:00:00.500Z";
        QTest::newRow("whole seconds") << "2025-03-01T10:00:00Z"
                                       << "";
        QTest::newRow("no zone") << "2025-03-01T10:00:00.000"
                                 << "";
        QTest::newRow("bad day") << "2025-02-30T10:00:00.000Z"
                                 << "";
    }
    void meetingDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        const auto date = parseMeetingDate(text);
        QCOMPARE(date.has_value(), !normalized.isEmpty());
        if (date)
            QCOMPARE(meetingDateText(*date), normalized);
    }

    void subMillisecondRoundTrip()
    {
        using namespace std::chrono;
        const auto start = system_clock::time_point(microseconds(1'740'823'200'123'456LL));
        const OrvoMeeting built
            = OrvoMeeting::make(QUuid::createUuid(), normalizeMeetingDate(start), normalizeMeetingDate(start + 90s), 90,
                                QStringLiteral("Zoom"), {line(QStringLiteral("hi"))});
        QCOMPARE(meetingDateText(built.startedAt), QStringLiteral("2025-03-01T10:00:00.123Z"));
        QCOMPARE(OrvoMeeting::fromJson(Json::parse(built.toFileBytes().toStdString())), built);
    }

    void meetingFile_data()
    {
        QTest::addColumn<QByteArray>("patch"); // merged into a minimal meeting
        QTest::addColumn<bool>("isMeeting");
        QTest::addColumn<qint64>("dropped");
        QTest::newRow("minimal") << QByteArray("{}") << true << qint64(0);
        QTest::newRow("null summary") << QByteArray(R"({"summary":null})") << true << qint64(0);
        QTest::newRow("zero fraction start")
            << QByteArray(R"({"startedAt":"2025-03-01T10:00:00.000Z"})") << true << qint64(0);
        QTest::newRow("whole-second start")
            << QByteArray(R"({"startedAt":"2025-03-01T10:00:00Z"})") << false << qint64(0);
        QTest::newRow("no lines") << QByteArray(R"({"lines":null})") << false << qint64(0);
        QTest::newRow("bad line kept out") << QByteArray(R"({"lines":[{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427",
            "speaker":"You","text":"ok","at":"2025-03-01T10:00:00.000Z"},{"speaker":"Nobody"}]})")
                                           << true << qint64(1);
        QTest::newRow("bad person and action item") << QByteArray(R"({"summary":{"headline":"h","bullets":["b"],
            "source":"on-device","actionItems":["Call the vendor",{"owner":"Sam"}],
            "people":[{"name":"Ana","side":"them"},{"name":"Bo","side":"theirs"}]}})")
                                                    << true << qint64(2);
        QTest::newRow("bad topic") << QByteArray(R"({"summary":{"headline":"h","bullets":[],"actionItems":[],
            "source":"x","topics":[{"title":"t","offset":"1","endOffset":2}]}})")
                                   << true << qint64(1);
        QTest::newRow("summary without headline") << QByteArray(R"({"summary":{"bullets":[],"actionItems":[],
            "source":"x"}})") << true << qint64(1);
        QTest::newRow("not an object") << QByteArray("[]") << false << qint64(0);
    }
    void meetingFile()
    {
        QFETCH(QByteArray, patch);
        QFETCH(bool, isMeeting);
        QFETCH(qint64, dropped);
        const Json patchJson = Json::parse(patch.toStdString());
        Json json = patchJson.is_object() ? minimalMeetingJson() : patchJson;
        if (patchJson.is_object())
            json.merge_patch(patchJson);
        if (patch.contains("\"lines\":null"))
            json.erase("lines");
        try {
            const OrvoMeeting::Decoded decoded = OrvoMeeting::decode(json);
            QVERIFY(isMeeting);
            QCOMPARE(decoded.dropped, dropped);
            QCOMPARE(OrvoMeeting::fromJson(decoded.meeting.toJson()), decoded.meeting);
        } catch (const wire::DecodeError &) {
            QVERIFY(!isMeeting);
        }
    }

    void meetingKeys()
    {
        const OrvoMeeting plain = OrvoMeeting::fromJson(minimalMeetingJson());
        QCOMPARE(keys(plain.toJson()),
                 QStringList({"durationSeconds", "endedAt", "id", "lines", "source", "startedAt"}));
        QVERIFY(plain.toFileBytes().contains("\n  \"endedAt\": \"2025-03-01T10:30:00.000Z\""));
        QVERIFY(plain.toFileBytes().contains("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    }

    void summaryRecord()
    {
        const OrvoSummary decoded = OrvoSummary::fromJson(Json::parse(R"({"headline":"h","bullets":[],"source":"x",
            "actionItems":["Call the vendor",{"task":"Sam: call the vendor","owner":"Sam","due":"tbd"}]})"));
        QCOMPARE(
            decoded.actionItems,
            QList<OrvoSummary::ActionItem>({{QStringLiteral("Call the vendor"), std::nullopt, std::nullopt},
                                            {QStringLiteral("call the vendor"), QStringLiteral("Sam"), std::nullopt}}));
        QVERIFY(!decoded.openLoops && !decoded.topics && !decoded.people && !decoded.systems);
        QCOMPARE(keys(decoded.toJson()), QStringList({"actionItems", "bullets", "headline", "source"}));
        OrvoSummary withPeople = decoded;
        withPeople.people = QList<OrvoSummary::Person>();
        QVERIFY(withPeople != decoded);
        QVERIFY(summary(QStringLiteral("on-device AI (partial)"), {}, {}).isModelSummary());
        QVERIFY(!summary(QStringLiteral("on-device"), {}, {}).isModelSummary());
        QCOMPARE((OrvoSummary::Topic {QStringLiteral("Pricing"), 75, 90}).identity(), QStringLiteral("75.0-Pricing"));
    }

    void actionItems_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("owner"); // "<none>": absent
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("display");
        QTest::newRow("plain") << "Send pricing"
                               << "<none>"
                               << ""
                               << "Send pricing";
        QTest::newRow("owner and due") << "Send pricing"
                                       << "Ana"
                                       << "Monday"
                                       << "Ana: Send pricing (due Monday)";
        QTest::newRow("owner prefix") << "sam: send the deck"
                                      << "Sam"
                                      << "<none>"
                                      << "Sam: send the deck";
        QTest::newRow("owner dash") << "Sam - book the room"
                                    << "Sam"
                                    << "TBD."
                                    << "Sam: book the room";
        QTest::newRow("other name") << "Samuel: call"
                                    << "Sam"
                                    << "<none>"
                                    << "Sam: Samuel: call";
        QTest::newRow("placeholder owner") << "call"
                                           << "unknown."
                                           << "n/a"
                                           << "call";
        QTest::newRow("empty owner") << "call"
                                     << ""
                                     << "-"
                                     << "call";
        QTest::newRow("em dash owner") << "call"
                                       << "\u2014"
                                       << "?"
                                       << "call";
        QTest::newRow("dotted owner") << "call"
                                      << " Sam. "
                                      << "<none>"
                                      << "Sam.: call";
    }
    void actionItems()
    {
        QFETCH(QString, task);
        QFETCH(QString, owner);
        QFETCH(QString, due);
        QFETCH(QString, display);
        const auto optional = [](const QString &text) {
            return text == u"<none>" ? std::nullopt : std::optional<QString>(text);
        };
        QCOMPARE(OrvoSummary::ActionItem::make(task, optional(owner), optional(due)).displayText(), display);
    }

    void namesMatch_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("match");
        QTest::newRow("equal ignoring case") << " Ana Lopez "
                                             << "ana lopez" << true;
        QTest::newRow("first name of full name") << "Ana"
                                                 << "Ana Lopez" << true;
        QTest::newRow("full name of first name") << "Ana  Lopez"
                                                 << "ana" << true;
        QTest::newRow("other first word") << "Lopez"
                                          << "Ana Lopez" << false;
        QTest::newRow("same length differs") << "Ana Lopez"
                                             << "Ana Perez" << false;
        QTest::newRow("empty") << ""
                               << "Ana" << false;
        QTest::newRow("blank both") << " "
                                    << " " << false;
        QTest::newRow("prefix of word") << "An"
                                        << "Ana Lopez" << false;
    }
    void namesMatch()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, match);
        QCOMPARE(recorder::namesMatch(first, second), match);
    }

    void displayTitle_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QStringList>("bullets");
        QTest::addColumn<QString>("title");
        const QString ai = QStringLiteral("on-device AI (partial)");
        QTest::newRow("model headline") << ai << "Renewal plan." << QStringList {"x"} << "Renewal plan";
        QTest::newRow("generic headline, labelled bullet")
            << ai << "Meeting summary." << QStringList {"Pricing: they want a discount"} << "they want a discount";
        QTest::newRow("lone colon") << ai << "call" << QStringList {":"} << ":";
        QTest::newRow("label before empty after") << ai << "notes" << QStringList {"Pricing:"} << "Pricing";
        QTest::newRow("extractive skips headline") << "on-device"
                                                   << "Renewal" << QStringList {"\tFirst point "} << "First point";
        QTest::newRow("no bullets") << "on-device"
                                    << "Renewal" << QStringList {} << "Zoom";
        QTest::newRow("long one word") << ai << QString(100, u'a') << QStringList {} << QString(57, u'a') + u'\u2026';
        QTest::newRow("long words") << ai << QStringLiteral("word ").repeated(20) << QStringList {}
                                    << QStringLiteral("word ").repeated(11).trimmed() + u'\u2026';
        // Graphemes, not code units: 60 flags fit.
        QTest::newRow("graphemes") << ai << QStringLiteral("\U0001F1E9\U0001F1EA").repeated(60) << QStringList {}
                                   << QStringLiteral("\U0001F1E9\U0001F1EA").repeated(60);
    }
    void displayTitle()
    {
        QFETCH(QString, source);
        QFETCH(QString, headline);
        QFETCH(QStringList, bullets);
        QFETCH(QString, title);
        QCOMPARE(meeting(QStringLiteral("Zoom"), summary(source, headline, bullets)).displayTitle(), title);
        QCOMPARE(meeting().displayTitle(), QStringLiteral("Zoom"));
    }

    void durationText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0s";
        QTest::newRow("59") << qint64(59) << "59s";
        QTest::newRow("60") << qint64(60) << "1m 00s";
        QTest::newRow("65") << qint64(65) << "1m 05s";
        QTest::newRow("3599") << qint64(3599) << "59m 59s";
        QTest::newRow("3600") << qint64(3600) << "60m 00s";
        QTest::newRow("7500") << qint64(7500) << "125m 00s";
    }
    void durationText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        OrvoMeeting record = meeting();
        record.durationSeconds = seconds;
        QCOMPARE(record.durationText(), text);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("match");
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("source") << "zoo" << true;
        QTest::newRow("bullet") << "PRICING" << true;
        QTest::newRow("due") << "DUE" << true;
        QTest::newRow("owner") << "ana: send" << true;
        QTest::newRow("line") << "hello" << true;
        QTest::newRow("headline not searched") << "renewal" << false;
    }
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(bool, match);
        const OrvoMeeting record
            = meeting(QStringLiteral("Zoom"),
                      summary(QStringLiteral("on-device AI"), QStringLiteral("Renewal"), {QStringLiteral("Pricing")},
                              {OrvoSummary::ActionItem::make(QStringLiteral("Send"), QStringLiteral("Ana"),
                                                             QStringLiteral("Friday"))}));
        QCOMPARE(record.matches(query), match);
    }

    void buckets_data()
    {
        QTest::addColumn<QDateTime>("startedAt");
        QTest::addColumn<int>("bucket");
        const QTimeZone berlin("Europe/Berlin");
        const QDate today(2025, 1, 6);
        const auto at = [&](int daysAgo, int h, int m) {
            return QDateTime(today.addDays(-daysAgo), QTime(h, m), berlin);
        };
        QTest::newRow("00:10 today") << at(0, 0, 10) << int(OrvoMeeting::Bucket::Today);
        QTest::newRow("tomorrow") << at(-1, 9, 0) << int(OrvoMeeting::Bucket::Today);
        QTest::newRow("23:50 yesterday") << at(1, 23, 50) << int(OrvoMeeting::Bucket::Yesterday);
        QTest::newRow("23:50 two days ago") << at(2, 23, 50) << int(OrvoMeeting::Bucket::ThisWeek);
        QTest::newRow("six days") << at(6, 8, 0) << int(OrvoMeeting::Bucket::ThisWeek);
        QTest::newRow("seven days") << at(7, 8, 0) << int(OrvoMeeting::Bucket::ThisMonth);
        QTest::newRow("29 days") << at(29, 8, 0) << int(OrvoMeeting::Bucket::ThisMonth);
        QTest::newRow("30 days") << at(30, 8, 0) << int(OrvoMeeting::Bucket::Earlier);
        QTest::newRow("no date") << QDateTime() << int(OrvoMeeting::Bucket::Undated);
    }
    void buckets()
    {
        QFETCH(QDateTime, startedAt);
        QFETCH(int, bucket);
        // 09:00 in Berlin on the manual clock's day.
        ManualClock clock(QDateTime(QDate(2025, 1, 6), QTime(8, 0), QTimeZone::utc()));
        const auto date = startedAt.isValid() ? std::optional(startedAt) : std::nullopt;
        QCOMPARE(int(OrvoMeeting::bucketFor(date, clock.now())), bucket);
        const auto value = OrvoMeeting::Bucket(bucket);
        QCOMPARE(OrvoMeeting::bucketFromTitle(OrvoMeeting::bucketTitle(value)), std::optional(value));
        QCOMPARE(OrvoMeeting::bucketFromTitle(OrvoMeeting::bucketTitle(value).toUpper()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRecordedMeeting)
#include "tst_recordedmeeting.moc"
