// The rules behind recall, one table per rule: whole-word counting, ranking
// and snippets, time scopes in two zones, across a clock change and with
// Sunday and Monday weeks, digest lines, intent markers and episodes, the
// screen around a meeting, chunks and half-precision values.

#include "workmemory/WorkMemoryChunk.h"
#include "workmemory/WorkMemoryDigest.h"
#include "workmemory/WorkMemoryIntent.h"
#include "workmemory/WorkMemoryMeetingJoin.h"
#include "workmemory/WorkMemoryRetrieval.h"
#include "workmemory/WorkMemoryTimeScope.h"
#include "workmemory/WorkMemoryVectorIndex.h"

#include <QTest>

#include <cmath>

using namespace ph::workmemory;
using Candidate = WorkMemoryRetrieval::Candidate;
using Visit = WorkMemoryDigest::Visit;
using Optional = std::optional<QString>;

namespace {

// A Wednesday. Candidates get this time by default, so their age is zero and does not lower their
// score.
const QDateTime kNow(QDate(2025, 1, 8), QTime(15, 0), QTimeZone::utc());

// A missing title or domain is nullopt, not an empty string. Each candidate has an id of its own,
// so equal texts still count as separate captures.
Candidate candidate(const QString &text, std::optional<QString> title = std::nullopt,
                    std::optional<QString> domain = std::nullopt, QDateTime at = kNow,
                    const QString &app = QStringLiteral("Editor"))
{
    return {QUuid::createUuid(), at, app, std::move(title), std::move(domain), text};
}

// The locale matters for the first day of the week, the zone for where a day begins.
WorkMemoryCalendar calendar(const char *zone, const char *locale = "en_US")
{
    return {QTimeZone(QByteArray(zone)), QString::fromLatin1(locale)};
}

// A wall-clock time in the named zone, so that the tables state what a clock there shows and leave
// the offset to the zone data.
QDateTime local(const char *zone, int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(QByteArray(zone)));
}

// The last argument is how many captures the visit stands for, which the digest adds up and uses
// as weight.
Visit visit(const QDateTime &at, const QString &app, Optional title = {}, Optional domain = {}, int represents = 1)
{
    return {at, app, std::move(title), std::move(domain), represents};
}

} // namespace

// Everything here is computed from its arguments: times, zones and locales are passed in, so the
// machine's own settings do not decide a result.
class TestRecallRules : public QObject
{
    Q_OBJECT

private slots:
    void wholeWordCounts_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("capitals fold") << "deal"
                                       << "Deal signed, DEAL done" << qsizetype(2);
        // Letters, an underscore and a digit next to the term each make it part of a longer word.
        QTest::newRow("inside a longer word") << "deal"
                                              << "dealer deal_id deal2 ideal" << qsizetype(0);
        // The search runs over UTF-8 bytes, and a byte outside ASCII beside the term counts as
        // part of a word.
        QTest::newRow("beside an accented letter") << "deal"
                                                   << "édeal dealé" << qsizetype(0);
        // Only ASCII letters are folded, so a capital É does not match é.
        QTest::newRow("upper-case non-ASCII stays") << "état"
                                                    << "ÉTAT" << qsizetype(0);
        // The apostrophe is ASCII punctuation and ends a word, so the term stands alone behind it.
        QTest::newRow("lower-case non-ASCII matches") << "état"
                                                      << "l'état" << qsizetype(1);
        // The dash and the curly quotes are not ASCII either, so the rule that protects accented
        // words also hides these two. The ASCII signs in the next row do separate words.
        QTest::newRow("em dash and curly quotes") << "deal"
                                                  << "x—deal \u201cdeal\u201d" << qsizetype(0);
        QTest::newRow("hyphen, quote, full stop") << "deal"
                                                  << "x-deal \"deal\" deal." << qsizetype(3);
        QTest::newRow("no overlap") << "aa"
                                    << "aa aaa aa" << qsizetype(2);
        // An empty term would match at every position; it has to give 0.
        QTest::newRow("empty term") << ""
                                    << "anything" << qsizetype(0);
    }
    void wholeWordCounts()
    {
        QFETCH(QString, term);
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(WorkMemoryRetrieval::wordCount(term.toUtf8(), text.toUtf8()), count);
    }

    void termsOfAQuestion()
    {
        // Common question words are dropped and the rest is lower case without punctuation. Short
        // terms such as "q3" stay.
        QCOMPARE(WorkMemoryRetrieval::terms(u"What about the Q3 budget?"), QStringList({"q3", "budget"}));
        // Repeated words are kept, so the caller must not take the list for a set.
        QCOMPARE(WorkMemoryRetrieval::terms(u"budget, budget"), QStringList({"budget", "budget"}));
        QCOMPARE(WorkMemoryRetrieval::terms(u"what is it about?"), QStringList());
        QCOMPARE(WorkMemoryRetrieval::terms(u"?!."), QStringList());
        // Unlike wordCount, this folds non-ASCII capitals too: Ä becomes ä, while ß stays as it
        // is.
        QCOMPARE(WorkMemoryRetrieval::tokens(u"Ärger über Straße"), QStringList({"ärger", "über", "straße"}));
    }

    void ranking()
    {
        // One candidate with every term: idf = ln(1 + 0.5 / 1.5).
        const double idf = std::log(1.0 + 0.5 / 1.5);
        QVERIFY(std::abs(idf - 0.2877) < 1e-4);
        const auto single = WorkMemoryRetrieval::rank(u"pricing"_qs, {candidate(u"pricing"_qs)}, kNow, 5);
        QCOMPARE(single.size(), 1);
        QVERIFY(std::abs(single[0].score - idf) < 1e-9);

        // Seven days old: times 0.6 + 0.4 / e; from the future: unchanged.
        const auto old
            = WorkMemoryRetrieval::rank(u"pricing"_qs, {candidate(u"pricing"_qs, {}, {}, kNow.addDays(-7))}, kNow, 5);
        // 0.4 / e is about 0.147, so a week brings the factor to 0.747. However old a capture is,
        // the factor does not fall below 0.6.
        QVERIFY(std::abs(old[0].score / idf - (0.6 + 0.4 / std::exp(1.0))) < 1e-9);
        QVERIFY(std::abs(old[0].score / idf - 0.747) < 1e-3);
        const auto ahead
            = WorkMemoryRetrieval::rank(u"pricing"_qs, {candidate(u"pricing"_qs, {}, {}, kNow.addDays(2))}, kNow, 5);
        // A negative age must not raise the score above that of a capture made now.
        QVERIFY(std::abs(ahead[0].score - idf) < 1e-9);

        // A term only in the domain keeps a candidate below half coverage.
        const Candidate onSite = candidate(u"nothing here"_qs, {}, u"acme.example"_qs);
        const auto site = WorkMemoryRetrieval::rank(u"acme renewal terms"_qs, {onSite}, kNow, 5);
        QCOMPARE(site.size(), 1);
        // The term's share is weighted by 1.5 and the match in the domain adds 3. The same
        // coverage found only in the text, as on the next line, drops the candidate.
        QVERIFY(std::abs(site[0].score - (idf * 1.5 + 3.0)) < 1e-9);
        QVERIFY(WorkMemoryRetrieval::rank(u"acme renewal terms"_qs, {candidate(u"acme notes"_qs)}, kNow, 5).isEmpty());

        // Three captures of one window whose titles differ by spinners, a
        // terminal size or an unread counter: two hits.
        const QList<Candidate> window {
            candidate(u"build failed"_qs, u"\u25d0 Build \u2014 80\u00d724"_qs),
            candidate(u"build failed again"_qs, u"\u25d1 Build \u2014 120\u00d740"_qs),
            candidate(u"build failed once more"_qs, u"Build - 3 new items"_qs),
        };
        // Spinner, terminal size and unread counter are all removed, which leaves "Build" for
        // both, so they count as one surface.
        QCOMPARE(WorkMemoryRetrieval::surfaceKey(window[0]), WorkMemoryRetrieval::surfaceKey(window[2]));
        // All three match, but one surface may fill only two of the five places, which leaves room
        // for other windows.
        QCOMPARE(WorkMemoryRetrieval::rank(u"build"_qs, window, kNow, 5).size(), 2);
        // "newtab" is not a site, so the key falls back to the application and the title. With a
        // real domain, as in the next check, the application is not part of the key.
        QCOMPARE(WorkMemoryRetrieval::surfaceKey(candidate({}, u"Tab"_qs, u"newtab"_qs, kNow, u"Firefox"_qs)),
                 u"win:Firefox|Tab"_qs);
        QCOMPARE(WorkMemoryRetrieval::surfaceKey(candidate({}, u"Tab"_qs, u"acme.example"_qs)),
                 u"host:acme.example|Tab"_qs);
        QVERIFY(WorkMemoryRetrieval::rank(u"build"_qs, window, kNow, 0).isEmpty());
        // The question holds nothing but common words, so no terms are left and nothing is ranked,
        // although the limit would allow five.
        QVERIFY(WorkMemoryRetrieval::rank(u"the of"_qs, window, kNow, 5).isEmpty());

        // The title at the start of the text is not part of the snippet.
        const auto titled = WorkMemoryRetrieval::rank(
            u"pricing"_qs, {candidate(u"Pricing sheet\n  pricing for acme"_qs, u"Pricing sheet"_qs)}, kNow, 5);
        // The title and the white space after it are removed first, so the snippet begins with
        // something the title does not already say.
        QCOMPARE(titled[0].snippet, u"pricing for acme"_qs);
    }

    void snippets()
    {
        const QString shortText = QString(1400, u'x');
        // Exactly as long as the limit, so it comes back whole and without dots.
        QCOMPARE(WorkMemoryRetrieval::snippet(shortText, {"pricing"}, 1400), shortText);
        const QString noTerm = QString(2000, u'y');
        // Without any occurrence the start of the text is used. The dots come on top of the limit:
        // 1403 characters in all.
        QCOMPARE(WorkMemoryRetrieval::snippet(noTerm, {"pricing"}, 1400), noTerm.left(1400) + "...");

        // One occurrence deep in the text: one window cut at spaces, marked
        // on both sides; accents and case ignored.
        QString text;
        // 400 times five characters put the term at position 2000, beyond the first 1400, so a
        // snippet taken from the start would miss it.
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("word ");
        text += QStringLiteral("Prícing ");
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("more ");
        const QString cut = WorkMemoryRetrieval::snippet(text, {"pricing"}, 1400);
        QVERIFY(cut.startsWith(u"...word"_qs));
        QVERIFY(cut.endsWith(u"more..."_qs));
        QVERIFY(cut.contains(u"Prícing"_qs));
        // 466 is a third of 1400, rounded down, and 6 allows for the three dots on each side. A
        // single occurrence does not fill the whole limit.
        QVERIFY(cut.size() <= 466 + 6);
    }

    // Each row gives the question and the moment it is asked, then the expected range, the phrase
    // recognised and what is left of the question for the search.
    void timeScopes_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("matched");
        QTest::addColumn<QString>("residual");

        const QDateTime berlinNow = local("Europe/Berlin", 2025, 1, 8, 15);
        // From midnight to midnight in the asker's zone. The phrase is cut from the question and
        // the rest keeps its capitals.
        QTest::newRow("yesterday, Berlin")
            << "what did I read about Pricing yesterday" << QByteArray("Europe/Berlin") << "en_US" << berlinNow
            << local("Europe/Berlin", 2025, 1, 7, 0) << local("Europe/Berlin", 2025, 1, 8, 0) << "yesterday"
            << "what did I read about Pricing";
        const QDateTime nyNow = local("America/New_York", 2025, 1, 8, 15);
        // The phrase is found in any case but reported in lower case.
        QTest::newRow("yesterday, New York")
            << "YESTERDAY pricing" << QByteArray("America/New_York") << "en_US" << nyNow
            << local("America/New_York", 2025, 1, 7, 0) << local("America/New_York", 2025, 1, 8, 0) << "yesterday"
            << "pricing";
        // 30 March 2025 has 23 hours in Berlin.
        const QDateTime changeDay = local("Europe/Berlin", 2025, 3, 30, 15);
        // The clocks jumped from 2:00 to 3:00 that night, so 13 hours added to midnight would give
        // 14:00. The start has to be set as a wall-clock time. The end is now, not the end of the
        // afternoon.
        QTest::newRow("afternoon on a clock change")
            << "this afternoon" << QByteArray("Europe/Berlin") << "en_US" << changeDay
            << local("Europe/Berlin", 2025, 3, 30, 13) << changeDay << "this afternoon"
            << "";
        // Yesterday had 23 hours. Taking 24 hours off midnight would begin the range at 23:00 on
        // 29 March.
        QTest::newRow("yesterday after a clock change")
            << "yesterday" << QByteArray("Europe/Berlin") << "en_US" << local("Europe/Berlin", 2025, 3, 31, 9)
            << local("Europe/Berlin", 2025, 3, 30, 0) << local("Europe/Berlin", 2025, 3, 31, 0) << "yesterday"
            << "";
        // The same question at the same moment as in the next row: en_US begins the week on Sunday
        // the 5th, de_DE on Monday the 6th.
        QTest::newRow("Sunday weeks") << "this week" << QByteArray("Europe/Berlin") << "en_US" << berlinNow
                                      << local("Europe/Berlin", 2025, 1, 5, 0) << berlinNow << "this week"
                                      << "";
        QTest::newRow("Monday weeks") << "this week" << QByteArray("Europe/Berlin") << "de_DE" << berlinNow
                                      << local("Europe/Berlin", 2025, 1, 6, 0) << berlinNow << "this week"
                                      << "";
        // Asked on the day the week begins, so the range starts that same midnight and not seven
        // days before.
        const QDateTime sunday = local("Europe/Berlin", 2025, 1, 5, 10);
        QTest::newRow("first day of the week") << "this week" << QByteArray("Europe/Berlin") << "en_US" << sunday
                                               << local("Europe/Berlin", 2025, 1, 5, 0) << sunday << "this week"
                                               << "";
        // Two phrases are allowed when they give the same range. Both are cut from the question,
        // and one is reported.
        QTest::newRow("last and past hour agree") << "last hour past hour" << QByteArray("Europe/Berlin") << "en_US"
                                                  << berlinNow << berlinNow.addSecs(-3600) << berlinNow << "last hour"
                                                  << "";
        const QDateTime morning = local("Europe/Berlin", 2025, 1, 8, 10);
        // At ten both phrases run from midnight to now, so they agree. The more specific one is
        // reported, although "today" comes first in the question.
        QTest::newRow("morning and today before noon")
            << "today this morning" << QByteArray("Europe/Berlin") << "en_US" << morning
            << local("Europe/Berlin", 2025, 1, 8, 0) << morning << "this morning"
            << "";
        // The evening begins at 18:00 but the end is now, 10:00, so the start lies after the end.
        // The range is still returned as it is, and callers must cope with one that holds nothing.
        QTest::newRow("evening asked at ten: inverted")
            << "this evening" << QByteArray("Europe/Berlin") << "en_US" << morning
            << local("Europe/Berlin", 2025, 1, 8, 18) << morning << "this evening"
            << "";
        // An apostrophe ends the word, so "today" is found and "'s" stays behind. "todays" in the
        // next table is one word and does not match.
        QTest::newRow("today's keeps the apostrophe")
            << "today's notes" << QByteArray("Europe/Berlin") << "en_US" << morning
            << local("Europe/Berlin", 2025, 1, 8, 0) << morning << "today"
            << "'s notes";
        // In Unicode the lower case of this letter is two characters long. A position found in a
        // lower-case copy would be off by one in the original and cut the wrong letters. Both
        // spaces around the phrase remain.
        QTest::newRow("a capital dotted I before the phrase")
            << "\u0130stanbul yesterday plan" << QByteArray("Europe/Berlin") << "en_US" << berlinNow
            << local("Europe/Berlin", 2025, 1, 7, 0) << local("Europe/Berlin", 2025, 1, 8, 0) << "yesterday"
            << "\u0130stanbul  plan";
    }
    void timeScopes()
    {
        QFETCH(QString, question);
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(QDateTime, now);
        const WorkMemoryCalendar cal {QTimeZone(zone), locale};
        const auto scope = WorkMemoryTimeScope::parse(question, now, cal);
        QVERIFY(scope);
        // QTEST compares with the column of that name and reports the row, so a broken rule shows
        // which question failed.
        QTEST(scope->start, "start");
        QTEST(scope->end, "end");
        QTEST(scope->matched, "matched");
        QTEST(scope->residualQuery, "residual");
    }

    void noTimeScope_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("hour");
        QTest::newRow("no phrase") << "pricing sheet" << 15;
        QTest::newRow("todays") << "todays notes" << 15;
        // "this week" is there as text, but the word goes on, so it is not the phrase.
        QTest::newRow("weekend") << "this weekend" << 15;
        // The ranges differ, and no guess is made as to which was meant: the question then has no
        // time scope.
        QTest::newRow("yesterday and today disagree") << "yesterday or today" << 15;
        // At 15:00 the morning is over while today runs on to now, so the two ranges differ. The
        // same pair agreed at ten.
        QTest::newRow("morning and today after noon") << "this morning today" << 15;
    }
    void noTimeScope()
    {
        QFETCH(QString, question);
        QFETCH(int, hour);
        QVERIFY(
            !WorkMemoryTimeScope::parse(question, local("Europe/Berlin", 2025, 1, 8, hour), calendar("Europe/Berlin")));
    }

    void digest()
    {
        QCOMPARE(WorkMemoryDigest::cleanTitle(u"\u2733 Fix parser \u2014 120\u00d740"_qs), u"Fix parser"_qs);
        // The browser's name with its profile goes first, then the unread counter, and only the
        // subject is left.
        QCOMPARE(WorkMemoryDigest::cleanTitle(u"Inbox - 12 new items - Google Chrome - Work"_qs), u"Inbox"_qs);
        // A title of nothing but decoration becomes empty, which makes the digest fall back to the
        // application below.
        QCOMPARE(WorkMemoryDigest::cleanTitle(u"\u00b7\u25d0"_qs), QString());
        QCOMPARE(WorkMemoryDigest::cleanTitle(u"!! Urgent"_qs), u"Urgent"_qs);

        const WorkMemoryCalendar cal = calendar("UTC");
        const QDateTime at(QDate(2025, 1, 8), QTime(10, 14), QTimeZone::utc());
        const QList<Visit> visits {
            visit(at, u"Firefox"_qs, u"Deal"_qs, u"acme.salesforce.com"_qs, 5),
            visit(at.addSecs(38 * 60), u"Other"_qs, u"Deal again"_qs, u" acme.salesforce.com "_qs, 0),
            visit(at.addSecs(60), u"Firefox"_qs, u"Tab"_qs, u"newtab"_qs),
            visit(at.addSecs(120), u"Firefox"_qs, u"Tab"_qs, u"NewTab"_qs),
            visit(at.addSecs(180), u"Files"_qs, u"\u00b7\u25d0"_qs),
            visit(at.addSecs(240), QString(), u"\u00b7"_qs, u"  "_qs),
        };
        const auto items = WorkMemoryDigest::items(visits, 15);
        // Six visits give four places. The two at the same site merge once the spaces around the
        // domain are trimmed, and the last visit has no domain, usable title or application, so it
        // is dropped.
        QCOMPARE(items.size(), 4);
        // 38 minutes after 10:14 is 10:52. The second visit claims to stand for 0 captures but
        // counts as one, hence 5 + 1 = 6.
        QCOMPARE(WorkMemoryDigest::line(items[0], cal),
                 u"acme.salesforce.com - 10:14\u201310:52, 6 captures (Firefox, deal evidence)"_qs);
        QCOMPARE(WorkMemoryDigest::line(items[1], cal), u"Tab - 10:15, 1 capture (Firefox)"_qs);
        // Only the exact spelling "newtab" is set aside. With capitals it is taken as a domain and
        // becomes the label, apart from the place before it.
        QCOMPARE(items[2].label, u"NewTab"_qs);
        QCOMPARE(items[3].label, u"Files"_qs);
        QVERIFY(!WorkMemoryDigest::render({}, cal));

        // Twenty places, fifteen kept by weight and listed by time.
        QList<Visit> many;
        // The five earliest places weigh 1 and the other fifteen 9. Choosing by time would keep
        // the light ones; choosing by weight leaves Place 5 to Place 19.
        for (int i = 0; i < 20; ++i)
            many.append(visit(at.addSecs(60 * i), u"App"_qs, QStringLiteral("Place %1").arg(i), {}, i < 5 ? 1 : 9));
        const auto kept = WorkMemoryDigest::items(many, 15);
        QCOMPARE(kept.size(), 15);
        // The kept places are listed in order of time again, whatever order the weights put them
        // in.
        QCOMPARE(kept.front().label, u"Place 5"_qs);
        QCOMPARE(kept.back().label, u"Place 19"_qs);
    }

    void intentMarkers_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("label"); // of the moment; empty: no marker
        // The browser and profile at the end have to go before the search engine's suffix can be
        // seen.
        QTest::newRow("search in a browser profile") << "acme pricing tiers - Google Search - Google Chrome - Work"
                                                     << "Chrome"
                                                     << "searched \"acme pricing tiers\"";
        QTest::newRow("DuckDuckGo") << "renewal terms at DuckDuckGo"
                                    << "Firefox"
                                    << "searched \"renewal terms\"";
        QTest::newRow("Bing") << "renewal terms - Bing"
                              << "Firefox"
                              << "searched \"renewal terms\"";
        // A query of two characters is too short to say what was looked for.
        QTest::newRow("two characters") << "ab - Google Search"
                                        << "Chrome"
                                        << "";
        // What is left is the engine's own name, compared without regard to case, so it is no
        // query.
        QTest::newRow("only Google") << "GOOGLE - Google Search"
                                     << "Chrome"
                                     << "";
        // The first part names the project and the second the task, without its spinner. The
        // process and the terminal's size are left out.
        QTest::newRow("terminal task") << "parleyhound \u2014 \u2733 Fix parser \u2014 node \u2014 80\u00d724"
                                       << "Terminal"
                                       << "parleyhound: Fix parser";
        // The application decides: the same kind of title is read as a task only in a terminal.
        QTest::newRow("same title elsewhere") << "parleyhound \u2014 \u2733 Fix parser"
                                              << "Code"
                                              << "";
        QTest::newRow("one word") << "repo \u2014 build"
                                  << "Terminal"
                                  << "";
        QTest::newRow("a path") << "repo \u2014 run ./x.sh"
                                << "Terminal"
                                << "";
        QTest::newRow("a process") << "repo \u2014 python app.py"
                                   << "iTerm2"
                                   << "";
    }
    void intentMarkers()
    {
        QFETCH(QString, title);
        QFETCH(QString, app);
        QFETCH(QString, label);
        const auto found = WorkMemoryIntent::marker(title, app);
        // An empty label in the table means that no marker may be found, so both outcomes are
        // checked in one line.
        QCOMPARE(found.has_value(), !label.isEmpty());
        if (found) {
            // Only titles with a marker go on to the moments, which is where the label gets its
            // final wording.
            const auto moments = WorkMemoryIntent::moments({visit(kNow, app, title)});
            QCOMPARE(moments.size(), 1);
            QCOMPARE(moments[0].label, label);
        }
    }

    void intentEpisodes()
    {
        QCOMPARE(WorkMemoryIntent::tokens(u"API oauth2 http login"_qs), QSet<QString>({"login"}));

        // A word in 3 of 10 moments links nothing (at most 2); in 3 of 20 it does.
        const auto momentsWith = [](int total) {
            QList<WorkMemoryIntent::Moment> moments;
            for (int i = 0; i < total; ++i) {
                // Each moment gets a filler word of its own, so "pricing" in the first three is
                // the only word that can link any.
                QSet<QString> tokens {QStringLiteral("filler%1").arg(QChar(u'a' + i))};
                if (i < 3)
                    tokens.insert(u"pricing"_qs);
                moments.append({kNow.addSecs(i * 60), QStringLiteral("place %1").arg(i), std::nullopt, tokens});
            }
            return moments;
        };
        // 0.15 of 10 moments is 1.5, where the limit of 2 applies, and 3 is too many. Of 20
        // moments it is 3, which "pricing" just meets.
        QVERIFY(WorkMemoryIntent::episodes(momentsWith(10), 2, {}, 0.15).isEmpty());
        const auto twenty = WorkMemoryIntent::episodes(momentsWith(20), 2, {}, 0.15);
        QCOMPARE(twenty.size(), 1);
        QCOMPARE(twenty[0].token, u"pricing"_qs);

        // Visits: a search, a site and a page again; the same page once.
        const WorkMemoryCalendar cal = calendar("UTC");
        const QDateTime at(QDate(2025, 1, 8), QTime(9, 0), QTimeZone::utc());
        QList<Visit> visits {
            visit(at, u"Chrome"_qs, u"northwind renewal - Google Search - Google Chrome - Work"_qs),
            visit(at.addSecs(300), u"Chrome"_qs, u"Renewal"_qs, u"northwind.example"_qs),
            visit(at.addSecs(400), u"Chrome"_qs, u"Renewal"_qs, u"northwind.example"_qs),
        };
        // Twelve unrelated visits bring the total to 15. Without them "northwind" would be in too
        // large a share of the visits and be set aside as common, as the check on three visits
        // shows.
        for (int i = 0; i < 12; ++i)
            visits.append(visit(at.addSecs(600 + i), u"Editor"_qs, QStringLiteral("Note %1").arg(QChar(u'a' + i))));
        const auto moments = WorkMemoryIntent::moments(visits);
        // Fifteen visits, but the page seen again 100 seconds later adds no second moment.
        QCOMPARE(moments.size(), 14);
        const auto common = WorkMemoryIntent::commonTokens(visits, 0.2);
        // It can be in three of the fifteen visits at most, which is one fifth, and only more than
        // a fifth makes a word common.
        QVERIFY(!common.contains(u"northwind"_qs));
        const QString block
            = WorkMemoryIntent::render(WorkMemoryIntent::episodes(moments, 2, common, 0.15), at.addSecs(3600), cal);
        // The whole text is compared, including the sentence that keeps observed order apart from
        // purpose. 09:05 is the first visit to the page; the repeat at 09:06 does not appear.
        QCOMPARE(block,
                 u"Threads that share a subject. The order below is what was observed;\n"
                 "any purpose behind it is not recorded and would be an inference.\n"
                 "\u2022 northwind: 09:00 searched \"northwind renewal\" \u2192 09:05 northwind.example"_qs);

        // A word in more than a fifth of the visits links nothing.
        QList<Visit> busy = visits.first(3);
        QVERIFY(WorkMemoryIntent::commonTokens(busy, 0.2).contains(u"northwind"_qs));
        // Without episodes there is no heading either, so nothing empty is handed on.
        QVERIFY(WorkMemoryIntent::render({}, at, cal).isEmpty());
    }

    void meetingBounds()
    {
        const QDateTime start(QDate(2025, 1, 8), QTime(10, 0), QTimeZone::utc());
        const QDateTime end = start.addSecs(45 * 60);
        const WorkMemoryMeetingJoin::Meeting meeting {u"m1"_qs, u"Pipeline review"_qs, start, end};
        // The window before the meeting is 600 seconds with its edge included: -600 is in and -601
        // is out. A visit at the very end counts as after, and one 1200 seconds later is too late.
        // The shop lies within the window yet appears in no list.
        QList<Visit> visits {
            visit(start.addSecs(-601), u"Editor"_qs, u"Too early"_qs),
            visit(start.addSecs(-600), u"Editor"_qs, u"Pricing sheet"_qs),
            visit(start.addSecs(-60), u"Firefox"_qs, u"Shop"_qs, u"www.amazon.com"_qs),
            visit(start, u"Editor"_qs, u"At the start"_qs),
            visit(end, u"Mail"_qs, u"Follow-up email"_qs),
            visit(end.addSecs(1200), u"Editor"_qs, u"Too late"_qs),
        };
        // Eight visits with seven titles: "Doc 0" comes twice and has to be listed once.
        for (int i = 0; i < 8; ++i)
            visits.append(visit(start.addSecs(60 + i), u"Editor"_qs, QStringLiteral("Doc %1").arg(i % 7)));
        // The added visits happened before the last two in the list, so the order of time is
        // restored before joining.
        std::stable_sort(visits.begin(), visits.end(),
                         [](const Visit &a, const Visit &b) { return a.capturedAt < b.capturedAt; });
        const auto join = WorkMemoryMeetingJoin::join(meeting, visits);
        QCOMPARE(join.before, QStringList({"Pricing sheet"}));
        // "At the start" and seven documents are eight different titles. Six are kept, the
        // earliest ones, so Doc 5 and Doc 6 are missing.
        QCOMPARE(join.during, QStringList({"At the start", "Doc 0", "Doc 1", "Doc 2", "Doc 3", "Doc 4"}));
        QCOMPARE(join.after, QStringList({"Follow-up email"}));
        // The lists for before and during are empty and leave no line at all.
        QCOMPARE(WorkMemoryMeetingJoin::render({meeting, {}, {}, {"Follow-up email"}}, calendar("UTC")),
                 u"Pipeline review - 10:00\u201310:45\n  after: Follow-up email"_qs);
    }

    void chunks()
    {
        const auto plain = WorkMemoryChunk::chunk(QString(1000, u'a'));
        // There is nowhere good to break, so the cuts fall at 400 and 800 with no overlap, and the
        // last chunk has the remaining 200.
        QCOMPARE(plain.size(), 3);
        QCOMPARE(plain[0].start, 0);
        QCOMPARE(plain[1].start, 400);
        QCOMPARE(plain[2].start, 800);
        QCOMPARE(plain[2].count, 200);

        QString lines;
        // Twenty lines of 30 characters with the line break, each filled with its own letter, so
        // that the start of a chunk shows which line it came from.
        for (int i = 0; i < 20; ++i)
            lines += QString(29, QChar(u'a' + i)) + u'\n';
        const auto overlapping = WorkMemoryChunk::chunk(lines);
        // Thirteen lines make 390; a fourteenth would make 420 and pass the limit of 400, so the
        // cut falls on the line break.
        QCOMPARE(overlapping[0].count, 390);
        // 390 less an overlap of 60 is 330, the start of the twelfth line, which is the one filled
        // with "l".
        QCOMPARE(overlapping[1].start, 330);
        QVERIFY(overlapping[1].text.startsWith(QString(29, u'l')));

        QCOMPARE(WorkMemoryChunk::chunk(u"Version 1.5 is out. Yes"_qs).size(), 1);
        QCOMPARE(WorkMemoryChunk::chunk(u"short"_qs), QList<WorkMemoryChunk::Chunk>({{0, 5, u"short"_qs}}));
        QVERIFY(WorkMemoryChunk::chunk(QString()).isEmpty());
        // The text would fill 60 chunks, but 48 is the most that are made, and what lies beyond is
        // not covered.
        QCOMPARE(WorkMemoryChunk::chunk(QString(400 * 60, u'b')).size(), 48);
        // Characters as the user sees them: a flag is one.
        const auto flags
            = WorkMemoryChunk::chunk(QString(10, u'x') + QStringLiteral("\U0001F1E9\U0001F1EA"), 400, 60, 48);
        // The flag is two code points and four UTF-16 units. Ten letters and one flag count as 11,
        // so a count must not be used as an index into the QString.
        QCOMPARE(flags[0].count, 11);
    }

    void halfPrecision()
    {
        using namespace WorkMemoryVectorIndex;
        QCOMPARE(toHalf(1.0f), quint16(0x3C00));
        // The largest finite half is 65504, and 65520 is halfway to the next step, 65536, so it
        // rounds up to infinity. Values far out of range end at infinity with their sign kept.
        QCOMPARE(toHalf(65520.0f), quint16(0x7C00));
        QCOMPARE(toHalf(-1e9f), quint16(0xFC00));
        QVERIFY(std::isinf(fromHalf(toHalf(65520.0f))));
        // Three values only, to show how encoding fills up the rest of a row.
        Row row {QUuid::createUuid(), 1, 0, 3, {1.0f, 0.5f, -2.0f}};
        const QByteArray bytes = encodeRows({row});
        // The values begin after 32 bytes, low byte first on disk, so 0x3C00 is stored as 00 3C.
        QCOMPARE(bytes.mid(32, 2), QByteArray("\x00\x3C", 2));
        // Three values of two bytes end at 38. The other 509 of the 512 are written as zeros,
        // which keeps every row at 1056 bytes.
        QCOMPARE(bytes.mid(38), QByteArray(509 * 2, '\0'));
        // decode is strict: a single byte after the last whole row makes it refuse everything.
        QVERIFY(!decode(header() + bytes + 'x'));
        QByteArray wide = header();
        // 384 is 0x0180, stored low byte first as 80 01. A header that differs in these two bytes
        // is refused even with no rows behind it.
        wide[6] = char(384 & 0xff);
        wide[7] = char(384 >> 8);
        QVERIFY(!decode(wide));
        // A header alone is a valid index with no rows, which is different from the nullopt of a
        // file that cannot be read.
        QCOMPARE(decode(header()), std::optional(QList<Row>()));
    }
};

QTEST_GUILESS_MAIN(TestRecallRules)
#include "tst_recallrules.moc"
