// The day list's duplicate rule and the day text the backend is asked for.

#include "integrations/CalendarService.h"
#include "integrations/DayPanelSection.h"

#include <QTest>

#include <ctime>

using namespace ph::integrations;

// Checks date and text rules that need neither a window nor a server, mostly from tables: a
// function ending in _data fills the rows, and the function of the same name runs once per row and
// fetches its columns by name. The metatype declarations let lists of entries travel through those
// columns. Time zones are passed in explicitly, except in the second half of dayText(), which
// changes the process's TZ and default locale and has to put both back.
Q_DECLARE_METATYPE(QList<ph::integrations::DayPanelSection::BackendEntry>)
Q_DECLARE_METATYPE(QList<ph::integrations::DayPanelSection::LocalEntry>)

namespace {

// The trailing Z in the texts makes the result a UTC time, so the rows do not depend on the zone
// of the machine running them.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

class TestCalendarRules : public QObject
{
    Q_OBJECT

private slots:
    // A key is the cleaned title, a bar, then date and time without leading zeros or seconds:
    // 09:05:59 on 7 March 2025 becomes 2025-3-7T9:5.
    void dedupeKey_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain numbers") << "Standup" << at("2025-03-07T09:05:00Z") << "standup|2025-3-7T9:5";
        QTest::newRow("seconds do not count") << "Standup" << at("2025-03-07T09:05:59Z") << "standup|2025-3-7T9:5";
        // The outer space is trimmed and the inner run of space, tab and space becomes a single
        // space.
        QTest::newRow("case and runs of space") << "  Weekly \t SYNC\n"
                                                << at("2025-11-30T23:59:00Z") << "weekly sync|2025-11-30T23:59";
        // A no-break space followed by an em space also counts as one run, so an ASCII-only space
        // test would fail here.
        QTest::newRow("any unicode space")
            << QString::fromUtf8("Deal\u00A0\u2003Review") << at("2025-01-01T00:00:00Z") << "deal review|2025-1-1T0:0";
        QTest::newRow("non-ascii lower case") << QString::fromUtf8("ÄRGER Über") << at("2025-06-10T14:30:00Z")
                                              << QString::fromUtf8("ärger über|2025-6-10T14:30");
    }

    void dedupeKey()
    {
        QFETCH(QString, title);
        QFETCH(QDateTime, start);
        QFETCH(QString, key);
        QCOMPARE(DayPanelSection::dedupeKey(title, start, QTimeZone::utc()), key);
    }

    // The key is the wall clock of the given zone.
    void dedupeKeyFollowsTheZone()
    {
        // On this date both cities are still on winter time: Berlin is at UTC+1, so the key moves
        // to 00:30 on the 8th, and New York at UTC-5 gives 18:30 on the 7th.
        const QDateTime start = at("2025-03-07T23:30:00Z");
        QCOMPARE(DayPanelSection::dedupeKey(QStringLiteral("a"), start, QTimeZone("Europe/Berlin")),
                 QStringLiteral("a|2025-3-8T0:30"));
        QCOMPARE(DayPanelSection::dedupeKey(QStringLiteral("a"), start, QTimeZone("America/New_York")),
                 QStringLiteral("a|2025-3-7T18:30"));
    }

    // The expected list holds the ids of the local events that are to be shown beside the
    // backend's.
    void localAdditions_data()
    {
        using Backend = QList<DayPanelSection::BackendEntry>;
        using Local = QList<DayPanelSection::LocalEntry>;
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Local>("local");
        QTest::addColumn<QStringList>("added");
        // 09:05:40 and 09:05:00 share a minute and so a key. 09:06:00 is only 20 seconds after the
        // first, yet counts as another meeting, because minutes are compared and not distances.
        const std::optional<QDateTime> nine05 = at("2025-03-07T09:05:40Z");
        const std::optional<QDateTime> nine05Local = at("2025-03-07T09:05:00Z");
        const std::optional<QDateTime> nine06 = at("2025-03-07T09:06:00Z");
        QTest::newRow("nothing") << Backend {} << Local {} << QStringList {};
        QTest::newRow("same title and minute is a duplicate")
            << Backend {{"Weekly Sync", nine05}} << Local {{"l1", "  weekly   SYNC ", nine05Local}} << QStringList {};
        QTest::newRow("the next minute is another meeting")
            << Backend {{"Weekly Sync", nine05}} << Local {{"l1", "Weekly Sync", nine06}} << QStringList {"l1"};
        // Local events are also checked against those already accepted, not just against the
        // backend's list.
        QTest::newRow("two local twins: only the first")
            << Backend {} << Local {{"l1", "Demo", nine06}, {"l2", "demo", nine06}} << QStringList {"l1"};
        QTest::newRow("a local event without a start is never added")
            << Backend {} << Local {{"l1", "Demo", std::nullopt}} << QStringList {};
        QTest::newRow("a backend twin without a start does not hide it")
            << Backend {{"Demo", std::nullopt}} << Local {{"l1", "Demo", nine06}} << QStringList {"l1"};
        // "A" at 09:05 matches the backend's entry and drops out. "C" and "B" remain in the order
        // given, l3 before l2, which sorting by id or by start would reverse.
        QTest::newRow("local order is kept")
            << Backend {{"A", nine05}} << Local {{"l3", "C", nine06}, {"l1", "A", nine05Local}, {"l2", "B", nine05}}
            << QStringList {"l3", "l2"};
    }

    void localAdditions()
    {
        QFETCH(QList<DayPanelSection::BackendEntry>, backend);
        QFETCH(QList<DayPanelSection::LocalEntry>, local);
        QFETCH(QStringList, added);
        QCOMPARE(DayPanelSection::localAdditions(backend, local, QTimeZone::utc()), added);
    }

    // "yyyy-MM-dd" of the local day, Gregorian and ASCII whatever the
    // user's locale: at 00:30 local time the local date, also where UTC is
    // still on the day before (or already on the next).
    void dayText_data()
    {
        // The zone id is kept as bytes because it goes both to QTimeZone and into the TZ variable.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("day");
        // 00:30 in Berlin (UTC+1 in winter) is 23:30 UTC the day before.
        QTest::newRow("Berlin 00:30") << QByteArray("Europe/Berlin") << at("2025-01-31T23:30:00Z") << "2025-02-01";
        // 00:30 in Buenos Aires (UTC-3) is 03:30 UTC the same day.
        QTest::newRow("Buenos Aires 00:30")
            << QByteArray("America/Argentina/Buenos_Aires") << at("2025-02-01T03:30:00Z") << "2025-02-01";
        // 02:30 UTC less three hours is 23:30 on 31 January, so the local date is behind the UTC
        // one.
        QTest::newRow("Buenos Aires 23:30, UTC next day")
            << QByteArray("America/Argentina/Buenos_Aires") << at("2025-02-01T02:30:00Z") << "2025-01-31";
        QTest::newRow("year 2000 leap day") << QByteArray("UTC") << at("2000-02-29T12:00:00Z") << "2000-02-29";
    }

    void dayText()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, instant);
        QFETCH(QString, day);
        QCOMPARE(CalendarService::dayText(instant, QTimeZone(zone)), day);

        // The same through the process's local zone (TZ), with a user locale
        // whose own calendar and digits differ.
        const QByteArray oldTz = qgetenv("TZ");
        // A default-constructed QLocale is the current default, so it has to be taken before
        // setDefault() replaces it.
        const QLocale oldLocale;
        qputenv("TZ", zone);
        // Makes the C library read the changed TZ.
        tzset();
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        // The result is kept and compared only after zone and locale are restored. A failing
        // QCOMPARE returns from the function at once, and would otherwise leave the changed
        // settings to the rows that follow.
        const QString local = CalendarService::dayText(instant);
        QLocale::setDefault(oldLocale);
        // A null value means TZ was not set at all, which is not the same as set to an empty text,
        // so it is removed again.
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
        QCOMPARE(local, day);
    }
};

QTEST_GUILESS_MAIN(TestCalendarRules)
#include "tst_calendarrules.moc"
