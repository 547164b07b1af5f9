/*
 * Checks how JSON numbers keep their type, how Qt values turn into JSON and back, and what happens
 * to input that cannot be read. Failure takes two forms: parse(), parseIsoDate() and
 * optionalMember() give back an empty optional, while get() throws.
 */
#include "core/Json.h"

#include <QTest>

using ph::Json;

class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void numberTypesStayApart()
    {
        const auto value = ph::json::parse(R"({"i":1,"f":1.0,"b":true,"s":"x"})");
        QVERIFY(value);
        QVERIFY((*value)["i"].is_number_integer());
        QVERIFY((*value)["f"].is_number_float());
        QVERIFY((*value)["b"].is_boolean());
        // Members come out sorted by key, not in the order they were read, and 1.0 keeps its
        // decimal so that it is a float again when parsed.
        QCOMPARE(ph::json::dump(*value), QByteArray(R"({"b":true,"f":1.0,"i":1,"s":"x"})"));
        // Numbers convert one way only: the integer 1 can be read as a double, but 1.0 is no
        // integer and 1 is no boolean.
        QCOMPARE(ph::json::optionalMember<qint64>(*value, "f"), std::nullopt);
        QCOMPARE(ph::json::optionalMember<double>(*value, "i"), std::optional<double>(1.0));
        QCOMPARE(ph::json::optionalMember<bool>(*value, "i"), std::nullopt);
        QCOMPARE(ph::json::optionalMember<QString>(*value, "s"), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(ph::json::optionalMember<QString>(*value, "missing"), std::nullopt);
    }

    void qtTypesRoundTrip()
    {
        const QDateTime time(QDate(2025, 3, 1), QTime(14, 5, 9, 123), Qt::UTC);
        const std::optional<QString> absent;
        const QList<QString> names {QStringLiteral("Ana"), QStringLiteral("Ünal")};
        // An empty optional is written as null; its member is not left out.
        const Json out {{"at", time}, {"who", names}, {"note", absent}};
        QCOMPARE(ph::json::dump(out),
                 QByteArray(R"({"at":"2025-03-01T14:05:09.123Z","note":null,"who":["Ana","Ünal"]})"));
        QCOMPARE(out["at"].get<QDateTime>(), time);
        QCOMPARE(out["who"].get<QList<QString>>(), names);
        QCOMPARE(out["note"].get<std::optional<QString>>(), absent);
    }

    void datesAndBrokenText()
    {
        QVERIFY(ph::json::parseIsoDate(QStringLiteral("2025-03-01T14:05:09Z")));
        QVERIFY(ph::json::parseIsoDate(QStringLiteral("2025-03-01T14:05:09.5+02:00")));
        QVERIFY(!ph::json::parseIsoDate(QStringLiteral("yesterday")));
        QVERIFY(!ph::json::parse("{\"a\":"));
        // Valid JSON but no date: it throws instead of giving an invalid QDateTime.
        QVERIFY_THROWS_EXCEPTION(Json::exception, Json("soon").get<QDateTime>());
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
