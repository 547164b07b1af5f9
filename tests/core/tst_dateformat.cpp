// Dates printed through ICU: an exact pattern and a skeleton of the same
// letters stay apart in the formatter cache, the zone and locale are each
// part of what is kept, an invalid zone prints in UTC, and the locale's
// date styles.

#include "core/DateFormat.h"

#include <QTest>

using ph::DatePattern;
using ph::formatDate;

// Two table-driven tests: Qt Test calls the _data slot first and then runs the slot of the same
// name once for each row. All rows print the same moment, so a different result can only come from
// the pattern, zone, locale or kind.
class TestDateFormat : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("skeleton");
        QTest::addColumn<QByteArray>("zone"); // "" for an invalid zone
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");

        // 4 March 2025, 23:30 UTC: already the 5th in Berlin.
        QTest::newRow("pattern, UTC") << QByteArray("EEEE, d MMMM") << false << QByteArray("UTC")
                                      << QStringLiteral("en_GB") << QStringLiteral("Tuesday, 4 March");
        // Differs from the row above in the zone alone. Berlin is one hour ahead of UTC in early
        // March, so 23:30 becomes 00:30 on Wednesday; a formatter kept without regard to its zone
        // would still print Tuesday.
        QTest::newRow("pattern, Berlin") << QByteArray("EEEE, d MMMM") << false << QByteArray("Europe/Berlin")
                                         << QStringLiteral("en_GB") << QStringLiteral("Wednesday, 5 March");
        // Now only the locale changes, so a formatter kept for en_GB must not answer for de_DE.
        QTest::newRow("pattern, German") << QByteArray("EEEE, d MMMM") << false << QByteArray("Europe/Berlin")
                                         << QStringLiteral("de_DE") << QStringLiteral("Mittwoch, 5 März");
        // An exact pattern is followed letter by letter: MMM gives "Mar", d gives "4", and with no
        // space in the pattern none is printed.
        QTest::newRow("letters as a pattern")
            << QByteArray("MMMd") << false << QByteArray("UTC") << QStringLiteral("en_GB") << QStringLiteral("Mar4");
        // A skeleton only names the wanted fields; the locale picks their order and the space
        // between them. This row runs after the one above in the same process, so a cache that
        // ignored the kind would answer "Mar4".
        QTest::newRow("the same letters as a skeleton")
            << QByteArray("MMMd") << true << QByteArray("UTC") << QStringLiteral("en_GB") << QStringLiteral("4 Mar");
        QTest::newRow("skeleton, US order")
            << QByteArray("MMMd") << true << QByteArray("UTC") << QStringLiteral("en_US") << QStringLiteral("Mar 4");
        // In ICU, j stands for the hour in the locale's preferred cycle and is valid in skeletons
        // only; British English takes the 24-hour form.
        QTest::newRow("24-hour locale") << QByteArray("jmm") << true << QByteArray("UTC") << QStringLiteral("en_GB")
                                        << QStringLiteral("23:30");
        QTest::newRow("invalid zone prints UTC")
            << QByteArray("HH:mm") << false << QByteArray() << QStringLiteral("en_GB") << QStringLiteral("23:30");
    }

    void formats()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(bool, skeleton);
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QDateTime date(QDate(2025, 3, 4), QTime(23, 30), QTimeZone::utc());
        // A default-constructed QTimeZone is invalid, which is how the row with the empty zone
        // gets its case.
        const QTimeZone tz = zone.isEmpty() ? QTimeZone() : QTimeZone(zone);
        const DatePattern kind = skeleton ? DatePattern::Skeleton : DatePattern::Exact;
        // Twice: the second answer comes from the kept formatter.
        QCOMPARE(formatDate(date, pattern.constData(), tz, QLocale(locale), kind), expected);
        QCOMPARE(formatDate(date, pattern.constData(), tz, QLocale(locale), kind), expected);
    }

    // The locale's own date styles, with no time.
    void dateStyles_data()
    {
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("medium, US") << QByteArray("medium") << QStringLiteral("en_US") << QStringLiteral("Mar 4, 2025");
        QTest::newRow("medium, UK") << QByteArray("medium") << QStringLiteral("en_GB") << QStringLiteral("4 Mar 2025");
        // A style names a length, not a layout: "medium" spells the month in English but gives
        // padded numbers in German.
        QTest::newRow("medium, German") << QByteArray("medium") << QStringLiteral("de_DE")
                                        << QStringLiteral("04.03.2025");
        QTest::newRow("long, US") << QByteArray("long") << QStringLiteral("en_US") << QStringLiteral("March 4, 2025");
    }
    void dateStyles()
    {
        QFETCH(QByteArray, style);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Keeps a time of day although only dates are expected, so a style that printed the time
        // as well would fail.
        const QDateTime date(QDate(2025, 3, 4), QTime(23, 30), QTimeZone::utc());
        // With DateStyle the second argument carries the name of a style instead of pattern
        // letters.
        QCOMPARE(formatDate(date, style.constData(), QTimeZone::utc(), QLocale(locale), DatePattern::DateStyle),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_dateformat.moc"
