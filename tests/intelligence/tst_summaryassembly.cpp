/*
 * Checks the text processing on both sides of the language model, without running a model. On the
 * way in, transcript lines get speaker labels and are packed into chunks of limited size. On the
 * way out, generated text is cleaned, freed of repeats, capped and turned into the summary that is
 * stored. Between the two, the results for chunks become plain notes, which are either shortened
 * for a combining step or turned into a summary directly. The functions under test are called with
 * all their input as arguments, so the order of the tests does not matter.
 */
#include "SummaryFixture.h"

#include "intelligence/CleanupRules.h"
#include "intelligence/SummaryAssembly.h"

#include <QTest>

using namespace ph::intelligence;
using namespace ph::intelligence::test;
using ph::recorder::OrvoSummary;
using Actions = QList<OrvoSummary::ActionItem>;

namespace {

// Fills only the fields that most tests vary. The last two members stay empty, so people and
// systems have to be passed to the assembly separately.
GeneratedOrvoSummary summaryWith(const QString &headline, const QStringList &keyPoints,
                                 const QList<GeneratedAction> &actions = {}, const QStringList &openLoops = {})
{
    return GeneratedOrvoSummary {headline, keyPoints, actions, openLoops, QString(), {}};
}

// Shortens the calls for a complete model result; the fixed true gives the label "on-device AI"
// without "(partial)". Systems come before people here, but assembleSummary() takes them the other
// way round.
OrvoSummary assemble(const GeneratedOrvoSummary &generated, const QList<TranscriptLine> &transcript = {},
                     qint64 duration = 600, const QStringList &systems = {}, const QList<Person> &people = {})
{
    return assembleSummary(generated, transcript, duration, true, std::nullopt, people, systems);
}

} // namespace

class TestSummaryAssembly : public QObject
{
    Q_OBJECT

private slots:
    void speakerLabels_data();
    void speakerLabels();
    void chunks_data();
    void chunks();
    void characterCap();
    void chunkNotes_data();
    void chunkNotes();
    void notesForReduce();
    void cleanModelText_data();
    void cleanModelText();
    void bullets_data();
    void bullets();
    void actions_data();
    void actions();
    void capsAndOpenLoops();
    void headlineCaption_data();
    void headlineCaption();
    void people();
    void systems();
    void fromChunkNotes();
};

void TestSummaryAssembly::speakerLabels_data()
{
    QTest::addColumn<TranscriptLine>("line");
    QTest::addColumn<QString>("label");
    // The near end is "You" even though its id S1 has a name in the map used by the test: the side
    // is looked at before the id.
    QTest::newRow("near end") << line(QStringLiteral("hi"), Speaker::Me, 0, QStringLiteral("S1"))
                              << QStringLiteral("You");
    QTest::newRow("far end without id") << line(QStringLiteral("hi"), Speaker::Them)
                                        << QStringLiteral("Unknown participant");
    // The id S2 is not in the name map, so the label falls back to the id itself.
    QTest::newRow("far end without name")
        << line(QStringLiteral("hi"), Speaker::Them, 0, QStringLiteral("S2")) << QStringLiteral("Speaker S2");
    QTest::newRow("far end with name") << line(QStringLiteral("hi"), Speaker::Them, 0, QStringLiteral("S1"))
                                       << QStringLiteral("Robin Hale");
}

void TestSummaryAssembly::speakerLabels()
{
    QFETCH(TranscriptLine, line);
    QFETCH(QString, label);
    // The map names S1 only, which leaves S2 as the case of an id without a name.
    QCOMPARE(promptSpeakerLabel(line, {{QStringLiteral("S1"), QStringLiteral("Robin Hale")}}), label);
}

void TestSummaryAssembly::chunks_data()
{
    QTest::addColumn<QList<TranscriptLine>>("transcript");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QList<int>>("linesPerChunk");
    QTest::addColumn<bool>("droppedOldest");
    QList<TranscriptLine> three;
    // Lines of 60 and 50 characters do not fit together under 100, but 50 and 30 do. The expected
    // split is therefore one line and then two.
    for (const int length : {60, 50, 30})
        three.append(longLines(1, length).first());
    QTest::newRow("60, 50, 30 under 100") << three << 100 << QList<int> {1, 2} << false;
    // A line is never split to meet the cap: 6000 characters against 4500 still make one chunk
    // that holds the whole line.
    QTest::newRow("one line over the cap") << longLines(1, 6000) << 4500 << QList<int> {1} << false;
    // Two lines of 4000 exceed 4500, so each needs its own chunk. Fifteen would be needed but ten
    // are allowed, so the five oldest lines are dropped and the flag is set. The round brackets
    // make a list of ten ones, not the two values 10 and 1.
    QTest::newRow("fifteen long lines") << longLines(15, 4000) << 4500 << QList<int>(10, 1) << true;
    QTest::newRow("no lines") << QList<TranscriptLine>() << 4500 << QList<int>() << false;
}

void TestSummaryAssembly::chunks()
{
    QFETCH(QList<TranscriptLine>, transcript);
    QFETCH(int, cap);
    QFETCH(QList<int>, linesPerChunk);
    QFETCH(bool, droppedOldest);
    const Chunking chunking = makeChunks(transcript, cap, kMaxChunks, {});
    QCOMPARE(chunking.droppedOldest, droppedOldest);
    QList<int> counts;
    // The lines of a chunk are joined by line breaks, so one more than the number of breaks gives
    // the number of lines.
    for (const SummaryChunk &chunk : chunking.chunks)
        counts.append(int(chunk.text.count(u'\n')) + 1);
    QCOMPARE(counts, linesPerChunk);
    // Whatever is dropped, the newest line must survive. Comparing it with renderLine() also shows
    // that it was not cut, even when it is longer than the cap.
    if (!chunking.chunks.isEmpty()) {
        // Time order, ending with the newest line.
        QCOMPARE(chunking.chunks.last().end, transcript.last().at);
        QCOMPARE(chunking.chunks.last().text.split(u'\n').last(), renderLine(transcript.last(), {}));
    }
}

void TestSummaryAssembly::characterCap()
{
    // Having no cap is a result of its own: too small a first value, or 0 as the last, gives
    // std::nullopt and not a tiny or zero cap. A caller has to handle that before it makes chunks.
    QCOMPARE(ph::intelligence::characterCap({4096, 600, 400, 1100, 3000, 750}), std::optional<int>(7185));
    QCOMPARE(ph::intelligence::characterCap({3100, 600, 400, 1100, 3000, 750}), std::optional<int>(4500));
    QCOMPARE(ph::intelligence::characterCap({2300, 600, 400, 1100, 3000, 750}), std::nullopt);
    QCOMPARE(ph::intelligence::characterCap({4096, 600, 400, 1100, 3000, 0}), std::nullopt);
}

void TestSummaryAssembly::chunkNotes_data()
{
    QTest::addColumn<GeneratedOrvoSummary>("generated");
    QTest::addColumn<QString>("notes");
    QTest::newRow("owner You is dropped")
        << summaryWith(QStringLiteral("- Kickoff"), {QStringLiteral("Them: Deal: scoped"), QStringLiteral(" ")},
                       {GeneratedAction {QStringLiteral("send the plan"), QStringLiteral("You"), QString()},
                        GeneratedAction {QStringLiteral("sign"), QStringLiteral("Robin"), QStringLiteral("Friday")}},
                       {QStringLiteral("not in notes")})
        << QStringLiteral("Kickoff\n- Deal: scoped\n- TODO: send the plan\n- TODO: Robin: sign (due Friday)");
    // Without a headline the notes start with the first point; there is no blank line in its
    // place.
    QTest::newRow("empty headline") << summaryWith(QString(), {QStringLiteral("Price: agreed")})
                                    << QStringLiteral("- Price: agreed");
}

void TestSummaryAssembly::chunkNotes()
{
    QFETCH(GeneratedOrvoSummary, generated);
    QFETCH(QString, notes);
    QCOMPARE(renderChunkNotes(generated), notes);
}

void TestSummaryAssembly::notesForReduce()
{
    // Three notes of 1000 characters: a headline of 400 and six lines of 99.
    QStringList notes;
    // Each note uses its own letter for the headline, so the result shows which note a part came
    // from. The size is 400 plus six times 100, a line break and 99 dashes each.
    for (int n = 0; n < 3; ++n) {
        QStringList noteLines {QString(400, QChar(u'a' + n))};
        for (int i = 0; i < 6; ++i)
            noteLines.append(QString(99, u'-'));
        notes.append(noteLines.join(u'\n'));
        QCOMPARE(notes.last().size(), 1000);
    }
    // The three notes need 3004 characters with their two separators of two, so they do not fit
    // into 2000 and have to be trimmed.
    const ReduceNotes reduced = ph::intelligence::notesForReduce(notes, 2000);
    QVERIFY(reduced.trimmed);
    // Share (2000 - 4) / 3 = 665: the headline and two lines (400 + 100 + 100).
    const QString kept = QString(99, u'-');
    // A third line would bring a note to 700 characters, over its share of 665. Lines are dropped
    // whole, so each note ends at 600, and all three notes remain with their headlines.
    const QStringList expected {QString(400, u'a') + u'\n' + kept + u'\n' + kept,
                                QString(400, u'b') + u'\n' + kept + u'\n' + kept,
                                QString(400, u'c') + u'\n' + kept + u'\n' + kept};
    QCOMPARE(reduced.text, expected.join(QStringLiteral("\n\n")));

    // Notes that fit are only joined by a blank line, and the flag stays off.
    const ReduceNotes fits = ph::intelligence::notesForReduce({QStringLiteral("a"), QStringLiteral("b")}, 100);
    QCOMPARE(fits.text, QStringLiteral("a\n\nb"));
    QVERIFY(!fits.trimmed);
    // No notes give an empty text and not a failure.
    QCOMPARE(ph::intelligence::notesForReduce({}, 100).text, QString());

    // A first line longer than the share is cut to it; the share has a floor of 120.
    const ReduceNotes cut = ph::intelligence::notesForReduce({QString(500, u'x') + QStringLiteral("\nmore")}, 10);
    // Because of the floor the result may be longer than the limit passed in: 120 characters here
    // against 10. The second line of the note is lost.
    QCOMPARE(cut.text, QString(120, u'x'));
}

void TestSummaryAssembly::cleanModelText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    // The list mark goes first and the side label after it. "Pricing:" is a subject and not a
    // side, so it stays.
    QTest::newRow("dash and side") << QStringLiteral("  - Them: Pricing: agreed ") << QStringLiteral("Pricing: agreed");
    QTest::newRow("bullet") << QStringLiteral("\u2022 point") << QStringLiteral("point");
    QTest::newRow("star and you") << QStringLiteral("* You: call back") << QStringLiteral("call back");
    // One mark is removed, not a run of them, so the second dash is kept as part of the text.
    QTest::newRow("each prefix once") << QStringLiteral("- - twice") << QStringLiteral("- twice");
    // The list mark is looked for before the side label. Here the dash appears only once "You:" is
    // gone, and by then its turn has passed.
    QTest::newRow("order matters") << QStringLiteral("You: - late") << QStringLiteral("- late");
}

void TestSummaryAssembly::cleanModelText()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(ph::intelligence::cleanModelText(text), cleaned);
}

void TestSummaryAssembly::bullets_data()
{
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QStringList>("keyPoints");
    QTest::addColumn<QStringList>("bullets");
    QTest::newRow("prefixes cleaned, subject kept")
        << QStringLiteral("Renewal") << QStringList {QStringLiteral("- Them: Pricing: we sign Friday")}
        << QStringList {QStringLiteral("Pricing: we sign Friday")};
    // The comparison with the transcript ignores the subject before the colon: without "Pricing:"
    // the point is just what was said, so it adds nothing.
    QTest::newRow("subject's point repeats a line")
        << QStringLiteral("Renewal") << QStringList {QStringLiteral("Pricing: the price is final")} << QStringList();
    QTest::newRow("line repeated in other case and punctuation")
        << QStringLiteral("Renewal") << QStringList {QStringLiteral("THE PRICE, IS FINAL!")} << QStringList();
    QTest::newRow("too short") << QStringLiteral("Renewal") << QStringList {QStringLiteral("OK.")} << QStringList();
    // The first point equals the headline apart from the full stop, and the second contains it.
    // Both are dropped, as the reader already sees that text above.
    QTest::newRow("headline repeated or contained")
        << QStringLiteral("Pilot plan")
        << QStringList {QStringLiteral("Pilot plan."), QStringLiteral("The pilot plan was set")} << QStringList();
    // "B: one point" repeats "A: one point" once the subjects are set aside, so the first is kept.
    // Eight different points remain of the nine, and the cap keeps the first six in their order.
    QTest::newRow("duplicates and eight points capped")
        << QStringLiteral("Renewal")
        << QStringList {QStringLiteral("A: one point"), QStringLiteral("B: one point"), QStringLiteral("two point"),
                        QStringLiteral("three point"),  QStringLiteral("four point"),   QStringLiteral("five point"),
                        QStringLiteral("six point"),    QStringLiteral("seven point"),  QStringLiteral("eight point")}
        << QStringList {QStringLiteral("A: one point"), QStringLiteral("two point"),  QStringLiteral("three point"),
                        QStringLiteral("four point"),   QStringLiteral("five point"), QStringLiteral("six point")};
}

void TestSummaryAssembly::bullets()
{
    QFETCH(QString, headline);
    QFETCH(QStringList, keyPoints);
    QFETCH(QStringList, bullets);
    // The one spoken line that the two rows about repeated lines are measured against.
    const QList<TranscriptLine> transcript = lines({QStringLiteral("The price is final.")});
    QCOMPARE(assemble(summaryWith(headline, keyPoints), transcript).bullets, bullets);
}

void TestSummaryAssembly::actions_data()
{
    QTest::addColumn<QList<GeneratedAction>>("generated");
    QTest::addColumn<Actions>("actions");
    // Words that stand for "not known" become unset fields, also with a full stop after them, so a
    // summary never shows "TBD" as an owner.
    QTest::newRow("placeholder owner and due")
        << QList<GeneratedAction> {{QStringLiteral("Send the deck"), QStringLiteral("TBD"), QStringLiteral("n/a.")}}
        << Actions {{QStringLiteral("Send the deck"), std::nullopt, std::nullopt}};
    // The owner's name at the start of the task is removed whether a colon or a dash follows it,
    // and in any letter case. The owner field keeps its own spelling, so "lee" in the task still
    // gives "Lee".
    QTest::newRow("owner written again")
        << QList<GeneratedAction> {{QStringLiteral("Robin: send the deck"), QStringLiteral("Robin"), QString()},
                                   {QStringLiteral("lee \u2014 book the room"), QStringLiteral("Lee"),
                                    QStringLiteral("May")}}
        << Actions {{QStringLiteral("send the deck"), QStringLiteral("Robin"), std::nullopt},
                    {QStringLiteral("book the room"), QStringLiteral("Lee"), QStringLiteral("May")}};
    // The first task repeats the key point that the test passes in, the third repeats the second
    // apart from case and punctuation, and the last has an owner but no task. Only one is left.
    QTest::newRow("repeats a bullet or an earlier task")
        << QList<GeneratedAction> {{QStringLiteral("Pricing: agreed at list"), QString(), QString()},
                                   {QStringLiteral("Book the room"), QString(), QString()},
                                   {QStringLiteral("book the room!"), QString(), QString()},
                                   {QString(), QStringLiteral("Robin"), QString()}}
        << Actions {{QStringLiteral("Book the room"), std::nullopt, std::nullopt}};
    QList<GeneratedAction> seven;
    Actions five;
    // The tasks end in the letters b to h, so they all differ and only the cap can remove any. The
    // first five, b to f, are expected.
    for (int i = 1; i <= 7; ++i) {
        seven.append({QStringLiteral("task number %1").arg(QChar(u'a' + i)), QString(), QString()});
        if (i <= 5)
            five.append({QStringLiteral("task number %1").arg(QChar(u'a' + i)), std::nullopt, std::nullopt});
    }
    QTest::newRow("seven capped at five") << seven << five;
}

void TestSummaryAssembly::actions()
{
    QFETCH(QList<GeneratedAction>, generated);
    QFETCH(Actions, actions);
    // The key point passed here is the bullet that the repeated task in the table is compared
    // with.
    QCOMPARE(assemble(summaryWith(QStringLiteral("Renewal"), {QStringLiteral("Pricing: agreed at list")}, generated))
                 .actionItems,
             actions);
}

void TestSummaryAssembly::capsAndOpenLoops()
{
    QStringList loops;
    for (int i = 0; i < 7; ++i)
        loops.append(QStringLiteral("open question %1").arg(QChar(u'a' + i)));
    const OrvoSummary many = assemble(summaryWith(QStringLiteral("Renewal"), {}, {}, loops));
    // Seven different questions go in and the first five stay, in the order given.
    QCOMPARE(many.openLoops, loops.mid(0, 5));
    const OrvoSummary none
        = assemble(summaryWith(QStringLiteral("Renewal"), {QStringLiteral("Legal: review the terms")}, {},
                               {QStringLiteral("review the terms"), QStringLiteral("x")}));
    // One question repeats the bullet after its subject, and the other is too short. When nothing
    // is left the field is unset, not an empty list.
    QCOMPARE(none.openLoops, std::nullopt);
    QCOMPARE(none.source, QStringLiteral("on-device AI"));
    // The false in fourth place marks a result that does not cover everything, and the label must
    // say so.
    QCOMPARE(assembleSummary(summaryWith(QStringLiteral("R"), {}), {}, 60, false, std::nullopt, {}, {}).source,
             QStringLiteral("on-device AI (partial)"));
}

void TestSummaryAssembly::headlineCaption_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("farEnd");
    QTest::addColumn<QString>("headline");
    // 150 seconds are two and a half minutes and are shown as 3.
    QTest::newRow("150 s near end only") << qint64(150) << false << QStringLiteral("3 min \u00b7 your side only");
    QTest::newRow("30 s with the far end") << qint64(30) << true << QStringLiteral("1 min \u00b7 both sides captured");
}

void TestSummaryAssembly::headlineCaption()
{
    QFETCH(qint64, duration);
    QFETCH(bool, farEnd);
    QFETCH(QString, headline);
    // One line is enough: a single line from the far end changes the caption from "your side only"
    // to "both sides captured".
    const QList<TranscriptLine> transcript {line(QStringLiteral("hello"), farEnd ? Speaker::Them : Speaker::Me)};
    // The headline passed in is only white space, which counts as missing and makes the caption
    // step in.
    QCOMPARE(assemble(summaryWith(QStringLiteral(" \n "), {}), transcript, duration).headline, headline);
}

void TestSummaryAssembly::people()
{
    // Names are cleaned like other model text, and an entry without a name is dropped. "customer"
    // and "our side" give a side; "partner" is not matched to either and gives Unknown.
    // Placeholders such as "n/a" and "unknown" become unset, while a real note keeps its full
    // stop.
    const QList<Person> converted = convertPeople({
        {QStringLiteral("- Robin Hale "), QStringLiteral("CFO"), QStringLiteral("customer"), QStringLiteral("unknown")},
        {QStringLiteral("Lee"), QStringLiteral("n/a"), QStringLiteral("our side"), QStringLiteral("owns the pilot.")},
        {QStringLiteral("Sam"), QString(), QStringLiteral("partner"), QString()},
        {QStringLiteral(" \n "), QString(), QString(), QString()},
    });
    QCOMPARE(converted,
             (QList<Person> {
                 {QStringLiteral("Robin Hale"), QStringLiteral("CFO"), Side::Theirs, std::nullopt},
                 {QStringLiteral("Lee"), std::nullopt, Side::Ours, QStringLiteral("owns the pilot.")},
                 {QStringLiteral("Sam"), std::nullopt, Side::Unknown, std::nullopt},
             }));
}

void TestSummaryAssembly::systems()
{
    const QList<TranscriptLine> transcript = lines({
        QStringLiteral("We run Trackly and the Trackly suite, Nimbly CRM and Morgan for tickets."),
        QStringLiteral("Quillbase"),
        QStringLiteral("Thanks for watching!"),
    });
    // "Trackly" gives way to the longer "Trackly suite", and "Morgan" is part of a participant's
    // name. "We use it." and "nimbly.com" do not occur in the transcript, and "Watching" appears
    // only in the closing thanks. "Quillbase" stays although it is a whole line by itself.
    const QStringList candidates {QStringLiteral("Trackly"),    QStringLiteral("Trackly suite"),
                                  QStringLiteral("Nimbly CRM"), QStringLiteral("Morgan"),
                                  QStringLiteral("Watching"),   QStringLiteral("We use it."),
                                  QStringLiteral("Quillbase"),  QStringLiteral("nimbly.com")};
    const OrvoSummary summary = assemble(summaryWith(QStringLiteral("Renewal"), {}), transcript, 600, candidates,
                                         {{QStringLiteral("Morgan Blake"), std::nullopt, Side::Theirs, std::nullopt}});
    QCOMPARE(
        summary.systems,
        (QStringList {QStringLiteral("Trackly suite"), QStringLiteral("Nimbly CRM"), QStringLiteral("Quillbase")}));

    // All ten names are spoken in one line, so each passes the transcript check and only the cap
    // of eight shortens the list.
    QStringList ten;
    QStringList said;
    for (int i = 0; i < 10; ++i) {
        ten.append(QStringLiteral("Tool%1").arg(QChar(u'a' + i)));
        said.append(ten.last());
    }
    QCOMPARE(assemble(summaryWith(QStringLiteral("R"), {}), lines({said.join(u' ')}), 600, ten).systems, ten.mid(0, 8));
}

void TestSummaryAssembly::fromChunkNotes()
{
    // The extra line breaks at the end of the first note and the start of the second must not lead
    // to empty points.
    const QStringList notes {
        QStringLiteral("Kickoff\n- Deal: scoped\n- TODO: Robin: send the plan (due Friday)\n"),
        QStringLiteral("\nPricing\n- Price: agreed"),
    };
    const QList<TranscriptLine> transcript = lines({QStringLiteral("hello")});
    const QList<OrvoSummary::Topic> topics {{QStringLiteral("Scope"), 0, 60}, {QStringLiteral("Pricing"), 60, 120}};
    const OrvoSummary withTopics = assembleFromChunkNotes(notes, transcript, 200, topics, {}, {});
    QCOMPARE(withTopics,
             (OrvoSummary {QStringLiteral("Scope"),
                           {QStringLiteral("Deal: scoped"), QStringLiteral("Price: agreed")},
                           {{QStringLiteral("Robin: send the plan (due Friday)"), std::nullopt, std::nullopt}},
                           std::nullopt,
                           QStringLiteral("on-device AI (partial)"),
                           topics,
                           QList<Person>(),
                           QStringList()}));
    // Without topics the caption is used, not the first note's "Kickoff". The 200 seconds give 3
    // minutes, so the time is rounded to the nearest minute and not always up.
    QCOMPARE(assembleFromChunkNotes(notes, transcript, 200, std::nullopt, {}, {}).headline,
             QStringLiteral("3 min \u00b7 your side only"));
}

// Nothing here needs a window or a display, so the tests run with a core application only.
QTEST_GUILESS_MAIN(TestSummaryAssembly)
#include "tst_summaryassembly.moc"
