// A record's JSON and names, and the vector index file's bytes.

#include "workmemory/WorkMemoryRecord.h"
#include "workmemory/WorkMemoryVectorIndex.h"

#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <limits>

using namespace ph::workmemory;
namespace Index = ph::workmemory::WorkMemoryVectorIndex;

namespace {

WorkMemoryRecord sampleRecord()
{
    WorkMemoryRecord record;
    record.id = QUuid("{6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b}");
    record.capturedAt = QDateTime(QDate(2025, 1, 6), QTime(9, 30, 15, 250), Qt::UTC);
    record.bundleId = "org.mozilla.firefox";
    record.appName = "Firefox";
    record.windowTitle = "Pipeline review";
    record.domain = "crm.example";
    record.text = "Deal stage: negotiation\n\"quoted\" and caf\u00e9";
    record.redactions = {{"Bearer Token", 1}};
    record.nodes = 42;
    record.trigger = "quiet";
    record.contentHash = sha256Hex(record.text);
    record.representedCount = 3;
    return record;
}

ph::Json recordJson()
{
    return ph::Json::parse(encodeRecord(sampleRecord()).toStdString());
}

} // namespace

class TestRecordFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        const WorkMemoryRecord record = sampleRecord();
        const QByteArray bytes = encodeRecord(record);
        const auto json = ph::Json::parse(bytes.toStdString());
        QCOMPARE(QString::fromStdString(json["id"].get<std::string>()), "6F1C2A9E-3B4D-4E5F-8A7B-9C0D1E2F3A4B");
        QCOMPARE(QString::fromStdString(json["capturedAt"].get<std::string>()), "2025-01-06T09:30:15Z");
        QCOMPARE(json.size(), size_t(12));
        const auto back = decodeRecord(bytes);
        QVERIFY(back);
        WorkMemoryRecord expected = record;
        expected.capturedAt = QDateTime(QDate(2025, 1, 6), QTime(9, 30, 15), Qt::UTC); // milliseconds lost
        QCOMPARE(*back, expected);
        QCOMPARE(recordFileName(record), "1736155815250-" + record.contentHash + ".json");
    }

    void absentKeys()
    {
        WorkMemoryRecord record = sampleRecord();
        record.capturedAt = QDateTime(QDate(2025, 1, 6), QTime(9, 30, 15), Qt::UTC);
        record.windowTitle.reset();
        record.domain.reset();
        record.representedCount.reset();
        record.redactions.clear();
        const auto json = ph::Json::parse(encodeRecord(record).toStdString());
        QVERIFY(!json.contains("windowTitle") && !json.contains("domain") && !json.contains("representedCount"));
        QVERIFY(json["redactions"].is_array() && json["redactions"].empty());
        QCOMPARE(decodeRecord(encodeRecord(record)), record);
    }

    void badRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto with = [](const char *key, ph::Json value) {
            auto json = recordJson();
            json[key] = std::move(value);
            return QByteArray::fromStdString(json.dump());
        };
        const auto without = [](const char *key) {
            auto json = recordJson();
            json.erase(key);
            return QByteArray::fromStdString(json.dump());
        };
        QTest::newRow("fractional seconds") << with("capturedAt", "2025-01-06T09:30:15.250Z");
        QTest::newRow("offset instead of Z") << with("capturedAt", "2025-01-06T09:30:15+00:00");
        QTest::newRow("impossible date") << with("capturedAt", "2025-02-30T09:30:15Z");
        QTest::newRow("no nodes") << without("nodes");
        QTest::newRow("nodes as text") << with("nodes", "42");
        QTest::newRow("no redactions") << without("redactions");
        QTest::newRow("redaction without count") << with("redactions", ph::Json::parse(R"([{"detector":"X"}])"));
        QTest::newRow("id not canonical") << with("id", "6f1c2a9e3b4d4e5f8a7b9c0d1e2f3a4b");
        QTest::newRow("not JSON") << QByteArray("{\"id\":");
        QTest::newRow("not an object") << QByteArray("[]");
    }
    void badRecords()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!decodeRecord(bytes));
    }

    void lowerCaseIdAndExtraKeys()
    {
        auto json = recordJson();
        json["id"] = "6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b";
        json["later"] = true;
        const auto record = decodeRecord(QByteArray::fromStdString(json.dump()));
        QVERIFY(record);
        QCOMPARE(record->id, sampleRecord().id);
    }

    void contentHash()
    {
        // SHA-256("abc") begins ba7816bf8f01cfea414140de.
        QCOMPARE(sha256Hex("abc"), "ba7816bf8f01cfea414140de");
        QCOMPARE(sha256Hex("").size(), 24);
    }

    void fileTimes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("millis");
        QTest::newRow("record name") << "1736155815250-ba7816bf8f01cfea414140de.json" << qint64(1736155815250);
        QTest::newRow("with a folder") << "/x/2025-01-06/1736155815250-abc.json" << qint64(1736155815250);
        QTest::newRow("leading plus") << "+12-abc.json" << qint64(12);
        QTest::newRow("leading dashes") << "--12-abc.json" << qint64(12);
        QTest::newRow("copied in by hand") << "notes.json" << qint64(0);
        QTest::newRow("digits then letters") << "12a-abc.json" << qint64(0);
        QTest::newRow("overflow") << "99999999999999999999-abc.json" << qint64(0);
        QTest::newRow("only dashes") << "---" << qint64(0);
        QTest::newRow("lone plus") << "+-abc.json" << qint64(0);
        QTest::newRow("two pluses") << "++12-abc.json" << qint64(0);
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢-abc.json") << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void fileTimes()
    {
        QFETCH(QString, name);
        QFETCH(qint64, millis);
        QCOMPARE(recordFileTime(name), millis);
        // The bytes of the bare name, as a folder listing hands them over.
        QCOMPARE(recordFileNameTime(QFileInfo(name).fileName().toUtf8()), millis);
    }

    void dayFolders()
    {
        // The local calendar day, whatever the time's own zone.
        const QDateTime late(QDate(2025, 1, 6), QTime(23, 59, 59, 999), Qt::LocalTime);
        QCOMPARE(dayFolderName(late.toUTC()), "2025-01-06");
        QCOMPARE(dayFolderName(late.addMSecs(1).toUTC()), "2025-01-07");
    }

    void halves_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<quint16>("half");
        QTest::newRow("one") << 1.0f << quint16(0x3C00);
        QTest::newRow("minus two") << -2.0f << quint16(0xC000);
        QTest::newRow("largest") << 65504.0f << quint16(0x7BFF);
        QTest::newRow("65520 is infinity") << 65520.0f << quint16(0x7C00);
        QTest::newRow("rounds down below 65520") << 65519.0f << quint16(0x7BFF);
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << quint16(0x7C00);
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << quint16(0x7E00);
        QTest::newRow("negative NaN") << -std::numeric_limits<float>::quiet_NaN() << quint16(0xFE00);
        QTest::newRow("smallest subnormal") << std::ldexp(1.0f, -24) << quint16(0x0001);
        QTest::newRow("half of it is zero (tie to even)") << std::ldexp(1.0f, -25) << quint16(0x0000);
        QTest::newRow("too small, sign kept") << -1e-10f << quint16(0x8000);
        QTest::newRow("tie to even") << 1.0f + std::ldexp(1.0f, -11) << quint16(0x3C00);
        QTest::newRow("tie to even, up") << 1.0f + 3 * std::ldexp(1.0f, -11) << quint16(0x3C02);
    }
    void halves()
    {
        QFETCH(float, value);
        QFETCH(quint16, half);
        QCOMPARE(Index::toHalf(value), half);
        if (!std::isnan(value) && (half & 0x7C00) != 0x7C00 && (half & 0x7FFF) != 0)
            QCOMPARE(Index::toHalf(Index::fromHalf(half)), half);
    }

    void indexBytes()
    {
        Index::Row row {QUuid("{00112233-4455-6677-8899-aabbccddeeff}"), 1736155815250, 400, 200, {1.0f, -2.0f, 0.5f}};
        const QByteArray bytes = Index::encodeRows({row});
        QCOMPARE(bytes.size(), 1056);
        QCOMPARE(bytes.first(16).toHex(), QByteArray("00112233445566778899aabbccddeeff"));
        QCOMPARE(bytes.mid(32, 6).toHex(), QByteArray("003c00c00038"));
        QCOMPARE(bytes.mid(38).count('\0'), 1056 - 38);
        QCOMPARE(Index::header().toHex(), QByteArray("5048574d01000002"));

        const QByteArray file = Index::header() + bytes + Index::encodeRows({row});
        const auto rows = Index::decode(file);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        row.vector.resize(512, 0.0f);
        QCOMPARE(rows->first(), row);
        QVERIFY(Index::containsCapture(file, row.captureID));
        QVERIFY(!Index::containsCapture(file, QUuid::createUuid()));
        // A torn row is not looked at.
        QVERIFY(!Index::containsCapture(Index::header() + bytes.first(20), row.captureID));
    }

    void indexFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("rows"); // -1: does not decode
        QTest::addColumn<int>("wholeRows"); // -1: wrong header
        const QByteArray row = Index::encodeRows({Index::Row {QUuid::createUuid(), 1, 0, 1, {}}});
        QByteArray dimension384 = Index::header();
        dimension384[6] = char(0x80);
        dimension384[7] = char(0x01);
        QByteArray version2 = Index::header();
        version2[4] = 2;
        QTest::newRow("header only") << Index::header() << 0 << 0;
        QTest::newRow("two rows") << Index::header() + row + row << 2 << 2;
        QTest::newRow("two rows and a byte") << Index::header() + row + row + "x" << -1 << 2;
        QTest::newRow("dimension 384") << dimension384 + row << -1 << -1;
        QTest::newRow("version 2") << version2 << -1 << -1;
        QTest::newRow("wrong magic") << QByteArray("PHWX") + Index::header().mid(4) << -1 << -1;
        QTest::newRow("short") << Index::header().first(7) << -1 << -1;
    }
    void indexFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, rows);
        QFETCH(int, wholeRows);
        const auto decoded = Index::decode(file);
        QCOMPARE(decoded ? int(decoded->size()) : -1, rows);
        const auto whole = Index::decodeWholeRows(file);
        QCOMPARE(whole ? int(whole->size()) : -1, wholeRows);
    }
};

QTEST_GUILESS_MAIN(TestRecordFile)
#include "tst_recordfile.moc"
