/*
 * Checks the recorder's text and decision rules against fixed inputs, from company detection and
 * call kind through prompts, speaker attribution and commitment threads to the exported text.
 * Larger rule sets are table driven: a slot ending in _data declares columns and rows, and Qt Test
 * runs the slot of the same base name once for each row, where QFETCH reads the columns back by
 * name and type. Small builders in the anonymous namespace create transcript lines, meetings and
 * people relative to one fixed UTC start time. Absent optionals are written as marker strings in
 * the tables and turned back before comparing. No state is carried from one slot to the next, so
 * each can be run alone.
 */
#include "core/CompanyDomain.h"
#include "platform/UserDefaults.h"
#include "recorder/CallKindStore.h"
#include "recorder/MeetingDate.h"
#include "recorder/MeetingIntelligence.h"
#include "recorder/MeetingPlatform.h"
#include "recorder/OrvoCompany.h"
#include "recorder/OrvoEnrollment.h"
#include "recorder/OrvoPromptBuilder.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptFormatter.h"
#include "recorder/OrvoVocabulary.h"
#include "recorder/SpeakerAttribution.h"
#include "recorder/TextRules.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::recorder;
using Speaker = TranscriptLine::Speaker;

namespace {

// A fixed instant in UTC keeps the expected dates and offsets independent of the clock and time
// zone of the machine that runs the tests.
const QDateTime kStart(QDate(2025, 3, 3), QTime(10, 0), Qt::UTC);

// The second argument of time only moves the line's timestamp away from kStart. The millisecond
// span is separate and is not derived from it, so a test about overlaps has to pass both, as in
// second 10 with the span 10000 to 11000.
TranscriptLine line(Speaker speaker, const QString &text, int second = 0, std::optional<qint64> startMs = {},
                    std::optional<qint64> endMs = {}, std::optional<QString> speakerId = {})
{
    return TranscriptLine::make(speaker, text, kStart.addSecs(second), startMs, endMs, std::move(speakerId));
}

// Table columns hold plain strings, which cannot express a missing value. The marker becomes
// nullopt here, while an empty or blank string stays a present value, so rows can tell the two
// cases apart.
std::optional<QString> opt(const QString &text)
{
    return text == u"<none>" ? std::nullopt : std::optional(text);
}

// Builds a ten-minute meeting whose summary has the single bullet "Pricing agreed", which the
// brief test later expects as its recap. The id is random on each call, so expectations must read
// it from the returned object.
OrvoMeeting meetingWith(const std::optional<OrvoCompany> &company, const QDateTime &start,
                        const QList<OrvoSummary::Person> &people = {},
                        const QList<records::MeetingAttendee> &attendees = {})
{
    OrvoSummary summary {QStringLiteral("Renewal"),
                         {QStringLiteral("Pricing agreed")},
                         {},
                         std::nullopt,
                         QStringLiteral("on-device AI"),
                         std::nullopt,
                         people,
                         std::nullopt};
    return OrvoMeeting::make(QUuid::createUuid(), start, start.addSecs(600), 600, QStringLiteral("Zoom"), {}, summary,
                             std::nullopt, std::nullopt, company, attendees);
}

// Fills in just the name and the side, the two inputs the person tests vary; the other two fields
// stay empty.
OrvoSummary::Person person(const QString &name, OrvoSummary::Person::Side side)
{
    return {name, std::nullopt, side, std::nullopt};
}

} // namespace

// Qt Test finds the slots through the meta-object, so a new test must be a private slot, and its
// table must carry the same name plus _data. The order of QTest::addColumn calls fixes the order
// of the streamed values in the rows. A value whose type differs from its column stops the run,
// which is why enums travel as int and absent strings as markers.
class TestRecorderRules : public QObject
{
    Q_OBJECT

private slots:
    // ---- companies and own domains

    void companyFromAttendees_data()
    {
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QString>("key"); // empty: none
        QTest::addColumn<QString>("name");
        // Two colleagues are set aside and three outside addresses remain. The key is the whole
        // domain, big-corp.co.uk, while the display name is made from the first label with the
        // hyphen turned into a space and the words capitalised.
        QTest::newRow("outside domain wins")
            << QStringList {"me@ours.com", "pat@ours.com", "a@big-corp.co.uk", "b@big-corp.co.uk", "c@big-corp.co.uk"}
            << QStringList {"ours.com"} << "big-corp.co.uk"
            << "Big Corp";
        // Both domains have two addresses, so the count decides nothing and alpha.io wins by
        // sorting before zeta.com.
        QTest::newRow("tie sorts first") << QStringList {"a@zeta.com", "b@zeta.com", "c@alpha.io", "d@alpha.io"}
                                         << QStringList {"ours.com"} << "alpha.io"
                                         << "Alpha";
        // Here alpha.io comes first in the list, in the row above zeta.com did. The same result in
        // both shows that the order of the attendees has no influence on a tie.
        QTest::newRow("tie in other order") << QStringList {"c@alpha.io", "a@zeta.com", "d@alpha.io", "b@zeta.com"}
                                            << QStringList {"ours.com"} << "alpha.io"
                                            << "Alpha";
        // Mail hosts open to the public say nothing about an employer, so after removing ours.com
        // no candidate is left.
        QTest::newRow("free mail only") << QStringList {"me@ours.com", "x@gmail.com", "y@proton.me"}
                                        << QStringList {"ours.com"} << ""
                                        << "";
        // Without an own domain there is no way to tell a guest from a colleague, so the result is
        // empty even though acme.com is an ordinary company domain.
        QTest::newRow("no own domain") << QStringList {"a@acme.com"} << QStringList {} << ""
                                       << "";
        // The upper-case address gives a lower-case key, so the same company cannot end up under
        // two keys because of spelling.
        QTest::newRow("upper case and two at signs")
            << QStringList {"A@ACME.COM", "x@@y@evil.com"} << QStringList {"OURS.com"} << "acme.com"
            << "Acme";
        // Domains are compared as written after the at sign. mail.acme.com has two votes and
        // acme.com one, and they are not added up under a common parent, so the name comes from
        // the label "mail".
        QTest::newRow("sub-domain counts apart") << QStringList {"a@mail.acme.com", "b@mail.acme.com", "c@acme.com"}
                                                 << QStringList {"ours.com"} << "mail.acme.com"
                                                 << "Mail";
    }
    void companyFromAttendees()
    {
        QFETCH(QStringList, emails);
        QFETCH(QStringList, own);
        QFETCH(QString, key);
        QFETCH(QString, name);
        const auto company = OrvoCompany::fromAttendeeEmails(emails, QSet<QString>(own.begin(), own.end()));
        // Presence is compared first. QCOMPARE leaves the function when it fails, so the
        // dereference below is reached only when the result and the expectation agree.
        QCOMPARE(company.has_value(), !key.isEmpty());
        if (company)
            QCOMPARE(*company, (OrvoCompany {key, name}));
    }

    void companyFromText_data()
    {
        QTest::addColumn<QString>("text");
        // Selects the parser: true sends the text to fromWebsite, which demands a valid host, and
        // false to fromName, which accepts free text.
        QTest::addColumn<bool>("website");
        QTest::addColumn<QString>("key"); // empty: none
        QTest::addColumn<QString>("name");
        QTest::newRow("web address") << "https://www.acme-labs.co.uk/about?x=1" << true << "acme-labs.co.uk"
                                     << "Acme Labs";
        // An e-mail address is accepted as well: the part up to the at sign, the outer blanks and
        // the newline are dropped.
        QTest::newRow("e-mail") << " sam@Globex.com\n"
                                << true << "globex.com"
                                << "Globex";
        // From here to the hyphen row the host itself is malformed: it needs at least two labels,
        // no label may be empty or end in a hyphen, and the last one must be two or more letters
        // without digits.
        QTest::newRow("single label") << "localhost" << true << ""
                                      << "";
        QTest::newRow("empty label") << "acme..com" << true << ""
                                     << "";
        QTest::newRow("leading dot") << ".acme.com" << true << ""
                                     << "";
        QTest::newRow("digit in last label") << "acme.c0m" << true << ""
                                             << "";
        QTest::newRow("one-letter last label") << "acme.c" << true << ""
                                               << "";
        QTest::newRow("hyphen at label end") << "acme-.com" << true << ""
                                             << "";
        QTest::newRow("free mail") << "http://gmail.com" << true << ""
                                   << "";
        // The display name is only trimmed, but the key is lower-cased and loses blanks and
        // punctuation, so "Acme, Inc." and "acme inc" would share the key acmeinc.
        QTest::newRow("name") << "  Acme, Inc. " << false << "acmeinc"
                              << "Acme, Inc.";
        // Accented letters count as letters and stay in the key; a filter for plain ASCII would
        // turn this key into "cafnoirgmbh".
        QTest::newRow("accented name") << "Café Noir GmbH" << false << "cafénoirgmbh"
                                       << "Café Noir GmbH";
        // Nothing is left for a key once blanks and punctuation are gone, so there is no company
        // rather than one with an empty key.
        QTest::newRow("punctuation only") << " .,- " << false << ""
                                          << "";
    }
    void companyFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, website);
        QFETCH(QString, key);
        QFETCH(QString, name);
        const auto company = website ? OrvoCompany::fromWebsite(text) : OrvoCompany::fromName(text);
        QCOMPARE(company.has_value(), !key.isEmpty());
        if (company)
            QCOMPARE(*company, (OrvoCompany {key, name}));
    }

    void ownDomains()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        // The setter takes a full address but stores just its domain in lower case, which the next
        // comparison reads back directly.
        storeUserEmailDomain(QStringLiteral("Sam@Ours.COM"), defaults);
        QCOMPARE(defaults.object(QLatin1String(kUserEmailDomainKey)).toString(), QStringLiteral("ours.com"));
        // This writes past the setter, leaving blanks and upper case in the store. The reader
        // therefore has to normalise for itself and cannot rely on how the value got there.
        defaults.set(QString::fromLatin1(kUserEmailDomainKey), QStringLiteral(" \tOurs.com "));
        defaults.set(QString::fromLatin1(kSellerCompanyURLKey), QStringLiteral("https://www.seller.io/x"));
        QCOMPARE(ownEmailDomains(QStringLiteral("  extra.org"), defaults),
                 QSet<QString>({"ours.com", "seller.io", "extra.org"}));
        // Passing nullopt removes the entry instead of storing an empty string, so a later read
        // finds an invalid variant.
        storeUserEmailDomain(std::nullopt, defaults);
        QVERIFY(!defaults.object(QLatin1String(kUserEmailDomainKey)).isValid());
        // More than one at sign makes the domain ambiguous, so the address is rejected as a whole
        // instead of being cut at the first or last sign.
        QCOMPARE(emailDomain(QStringLiteral("a@b@c.com")), std::nullopt);

        records::PredictedMeetingData event;
        event.attendees = QList<records::MeetingAttendee> {
            {"guest@acme.com", {}, {}, false}, {"me@Ours.com", {}, {}, true}, {"other@self.com", {}, {}, true}};
        QCOMPARE(selfAttendeeDomain(event), std::optional<QString>("ours.com"));
    }

    // ---- call kind

    void callKind_data()
    {
        QTest::addColumn<QStringList>("emails"); // "<none>": no calendar event
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<int>("signal");
        // A missing calendar event is not the same input as an event without usable attendees,
        // although both give Unknown.
        QTest::newRow("no event") << QStringList {"<none>"} << QStringList {"ours.com"} << int(CallKindSignal::Unknown);
        QTest::newRow("colleagues") << QStringList {"A@OURS.com", "b@ours.com"} << QStringList {"ours.com"}
                                    << int(CallKindSignal::InternalMeeting);
        // One address from another company domain is enough to make the call external, however
        // many colleagues attend.
        QTest::newRow("outside guest") << QStringList {"a@ours.com", "x@acme.com"} << QStringList {"ours.com"}
                                       << int(CallKindSignal::External);
        // Sharing gmail.com does not make two people colleagues, so a free-mail own domain must
        // not lead to an internal meeting.
        QTest::newRow("free-mail own domain")
            << QStringList {"a@gmail.com", "b@gmail.com"} << QStringList {"gmail.com"} << int(CallKindSignal::Unknown);
        // A free-mail address may belong to a guest or to a colleague's private account. The
        // signal stays Unknown instead of claiming either.
        QTest::newRow("free-mail guest") << QStringList {"a@ours.com", "x@gmail.com"} << QStringList {"ours.com"}
                                         << int(CallKindSignal::Unknown);
        QTest::newRow("no usable address")
            << QStringList {"a@@b@ours.com"} << QStringList {"ours.com"} << int(CallKindSignal::Unknown);
        QTest::newRow("no own domain") << QStringList {"a@ours.com"} << QStringList {""}
                                       << int(CallKindSignal::Unknown);
    }
    void callKind()
    {
        QFETCH(QStringList, emails);
        QFETCH(QStringList, own);
        QFETCH(int, signal);
        const auto attendees = emails == QStringList {"<none>"} ? std::nullopt : std::optional(emails);
        CallKindStore store;
        // The spy must be attached before update, or the signal would be emitted unseen and the
        // count would stay zero.
        QSignalSpy changed(&store, &CallKindStore::kindChanged);
        store.update(attendees, QSet<QString>(own.begin(), own.end()));
        QCOMPARE(int(store.signal()), signal);
        const bool internal = signal == int(CallKindSignal::InternalMeeting);
        // The store reports External for both the External and the Unknown signal. Since it also
        // starts as External, just the internal case changes the kind, which explains the expected
        // count of one there and zero elsewhere.
        QCOMPARE(store.kind(), internal ? CallKind::InternalCall : CallKind::External);
        QCOMPARE(changed.count(), internal ? 1 : 0);
    }

    void callKindOverride()
    {
        CallKindStore store;
        QSignalSpy changed(&store, &CallKindStore::kindChanged);
        // With no signal yet the kind is External, so toggling gives InternalCall and marks the
        // choice as made by hand.
        store.toggleKind();
        QCOMPARE(store.kind(), CallKind::InternalCall);
        QVERIFY(store.isOverridden());
        // These attendees would otherwise yield the External signal. After a manual choice the
        // update is ignored completely: the kind stays, and the signal is not recorded either.
        store.update(QStringList {"x@acme.com"}, {QStringLiteral("ours.com")});
        QCOMPARE(store.kind(), CallKind::InternalCall);
        QCOMPARE(store.signal(), CallKindSignal::Unknown);
        store.reset();
        QCOMPARE(store.kind(), CallKind::External);
        QVERIFY(!store.isOverridden());
        // One emission is expected over the toggle, the ignored update and the reset together,
        // although the kind differs after the toggle and again after the reset. Code listening to
        // kindChanged cannot count on hearing about both.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(callKindText(CallKind::InternalCall), QStringLiteral("internal"));
    }

    // ---- platforms and calendar dates

    void meetingPlatform_data()
    {
        QTest::addColumn<QString>("app");
        // The value -1 means the app is not known at all. This differs from Unknown, which is
        // given for a listed app that has no platform of its own, such as Slack.
        QTest::addColumn<int>("type"); // -1: none
        using T = meetings::MeetingType;
        // Outer blanks and case are ignored. The rows below show that display names, bundle ids,
        // executables and desktop file ids lead to the same types.
        QTest::newRow("name with blanks") << "  MICROSOFT Teams\t" << int(T::Teams);
        QTest::newRow("bundle id") << "com.microsoft.teams2" << int(T::Teams);
        QTest::newRow("zoom client") << "zoom.us" << int(T::Zoom);
        QTest::newRow("known, no platform") << "Slack" << int(T::Unknown);
        QTest::newRow("linux executable") << "teams-for-linux" << int(T::Teams);
        QTest::newRow("flatpak id") << "us.zoom.Zoom.desktop" << int(T::Zoom);
        QTest::newRow("unlisted") << "Notepad" << -1;
        QTest::newRow("empty") << "  " << -1;
    }
    void meetingPlatform()
    {
        QFETCH(QString, app);
        QFETCH(int, type);
        const auto found = meetingTypeForApp(app);
        QCOMPARE(found ? int(*found) : -1, type);
    }

    void eventTextAndDates()
    {
        using T = meetings::MeetingType;
        // Two links compete: Teams in the first argument and Zoom in the third. Zoom wins, so the
        // first link met in argument order does not decide, and the host matches in upper case and
        // behind a sub-domain.
        QCOMPARE(meetingTypeFromEventText(QStringLiteral("Join https://teams.live.com/meet/1"), std::nullopt,
                                          QStringLiteral("https://acme.ZOOM.us/j/1")),
                 std::optional(T::Zoom));
        QCOMPARE(meetingTypeFromEventText(QStringLiteral("https://goto.com/meeting/1"), {}, {}),
                 std::optional(T::GoToMeeting));
        // Missing fields and text without a meeting link both give nullopt, not the Unknown type.
        QCOMPARE(meetingTypeFromEventText(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
        QCOMPARE(meetingTypeFromEventText(QStringLiteral("lunch"), {}, {}), std::nullopt);
        // Fractions of a second must survive parsing; dropping them would be off by 250 ms here.
        QCOMPARE(parseCalendarDate(QStringLiteral("2025-03-03T10:00:00.250Z")), std::optional(kStart.addMSecs(250)));
        // 11:00 at an offset of one hour is 10:00 UTC, the same instant as kStart. The offset is
        // accepted with and without its colon.
        QCOMPARE(parseCalendarDate(QStringLiteral("2025-03-03T11:00:00+01:00")), std::optional(kStart));
        QCOMPARE(parseCalendarDate(QStringLiteral("2025-03-03T11:00:00+0100")), std::optional(kStart));
        // A date without a time is refused, so it cannot silently turn into a meeting at midnight.
        QCOMPARE(parseCalendarDate(QStringLiteral("2025-03-03")), std::nullopt);
        QCOMPARE(parseCalendarDate(QString()), std::nullopt);
    }

    // ---- prompt, vocabulary and calibration

    void promptBuilder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("corrections");
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<int>("budget");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QStringList>("dropped");
        // Without sources the prompt is empty, not the bare sentence "A sales meeting.", which
        // appears only when there was something to say that did not fit.
        QTest::newRow("empty") << "<none>"
                               << "<none>" << QStringList {} << QStringList {} << 700 << "" << QStringList {};
        // A blank name counts as absent and is not listed as dropped either, since nothing was cut
        // for lack of room.
        QTest::newRow("blank name") << "   "
                                    << "<none>" << QStringList {} << QStringList {} << 700 << "" << QStringList {};
        // Products are trimmed, as " Pulse " shows, and three topics are joined with commas and a
        // final "and".
        QTest::newRow("name, company, three products")
            << "Ana"
            << "Acme" << QStringList {} << QStringList {"Flow", " Pulse ", "Vault"} << 700
            << "A sales meeting with Ana from Acme about Flow, Pulse, and Vault." << QStringList {};
        // Without a person the company is introduced by "for" instead of "from". Corrections come
        // before products in the list of topics.
        QTest::newRow("two topics") << "<none>"
                                    << "Acme" << QStringList {"Flow"} << QStringList {"Pulse"} << 700
                                    << "A sales meeting for Acme about Flow and Pulse." << QStringList {};
        // A word present in both lists is mentioned once. The second copy is a duplicate and not a
        // loss, so dropped stays empty.
        QTest::newRow("correction equal to product") << "Ana"
                                                     << "<none>" << QStringList {"Flow"} << QStringList {"Flow"} << 700
                                                     << "A sales meeting with Ana about Flow." << QStringList {};
        // With both products the sentence has 56 characters, one over the budget of 55. A whole
        // topic is removed and the sentence is built again, giving 46 characters, so no word is
        // cut in the middle.
        QTest::newRow("slightly over budget")
            << "Ana"
            << "Acme" << QStringList {} << QStringList {"Flow", "Pulse"} << 55
            << "A sales meeting with Ana from Acme about Flow." << QStringList {"Pulse"};
        // The bare sentence has 16 characters and is returned although the budget is 10, so the
        // budget is not a hard limit for the shortest form. The dropped list follows a fixed
        // order: name, corrections, company, products.
        QTest::newRow("budget of 10") << "Ana"
                                      << "Acme" << QStringList {"Zed"} << QStringList {"Flow"} << 10
                                      << "A sales meeting." << QStringList {"Ana", "Zed", "Acme", "Flow"};
    }
    void promptBuilder()
    {
        QFETCH(QString, name);
        QFETCH(QString, company);
        QFETCH(QStringList, corrections);
        QFETCH(QStringList, products);
        QFETCH(int, budget);
        QFETCH(QString, prompt);
        QFETCH(QStringList, dropped);
        OrvoPromptBuilder::Sources sources;
        sources.firstName = opt(name);
        sources.companyName = opt(company);
        sources.corrections = corrections;
        sources.products = products;
        const auto built = OrvoPromptBuilder::build(sources, budget);
        QCOMPARE(built.text, prompt);
        QCOMPARE(built.dropped, dropped);
    }

    void vocabulary_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("corrected");
        // The word must stand alone: "acnes" is left as it is because a letter follows the match.
        QTest::newRow("whole word only") << "acne"
                                         << "Acme" << false << "acne and acnes"
                                         << "Acme and acnes";
        QTest::newRow("case kept") << "acne"
                                   << "Acme" << false << "Acne acne"
                                   << "Acne Acme";
        QTest::newRow("case ignored") << "acne"
                                      << "Acme" << true << "Acne acne"
                                      << "Acme Acme";
        // A word boundary lies between a word character and a non-word character. After the last
        // plus sign there is one only if a word character follows, so "c++ " is left alone while
        // "c++x" becomes "C plus plusx". Entries ending in a symbol depend on this.
        QTest::newRow("trailing symbol needs a word after") << "c++"
                                                            << "C plus plus" << false << "c++ c++x"
                                                            << "c++ C plus plusx";
        // Replacement text must be inserted as it stands. If it went through as a pattern
        // replacement unescaped, its backslash could be read as the start of a group reference.
        QTest::newRow("replacement taken literally") << "fee"
                                                     << "$1 \\o/" << false << "the fee."
                                                     << "the $1 \\o/.";
        // The dot stands for itself; unquoted it would match "axb" too.
        QTest::newRow("metacharacters quoted") << "a.b"
                                               << "X" << false << "a.b axb"
                                               << "X axb";
        // An empty search text matches at each position, so such an entry has to be skipped or it
        // would scatter its replacement through the text.
        QTest::newRow("empty from") << ""
                                    << "X" << false << "text"
                                    << "text";
    }
    void vocabulary()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, text);
        QFETCH(QString, corrected);
        OrvoVocabulary::Entry entry;
        entry.from = from;
        entry.to = to;
        entry.caseInsensitive = caseInsensitive;
        QCOMPARE(OrvoVocabulary::apply({entry}, text), corrected);
        QCOMPARE(OrvoVocabulary::apply({}, text), text);
    }

    void vocabularyChainsAndDecodes()
    {
        OrvoVocabulary::Entry first;
        first.from = QStringLiteral("A");
        first.to = QStringLiteral("B");
        OrvoVocabulary::Entry second;
        second.from = QStringLiteral("B");
        second.to = QStringLiteral("C");
        // Entries run in list order, each on the output of the one before: A becomes B, and B then
        // becomes C. Reversing the list would stop at B, so the order of entries matters.
        QCOMPARE(OrvoVocabulary::apply({first, second}, QStringLiteral("A")), QStringLiteral("C"));
        const Json json = Json::parse(R"({"from":"a","to":"b","caseInsensitive":false})");
        // The JSON has no id, and each decode creates a fresh one. An id from such data identifies
        // an entry within one load but not across two.
        QVERIFY(OrvoVocabulary::Entry::fromJson(json).id != OrvoVocabulary::Entry::fromJson(json).id);
        // The text splits into Q3, s, plan, plan, 2, 0, Beta and a. One-character pieces and the
        // repeated word are dropped, and the rest keeps its order and spelling.
        QCOMPARE(OrvoVocabulary::distinctWords(QStringLiteral("Q3's plan, plan 2.0 Beta a")),
                 QStringList({"Q3", "plan", "Beta"}));
        // A segment that is nothing but a bracketed tag disappears, as do empty ones, while a tag
        // next to speech stays. The remaining pieces are trimmed and joined by one blank.
        QCOMPARE(joinSegmentText({QStringLiteral(" [music] "), QStringLiteral(" hello "), QStringLiteral(""),
                                  QStringLiteral("(laughs)"), QStringLiteral("[laughs] okay")}),
                 QStringLiteral("hello [laughs] okay"));
    }

    void noiseLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("link alone") << "www.example.com/page" << false;
        // A line that starts with a link is judged by its length: this one with seven words is
        // kept, the three-word web address further down is dropped.
        QTest::newRow("long link line") << "http://x.io is where the seven words live" << true;
        QTest::newRow("punctuation") << "... !!" << false;
        // Known closing phrases are matched without regard to case and with their final
        // punctuation.
        QTest::newRow("sign-off") << "THANKS FOR WATCHING!" << false;
        QTest::newRow("number and word") << "42 apples" << true;
        QTest::newRow("blank") << "  \n" << false;
        QTest::newRow("web address with a path") << "www.example.com slash pricing" << false;
        // Being short is no reason to drop a line; a single letter or digit can be a real answer.
        QTest::newRow("one letter") << "I" << true;
        QTest::newRow("one digit") << "5" << true;
    }
    void noiseLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        QCOMPARE(filterNoiseLines({line(Speaker::Me, text)}).size(), kept ? 1 : 0);
    }

    void splitters()
    {
        // This splitter breaks at anything that is not a letter or digit, so the apostrophe and
        // the decimal point separate too: "2.0" gives 2 and 0. Splitting on whitespace, checked
        // below, keeps punctuation inside the words.
        QCOMPARE(splitWords(QStringLiteral("Q3's plan, 2.0 beta")), QStringList({"Q3", "s", "plan", "2", "0", "beta"}));
        // A run of blanks separates once, and the no-break space at the end counts as whitespace,
        // so no empty pieces arise.
        QCOMPARE(splitOnWhitespace(QStringLiteral(" a\tb\n\nc\u00a0")), QStringList({"a", "b", "c"}));
        QVERIFY(splitOnWhitespace(QString()).isEmpty());
    }

    void calibrationScript()
    {
        using OrvoEnrollment::Phrase;
        // Names are trimmed and a blank competitor is treated as absent. Without a company the
        // user's name fills the second phrase as well, so the token is still heard twice. Each
        // phrase carries the tokens it contains for the later match.
        QCOMPARE(OrvoEnrollment::script(QStringLiteral("  Ana "), std::nullopt, QStringLiteral(" ")),
                 QList<Phrase>({{"Hi, this is Ana. Thanks for making time today.", {"Ana"}},
                                {"So Ana can show you exactly what we do. Let\u2019s dive in.", {"Ana"}}}));
        // Without a user name the company moves into the opening phrase, and the competitor gets a
        // phrase of its own.
        QCOMPARE(OrvoEnrollment::script(std::nullopt, QStringLiteral("Acme"), QStringLiteral("Globex")),
                 QList<Phrase>({{"Thanks for making time today. I\u2019m calling from Acme.", {"Acme"}},
                                {"A lot of folks ask how we stack up against Globex.", {"Globex"}}}));
        // "Ana" and "ANA" are one token when compared without case, and the spelling met first is
        // kept.
        const auto all = OrvoEnrollment::script(QStringLiteral("Ana"), QStringLiteral("ANA"), QStringLiteral("Zed"));
        QCOMPARE(OrvoEnrollment::uniqueTokens(all), QStringList({"Ana", "Zed"}));
        QVERIFY(OrvoEnrollment::script({}, {}, {}).isEmpty());
    }

    void calibrationMatch_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<bool>("hit");
        QTest::addColumn<QString>("nearest");
        // The token is found inside "planning" but does not stand alone, so it is no hit. The
        // longer word is four edits away, too far to be offered as the nearest.
        QTest::newRow("inside a longer word") << "plan"
                                              << "planning ahead" << false << "<none>";
        // On a hit no nearest word is reported, so the two results exclude each other here.
        QTest::newRow("standing alone, any case") << "plan"
                                                  << "the PLAN" << true << "<none>";
        // "widgits" differs by one replaced and one added letter. Two edits are still close enough
        // for a token of six letters.
        QTest::newRow("two edits") << "widget"
                                   << "we sell widgits" << false << "widgits";
        QTest::newRow("no boundary after") << "widget"
                                           << "widgets" << false << "widgets";
        // Neither "at" nor "last" can be reached from "atlas" in fewer than three edits, so
        // nothing is suggested.
        QTest::newRow("over budget") << "atlas"
                                     << "at last" << false << "<none>";
        // "lodger" and "ledgers" are both one edit away, and the one heard first is reported.
        QTest::newRow("earliest of equals") << "ledger"
                                            << "lodger and ledgers" << false << "lodger";
        QTest::newRow("two letters") << "ox"
                                     << "ax" << false << "ax";
        // A single letter is one edit away from every other single letter, so a suggestion would
        // carry no information and is left out.
        QTest::newRow("one letter") << "x"
                                    << "y" << false << "<none>";
        QTest::newRow("blank token") << "  "
                                     << "anything" << false << "<none>";
        // As a phrase "ana lea" is one edit away, yet nothing is suggested for this token of
        // several words.
        QTest::newRow("several words") << "Ana Lee"
                                       << "ana lea" << false << "<none>";
    }
    void calibrationMatch()
    {
        QFETCH(QString, token);
        QFETCH(QString, heard);
        QFETCH(bool, hit);
        QFETCH(QString, nearest);
        // One token goes in, so the first result belongs to it. The token comes back as it was
        // passed, even when it is blank.
        const auto result = OrvoEnrollment::match({token}, heard).first();
        QCOMPARE(result.kind == OrvoEnrollment::Match::Kind::Hit, hit);
        QCOMPARE(result.token, token);
        QCOMPARE(result.nearest, opt(nearest));
    }

    // ---- speaker attribution

    void attribution_data()
    {
        QTest::addColumn<QList<SpeakerTurn>>("turns");
        QTest::addColumn<QString>("nearEnd"); // "<none>"
        QTest::addColumn<QString>("farLabel"); // the far line's label, "<none>"
        QTest::addColumn<int>("contested");
        // Near-end line 0-2000, far-end line 10000-11000.
        const auto turns = [](std::initializer_list<SpeakerTurn> list) {
            return QList<SpeakerTurn>(list);
        };
        // On the near-end line A speaks 1200 ms and B 800 ms, so A is taken for the user. On the
        // far-end line A has 900 ms and B just 100, but the user is excluded first, so B gets the
        // label without a contest.
        QTest::newRow("user found and left out")
            << turns({{"A", 0, 1200}, {"B", 1200, 2000}, {"A", 10000, 10900}, {"B", 10900, 11000}}) << "A"
            << "B" << 0;
        // A and B share the near-end line with 1000 ms each, so no user is chosen and nobody is
        // excluded. On the far-end line B leads C by 600 to 400, which gives a label but counts as
        // contested.
        QTest::newRow("tie: nobody is the user")
            << turns({{"A", 0, 1000}, {"B", 1000, 2000}, {"B", 10000, 10600}, {"C", 10600, 11000}}) << "<none>"
            << "B" << 1;
        // The second voice covers 100 of 1000 ms, too little to make the line contested.
        QTest::newRow("clear winner") << turns({{"B", 10000, 10900}, {"C", 10900, 11000}}) << "<none>"
                                      << "B" << 0;
        // At 200 of 1000 ms the runner-up reaches the limit exactly, and the line already counts
        // as contested.
        QTest::newRow("exactly a fifth") << turns({{"B", 10000, 10800}, {"C", 10800, 11000}}) << "<none>"
                                         << "B" << 1;
        // With 500 ms on each side there is no leader, so the line stays without a label and is
        // still counted as contested.
        QTest::newRow("even split") << turns({{"B", 10000, 10500}, {"C", 10500, 11000}}) << "<none>"
                                    << "<none>" << 1;
        // The turn begins at 11000, where the line ends. Shared end points give an overlap of zero
        // and therefore no label.
        QTest::newRow("touching only") << turns({{"B", 11000, 12000}}) << "<none>"
                                       << "<none>" << 0;
        // After the user is excluded no voice is left for the far-end line. It gets no label, and
        // without competing voices it is not contested.
        QTest::newRow("only the user") << turns({{"A", 0, 2000}, {"A", 10000, 11000}}) << "A"
                                       << "<none>" << 0;
    }
    void attribution()
    {
        QFETCH(QList<SpeakerTurn>, turns);
        QFETCH(QString, nearEnd);
        QFETCH(QString, farLabel);
        QFETCH(int, contested);
        // The last line starts and ends at 12000. With no duration it cannot overlap any turn, so
        // it must stay out of the result in each row, even where a turn reaches that point.
        const QList<TranscriptLine> lines {line(Speaker::Me, "hi", 0, 0, 2000),
                                           line(Speaker::Them, "hello", 10, 10000, 11000),
                                           line(Speaker::Them, "no span", 12, 12000, 12000)};
        QCOMPARE(nearEndSpeakerId(lines, turns), opt(nearEnd));
        const auto attributed = attributeFarEndLines(lines, turns);
        // Presence is tested before the value is read, so a missing label shows up as the marker
        // and not as an empty string.
        QCOMPARE(attributed.contains(lines.at(1).id) ? attributed.value(lines.at(1).id) : QStringLiteral("<none>"),
                 farLabel);
        // Near-end lines belong to the user's own microphone side and must not receive a far-end
        // label, even when a turn covers them.
        QVERIFY(!attributed.contains(lines.at(0).id) && !attributed.contains(lines.at(2).id));
        QCOMPARE(countContestedLines(lines, turns), contested);
    }

    void speakerNames()
    {
        // Separate turns of one voice are added up: 1000 ms plus 500 ms gives 1500.
        QCOMPARE(speakerOverlaps(0, 2000, {{"A", 0, 1000}, {"A", 1500, 2000}}).value("A"), qint64(1500));
        const QList<TranscriptLine> oneVoice {line(Speaker::Them, "a", 0, {}, {}, QStringLiteral("S1")),
                                              line(Speaker::Them, "b", 1, {}, {}, QStringLiteral("S1"))};
        // With a single voice on the far end the suggested name can only belong to that voice, so
        // it is trimmed and assigned.
        QCOMPARE(resolveSpeakerNames(oneVoice, QStringLiteral("  Acme\n"), std::nullopt),
                 std::optional(SpeakerNames({{"S1", "Acme"}})));
        // Names already stored take precedence, so a suggestion does not overwrite "Dana".
        QCOMPARE(resolveSpeakerNames(oneVoice, QStringLiteral("Acme"), SpeakerNames({{"S1", "Dana"}})),
                 std::optional(SpeakerNames({{"S1", "Dana"}})));
        QCOMPARE(resolveSpeakerNames(oneVoice, QStringLiteral("  "), std::nullopt), std::nullopt);
        QList<TranscriptLine> twoVoices = oneVoice;
        twoVoices.append(line(Speaker::Them, "c", 2, {}, {}, QStringLiteral("S2")));
        // With two voices it is unclear which one the name belongs to, so nothing is assigned
        // instead of guessing.
        QCOMPARE(resolveSpeakerNames(twoVoices, QStringLiteral("Acme"), std::nullopt), std::nullopt);
        // Each id is listed once, in the order in which the voices first speak.
        QCOMPARE(distinctFarEndSpeakerIds(twoVoices), QStringList({"S1", "S2"}));
    }

    // ---- commitment threads

    void threads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("me");
        QTest::addColumn<QString>("owner"); // "": no thread
        // A promise belongs to its speaker and a request to the listener. The first four rows
        // cross both kinds with both sides, so the same sentence changes its owner with the
        // speaker.
        QTest::newRow("my promise") << "I'll send you the pricing sheet." << true << "you";
        QTest::newRow("their promise") << "I'll send you the pricing sheet." << false << "them";
        QTest::newRow("their ask") << "Can you send over the security questionnaire?" << false << "you";
        QTest::newRow("my ask") << "Can you send over the security questionnaire?" << true << "them";
        // "scan your" contains the letters of "can you". Matched without word limits it would
        // count as a request and hand the thread to the other side.
        QTest::newRow("scan your is no ask") << "I'll scan your contract tonight." << true << "you";
        QTest::newRow("let's") << "Let's schedule a follow-up." << true << "you";
        // "schedule" inside "rescheduled" or "schedules" is no cue. In the row with a comma the
        // word ends properly and is one. "willingly" guards the cue "will" in the same way.
        QTest::newRow("rescheduled") << "We rescheduled it" << true << "";
        QTest::newRow("the schedules") << "the schedules" << true << "";
        QTest::newRow("the schedule,") << "the schedule, sure" << true << "you";
        QTest::newRow("willingly") << "we willingly agree" << true << "";
        // Without another cue a question opens a thread from eight words on. This one has seven;
        // the next adds "next" and belongs to the side that asked.
        QTest::newRow("seven-word question") << "Is the rollout plan ready for Monday?" << false << "";
        QTest::newRow("eight-word question") << "Is the rollout plan ready for next Monday?" << false << "them";
        // A statement with a short tag at its end is not treated as a question, although it has
        // eight words and a question mark.
        QTest::newRow("tag question") << "The rollout plan is ready for Monday, right?" << false << "";
    }
    void threads()
    {
        QFETCH(QString, text);
        QFETCH(bool, me);
        QFETCH(QString, owner);
        const QUuid meeting = QUuid::createUuid();
        const auto found = OrvoThread::extract({line(me ? Speaker::Me : Speaker::Them, text)}, QStringLiteral("acme"),
                                               meeting, kStart);
        QCOMPARE(found.size(), owner.isEmpty() ? 0 : 1);
        // The size was checked above, so leaving here keeps first() from being called on an empty
        // list.
        if (owner.isEmpty())
            return;
        const OrvoThread &thread = found.first();
        QCOMPARE(OrvoThread::ownerText(thread.owner), owner);
        QCOMPARE(thread.text, text);
        // The id consists of company key, owner and lower-case text. It holds neither meeting nor
        // time, so extracting the same sentence again leads back to the same thread.
        QCOMPARE(thread.id, QStringLiteral("acme|") + owner + u'|' + text.toLower());
        QCOMPARE(thread.sourceMeetingId, meeting);
        QCOMPARE(OrvoThread::fromJson(thread.toJson()), thread);
    }

    void threadQuestionsAndDuplicates()
    {
        // The question has exactly eight words, just enough to open a thread. The reply that
        // closes it repeats "reporting" and "dashboards"; fillers such as "Hmm." share no words
        // with it and leave it open.
        const QString question = QStringLiteral("How does the migration affect our reporting dashboards?");
        const auto extract = [](const QList<TranscriptLine> &lines) {
            return OrvoThread::extract(lines, QStringLiteral("acme"), QUuid(), kStart);
        };
        // Answered by the other side within two lines.
        QVERIFY(extract({line(Speaker::Them, question), line(Speaker::Me, "Sure."),
                         line(Speaker::Me, "The reporting dashboards keep working fine.")})
                    .isEmpty());
        // Same speaker, or three lines later: not an answer.
        QCOMPARE(extract({line(Speaker::Them, question), line(Speaker::Them, "The reporting dashboards matter a lot.")})
                     .size(),
                 1);
        QCOMPARE(extract({line(Speaker::Them, question), line(Speaker::Me, "Hmm."), line(Speaker::Me, "Well."),
                          line(Speaker::Me, "The reporting dashboards keep working fine.")})
                     .size(),
                 1);
        // Spacing and case do not make a second thread; another owner does.
        const auto found = extract(
            {line(Speaker::Me, "I'll  send the DECK. i'll send the deck."), line(Speaker::Them, "I'll send the deck")});
        // The first line holds two sentences that differ only in spacing and case, and they fold
        // into one thread. The same promise from the other side has another owner in its id, which
        // makes the second.
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).id, QStringLiteral("acme|you|i'll send the deck."));
        // A full stop ends a sentence even without a blank after it, so "a.b." splits in two, and
        // the extra stop forms a piece of its own.
        QCOMPARE(OrvoThread::splitSentences(QStringLiteral("a.b.. c")), QStringList({"a.", "b.", ".", "c"}));
        // Another time stamp gives the same ids.
        QCOMPARE(
            OrvoThread::extract({line(Speaker::Me, "I will call.")}, "acme", QUuid(), kStart).first().id,
            OrvoThread::extract({line(Speaker::Me, "I will call.")}, "acme", QUuid(), kStart.addDays(1)).first().id);
    }

    // ---- gate and verdicts

    void sufficiency_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("reason"); // "<none>": sufficient
        // 100 lines of three words are far above the speech limit, so in the first two rows the
        // duration alone decides.
        const QStringList many(100, QStringLiteral("one two three"));
        QTest::newRow("19 s") << qint64(19) << many << "too short: 19s < 20s";
        QTest::newRow("20 s") << qint64(20) << many << "<none>";
        // The duration is checked before the lines, so a short recording without text is reported
        // as too short and not as empty.
        QTest::newRow("short, no lines") << qint64(5) << QStringList {} << "too short: 5s < 20s";
        QTest::newRow("no lines") << qint64(60) << QStringList {} << "nothing was transcribed";
        // The list has lines, so the reason is not "nothing was transcribed". Lines made of a tag
        // or blanks add no words.
        QTest::newRow("tags only") << qint64(60) << QStringList {"[music]", "(laughs)", "  "}
                                   << "too little speech: 0 words < 12";
        QTest::newRow("eleven words") << qint64(60) << QStringList {"a b c d e f", "g h i j k"}
                                      << "too little speech: 11 words < 12";
        // Words are added up over the whole transcript: six lines of two words reach the limit of
        // 12, which is inclusive.
        QTest::newRow("twelve over six lines") << qint64(60) << QStringList(6, QStringLiteral("two words")) << "<none>";
        // The lines count 0, 2, 1, 3 and 3 words, which makes 9. Pure punctuation counts nothing,
        // an unclosed bracket is an ordinary word, and a tag beside speech is counted with it.
        // Only a line that is a tag as a whole is left out.
        QTest::newRow("counted forms") << qint64(
            60) << QStringList {"-- ... !!", "2025 Q3", "[unclosed", "(Sam) and [Lee]", "[laughs] okay then"}
                                       << "too little speech: 9 words < 12";
    }
    void sufficiency()
    {
        QFETCH(qint64, seconds);
        QFETCH(QStringList, lines);
        QFETCH(QString, reason);
        QCOMPARE(insufficientTranscriptReason(seconds, lines), opt(reason));
    }

    void verdicts_data()
    {
        QTest::addColumn<QStringList>("raw");
        QTest::addColumn<QString>("state");
        QTest::newRow("none") << QStringList {} << "candidate";
        QTest::newRow("accept") << QStringList {"accept"} << "open";
        QTest::newRow("accept, complete") << QStringList {"accept", "complete"} << "handled";
        // An undo removes the latest verdict still in force and uncovers the one before, so
        // "accept" counts again. A second undo removes that one too and leads back to candidate.
        QTest::newRow("undo once") << QStringList {"accept", "complete", "undo"} << "open";
        QTest::newRow("undo twice") << QStringList {"accept", "complete", "undo", "undo"} << "candidate";
        QTest::newRow("latest wins") << QStringList {"dismiss", "accept"} << "open";
        // An undo with nothing before it has no effect and is not saved up against the verdict
        // that follows.
        QTest::newRow("undo first") << QStringList {"undo", "accept"} << "open";
        QTest::newRow("undo alone") << QStringList {"undo"} << "candidate";
        // Unknown strings are skipped without disturbing the rest. The comparison respects case,
        // so "Complete" is unknown as well and the state stays open.
        QTest::newRow("unknown strings") << QStringList {"accept", "bogus", "Complete"} << "open";
    }
    void verdicts()
    {
        QFETCH(QStringList, raw);
        QFETCH(QString, state);
        QCOMPARE(commitmentStateText(commitmentStateFromVerdicts(verdictsFromRawValues(raw))), state);
    }

    // ---- people, briefs and deals

    void personIndex()
    {
        using S = OrvoSummary::Person::Side;
        // The day number serves as id, title and offset from kStart, so a wrong appearance is easy
        // to trace. An empty company is turned into a missing one.
        const auto input = [](int day, const QString &company, QList<OrvoSummary::Person> people) {
            return OrvoPersonIndex::MeetingInput {QString::number(day), QStringLiteral("Meeting %1").arg(day),
                                                  kStart.addDays(day),
                                                  company.isEmpty() ? std::nullopt : std::optional(company), people};
        };
        // The meetings are deliberately out of date order, and one of them lists Ana Lopez twice.
        // She must still end up with two appearances, one for each meeting.
        const QList<OrvoPersonIndex::MeetingInput> meetings {
            input(2, "acme.com", {person("Ana Lopez", S::Theirs), person("Ana Lopez", S::Theirs)}),
            input(1, "acme.com", {person("Ana", S::Unknown), person("Sam", S::Ours)}),
            input(3, "globex.com", {person("Ana", S::Theirs), person("Sam Lee", S::Ours), person("Bo", S::Ours)}),
        };
        const QList<OrvoPerson> people = OrvoPersonIndex::build(meetings);
        QList<OrvoPersonIndex::MeetingInput> reversed = meetings;
        std::reverse(reversed.begin(), reversed.end());
        // The index must not depend on the order of its input. Reversing the list would expose a
        // merge that relied on meeting the full name before the short one.
        QCOMPARE(OrvoPersonIndex::build(reversed), people);
        QStringList names;
        for (const OrvoPerson &p : people)
            names.append(p.name + u'/' + personSideText(p.side) + u'/' + QString::number(p.appearances.size()));
        // Ana at Acme took the full name and her side; the Ana of Globex stays apart;
        // our Sam merges across companies.
        QCOMPARE(names, QStringList({"Ana Lopez/theirs/2", "Sam Lee/ours/2", "Ana/theirs/1", "Bo/ours/1"}));
    }

    void brief()
    {
        const OrvoCompany acme {QStringLiteral("acme.com"), QStringLiteral("Acme")};
        const records::MeetingAttendee ana {QStringLiteral("ana@acme.com"), QStringLiteral("Ana"), {}, {}};
        const records::MeetingAttendee bare {QStringLiteral("bo@acme.com"), std::nullopt, {}, {}};
        OrvoMeeting older = meetingWith(acme, kStart, {}, {ana, bare});
        // Ana is listed twice in this meeting. Together with the older one this gives the 3
        // expected below, so repeated entries are counted and not merged.
        OrvoMeeting newer = meetingWith(acme, kStart.addDays(7), {}, {ana, ana});
        newer.summary.reset();
        const OrvoThread old {"1",   "acme.com", "Old.", OrvoThread::Owner::You, older.id, OrvoThread::State::Open,
                              kStart};
        const OrvoThread recent {
            "2", "acme.com", "New.", OrvoThread::Owner::Them, newer.id, OrvoThread::State::Open, kStart.addDays(7)};
        // Without a past meeting there is no brief, even though a thread, an attendee and a title
        // are supplied.
        QCOMPARE(OrvoBrief::build(acme, {}, {old}, {ana}, QStringLiteral("Sync")), std::nullopt);
        const records::MeetingAttendee newcomer {QStringLiteral("zoe@acme.com"), QStringLiteral("Zoe"), {}, {}};
        const auto brief = OrvoBrief::build(acme, {older, newer}, {old, recent}, {ana, newcomer, newcomer},
                                            QStringLiteral(" Renewal "));
        QVERIFY(brief);
        // Two meetings have taken place, so the coming one is the third.
        QCOMPARE(brief->meetingOrdinal, 3);
        QCOMPARE(brief->lastMeetingDate, std::optional(newer.startedAt));
        QVERIFY(brief->lastRecap.isEmpty()); // the newest has no summary
        // People from past meetings are listed even if not invited this time, such as bo, whose
        // name comes from the address because no display name is set. Zoe has no past meeting and
        // is marked as new; being invited twice, she appears twice.
        QCOMPARE(
            brief->people,
            QList<OrvoBrief::BriefPerson>({{"Ana", 3, false}, {"bo", 1, false}, {"Zoe", 0, true}, {"Zoe", 0, true}}));
        // Threads are listed newest first, the reverse of the order in which they were passed.
        QCOMPARE(brief->openThreads, QList<OrvoThread>({recent, old}));
        // The title is tested for being blank but passed on untrimmed, so its outer blanks remain.
        QCOMPARE(brief->agenda, std::optional<QString>(" Renewal "));
        QCOMPARE(OrvoBrief::build(acme, {older}, {}, {}, QStringLiteral(" \n"))->agenda, std::nullopt);
        QCOMPARE(OrvoBrief::build(acme, {older}, {}, {}, {})->lastRecap, QStringList({"Pricing agreed"}));
    }

    void deals()
    {
        using S = OrvoSummary::Person::Side;
        const OrvoMeeting acmeOld
            = meetingWith(OrvoCompany {"acme.com", "ACME old"}, kStart, {person("Ana", S::Theirs)});
        const OrvoMeeting acmeNew = meetingWith(OrvoCompany {"acme.com", "Acme"}, kStart.addDays(1));
        const OrvoMeeting named = meetingWith(OrvoCompany {"initech", "Initech"}, kStart.addDays(5));
        const OrvoMeeting globex = meetingWith(OrvoCompany {"globex.com", "Globex"}, kStart.addDays(3));
        const OrvoMeeting none = meetingWith(std::nullopt, kStart.addDays(9));
        const auto thread
            = [](const QString &id, const QString &key, OrvoThread::Owner owner, OrvoThread::State state) {
                  return OrvoThread {id, key, id, owner, QUuid(), state, kStart};
              };
        const QList<OrvoThread> threads {thread("y", "acme.com", OrvoThread::Owner::You, OrvoThread::State::Open),
                                         thread("t", "acme.com", OrvoThread::Owner::Them, OrvoThread::State::Open),
                                         thread("u", "acme.com", OrvoThread::Owner::Unknown, OrvoThread::State::Open),
                                         thread("r", "acme.com", OrvoThread::Owner::You, OrvoThread::State::Resolved),
                                         thread("x", "initech", OrvoThread::Owner::You, OrvoThread::State::Open)};
        // Threads alone make no deal; there has to be a meeting with the company.
        QVERIFY(OrvoDeal::buildAll({}, threads).isEmpty());
        const QList<OrvoDeal> deals = OrvoDeal::buildAll({acmeOld, acmeNew, named, globex, none}, threads);
        // Five meetings leave two deals. The one without a company is skipped, and so is initech,
        // whose key is not a domain, although it has a recent meeting and an open thread.
        QCOMPARE(deals.size(), 2);
        // Deals are ordered by their latest meeting: Globex on day 3 comes before Acme on day 1.
        QCOMPARE(deals.at(0).company, (OrvoCompany {"globex.com", "Globex"}));
        const OrvoDeal &acme = deals.at(1);
        // Both meetings share the key acme.com but differ in the name. The newest meeting supplies
        // the name shown.
        QCOMPARE(acme.company, (OrvoCompany {"acme.com", "Acme"}));
        QCOMPARE(acme.meetings, QList<OrvoMeeting>({acmeNew, acmeOld}));
        // Open threads are divided by owner, and those without a known owner are kept in a list of
        // their own. A resolved thread leaves these lists whoever owned it, as "r" shows.
        QCOMPARE(acme.owedByYou, QList<OrvoThread>({threads.at(0)}));
        QCOMPARE(acme.owedByThem, QList<OrvoThread>({threads.at(1)}));
        QCOMPARE(acme.unassigned, QList<OrvoThread>({threads.at(2)}));
        QCOMPARE(acme.resolved, QList<OrvoThread>({threads.at(3)}));
        QCOMPARE(acme.people.size(), 1);
        QCOMPARE(acme.people.first().appearances.first().meetingId, uuidText(acmeOld.id));
        QVERIFY(deals.at(0).people.isEmpty());
    }

    // ---- export text

    void turns_data()
    {
        QTest::addColumn<QList<TranscriptLine>>("lines");
        QTest::addColumn<QList<int>>("fragments");
        // Lines of one speaker 40 s apart form one turn, and at 50 s a new one begins. The last
        // row narrows the limit further, since 44 s still merge.
        QTest::newRow("40 s apart") << QList<TranscriptLine> {line(Speaker::Me, "a", 0), line(Speaker::Me, "b", 40)}
                                    << QList<int> {2};
        QTest::newRow("50 s apart") << QList<TranscriptLine> {line(Speaker::Me, "a", 0), line(Speaker::Me, "b", 50)}
                                    << QList<int> {1, 1};
        // Far-end lines with different voice ids stay apart even one second from each other.
        // Without ids, as in the next row, they are taken as one speaker.
        QTest::newRow("other voices") << QList<TranscriptLine> {line(Speaker::Them, "a", 0, {}, {}, "1"),
                                                                line(Speaker::Them, "b", 1, {}, {}, "2")}
                                      << QList<int> {1, 1};
        QTest::newRow("no ids merge") << QList<TranscriptLine> {line(Speaker::Them, "a", 0),
                                                                line(Speaker::Them, "b", 1)}
                                      << QList<int> {2};
        // The blank line comes from the other side but does not interrupt the turn, so the gap is
        // measured between the two spoken lines.
        QTest::newRow("blank line ignored")
            << QList<TranscriptLine> {line(Speaker::Me, "a", 0), line(Speaker::Them, "  ", 10),
                                      line(Speaker::Me, "b", 44)}
            << QList<int> {2};
    }
    void turns()
    {
        QFETCH(QList<TranscriptLine>, lines);
        QFETCH(QList<int>, fragments);
        QList<int> counts;
        for (const auto &turn : OrvoTranscriptFormatter::turns(lines))
            counts.append(turn.fragmentCount);
        QCOMPARE(counts, fragments);
    }

    void exportText()
    {
        namespace F = OrvoTranscriptFormatter;
        // The last line lies 4503 s after the start, which is 75 minutes and 3 seconds. The label
        // therefore reads 75:03: minutes go on past 60 and are not converted to hours.
        OrvoMeeting meeting
            = OrvoMeeting::make(QUuid::createUuid(), kStart, kStart.addSecs(4600), 4600, QStringLiteral("Zoom"),
                                {line(Speaker::Me, "We sell acne tools.", 0), line(Speaker::Them, "Who?", 7),
                                 line(Speaker::Them, "Me.", 4503, {}, {}, QStringLiteral("2"))});
        OrvoVocabulary::Entry fix;
        fix.from = QStringLiteral("acne");
        fix.to = QStringLiteral("Acme");
        // Corrections are applied while the text is produced, and the meeting itself keeps its
        // wording: the export below, made without vocabulary, still says "acne". A far-end line
        // without a voice id gets a general label, one with an id its number.
        QCOMPARE(F::transcriptText(meeting, {fix}),
                 QStringLiteral("[0:00] You: We sell Acme tools.\n\n[0:07] Unknown participant: Who?\n\n"
                                "[75:03] Speaker 2: Me."));
        // A line stamped before the meeting's start is shown at 0:00, so no negative offset can
        // appear.
        QCOMPARE(F::offsetLabel(kStart.addSecs(-5), meeting), QStringLiteral("0:00"));
        QCOMPARE(F::fullExport(meeting, {}, F::Footer::None).section(u'\n', 2, 2),
                 QStringLiteral("[0:00] You: We sell acne tools."));

        // Without a summary there is nothing to export, and the footer is not added to an empty
        // text.
        QCOMPARE(F::summaryExport(meeting, F::Footer::Local), QString());
        // The list of open loops is present but empty. It must produce no heading, which leaves
        // the title line alone.
        meeting.summary = OrvoSummary {QStringLiteral("Renewal"), {}, {}, QStringList(), "on-device AI", {}, {}, {}};
        QCOMPARE(F::summaryBlock(meeting), QStringLiteral("Summary - Renewal\n"));
        meeting.summary->bullets = {QStringLiteral("Pricing")};
        meeting.summary->actionItems = {{QStringLiteral("Send deck"), QString(), QString()},
                                        {QStringLiteral("Call"), QStringLiteral("Ana"), QStringLiteral("Monday")}};
        meeting.summary->openLoops = QStringList {QStringLiteral("Budget?")};
        // An action without owner and due date is printed plainly; the other shows both around the
        // text. A heading appears only where its list has entries, with a blank line before it.
        QCOMPARE(F::summaryBlock(meeting),
                 QStringLiteral("Summary - Renewal\n\u2022 Pricing\n\nNext steps\n- Send deck\n"
                                "- Ana: Call (due Monday)\n\nStill open\n- Budget?"));
        // In the full export the summary comes first, followed by a rule line and the transcript.
        QVERIFY(F::fullExport(meeting, {}, F::Footer::None).contains(QStringLiteral("Budget?\n\n---\n\n[0:00] You:")));
    }

    void footer_data()
    {
        QTest::addColumn<int>("footer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        using F = OrvoTranscriptFormatter::Footer;
        QTest::newRow("off") << int(F::None) << "text"
                             << "text";
        // An empty text stays empty, so a footer cannot turn a missing export into something that
        // looks like content.
        QTest::newRow("on, empty text") << int(F::Local) << ""
                                        << "";
        // The promise that meetings stay on the computer belongs to local use. With sync on it
        // would be untrue, so the next row expects the shorter footer.
        QTest::newRow("local") << int(F::Local) << "text"
                               << "text\n\nRecorded with Parleyhound - meetings that never leave your computer";
        QTest::newRow("sync on") << int(F::Synced) << "text"
                                 << "text\n\nRecorded with Parleyhound";
    }
    void footer()
    {
        QFETCH(int, footer);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(OrvoTranscriptFormatter::appendFooter(text, OrvoTranscriptFormatter::Footer(footer)), result);
    }
};

// The guiless variant runs with a QCoreApplication, so no display is needed. Because the class
// with Q_OBJECT is defined in this source file, the generated moc code has to be included after
// it.
QTEST_GUILESS_MAIN(TestRecorderRules)
#include "tst_recorderrules.moc"
