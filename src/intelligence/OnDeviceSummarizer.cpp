/*
 * Writes a meeting summary with the language model and hands over to the fallback summarizer when
 * that gives nothing. The transcript is cut into chunks by a measured or static character cap; a
 * single chunk is assembled directly, while several become notes that a second generation merges.
 * People, topics and systems are gathered from the chunks before that merge, so they survive its
 * failure. Losses along the way are counted and passed on as an incomplete summary instead of
 * stopping the run. Each generation opens its own session, so nothing carries over from one to the
 * next except what the prompt holds.
 */
#include "intelligence/OnDeviceSummarizer.h"

#include "intelligence/CleanupRules.h"

#include <algorithm>

namespace ph::intelligence {

Q_LOGGING_CATEGORY(lcSummary, "com.Tarnwick.Mirel.intelligence.OrvoSummary", QtInfoMsg)

using recorder::OrvoSummary;
using recorder::TranscriptLine;

namespace {

// Only the start of the transcript is measured, so the token count stays cheap for a long meeting.
constexpr int kBudgetSampleLines = 120;
// A sample of this many characters or fewer is not measured, and the static cap applies.
constexpr int kBudgetSampleFloor = 200;
constexpr int kMinimumTopics = 2;

QString unavailableSentence()
{
    return QStringLiteral(
        "On-device AI summaries are not available on this computer. Summaries are built from the transcript.");
}

void logError(const QString &line)
{
    qCWarning(lcSummary).noquote() << line;
}

QString labelled(const QString &label, const QString &rest)
{
    return QStringLiteral("summary[") + label + QStringLiteral("]: ") + rest;
}

// One topic would only span the meeting without dividing it, so a list of fewer than two is stored
// as none.
std::optional<QList<OrvoSummary::Topic>> storedTopics(const QList<OrvoSummary::Topic> &topics)
{
    if (topics.size() < kMinimumTopics)
        return std::nullopt;
    return topics;
}

// A time before the start gives 0 instead of a negative offset; 1500 ms after it gives 1.5.
double secondsAfter(const QDateTime &from, const QDateTime &to)
{
    return std::max(0.0, double(from.msecsTo(to)) / 1000.0);
}

} // namespace

std::optional<QString> availabilityText(const ModelAvailability &availability)
{
    if (availability.available())
        return std::nullopt;
    using Reason = ModelAvailability::Reason;
    // Dereferencing relies on an availability that is not available() carrying a reason. There is
    // no default label, so that a compiler can warn about a reason added without a sentence.
    switch (*availability.unavailable) {
    case Reason::NotChecked: return QStringLiteral("Looking for a local model server on this computer.");
    case Reason::NoServer:
        return QStringLiteral("No local model server answers on this computer. Start llama-server or Ollama with a "
                              "model for AI summaries; until then summaries are built from the transcript.");
    case Reason::NotLocal:
        return QStringLiteral("The model server address is not on this computer, so it is not used: only "
                              "localhost, 127.0.0.1 and ::1 addresses are. Summaries are built from the transcript.");
    case Reason::NoModel:
        return QStringLiteral("The local model server has no model loaded. Summaries are built from the transcript.");
    case Reason::ModelNotReady:
        return QStringLiteral("The local model server is still loading its model. Summaries are built from the "
                              "transcript until it is ready.");
    case Reason::ServerError:
        return QStringLiteral("The local model server did not answer as a model server does. Summaries are built "
                              "from the transcript.");
    case Reason::Other: break;
    }
    return unavailableSentence();
}

// Both are kept as references, so the model and the fallback must outlive this object.
OnDeviceSummarizer::OnDeviceSummarizer(LanguageModel &model, OrvoSummaryProvider &fallback)
    : m_model(model)
    , m_fallback(fallback)
{ }

std::optional<QString> OnDeviceSummarizer::availabilityText() const
{
    return intelligence::availabilityText(m_model.availability());
}

OrvoSummary OnDeviceSummarizer::summarize(const QList<TranscriptLine> &lines, qint64 durationSeconds)
{
    return summarize(SummaryRequest {lines, durationSeconds, {}, {}});
}

OrvoSummary OnDeviceSummarizer::summarize(const SummaryRequest &request)
{
    // The empty check also protects the pipeline, which reads the first line's time.
    if (request.lines.isEmpty() || !m_model.availability().available())
        return m_fallback.summarize(request.lines, request.durationSeconds);
    std::optional<OrvoSummary> summary = summarizeOnDevice(request);
    if (!summary)
        return m_fallback.summarize(request.lines, request.durationSeconds);
    QSet<QString> farEndNames;
    // Lower-cased here because the set is looked up by exact text; the ids of the speakers play no
    // part.
    for (const QString &name : request.speakerNames)
        farEndNames.insert(name.toLower());
    // Absent people are passed as an empty list, so on the model path the field is set even when
    // no one was found. The fallback's summary does not go through this step.
    summary->people = reconcilePeople(summary->people.value_or(QList<OrvoSummary::Person>()), farEndNames);
    return *summary;
}

std::optional<OrvoSummary> OnDeviceSummarizer::summarizeOnDevice(const SummaryRequest &request)
{
    const QList<TranscriptLine> &lines = request.lines;
    const qint64 duration = request.durationSeconds;
    // The cap is measured with the map instructions and the rendered speaker names, since both
    // take room in the context. Any failed or impossible measurement ends in the static cap, so
    // sizing alone never stops a summary.
    const int cap = measureCharacterBudget(mapInstructions(), kMapReservedTokens, lines, request.speakerNames)
                        .value_or(kStaticCharacterCap);
    const Chunking chunking = makeChunks(lines, cap, kMaxChunks, request.speakerNames);
    const QList<SummaryChunk> &chunks = chunking.chunks;
    if (chunks.isEmpty())
        return std::nullopt;
    const QString note = knownPartiesNote(request.knownParties);

    if (chunks.size() == 1) {
        // One chunk needs no merge step: its own result is the summary. It can still hold several
        // results, when a guardrail refusal split the text, and these are joined below.
        const Recovered single = generateWithRecovery(chunks.first().text, duration, QStringLiteral("single"), 0, note);
        if (!single.results)
            return std::nullopt;
        const std::optional<GeneratedOrvoSummary> merged = mergeResults(*single.results);
        if (!merged)
            return std::nullopt;
        const QList<OrvoSummary::Person> people = cleanPeople(convertPeople(merged->people));
        const QStringList systems = collectSystems(chunks);
        // Complete only if no part of the chunk was lost and no old transcript was dropped. No
        // topics are passed, as one chunk could give at most one.
        return assembleSummary(*merged, lines, duration, single.complete && !chunking.droppedOldest, std::nullopt,
                               people, systems);
    }

    // Topic offsets count from the first transcript line, not from the start of the recording.
    const QDateTime meetingStart = lines.first().at;
    QStringList notes;
    QList<GeneratedPerson> collectedPeople;
    QList<OrvoSummary::Topic> topics;
    int failed = 0;
    bool lostWithinChunk = false;
    const int total = int(chunks.size());
    for (int i = 0; i < total; ++i) {
        const SummaryChunk &chunk = chunks[i];
        const QString label = QStringLiteral("map %1/%2").arg(i + 1).arg(total);
        const Recovered recovered = generateWithRecovery(chunk.text, duration, label, 0, note);
        const std::optional<GeneratedOrvoSummary> merged
            = recovered.results ? mergeResults(*recovered.results) : std::nullopt;
        // A failed chunk leaves no notes, people or topic, but the loop goes on. The count later
        // marks the summary as partial.
        if (!merged) {
            ++failed;
            continue;
        }
        notes.append(renderChunkNotes(*merged));
        collectedPeople.append(merged->people);
        if (!recovered.complete)
            lostWithinChunk = true;

        // The headline stands in when the label is blank after cleaning. A title that is still
        // empty or generic gives no topic, though the chunk's notes and people are already kept.
        QString source = cleanModelText(merged->topicLabel);
        if (source.isEmpty())
            source = cleanModelText(merged->headline);
        const QString title = trimTopicLabel(source);
        if (title.isEmpty() || isGenericTopicLabel(title))
            continue;
        const double end = secondsAfter(meetingStart, chunk.end);
        // Neighbouring chunks on the same subject become one topic: "Pricing" from 0 to 600 and
        // "pricing" from 600 to 1200 give "Pricing" from 0 to 1200. Only the last topic is
        // compared, so a subject that returns after another one starts a new topic. A chunk
        // skipped in between does not break the run, and its time is covered by the extended
        // topic.
        if (!topics.isEmpty() && topics.last().title.compare(title, Qt::CaseInsensitive) == 0)
            topics.last().endOffset = end;
        else
            topics.append(OrvoSummary::Topic {title, secondsAfter(meetingStart, chunk.start), end});
    }

    if (notes.isEmpty()) {
        logError(QStringLiteral("summary: all %1 chunks failed; falling back to extractive").arg(total));
        return std::nullopt;
    }
    if (failed > 0)
        logError(QStringLiteral("summary: %1/%2 chunks failed; reducing from the rest").arg(failed).arg(total));

    // Cleaned once over all chunks together, so that mentions of a person from different chunks
    // are seen side by side.
    const QList<OrvoSummary::Person> people = cleanPeople(convertPeople(collectedPeople));
    const QStringList systems = collectSystems(chunks);

    // Measured anew because the reduce instructions and the larger answer reserve leave a
    // different amount of room for text. The sample is still the transcript, here without speaker
    // names.
    const int reduceCap
        = measureCharacterBudget(reduceInstructions(), kReduceReservedTokens, lines, {}).value_or(kStaticCharacterCap);
    const ReduceNotes reduceNotes = notesForReduce(notes, reduceCap);

    GenOutcome reduced = generate(reduceNotes.text, duration, QStringLiteral("reduce"), Mode::Reduce);
    // Any kind of failure gets this one retry, with the same notes. It is separate from the
    // recovery of the map step, which reduce does not use.
    if (reduced.kind != GenOutcome::Kind::Ok) {
        logError(QStringLiteral("summary: reduce failed, retrying once"));
        reduced = generate(reduceNotes.text, duration, QStringLiteral("reduce retry"), Mode::Reduce);
    }
    if (reduced.kind != GenOutcome::Kind::Ok) {
        logError(QStringLiteral("summary: reduce failed twice; assembling from chunk notes"));
        return assembleFromChunkNotes(notes, lines, duration, storedTopics(topics), people, systems);
    }

    // The list decides completeness: one entry is enough to make the summary partial. With 1 of 4
    // chunks failed, the log reads chunksFailed=1/4 and the summary is assembled from the other
    // three.
    QStringList reasons;
    if (chunking.droppedOldest)
        reasons.append(QStringLiteral("droppedOldestTranscript"));
    if (failed >= 1)
        reasons.append(QStringLiteral("chunksFailed=%1/%2").arg(failed).arg(total));
    if (lostWithinChunk)
        reasons.append(QStringLiteral("lostWithinChunk"));
    if (reduceNotes.trimmed)
        reasons.append(QStringLiteral("notesTrimmedAtReduce"));
    if (!reasons.isEmpty())
        logError(QStringLiteral("summary: PARTIAL because ") + reasons.join(QStringLiteral(", ")));

    // The merge's own people and topic label are not used: both come from the
    // chunks.
    return assembleSummary(reduced.summary, lines, duration, reasons.isEmpty(), storedTopics(topics), people, systems);
}

// Makes one attempt and turns the model's error into an outcome without retrying. Overflow and
// Guardrail are kept apart because generateWithRecovery answers each differently; the other errors
// are logged and become Other.
OnDeviceSummarizer::GenOutcome OnDeviceSummarizer::generate(const QString &text, qint64 durationSeconds,
                                                            const QString &label, Mode mode)
{
    const bool map = mode == Mode::Map;
    auto session = m_model.openSession(Guardrails::PermissiveContentTransformations,
                                       map ? mapInstructions() : reduceInstructions());
    const QString prompt = map ? mapPrompt(durationSeconds, text) : reducePrompt(durationSeconds, text);
    const auto answer
        = session->respond(prompt, summarySchema(), map ? kMapResponseTokens : kReduceResponseTokens, label);
    if (answer)
        return GenOutcome {GenOutcome::Kind::Ok, GeneratedOrvoSummary::fromJson(*answer)};

    const GenerationError &error = answer.error();
    using K = GenerationError::Kind;
    switch (error.kind) {
    case K::ContextOverflow:
        logError(labelled(label, QStringLiteral("context overflow at %1 chars").arg(graphemeLength(text))));
        return GenOutcome {GenOutcome::Kind::Overflow, {}};
    case K::Guardrail:
        logError(labelled(label, QStringLiteral("guardrail violation on %1 chars").arg(graphemeLength(text))));
        return GenOutcome {GenOutcome::Kind::Guardrail, {}};
    case K::Throttled:
    // Throttling is not waited out: in the map step it counts as a plain failure of the chunk, and
    // only reduce tries again.
    case K::Concurrent: logError(labelled(label, QStringLiteral("throttled \u2014 ") + error.description)); break;
    case K::AssetsUnavailable:
    case K::UnsupportedGuide:
    case K::UnsupportedLanguage:
    case K::DecodingFailure:
    case K::Refusal: logError(labelled(label, error.spelledOut())); break;
    case K::Other:
        logError(labelled(label, QStringLiteral("unknown generation error \u2014 ") + error.description));
        break;
    }
    return GenOutcome {GenOutcome::Kind::Other, {}};
}

// Recovery goes one level deep. Depth 0 may retry or split, and the calls it makes run at depth 1,
// where a failure is final; so a chunk costs at most three generations, the whole and its two
// halves.
OnDeviceSummarizer::Recovered OnDeviceSummarizer::generateWithRecovery(const QString &text, qint64 durationSeconds,
                                                                       const QString &label, int depth,
                                                                       const QString &note)
{
    // The note is added to each attempt here and not stored in the text, so both halves of a split
    // carry it and the split never cuts through it.
    const QString sent = note.isEmpty() ? text : note + QStringLiteral("\n\n") + text;
    const GenOutcome outcome = generate(sent, durationSeconds, label, Mode::Map);
    if (outcome.kind == GenOutcome::Kind::Ok)
        return Recovered {QList<GeneratedOrvoSummary> {outcome.summary}, true};
    if (depth > 0)
        return {};
    if (outcome.kind == GenOutcome::Kind::Overflow) {
        logError(labelled(label, QStringLiteral("retrying after output overflow")));
        // The same text is sent again, under a label such as "map 2/5 retry" that tells the
        // attempts apart in the log.
        return generateWithRecovery(text, durationSeconds, label + QStringLiteral(" retry"), 1, note);
    }
    if (outcome.kind == GenOutcome::Kind::Guardrail) {
        const QStringList halves = splitInHalves(text);
        // A text of one line cannot be divided, and sending it again whole would only repeat the
        // refusal.
        if (halves.size() < 2)
            return {};
        logError(labelled(label, QStringLiteral("guardrail \u2014 splitting and retrying each half")));
        QList<GeneratedOrvoSummary> results;
        bool complete = true;
        for (int half = 0; half < 2; ++half) {
            const Recovered part = generateWithRecovery(halves[half], durationSeconds,
                                                        label + QStringLiteral(".%1").arg(half + 1), 1, note);
            if (part.results)
                results.append(*part.results);
            // If the first half succeeds and the second fails, the first half's result is kept but
            // marked incomplete, which ends as lostWithinChunk in a summary of several chunks.
            complete = complete && part.results && part.complete;
        }
        if (results.isEmpty())
            return {};
        return Recovered {results, complete};
    }
    return {};
}

// A failed generation and an answer without systems both return an empty list, so the caller
// cannot tell them apart. Unlike the map and reduce sessions, this one runs with the default
// guardrails.
QStringList OnDeviceSummarizer::systemsFor(const QString &chunkText, const QString &label)
{
    auto session = m_model.openSession(Guardrails::Default, systemsInstructions());
    const auto answer = session->respond(systemsPrompt(chunkText), systemsSchema(), kSystemsResponseTokens, label);
    if (!answer) {
        logError(QStringLiteral("summary: systems pass failed \u2014 ") + answer.error().spelledOut());
        return {};
    }
    QStringList systems;
    for (const Json &name : answer->at("systems"))
        systems.append(QString::fromStdString(name.get<std::string>()));
    return systems;
}

// Repeats the same question because a single run may name a system that the next one does not.
// Failures only shorten the list and do not make the summary partial.
QStringList OnDeviceSummarizer::collectSystems(const QList<SummaryChunk> &chunks)
{
    QStringList collected;
    const int total = int(chunks.size());
    for (int i = 0; i < total; ++i) {
        const QString label = QStringLiteral("systems %1/%2").arg(i + 1).arg(total);
        const QStringList first = systemsFor(chunks[i].text, label);
        // An empty first run settles the chunk with one call.
        if (first.isEmpty())
            continue;
        const QStringList second = systemsFor(chunks[i].text, label);
        const QStringList agreed = keepOverlapping(first, second);
        // Equal sizes mean that neither run named anything the other lacked, and the third call is
        // saved. Runs of 3 and 4 names can never pass, as the agreed list cannot have both sizes.
        if (agreed.size() == first.size() && agreed.size() == second.size()) {
            collected.append(agreed);
            continue;
        }
        const QStringList third = systemsFor(chunks[i].text, label);
        collected.append(recurringAcross({first, second, third}, 2));
    }
    return collected;
}

// Gathers the context size and the token counts of the instructions, the schema and a transcript
// sample, from which characterCap derives how many characters fit. None means that the caller
// should use its static cap.
std::optional<int> OnDeviceSummarizer::measureCharacterBudget(const QString &instructions, int reservedOutputTokens,
                                                              const QList<TranscriptLine> &lines,
                                                              const SpeakerNames &speakerNames)
{
    const std::optional<int> contextSize = m_model.contextSize();
    if (!contextSize)
        return std::nullopt;
    // Shared by the three counts below; each one is needed for the cap, so the first failure ends
    // the measurement.
    const auto countFailed = [](const GenerationError &error) {
        logError(QStringLiteral("summary: token measurement failed, using the static cap \u2014 ")
                 + error.spelledOut());
        return std::nullopt;
    };
    BudgetFigures figures;
    figures.contextSize = *contextSize;
    figures.reservedOutputTokens = reservedOutputTokens;
    const auto instructionTokens = m_model.instructionTokens(instructions);
    if (!instructionTokens)
        return countFailed(instructionTokens.error());
    figures.instructionTokens = *instructionTokens;
    const auto schemaTokens = m_model.schemaTokens(summarySchema());
    if (!schemaTokens)
        return countFailed(schemaTokens.error());
    figures.schemaTokens = *schemaTokens;

    QStringList sample;
    // Rendered through renderLine with the speaker names, because the ratio of characters to
    // tokens should come from text like that which is sent.
    for (qsizetype i = 0; i < std::min<qsizetype>(kBudgetSampleLines, lines.size()); ++i)
        sample.append(renderLine(lines[i], speakerNames));
    const QString sampleText = sample.join(u'\n');
    figures.sampleCharacters = graphemeLength(sampleText);
    // Too short a sample says little about the ratio; exactly 200 characters is still too short.
    if (figures.sampleCharacters <= kBudgetSampleFloor)
        return std::nullopt;
    const auto sampleTokens = m_model.promptTokens(sampleText);
    if (!sampleTokens)
        return countFailed(sampleTokens.error());
    figures.sampleTokens = *sampleTokens;

    const std::optional<int> cap = characterCap(figures);
    if (cap)
        qCInfo(lcSummary).noquote() << QStringLiteral("summary: measured ") + describeBudget(figures);
    return cap;
}

// Cuts between lines, so no spoken line is torn apart. Five lines give pieces of 2 and 3, and
// joining the pieces with a line break restores the text.
QStringList splitInHalves(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    if (lines.size() < 2)
        return {text};
    const qsizetype half = lines.size() / 2;
    return {lines.mid(0, half).join(u'\n'), lines.mid(half).join(u'\n')};
}

// "Pricing..." becomes "Pricing", and a label of dots alone becomes empty, which
// isGenericTopicLabel then rejects. The second trim removes a space that stood before the dots.
QString trimTopicLabel(const QString &label)
{
    QString trimmed = label.trimmed();
    while (trimmed.endsWith(u'.'))
        trimmed.chop(1);
    return trimmed.trimmed();
}

// Matches the whole label, not a part of it: "Team Meeting" is generic, "Team meeting on pricing"
// is not.
bool isGenericTopicLabel(const QString &label)
{
    static const QSet<QString> generic {
        QStringLiteral("meeting"),
        QStringLiteral("meeting summary"),
        QStringLiteral("summary"),
        QStringLiteral("discussion"),
        QStringLiteral("team meeting"),
        QStringLiteral("general discussion"),
        QStringLiteral("conversation"),
        QStringLiteral("call"),
        QStringLiteral("team discussion"),
        QStringLiteral("overview"),
        QStringLiteral("meeting notes"),
        QStringLiteral("notes"),
        QStringLiteral("introduction"),
        QStringLiteral("wrap-up"),
        QStringLiteral("misc"),
        QStringLiteral("other"),
    };
    const QString key = label.trimmed().toLower();
    return key.isEmpty() || generic.contains(key);
}

// Joins the results of one chunk, usually one, or two after a split. Lists are appended in order
// without removing duplicates, and whatever is not a list below stays as the first result had it.
std::optional<GeneratedOrvoSummary> mergeResults(const QList<GeneratedOrvoSummary> &results)
{
    if (results.isEmpty())
        return std::nullopt;
    GeneratedOrvoSummary merged = results.first();
    for (qsizetype i = 1; i < results.size(); ++i) {
        merged.keyPoints.append(results[i].keyPoints);
        merged.actionItems.append(results[i].actionItems);
        merged.openLoops.append(results[i].openLoops);
        merged.people.append(results[i].people);
    }
    return merged;
}

} // namespace ph::intelligence
