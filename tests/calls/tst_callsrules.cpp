/*
 * Pins the text and filtering rules of the calls screens as exact expected values: row dates, ids
 * and order, search, day sections, date filters, subtitles, speaker names and the copied text.
 * Each test builds records with the small helpers at the top or the shared fixtures, passes them
 * to functions of the calls code and compares the strings, ids or counts that come back. Slots
 * ending in _data fill a table, and Qt Test runs the slot of the same name once per table row. The
 * current time, time zone and locale are handed in as arguments, so results don't depend on the
 * machine's clock or settings. Tests share no mutable state and can run alone or in any order.
 */
#include "calls/CallDetailText.h"
#include "calls/CallsText.h"
#include "calls/DateText.h"
#include "calls/MeetingFilter.h"
#include "Fixtures.h"

#include <QTest>

using namespace ph;
using namespace ph::calls;
using ph::test::call;
using ph::test::meeting;
using ph::test::utc;

namespace {

// Contains letters in lower case, so the upper-casing done for row ids shows up in a comparison.
const QString kUuidA = QStringLiteral("8f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b");
const QString kUuidB = QStringLiteral("11111111-2222-4333-8444-555555555555");

// UTC keeps the expected midnights easy to read. The en_GB default gives day before month, a
// 24-hour clock and weeks that start on Monday; tests that need Sunday weeks or a 12-hour clock
// pass en_US.
CalendarContext calendar(const char *locale = "en_GB")
{
    return {QTimeZone::utc(), QLocale(QString::fromLatin1(locale))};
}

// Keeps the order of the rows, so one comparison of the list checks both which rows came back and
// how they were sorted.
QStringList ids(const QList<MeetingRow> &rows)
{
    QStringList list;
    for (const MeetingRow &row : rows)
        list << row.id();
    return list;
}

// With neither a name nor a type the participant gets no contact at all, which is a different
// input from a contact whose name is missing or blank.
records::CallParticipantInfo participant(qint64 id, std::optional<QString> name, std::optional<QString> type = {})
{
    records::CallParticipantInfo info;
    info.id = id;
    if (name || type) {
        records::CallParticipantContact contact;
        contact.name = std::move(name);
        contact.contactType = std::move(type);
        info.contact = contact;
    }
    return info;
}

// An empty `who` makes a line that belongs to no participant, a case the turn and speaker rules
// treat separately.
records::CallTranscriptMessage line(qint64 id, const QString &text, std::optional<qint64> who)
{
    records::CallTranscriptMessage m;
    m.id = id;
    m.message = text;
    m.callParticipantId = who;
    return m;
}

// The defaults describe a bare promise: no due text, no quote and no evidence. A quote can be
// given with `evidenced` left false, which is how the copy test checks that such a quote is left
// out.
records::CallSummary::Commitment commitment(const QString &action, const QString &party, const QString &name,
                                            bool hedged, const QString &due = {}, const QString &quote = {},
                                            bool evidenced = false)
{
    records::CallSummary::Commitment c;
    c.action = action;
    c.party = party;
    c.partyName = name;
    c.hedged = hedged;
    c.dueText = due;
    c.quote = quote;
    c.evidenced = evidenced;
    return c;
}

// An absent state and the word "none" are different inputs, hence the optional. The context is set
// in both cases, so a call with no recap at all has to be tested by leaving CallDetailData::recap
// alone.
records::CallSummary recap(std::optional<QString> state, QList<records::CallSummary::Commitment> list)
{
    records::CallSummary summary;
    records::CallSummary::Context context;
    context.commitmentsState = std::move(state);
    context.commitments = std::move(list);
    summary.callContext = context;
    return summary;
}

records::InsightResponseItem insight(const QString &term, const QString &strength, const QString &summary,
                                     std::optional<qint64> target = {})
{
    records::InsightResponseItem item;
    item.term = term;
    item.strength = strength;
    item.summary = summary;
    item.guidedTillTranscriptId = target;
    return item;
}

} // namespace

class CallsRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // A row's instant: the start when present (never the timestamp after a
    // start that does not read), else the timestamp.
    void rowDate_data()
    {
        QTest::addColumn<QVariant>("startedAt");
        QTest::addColumn<QVariant>("timestamp");
        QTest::addColumn<QDateTime>("expected");
        // An invalid QVariant stands for a field that is absent. QVariant(QString()) would be
        // valid, so a table can tell a missing field from an empty one.
        const QVariant none;
        QTest::newRow("fraction") << QVariant(QStringLiteral("2026-03-01T10:00:00.250Z")) << none
                                  << utc("2026-03-01T10:00:00.250Z");
        // The offset is applied: 10:00 at +01:00 is the instant 09:00 UTC.
        QTest::newRow("whole seconds") << QVariant(QStringLiteral("2026-03-01T10:00:00+01:00")) << none
                                       << utc("2026-03-01T09:00:00Z");
        // An invalid QDateTime in the expected column means that the row must have no date. Here
        // the blank between date and time makes the start unreadable.
        QTest::newRow("blank for T") << QVariant(QStringLiteral("2026-03-01 10:00:00Z")) << none << QDateTime();
        QTest::newRow("bad start, good timestamp")
            << QVariant(QStringLiteral("soon")) << QVariant(QStringLiteral("2026-03-01T10:00:00Z")) << QDateTime();
        QTest::newRow("timestamp only") << none << QVariant(QStringLiteral("2026-03-01T10:00:00Z"))
                                        << utc("2026-03-01T10:00:00Z");
        QTest::newRow("neither") << none << none << QDateTime();
    }
    void rowDate()
    {
        QFETCH(QVariant, startedAt);
        QFETCH(QVariant, timestamp);
        QFETCH(QDateTime, expected);
        records::CallListItem item = call(1);
        // Assigning only when the variant is valid leaves the optional unset for `none`; an
        // unconditional toString() would store an empty string instead.
        if (startedAt.isValid())
            item.startedAt = startedAt.toString();
        if (timestamp.isValid())
            item.timestamp = timestamp.toString();
        const std::optional<QDateTime> date = MeetingRow(item).date();
        // Compares presence before the value, so a row without a date is never dereferenced.
        QCOMPARE(date.has_value(), expected.isValid());
        if (date)
            QCOMPARE(*date, expected);
    }

    void rowIdsAndOrder()
    {
        // The prefix keeps backend and local ids apart. A negative id keeps its own minus sign,
        // hence the two hyphens for -3.
        QCOMPARE(MeetingRow(call(42)).id(), QStringLiteral("backend-42"));
        QCOMPARE(MeetingRow(call(-3)).id(), QStringLiteral("backend--3"));
        // Local ids use the UUID in upper case and without braces, whatever the case of the text
        // it was made from.
        QCOMPARE(MeetingRow(meeting(kUuidA, utc("2026-03-01T10:00:00Z"))).id(),
                 QStringLiteral("local-8F1C2A34-5B6D-4E7F-8A9B-0C1D2E3F4A5B"));

        // Undated calls last, by the text of their ids; equal instants keep
        // backend before local; newer first.
        const QString same = QStringLiteral("2026-03-01T10:00:00Z");
        // Call 6 is a day newer and leads. Call 5 and the local meeting share 10:00, so the
        // backend row goes first. Calls 9, 100 and 10 have no date and close the list.
        const QList<MeetingRow> rows = MeetingRow::allRows(
            {call(9), call(100), call(10), call(5, same), call(6, QStringLiteral("2026-03-02T10:00:00Z"))},
            {meeting(kUuidA, utc("2026-03-01T10:00:00Z"))});
        // Text order puts "backend-10" before "backend-100" and both before "backend-9"; sorting
        // by number would give 9, 10, 100. The local id is taken from a meeting without a date
        // because it depends on the UUID alone.
        QCOMPARE(ids(rows),
                 (QStringList {QStringLiteral("backend-6"), QStringLiteral("backend-5"),
                               MeetingRow(meeting(kUuidA, {})).id(), QStringLiteral("backend-10"),
                               QStringLiteral("backend-100"), QStringLiteral("backend-9")}));
    }

    void search_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // The query is trimmed and compared without regard to case, so "  RUVU " finds "Ruvu Ltd".
        QTest::newRow("capitals with blanks") << false << QStringLiteral("  RUVU ") << true;
        // A query that is empty, or blank after trimming, filters nothing out.
        QTest::newRow("empty") << false << QString() << true;
        QTest::newRow("blanks") << false << QStringLiteral("   ") << true;
        // Part of a word is enough: "inbo" is found inside the call type "inbound".
        QTest::newRow("type") << false << QStringLiteral("inbo") << true;
        QTest::newRow("summary") << false << QStringLiteral("pricing") << true;
        QTest::newRow("absent") << false << QStringLiteral("zebra") << false;
        // The local meeting does carry "Ruvu", so this row fails if that field is ever added to
        // the search.
        QTest::newRow("local company is not searched") << true << QStringLiteral("ruvu") << false;
        QTest::newRow("local transcript") << true << QStringLiteral("Budget") << true;
    }
    void search()
    {
        QFETCH(bool, local);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        // The backend row has its account, type and summary filled with different words, so each
        // query in the table can hit just one of the fields.
        records::CallListItem item = call(1, std::nullopt, QStringLiteral("Ruvu Ltd"));
        item.callType = QStringLiteral("inbound");
        item.callSummary = QStringLiteral("Talked pricing");
        const MeetingRow row = local ? MeetingRow(meeting(kUuidA, utc("2026-03-01T10:00:00Z"), QStringLiteral("Ruvu"),
                                                          {QStringLiteral("zoom"), QStringLiteral("the budget")}))
                                     : MeetingRow(item);
        QCOMPARE(row.matches(query), matches);
        // A call with neither title nor account is found as "Unknown".
        QVERIFY(MeetingRow(call(2)).matches(QStringLiteral("know")));
    }

    void menus()
    {
        // Covers the ways two account names can be close: blanks around the name, a difference in
        // case, and a name made of blanks. A local meeting adds its own name to the same menu.
        const QList<MeetingRow> rows
            = MeetingRow::allRows({call(1, {}, QStringLiteral(" Ruvu ")), call(2, {}, QStringLiteral("Ruvu")),
                                   call(3, {}, QStringLiteral("ruvu")), call(4, {}, QStringLiteral("   ")),
                                   call(5, {}, QStringLiteral("Zeta"))},
                                  {meeting(kUuidA, utc("2026-03-01T10:00:00Z"), QStringLiteral("Acme"))});
        // " Ruvu " and "Ruvu" merge after trimming, "ruvu" stays a separate choice and the blank
        // name is dropped. Sorting is by character code, so upper-case "Zeta" comes before
        // lower-case "ruvu".
        QCOMPARE(MeetingRow::accountOptions(rows),
                 (QStringList {QStringLiteral("Acme"), QStringLiteral("Ruvu"), QStringLiteral("Zeta"),
                               QStringLiteral("ruvu")}));

        records::CallListItem withPeople = call(7);
        // Participant 2 has no contact and participant 4 has a blank name; both must disappear
        // from the names. The first and third become equal once trimmed.
        withPeople.callParticipants = QList<records::CallParticipantInfo> {
            participant(1, QStringLiteral(" Ann ")), participant(2, std::nullopt),
            participant(3, QStringLiteral("Ann")), participant(4, QStringLiteral(" "))};
        // A single row keeps its duplicates, so "Ann" is listed twice here. Removing them is left
        // to participantOptions.
        QCOMPARE(MeetingRow(withPeople).participants(), (QStringList {QStringLiteral("Ann"), QStringLiteral("Ann")}));
        QVERIFY(MeetingRow(meeting(kUuidA, utc("2026-03-01T10:00:00Z"))).participants().isEmpty());
        calls::LocalMeeting withSummary = meeting(kUuidB, utc("2026-03-01T10:00:00Z"));
        withSummary.people = {QStringLiteral("Bo"), QStringLiteral("Al")};
        // Names from both kinds of row are merged, made unique and sorted: Ann, Ann, Bo and Al
        // become Al, Ann, Bo.
        QCOMPARE(MeetingRow::participantOptions({MeetingRow(withPeople), MeetingRow(withSummary)}),
                 (QStringList {QStringLiteral("Al"), QStringLiteral("Ann"), QStringLiteral("Bo")}));
    }

    // Day sections by calendar days back from noon today, in a zone whose
    // midnight is not UTC's.
    void buckets_data()
    {
        QTest::addColumn<QString>("when");
        // The bucket travels as an int, so a failed comparison prints two plain numbers.
        QTest::addColumn<int>("bucket");
        // This instant is 23:00 UTC on 17 March, so counting days in UTC would wrongly call it
        // yesterday.
        QTest::newRow("midnight today") << QStringLiteral("2026-03-18T00:00:00+01:00") << int(Bucket::Today);
        // Dates in the future share the section for today.
        QTest::newRow("tomorrow") << QStringLiteral("2026-03-19T09:00:00+01:00") << int(Bucket::Today);
        // Just over 12 hours before noon, yet one calendar day back. Counting elapsed 24-hour
        // periods would give zero days and put it under today.
        QTest::newRow("23:59 yesterday") << QStringLiteral("2026-03-17T23:59:00+01:00") << int(Bucket::Yesterday);
        QTest::newRow("6 days") << QStringLiteral("2026-03-12T08:00:00+01:00") << int(Bucket::ThisWeek);
        // Seven days back is the first day outside the week section; 12 March, six days back, is
        // the last one inside.
        QTest::newRow("7 days") << QStringLiteral("2026-03-11T08:00:00+01:00") << int(Bucket::ThisMonth);
        QTest::newRow("29 days") << QStringLiteral("2026-02-17T08:00:00+01:00") << int(Bucket::ThisMonth);
        // From 18 March, 18 days back is 28 February and 12 more is 16 February: 30 days, the
        // first that counts as earlier.
        QTest::newRow("30 days") << QStringLiteral("2026-02-16T08:00:00+01:00") << int(Bucket::Earlier);
        QTest::newRow("undated") << QString() << int(Bucket::Undated);
    }
    void buckets()
    {
        QFETCH(QString, when);
        QFETCH(int, bucket);
        // Paris is at +01:00 on these March and February dates, so the offsets in the table are
        // local times there. The zone is looked up by name and needs the time zone data of the
        // system or of Qt.
        const CalendarContext paris {QTimeZone("Europe/Paris"), QLocale(QStringLiteral("fr_FR"))};
        const QDateTime noon = QDateTime::fromString(QStringLiteral("2026-03-18T12:00:00+01:00"), Qt::ISODate);
        // An empty cell becomes an absent start, not a start with empty text.
        const MeetingRow row(call(1, when.isEmpty() ? std::nullopt : std::optional<QString>(when)));
        QCOMPARE(int(row.bucket(noon, paris)), bucket);
    }

    // The year is left out when it equals the year of `now` and shown otherwise. The order of the
    // parts, the clock and the U+202F narrow space before "PM" come from the locale, so a plain
    // space there would not compare equal.
    void dateLabels()
    {
        const QDateTime now = utc("2026-03-18T12:00:00Z");
        QCOMPARE(dateText(std::nullopt, now, calendar()), QString());
        const QString thisYear = dateText(utc("2026-03-03T14:05:00Z"), now, calendar());
        QCOMPARE(thisYear, QStringLiteral("Tue, 3 Mar, 14:05"));
        QVERIFY(dateText(utc("2025-03-03T14:05:00Z"), now, calendar()).contains(QStringLiteral("2025")));
        // The locale's own order and clock.
        QCOMPARE(dateText(utc("2026-03-03T14:05:00Z"), now, calendar("en_US")),
                 QStringLiteral("Tue, Mar 3, 2:05\u202FPM"));
    }

    void filterActivity_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("active");
        QTest::newRow("default") << 0 << false;
        QTest::newRow("source local") << 1 << true;
        // An empty string is still a chosen account. The filter must test whether the optional is
        // set, not whether its text is empty.
        QTest::newRow("empty account") << 2 << true;
        QTest::newRow("a day") << 3 << true;
        QTest::newRow("preset") << 4 << true;
        QTest::newRow("empty participant") << 5 << true;
    }
    void filterActivity()
    {
        QFETCH(int, change);
        QFETCH(bool, active);
        // Starts from a default filter and changes one field, so each table row shows that this
        // field alone makes the filter active.
        MeetingFilter filter;
        switch (change) {
        case 1: filter.source = MeetingFilter::Source::Local; break;
        case 2: filter.account = QString(); break;
        case 3: filter.day = QDate(2026, 3, 1); break;
        case 4: filter.preset = MeetingFilter::Preset::Yesterday; break;
        case 5: filter.participant = QString(); break;
        default: break;
        }
        QCOMPARE(filter.isActive(), active);
    }

    // Ranges start at a midnight and end, excluded, at the next one; weeks
    // start on the locale's first day.
    void dateRanges_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const QDateTime sunday = utc("2026-03-22T15:00:00Z");
        // 22 March 2026 is a Sunday, the day on which the two conventions differ most: with Sunday
        // weeks it opens the week of 22 to 28 March, with Monday weeks it closes the week of 16 to
        // 22 March.
        QTest::newRow("this week, Sunday weeks") << "en_US" << sunday << int(MeetingFilter::Preset::ThisWeek)
                                                 << utc("2026-03-22T00:00:00Z") << utc("2026-03-29T00:00:00Z");
        QTest::newRow("this week, Monday weeks") << "en_GB" << sunday << int(MeetingFilter::Preset::ThisWeek)
                                                 << utc("2026-03-16T00:00:00Z") << utc("2026-03-23T00:00:00Z");
        QTest::newRow("last week, Monday weeks") << "en_GB" << sunday << int(MeetingFilter::Preset::LastWeek)
                                                 << utc("2026-03-09T00:00:00Z") << utc("2026-03-16T00:00:00Z");
        QTest::newRow("today") << "en_GB" << sunday << int(MeetingFilter::Preset::Today) << utc("2026-03-22T00:00:00Z")
                               << utc("2026-03-23T00:00:00Z");
        QTest::newRow("yesterday") << "en_GB" << sunday << int(MeetingFilter::Preset::Yesterday)
                                   << utc("2026-03-21T00:00:00Z") << utc("2026-03-22T00:00:00Z");
        // Today counts as one of the 30 days, so the range goes back 29 days from 31 March to 2
        // March and ends at the midnight after today, 1 April.
        QTest::newRow("last 30 days on 31 March")
            << "en_GB" << utc("2026-03-31T10:00:00Z") << int(MeetingFilter::Preset::Last30Days)
            << utc("2026-03-02T00:00:00Z") << utc("2026-04-01T00:00:00Z");
    }
    void dateRanges()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, now);
        QFETCH(int, preset);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        MeetingFilter filter;
        filter.preset = MeetingFilter::Preset(preset);
        const CalendarContext context {QTimeZone::utc(), QLocale(locale)};
        const std::optional<DateRange> range = filter.dateRange(now, context);
        // Stops the test here if no range came back, since the lines below dereference it.
        QVERIFY(range);
        QCOMPARE(range->start, start);
        QCOMPARE(range->end, end);
        // Checks the half-open rule at its edges: the start is inside, the end is outside, and so
        // is the millisecond before the start.
        QVERIFY(range->contains(start));
        QVERIFY(!range->contains(end));
        QVERIFY(!range->contains(start.addMSecs(-1)));
    }

    // A row exactly at midnight belongs to the day it starts, not to the day
    // before as well.
    void midnightBelongsToOneDay()
    {
        // The row lies exactly on the boundary between 22 and 23 March, where a range with an
        // inclusive end would claim it for both days.
        const QList<MeetingRow> rows = MeetingRow::allRows({call(1, QStringLiteral("2026-03-23T00:00:00Z"))}, {});
        MeetingFilter today;
        today.preset = MeetingFilter::Preset::Today;
        MeetingFilter yesterday;
        yesterday.preset = MeetingFilter::Preset::Yesterday;
        // matchingRows returns day sections, so size() counts sections; with a single row that is
        // 0 or 1. Seen on the 22nd, today ends at the row's own instant and leaves it out.
        QCOMPARE(today.matchingRows(rows, utc("2026-03-22T15:00:00Z"), {}, calendar()).size(), size_t(0));
        // Seen on the 24th, yesterday starts at that instant and includes the row.
        QCOMPARE(yesterday.matchingRows(rows, utc("2026-03-24T09:00:00Z"), {}, calendar()).size(), size_t(1));
        QCOMPARE(today.matchingRows(rows, utc("2026-03-23T09:00:00Z"), {}, calendar()).size(), size_t(1));
    }

    void matching()
    {
        const QDateTime now = utc("2026-03-31T12:00:00Z");
        // With `now` on 31 March, call 2 is 29 days back and sits on the first instant of the
        // 30-day range. Call 3 is one minute earlier, on the day before, and call 4 has no date.
        const QList<MeetingRow> rows
            = MeetingRow::allRows({call(1, QStringLiteral("2026-03-31T09:00:00Z"), QStringLiteral("Ruvu")),
                                   call(2, QStringLiteral("2026-03-02T00:00:00Z"), QStringLiteral("ruvu")),
                                   call(3, QStringLiteral("2026-03-01T23:59:00Z")), call(4)},
                                  {meeting(kUuidA, utc("2026-03-30T10:00:00Z"), QStringLiteral("Ruvu"))});
        // Writes each section as "label:id,id", so one comparison covers the sections, their order
        // and the rows inside them.
        auto sectionsOf = [&](const MeetingFilter &filter, const QString &query = {}) {
            QStringList out;
            for (const DaySection &section : filter.matchingRows(rows, now, query, calendar()))
                out << bucketLabel(section.bucket) + u':' + ids(section.rows).join(u',');
            return out;
        };
        const QString local = MeetingRow(meeting(kUuidA, {})).id();
        // A default filter lets everything through, the undated call included.
        QCOMPARE(sectionsOf({}),
                 (QStringList {QStringLiteral("Today:backend-1"), QStringLiteral("Yesterday:") + local,
                               QStringLiteral("Last 30 days:backend-2"), QStringLiteral("Earlier:backend-3"),
                               QStringLiteral("No date:backend-4")}));
        // The range keeps call 2 at its very start and drops call 3. The undated call goes too,
        // because a row without a date can't lie in a range.
        MeetingFilter last30;
        last30.preset = MeetingFilter::Preset::Last30Days;
        QCOMPARE(sectionsOf(last30),
                 (QStringList {QStringLiteral("Today:backend-1"), QStringLiteral("Yesterday:") + local,
                               QStringLiteral("Last 30 days:backend-2")}));
        // A chosen day overrides the preset. Last week would be 23 to 29 March here and would not
        // contain 2 March, so the result can only come from the day.
        MeetingFilter dayOverPreset;
        dayOverPreset.preset = MeetingFilter::Preset::LastWeek;
        dayOverPreset.day = QDate(2026, 3, 2);
        QCOMPARE(sectionsOf(dayOverPreset), QStringList {QStringLiteral("Last 30 days:backend-2")});
        // The account must match in case, so call 2 under "ruvu" is left out, while the local
        // meeting under "Ruvu" stays in.
        MeetingFilter account;
        account.account = QStringLiteral("Ruvu");
        QCOMPARE(sectionsOf(account),
                 (QStringList {QStringLiteral("Today:backend-1"), QStringLiteral("Yesterday:") + local}));
        // Source and query apply together. The search ignores case, so it finds both "Ruvu" and
        // "ruvu", and the source then excludes the local meeting.
        MeetingFilter team;
        team.source = MeetingFilter::Source::Team;
        QCOMPARE(sectionsOf(team, QStringLiteral("ruvu")),
                 (QStringList {QStringLiteral("Today:backend-1"), QStringLiteral("Last 30 days:backend-2")}));
        MeetingFilter thisComputer;
        thisComputer.source = MeetingFilter::Source::Local;
        QCOMPARE(sectionsOf(thisComputer), QStringList {QStringLiteral("Yesterday:") + local});
        // When nothing matches, the result has no sections at all, not sections without rows.
        MeetingFilter nobody;
        nobody.participant = QStringLiteral("Ann");
        QVERIFY(sectionsOf(nobody).isEmpty());
    }

    void listTexts()
    {
        const QDateTime now = utc("2026-03-18T12:00:00Z");
        calls::LocalMeeting m = meeting(kUuidA, utc("2026-03-03T14:05:00Z"));
        QCOMPARE(localSubtitle(m, now, calendar()), QStringLiteral("Tue, 3 Mar, 14:05 · 3m 07s"));
        // One step is written in the singular and three in the plural; the text above, before the
        // count is set, has no such part.
        m.actionItemCount = 1;
        QCOMPARE(localSubtitle(m, now, calendar()), QStringLiteral("Tue, 3 Mar, 14:05 · 3m 07s · 1 next step"));
        m.actionItemCount = 3;
        QCOMPARE(localSubtitle(m, now, calendar()), QStringLiteral("Tue, 3 Mar, 14:05 · 3m 07s · 3 next steps"));

        records::CallListItem c = call(1, QStringLiteral("2026-03-03T14:05:00Z"));
        // The end lies five minutes before the start. The duration is held at "0 min" instead of
        // turning negative.
        c.endedAt = QStringLiteral("2026-03-03T14:00:00Z");
        c.callType = QStringLiteral("Inbound");
        QCOMPARE(backendSubtitle(c, now, calendar()), QStringLiteral("Tue, 3 Mar, 14:05 · 0 min · Inbound"));
        // The symbol depends on the exact text "inbound". "Inbound" with a capital gets the
        // up-right arrow, and the lower-case form set next gets the down-left one.
        QCOMPARE(backendSymbol(c), QStringLiteral("phone.arrow.up.right"));
        c.callType = QStringLiteral("inbound");
        QCOMPARE(backendSymbol(c), QStringLiteral("phone.arrow.down.left"));
        // With no date, duration or type there is nothing to join, so no stray separators remain.
        QCOMPARE(backendSubtitle(call(2), now, calendar()), QString());
        // Letters after the first of each word are lowered as well, so "OUTBOUND" becomes
        // "Outbound".
        QCOMPARE(capitalisedWords(QStringLiteral("cold OUTBOUND call")), QStringLiteral("Cold Outbound Call"));
        // "Unknown" is for calls that have neither a title nor an account. A title that is present
        // but empty is used as it stands, even when there is an account, as the next line shows.
        QCOMPARE(backendTitle(call(3)), QStringLiteral("Unknown"));
        QCOMPARE(backendTitle(call(3, {}, QStringLiteral("Acme"), QString())), QString());

        // The query and the range each add their own part to the sentence, so the three calls
        // cover either one alone and both together.
        QCOMPARE(noMatchMessage(QStringLiteral("zed"), false), QStringLiteral("No calls match “zed”."));
        QCOMPARE(noMatchMessage(QString(), true), QStringLiteral("No calls in that range."));
        QCOMPARE(noMatchMessage(QStringLiteral("zed"), true), QStringLiteral("No calls match “zed” in that range."));

        MeetingFilter filter;
        QCOMPARE(dateFilterLabel(filter, now, calendar()), QStringLiteral("Any time"));
        // A day in the current year is labelled without its year; the 2025 day below has to show
        // it.
        filter.day = QDate(2026, 3, 3);
        QCOMPARE(dateFilterLabel(filter, now, calendar()), QStringLiteral("Tue, 3 Mar"));
        filter.day = QDate(2025, 3, 3);
        QVERIFY(dateFilterLabel(filter, now, calendar()).contains(QStringLiteral("2025")));

        using ph::recorder::OrvoTranscriptFormatter::exportFooter;
        QCOMPARE(withFooter(QStringLiteral("text"), exportFooter(true, false)),
                 QStringLiteral("text\n\nRecorded with Parleyhound - meetings that never leave your computer"));
        // While meeting sync is on the footer claims nothing about where meetings stay.
        QCOMPARE(withFooter(QStringLiteral("text"), exportFooter(true, true)),
                 QStringLiteral("text\n\nRecorded with Parleyhound"));
        // With its first argument false, exportFooter leaves the text unchanged, without even a
        // trailing blank line.
        QCOMPARE(withFooter(QStringLiteral("text"), exportFooter(false, true)), QStringLiteral("text"));
        // Empty text stays empty, so a copy with no content doesn't turn into a lone footer.
        QCOMPARE(withFooter(QString(), exportFooter(true, false)), QString());
        // Labels are matched exactly, capitals included; other text gives no preset, so the caller
        // has to handle an empty result.
        QCOMPARE(presetFromLabel(QStringLiteral("Last week")), MeetingFilter::Preset::LastWeek);
        QVERIFY(!presetFromLabel(QStringLiteral("last week")));
        QCOMPARE(sourceFromLabel(QStringLiteral("Team")), MeetingFilter::Source::Team);
    }

    void detailHeader_data()
    {
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<QVariant>("account");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("expectedMeta");
        const QVariant none;
        // An empty title that is present wins over the account "Acme", and the header stays empty.
        QTest::newRow("empty title") << QVariant(QString()) << QVariant(QStringLiteral("Acme")) << none << QString()
                                     << QStringLiteral("31 min · Tue, 3 Mar, 14:05");
        // With no title the account takes its place. The type joins the meta line in capitalised
        // words.
        QTest::newRow("account") << none << QVariant(QStringLiteral("Acme")) << QVariant(QStringLiteral("cold call"))
                                 << QStringLiteral("Acme") << QStringLiteral("Cold Call · 31 min · Tue, 3 Mar, 14:05");
        QTest::newRow("nothing") << none << none << none << QStringLiteral("Unknown")
                                 << QStringLiteral("31 min · Tue, 3 Mar, 14:05");
    }
    void detailHeader()
    {
        QFETCH(QVariant, title);
        QFETCH(QVariant, account);
        QFETCH(QVariant, type);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, expectedMeta);
        records::CallListItem c = call(1, QStringLiteral("2026-03-03T14:05:00Z"));
        // 14:05:00 to 14:36:30 is 31 and a half minutes; the expected "31 min" shows that the
        // spare seconds are dropped, not rounded up.
        c.endedAt = QStringLiteral("2026-03-03T14:36:30Z");
        c.timestamp = QStringLiteral("2026-03-03T14:05:00Z");
        if (title.isValid())
            c.callTitle = title.toString();
        if (account.isValid())
            c.accountName = account.toString();
        if (type.isValid())
            c.callType = type.toString();
        // Before any call is known the header reads "Call" and the meta line is empty.
        CallDetailData data;
        QCOMPARE(headerTitle(data), QStringLiteral("Call"));
        QCOMPARE(headerMeta(data, calendar()), QString());
        // The seed alone is enough to fill the header; `data.call` is still unset here.
        data.seed = c;
        QCOMPARE(headerTitle(data), expectedTitle);
        QCOMPARE(headerMeta(data, calendar()), expectedMeta);
    }

    void detailSections()
    {
        CallDetailData data;
        records::CallListItem c = call(1);
        // After trimming, "N/A" counts as no follow-up. The comparison minds case: " n/a " further
        // down is kept, and comes back trimmed.
        c.followUp = QStringLiteral("\n N/A \n");
        c.callHealthOverview = QStringLiteral("health");
        data.call = c;
        QVERIFY(!followUpText(data));
        // Without a summary the health overview is shown in its place.
        QCOMPARE(whatMatteredText(data), QStringLiteral("health"));
        data.call->followUp = QStringLiteral(" n/a ");
        QCOMPARE(followUpText(data), QStringLiteral("n/a"));
        // A summary that is present wins over the health overview even if it holds nothing but
        // line breaks, and it is returned untrimmed. isBlankText treats spaces and tabs as blank
        // but not line breaks, which is why the two checks differ.
        data.call->callSummary = QStringLiteral("\n\n");
        QCOMPARE(whatMatteredText(data), QStringLiteral("\n\n"));
        QVERIFY(!isBlankText(whatMatteredText(data)));
        data.call->callSummary = QStringLiteral(" \t ");
        QVERIFY(isBlankText(whatMatteredText(data)));

        // Without a "self_rep" contact nobody is the user.
        QVERIFY(
            selfRepParticipantIds({participant(1, QStringLiteral("Prospect")), participant(2, QStringLiteral("Other"))})
                .isEmpty());
        // The ids found this way are what the transcript texts use to choose between "You" and
        // "Them".
        QCOMPARE(selfRepParticipantIds({participant(1, QStringLiteral("P"), QStringLiteral("prospect")),
                                        participant(2, QStringLiteral("Me"), QStringLiteral("self_rep"))}),
                 QSet<qint64> {2});

        // The later of two guidance messages for one line wins.
        records::CallGuidanceMessage first;
        first.guidedTillTranscriptId = 5;
        first.message = QStringLiteral("first");
        // Copies the anchor 5 along with the rest, so both messages compete for the same
        // transcript line.
        records::CallGuidanceMessage second = first;
        second.message = QStringLiteral("second");
        records::CallGuidanceMessage loose;
        loose.message = QStringLiteral("no anchor");
        // The message without an anchor sits between the two and must be skipped, so the map ends
        // up with one entry.
        data.guidance = {first, loose, second};
        QCOMPARE(guidanceByTranscriptId(data).size(), 1);
        QCOMPARE(guidanceByTranscriptId(data).value(5).message, QStringLiteral("second"));
        // Kinds are matched exactly. "Pace" with a capital and a missing kind both fall back to
        // the general label.
        QCOMPARE(guidanceKindLabel(QStringLiteral("pace")), QStringLiteral("How it could be said better"));
        QCOMPARE(guidanceKindLabel(QStringLiteral("drift")), QStringLiteral("AI Guidance Received"));
        QCOMPARE(guidanceKindLabel(QStringLiteral("sentiment")), QStringLiteral("Sentiment Analysis"));
        QCOMPARE(guidanceKindLabel(QStringLiteral("Pace")), QStringLiteral("AI Guidance"));
        QCOMPARE(guidanceKindLabel(std::nullopt), QStringLiteral("AI Guidance"));

        // Coverage: empty insights leave every row open and none covered.
        data.insights = {};
        // With no insights all ten rows are still questions. The counts below split the same ten
        // into one covered and nine open.
        QCOMPARE(questionsToAsk(data).size(), 10);
        QVERIFY(coveredItems(data).isEmpty());
        // "Strong " counts as strong despite its capital and trailing blank. The weak insight on
        // the same term doesn't undo that, and "champion" stays open because weak is not enough to
        // cover a row.
        data.insights = {insight(QStringLiteral("timeline"), QStringLiteral("Strong "), QStringLiteral("Q3")),
                         insight(QStringLiteral("timeline"), QStringLiteral("weak"), QString()),
                         insight(QStringLiteral("champion"), QStringLiteral("weak"), QStringLiteral("maybe"))};
        QCOMPARE(coveredItems(data).size(), 1);
        QCOMPARE(questionsToAsk(data).size(), 9);
        // The lookup by term ignores strength and returns both timeline insights.
        QCOMPARE(insightsForTerm(data, QStringLiteral("timeline")).size(), 2);
        // The bullet under the row comes from the strong insight; the weak one has no summary and
        // adds no line.
        QCOMPARE(coveredCopyText(data),
                 QStringLiteral("Covered on this call\n\n- Timeline — Confirmed & quantified\n    · Q3"));
        QVERIFY(questionsCopyText(data).contains(
            QStringLiteral("Internal support - Who else internally feels this pain and would back a change?")));
    }

    void boldRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Markers are consumed in pairs. The third one has no partner, so it stays in the text as
        // typed.
        QTest::newRow("pair and lone marker")
            << QStringLiteral("a **big** deal ** left") << QStringLiteral("a <b>big</b> deal ** left");
        // A pair with nothing between disappears and leaves no empty bold tags behind.
        QTest::newRow("empty pair") << QStringLiteral("x****y") << QStringLiteral("xy");
        QTest::newRow("two pairs") << QStringLiteral("**a** and **b**") << QStringLiteral("<b>a</b> and <b>b</b>");
        // The text itself is escaped while the bold tags are not, so a typed "<i>" shows as
        // characters and can't act as markup.
        QTest::newRow("escaped") << QStringLiteral("<i> & **x**") << QStringLiteral("&lt;i&gt; &amp; <b>x</b>");
        QTest::newRow("no markers") << QStringLiteral("plain") << QStringLiteral("plain");
    }
    void boldRuns()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(markedRichText(text), html);
    }

    void speakers_data()
    {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("firstName");
        QTest::addColumn<QVariant>("label");
        const QVariant none;
        // A seller whose name is blank after trimming is taken to be the user.
        QTest::newRow("seller, blank") << "seller"
                                       << " \t" << QVariant(QStringLiteral("Dana")) << QVariant(QStringLiteral("You"));
        // The name is trimmed and compared without case, and "dana" is accepted against a stored
        // first name of "Dana Lee".
        QTest::newRow("seller, own name")
            << "seller"
            << " dana " << QVariant(QStringLiteral("Dana Lee")) << QVariant(QStringLiteral("You"));
        QTest::newRow("seller, other") << "seller"
                                       << "Sam" << QVariant(QStringLiteral("Dana")) << QVariant(QStringLiteral("Sam"));
        // Without a stored first name the seller can't be recognised as the user, so the name
        // itself is shown.
        QTest::newRow("seller, no first name") << "seller"
                                               << "Dana" << none << QVariant(QStringLiteral("Dana"));
        QTest::newRow("customer, blank") << "customer"
                                         << "" << none << QVariant(QStringLiteral("Unknown participant"));
        QTest::newRow("customer") << "customer"
                                  << " Kim " << none << QVariant(QStringLiteral("Kim"));
        // The party is matched exactly: "Seller" is neither of the known parties and gets no label
        // at all, not the label for an unknown participant.
        QTest::newRow("other case") << "Seller"
                                    << "" << none << none;
    }
    void speakers()
    {
        QFETCH(QString, party);
        QFETCH(QString, name);
        QFETCH(QVariant, firstName);
        QFETCH(QVariant, label);
        const std::optional<QString> first
            = firstName.isValid() ? std::optional<QString>(firstName.toString()) : std::nullopt;
        const std::optional<QString> got = speakerLabel(party, name, first);
        QCOMPARE(got.has_value(), label.isValid());
        if (got)
            QCOMPARE(*got, label.toString());
    }

    void turnsAndTranscriptCopy()
    {
        CallDetailData data;
        data.selfRepIds = {1};
        // Two lines by the user, one each by participants 2 and 3, then two that belong to no
        // participant.
        data.transcripts = {line(1, QStringLiteral("Hi"), 1),           line(2, QStringLiteral(" there "), 1),
                            line(3, QStringLiteral("Hello"), 2),        line(4, QStringLiteral("Also"), 3),
                            line(5, QStringLiteral("?"), std::nullopt), line(6, QStringLiteral("!"), std::nullopt)};
        QList<bool> turns;
        for (qsizetype i = 0; i < data.transcripts.size(); ++i)
            turns << startsTurn(data.transcripts, i);
        // A turn starts at the first line and wherever the participant id changes. Two lines
        // without an id count as the same speaker, so the last one continues the turn.
        QCOMPARE(turns, (QList<bool> {true, false, true, true, true, false}));
        // Participants 2 and 3 are both "Them", yet each gets a heading because turns follow ids
        // and not labels. Line text is copied untrimmed, as " there " shows.
        QCOMPARE(transcriptCopyText(data),
                 QStringLiteral("You\nHi\n there \n\nThem\nHello\n\nThem\nAlso\n\nThem\n?\n!"));
        // A line without a participant is never attributed to the user.
        data.transcripts = {line(9, QStringLiteral("Only"), std::nullopt)};
        QCOMPARE(speakerText(data, data.transcripts.first()), QStringLiteral("Them"));
    }

    void commitmentCopies()
    {
        CallDetailData data;
        // With no recap there is nothing to copy, not even a heading, and the card is hidden.
        QCOMPARE(commitmentsCopyText(data), QString());
        QCOMPARE(int(commitmentsCard(data)), int(CommitmentsCard::Hidden));
        data.recap = recap(QStringLiteral("none"), {});
        QCOMPARE(commitmentsCopyText(data), QStringLiteral("Commitments\n\nNothing was promised on this call."));
        QCOMPARE(int(commitmentsCard(data)), int(CommitmentsCard::NonePromised));
        data.recap = recap(QStringLiteral("unavailable"), {});
        QCOMPARE(commitmentsCopyText(data),
                 QStringLiteral("Commitments\n\nCommitments could not be read from this call."));
        // An empty list with state "ok" hides the card; it doesn't claim that nothing was
        // promised, which needs the state "none".
        data.recap = recap(QStringLiteral("ok"), {});
        QCOMPARE(int(commitmentsCard(data)), int(CommitmentsCard::Hidden));
        // The state is matched exactly: "OK" keeps the card hidden even though the list has an
        // item.
        data.recap = recap(QStringLiteral("OK"),
                           {commitment(QStringLiteral("Send deck"), QStringLiteral("seller"), {}, false)});
        QCOMPARE(int(commitmentsCard(data)), int(CommitmentsCard::Hidden));

        // An absent state hides the card too, but the copied text still lists the items. The three
        // differ in what they print: a full one with due text and quote, a hedged one, and one
        // with a blank name.
        data.recap
            = recap(std::nullopt,
                    {commitment(QStringLiteral("Send deck"), QStringLiteral("seller"), QString(), false,
                                QStringLiteral("Friday"), QStringLiteral("I'll send it"), true),
                     commitment(QStringLiteral("Loop in legal"), QStringLiteral("Seller"), QStringLiteral("Kim"), true),
                     commitment(QStringLiteral("Share budget"), QStringLiteral("customer"), QStringLiteral(" "), false,
                                {}, QStringLiteral("quote"), false)});
        QCOMPARE(int(commitmentsCard(data)), int(CommitmentsCard::Hidden));
        // Hedged items move under the second heading, so "Loop in legal" comes last although it
        // was second. Its party "Seller" is not recognised, so no name follows, not even Kim. The
        // quote of "Share budget" is omitted because it is not evidenced.
        QCOMPARE(commitmentsCopyText(data),
                 QStringLiteral("Commitments\n\nAGREED\n- Send deck, Friday (You)\n    “I'll send it”\n"
                                "- Share budget (Unknown participant)\n\nMENTIONED, NOT COMMITTED\n- Loop in legal"));
    }

    void wholeCall()
    {
        CallDetailData data;
        records::CallListItem c = call(1);
        c.callTitle = QStringLiteral("Acme intro");
        c.callType = QStringLiteral("outbound");
        data.call = c;
        // Every coverage row is open without insights, so the questions follow.
        const QString open = QStringLiteral("Get answered next\n\n") + questionsCopyText(data);
        // Parts without content are left out with their headings, so the title and type are
        // followed directly by the questions.
        QCOMPARE(wholeCallCopyText(data, calendar()), QStringLiteral("Acme intro\nOutbound\n\n") + open);
        // Without a title the first line is dropped; the copy doesn't fall back to "Unknown" as
        // the header does.
        data.call->callTitle.reset();
        // The copy is plain text, so the bold markers stay as they are.
        data.call->callSummary = QStringLiteral("It **went** well");
        data.call->followUp = QStringLiteral("Thanks!");
        data.transcripts = {line(1, QStringLiteral("Hi"), 2)};
        // Fixes the order of the parts: what mattered, questions, follow-up, transcript. `open`
        // can be reused because the insights haven't changed. No user ids are set, so participant
        // 2 is "Them".
        QCOMPARE(wholeCallCopyText(data, calendar()),
                 QStringLiteral("Outbound\n\nWhat mattered\n\nIt **went** well\n\n") + open
                     + QStringLiteral("\n\nFollow-up email\n\nThanks!\n\nTranscript\n\nThem\nHi"));
    }
};

// Runs on a QCoreApplication without a window system, so nothing tested here may need fonts or a
// display. The moc include after it is required because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(CallsRulesTest)
#include "tst_callsrules.moc"
