/*
 * Checks how a chat question and the user's records become the context blocks sent along with it.
 * The path under test has three stages: buildLocal condenses stored records into a
 * ChatSelectionInput, Intent reads the question, and Blocks picks, formats and packs blocks within
 * a character budget. Most tests fill the input by hand, so that a stage can fail without the
 * others. The current time and the zone are passed in as arguments, which keeps labels and
 * calendar windows the same on any day and machine. Block order matters as much as content, so
 * results are mostly compared as ordered lists of ids.
 */
#include "chat/ChatContext.h"
#include "chat/ChatIntent.h"
#include "chat/ChatSelectionInput.h"

#include <QTest>
#include <QTimeZone>

using namespace ph;
using namespace ph::chat;
using records::ChatContextBlock;
namespace Blocks = ph::chat::ContextBlocks;

// Lets the intent column of the test table hold this enum. The macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(ph::chat::ChatIntent)

namespace {

// The same zone as in at() and kNow, so an hour passed to at() is the hour that shows up in a
// label, and a day always has 86400 seconds.
const QTimeZone kZone = QTimeZone::utc();
// A Monday.
const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());

// Seconds since the epoch for a time in March 2026. at(2, 0) is the midnight that starts the day
// of kNow, and at(2, 10) is kNow itself.
double at(int day, int hour, int minute = 0)
{
    return double(QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::utc()).toSecsSinceEpoch());
}

// The two-letter "ai" is here for the short word rows: it may match only when the question writes
// it in capitals.
const QList<KnownCompany> kCompanies {{"acme.example", "Acme"}, {"globex.com", "Globex"}, {"ai", "AI"}};

// Makes a meeting of half an hour. No company key means a meeting that belongs to no known
// company, which several tests depend on.
ChatSelectionInput::Meeting meeting(const QString &id, double date, std::optional<QString> company,
                                    const QString &summary = QStringLiteral("Talked pricing"))
{
    ChatSelectionInput::Meeting m;
    m.id = id;
    m.companyKey = std::move(company);
    m.title = QStringLiteral("Meeting ") + id;
    m.date = date;
    m.summary = summary;
    m.endedAt = date + 1800;
    return m;
}

// The struct is filled by position, with the title second; here the title comes last so that it
// can have a default.
ChatSelectionInput::Capture capture(const QString &id, const QString &snippet, std::optional<QString> domain,
                                    double capturedAt, const QString &title = QStringLiteral("Page"))
{
    return {id, title, QStringLiteral("Browser"), snippet, capturedAt, std::move(domain)};
}

// Keeps order and duplicates, so comparing two lists also checks the ranking and the number of
// blocks.
QStringList ids(const QList<ChatContextBlock> &blocks)
{
    QStringList list;
    for (const ChatContextBlock &block : blocks)
        list << block.sourceId;
    return list;
}

// The title is empty, so the block costs exactly length characters against a budget.
ChatContextBlock sized(const QString &id, int length)
{
    return {QStringLiteral("local"), id, QString(), QString(length, u'x')};
}

} // namespace

class ChatContextTest : public QObject
{
    Q_OBJECT

private slots:
    // Most rows hold words of more than one intent and pin down which one wins. A change in the
    // order of the classifier's checks should show up here first.
    void intents_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<ChatIntent>("intent");
        QTest::newRow("self coaching beats company")
            << "How did I do on my call with Acme?" << ChatIntent::SelfCoaching;
        // Two company names outweigh "tomorrow"; with one name, as in the next row, the calendar
        // wins.
        QTest::newRow("two companies") << "Compare Acme and Globex tomorrow" << ChatIntent::Comparative;
        QTest::newRow("company and tomorrow") << "Acme tomorrow" << ChatIntent::Calendar;
        QTest::newRow("company alone") << "What happened with acme?" << ChatIntent::DealRecall;
        QTest::newRow("activity beats calendar") << "what did I do this week" << ChatIntent::Activity;
        // Naming a company takes the question away from Activity, although the words are otherwise
        // those of the row above.
        QTest::newRow("activity with company") << "what did I do this week at Acme" << ChatIntent::Calendar;
        QTest::newRow("product") << "Can we integrate with your API" << ChatIntent::Product;
        // "can we" with nothing after it asks about no product.
        QTest::newRow("trailing can we") << "so can we" << ChatIntent::None;
        QTest::newRow("calendar before person") << "Who's joining the call tomorrow" << ChatIntent::Calendar;
        QTest::newRow("person") << "Who is Dana?" << ChatIntent::Person;
        QTest::newRow("blank") << " \n\t " << ChatIntent::None;
        // The calendar word sits inside a longer one and must still count.
        QTest::newRow("rescheduled") << "was it rescheduled" << ChatIntent::Calendar;
        QTest::newRow("short word capital") << "What about AI?" << ChatIntent::DealRecall;
        QTest::newRow("short word lower") << "what about ai?" << ChatIntent::None;
    }

    void intents()
    {
        QFETCH(QString, question);
        QFETCH(ChatIntent, intent);
        QCOMPARE(Intent::classify(question, kCompanies), intent);
        // Each intent in the table must also survive the trip to its name and back.
        QCOMPARE(Intent::fromName(Intent::name(intent)), intent);
    }

    void textRules()
    {
        // Apostrophes and hyphens split words, while digits stay with their letters. "don't"
        // becomes "don" and "t", so word lists have to expect such pieces.
        QCOMPARE(Intent::words(QStringLiteral("don't stop-loss 2x")), (QStringList {"don", "t", "stop", "loss", "2x"}));
        QCOMPARE(Intent::wireName(ChatIntent::DealRecall), QStringLiteral("DEAL_RECALL"));
        // Both "next" and "yesterday" occur; the past wins.
        QCOMPARE(Intent::calendarTimeScope(QStringLiteral("What's next after yesterday's demo")),
                 Intent::CalendarTimeScope::Past);
        QCOMPARE(Intent::calendarTimeScope(QStringLiteral("what is coming up")), Intent::CalendarTimeScope::Upcoming);
        QCOMPARE(Intent::calendarTimeScope(QStringLiteral("my calendar")), Intent::CalendarTimeScope::Any);
        QVERIFY(Intent::asksAboutLastCall(QStringLiteral("what came up in their last sync")));
        // The word for a call may stand a little after "last".
        QVERIFY(Intent::asksAboutLastCall(QStringLiteral("notes from last quarter's call")));
        QVERIFY(Intent::asksAboutLastCall(QStringLiteral("the last time we talked")));
        // Nine words lie between "last" and "call", too many for them to belong together.
        QVERIFY(!Intent::asksAboutLastCall(QStringLiteral("last of all, and much later in the week, a call")));
        QVERIFY(Intent::asksAboutPresent(QStringLiteral("Are they using it today?")));
        // "today" alone doesn't make a question about the present, because this one asks what has
        // already happened.
        QVERIFY(!Intent::asksAboutPresent(QStringLiteral("what happened today")));
        QVERIFY(Intent::refersToEarlierContext(QStringLiteral("the theme")));
        // A first name in lower case is enough, and the result is the full name as it was given.
        QCOMPARE(Intent::matchedNames(QStringLiteral("when did I meet dana"), {"Dana Scully", "Fox", "We"}),
                 QStringList {"Dana Scully"});
    }

    void identifiersDatesAndTitles()
    {
        // Every run of characters that can't stay becomes a single hyphen, so "€ ©" gives one
        // hyphen and not three. An empty id stays empty.
        QCOMPARE(Blocks::sourceIdentifier(QStringLiteral("q1/2024 review")), QStringLiteral("q1-2024-review"));
        QCOMPARE(Blocks::sourceIdentifier(QStringLiteral("€ ©")), QStringLiteral("-"));
        QCOMPARE(Blocks::sourceIdentifier(QStringLiteral("a--b  c")), QStringLiteral("a-b-c"));
        QCOMPARE(Blocks::sourceIdentifier(QString()), QString());
        QCOMPARE(Blocks::eventLine(QStringLiteral("Pipeline review"), at(3, 9, 5), kZone),
                 QStringLiteral("3 Mar 09:05 - Pipeline review"));
        // A date of 0 means the start is unknown, so the line is the bare title and not a time in
        // 1970.
        QCOMPARE(Blocks::eventLine(QStringLiteral("T"), 0, kZone), QStringLiteral("T"));
        const QTimeZone tokyo("Asia/Tokyo");
        // Tokyo is nine hours ahead of UTC: 20:30 on the 3rd becomes 05:30 on the 4th, so the day
        // must be taken after the conversion.
        QCOMPARE(Blocks::eventLine(QStringLiteral("T"), at(3, 20, 30), tokyo), QStringLiteral("4 Mar 05:30 - T"));
        QCOMPARE(Blocks::shortTitle(QStringLiteral("  short  "), 60), QStringLiteral("short"));
        // The cut at 6 leaves "abcde " and the trailing space goes before the dots are added. The
        // dots come on top of the limit, so the result has 8 characters.
        QCOMPARE(Blocks::shortTitle(QStringLiteral("abcde fghij"), 6), QStringLiteral("abcde..."));
    }

    void packing()
    {
        // A first block over the budget is dropped; the ones after it that fit are kept.
        const QList<ChatContextBlock> primary {sized("big", 3100), sized("a", 1000), sized("b", 1500), sized("c", 600)};
        // With 3000 to spend, "big" at 3100 is skipped, "a" leaves 2000, "b" leaves 500, and "c"
        // at 600 no longer fits.
        QCOMPARE(ids(Blocks::pack(primary, 3000)), (QStringList {"a", "b"}));
        QVERIFY(Blocks::pack({sized("a", 1)}, 0).isEmpty());
        // 2000 characters of work memory: the primary blocks get 1500 first,
        // work memory then fills what they left.
        const QList<ChatContextBlock> screen {sized("w1", 1200), sized("w2", 800)};
        const QList<ChatContextBlock> p {sized("p1", 1000), sized("p2", 1000)};
        // p1 takes 1000 of its 1500 and p2 doesn't fit in the other 500. That leaves 2000 of the
        // 3000, which w1 and w2 use up exactly.
        QCOMPARE(ids(Blocks::assemble(p, screen, 3000, false)), (QStringList {"p1", "w1", "w2"}));
        // Work memory goes first and takes 2000; p1 fits exactly in the last 1000 and p2 is
        // dropped.
        QCOMPARE(ids(Blocks::assemble(p, screen, 3000, true)), (QStringList {"w1", "w2", "p1"}));
        // p1 takes 1000 of the 1500, and p2 doesn't fit in the 500 left.
        QCOMPARE(ids(Blocks::assemble(p, {}, 1500, false)), (QStringList {"p1"}));
        // Characters as the user sees them: one emoji of two code points costs 1.
        ChatContextBlock emoji {QStringLiteral("local"), QStringLiteral("e"), QStringLiteral("\U0001F44D\U0001F3FD"),
                                QString(9, u'x')};
        // The title counts along with the text: 1 for the emoji and 9 for the letters.
        QCOMPARE(Blocks::cost(emoji), 10);
    }

    void calendarBlocks()
    {
        ChatSelectionInput input;
        input.calendarEvents = {{"later", "Later", at(2, 12), {"Ana"}},
                                {"past", "Past", kNow.toSecsSinceEpoch() - 600.0, {}},
                                {"b", "Same B", at(2, 11), {}},
                                {"a", "Same A", at(2, 9), {}},
                                {"tomorrow", "Tomorrow", at(3, 9), {"Bo", "Cy"}},
                                {"empty", "", at(2, 15), {}},
                                {"blank", "", at(2, 16), {"Dee"}}};
        // "any" order: the nearest first, equal distances by id.
        QStringList any
            = ids(Blocks::build(QStringLiteral("my calendar"), ChatIntent::Calendar, input, 3000, kNow, kZone));
        // Distances from 10:00: past 10 minutes, a and b one hour each, later 2 hours, blank 6,
        // tomorrow 23. "empty" has neither title nor attendees and gives no block, while "blank"
        // is kept for its attendee.
        QCOMPARE(any, (QStringList {"past", "a", "b", "later", "blank", "tomorrow"}));
        // Upcoming first for "next".
        QStringList upcoming
            = ids(Blocks::build(QStringLiteral("my next meetings"), ChatIntent::Calendar, input, 3000, kNow, kZone));
        // Events still to come are sorted by start; those already begun follow, latest first:
        // 09:50, then 09:00.
        QCOMPARE(upcoming, (QStringList {"b", "later", "blank", "tomorrow", "past", "a"}));
        const auto tomorrow
            = Blocks::build(QStringLiteral("who is on tomorrow"), ChatIntent::Calendar, input, 3000, kNow, kZone);
        // A day named in the question is a filter and not just a ranking, so the events of the 2nd
        // are gone.
        QCOMPARE(tomorrow.size(), 1);
        QCOMPARE(tomorrow.front().title, QStringLiteral("3 Mar 09:00 - Tomorrow"));
        QCOMPARE(tomorrow.front().text, QStringLiteral("3 Mar 09:00 - Tomorrow\nAttendees: Bo, Cy"));
        QCOMPARE(tomorrow.front().source, QStringLiteral("local"));
        const auto blank = Blocks::build(QStringLiteral("today"), ChatIntent::Calendar, input, 3000, kNow, kZone);
        QVERIFY(ids(blank).contains(QStringLiteral("blank")));
        // This event does fall on today; it is missing because it has nothing to show.
        QVERIFY(!ids(blank).contains(QStringLiteral("empty")));
        QVERIFY(!ids(blank).contains(QStringLiteral("tomorrow")));

        // "last monday" on a Monday: a week back; "monday": today.
        const auto lastMonday = Blocks::calendarWindow(QStringLiteral("last monday"), kNow, kZone);
        // Checked before the dereference below, since reading an empty optional is undefined.
        QVERIFY(lastMonday);
        QCOMPARE(lastMonday->first, at(2, 0) - 7 * 86400);
        QCOMPARE(Blocks::calendarWindow(QStringLiteral("monday"), kNow, kZone)->first, at(2, 0));
        // A weekday alone means the most recent one, so on Monday 2 March "friday" is 27 February,
        // three days back.
        QCOMPARE(Blocks::calendarWindow(QStringLiteral("friday"), kNow, kZone)->first, at(2, 0) - 3 * 86400);
        QCOMPARE(Blocks::calendarWindow(QStringLiteral("next week"), kNow, kZone)->first, at(9, 0));
        // Weeks start on Monday. This week ends at the same instant, 9 March 00:00, at which next
        // week begins.
        QCOMPARE(Blocks::calendarWindow(QStringLiteral("this week"), kNow, kZone)->second, at(9, 0));
        // No window at all is different from an empty one: the question names no time.
        QCOMPARE(Blocks::calendarWindow(QStringLiteral("whenever"), kNow, kZone), std::nullopt);
    }

    void meetingBlocks()
    {
        ChatSelectionInput input;
        input.companies = kCompanies;
        auto acme = meeting("m-acme", at(1, 9), QStringLiteral("acme.example"));
        acme.attendees = {"Ana", "Bo"};
        acme.actionItems = {{"Send deck", QStringLiteral(" Sam "), std::nullopt}, {"Call back", std::nullopt, "Fri"}};
        acme.systems = {"Salesforce"};
        acme.competitorMentions = 2;
        // The space and the slash in this id must come out as hyphens, "m-new-1", in the block's
        // source id.
        auto newest = meeting("m new/1", at(2, 8), std::nullopt);
        newest.transcript = QStringLiteral("You: hi\nThem: hello");
        input.meetings = {newest, acme, meeting("m-globex", at(1, 7), QStringLiteral("globex.com"))};
        input.threads = {{"t-acme", QStringLiteral("acme.example"), QStringLiteral("Send the security review")},
                         {"t-globex", QStringLiteral("globex.com"), QStringLiteral("Globex follow-up")}};
        input.workMemory = {capture("c1", "fb", QStringLiteral("facebook.com"), at(2, 9)),
                            capture("c2", "crm", QStringLiteral("hubspot.com"), at(2, 9, 30))};

        const auto deal = Blocks::build(QStringLiteral("What happened with Acme?"), ChatIntent::DealRecall, input, 3000,
                                        kNow, kZone);
        // Naming Acme leaves out the Globex meeting and thread and also the newest meeting, which
        // has no company. Of the two captures only the one from hubspot.com is kept.
        QCOMPARE(ids(deal), (QStringList {"m-acme", "t-acme", "screen-c2"}));
        QCOMPARE(deal.front().title, QStringLiteral("Your meeting on 1 Mar: Meeting m-acme"));
        // Fixes the order of the parts and the fallbacks: " Sam " is trimmed, a missing owner
        // reads "Unspecified" and a missing due date "not set".
        QCOMPARE(deal.front().text,
                 QStringLiteral("Attendees: Ana, Bo\nAction items:\n  - Sam: Send deck (due: not set)\n"
                                "  - Unspecified: Call back (due: Fri)\nAlready using: Salesforce\nTalked pricing\n"
                                "Competitor mentions: 2"));

        // The last call: the newest meeting alone, with its transcript and a larger budget.
        const auto last = Blocks::build(QStringLiteral("What did we talk about on our last call?"), ChatIntent::None,
                                        input, 10, kNow, kZone);
        // (with no company named and captures found, work memory goes first)
        QCOMPARE(ids(last), (QStringList {"screen-c1", "screen-c2", "m-new-1", "t-acme", "t-globex"}));
        // This text is far longer than the 10 characters passed in as the budget, so its presence
        // shows that a question about the last call doesn't use that value.
        QCOMPARE(last.at(2).text, QStringLiteral("Talked pricing\n\nWhat was actually said:\nYou: hi\nThem: hello"));

        // "they" with no company named: the newest meeting that has one.
        const auto they = Blocks::build(QStringLiteral("What did they say about pricing?"), ChatIntent::None, input,
                                        3000, kNow, kZone);
        // The newest meeting has no company and is passed over. Acme at 09:00 is later than Globex
        // at 07:00 on the same day, so its meeting and thread lead. Blocks after these two are
        // left unchecked.
        QCOMPARE(ids(they).mid(0, 2), (QStringList {"m-acme", "t-acme"}));

        // An activity question puts work memory first even when meetings exist.
        const auto activity = Blocks::build(QStringLiteral("what did I read this morning"), ChatIntent::Activity, input,
                                            3000, kNow, kZone);
        QCOMPARE(ids(activity).mid(0, 2), (QStringList {"screen-c1", "screen-c2"}));
    }

    void referents()
    {
        ChatSelectionInput input;
        // With no meetings at all there is nobody "they" could mean, which is reported apart from
        // a question that refers to no one.
        QCOMPARE(Blocks::resolveReferent(QStringLiteral("what did they want"), input, kZone).kind,
                 Blocks::Referent::Kind::NoMeetings);
        input.meetings = {meeting("old", at(1, 9), std::nullopt), meeting("new", at(3, 9), std::nullopt)};
        input.meetings[1].title = QStringLiteral(" Weekly sync ");
        // Neither meeting has a company, so the user is to be asked. The suggestion is the newest
        // by date, although it stands second in the list, with its title trimmed.
        QCOMPARE(Blocks::resolveReferent(QStringLiteral("what did they want"), input, kZone),
                 (Blocks::Referent {Blocks::Referent::Kind::Clarify, QStringLiteral("Weekly sync (3 Mar)")}));
        // "their" would refer to someone, but "last sync" already says which meeting is meant, so
        // there is nothing to clarify.
        QCOMPARE(Blocks::resolveReferent(QStringLiteral("their last sync"), input, kZone).kind,
                 Blocks::Referent::Kind::NotReferring);
        QCOMPARE(Blocks::resolveReferent(QStringLiteral("what happened"), input, kZone).kind,
                 Blocks::Referent::Kind::NotReferring);
        // Older than both other meetings, yet it settles the question, because it is the only one
        // with a company.
        input.meetings.append(meeting("co", at(1, 8), QStringLiteral("acme.example")));
        QCOMPARE(Blocks::resolveReferent(QStringLiteral("what did they want"), input, kZone),
                 (Blocks::Referent {Blocks::Referent::Kind::Company, QStringLiteral("acme.example")}));
    }

    void people()
    {
        ChatSelectionInput input;
        // With no people the result is still one block that says so. The front() call depends on
        // that.
        QCOMPARE(
            Blocks::build(QStringLiteral("who have I met"), ChatIntent::Person, input, 3000, kNow, kZone).front().text,
            QStringLiteral("No people have been captured from your meetings yet."));
        // The meetings are needed besides the people: a person's card is followed by blocks for
        // the meetings listed under that person.
        input.meetings = {meeting("m2", at(2, 8), std::nullopt), meeting("m1", at(1, 8), std::nullopt)};
        input.people = {{"Dana Scully",
                         QStringLiteral("CFO"),
                         QStringLiteral("theirs"),
                         {{"m1", "Kickoff", at(1, 8)}, {"m2", "Review", at(2, 8)}}},
                        {"Fox Mulder", std::nullopt, std::nullopt, {{"m1", "Kickoff", at(1, 8)}}}};
        const auto roster = Blocks::build(QStringLiteral("who do I meet with the most"), ChatIntent::Person, input,
                                          3000, kNow, kZone);
        // The person met most often comes first. "1 meeting" is singular, and a missing role
        // leaves no trailing comma.
        QCOMPARE(roster.front().text,
                 QStringLiteral("Dana Scully: 2 meetings, last seen 2 Mar, CFO\n"
                                "Fox Mulder: 1 meeting, last seen 1 Mar"));
        const auto dana = Blocks::build(QStringLiteral("Who is Dana?"), ChatIntent::Person, input, 3000, kNow, kZone);
        // The card comes first and then her meetings, newest first, even though her own list
        // starts with the older m1.
        QCOMPARE(ids(dana), (QStringList {"person-Dana-Scully", "m2", "m1"}));
        QCOMPARE(dana.front().title, QStringLiteral("Who is Dana Scully"));
        QCOMPARE(dana.front().text,
                 QStringLiteral("Role: CFO\nSide: theirs\nMet 2 times\nFirst seen: 1 Mar\n"
                                "Last seen: 2 Mar\nMeetings:\n  - 2 Mar: Review\n  - 1 Mar: Kickoff"));
        const auto both
            = Blocks::build(QStringLiteral("Dana or Mulder?"), ChatIntent::Person, input, 3000, kNow, kZone);
        // Two people match, and neither gets a card: the answer is the general block with the
        // names on record.
        QCOMPARE(ids(both), QStringList {"person-not-found"});
        QCOMPARE(both.front().text,
                 QStringLiteral("No specific person from your meetings matches this question.\n"
                                "People captured from your meetings: Dana Scully, Fox Mulder"));
    }

    void workMemory()
    {
        ChatSelectionInput input;
        input.companies = {{"northwind.example", "Northwind"}, {"contoso", "Contoso"}};
        input.aideNotes = QStringLiteral("How this seller works");
        input.workMemoryDigest = QStringLiteral("Opened the CRM");
        input.workMemory = {capture("1", "one", QStringLiteral("app.northwind.example"), at(1, 9), "Renewal thread"),
                            capture("2", "", std::nullopt, at(2, 9)),
                            capture("3", "three", QStringLiteral("hubspot.com"), at(2, 9), "Contoso deal"),
                            capture("4", "four", std::nullopt, at(2, 9))};
        const auto blocks = Blocks::workMemoryBlocks(input, kNow, kZone, false);
        // Notes and digest come ahead of the captures. Capture 2 has an empty snippet and gives no
        // block.
        QCOMPARE(ids(blocks), (QStringList {"aide-notes", "screen-digest", "screen-1", "screen-3"}));
        // app.northwind.example is a subdomain of the company's key, which is enough to tie the
        // capture to the account.
        QCOMPARE(blocks.at(2).title,
                 QStringLiteral("Renewal thread (Browser, app.northwind.example, yesterday) "
                                "[account: Northwind]"));
        // The domain isn't Contoso's; only the title names the company, so the label claims
        // evidence and not the account.
        QCOMPARE(blocks.at(3).title,
                 QStringLiteral("Contoso deal (Browser, hubspot.com, today) [deal evidence: Contoso]"));

        // at(2, 10) is kNow, so the first capture is three days and one minute old. The second
        // lies in the future, where no count of days makes sense, and gets "recently".
        input.workMemory = {capture("old", "x", std::nullopt, at(2, 10) - 3 * 86400.0 - 60),
                            capture("ahead", "y", std::nullopt, at(4, 9))};
        const auto when = Blocks::workMemoryBlocks(input, kNow, kZone, false);
        // Notes and digest are still set and take the first two places, so the captures start at
        // index 2.
        QVERIFY(when.at(2).title.contains(QStringLiteral("3 days ago")));
        QVERIFY(when.at(3).title.contains(QStringLiteral("recently")));

        // The moment block only while a meeting is under way.
        ChatSelectionInput live;
        // Began ten minutes before kNow and, with the half hour from meeting(), ends twenty
        // minutes after it.
        auto running = meeting("live", kNow.toSecsSinceEpoch() - 600.0, QStringLiteral("northwind.example"));
        running.callKind = QStringLiteral("external");
        live.meetings = {running};
        live.companies = input.companies;
        QCOMPARE(ids(Blocks::workMemoryBlocks(live, kNow, kZone, false)), QStringList {"moment"});
        // An hour later the meeting has ended, and with no notes, digest or captures nothing is
        // left.
        QVERIFY(Blocks::workMemoryBlocks(live, kNow.addSecs(3600), kZone, false).isEmpty());
    }

    // Runs buildLocal on one set of records that holds a normal and an awkward case of each kind,
    // then changes the meetings to test the transcript rule.
    void selectionInput()
    {
        using recorder::OrvoMeeting;
        using recorder::OrvoSummary;
        using recorder::TranscriptLine;
        const QDateTime day(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
        OrvoSummary summary;
        summary.bullets = {"Pricing", "Renewal"};
        summary.people = QList<OrvoSummary::Person> {{"Dana", std::nullopt, OrvoSummary::Person::Side::Unknown, {}}};
        // Sized to hit the limit exactly: "You: " is 5, the letters 3986, and the line break with
        // "Them: ok" 9, together 4000.
        QList<TranscriptLine> lines {TranscriptLine::make(TranscriptLine::Speaker::Me, QString(3986, u'a'), day),
                                     TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("ok"), day)};
        const QList<records::MeetingAttendee> attendees {
            {QStringLiteral("me@own.example"), QStringLiteral("Me"), std::nullopt, true},
            {QStringLiteral("ana@acme.example"), QStringLiteral(" Ana "), std::nullopt, false},
            {QStringLiteral("blank@acme.example"), QStringLiteral("   "), std::nullopt, false}};
        OrvoMeeting newest
            = OrvoMeeting::make(QUuid::createUuid(), day, day.addSecs(1800), 1800, QStringLiteral("Zoom"), lines,
                                summary, 1, {}, recorder::OrvoCompany {"acme.example", "Acme Inc"}, attendees,
                                QMap<QString, QString> {{"s1", "ANA"}, {"s2", "Bo"}});
        // Has no summary, so it gives no meeting of its own, but its company name is still used.
        OrvoMeeting older = OrvoMeeting::make(QUuid::createUuid(), day.addDays(-1), day.addDays(-1).addSecs(600), 600,
                                              QStringLiteral("Meet"), {}, std::nullopt, {}, {},
                                              recorder::OrvoCompany {"acme.example", "Acme"});
        ChatSelectionInput::Sources sources;
        sources.meetings = {newest, older};
        recorder::OrvoThread open;
        open.id = QStringLiteral("t1");
        open.companyKey = QStringLiteral("nobody.example");
        open.text = QStringLiteral("Send it");
        recorder::OrvoThread resolved = open;
        resolved.id = QStringLiteral("t2");
        resolved.state = recorder::OrvoThread::State::Resolved;
        sources.threads = {open, resolved};
        records::PredictedMeetingData event;
        event.eventId = QStringLiteral("e1");
        event.title = QString();
        event.startTime = QStringLiteral("2026-03-03T09:00:00Z");
        event.attendees = QList<records::MeetingAttendee> {attendees.front()};
        records::PredictedMeetingData bad;
        bad.title = QStringLiteral("No start");
        bad.startTime = QStringLiteral("soon");
        sources.pastEvents = {event};
        // The event is in the past and the upcoming list and must come out once; with the
        // unreadable one that makes two.
        sources.upcomingEvents = {event, bad};

        ChatSelectionInput input = ChatSelectionInput::buildLocal(sources);
        // Both meetings share one key, so there is one company. It carries the older meeting's
        // "Acme" and not "Acme Inc".
        QCOMPARE(input.companies, (QList<KnownCompany> {{"acme.example", "Acme"}}));
        QCOMPARE(input.meetings.size(), 1);
        const ChatSelectionInput::Meeting &local = input.meetings.front();
        // The summary has no title of its own here, so the name of the meeting app stands in.
        QCOMPARE(local.title, QStringLiteral("Zoom"));
        QCOMPARE(local.summary, QStringLiteral("\nPricing\nRenewal"));
        // The user is left out, " Ana " is trimmed and the blank name dropped. The speaker name
        // "ANA" is the same person in other letters, "Bo" is new, and the company's name comes
        // last.
        QCOMPARE(local.attendees, (QStringList {"Ana", "Bo", "Acme Inc"}));
        QVERIFY(local.transcript);
        QCOMPARE(local.transcript->size(), 4000);
        QVERIFY(local.transcript->endsWith(QStringLiteral("\nThem: ok")));
        // The resolved thread is gone. The open one stays, although no meeting has its company.
        QCOMPARE(input.threads.size(), 1);
        QCOMPARE(input.threads.front().id, QStringLiteral("t1"));
        QCOMPARE(input.calendarEvents.size(), 2);
        QCOMPARE(input.calendarEvents.at(0).title, QStringLiteral("Unknown Meeting"));
        QCOMPARE(input.calendarEvents.at(0).attendees, QStringList {"Me"});
        // "soon" can't be read as a time and becomes 0, the value that eventLine shows without a
        // date.
        QCOMPARE(input.calendarEvents.at(1).date, 0.0);
        QCOMPARE(input.people.size(), 1);
        // An unknown side becomes no value, so that no side is claimed for this person.
        QCOMPARE(input.people.front().side, std::nullopt);
        QVERIFY(input.workMemory.isEmpty() && !input.aideNotes && !input.workMemoryDigest);

        // One character more and the transcript is dropped whole.
        sources.meetings.first().lines.first().text.append(u'a');
        // At 4001 characters the transcript isn't shortened; the meeting itself stays.
        QCOMPARE(ChatSelectionInput::buildLocal(sources).meetings.front().transcript, std::nullopt);
        // A newest meeting without a summary: nobody carries a transcript.
        std::swap(sources.meetings.first().summary, sources.meetings.last().summary);
        // The older meeting now has the summary and gets lines that fit the limit, so a missing
        // transcript can only come from its not being the newest.
        sources.meetings.last().lines = lines;
        const ChatSelectionInput swapped = ChatSelectionInput::buildLocal(sources);
        QCOMPARE(swapped.meetings.size(), 1);
        QCOMPARE(swapped.meetings.front().transcript, std::nullopt);
        QVERIFY(ChatSelectionInput::buildLocal(ChatSelectionInput::Sources {}).meetings.isEmpty());
    }

    void citations()
    {
        const QList<ChatContextBlock> blocks {
            {"local", "m1", "First", "x"}, {"local", "m1", "Second", "y"}, {"screen", "s", "", "z"}};
        // Two blocks share local:m1 and the first title wins. A block with an empty title, or a
        // citation that matches no block, keeps the citation text as it is.
        QCOMPARE(Blocks::resolveCitations({"local:m1", "screen:s", "web:x"}, blocks),
                 (QStringList {"First", "screen:s", "web:x"}));
    }
};

// Runs with a core application only, so these tests need no display, and the code they call must
// not need a GUI application.
QTEST_GUILESS_MAIN(ChatContextTest)
#include "tst_chatcontext.moc"
