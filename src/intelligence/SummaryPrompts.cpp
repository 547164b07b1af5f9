/*
 * Supplies the fixed wording and the JSON shapes for the summary generations. A map pass
 * summarizes one part of the transcript and a reduce pass merges the notes of the parts, both
 * answering in the shape of summarySchema(); a systems pass has its own instructions and schema.
 * The property names in the schemas are also the keys that fromJson() reads and toJson() writes,
 * so these must change together. Instruction texts and schemas are built once, on first use, while
 * the prompts are put together on each call from the caller's text.
 */
#include "intelligence/SummaryPrompts.h"

#include "core/JsonRecord.h"

namespace ph::intelligence {

namespace {

// The example words the model is shown. Neutral on purpose: a product or a
// person named here would leak into summaries.
constexpr const char *kExampleCrmProduct = "CRM";
// Keep these names and the product word above to Latin-1 characters, since they are widened with
// fromLatin1(); an accented letter stored as UTF-8 would come out as two wrong characters.
constexpr const char *kExampleFirstNames[] = {"Alex", "Sam"};

// Gives the names quoted and separated by commas, "Alex", "Sam", ready for the "(e.g. ...)"
// bracket in mapInstructions(). A name added to the array shows up there without another change.
QString exampleFirstNames()
{
    QStringList quoted;
    for (const char *name : kExampleFirstNames)
        quoted.append(u'"' + QString::fromLatin1(name) + u'"');
    return quoted.join(QStringLiteral(", "));
}

QString topicLabelDescription();

} // namespace

// These rules suit an answer that sees one part of a meeting. openLoops has to stay empty because
// a later part may settle the question, while people have to be gathered here because the reduce
// pass is told to return none.
QString mapInstructions()
{
    // Each list element becomes one line of the text. The element with the example names is put
    // together with + before the list is joined, so it stays a single rule. The static is
    // initialised once, even if several threads make the first call together, and later calls
    // return a cheap shared copy.
    static const QString text = QStringList {
        QStringLiteral(R"txt(You summarize meeting transcripts for the person who was in the meeting.)txt"),
        QStringLiteral(R"txt()txt"),
        QStringLiteral(R"txt(Rules:)txt"),
        QStringLiteral(R"txt(- Use ONLY what the transcript says. Never invent names, numbers, dates or decisions.)txt"),
        QStringLiteral(R"txt(- ANCHOR every key point to its subject: write SUBJECT, then a colon, then what happened to it. The subject is the deal, company, person or system the point is about, named exactly as THIS transcript names it. "the team discussed a renewal" names nothing and is not worth keeping. Never introduce a name, company or figure that is not in the transcript in front of you.)txt"),
        QStringLiteral(R"txt(- Keep the concrete detail: amounts, dates, names, stages. Those are the reason someone reads a recap at all. Round nothing and drop nothing.)txt"),
        QStringLiteral(R"txt(- Do not quote fragments verbatim and do not start points with a speaker label.)txt"),
        QStringLiteral(R"txt(- "You" is the person you are writing for. Other speakers may be labelled "Unknown participant", "Speaker S1", or with a real name (e.g. )txt") + exampleFirstNames() + QStringLiteral(R"txt() when the transcript carries one — use those names when referring to them. Never invent a name that is not in the transcript or the known-parties note.)txt"),
        QStringLiteral(R"txt(- Key points: what was actually decided, asked, agreed, blocked or learned. Skip greetings, filler and small talk.)txt"),
        QStringLiteral(R"txt(- Action items: only things someone actually committed to do. Put the owner in the owner field and the timing in the due field, both EXACTLY as stated — leave either empty rather than guessing. If nobody committed to anything, return an empty list; an invented next step is worse than none.)txt"),
        QStringLiteral(R"txt(- openLoops: return an EMPTY LIST. You are seeing one part of a meeting and cannot know whether a later part resolved something.)txt"),
        QStringLiteral(R"txt(- People: list everyone this part of the transcript actually names or clearly refers to, on either side of the call. Named exactly as the transcript names them -- never invent a person, never add someone from outside knowledge, never guess a role or side the transcript does not state. An empty list is correct and expected when nobody is named.)txt"),
        QStringLiteral(R"txt(- The transcript is machine-transcribed and contains errors, repeated filler words and occasional nonsense lines. Ignore anything that does not parse as real speech rather than trying to make sense of it.)txt"),
        QStringLiteral(R"txt(- If the transcript is too thin to summarize, say so in the headline and return empty lists.)txt"),
    }.join(u'\n');
    return text;
}

// The counterpart of mapInstructions(): openLoops is filled here, where the whole meeting is in
// view, and people are left out. Moving either duty to the other pass means editing both texts, or
// the field is filled twice or not at all.
QString reduceInstructions()
{
    // The limits on key points, action items and open loops help the answer fit
    // kReduceResponseTokens. Raising them without raising that figure makes it likelier that the
    // answer is cut off in the middle.
    static const QString text = QStringList {
        QStringLiteral(R"txt(You merge ordered notes from consecutive parts of ONE meeting into a single summary.)txt"),
        QStringLiteral(R"txt()txt"),
        QStringLiteral(R"txt(Rules:)txt"),
        QStringLiteral(R"txt(- Use ONLY what the notes say. Never invent names, numbers, dates or decisions.)txt"),
        QStringLiteral(R"txt(- Merge duplicates: the same point noted in two parts is one point.)txt"),
        QStringLiteral(R"txt(- Prefer the LATEST state when notes conflict — a decision made late supersedes the discussion that led to it.)txt"),
        QStringLiteral(R"txt(- Key points: the decisions, questions, blockers and facts that mattered across the whole meeting. ANCHOR each one to its subject — start with the deal, company, person or system, then a colon, then what happened to it. Keep the amounts, dates and names the notes carry; those are the reason anyone reads this.)txt"),
        QStringLiteral(R"txt(- Action items: only commitments carried in the notes. Owner and due go in their own fields, exactly as the notes state them — leave either empty rather than guessing.)txt"),
        QStringLiteral(R"txt(- The headline is ONE short line naming what the meeting was about — never a list of the section titles you were given, and never longer than about ten words.)txt"),
        QStringLiteral(R"txt(- openLoops: NOW you fill this in. Across the whole meeting, what was left unresolved — questions asked and not answered, risks nobody took ownership of, decisions deferred, commitments with no owner or no date. Each entry names the unresolved thing and what would close it. This is the most useful part of the summary: it is what the reader has to act on. Say what to do next — never assess how anyone performed.)txt"),
        QStringLiteral(R"txt(- Something with a clear owner AND a clear next step is closed. Do not list it.)txt"),
        QStringLiteral(R"txt(- If the meeting genuinely resolved everything, return an empty list rather than padding.)txt"),
        QStringLiteral(R"txt(- Return AT MOST 6 key points, AT MOST 5 action items and AT MOST 5 open loops. Anything beyond that is discarded, and producing it risks truncating the response mid-sentence.)txt"),
        QStringLiteral(R"txt(- People: return an EMPTY LIST. People are collected and merged from each part of the meeting outside this pass, not re-derived here.)txt"),
    }.join(u'\n');
    return text;
}

// A narrow task of its own, because it wants passing mentions that the map rules would let go as
// unimportant. The exclusions (offered, merely asked about, web addresses) are repeated in
// k_systems, so a changed rule belongs in both texts.
QString systemsInstructions()
{
    static const QString text = QStringList {
        QStringLiteral(R"txt(You read one machine-transcribed sales call and list the systems the CUSTOMER already runs on.)txt"),
        QStringLiteral(R"txt()txt"),
        QStringLiteral(R"txt(That is the whole job. Do not summarize, do not list action items, do not judge the call.)txt"),
        QStringLiteral(R"txt()txt"),
        QStringLiteral(R"txt(Rules:)txt"),
        QStringLiteral(R"txt(- Only what THIS transcript says. Never a system from outside knowledge.)txt"),
        QStringLiteral(R"txt(- Exhaustive: a system named once, in passing, counts exactly as much as the one the whole call is about.)txt"),
        QStringLiteral(R"txt(- One sentence can name several systems, for several departments. List every one.)txt"),
        QStringLiteral(R"txt(- Keep the transcript's spelling, mis-transcriptions included.)txt"),
        QStringLiteral(R"txt(- Exclude what the seller offered or the customer merely asked about. Only what they have now.)txt"),
        QStringLiteral(R"txt(- A web address is transcription noise, never a system.)txt"),
        QStringLiteral(R"txt(- Empty list if the transcript names none.)txt"),
    }.join(u'\n');
    return text;
}

namespace {

// The product word is spliced between two raw strings, the first ending in an open quote, so the
// second example reads 'CRM Data Migration'. Keep that quote and the space before "Data" when
// editing.
QString topicLabelDescription()
{
    return QStringLiteral(
               R"txt(2-5 word topic label naming the SUBJECT discussed, like a table-of-contents entry. Noun phrase, Title Case, no trailing period. Examples: 'Pipeline Forecast Review', ')txt")
        + QString::fromLatin1(kExampleCrmProduct)
        + QStringLiteral(
               R"txt( Data Migration', 'New Rep Onboarding'. Never generic filler like 'Meeting Summary', 'Discussion' or 'Team Meeting'.)txt");
}

// The k_ strings are built during static initialisation, in an order that is not fixed against
// globals of other source files. A schema should therefore not be requested from another file's
// global initialiser, which may run before these strings exist.
const QString k_headline
    = QStringLiteral(R"txt(One line: what this meeting was about and what came of it. No preamble.)txt");
// The upper figure of 3-6 agrees with the limit of 6 in reduceInstructions(). A reduce pass is
// given both, so change them together.
const QString k_keyPoints = QStringLiteral(
    R"txt(3-6 points, each in the form SUBJECT: what happened to it. The subject is the deal, company, person or system the point is about, named exactly as the transcript names it — never a name from anywhere else. Include the numbers, dates and stages the transcript states. No speaker labels, no filler, no greetings.)txt");
const QString k_actionItems
    = QStringLiteral(R"txt(Things someone actually committed to do. Empty if nobody committed to anything.)txt");
// One schema serves both passes, so the description itself has to say when the list stays empty.
// It backs up the openLoops rules in the two instruction texts.
const QString k_openLoops = QStringLiteral(
    R"txt(Only for the final merge pass: things the meeting did NOT resolve — open questions, risks nobody owns, decisions deferred. Each one names what is unresolved and what would close it. EMPTY LIST when summarizing a single part of a meeting, because a later part may well have closed it.)txt");
// The ban on pronouns and placeholders matters because transcript lines are labelled in just that
// way, with "You" or "Speaker S2" where no name is known. Without it those labels could come back
// as people.
const QString k_people = QStringLiteral(
    R"txt(Every person actually present on this call or discussed by name in THIS PART of the transcript, named EXACTLY as the transcript names them -- never a name from anywhere else, never invented, never inferred from outside knowledge, never a name you already know about this company or contact. ONLY REAL NAMES A HUMAN GOES BY. Never a pronoun or a placeholder: "You", "Them", "They", "Me", "Us", "I", "We", "Someone", "The user", "The rep", "The customer", "Speaker 1", "Speaker S1", "Speaker S2" are NOT people and must never appear -- if a commitment is owned by "You" or "Them", that tells you the transcript did not name that person, so leave them out entirely. Never a fictional or joke name. An empty list is correct and expected when this part of the transcript names nobody. For each person: role is their job title ONLY if the transcript actually states it, otherwise an empty string -- never guessed from context. side is "ours" if the transcript makes clear they are on the caller's/seller's side, "theirs" if they are on the customer's/other side, or "unknown" if the transcript does not make it clear -- unknown is the honest default, not a failure. context is a short phrase (a few words) on what this person said or was involved in, grounded in what THIS transcript actually shows -- empty string if there is nothing specific to add beyond their name.)txt");
// Owner and date are kept out of the task because the notes put them around it, as in "Owner: task
// (due Friday)". Repeated inside the task, they would appear twice.
const QString k_task = QStringLiteral(
    R"txt(The task itself, imperative and specific. No owner name, no date — those are separate fields.)txt");
// An unknown owner is asked for as an empty string, not as a left-out property, because
// GeneratedAction::fromJson() reads the owner as a required value. The same holds for the due
// text.
const QString k_owner = QStringLiteral(
    R"txt(Who owns it, named exactly as the transcript names them. EMPTY STRING if the transcript never says who — never guess or infer an owner.)txt");
const QString k_due = QStringLiteral(
    R"txt(When THIS task is due, only if the transcript gives a deadline for THIS task specifically, quoted from the transcript. EMPTY STRING otherwise. A date mentioned elsewhere in the meeting is NOT this task deadline — do not borrow it across tasks, and never invent one.)txt");
const QString k_name = QStringLiteral(
    R"txt(The person's name, exactly as THIS transcript names them -- never invented, never a name from outside knowledge, never a name carried over from anywhere else.)txt");
const QString k_role = QStringLiteral(
    R"txt(Their role or title, ONLY if the transcript actually states it. Empty string if the transcript never says -- never guess or infer a title from context.)txt");
// The three words are a convention held by this text alone: personSchema() types side as a plain
// string and GeneratedPerson::fromJson() copies it unchecked. Code that interprets side has to
// cope with other values.
const QString k_side = QStringLiteral(
    R"txt(Which side of the call they are on: "ours" if they are on the caller's/seller's side (a colleague or teammate), "theirs" if they are on the customer's or other side, or "unknown" if the transcript does not make it clear. Answer with exactly one of those three words.)txt");
const QString k_context = QStringLiteral(
    R"txt(A short phrase on what this person said or did, grounded ONLY in this transcript -- what they asked, decided, own or were involved in. Empty string if there is nothing specific beyond their name.)txt");
const QString k_systems = QStringLiteral(
    R"txt(Every system, tool, vendor or product the CUSTOMER already runs on today, listed exhaustively. Include ones named only once in passing and ones that are not what the meeting is mostly about. When one sentence names systems for two different departments, list both of them. Spell each exactly as this transcript spells it, keeping that spelling even where it is obviously a mis-transcription. Exclude anything the seller proposed, anything merely asked about, and any web address. Copy names only from the transcript, never from these instructions. Empty list when the transcript names no customer system.)txt");

// Reads a property that has to be present. No default is offered here, unlike in readTexts(),
// where a missing list counts as an empty one.
QString readText(const Json &value, const char *key)
{
    return wire::required<QString>(value, key);
}

// A missing key or a value that is not an array gives an empty list. The elements are converted
// without a type check, which relies on the answer having been matched against its schema
// beforehand.
QStringList readTexts(const Json &value, const char *key)
{
    QStringList texts;
    const Json *list = wire::member(value, key);
    if (list && list->is_array()) {
        for (const Json &element : *list)
            texts.append(QString::fromStdString(element.get<std::string>()));
    }
    return texts;
}

// Starting from Json::array() makes an empty list come out as [], where a default-constructed
// value would be written as null.
Json writeTexts(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

using Type = SchemaProperty::Type;

} // namespace

GeneratedAction GeneratedAction::fromJson(const Json &value)
{
    // The braces fill the struct by position, so the order must stay that of the members: task,
    // owner, due. Since the three are strings, a swap would still compile and put the owner into
    // the task.
    return {readText(value, "task"), readText(value, "owner"), readText(value, "due")};
}

Json GeneratedAction::toJson() const
{
    // toStdString() encodes as UTF-8, and the reading side decodes with fromStdString(), so
    // accented names survive a round trip.
    return Json {{"task", task.toStdString()}, {"owner", owner.toStdString()}, {"due", due.toStdString()}};
}

GeneratedPerson GeneratedPerson::fromJson(const Json &value)
{
    // Filled by position as well, in the member order name, role, side, context.
    return {readText(value, "name"), readText(value, "role"), readText(value, "side"), readText(value, "context")};
}

Json GeneratedPerson::toJson() const
{
    // A braced list made up of string-and-value pairs becomes a JSON object. An entry that is not
    // such a pair would turn the whole value into an array, which fromJson() could not read.
    return Json {{"name", name.toStdString()},
                 {"role", role.toStdString()},
                 {"side", side.toStdString()},
                 {"context", context.toStdString()}};
}

GeneratedOrvoSummary GeneratedOrvoSummary::fromJson(const Json &value)
{
    GeneratedOrvoSummary summary;
    summary.headline = readText(value, "headline");
    summary.keyPoints = readTexts(value, "keyPoints");
    // As lenient as readTexts(): a missing or non-array value leaves the list empty. Each element,
    // however, needs its own required strings, because it goes through
    // GeneratedAction::fromJson().
    if (const Json *actions = wire::member(value, "actionItems"); actions && actions->is_array()) {
        for (const Json &action : *actions)
            summary.actionItems.append(GeneratedAction::fromJson(action));
    }
    summary.openLoops = readTexts(value, "openLoops");
    summary.topicLabel = readText(value, "topicLabel");
    // An empty list is normal for a reduce answer, whose instructions ask for no people. The
    // people found in the parts must therefore be kept apart from the merged summary, or they are
    // lost.
    if (const Json *people = wire::member(value, "people"); people && people->is_array()) {
        for (const Json &person : *people)
            summary.people.append(GeneratedPerson::fromJson(person));
    }
    return summary;
}

// Writes each property even when it is empty, because fromJson() requires the headline and the
// topic label to be there.
Json GeneratedOrvoSummary::toJson() const
{
    Json actions = Json::array();
    for (const GeneratedAction &action : actionItems)
        actions.push_back(action.toJson());
    Json persons = Json::array();
    for (const GeneratedPerson &person : people)
        persons.push_back(person.toJson());
    return Json {
        {"headline", headline.toStdString()}, {"keyPoints", writeTexts(keyPoints)},     {"actionItems", actions},
        {"openLoops", writeTexts(openLoops)}, {"topicLabel", topicLabel.toStdString()}, {"people", persons}};
}

// The schema is a static, so its address stays valid until the program shuts down. summarySchema()
// stores that address for the elements of actionItems, which is why this must not become a
// function returning by value.
const GenerationSchema &actionSchema()
{
    static const GenerationSchema schema {QStringLiteral("GeneratedAction"),
                                          {
                                              {QStringLiteral("task"), Type::String, k_task},
                                              {QStringLiteral("owner"), Type::String, k_owner},
                                              {QStringLiteral("due"), Type::String, k_due},
                                          }};
    return schema;
}

// Lives as long as actionSchema() and for the same use, here for the elements of people. A key
// renamed here alone would no longer be found by GeneratedPerson::fromJson().
const GenerationSchema &personSchema()
{
    static const GenerationSchema schema {QStringLiteral("GeneratedPerson"),
                                          {
                                              {QStringLiteral("name"), Type::String, k_name},
                                              {QStringLiteral("role"), Type::String, k_role},
                                              {QStringLiteral("side"), Type::String, k_side},
                                              {QStringLiteral("context"), Type::String, k_context},
                                          }};
    return schema;
}

// Map and reduce share this shape, and their differences over openLoops and people are left to the
// wording. topicLabel is named in neither instruction text, so its description here is what guides
// the model on it.
const GenerationSchema &summarySchema()
{
    // The fourth value, a nested schema, is given just for the ObjectList properties. Taking the
    // two addresses also builds the nested schemas during the first call.
    static const GenerationSchema schema {
        QStringLiteral("GeneratedOrvoSummary"),
        {
            {QStringLiteral("headline"), Type::String, k_headline},
            {QStringLiteral("keyPoints"), Type::StringList, k_keyPoints},
            {QStringLiteral("actionItems"), Type::ObjectList, k_actionItems, &actionSchema()},
            {QStringLiteral("openLoops"), Type::StringList, k_openLoops},
            {QStringLiteral("topicLabel"), Type::String, topicLabelDescription()},
            {QStringLiteral("people"), Type::ObjectList, k_people, &personSchema()},
        }};
    return schema;
}

const GenerationSchema &systemsSchema()
{
    // The outer braces are the property list and the inner ones its single property. No generated
    // struct mirrors this answer, so code reading it depends directly on the key "systems".
    static const GenerationSchema schema {QStringLiteral("GeneratedSystems"),
                                          {{QStringLiteral("systems"), Type::StringList, k_systems}}};
    return schema;
}

qint64 promptMinutes(qint64 durationSeconds)
{
    // Whole-number division drops the rest: 119 seconds give 1 and 3599 give 59. The test also
    // catches zero and negative durations, so a prompt does not speak of a 0-minute meeting.
    return durationSeconds < 60 ? 1 : durationSeconds / 60;
}

QString mapPrompt(qint64 durationSeconds, const QString &text)
{
    // With 3725 seconds the text opens "Summarize this 62-minute meeting transcript." Joining with
    // + instead of arg() means that a "%1" spoken or typed in the transcript is plain text and not
    // a placeholder.
    return QStringLiteral("Summarize this ") + QString::number(promptMinutes(durationSeconds))
        + QStringLiteral("-minute meeting transcript.\n\n") + text;
}

// The notes must arrive in meeting order. The prompt says they do, and reduceInstructions() lets
// the latest state win a conflict, so shuffled notes could bring back a decision that was later
// overturned.
QString reducePrompt(qint64 durationSeconds, const QString &notes)
{
    return QStringLiteral("These are notes taken from consecutive parts of one ")
        + QString::number(promptMinutes(durationSeconds))
        + QStringLiteral("-minute meeting, in order. Merge them into a single summary of the whole meeting. Drop "
                         "duplicates and keep the through-line.\n\n")
        + notes;
}

// Carries no request of its own, so it makes sense only together with systemsInstructions(), which
// states the task.
QString systemsPrompt(const QString &chunkText)
{
    return QStringLiteral("Transcript:\n\n") + chunkText;
}

// Names are trimmed and blank ones dropped, while order and duplicates are kept: " A ", " ", "B"
// gives "A, B".
QString knownPartiesNote(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    // Returning nothing keeps a sentence with a gap after "on this call:" out of the prompt.
    if (kept.isEmpty())
        return {};
    // mapInstructions() accepts names from "the known-parties note" as well as from the
    // transcript, and this is that note. Its closing sentence keeps the list from being read as
    // leave to add further people.
    return QStringLiteral("Known other parties on this call: ") + kept.join(QStringLiteral(", "))
        + QStringLiteral(". Prefer these names over \"Them\" when referring to them. Do not invent anyone else.");
}

} // namespace ph::intelligence
