// The knowledge-file records: the forgiving file, the page that keeps its
// good files and counts the others, the create reply, the request bodies and
// the file's display date.

#include "Fixtures.h"
#include "records/Knowledge.h"

#include <QStringList>

using namespace ph::records;
using ph::Json;

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

QString uuids(const QList<KnowledgeItem> &items)
{
    QStringList text;
    for (const KnowledgeItem &item : items)
        text.append(item.knowledgeUuid);
    return text.join(u',');
}

} // namespace

class TestKnowledgeRecords : public QObject
{
    Q_OBJECT

private slots:
    // Only the uuid is required; every other member falls back to its default.
    void file_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QStringList>("fileName");
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QVariant>("type"); // invalid: absent

        QTest::newRow("whole") << QByteArray(R"({"knowledge_uuid":"k1","knowledge_type":"ask_ai",
            "file_name":["a.pdf","b.pdf"],"is_uploaded":true,"is_indexed":true,"timestamp":"2025-03-01T10:00:00Z"})")
                               << true << QStringList {"a.pdf", "b.pdf"} << true << true << "2025-03-01T10:00:00Z"
                               << QVariant("ask_ai");
        QTest::newRow("uuid only") << QByteArray(R"({"knowledge_uuid":"k1"})") << true << QStringList() << false
                                   << false << "" << QVariant();
        QTest::newRow("one file name") << QByteArray(R"({"knowledge_uuid":"k1","file_name":"a.pdf"})") << true
                                       << QStringList {"a.pdf"} << false << false << "" << QVariant();
        QTest::newRow("damaged members") << QByteArray(
            R"({"knowledge_uuid":"k1","knowledge_type":7,"file_name":12,"is_uploaded":null,
                "is_indexed":1,"timestamp":false})")
                                         << true << QStringList() << false << false << "" << QVariant();
        QTest::newRow("list with a number") << QByteArray(R"({"knowledge_uuid":"k1","file_name":["a",1]})") << true
                                            << QStringList() << false << false << "" << QVariant();
        QTest::newRow("no uuid") << QByteArray(R"({"file_name":["a.pdf"]})") << false << QStringList() << false << false
                                 << "" << QVariant();
        QTest::newRow("null uuid") << QByteArray(R"({"knowledge_uuid":null})") << false << QStringList() << false
                                   << false << "" << QVariant();
        QTest::newRow("numeric uuid") << QByteArray(R"({"knowledge_uuid":5})") << false << QStringList() << false
                                      << false << "" << QVariant();
        QTest::newRow("not an object") << QByteArray(R"(["k1"])") << false << QStringList() << false << false << ""
                                       << QVariant();
    }

    void file()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto item = decode<KnowledgeItem>(QByteArrayView(json));
        QCOMPARE(item.ok(), decodes);
        if (!decodes)
            return;
        QFETCH(QStringList, fileName);
        QFETCH(bool, uploaded);
        QFETCH(bool, indexed);
        QFETCH(QString, timestamp);
        QFETCH(QVariant, type);
        QCOMPARE(item->knowledgeUuid, QStringLiteral("k1"));
        QCOMPARE(item->id(), item->knowledgeUuid);
        QCOMPARE(item->fileName, fileName);
        QCOMPARE(item->isUploaded, uploaded);
        QCOMPARE(item->isIndexed, indexed);
        QCOMPARE(item->timestamp, timestamp);
        QCOMPARE(item->knowledgeType, type.isValid() ? std::optional(type.toString()) : std::nullopt);
        // What it writes reads back as the same file.
        QCOMPARE(KnowledgeItem::fromJson(item->toJson()), *item);
    }

    void fileWritesEveryKey()
    {
        KnowledgeItem item {QStringLiteral("k1"), std::nullopt, {QStringLiteral("a.pdf")}, true, false, {}};
        PH_COMPARE_JSON(item.toJson(), parse(R"({"knowledge_uuid":"k1","file_name":["a.pdf"],"is_uploaded":true,
            "is_indexed":false,"timestamp":""})"));
        item.knowledgeType = QString::fromUtf16(kAskAIKnowledgeType.utf16(), kAskAIKnowledgeType.size());
        item.fileName.clear();
        QVERIFY(item.toJson()["knowledge_type"] == "ask_ai");
        QVERIFY(item.toJson()["file_name"] == Json::array());
    }

    // A file that does not decode is left out of its page and counted (the
    // count in a warning, never the file); the others stay in order.
    void pages_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("uuids"); // "error": the page does not decode
        QTest::addColumn<int>("dropped");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("size");

        QTest::newRow("good page") << QByteArray(R"({"count":2,"size":10,"data":[{"knowledge_uuid":"a"},
            {"knowledge_uuid":"b"}]})")
                                   << "a,b" << 0 << qint64(2) << qint64(10);
        QTest::newRow("one file without uuid")
            << QByteArray(R"({"count":3,"size":10,"data":[{"knowledge_uuid":"a"},{"file_name":"x"},
                {"knowledge_uuid":"c"}]})")
            << "a,c" << 1 << qint64(3) << qint64(10);
        QTest::newRow("bad files of every kind")
            << QByteArray(R"({"data":[null,7,"a",[],{"knowledge_uuid":false},{"knowledge_uuid":"ok"}]})") << "ok" << 5
            << qint64(0) << qint64(0);
        QTest::newRow("only bad files") << QByteArray(R"({"count":1,"data":[{}]})") << "" << 1 << qint64(1)
                                        << qint64(0);
        QTest::newRow("empty object") << QByteArray("{}") << "" << 0 << qint64(0) << qint64(0);
        QTest::newRow("null data, damaged counts")
            << QByteArray(R"({"count":"3","size":2.5,"data":null})") << "" << 0 << qint64(0) << qint64(0);
        QTest::newRow("data not a list") << QByteArray(R"({"count":1,"data":{"knowledge_uuid":"a"}})") << "" << 0
                                         << qint64(1) << qint64(0);
        QTest::newRow("a bare list") << QByteArray(R"([{"knowledge_uuid":"a"}])") << "error" << 0 << qint64(0)
                                     << qint64(0);
    }

    void pages()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, uuids);
        QFETCH(int, dropped);
        QFETCH(qint64, count);
        QFETCH(qint64, size);
        if (dropped > 0)
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("Left out %1 knowledge files of a page that did not decode").arg(dropped)));
        const auto page = decode<KnowledgeListResponse>(QByteArrayView(json));
        QCOMPARE(page.ok(), uuids != u"error");
        if (!page)
            return;
        QCOMPARE(::uuids(page->data), uuids);
        QCOMPARE(page->droppedCount, qint64(dropped));
        QCOMPARE(page->count, count);
        QCOMPARE(page->size, size);
    }

    void createReply_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("hasKnowledge");
        QTest::addColumn<QVariant>("url"); // invalid: absent

        QTest::newRow("both") << QByteArray(R"({"knowledge":{"knowledge_uuid":"k1"},"upload_presigned_url":"{}"})")
                              << true << true << QVariant("{}");
        QTest::newRow("null item, no url") << QByteArray(R"({"knowledge":null})") << true << false << QVariant();
        QTest::newRow("damaged item") << QByteArray(R"({"knowledge":{"file_name":"a"},"upload_presigned_url":"u"})")
                                      << false << false << QVariant();
        QTest::newRow("url not text") << QByteArray(R"({"knowledge":{"knowledge_uuid":"k1"},
            "upload_presigned_url":{"url":"u"}})")
                                      << false << false << QVariant();
    }

    void createReply()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(bool, hasKnowledge);
        QFETCH(QVariant, url);
        const auto reply = decode<KnowledgeCreateResponse>(QByteArrayView(json));
        QCOMPARE(reply.ok(), decodes);
        if (!decodes)
            return;
        QCOMPARE(reply->knowledge.has_value(), hasKnowledge);
        QCOMPARE(reply->uploadPresignedUrl, url.isValid() ? std::optional(url.toString()) : std::nullopt);
    }

    void requestBodies()
    {
        PH_COMPARE_JSON((KnowledgeCreateRequest {QStringLiteral("ask_ai"), QStringLiteral("deck.pdf")}.toJson()),
                        parse(R"({"knowledge_type":"ask_ai","file_name":"deck.pdf"})"));
        PH_COMPARE_JSON(KnowledgeUpdateRequest {}.toJson(), Json::object());
        PH_COMPARE_JSON(KnowledgeUpdateRequest {true}.toJson(), parse(R"({"is_uploaded":true})"));
        PH_COMPARE_JSON(KnowledgeUpdateRequest {false}.toJson(), parse(R"({"is_uploaded":false})"));
    }

    void displayDate_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fraction") << "2025-03-01T23:30:00.250Z"
                                  << "Mar 2, 2025";
        QTest::newRow("no fraction") << "2025-03-01T23:30:00Z"
                                     << "Mar 2, 2025";
        QTest::newRow("offset") << "2025-03-01T23:30:00-02:00"
                                << "Mar 2, 2025";
        QTest::newRow("first of month") << "2025-12-05T09:00:00Z"
                                        << "Dec 5, 2025";
        QTest::newRow("bare date") << "2025-03-01"
                                   << "2025-03-01";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("words") << "yesterday"
                               << "yesterday";
    }

    // In the user's zone (here one hour east of UTC) and locale.
    void displayDate()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, shown);
        KnowledgeItem item;
        item.timestamp = timestamp;
        QCOMPARE(item.displayDate(QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone(3600)), shown);
    }
};

QTEST_GUILESS_MAIN(TestKnowledgeRecords)
#include "tst_knowledgerecords.moc"
