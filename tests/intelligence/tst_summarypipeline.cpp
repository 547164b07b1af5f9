/*
 * Drives the on-device summarizer against a scripted model, so chunking, retries, fallbacks and
 * merging can be checked without a real one. A test queues answers or failures under call labels
 * such as "map 2/3", runs a transcript, then compares the labels called, the prompts, the log
 * lines and the resulting summary. A short transcript takes one "single" call; a longer one takes
 * a map call per chunk and then a reduce, while separate "systems" calls collect product names.
 * Scripting has to come before the run, and the labels must match the number of chunks the
 * transcript yields. Where no model notes can be had, the expected value is what the extractive
 * summarizer gives for the same input.
 */
#include "SummaryFixture.h"

#include "intelligence/CleanupRules.h"
#include "intelligence/ExtractiveSummarizer.h"

#include <QTest>

using namespace ph::intelligence;
using namespace ph::intelligence::test;
using ph::Json;
using ph::recorder::OrvoSummary;
using Kind = GenerationError::Kind;

namespace {

// Goes into the request as well as into the expected prompts and extractive results, so both sides
// of a comparison use the same duration.
const qint64 kDuration = 1800;

// Member order matters: summarizer is initialised from model and extractive, so both must be
// declared before it. It works on these very objects, which is why a test can go on scripting
// model after construction.
struct Pipeline
{
    ScriptedLanguageModel model;
    LocalExtractiveSummarizer extractive;
    OnDeviceSummarizer summarizer {model, extractive};

    Pipeline()
    {
        // The static cap unless a test measures.
        model.setContextSize(std::nullopt);
    }

    // The empty third field is the map from speaker ids to names; a test that needs names calls
    // the summarizer directly.
    OrvoSummary run(const QList<TranscriptLine> &transcript, const QStringList &knownParties = {})
    {
        return summarizer.summarize(SummaryRequest {transcript, kDuration, {}, knownParties});
    }

    // One label can occur more than once, as with repeated systems runs, so the matches come back
    // as a list in call order. Calling first() on the result requires at least one match.
    QList<ScriptedLanguageModel::Call> callsLabelled(const QString &label) const
    {
        QList<ScriptedLanguageModel::Call> found;
        for (const auto &call : model.calls()) {
            if (call.label == label)
                found.append(call);
        }
        return found;
    }

    // Leaves out the systems calls, so a test can pin the exact sequence of single, map, retry and
    // reduce calls without caring how many systems runs took place.
    QStringList summaryLabels() const
    {
        QStringList labels;
        for (const QString &label : model.labels()) {
            if (!label.startsWith(u"systems"))
                labels.append(label);
        }
        return labels;
    }
};

// Numbers start at 1 to match the summarizer's labels: a count of 3 gives "map 1/3", "map 2/3",
// "map 3/3".
QStringList mapLabels(int count)
{
    QStringList labels;
    for (int i = 1; i <= count; ++i)
        labels.append(QStringLiteral("map %1/%2").arg(i).arg(count));
    return labels;
}

// Three chunks of one 3000-character line each under the static cap.
QList<TranscriptLine> threeChunks()
{
    return longLines(3, 3000);
}

} // namespace

// Each test builds its own Pipeline, so scripted answers and recorded calls do not carry over from
// one test or data row to the next.
class TestSummaryPipeline : public QObject
{
    Q_OBJECT

private slots:
    void singleChunk();
    void threeChunksOneFailing();
    void allChunksFailing();
    void overflowRetry_data();
    void overflowRetry();
    void guardrailSplitsIntoHalves();
    void guardrailOnOneLineGivesNothing();
    void reduceFailingTwiceUsesChunkNotes();
    void longTranscriptKeepsNewestTenChunks();
    void topics_data();
    void topics();
    void systemsRuns_data();
    void systemsRuns();
    void budget_data();
    void budget();
    void measuredCapSizesChunks_data();
    void measuredCapSizesChunks();
    void peopleReconciledWithSpeakerNames();
    void unavailableModelGivesExtractive();
    void logLinesCarryNoTranscript();
};

void TestSummaryPipeline::singleChunk()
{
    Pipeline p;
    const QList<TranscriptLine> transcript {
        line(QStringLiteral("We run Trackly for tickets today."), Speaker::Them, 0),
        line(QStringLiteral("Robin will send the security review."), Speaker::Me, 30),
    };
    // The label "Security Review" is given on purpose: one topic is too few to store, so topics is
    // expected to be unset below.
    p.model.answer(
        QStringLiteral("single"),
        generated(QStringLiteral("Security review for the renewal"),
                  {QStringLiteral("Renewal: security review needed before signing")}, QStringLiteral("Security Review"),
                  {GeneratedAction {QStringLiteral("Send the security review"), QStringLiteral("Robin"),
                                    QStringLiteral("Friday")}},
                  {}, {GeneratedPerson {QStringLiteral("Robin"), QString(), QStringLiteral("ours"), QString()}}));
    // Answers under one label are used up in the order they were queued, one per systems run. Both
    // runs name Quillbase, but the transcript never mentions it, so agreement alone does not get
    // it into the summary. Trackly agrees despite the differing case and keeps its capital letter.
    p.model.answer(QStringLiteral("systems 1/1"),
                   systemsAnswer({QStringLiteral("Trackly"), QStringLiteral("Quillbase")}));
    p.model.answer(QStringLiteral("systems 1/1"),
                   systemsAnswer({QStringLiteral("trackly"), QStringLiteral("Quillbase")}));

    const OrvoSummary summary = p.run(transcript);

    // A transcript that fits one chunk gets no reduce call; the single answer becomes the summary.
    QCOMPARE(p.summaryLabels(), QStringList {QStringLiteral("single")});
    const auto single = p.callsLabelled(QStringLiteral("single")).first();
    QCOMPARE(single.instructions, mapInstructions());
    // The summary call uses permissive guardrails while the systems calls below use the default
    // ones, so the two settings must not be merged.
    QCOMPARE(single.guardrails, Guardrails::PermissiveContentTransformations);
    QCOMPARE(single.maximumResponseTokens, 900);
    QCOMPARE(single.schemaName, QStringLiteral("GeneratedOrvoSummary"));
    // With no speaker name known, the other side is rendered as "Unknown participant" and the user
    // as "You".
    QCOMPARE(single.prompt,
             mapPrompt(kDuration,
                       QStringLiteral("Unknown participant: We run Trackly for tickets today.\n"
                                      "You: Robin will send the security review.")));
    // Two runs that agree are enough; a third is made just when they differ.
    const auto systems = p.callsLabelled(QStringLiteral("systems 1/1"));
    QCOMPARE(systems.size(), 2);
    QCOMPARE(systems.first().guardrails, Guardrails::Default);
    QCOMPARE(systems.first().instructions, systemsInstructions());
    QCOMPARE(systems.first().maximumResponseTokens, 400);

    QCOMPARE(summary.headline, QStringLiteral("Security review for the renewal"));
    QCOMPARE(summary.bullets, QStringList {QStringLiteral("Renewal: security review needed before signing")});
    QCOMPARE(summary.actionItems,
             (QList<OrvoSummary::ActionItem> {
                 {QStringLiteral("Send the security review"), QStringLiteral("Robin"), QStringLiteral("Friday")}}));
    QCOMPARE(summary.source, QStringLiteral("on-device AI"));
    QCOMPARE(summary.topics, std::nullopt);
    QCOMPARE(summary.openLoops, std::nullopt);
    QCOMPARE(summary.systems, QStringList {QStringLiteral("Trackly")});
    QCOMPARE(summary.people->size(), 1);
    QCOMPARE(summary.people->first().side, Side::Ours);
}

void TestSummaryPipeline::threeChunksOneFailing()
{
    Pipeline p;
    // Nothing takes this object as an argument, so it is declared ahead of the run to be in place
    // when the summarizer logs.
    SummaryLog log;
    p.model.answer(QStringLiteral("map 1/3"),
                   generated(QStringLiteral("Part one"), {QStringLiteral("Deal: stage two")}));
    // A refusal is not retried: the expected labels go straight from "map 2/3" to "map 3/3".
    p.model.fail(QStringLiteral("map 2/3"), Kind::Refusal, QStringLiteral("refused"));
    p.model.answer(QStringLiteral("map 3/3"),
                   generated(QStringLiteral("Part three"), {QStringLiteral("Deal: signed")}));
    p.model.answer(QStringLiteral("reduce"),
                   generated(QStringLiteral("The deal was signed"), {QStringLiteral("Deal: signed in March")}));

    const OrvoSummary summary = p.run(threeChunks());

    QCOMPARE(p.summaryLabels(), mapLabels(3) << QStringLiteral("reduce"));
    QVERIFY(log.contains(QStringLiteral("summary[map 2/3]: refusal(refused)")));
    QVERIFY(log.contains(QStringLiteral("summary: 1/3 chunks failed; reducing from the rest")));
    QVERIFY(log.contains(QStringLiteral("summary: PARTIAL because chunksFailed=1/3")));
    QCOMPARE(summary.source, QStringLiteral("on-device AI (partial)"));
    QCOMPARE(summary.headline, QStringLiteral("The deal was signed"));
    const auto reduce = p.callsLabelled(QStringLiteral("reduce")).first();
    QCOMPARE(reduce.instructions, reduceInstructions());
    QCOMPARE(reduce.maximumResponseTokens, 1400);
    // The reduce step sees just the notes of the chunks that succeeded, each as its headline
    // followed by "- " bullets, with a blank line between chunks. The refused chunk leaves no
    // placeholder.
    QCOMPARE(reduce.prompt,
             reducePrompt(kDuration, QStringLiteral("Part one\n- Deal: stage two\n\nPart three\n- Deal: signed")));
}

void TestSummaryPipeline::allChunksFailing()
{
    Pipeline p;
    SummaryLog log;
    const QList<TranscriptLine> transcript = threeChunks();
    // No answer is scripted for the map calls, and each of them is expected to count as failed.
    const OrvoSummary summary = p.run(transcript);

    QCOMPARE(p.summaryLabels(), mapLabels(3));
    QVERIFY(log.contains(QStringLiteral("summary: all 3 chunks failed; falling back to extractive")));
    // With no notes at all there is nothing to reduce, so the result must equal the extractive
    // summary in full, including its source.
    QCOMPARE(summary, LocalExtractiveSummarizer().summarize(transcript, kDuration));
    // summarizeOnDevice reports the failure as std::nullopt; falling back to the extractive
    // summary is left to summarize.
    QCOMPARE(p.summarizer.summarizeOnDevice(SummaryRequest {transcript, kDuration, {}, {}}), std::nullopt);
}

void TestSummaryPipeline::overflowRetry_data()
{
    QTest::addColumn<bool>("retrySucceeds");
    QTest::addColumn<QString>("source");
    QTest::newRow("retry succeeds") << true << QStringLiteral("on-device AI");
    QTest::newRow("retry overflows too") << false << QStringLiteral("on-device AI (partial)");
}

void TestSummaryPipeline::overflowRetry()
{
    QFETCH(bool, retrySucceeds);
    QFETCH(QString, source);
    Pipeline p;
    SummaryLog log;
    // Answers the calls that have no scripted failure. Naming the label in each note keeps the
    // chunks distinct, and the empty systems list ends that collection after one run per chunk.
    p.model.setResponder([](const ScriptedLanguageModel::Call &call) -> ScriptedLanguageModel::Answer {
        if (call.label.startsWith(u"systems"))
            return systemsAnswer({});
        return generated(QStringLiteral("Notes of ") + call.label, {QStringLiteral("Deal: point of ") + call.label});
    });
    p.model.fail(QStringLiteral("map 2/4"), Kind::ContextOverflow);
    // A second overflow gives up on the chunk, so one of four is lost and the summary becomes
    // partial.
    if (!retrySucceeds)
        p.model.fail(QStringLiteral("map 2/4 retry"), Kind::ContextOverflow);

    const OrvoSummary summary = p.run(longLines(4, 3000));

    // The retry comes directly after the failed call, before chunk 3, and has its own label so
    // that it can be scripted separately.
    QCOMPARE(p.summaryLabels(),
             (QStringList {QStringLiteral("map 1/4"), QStringLiteral("map 2/4"), QStringLiteral("map 2/4 retry"),
                           QStringLiteral("map 3/4"), QStringLiteral("map 4/4"), QStringLiteral("reduce")}));
    QVERIFY(log.contains(QStringLiteral("summary[map 2/4]: context overflow at 3000 chars")));
    QVERIFY(log.contains(QStringLiteral("summary[map 2/4]: retrying after output overflow")));
    // The retry sends the same prompt again instead of a shortened one, because the overflow is
    // put down to the output, not to the transcript.
    QCOMPARE(p.callsLabelled(QStringLiteral("map 2/4 retry")).first().prompt,
             p.callsLabelled(QStringLiteral("map 2/4")).first().prompt);
    QCOMPARE(summary.source, source);
    // A successful retry must leave no trace of partiality, so the log line is expected in exactly
    // one of the two rows.
    QCOMPARE(log.contains(QStringLiteral("summary: PARTIAL because chunksFailed=1/4")), !retrySucceeds);
}

// After a guardrail failure the chunk is cut by lines, the smaller half first: five lines give two
// and three. "single.1" fails again and is not split further although it still holds two lines, so
// the split goes one level deep.
void TestSummaryPipeline::guardrailSplitsIntoHalves()
{
    Pipeline p;
    SummaryLog log;
    const QList<TranscriptLine> transcript
        = lines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                 QStringLiteral("five")});
    p.model.fail(QStringLiteral("single"), Kind::Guardrail);
    p.model.fail(QStringLiteral("single.1"), Kind::Guardrail);
    p.model.answer(QStringLiteral("single.2"),
                   generated(QStringLiteral("Second half"), {QStringLiteral("Deal: moved")}));

    const OrvoSummary summary = p.run(transcript, {QStringLiteral("Robin Hale")});

    QCOMPARE(p.summaryLabels(),
             (QStringList {QStringLiteral("single"), QStringLiteral("single.1"), QStringLiteral("single.2")}));
    // The note on known parties has to be repeated in the prompt of each half, since the halves
    // are sent as separate calls.
    const QString note = knownPartiesNote({QStringLiteral("Robin Hale")});
    QCOMPARE(p.callsLabelled(QStringLiteral("single.1")).first().prompt,
             mapPrompt(kDuration, note + QStringLiteral("\n\nYou: one\nYou: two")));
    QCOMPARE(p.callsLabelled(QStringLiteral("single.2")).first().prompt,
             mapPrompt(kDuration, note + QStringLiteral("\n\nYou: three\nYou: four\nYou: five")));
    QVERIFY(log.contains(QStringLiteral("summary[single]: guardrail \u2014 splitting and retrying each half")));
    QCOMPARE(summary.headline, QStringLiteral("Second half"));
    // One half is enough for a model summary, but the lost half makes it partial.
    QCOMPARE(summary.source, QStringLiteral("on-device AI (partial)"));
}

// One line cannot be halved, so there is no "single.1" call. The only chunk is lost and the
// extractive summary takes over.
void TestSummaryPipeline::guardrailOnOneLineGivesNothing()
{
    Pipeline p;
    const QList<TranscriptLine> transcript = lines({QStringLiteral("We agreed to review the budget next week.")});
    p.model.fail(QStringLiteral("single"), Kind::Guardrail);
    const OrvoSummary summary = p.run(transcript);
    QCOMPARE(p.summaryLabels(), QStringList {QStringLiteral("single")});
    QCOMPARE(summary, LocalExtractiveSummarizer().summarize(transcript, kDuration));
}

void TestSummaryPipeline::reduceFailingTwiceUsesChunkNotes()
{
    Pipeline p;
    SummaryLog log;
    // This chunk carries an action and an open loop so that the checks below can show what
    // survives when the summary is put together without a reduce.
    p.model.answer(QStringLiteral("map 1/3"),
                   generated(QStringLiteral("Kickoff"), {QStringLiteral("Deal: scoped")}, QStringLiteral("Scope"),
                             {GeneratedAction {QStringLiteral("send the plan"), QStringLiteral("Robin"),
                                               QStringLiteral("Friday")}},
                             {QStringLiteral("Who signs?")}));
    p.model.answer(QStringLiteral("map 2/3"),
                   generated(QStringLiteral("Pricing"), {QStringLiteral("Price: agreed")}, QStringLiteral("Pricing")));
    p.model.answer(QStringLiteral("map 3/3"), generated(QStringLiteral("Close"), {}, QStringLiteral("Next Steps")));
    // The two failures differ in kind, yet the reduce gets one retry in total and no third
    // attempt.
    p.model.fail(QStringLiteral("reduce"), Kind::DecodingFailure);
    p.model.fail(QStringLiteral("reduce retry"), Kind::Throttled, QStringLiteral("busy"));

    const OrvoSummary summary = p.run(threeChunks());

    QCOMPARE(p.summaryLabels(), mapLabels(3) << QStringLiteral("reduce") << QStringLiteral("reduce retry"));
    QVERIFY(log.contains(QStringLiteral("summary: reduce failed, retrying once")));
    QVERIFY(log.contains(QStringLiteral("summary[reduce retry]: throttled \u2014 busy")));
    QVERIFY(log.contains(QStringLiteral("summary: reduce failed twice; assembling from chunk notes")));
    QCOMPARE(summary.source, QStringLiteral("on-device AI (partial)"));
    // The headline is the first chunk's topic label, "Scope", not its headline "Kickoff".
    QCOMPARE(summary.headline, QStringLiteral("Scope"));
    QCOMPARE(summary.bullets, (QStringList {QStringLiteral("Deal: scoped"), QStringLiteral("Price: agreed")}));
    // Owner and due date are folded into the task text here, so the structured fields are unset. A
    // reader of the summary cannot count on them when it was assembled from chunk notes.
    QCOMPARE(summary.actionItems,
             (QList<OrvoSummary::ActionItem> {
                 {QStringLiteral("Robin: send the plan (due Friday)"), std::nullopt, std::nullopt}}));
    // The open loop "Who signs?" from chunk 1 is not carried over, while the topics are, because
    // they come from the chunk labels and do not depend on the reduce.
    QCOMPARE(summary.openLoops, std::nullopt);
    QCOMPARE(summary.topics->size(), 3);
}

void TestSummaryPipeline::longTranscriptKeepsNewestTenChunks()
{
    Pipeline p;
    SummaryLog log;
    p.model.setResponder([](const ScriptedLanguageModel::Call &call) -> ScriptedLanguageModel::Answer {
        if (call.label.startsWith(u"systems"))
            return systemsAnswer({});
        return generated(QStringLiteral("Notes"), {QStringLiteral("Point: ") + call.label});
    });
    // Each 4000-character line fills a chunk of its own, giving 15 chunks, five more than the
    // limit of ten.
    const QList<TranscriptLine> transcript = longLines(15, 4000);

    const OrvoSummary summary = p.run(transcript);

    QCOMPARE(p.summaryLabels(), mapLabels(10) << QStringLiteral("reduce"));
    QVERIFY(p.callsLabelled(QStringLiteral("map 1/10")).first().prompt.contains(transcript[5].text));
    QVERIFY(p.callsLabelled(QStringLiteral("map 10/10")).first().prompt.contains(transcript[14].text));
    const QStringList logged = log.lines();
    const auto partial = std::find_if(logged.cbegin(), logged.cend(),
                                      [](const QString &l) { return l.startsWith(u"summary: PARTIAL because "); });
    // Must come before the dereference below, as find_if returns the end iterator when no line
    // matches.
    QVERIFY(partial != logged.cend());
    QVERIFY(partial->startsWith(QStringLiteral("summary: PARTIAL because droppedOldestTranscript")));
    QCOMPARE(summary.source, QStringLiteral("on-device AI (partial)"));
}

void TestSummaryPipeline::topics_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("headlines");
    QTest::addColumn<QList<OrvoSummary::Topic>>("topics");
    // The chunks start at 0, 10 and 20. "Pricing Review" and "pricing review." are the same label
    // once case and dot are ignored, so they become one topic from 0 to 10 under the first
    // spelling. A topic found in one chunk starts and ends at the same time, here 20.
    QTest::newRow("case and dot merged") << QStringList {QStringLiteral("Pricing Review"),
                                                         QStringLiteral("pricing review."),
                                                         QStringLiteral("Security Audit")}
                                         << QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                         << QList<OrvoSummary::Topic> {{QStringLiteral("Pricing Review"), 0, 10},
                                                                       {QStringLiteral("Security Audit"), 20, 20}};
    // The empty label at 10 is replaced by that chunk's headline without its dot. The chunks at 0
    // and 30 less ten, labelled "Meeting Summary" and "WRAP-UP", have headlines too but yield no
    // topic, since their labels are generic.
    QTest::newRow("generic skipped, headline stands in")
        << QStringList {QStringLiteral("Meeting Summary"), QString(), QStringLiteral("WRAP-UP"),
                        QStringLiteral("Security Audit")}
        << QStringList {QStringLiteral("A fine headline"), QStringLiteral("Renewal Terms."), QStringLiteral("c"),
                        QStringLiteral("d")}
        << QList<OrvoSummary::Topic> {{QStringLiteral("Renewal Terms"), 10, 10},
                                      {QStringLiteral("Security Audit"), 30, 30}};
    // The first two labels merge and "Discussion" is generic, which leaves one topic. The empty
    // list in this row stands for an unset field.
    QTest::newRow("fewer than two topics are not stored")
        << QStringList {QStringLiteral("Pricing"), QStringLiteral("PRICING"), QStringLiteral("Discussion")}
        << QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << QList<OrvoSummary::Topic>();
}

void TestSummaryPipeline::topics()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, headlines);
    QFETCH(QList<OrvoSummary::Topic>, topics);
    Pipeline p;
    const int count = int(labels.size());
    for (int i = 0; i < count; ++i)
        p.model.answer(QStringLiteral("map %1/%2").arg(i + 1).arg(count),
                       generated(headlines[i], {QStringLiteral("Deal: point %1").arg(i)}, labels[i]));
    // The label of the reduce answer must not show up among the topics, which are built from the
    // chunks.
    p.model.answer(
        QStringLiteral("reduce"),
        generated(QStringLiteral("Merged"), {QStringLiteral("Deal: merged")}, QStringLiteral("Ignored Label")));

    const OrvoSummary summary = p.run(longLines(count, 3000));

    QCOMPARE(summary.topics.value_or(QList<OrvoSummary::Topic>()), topics);
    // The comparison above treats an unset field and an empty list alike, so this check makes sure
    // an empty result is stored as unset.
    QCOMPARE(summary.topics.has_value(), !topics.isEmpty());
}

void TestSummaryPipeline::systemsRuns_data()
{
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<int>("calls");
    // Order and case differ between the runs, yet they agree, so no third call is made. The result
    // keeps the order and spelling of the first run.
    QTest::newRow("agreeing runs") << QList<QStringList> {{QStringLiteral("Trackly"), QStringLiteral("Nimbly")},
                                                          {QStringLiteral("nimbly"), QStringLiteral("TRACKLY")}}
                                   << QStringList {QStringLiteral("Trackly"), QStringLiteral("Nimbly")} << 2;
    // The second run is empty and disagrees with the first, which triggers a third. Each name then
    // has one vote, and two are needed.
    QTest::newRow("no item in two runs") << QList<QStringList> {{QStringLiteral("Trackly")},
                                                                {},
                                                                {QStringLiteral("Quillbase")}}
                                         << QStringList() << 3;
    // Trackly has votes from runs 1 and 2. "Nimbly CRM" in run 3 counts as a vote for "Nimbly"
    // from run 1, which keeps the shorter name, while Quillbase has one vote and falls out. Nimbly
    // is not in this test's transcript either, so checking names against the transcript is not
    // part of collectSystems.
    QTest::newRow("vote of three") << QList<QStringList> {{QStringLiteral("Trackly"), QStringLiteral("Nimbly")},
                                                          {QStringLiteral("Trackly")},
                                                          {QStringLiteral("Nimbly CRM"), QStringLiteral("Quillbase")}}
                                   << QStringList {QStringLiteral("Trackly"), QStringLiteral("Nimbly")} << 3;
    // The second answer is queued but must stay unused: when the first run finds nothing, no
    // further call is spent on the chunk.
    QTest::newRow("empty first run ends the chunk")
        << QList<QStringList> {{}, {QStringLiteral("Trackly")}} << QStringList() << 1;
    // The failure does not end the voting. It casts no votes, so a third run is made and Trackly
    // wins with runs 1 and 3.
    QTest::newRow("a failing second run counts as empty")
        << QList<QStringList> {{QStringLiteral("Trackly")}, {QStringLiteral("!fail")}, {QStringLiteral("Trackly")}}
        << QStringList {QStringLiteral("Trackly")} << 3;
}

void TestSummaryPipeline::systemsRuns()
{
    QFETCH(QList<QStringList>, runs);
    QFETCH(QStringList, systems);
    QFETCH(int, calls);
    Pipeline p;
    for (const QStringList &run : runs) {
        // "!fail" is a marker of this table, turned into a model failure here and not sent as an
        // answer.
        if (run == QStringList {QStringLiteral("!fail")})
            p.model.fail(QStringLiteral("systems 1/1"), Kind::AssetsUnavailable);
        else
            p.model.answer(QStringLiteral("systems 1/1"), systemsAnswer(run));
    }
    const SummaryChunk chunk = renderChunkLines(lines({QStringLiteral("We run Trackly.")}), {});

    QCOMPARE(p.summarizer.collectSystems({chunk}), systems);
    const auto made = p.callsLabelled(QStringLiteral("systems 1/1"));
    QCOMPARE(made.size(), calls);
    // The runs must be repeats of the same question, or their votes could not be compared.
    for (const auto &call : made)
        QCOMPARE(call.prompt, QStringLiteral("Transcript:\n\nYou: We run Trackly."));
}

void TestSummaryPipeline::budget_data()
{
    QTest::addColumn<std::optional<int>>("contextSize");
    QTest::addColumn<int>("sampleLength");
    QTest::addColumn<bool>("countFails");
    QTest::addColumn<std::optional<int>>("cap");
    QTest::addColumn<QString>("logLine");
    // Worked through: 4096 - 600 - 400 - 1100 leaves 1996 tokens. At 4 characters per token that
    // is 7984, and nine tenths of it, rounded down, is the cap of 7185.
    QTest::newRow("worked budget") << std::optional<int>(4096) << 3000 << false << std::optional<int>(7185)
                                   << QStringLiteral("summary: measured budget=1996tok ctx=4096 instr=600 schema=400 "
                                                     "out=1100 ratio=4.00 cap=7185chars");
    // 3100 - 2100 leaves 1000 tokens, or 3600 characters after the nine-tenths margin. The
    // returned cap is raised to 4500, but the log line shows the value before the raise.
    QTest::newRow("small budget raised to the floor")
        << std::optional<int>(3100) << 3000 << false << std::optional<int>(4500)
        << QStringLiteral("summary: measured budget=1000tok ctx=3100 instr=600 schema=400 out=1100 ratio=4.00 "
                          "cap=3600chars");
    // 2300 - 2100 leaves exactly 200 tokens, which already counts as too little. No cap is
    // returned and nothing is logged.
    QTest::newRow("budget of 200 tokens or less")
        << std::optional<int>(2300) << 3000 << false << std::optional<int>() << QString();
    // A sample of 200 characters is too short to measure a ratio from, so the result is unset,
    // again without a log line.
    QTest::newRow("short sample") << std::optional<int>(4096) << 200 << false << std::optional<int>() << QString();
    QTest::newRow("no token counting") << std::optional<int>() << 3000 << false << std::optional<int>() << QString();
    QTest::newRow("count fails") << std::optional<int>(4096) << 3000 << true << std::optional<int>()
                                 << QStringLiteral("summary: token measurement failed, using the static cap \u2014 "
                                                   "assetsUnavailable(not ready)");
}

void TestSummaryPipeline::budget()
{
    QFETCH(std::optional<int>, contextSize);
    QFETCH(int, sampleLength);
    QFETCH(bool, countFails);
    QFETCH(std::optional<int>, cap);
    QFETCH(QString, logLine);
    Pipeline p;
    SummaryLog log;
    p.model.setContextSize(contextSize);
    // These two and the 1100 response tokens passed below are the 2100 tokens subtracted from the
    // context size in the rows.
    p.model.setInstructionTokens(600);
    p.model.setSchemaTokens(400);
    if (countFails)
        p.model.failTokenCounts(GenerationError {Kind::AssetsUnavailable, QStringLiteral("not ready")});

    QCOMPARE(p.summarizer.measureCharacterBudget(mapInstructions(), 1100, longLines(1, sampleLength), {}), cap);
    // Compares the whole log, so a row with an empty logLine also proves that nothing was written.
    QCOMPARE(log.lines(), logLine.isEmpty() ? QStringList() : QStringList {logLine});
    // The first failed count ends the measurement; no other count is tried.
    if (countFails)
        QCOMPARE(p.model.tokenCountCalls(), 1);
}

void TestSummaryPipeline::measuredCapSizesChunks_data()
{
    QTest::addColumn<std::optional<int>>("contextSize");
    QTest::addColumn<QStringList>("labels");
    // Two lines of 3000 characters fit together under the measured cap, but not under the static
    // one, which splits them and so adds a reduce call.
    QTest::newRow("large context: one chunk") << std::optional<int>(8192) << QStringList {QStringLiteral("single")};
    QTest::newRow("static cap: two chunks") << std::optional<int>() << (mapLabels(2) << QStringLiteral("reduce"));
}

void TestSummaryPipeline::measuredCapSizesChunks()
{
    QFETCH(std::optional<int>, contextSize);
    QFETCH(QStringList, labels);
    Pipeline p;
    // Replaces the unset size from the Pipeline constructor, so the first row really measures.
    p.model.setContextSize(contextSize);
    p.model.setResponder([](const ScriptedLanguageModel::Call &call) -> ScriptedLanguageModel::Answer {
        if (call.label.startsWith(u"systems"))
            return systemsAnswer({});
        return generated(QStringLiteral("Notes"), {QStringLiteral("Point: ") + call.label});
    });
    p.run(longLines(2, 3000));
    QCOMPARE(p.summaryLabels(), labels);
}

void TestSummaryPipeline::peopleReconciledWithSpeakerNames()
{
    Pipeline p;
    const QList<GeneratedPerson> people {
        {QStringLiteral("Robin Hale"), QString(), QStringLiteral("customer"), QString()},
        {QStringLiteral("Lee"), QString(), QStringLiteral("theirs"), QString()},
        {QStringLiteral("Speaker 2"), QString(), QStringLiteral("theirs"), QString()},
    };
    // Queued twice because the test summarizes twice, and each run uses up one answer.
    for (int run = 0; run < 2; ++run)
        p.model.answer(QStringLiteral("single"), generated(QStringLiteral("Call"), {}, {}, {}, {}, people));
    const QList<TranscriptLine> transcript {
        line(QStringLiteral("Hello there"), Speaker::Them, 0, QStringLiteral("S1"))};

    const OrvoSummary named = p.summarizer.summarize(
        SummaryRequest {transcript, 60, {{QStringLiteral("S1"), QStringLiteral("Robin Hale")}}, {}});
    QCOMPARE(p.callsLabelled(QStringLiteral("single")).first().prompt,
             mapPrompt(60, QStringLiteral("Robin Hale: Hello there")));
    // With names known, Lee is not among the speakers, so the model's "theirs" is not taken over
    // and the side becomes Unknown. "customer" is read as Theirs, the placeholder "Speaker 2" is
    // removed, and empty strings become unset fields.
    QCOMPARE(named.people,
             (QList<Person> {{QStringLiteral("Robin Hale"), std::nullopt, Side::Theirs, std::nullopt},
                             {QStringLiteral("Lee"), std::nullopt, Side::Unknown, std::nullopt}}));

    // Without speaker names there is nothing to check Lee against, so the model's side stands.
    // "Speaker 2" is still removed.
    const OrvoSummary unnamed = p.summarizer.summarize(SummaryRequest {transcript, 60, {}, {}});
    QCOMPARE(unnamed.people,
             (QList<Person> {{QStringLiteral("Robin Hale"), std::nullopt, Side::Theirs, std::nullopt},
                             {QStringLiteral("Lee"), std::nullopt, Side::Theirs, std::nullopt}}));
}

void TestSummaryPipeline::unavailableModelGivesExtractive()
{
    Pipeline p;
    p.model.setAvailability(ModelAvailability::notAvailable(ModelAvailability::Reason::Other));
    const QList<TranscriptLine> transcript = lines({QStringLiteral("We agreed to review the budget next week.")});
    QCOMPARE(p.run(transcript), LocalExtractiveSummarizer().summarize(transcript, kDuration));
    QCOMPARE(p.run({}), LocalExtractiveSummarizer().summarize({}, kDuration));
    // Covers both runs above: availability is checked before any call, also for an empty
    // transcript.
    QVERIFY(p.model.calls().isEmpty());
    QCOMPARE(p.summarizer.availabilityText(),
             QStringLiteral("On-device AI summaries are not available on this computer. Summaries are built from the "
                            "transcript."));
    p.model.setAvailability(ModelAvailability::ready());
    // No text means there is nothing to tell the user, so a ready model gives an unset value
    // instead of an empty string.
    QCOMPARE(p.summarizer.availabilityText(), std::nullopt);
}

void TestSummaryPipeline::logLinesCarryNoTranscript()
{
    Pipeline p;
    SummaryLog log;
    // A set context size brings token measurement into play, and the failures below add guardrail,
    // overflow and decoding errors, so several kinds of log line are put to the test.
    p.model.setContextSize(4096);
    p.model.fail(QStringLiteral("map 1/3"), Kind::Guardrail);
    p.model.fail(QStringLiteral("map 2/3"), Kind::ContextOverflow);
    p.model.answer(QStringLiteral("map 3/3"), generated(QStringLiteral("Notes"), {QStringLiteral("Deal: one")}));
    p.model.fail(QStringLiteral("systems 1/3"), Kind::DecodingFailure);
    QList<TranscriptLine> transcript;
    // Each line holds a numbered marker and a long run of z, so an excerpt cut from the middle of
    // a line is caught as well as one from its start.
    for (int i = 0; i < 60; ++i)
        transcript.append(line(QStringLiteral("secretword%1 ").arg(i) + QString(200, u'z'), Speaker::Them, i));
    p.run(transcript);

    // Without this check an empty log would let the loop below pass without testing anything.
    QVERIFY(!log.lines().isEmpty());
    for (const QString &logged : log.lines()) {
        QVERIFY2(!logged.contains(u"secretword") && !logged.contains(u"zzzz"), qPrintable(logged));
    }
}

QTEST_GUILESS_MAIN(TestSummaryPipeline)
#include "tst_summarypipeline.moc"
