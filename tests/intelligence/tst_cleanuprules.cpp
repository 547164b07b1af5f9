/*
 * Runs the cleanup functions for people, sides, speaker labels, system names and headlines against
 * tables of input and expected output. The tests come as pairs of slots: the one ending in _data
 * fills the rows, and Qt Test calls its partner once for each row. QFETCH finds a column by its
 * name, so name and type must agree in both slots. Rows share no state and can be added or moved
 * freely. Lists are compared whole, so the order of results is part of what is checked.
 */
#include "intelligence/CleanupRules.h"

#include <QTest>

using namespace ph::intelligence;

namespace {

// Name and side are passed on exactly as given, so rows can use padded, empty or placeholder
// values. What a row leaves out stays Unknown or unset.
Person person(const QString &name, Side side = Side::Unknown, std::optional<QString> role = std::nullopt,
              std::optional<QString> context = std::nullopt)
{
    return Person {name, std::move(role), side, std::move(context)};
}

using People = QList<Person>;

} // namespace

// Lets Side travel through the test table as a column type. The macro has to stay outside any
// namespace.
Q_DECLARE_METATYPE(Side)

class TestCleanupRules : public QObject
{
    Q_OBJECT

private slots:
    void sides_data();
    void sides();
    void names_data();
    void names();
    void speakerLabels_data();
    void speakerLabels();
    void cleanPeople_data();
    void cleanPeople();
    void reconcilePeople_data();
    void reconcilePeople();
    void matchForm_data();
    void matchForm();
    void nesting_data();
    void nesting();
    void keepOverlapping_data();
    void keepOverlapping();
    void recurring_data();
    void recurring();
    void clustering_data();
    void clustering();
    void keys_data();
    void keys();
    void dedupe_data();
    void dedupe();
    void stripLabel_data();
    void stripLabel();
    void prose_data();
    void prose();
    void grounding_data();
    void grounding();
    void peopleNamedSystems_data();
    void peopleNamedSystems();
    void genericHeadlines_data();
    void genericHeadlines();
};

void TestCleanupRules::sides_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<Side>("side");
    // Case and outer blanks are ignored when a label is read.
    QTest::newRow("our side, padded") << QStringLiteral(" Our Side ") << Side::Ours;
    QTest::newRow("me") << QStringLiteral("ME") << Side::Ours;
    QTest::newRow("seller") << QStringLiteral("seller") << Side::Ours;
    QTest::newRow("prospect") << QStringLiteral("Prospect") << Side::Theirs;
    QTest::newRow("customer") << QStringLiteral("customer") << Side::Theirs;
    // A label outside both groups gives Unknown and is not assigned to a side by guesswork.
    QTest::newRow("partner") << QStringLiteral("partner") << Side::Unknown;
    // The label is compared as a whole, so starting with "our" is not enough.
    QTest::newRow("our team is not a whole label") << QStringLiteral("our team") << Side::Unknown;
}

void TestCleanupRules::sides()
{
    QFETCH(QString, label);
    QFETCH(Side, side);
    QCOMPARE(parseSide(label), side);
}

void TestCleanupRules::names_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("match");
    // A lone first name matches a full name that starts with it. The next row swaps the arguments
    // to show that their order does not matter.
    QTest::newRow("first name") << QStringLiteral("Robin") << QStringLiteral("Robin Hale") << true;
    QTest::newRow("either order") << QStringLiteral("Robin Hale") << QStringLiteral("robin") << true;
    // A surname alone is not a match, so a person known only by surname stays separate from the
    // full name.
    QTest::newRow("last name") << QStringLiteral("Hale") << QStringLiteral("Robin Hale") << false;
    // Outer padding is ignored, but inner blanks are not collapsed: one space against two counts
    // as a different name.
    QTest::newRow("two spaces") << QStringLiteral("robin hale") << QStringLiteral("Robin  Hale") << false;
    QTest::newRow("case and padding") << QStringLiteral(" ROBIN hale ") << QStringLiteral("Robin Hale") << true;
    // A blank name matches nothing. Otherwise it could pass as the beginning of any name.
    QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("Robin") << false;
}

void TestCleanupRules::names()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, match);
    // This rule belongs to the recorder namespace, not to the cleanup functions, so a change to it
    // reaches beyond the summary code.
    QCOMPARE(ph::recorder::namesMatch(a, b), match);
}

void TestCleanupRules::speakerLabels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("generic");
    QTest::newRow("Speaker 2") << QStringLiteral("Speaker 2") << true;
    // The space before the number is optional, and so is the S in the next row.
    QTest::newRow("speaker12") << QStringLiteral("speaker12") << true;
    QTest::newRow("Speaker S1") << QStringLiteral(" Speaker S1 ") << true;
    // Without a number the word is not a generic label. A letter in place of the number does not
    // help either.
    QTest::newRow("Speaker") << QStringLiteral("Speaker") << false;
    QTest::newRow("Speaker A") << QStringLiteral("Speaker A") << false;
    QTest::newRow("speakers 3") << QStringLiteral("speakers 3") << false;
    // An underscore does not count as the separator, although a space or nothing does.
    QTest::newRow("Speaker_1") << QStringLiteral("Speaker_1") << false;
}

void TestCleanupRules::speakerLabels()
{
    QFETCH(QString, text);
    QFETCH(bool, generic);
    QCOMPARE(isGenericSpeakerLabel(text), generic);
}

void TestCleanupRules::cleanPeople_data()
{
    QTest::addColumn<People>("people");
    QTest::addColumn<People>("cleaned");
    const Person robin = person(QStringLiteral("Robin"));
    const Person robinHale = person(QStringLiteral("Robin Hale"), Side::Theirs, QStringLiteral("CFO"));
    // The two records count as one person, and the fuller name survives with its side and role.
    // The next row reverses the input to show that order does not matter.
    QTest::newRow("short name first") << People {robin, robinHale} << People {robinHale};
    QTest::newRow("long name first") << People {robinHale, robin} << People {robinHale};
    // One example for each kind of name that is thrown out: pronoun, role, speaker label, single
    // letter, bare number and empty. Initials with dots look similar but must stay.
    QTest::newRow("pronouns, roles, labels, letters") << People {
        person(QStringLiteral("they")), person(QStringLiteral("The Customer")), person(QStringLiteral("Speaker 3")),
        person(QStringLiteral("J")),    person(QStringLiteral("42")),           person(QString()),
        person(QStringLiteral("J.R."))} << People {person(QStringLiteral("J.R."))};
    // Shows how two records merge. The longer name wins, the side comes from the first record, and
    // the context fills a gap from the second. The first record's "tbd" also beats "CTO" and is
    // cleared as a placeholder, so no role is left.
    QTest::newRow("placeholder role of the kept record is cleared")
        << People {person(QStringLiteral("Lee"), Side::Ours, QStringLiteral("tbd")),
                   person(QStringLiteral("Lee Park"), Side::Theirs, QStringLiteral("CTO"),
                          QStringLiteral("owns the rollout"))}
        << People {person(QStringLiteral("Lee Park"), Side::Ours, std::nullopt, QStringLiteral("owns the rollout"))};
    // The padding survives in the result, so callers cannot rely on trimmed names.
    QTest::newRow("a kept person is not trimmed")
        << People {person(QStringLiteral(" Ana "))} << People {person(QStringLiteral(" Ana "))};
}

void TestCleanupRules::cleanPeople()
{
    QFETCH(People, people);
    QFETCH(People, cleaned);
    // Qualified because the slot has the same name as the function; unqualified, the call would
    // find the slot. The same holds for reconcilePeople and keepOverlapping.
    QCOMPARE(ph::intelligence::cleanPeople(people), cleaned);
}

void TestCleanupRules::reconcilePeople_data()
{
    QTest::addColumn<People>("people");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<People>("reconciled");
    // One person who is in the known list, one on their side who is not, one on our side who is
    // not, then a placeholder and a blank name.
    const People people {person(QStringLiteral("Robin Hale"), Side::Theirs),
                         person(QStringLiteral("Lee"), Side::Theirs), person(QStringLiteral("Sam"), Side::Ours),
                         person(QStringLiteral("unknown PARTICIPANT")), person(QStringLiteral("  "))};
    // Someone on their side who is not among the known names is kept but falls back to Unknown.
    // Someone on our side keeps that side without being known. The placeholder and the blank are
    // removed.
    QTest::newRow("known names") << people << QStringList {QStringLiteral("robin hale")}
                                 << People {person(QStringLiteral("Robin Hale"), Side::Theirs),
                                            person(QStringLiteral("Lee"), Side::Unknown),
                                            person(QStringLiteral("Sam"), Side::Ours)};
    // Case is ignored in the known names as well, not just in the person's name.
    QTest::newRow("known names in any case")
        << People {person(QStringLiteral("Robin Hale"), Side::Theirs)} << QStringList {QStringLiteral("Robin HALE")}
        << People {person(QStringLiteral("Robin Hale"), Side::Theirs)};
    // An empty list means there is nothing to check against, so no side is taken away. The
    // placeholder and the blank name still go.
    QTest::newRow("no known names") << people << QStringList()
                                    << People {person(QStringLiteral("Robin Hale"), Side::Theirs),
                                               person(QStringLiteral("Lee"), Side::Theirs),
                                               person(QStringLiteral("Sam"), Side::Ours)};
}

void TestCleanupRules::reconcilePeople()
{
    QFETCH(People, people);
    QFETCH(QStringList, known);
    QFETCH(People, reconciled);
    // The known names are passed as a set, so duplicates and order in the row have no effect.
    QCOMPARE(ph::intelligence::reconcilePeople(people, QSet<QString>(known.begin(), known.end())), reconciled);
}

void TestCleanupRules::matchForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    // Punctuation separates words instead of vanishing: the hyphen leaves two words, and the
    // closing mark leaves no blank behind.
    QTest::newRow("punctuation") << QStringLiteral("Sales-Force, CRM!") << QStringLiteral("sales force crm");
    // Letters and digits of other scripts are kept. The no-break space, the middle dot and the
    // ordinary space between the first two words become one space.
    QTest::newRow("other scripts") << QStringLiteral("Ärzte\u00a0· 東京 ٣") << QStringLiteral("ärzte 東京 ٣");
    // Text without letters or digits ends up empty. The functions tested below have to handle that
    // case.
    QTest::newRow("nothing") << QStringLiteral("--!") << QString();
}

void TestCleanupRules::matchForm()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(normalizedForMatching(text), normalized);
}

void TestCleanupRules::nesting_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("nest");
    // Both words of the shorter text occur in the longer one, whatever their case and position.
    QTest::newRow("subset") << QStringLiteral("Security review") << QStringLiteral("send the security review") << true;
    QTest::newRow("superset") << QStringLiteral("Nimbly CRM") << QStringLiteral("nimbly") << true;
    // The hyphen splits the text into two words and order is ignored, so both sides give the same
    // set.
    QTest::newRow("equal") << QStringLiteral("a-b") << QStringLiteral("B A") << true;
    // Sharing a word is not enough: each side also has a word the other lacks.
    QTest::newRow("overlap only") << QStringLiteral("audit report") << QStringLiteral("audit plan") << false;
    // An empty set is formally a subset of every set, so text without words needs its own refusal
    // or it would match everything.
    QTest::newRow("empty") << QStringLiteral("...") << QStringLiteral("anything") << false;
}

void TestCleanupRules::nesting()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, nest);
    QCOMPARE(wordSetsNest(a, b), nest);
}

void TestCleanupRules::keepOverlapping_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("reference");
    QTest::addColumn<QStringList>("kept");
    // Items come back in their own order and spelling. The reference decides what stays, not how
    // it is written.
    QTest::newRow("same systems in any case") << QStringList {QStringLiteral("Trackly"), QStringLiteral("Nimbly CRM")}
                                              << QStringList {QStringLiteral("nimbly crm"), QStringLiteral("TRACKLY")}
                                              << QStringList {QStringLiteral("Trackly"), QStringLiteral("Nimbly CRM")};
    // The match works by nested words, so a longer reference name is enough to keep the shorter
    // item.
    QTest::newRow("only the shared ones")
        << QStringList {QStringLiteral("Trackly"), QStringLiteral("Quillbase")}
        << QStringList {QStringLiteral("Trackly suite")} << QStringList {QStringLiteral("Trackly")};
}

void TestCleanupRules::keepOverlapping()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, reference);
    QFETCH(QStringList, kept);
    QCOMPARE(ph::intelligence::keepOverlapping(items, reference), kept);
}

void TestCleanupRules::recurring_data()
{
    QTest::addColumn<QList<QStringList>>("lists");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("recurring");
    // The third list words the first item differently. Its two words nest in the longer text, so
    // it counts as the same topic.
    const QList<QStringList> chunks {
        {QStringLiteral("send the security review"), QStringLiteral("pricing")},
        {QStringLiteral("send the security review")},
        {QStringLiteral("Security review")},
    };
    // The security review turns up in all three lists and pricing in one, so a minimum of 2 keeps
    // the first alone. The shorter wording does not appear as a second entry.
    QTest::newRow("two of three") << chunks << 2 << QStringList {QStringLiteral("send the security review")};
    // With a minimum of 1 everything with words passes, but variants of one topic are still
    // reported once, in the longer wording.
    QTest::newRow("any one list") << chunks << 1
                                  << QStringList {QStringLiteral("send the security review"),
                                                  QStringLiteral("pricing")};
    // Punctuation stays out even though it appears in two lists and one would be enough.
    QTest::newRow("no words never recur")
        << QList<QStringList> {{QStringLiteral("--")}, {QStringLiteral("--")}} << 1 << QStringList();
}

void TestCleanupRules::recurring()
{
    QFETCH(QList<QStringList>, lists);
    QFETCH(int, minimum);
    QFETCH(QStringList, recurring);
    QCOMPARE(recurringAcross(lists, minimum), recurring);
}

void TestCleanupRules::clustering_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("clustered");
    // The words of the first item nest in the second, so the two form a group and the longer text
    // represents it. Pricing shares no word with them and stays by itself.
    QTest::newRow("longest of a group") << QStringList {QStringLiteral("audit report"),
                                                        QStringLiteral("the audit report for Q3"),
                                                        QStringLiteral("pricing")}
                                        << QStringList {QStringLiteral("the audit report for Q3"),
                                                        QStringLiteral("pricing")};
    // Lengths are compared after trimming: both spellings have 7 letters, so the first one wins
    // and keeps its own case.
    QTest::newRow("trimmed, blanks skipped, earliest on a tie")
        << QStringList {QStringLiteral(" Trackly "), QStringLiteral(""), QStringLiteral("TRACKLY")}
        << QStringList {QStringLiteral("Trackly")};
}

void TestCleanupRules::clustering()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, clustered);
    QCOMPARE(clusterKeepLongest(items), clustered);
}

void TestCleanupRules::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    // Unlike the form from normalizedForMatching, the key keeps its case and has no blanks, so a
    // name written in one word or in two gives the same key.
    QTest::newRow("case kept") << QStringLiteral("Quill base, v2!") << QStringLiteral("Quillbasev2");
    // The combining accent stays attached to its letter. Dropping it would give accented and plain
    // spellings the same key.
    QTest::newRow("marks and other scripts")
        << QStringLiteral("cafe\u0301 – 東京 ٣") << QStringLiteral("cafe\u0301東京٣");
    QTest::newRow("empty") << QString() << QString();
}

void TestCleanupRules::keys()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(alphanumericKey(text), key);
}

void TestCleanupRules::dedupe_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("reference");
    QTest::addColumn<QStringList>("kept");
    // The blank disappears in the key, so the two-word spelling equals the one-word reference and
    // is removed.
    QTest::newRow("against the reference")
        << QStringList {QStringLiteral("Quill base"), QStringLiteral("Trackly")}
        << QStringList {QStringLiteral("Quillbase")} << QStringList {QStringLiteral("Trackly")};
    // The keys "Nimbly" and "NimblyCRM" are not equal, so one containing the other is enough to
    // drop the later item. The earlier one stays even though it is shorter, the reverse of
    // clusterKeepLongest. An item with an empty key is dropped too.
    QTest::newRow("against an item kept before")
        << QStringList {QStringLiteral("Nimbly"), QStringLiteral("Nimbly CRM"), QStringLiteral("--")} << QStringList()
        << QStringList {QStringLiteral("Nimbly")};
}

void TestCleanupRules::dedupe()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, reference);
    QFETCH(QStringList, kept);
    QCOMPARE(dedupeByKey(items, reference), kept);
}

void TestCleanupRules::stripLabel_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("side label") << QStringLiteral("Them: we sign Friday") << QStringLiteral("we sign Friday");
    // This label has a blank in it but goes all the same, while other labels of several words
    // stay, as the phrase below shows.
    QTest::newRow("speaker label") << QStringLiteral("Speaker 2: hello") << QStringLiteral("hello");
    // The label need not name a speaker: a single short word before the colon is cut, and its
    // meaning goes with it.
    QTest::newRow("one-word subject") << QStringLiteral("Deadline: Friday") << QStringLiteral("Friday");
    QTest::newRow("a phrase stays") << QStringLiteral("Note to self: call") << QStringLiteral("Note to self: call");
    // A single word as well, but at 14 characters it is too long to pass for a label. "Deadline",
    // with 8, is short enough.
    QTest::newRow("label too long") << QStringLiteral("Implementation: go") << QStringLiteral("Implementation: go");
    // Without a colon the line is just trimmed, tabs included.
    QTest::newRow("no colon, tabs trimmed") << QStringLiteral("\t plain ") << QStringLiteral("plain");
}

void TestCleanupRules::stripLabel()
{
    QFETCH(QString, line);
    QFETCH(QString, stripped);
    QCOMPARE(stripSpeakerLabel(line), stripped);
}

void TestCleanupRules::prose_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("prose");
    // Three words and no stop word are needed to see it: the closing full stop marks this as a
    // sentence.
    QTest::newRow("sentence end") << QStringLiteral("We use Trackly.") << true;
    // Four words and no full stop, so the common words alone make it prose.
    QTest::newRow("stop word") << QStringLiteral("the tool they use") << true;
    // Seven words is the lowest count that makes prose by length; the row with six words stays a
    // possible name.
    QTest::newRow("seven words") << QStringLiteral("alpha beta gamma delta epsilon zeta eta") << true;
    // A candidate without words is reported as prose, so a caller that filters prose out gets rid
    // of it too.
    QTest::newRow("no words") << QStringLiteral("--") << true;
    // A full stop inside a name does not end a sentence, so dotted product names survive.
    QTest::newRow("dotted name") << QStringLiteral("Node.js") << false;
    QTest::newRow("six words") << QStringLiteral("alpha beta gamma delta epsilon zeta") << false;
    QTest::newRow("product") << QStringLiteral("Nimbly CRM") << false;
}

void TestCleanupRules::prose()
{
    QFETCH(QString, candidate);
    QFETCH(bool, prose);
    QCOMPARE(looksLikeProse(candidate), prose);
}

void TestCleanupRules::grounding_data()
{
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<QStringList>("kept");
    const QString transcript = QStringLiteral("Today we run trackly for tickets and Nimbly CRM in sales; see acme.com");
    // Several filters meet here. Case is ignored when searching the transcript. Web addresses are
    // dropped even if they were spoken, and so are the two prose candidates. A name that does not
    // occur is dropped, but "Nimbly X" stays: one of its words occurs, though the full name does
    // not.
    QTest::newRow("filters") << QStringList {QStringLiteral("Trackly"),           QStringLiteral("acme.com"),
                                             QStringLiteral("http://x"),          QStringLiteral("We use Trackly."),
                                             QStringLiteral("the tool they use"), QStringLiteral("Quillbase"),
                                             QStringLiteral("Nimbly CRM"),        QStringLiteral("Nimbly X")}
                             << transcript
                             << QStringList {QStringLiteral("Trackly"), QStringLiteral("Nimbly CRM"),
                                             QStringLiteral("Nimbly X")};
    // With no transcript nothing can be confirmed, so the result is empty and the candidates are
    // not passed through.
    QTest::newRow("empty transcript") << QStringList {QStringLiteral("Trackly")} << QString() << QStringList();
}

void TestCleanupRules::grounding()
{
    QFETCH(QStringList, candidates);
    QFETCH(QString, transcript);
    QFETCH(QStringList, kept);
    QCOMPARE(groundedSystems(candidates, transcript), kept);
}

void TestCleanupRules::peopleNamedSystems_data()
{
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<People>("people");
    QTest::addColumn<QStringList>("kept");
    const QStringList systems {QStringLiteral("Morgan"), QStringLiteral("Blake Analytics"), QStringLiteral("Trackly")};
    // The first system equals the person's first name. The second merely contains the surname as
    // one of its words, and that is enough to drop it.
    QTest::newRow("a person's names") << systems << People {person(QStringLiteral("Morgan Blake"))}
                                      << QStringList {QStringLiteral("Trackly")};
    // The three-letter system falls because it matches the person's first name as a whole. Sharing
    // a three-letter word is too weak a sign, so the two longer system names stay, unlike the
    // five-letter surname in the row above.
    QTest::newRow("short name words only by namesMatch")
        << QStringList {QStringLiteral("Ann"), QStringLiteral("Ann Tools"), QStringLiteral("Lee Data")}
        << People {person(QStringLiteral("Ann Lee"))}
        << QStringList {QStringLiteral("Ann Tools"), QStringLiteral("Lee Data")};
    // Without people the list comes back unchanged and in order.
    QTest::newRow("no people") << systems << People() << systems;
}

void TestCleanupRules::peopleNamedSystems()
{
    QFETCH(QStringList, systems);
    QFETCH(People, people);
    QFETCH(QStringList, kept);
    QCOMPARE(dropSystemsNamingPeople(systems, people), kept);
}

void TestCleanupRules::genericHeadlines_data()
{
    QTest::addColumn<QString>("headline");
    QTest::addColumn<std::optional<QString>>("kept");
    // Blanks, case and closing dots are put aside before the comparison, so variants of a stock
    // title are caught and give no value.
    QTest::newRow("generic with dots") << QStringLiteral("  Meeting Summary.. ") << std::optional<QString>();
    QTest::newRow("n/a") << QStringLiteral("N/A") << std::optional<QString>();
    // A real headline is also tidied: outer blanks and the closing full stop are gone from the
    // result.
    QTest::newRow("real") << QStringLiteral(" Pricing review. ")
                          << std::optional<QString>(QStringLiteral("Pricing review"));
    // Stripping the dots leaves nothing, yet the result holds an empty string instead of no value.
    // Callers that need text must test for both.
    QTest::newRow("dots only") << QStringLiteral("...") << std::optional<QString>(QString());
}

void TestCleanupRules::genericHeadlines()
{
    QFETCH(QString, headline);
    QFETCH(std::optional<QString>, kept);
    QCOMPARE(nilIfGenericHeadline(headline), kept);
}

QTEST_GUILESS_MAIN(TestCleanupRules)
#include "tst_cleanuprules.moc"
