// The moment brief: which meeting is under way, the kind of moment, the
// brief's lines with their evidence, and the context block built from it.

#include "intelligence/AskContextBlocks.h"
#include "intelligence/MomentBrief.h"

#include <QTest>

using namespace ph::intelligence;
using ph::workmemory::WorkMemorySurfaceClass;
using Meeting = MomentWindow::Meeting;
using Line = MomentBrief::Line;
using Lines = QList<MomentBrief::Line>;
using Surface = std::optional<WorkMemorySurfaceClass>;
using Kind = std::optional<QString>;

namespace {

constexpr double kHour = 3600;

// Seconds of a time of day on one day.
constexpr double at(int hour, int minute)
{
    // Times are plain seconds since midnight, so two of them compare directly: at(11, 10) is 11 *
    // 3600 + 10 * 60 = 40200, ten minutes after at(11, 0) at 39600.
    return hour * kHour + minute * 60;
}

// The second field is the evidence, compared word for word with what the brief gives and printed
// in parentheses in the context block. The two helpers below differ from this one in that field
// only.
Line calendar(const QString &text)
{
    return {text, QStringLiteral("calendar")};
}

Line commitment(const QString &text)
{
    return {text, QStringLiteral("open commitment")};
}

Line account(const QString &text)
{
    return {text, QStringLiteral("the account this is about")};
}

} // namespace

// QTest carries table columns by meta-type, so each type used in addColumn and QFETCH is declared
// here. The macro has to stand at global scope, after the unnamed namespace closes.
Q_DECLARE_METATYPE(MomentBrief::Input)
Q_DECLARE_METATYPE(MomentBrief)
Q_DECLARE_METATYPE(MomentClass)

class TestMomentBrief : public QObject
{
    Q_OBJECT

private slots:
    void currentMeeting_data()
    {
        QTest::addColumn<QList<Meeting>>("meetings");
        QTest::addColumn<double>("now");
        QTest::addColumn<QString>("current"); // the id, empty for none
        const Meeting block {"block", at(10, 0), at(13, 0), {}};
        const Meeting call {"call", at(11, 0), at(11, 30), QStringLiteral("external")};
        // Both meetings cover 11:10. The call lasts 1800 seconds and the block 10800, so the
        // shorter one is current although the block is listed first.
        QTest::newRow("short call inside a block") << QList {block, call} << at(11, 10) << "call";
        // A meeting covers its start but not its end. At 11:30 exactly the call is over and the
        // block, which runs to 13:00, takes its place.
        QTest::newRow("the short one's end is exclusive") << QList {block, call} << at(11, 30) << "block";
        QTest::newRow("start is inclusive") << QList {call} << at(11, 0) << "call";
        QTest::newRow("end is not current") << QList {call} << at(11, 30) << "";
        // Both last an hour and both cover 9:45. The ids are out of alphabetical order on purpose
        // of the check: "b" has to win by its place in the list, not by sorting.
        QTest::newRow("equal length: first listed")
            << QList {Meeting {"b", at(9, 0), at(10, 0), {}}, Meeting {"a", at(9, 30), at(10, 30), {}}} << at(9, 45)
            << "b";
        QTest::newRow("nothing covers") << QList {block} << at(14, 0) << "";
    }

    void currentMeeting()
    {
        QFETCH(QList<Meeting>, meetings);
        QFETCH(double, now);
        QFETCH(QString, current);
        const auto meeting = MomentWindow::current(meetings, now);
        // No meeting is turned into an empty id, which is how the table writes "none".
        QCOMPARE(meeting ? meeting->id : QString(), current);
    }

    void momentClass_data()
    {
        QTest::addColumn<WorkMemorySurfaceClass>("surface");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<MomentClass>("moment");
        // The surface is looked at before the meeting kind: a personal screen stays personal even
        // while an external meeting runs.
        QTest::newRow("personal beats external")
            << WorkMemorySurfaceClass::Personal << Kind("external") << MomentClass::Personal;
        QTest::newRow("ambient") << WorkMemorySurfaceClass::Ambient << Kind() << MomentClass::Personal;
        QTest::newRow("external") << WorkMemorySurfaceClass::Unclassified << Kind("external")
                                  << MomentClass::CustomerMeeting;
        QTest::newRow("internal") << WorkMemorySurfaceClass::Conversation << Kind("internal")
                                  << MomentClass::InternalMeeting;
        // Kinds match by exact case. "External" is not recognised, so the surface decides as if
        // there were no kind, and Learning gives Research.
        QTest::newRow("kind in other case falls back")
            << WorkMemorySurfaceClass::Learning << Kind("External") << MomentClass::Research;
        QTest::newRow("deal evidence, no kind")
            << WorkMemorySurfaceClass::DealEvidence << Kind() << MomentClass::Research;
        // A conversation surface settles nothing by itself; the same surface with the kind
        // "internal" gave an internal meeting above.
        QTest::newRow("conversation, no kind")
            << WorkMemorySurfaceClass::Conversation << Kind() << MomentClass::Unknown;
    }

    void momentClass()
    {
        QFETCH(WorkMemorySurfaceClass, surface);
        QFETCH(Kind, kind);
        QFETCH(MomentClass, moment);
        QCOMPARE(classifyMoment(surface, kind), moment);
        // Each class must survive the trip to text and back. Reading text can fail, so the result
        // is an optional and the expected class is wrapped to match.
        QCOMPARE(momentClassFromText(momentClassText(moment)), std::optional(moment));
    }

    void classTexts()
    {
        QCOMPARE(momentClassText(MomentClass::Research), QStringLiteral("research or preparation"));
        QCOMPARE(momentClassText(MomentClass::Personal), QStringLiteral("personal or excluded"));
        // Only the exact texts are read back. Unknown passes the round trip above, so its own text
        // is something other than this capitalised enumerator name.
        QCOMPARE(momentClassFromText(u"Unknown"), std::nullopt);
    }

    void build_data()
    {
        QTest::addColumn<MomentBrief::Input>("input");
        QTest::addColumn<MomentBrief>("brief");
        const Meeting call {"call", at(11, 0), at(11, 30), QStringLiteral("external")};
        const Meeting standup {"standup", at(11, 0), at(11, 15), QStringLiteral("internal")};

        // The initialiser goes by position: time, meetings, titles by meeting id, surface, screen
        // label, people, account, commitments. Reordering the fields of Input would shift these
        // values without changing their look.
        MomentBrief::Input personal {at(11, 10),
                                     {call},
                                     {{"call", "Renewal with Acme"}},
                                     WorkMemorySurfaceClass::Personal,
                                     QStringLiteral("Holiday photos"),
                                     {"Bob Buyer", " Ana "},
                                     QStringLiteral("Acme"),
                                     {"Send the deck"}};
        // A personal screen takes away the account line, but what comes from the calendar and the
        // open commitments stays. The screen label is not used because the meeting already fills
        // the first line, and " Ana " comes out trimmed.
        QTest::newRow("personal screen during a customer meeting")
            << personal
            << MomentBrief {MomentClass::Personal,
                            calendar("In a meeting: Renewal with Acme"),
                            {calendar("Bob Buyer"), calendar("Ana")},
                            {commitment("Send the deck")}};

        // A title that is present but empty still gets the colon and space after the prefix,
        // unlike a missing title in the next case. The account name is trimmed from " Acme " to
        // "Acme".
        MomentBrief::Input internal {at(11, 5), {standup}, {{"standup", ""}}, {}, {}, {}, QStringLiteral(" Acme "), {}};
        QTest::newRow("internal meeting, empty title kept")
            << internal
            << MomentBrief {MomentClass::InternalMeeting, calendar("In an internal meeting: "), {}, {account("Acme")}};

        // No title is listed for the meeting id, so the line ends without a colon. The external
        // kind outranks the DealEvidence surface, which would give Research without a meeting.
        MomentBrief::Input untitled {at(11, 5), {call}, {}, WorkMemorySurfaceClass::DealEvidence, {}, {}, {}, {}};
        QTest::newRow("no title") << untitled
                                  << MomentBrief {MomentClass::CustomerMeeting, calendar("In a meeting"), {}, {}};

        // At 9:00 the 11:00 call has not begun, so the screen label supplies the line. It is not
        // trimmed: its two leading spaces follow the one after "at", making three.
        MomentBrief::Input screen {at(9, 0), {call}, {}, {}, QStringLiteral("  CRM: Acme  "), {}, {}, {}};
        QTest::newRow("no meeting: the label as passed")
            << screen << MomentBrief {MomentClass::Unknown, Line {"Looking at   CRM: Acme  ", "your screen"}, {}, {}};

        // Blanks are tested for even though a label is otherwise passed on untrimmed; spaces and a
        // tab alone give no line, and the result equals a default brief.
        MomentBrief::Input blankLabel {at(9, 0), {}, {}, {}, QStringLiteral("  \t"), {}, {}, {}};
        QTest::newRow("label of blanks") << blankLabel << MomentBrief {};

        // Ambient counts as personal here too. With no meeting, people or commitments to show,
        // hiding the label and the account leaves nothing but the class.
        MomentBrief::Input personalLabel {
            at(9, 0), {}, {}, WorkMemorySurfaceClass::Ambient, QStringLiteral("Files"), {}, QStringLiteral("Acme"), {}};
        QTest::newRow("personal screen hides label and account")
            << personalLabel << MomentBrief {MomentClass::Personal, {}, {}, {}};

        // Blanks must go before the limit of five is applied. Cutting first would keep "A", " ",
        // "B", "C", "" and so only three people; dropping first gives A to E and leaves F out.
        MomentBrief::Input crowd {
            at(9, 0), {}, {}, {}, {}, {"A", " ", "B", "C", "", "D", "E", "F"}, {}, {"1", "2", " ", "3", "4", "5", "6"}};
        QTest::newRow("five of each, blanks dropped")
            << crowd
            << MomentBrief {MomentClass::Unknown,
                            {},
                            {calendar("A"), calendar("B"), calendar("C"), calendar("D"), calendar("E")},
                            {commitment("1"), commitment("2"), commitment("3"), commitment("4"), commitment("5")}};
    }

    void build()
    {
        QFETCH(MomentBrief::Input, input);
        QFETCH(MomentBrief, brief);
        const MomentBrief built = MomentBrief::build(input);
        QCOMPARE(built.moment, brief.moment);
        QCOMPARE(built.happening, brief.happening);
        QCOMPARE(built.involved, brief.involved);
        QCOMPARE(built.matters, brief.matters);
    }

    // Emptiness is about the lines alone. A Learning surface yields the class Research, yet with
    // no line to show the brief still counts as empty.
    void emptyWhateverTheClass()
    {
        MomentBrief::Input input;
        input.surface = WorkMemorySurfaceClass::Learning;
        const MomentBrief brief = MomentBrief::build(input);
        QCOMPARE(brief.moment, MomentClass::Research);
        QVERIFY(brief.isEmpty());
    }

    // The block exists only during a meeting and when the brief says something.
    void contextBlocks()
    {
        MomentBrief::Input input {at(11, 10),
                                  {Meeting {"call", at(11, 0), at(11, 30), QStringLiteral("external")}},
                                  {{"call", "Renewal"}},
                                  {},
                                  {},
                                  {"Bob", "Ana"},
                                  QStringLiteral("Acme"),
                                  {"Send the deck"}};
        const auto block = momentContextBlock(input);
        QVERIFY(block);
        QCOMPARE(block->source, QStringLiteral("screen"));
        QCOMPARE(block->sourceId, QStringLiteral("moment"));
        QCOMPARE(block->title, QStringLiteral("What is happening right now"));
        // Each line ends with its evidence in parentheses, but the people share one line and one
        // evidence after "With:". The account comes before the commitments, and no newline follows
        // the last line.
        QCOMPARE(block->text,
                 QStringLiteral("In a meeting: Renewal (calendar)\nWith: Bob, Ana (calendar)\n"
                                "Acme (the account this is about)\nSend the deck (open commitment)"));

        input.now = at(12, 0); // the label alone makes a brief, but no meeting runs
        input.screenLabel = QStringLiteral("CRM");
        QVERIFY(!MomentBrief::build(input).isEmpty());
        // The call ended at 11:30, so at 12:00 the block is withheld although the brief built from
        // the same input has content.
        QCOMPARE(momentContextBlock(input), std::nullopt);

        // Empty notes give no block at all, rather than a block with a title and no text.
        QCOMPARE(aideNotesContextBlock(QString()), std::nullopt);
        const auto notes = aideNotesContextBlock(QStringLiteral("How this seller works"));
        QVERIFY(notes);
        QCOMPARE(notes->sourceId, QStringLiteral("aide-notes"));
        QCOMPARE(notes->title, QStringLiteral("What you work in, learned from your own activity"));
        QCOMPARE(notes->text, QStringLiteral("How this seller works"));
    }
};

// The tests need only a core application, so they run without a display.
QTEST_GUILESS_MAIN(TestMomentBrief)
#include "tst_momentbrief.moc"
