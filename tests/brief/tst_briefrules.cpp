// The brief's and the home panel's rules as tables: links, status lines,
// initials, source lines, bullets, dates under two zones, platforms, day
// sections across a daylight-saving change, and the card's actions column.

#include "brief/BriefRules.h"
#include "brief/DaySections.h"

#include <QTest>

using namespace ph::brief;

namespace {

// Turns a table cell into the optional the rules take. A null pointer becomes no value, while ""
// becomes a value that is present but empty. The tables rely on that difference: in
// initialsAndNames an empty email gives the initials "", a missing one "?".
std::optional<QString> text(const char *value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace

// QtTest runs each private slot as a test of its own, apart from startForms_data, which supplies
// the rows for startForms. The slots share no fields, and the rules get their clock, zone and
// locale as arguments, so the results don't depend on the machine's own time or language settings.
class TestBriefRules : public QObject
{
    Q_OBJECT

private slots:
    void joinLinks()
    {
        struct Row
        {
            // Null stands for a meeting that has no link at all.
            const char *link;
            const char *expected; // none: no button
        };
        const Row rows[] = {
            {" \n https://meet.google.com/abc \t", "https://meet.google.com/abc"},
            {"HTTPS://zoom.us/j/1", "https://zoom.us/j/1"},
            {"zoommtg://zoom.us/join?confno=1", nullptr},
            {"meet.google.com/abc", nullptr},
            {"https://", nullptr},
            {"   ", nullptr},
            {"javascript:alert(1)", nullptr},
            {nullptr, nullptr},
        };
        for (const Row &row : rows) {
            const auto url = meetingJoinUrl(text(row.link));
            // This has to come before the dereference below: a failed QCOMPARE returns from the
            // slot, so an empty optional is never read.
            QCOMPARE(url.has_value(), row.expected != nullptr);
            if (row.expected)
                QCOMPARE(url->toString(), QString::fromUtf8(row.expected));
        }
    }

    // The scheme in any letter case is the scheme (never a second one put in
    // front of it), a bare host gets https, and only http(s) is linked.
    void websiteLinks()
    {
        struct Row
        {
            const char *website;
            const char *expected;
        };
        const Row rows[] = {
            {"HTTPS://acme.com", "https://acme.com"},
            {"Http://acme.com/x", "http://acme.com/x"},
            {"acme.com", "https://acme.com"},
            {"  acme.com  ", "https://acme.com"},
            {"http://northwind.example", "http://northwind.example"},
            {"ftp://acme.com", nullptr},
            {"javascript:alert(1)", nullptr},
            {"", nullptr},
            {nullptr, nullptr},
        };
        for (const Row &row : rows) {
            const auto url = prospectWebsiteUrl(text(row.website));
            // The message names the failing row, since a loop over a table otherwise reports just
            // the line. The null row needs the "(none)" text because it has no string to print.
            QVERIFY2(url.has_value() == (row.expected != nullptr), row.website ? row.website : "(none)");
            if (row.expected)
                QCOMPARE(url->toString(), QString::fromUtf8(row.expected));
        }
        // The check is on the scheme, so a local file and the application's own sign-in address
        // are both turned down, although each is a valid URL.
        QVERIFY(!isWebLink(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!isWebLink(QUrl(QStringLiteral("parleyhound://oauth?code=x"))));
    }

    // Two statuses have a line of their own, matched in exact letter case. Anything else, even a
    // finished or failed status or an empty one, gets the general line, so "S1_PREPARING_CONTEXT"
    // reads "Preparing brief…".
    void statusLines()
    {
        QCOMPARE(preparingStatusText(QStringLiteral("s1_preparing_context")), QStringLiteral("Preparing context…"));
        QCOMPARE(preparingStatusText(QStringLiteral("s2_context_available")), QStringLiteral("Researching prospect…"));
        for (const char *other :
             {"s3_preparation_complete", "failed", "refresh_token_expired", "call_anyway", "S1_PREPARING_CONTEXT", ""})
            QCOMPARE(preparingStatusText(QString::fromUtf8(other)), QStringLiteral("Preparing brief…"));
    }

    // The name is tried first and the email second. Initials take the first letter of at most two
    // words, upper-cased, so "a b c" gives "AB". An empty name falls through to the email, but one
    // made of spaces counts as a name and is kept as it is. The display name taken from an email
    // is the part before the @.
    void initialsAndNames()
    {
        struct Row
        {
            const char *name;
            const char *email;
            const char *initials;
            const char *display;
        };
        const Row rows[] = {
            {"north star", nullptr, "NS", "north star"},
            {"a b c", nullptr, "AB", "a b c"},
            {"Ana", "ana@x.com", "A", "Ana"},
            {nullptr, "ana@x.com", "A", "ana"},
            {"", "bob", "B", "bob"},
            {"   ", nullptr, " ", "   "},
            {nullptr, "", "", "Unknown"},
            {nullptr, nullptr, "?", "Unknown"},
            {"élodie ñúñez", nullptr, "ÉÑ", "élodie ñúñez"},
        };
        for (const Row &row : rows) {
            QCOMPARE(makeInitials(text(row.name), text(row.email)), QString::fromUtf8(row.initials));
            QCOMPARE(attendeeDisplayName(text(row.name), text(row.email)), QString::fromUtf8(row.display));
        }
        // A letter made of two code points stays whole.
        QCOMPARE(makeInitials(QStringLiteral("e\u0301mile"), std::nullopt), QStringLiteral("E\u0301"));
    }

    void sourceLineTable()
    {
        using Kind = SourceLine::Kind;
        // Eight lines come out of this text: "\r\n" counts as one break, not two, U+2028 is a
        // break as well, and the break at the very end leaves an empty eighth line.
        const QList<SourceLine> lines
            = sourceLines(QStringLiteral("Attendees: A, B\nattendee: A; B\r\nAttendees: A\nParticipants: A, B\n  \t"
                                         "\n  plain line\nNote: call at 10:30\u2028"));
        // Checked first because the indexes below, up to 7, are valid only with eight lines.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0].kind, Kind::List);
        QCOMPARE(lines[0].label, QStringLiteral("Attendees"));
        QCOMPARE(lines[0].items, (QStringList {QStringLiteral("A"), QStringLiteral("B")}));
        // The singular "attendee", in lower case and split by a semicolon, makes a list too.
        QCOMPARE(lines[1].kind, Kind::List);
        // One name is not enough for a list, so the line keeps its text in value instead of items.
        QCOMPARE(lines[2].kind, Kind::Labelled);
        QCOMPARE(lines[2].value, QStringLiteral("A"));
        // The comma alone doesn't make a list: "Participants" is not a label whose names are
        // split.
        QCOMPARE(lines[3].kind, Kind::Labelled);
        // A line of nothing but spaces and tabs counts as a gap.
        QCOMPARE(lines[4].kind, Kind::Gap);
        QCOMPARE(lines[5].kind, Kind::Plain);
        // The indent of a plain line is kept.
        QCOMPARE(lines[5].text, QStringLiteral("  plain line"));
        QCOMPARE(lines[6].label, QStringLiteral("Note"));
        // The split is at the first colon, so the one in 10:30 stays in the value.
        QCOMPARE(lines[6].value, QStringLiteral("call at 10:30"));
        QCOMPARE(lines[7].kind, Kind::Gap); // the trailing break
        // Empty text still gives one line, not an empty list.
        QCOMPARE(sourceLines(QString()).size(), 1);
        QCOMPARE(sourceLines(QStringLiteral("a\n\nb")).at(1).kind, Kind::Gap);

        // The section type is matched in exact letter case: "Gmail" gets the same general document
        // symbol as a missing type.
        QCOMPARE(sectionSymbol(QStringLiteral("gmail")), QStringLiteral("envelope.fill"));
        QCOMPARE(sectionSymbol(QStringLiteral("Gmail")), QStringLiteral("doc.text"));
        QCOMPARE(sectionSymbol(std::nullopt), QStringLiteral("doc.text"));
        QCOMPARE(sectionSymbol(QStringLiteral("meeting_prep")), QStringLiteral("calendar"));
    }

    // The second argument says whether a bullet may be split into a label and a text. When it is
    // false, or the bullet has no colon, the label is absent and the whole bullet is the text.
    void bullets()
    {
        QCOMPARE(bulletParts(QStringLiteral("Budget: 50k"), true), (BulletParts {QStringLiteral("Budget"), "50k"}));
        QCOMPARE(bulletParts(QStringLiteral("Budget: 50k"), false), (BulletParts {std::nullopt, "Budget: 50k"}));
        QCOMPARE(bulletParts(QStringLiteral("Note: call at 10:30"), true),
                 (BulletParts {QStringLiteral("Note"), QStringLiteral("call at 10:30")}));
        // A colon in first place gives a label that is present but empty, which is not equal to
        // the absent label of the next case.
        QCOMPARE(bulletParts(QStringLiteral(":x"), true), (BulletParts {QString(""), QStringLiteral("x")}));
        QCOMPARE(bulletParts(QStringLiteral("plain"), true), (BulletParts {std::nullopt, "plain"}));
    }

    // The same instant in two zones.
    void dates()
    {
        // A fixed locale keeps the day-month order and the month's name the same on any machine.
        const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        const auto start = text("2025-03-04T15:30:00Z");
        QCOMPARE(meetingDateText(start, QTimeZone::utc(), english), QStringLiteral("4 March 2025"));
        QCOMPARE(meetingTimeText(start, QTimeZone::utc(), english), QStringLiteral("3:30pm"));
        const QTimeZone tokyo("Asia/Tokyo");
        // Tokyo is nine hours ahead of UTC, so 15:30 on the 4th is 00:30 on the 5th: the date has
        // to be taken after the change of zone, not before.
        QCOMPARE(meetingDateText(start, tokyo, english), QStringLiteral("5 March 2025"));
        QCOMPARE(meetingTimeText(start, tokyo, english), QStringLiteral("12:30am"));
        QVERIFY(!meetingTimeText(std::nullopt, QTimeZone::utc(), english));
    }

    // Every form the backend writes a start in gives the brief its date and
    // time; anything else gives neither.
    void startForms_data()
    {
        // The column names must match the names startForms fetches, and each row below fills the
        // columns in this order.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("date"); // in UTC; empty: none
        QTest::addColumn<QString>("time");
        QTest::newRow("Z") << "2025-03-04T15:30:00Z"
                           << "4 March 2025"
                           << "3:30pm";
        // 15:30 at one hour ahead of UTC is 14:30 in UTC, and the fraction of a second doesn't
        // show.
        QTest::newRow("fraction and offset") << "2025-03-04T15:30:00.250+01:00"
                                             << "4 March 2025"
                                             << "2:30pm";
        QTest::newRow("compact offset") << "2025-03-04T19:30:00+0000"
                                        << "4 March 2025"
                                        << "7:30pm";
        // 01:30 at three hours ahead is 22:30 UTC on the day before, so the date moves back along
        // with the time.
        QTest::newRow("compact offset across midnight") << "2025-03-05T01:30:00+0300"
                                                        << "4 March 2025"
                                                        << "10:30pm";
        // An offset of hours alone, behind UTC this time: 08:30 plus five hours is 13:30.
        QTest::newRow("hours offset") << "2025-03-04T08:30:00-05"
                                      << "4 March 2025"
                                      << "1:30pm";
        QTest::newRow("fraction, lower-case z") << "2025-03-04t15:30:00.5z"
                                                << "4 March 2025"
                                                << "3:30pm";
        // A day without a time gives no date text either, although the day itself could be read.
        QTest::newRow("date alone") << "2025-03-04"
                                    << ""
                                    << "";
        // Without a zone the text doesn't fix an instant, so it is refused rather than read as
        // local or UTC time.
        QTest::newRow("no zone") << "2025-03-04T15:30:00"
                                 << ""
                                 << "";
        QTest::newRow("words") << "yesterday"
                               << ""
                               << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void startForms()
    {
        // QtTest calls this slot once for each row, and QFETCH reads that row's cells by column
        // name.
        QFETCH(QString, start);
        QFETCH(QString, date);
        QFETCH(QString, time);
        const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        // value_or turns a missing result into an empty string, which is how the rows write
        // "none".
        QCOMPARE(meetingDateText(start, QTimeZone::utc(), english).value_or(QString()), date);
        QCOMPARE(meetingTimeText(start, QTimeZone::utc(), english).value_or(QString()), time);
    }

    // The link decides first, in any letter case, and the calendar provider is asked only when the
    // link names no known platform. With a missing or empty link there is no platform, whatever
    // the provider says.
    void platforms()
    {
        struct Row
        {
            const char *link;
            const char *provider;
            const char *name; // none: no platform
        };
        // The match is on text anywhere in the link, and Zoom is tried before Teams: the Teams
        // address with "zoom.us" in its query comes out as Zoom. Trying them in another order
        // would change that row.
        const Row rows[] = {
            {"HTTPS://ZOOM.US/j/1", nullptr, "Zoom"},
            {"https://teams.microsoft.com/l/x?zoom.us", nullptr, "Zoom"},
            {"https://teams.microsoft.com/l/x", nullptr, "Microsoft Teams"},
            {"https://acme.webex.com/x", nullptr, "Webex"},
            {"https://www.gotomeeting.com/join/1", nullptr, "GoTo Meeting"},
            {"https://meet.goto.com/1", nullptr, "GoTo Meeting"},
            {"https://meet.google.com/abc", nullptr, "Google Meet"},
            {"https://example.com/room", "Google", "Google Meet"},
            {"https://example.com/room", "microsoft", "Microsoft Teams"},
            {"https://example.com/room", "calendly", nullptr},
            {nullptr, "google_calendar", nullptr},
            {"", "google", nullptr},
        };
        for (const Row &row : rows) {
            const auto platform = meetingPlatform(text(row.link), text(row.provider));
            QVERIFY2(platform.has_value() == (row.name != nullptr), row.link ? row.link : "(none)");
            if (row.name)
                QCOMPARE(platform->name, QString::fromUtf8(row.name));
        }
    }

    // The checks have an order. A local meeting has no actions whatever its status; a past one
    // offers a view if it was prepared and nothing otherwise, even when stalled; after that the
    // status decides, adjusted by the optimistic and stalled flags.
    void cardColumns()
    {
        struct Row
        {
            const char *source;
            const char *status;
            bool past;
            bool live;
            // Moves a card without a status on to Preparing, but doesn't hide a failure: "failed"
            // with this set is still Failed.
            bool optimistic;
            CardColumn expected;
            // The default lets the rows that don't concern stalling leave this cell out.
            bool stalled = false;
        };
        // Statuses are compared in exact letter case, so "S3_PREPARATION_COMPLETE" is treated like
        // no status and offers Prepare. With both flags set, s2_context_available shows Preparing,
        // where without the stall it shows Researching. A stall has no effect once the brief is
        // prepared.
        const Row rows[] = {
            {"local", "s3_preparation_complete", false, false, false, CardColumn::None},
            {"google", "s3_preparation_complete", true, false, false, CardColumn::ViewOnly},
            {"google", "s1_preparing_context", true, false, false, CardColumn::None},
            {"google", nullptr, false, false, false, CardColumn::Prepare},
            {"google", nullptr, false, false, true, CardColumn::Preparing},
            {"google", "S3_PREPARATION_COMPLETE", false, false, false, CardColumn::Prepare},
            {"google", "s1_preparing_context", false, false, false, CardColumn::Preparing},
            {"google", "s2_context_available", false, false, true, CardColumn::Researching},
            {"google", "s3_preparation_complete", false, false, false, CardColumn::Prepared},
            {"google", "s3_preparation_complete", false, true, false, CardColumn::PreparedLive},
            {"google", "failed", false, false, true, CardColumn::Failed},
            {"google", "refresh_token_expired", false, false, false, CardColumn::Reconnect},
            {"google", "call_anyway", false, false, false, CardColumn::NoPrep},
            // A stalled preparation offers its retry, and waits while that runs.
            {"google", "s1_preparing_context", false, false, false, CardColumn::Stalled, true},
            {"google", "s2_context_available", false, false, false, CardColumn::Stalled, true},
            {"google", "s2_context_available", false, false, true, CardColumn::Preparing, true},
            {"google", "s3_preparation_complete", false, false, false, CardColumn::Prepared, true},
            {"google", "s1_preparing_context", true, false, false, CardColumn::None, true},
        };
        for (const Row &row : rows) {
            // The values are given by position, so their order must follow the members of
            // CardInput. Swapping two of the flags would still compile.
            const CardInput input {
                QString::fromUtf8(row.source), text(row.status), row.past, row.live, row.optimistic, row.stalled};
            QCOMPARE(cardColumn(input), row.expected);
        }
        const QDateTime now(QDate(2025, 3, 4), QTime(10, 0), QTimeZone::utc());
        // Both ends belong to the meeting: one that starts and ends at this very moment is on now.
        QVERIFY(isNow(now, now, now));
        // Without an end a meeting is not shown as on now, even a minute after its start.
        QVERIFY(!isNow(now.addSecs(-60), std::nullopt, now));
        // A moment equal to now is not past yet; one second earlier is, and a missing time never
        // is.
        QVERIFY(!isPast(now, now));
        QVERIFY(isPast(now.addSecs(-1), now));
        QVERIFY(!isPast(std::nullopt, now));
    }

    // Entries are grouped by the day of their start, seen from 10:00 on 4 March, and sorted by
    // start within a section. Those without a start, already over, or beginning after tomorrow are
    // left out.
    void daySections()
    {
        const QTimeZone zone = QTimeZone::utc();
        const QDateTime now(QDate(2025, 3, 4), QTime(10, 0), zone);
        const QDateTime tomorrow(QDate(2025, 3, 5), QTime(0, 0), zone);
        const QDateTime dayAfter(QDate(2025, 3, 6), QTime(0, 0), zone);
        // A meeting without an end counts as over after about half an hour: the one begun 29
        // minutes ago stays, the one begun 31 minutes ago goes. An end equal to now still counts,
        // an end one second ago doesn't. "later" and "tie" both start at 11:00 and must keep the
        // order they have here.
        const QList<DayEntry> entries = {
            {"later", now.addSecs(3600), now.addSecs(5400)},
            {"running", now.addDays(-1), now.addSecs(600)}, // began yesterday, still on
            {"endsNow", now.addSecs(-600), now},
            {"endedJust", now.addSecs(-600), now.addSecs(-1)},
            {"noEnd29", now.addSecs(-29 * 60), std::nullopt},
            {"noEnd31", now.addSecs(-31 * 60), std::nullopt},
            {"midnight", tomorrow, std::nullopt},
            {"tie", now.addSecs(3600), std::nullopt},
            {"dayAfter", dayAfter, std::nullopt},
            {"noStart", std::nullopt, std::nullopt},
        };
        // Seven loops go in and the first five come out.
        const QStringList loops = {"1", "2", "3", "4", "5", "6", "7"};
        const QList<DaySection> sections = buildDaySections(entries, loops, now, zone);
        QCOMPARE(sections.size(), 3);
        // Sorted by start: yesterday 10:00, then 9:31, 9:50 and the two at 11:00. The running
        // meeting is listed here though it began on another day.
        QCOMPARE(sections[0],
                 (DaySection {DaySection::Kind::UpNext, {"running", "noEnd29", "endsNow", "later", "tie"}}));
        // Midnight itself belongs to the new day, so 00:00 on the 5th is tomorrow and 00:00 on the
        // 6th is already beyond it.
        QCOMPARE(sections[1], (DaySection {DaySection::Kind::Tomorrow, {"midnight"}}));
        QCOMPARE(sections[2], (DaySection {DaySection::Kind::OpenLoops, {"1", "2", "3", "4", "5"}}));
        // A section with nothing in it is left out, so no input gives no sections, and the next
        // case has Tomorrow without an empty UpNext before it.
        QVERIFY(buildDaySections({}, {}, now, zone).isEmpty());
        const auto onlyTomorrow = buildDaySections({{"t", tomorrow.addSecs(3600), std::nullopt}}, {}, now, zone);
        QCOMPARE(onlyTomorrow, (QList<DaySection> {{DaySection::Kind::Tomorrow, {"t"}}}));
        // Equality takes the order of the ids into account; if it didn't, the comparisons above
        // would not check the sorting.
        QVERIFY(DaySection({DaySection::Kind::UpNext, {"a", "b"}})
                != DaySection({DaySection::Kind::UpNext, {"b", "a"}}));
    }

    // The night the clocks go forward (a 23-hour day in Berlin): the
    // boundaries stay on the zone's midnights.
    void daySectionsOverDaylightSaving()
    {
        const QTimeZone berlin("Europe/Berlin");
        const QDateTime now(QDate(2025, 3, 30), QTime(1, 30), berlin);
        const QDateTime lastOfToday(QDate(2025, 3, 30), QTime(23, 30), berlin);
        // Adding 24 hours to the midnight that starts the 30th gives 01:00 on the 31st, which
        // would put this meeting under today.
        const QDateTime firstOfTomorrow(QDate(2025, 3, 31), QTime(0, 0), berlin);
        const QDateTime lastOfTomorrow(QDate(2025, 3, 31), QTime(23, 59), berlin);
        // In the same way 48 hours would reach 01:00 on 1 April and pull this meeting into
        // tomorrow. It must be missing from the result.
        const QDateTime dayAfter(QDate(2025, 4, 1), QTime(0, 0), berlin);
        const auto sections = buildDaySections({{"today", lastOfToday, std::nullopt},
                                                {"tomorrow", firstOfTomorrow, std::nullopt},
                                                {"late", lastOfTomorrow, std::nullopt},
                                                {"after", dayAfter, std::nullopt}},
                                               {}, now, berlin);
        QCOMPARE(sections,
                 (QList<DaySection> {{DaySection::Kind::UpNext, {"today"}},
                                     {DaySection::Kind::Tomorrow, {"tomorrow", "late"}}}));
    }
};

// Runs with a QCoreApplication and no window system, so unlike the main window test this one needs
// no X server.
QTEST_GUILESS_MAIN(TestBriefRules)
#include "tst_briefrules.moc"
