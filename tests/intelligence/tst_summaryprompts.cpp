/*
 * Pins the wording sent to the language model: instructions, schemas and prompts are compared with
 * golden text files, so a changed character fails a row. Some tests call the text functions
 * directly, while sentPrompts and reducePrompt drive a summarizer over a scripted model and read
 * back the recorded calls, which shows that the same texts reach the model. The minute count and
 * the note about known parties are checked against literals instead. The golden files are looked
 * up under the folder named by PH_TEST_DATA, which has to be set before the run.
 */
#include "SummaryFixture.h"

#include "intelligence/ExtractiveSummarizer.h"

#include <QFile>
#include <QTest>

using namespace ph::intelligence;
using namespace ph::intelligence::test;

namespace {

// Opened without text mode and decoded as UTF-8, so line endings and a trailing newline in the
// file count in the comparison.
QString golden(const QString &name)
{
    QFile file(qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/golden/") + name);
    // Ends the whole run. An empty string returned here would look like a wording mismatch, or
    // even match a text that had wrongly become empty.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// sentPrompts compares what the summarizer makes of these two lines with golden prompts, so the
// lines and those files belong together. The label S1 is also the key under which sentPrompts
// supplies a speaker name.
QList<TranscriptLine> transcript()
{
    return {line(QStringLiteral("We run Trackly for tickets."), Speaker::Me, 0),
            line(QStringLiteral("The renewal is due in May."), Speaker::Them, 40, QStringLiteral("S1"))};
}

} // namespace

class TestSummaryPrompts : public QObject
{
    Q_OBJECT

private slots:
    void instructions_data();
    void instructions();
    void schemas_data();
    void schemas();
    void sentPrompts_data();
    void sentPrompts();
    void reducePrompt();
    void minutes_data();
    void minutes();
    void knownPartiesNote_data();
    void knownPartiesNote();
};

void TestSummaryPrompts::instructions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::newRow("map") << mapInstructions() << QStringLiteral("map-instructions.txt");
    QTest::newRow("reduce") << reduceInstructions() << QStringLiteral("reduce-instructions.txt");
    QTest::newRow("systems") << systemsInstructions() << QStringLiteral("systems-instructions.txt");
}

void TestSummaryPrompts::instructions()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    QCOMPARE(text, golden(file));
}

void TestSummaryPrompts::schemas_data()
{
    QTest::addColumn<QString>("described");
    QTest::addColumn<QString>("file");
    QTest::newRow("summary") << summarySchema().describe() << QStringLiteral("summary-schema.txt");
    QTest::newRow("systems") << systemsSchema().describe() << QStringLiteral("systems-schema.txt");
}

void TestSummaryPrompts::schemas()
{
    QFETCH(QString, described);
    QFETCH(QString, file);
    QCOMPARE(described, golden(file));
}

void TestSummaryPrompts::sentPrompts_data()
{
    QTest::addColumn<QStringList>("knownParties");
    QTest::addColumn<QString>("file");
    QTest::newRow("no known parties") << QStringList() << QStringLiteral("map-prompt.txt");
    // Blank and null names must leave no trace, so this row expects the very file of the row
    // without names.
    QTest::newRow("blank names only") << QStringList {QStringLiteral("  "), QString()}
                                      << QStringLiteral("map-prompt.txt");
    // Covers trimming on both sides and a null entry between two usable names.
    QTest::newRow("two known names") << QStringList {QStringLiteral(" Robin Hale "), QString(), QStringLiteral("Lee\n")}
                                     << QStringLiteral("map-prompt-known-parties.txt");
}

void TestSummaryPrompts::sentPrompts()
{
    QFETCH(QStringList, knownParties);
    QFETCH(QString, file);
    ScriptedLanguageModel model;
    LocalExtractiveSummarizer extractive;
    // Declared after the two objects it is given, so it is destroyed before them.
    OnDeviceSummarizer summarizer(model, extractive);
    // Answers are looked up by label and have to be in place before summarize runs. The short
    // transcript takes two calls: the summary first, then the systems, answered here with an empty
    // list.
    model.answer(QStringLiteral("single"), generated(QStringLiteral("Renewal in May")));
    model.answer(QStringLiteral("systems 1/1"), systemsAnswer({}));

    summarizer.summarize(
        SummaryRequest {transcript(), 125, {{QStringLiteral("S1"), QStringLiteral("Robin Hale")}}, knownParties});

    const auto calls = model.calls();
    // A failed comparison returns from the test, so the indexing below never reaches past the end
    // of the list.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].label, QStringLiteral("single"));
    QCOMPARE(calls[0].instructions, golden(QStringLiteral("map-instructions.txt")));
    QCOMPARE(calls[0].prompt, golden(file));
    QCOMPARE(calls[1].instructions, golden(QStringLiteral("systems-instructions.txt")));
    // The file is the same for every row: known parties change the summary prompt but not this
    // one.
    QCOMPARE(calls[1].prompt, golden(QStringLiteral("systems-prompt.txt")));
}

void TestSummaryPrompts::reducePrompt()
{
    ScriptedLanguageModel model;
    LocalExtractiveSummarizer extractive;
    OnDeviceSummarizer summarizer(model, extractive);
    // No answer is scripted and the result is ignored, since only the recorded call matters here.
    summarizer.generate(QStringLiteral("Trackly rollout\n- Trackly: renewal due in May\n\nPricing\n- Price: agreed"),
                        125, QStringLiteral("reduce"), OnDeviceSummarizer::Mode::Reduce);
    const auto calls = model.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].instructions, golden(QStringLiteral("reduce-instructions.txt")));
    QCOMPARE(calls[0].prompt, golden(QStringLiteral("reduce-prompt.txt")));
}

void TestSummaryPrompts::minutes_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("minutes");
    // Minutes round down but never below 1: 59 s would give 0 and becomes 1, 119 s gives 1, 120 s
    // gives 2. The casts make each value match the qint64 column, whose type is checked when the
    // row is filled.
    QTest::newRow("59 s") << qint64(59) << QStringLiteral("1");
    QTest::newRow("119 s") << qint64(119) << QStringLiteral("1");
    QTest::newRow("120 s") << qint64(120) << QStringLiteral("2");
}

void TestSummaryPrompts::minutes()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, minutes);
    QCOMPARE(mapPrompt(seconds, QStringLiteral("x")),
             QStringLiteral("Summarize this ") + minutes + QStringLiteral("-minute meeting transcript.\n\nx"));
    // The slot named reducePrompt hides the free function inside this class, so the call must be
    // qualified. Only the start is compared here; the golden file in the other test covers the
    // full text.
    QVERIFY(ph::intelligence::reducePrompt(seconds, QStringLiteral("x"))
                .startsWith(QStringLiteral("These are notes taken from consecutive parts of one ") + minutes
                            + QStringLiteral("-minute meeting")));
}

void TestSummaryPrompts::knownPartiesNote_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("note");
    QTest::newRow("none") << QStringList() << QString();
    // Names that are blank after trimming count as no names, and the note is then empty rather
    // than a sentence with a gap in it.
    QTest::newRow("blanks") << QStringList {QStringLiteral(" "), QStringLiteral("\n")} << QString();
    QTest::newRow("two names") << QStringList {QStringLiteral("Robin Hale"), QStringLiteral(" Lee ")}
                               << QStringLiteral(
                                      "Known other parties on this call: Robin Hale, Lee. Prefer these names "
                                      "over \"Them\" when referring to them. Do not invent anyone else.");
}

void TestSummaryPrompts::knownPartiesNote()
{
    QFETCH(QStringList, names);
    QFETCH(QString, note);
    // Qualified because the slot of the same name would be found first.
    QCOMPARE(ph::intelligence::knownPartiesNote(names), note);
}

QTEST_GUILESS_MAIN(TestSummaryPrompts)
#include "tst_summaryprompts.moc"
