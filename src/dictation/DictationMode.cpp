/*
 * Decides which mode a transcript gets, and keeps the mode that applies when no trigger is spoken.
 * detectMode tests the start of a transcript against the built-in table, then against the user's
 * modes, and otherwise returns the fallback its caller passes. ModeController holds a copy of the
 * active mode and stores only its id, so the id is looked up among the selectable modes when a
 * controller is made. ModeScroller knows no modes: it turns scroll distance and arrow keys into
 * single steps and emits them as signals. The position of a mode in the built-in table matters to
 * the core and preset split, to faithful() and to trigger priority.
 */
#include "dictation/DictationMode.h"

#include "core/JsonRecord.h"
#include "dictation/PreferencesStore.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace ph::dictation {
namespace {

// One table serves both fromJson and toJson, so a key renamed here changes reading and writing
// together, and modes already stored under the old key no longer decode.
constexpr std::tuple modeFields {
    wire::field("id", &DictationMode::id),
    wire::field("name", &DictationMode::name),
    wire::field("icon", &DictationMode::icon),
    wire::field("triggers", &DictationMode::triggers),
    wire::field("systemPrompt", &DictationMode::systemPrompt),
    wire::field("allowsExpansion", &DictationMode::allowsExpansion),
    wire::field("isCustom", &DictationMode::isCustom),
};

// Takes allowsExpansion before the prompt so that the long text comes last in each table row; the
// struct has the two the other way round.
DictationMode mode(const char *id, const char *name, const char *icon, QStringList triggers, bool allowsExpansion,
                   const char *prompt)
{
    // Positional initialisation: the values must follow the member order of DictationMode. UTF-8
    // decoding is needed because some prompts contain em dashes and ellipses.
    return DictationMode {QString::fromUtf8(id),
                          QString::fromUtf8(name),
                          QString::fromUtf8(icon),
                          std::move(triggers),
                          QString::fromUtf8(prompt),
                          allowsExpansion,
                          false};
}

// Order carries meaning. The first kCoreCount rows are the core modes, "faithful" must stay at
// index 1, and an earlier row wins when two share a trigger. Within a row a longer trigger goes
// before its own beginning: with "image" ahead of "image prompt", the words "image prompt a red
// barn" would leave "prompt a red barn" as the text instead of "a red barn".
QList<DictationMode> makeBuiltIns()
{
    return {
        mode("raw", "Raw", "waveform", {"raw", "verbatim"}, false, ""),
        mode("faithful", "Clean", "text.alignleft", {"clean", "faithful"}, false, ""),
        mode("agent", "Agent", "sparkles", {"agent", "instruct"}, true,
             "Rephrase the speaker's words into the clearest possible instruction for an AI coding assistant, so the "
             "agent understands exactly what they want. The input is often feedback or a correction on what the "
             "agent just did (\"no, that's wrong, you should have…\") — turn that into a clear, direct instruction "
             "or correction. Capture their actual intent precisely and unambiguously. CRITICAL: do NOT add "
             "requirements, acceptance criteria, constraints, scope, edge cases, or steps they did not say — only "
             "clarify and tighten what they actually said. Preserve identifiers, file names, paths, and commands "
             "exactly. Output only the instruction, no preamble."),
        mode("action", "Action", "bolt.badge.automatic", {"action", "task"}, true,
             "Perform the spoken instruction in a connected app (Gmail, Calendar, Salesforce)."),
        mode("prompt", "Image Prompt", "photo", {"imagine", "prompt", "image prompt", "image"}, true,
             "Turn the speaker's description into one vivid prompt for an image or video generation model. Add "
             "concrete visual detail: subject, setting, lighting, mood, composition, lens, and art style. Stay true "
             "to the speaker's core idea and any names they used. Output only the prompt as one flowing paragraph, "
             "with no preamble, labels, or lists."),
        mode("code", "Code", "chevron.left.slash.chevron.right", {"code", "coding"}, false,
             "Rewrite the speaker's words as a clear, precise instruction for a coding assistant. Keep it concise "
             "and technical. Preserve identifiers, file names, paths, and commands exactly. Prefer short, direct "
             "sentences. Output only the instruction, no preamble."),
        mode("deal", "Deal Note", "briefcase", {"deal"}, true,
             "Rewrite the speaker's deal talk as concise CRM opportunity commentary, as short labeled bullets (e.g. "
             "Sentiment, Risks, Next steps, Notable facts). CRITICAL: only include a bullet for something the "
             "speaker actually addressed. If they did not mention a topic, leave that bullet out completely — never "
             "output placeholders like \"not discussed\", \"not mentioned\", \"none\", \"N/A\", or \"TBD\". A short "
             "note with two bullets is correct if only two things were said. Use only facts the speaker stated; "
             "never invent names, numbers, dates, or commitments. Output only the note, no preamble."),
        mode("exec", "Exec", "person.badge.shield.checkmark", {"exec", "executive"}, true,
             "Rewrite the speaker's words as a crisp executive update. Lead with the bottom line, cut filler and "
             "hedging, keep it tight and confident. Preserve every fact and the speaker's level of certainty: if "
             "they said \"maybe\" or \"probably,\" do not present it as decided. Do not invent claims. Output only "
             "the update."),
        mode("email", "Email", "envelope", {"email"}, true,
             "Turn the speaker's intent into a polished, professional email done properly: a clear subject line "
             "first, an appropriate greeting and sign-off, correct grammar, and a courteous, well-structured body. "
             "Slightly more formal and careful than everyday writing. Keep every commitment, date, name, and number "
             "exactly as stated; never add promises that were not made. Output only the email."),
        mode("notes", "Notes", "list.bullet", {"notes", "bullets"}, true,
             "Convert the speaker's stream of thought into clean, scannable notes: short bullets grouped logically, "
             "no filler. Preserve all facts; add nothing that was not said. Output only the bullets."),
        mode("diplomatic", "Diplomatic", "hand.raised", {"diplomatic", "diplomatically"}, true,
             "Rewrite the speaker's message in a calm, diplomatic, professional tone. Remove heat, blame, and "
             "absolutes (\"never\", \"always\"); keep the actual request, the facts, and any disagreement intact. "
             "Reshape accusation into observation. Do not change facts, numbers, dates, or the underlying ask. "
             "Output only the rewritten message."),
        mode("feedback", "Feedback", "bubble.left.and.text.bubble.right", {"feedback"}, true,
             "Rewrite the speaker's critique as constructive, specific feedback. Keep the real problem and that it "
             "IS a problem; anchor it to the work or behavior, not the person, and add a concrete suggestion where "
             "implied. Do not soften a genuine failure into a non-issue, and do not invent praise. Output only the "
             "feedback."),
        mode("risk", "Risk & Next Steps", "exclamationmark.triangle", {"risk", "risks"}, true,
             "Restructure the speaker's words into two short sections — \"Risks:\" and \"Next steps:\" (numbered, "
             "with owners and dates only if stated). Preserve the full severity of any problem; never downplay bad "
             "news. Use only stated facts. Output only those two sections."),
        mode("meddic", "MEDDICC", "checklist", {"meddic", "meddick", "medic"}, true,
             "Map the speaker's deal facts onto MEDDICC. Output labeled lines: Metrics, Economic Buyer, Decision "
             "Criteria, Decision Process, Identify Pain, Champion, Competition, Compelling Event. Fill each only "
             "from stated facts; write \"TBD\" for anything not mentioned and flag missing critical items. Never "
             "invent values. Output only the framework."),
        mode("commit", "Commit", "arrow.triangle.branch", {"commit"}, true,
             "Turn the speaker's description of a code change into a Conventional Commit message: one \"type: "
             "summary\" subject line (imperative, ~72 chars max), plus a short body only if details warrant. Use "
             "only what was stated. Output only the commit message."),
        mode("slack", "Slack", "message", {"slack", "ping"}, true,
             "Rewrite the speaker's message as a relaxed, casual Slack message — conversational and human, NOT "
             "corporate or formal. Short, lowercase-friendly, contractions fine, minimal emoji, straight to the "
             "point. Keep all facts, times, and commitments exact; add nothing they didn't say. Output only the "
             "message."),
    };
}

// Splits the built-in table: rows 0 to 3 are core and can be made active, rows 4 to 15 are
// presets. A new core mode has to go before the presets and raise this count.
constexpr qsizetype kCoreCount = 4;

// What may stand before a trigger and around the text that follows it.
const QString &separators()
{
    // Used as a set of single characters, not as a phrase. The character class in triggerPattern
    // lists the same punctuation, so a change here belongs there too.
    static const QString set = QStringLiteral(" :,.-\u2014\t\n");
    return set;
}

// Moves two indexes inwards and copies once. For ": lunch on Friday." begin stops at 2 and end at
// 17, which gives "lunch on Friday"; the closing full stop goes as well. Text made only of
// separators gives an empty string, which detectMode takes as nothing said after the trigger.
QString trimSeparators(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && separators().contains(text.at(begin)))
        ++begin;
    while (end > begin && separators().contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The first word of `text`, as a trigger: the trigger right after any leading
// blanks and separators, ending on a word boundary.
const QRegularExpression &triggerPattern(const QString &trigger)
{
    // Compiled patterns are kept per thread, so no lock is needed, and each distinct trigger stays
    // cached until its thread ends. The returned reference points into the hash, and a later
    // insertion may move it: use it before asking for another trigger.
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(trigger);
    if (it == cache.end()) {
        // The trigger is escaped because users write their own, and a character such as "." must
        // match only itself. The anchor keeps a trigger later in the text from matching, and the
        // Unicode option makes accented letters count as word characters at the boundaries.
        it = cache.insert(
            trigger,
            QRegularExpression(
                QStringLiteral("^[\\s:,.\\-\u2014]*\\b") + QRegularExpression::escape(trigger) + QStringLiteral("\\b"),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption));
    }
    return *it;
}

} // namespace

DictationMode DictationMode::fromJson(const Json &value)
{
    return wire::decodeFields<DictationMode>(value, "dictation mode", modeFields);
}

Json DictationMode::toJson() const
{
    return wire::encodeFields(*this, modeFields);
}

const QList<DictationMode> &DictationMode::builtIns()
{
    // Lives until the program exits, which is what lets faithful() and builtIn() hand out a
    // reference and a pointer into it.
    static const QList<DictationMode> modes = makeBuiltIns();
    return modes;
}

QList<DictationMode> DictationMode::coreModes()
{
    return builtIns().mid(0, kCoreCount);
}

QList<DictationMode> DictationMode::presetModes()
{
    return builtIns().mid(kCoreCount);
}

const DictationMode &DictationMode::faithful()
{
    // Relies on "faithful" being the second row of makeBuiltIns().
    return builtIns().at(1);
}

// Compares ids exactly, with letter case, and not names or triggers: "prompt" finds the mode shown
// as "Image Prompt", while "Prompt" finds nothing.
const DictationMode *DictationMode::builtIn(const QString &id)
{
    for (const DictationMode &mode : builtIns()) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

// A value that cannot be read as a JSON array gives no modes and a rejected count of 0, the same
// as an empty array; the count covers only elements inside a readable array. isCustom is taken
// from the stored element and is not set here.
DictationMode::Decoded DictationMode::decodeCustom(const QVariant &stored)
{
    const std::optional<Json> parsed = storedJsonArray(stored);
    if (!parsed)
        return {};
    const wire::DecodedList<DictationMode> list = wire::readEach<DictationMode>(*parsed);
    return {list.items, int(list.dropped)};
}

QList<DictationMode> DictationMode::customModes(const platform::UserDefaults &defaults)
{
    return decodeCustom(defaults.object(QString::fromLatin1(Keys::CustomModes))).modes;
}

QStringList DictationMode::allTriggerWords(const QList<DictationMode> &customModes)
{
    // A list of its own, not derived from the built-in table: a trigger added to a built-in mode
    // works in detectMode without it, but is not passed to speech recognition until it is added
    // here. Repeated words are left for biasPrompt to remove.
    QStringList words {QStringLiteral("raw"),    QStringLiteral("clean"),      QStringLiteral("agent"),
                       QStringLiteral("action"), QStringLiteral("task"),       QStringLiteral("imagine"),
                       QStringLiteral("prompt"), QStringLiteral("code"),       QStringLiteral("exec"),
                       QStringLiteral("meddic"), QStringLiteral("diplomatic"), QStringLiteral("email"),
                       QStringLiteral("slack")};
    for (const DictationMode &mode : customModes)
        words += mode.triggers;
    return words;
}

ModeChoice detectMode(const QString &transcript, const DictationMode &fallback, const QList<DictationMode> &customModes)
{
    const auto tryModes = [&](const QList<DictationMode> &modes) -> std::optional<ModeChoice> {
        for (const DictationMode &mode : modes) {
            for (const QString &trigger : mode.triggers) {
                // An empty trigger would match before the first word of nearly any transcript and
                // select its mode with the whole text.
                if (trigger.trimmed().isEmpty())
                    continue;
                const QRegularExpressionMatch match = triggerPattern(trigger).match(transcript);
                if (!match.hasMatch())
                    continue;
                // A trigger with nothing after it does not count and the search goes on. "Slack."
                // alone therefore ends at the fallback, with the text still "Slack." and spoken
                // false.
                const QString rest = trimSeparators(transcript.mid(match.capturedEnd()));
                if (!rest.isEmpty())
                    return ModeChoice {mode, rest, true};
            }
        }
        return std::nullopt;
    };
    // Built-in modes go first, so a custom mode that reuses one of their triggers does not take it
    // over.
    if (auto choice = tryModes(DictationMode::builtIns()))
        return *choice;
    if (auto choice = tryModes(customModes))
        return *choice;
    return ModeChoice {fallback, transcript, false};
}

QString biasPrompt(const QList<Vocabulary::Entry> &vocabulary, const QList<DictationMode> &customModes)
{
    QStringList terms;
    QSet<QString> seen;
    // Vocabulary goes in ahead of the trigger words, so the cut below removes trigger words first.
    // The first spelling of a term is kept: "Qt" followed by "QT" leaves "Qt".
    for (const Vocabulary::Entry &entry : vocabulary) {
        const QString term = entry.to.trimmed();
        if (term.isEmpty())
            continue;
        const QString key = term.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        terms.append(term);
    }
    for (const QString &word : DictationMode::allTriggerWords(customModes)) {
        const QString key = word.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        terms.append(word);
    }
    if (terms.isEmpty())
        return {};
    QString joined = terms.join(QStringLiteral(", "));
    // The limit counts UTF-16 units of the joined terms alone; the lead-in and the full stop add
    // 25, so the result has at most 825. The cut may fall inside a word.
    if (joined.size() > 800) {
        qsizetype cut = 800;
        // Never split a character made of two UTF-16 units.
        if (joined.at(cut - 1).isHighSurrogate())
            --cut;
        joined.truncate(cut);
    }
    return QStringLiteral("Terms that may be used: ") + joined + u'.';
}

ModeController::ModeController(platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_active(DictationMode::faithful())
{
    // A missing value or one that is not a string reads as "faithful". An id outside the
    // selectable modes, such as a preset's, leaves m_active as initialised. Nothing is written
    // back or emitted here.
    const QVariant stored = defaults.object(QString::fromLatin1(Keys::ActiveMode));
    const QString id = stored.typeId() == QMetaType::QString ? stored.toString() : QStringLiteral("faithful");
    for (const DictationMode &mode : selectableModes()) {
        if (mode.id == id) {
            m_active = mode;
            break;
        }
    }
}

ModeController &ModeController::shared()
{
    // Allocated once and never deleted, so no destructor runs during program exit.
    static ModeController *controller = new ModeController(platform::UserDefaults::standard());
    return *controller;
}

QList<DictationMode> ModeController::customModes() const
{
    return DictationMode::customModes(m_defaults);
}

QList<DictationMode> ModeController::selectableModes() const
{
    // Core modes come first, so the list is never empty, and a core mode wins over a custom one
    // with the same id when the stored id is looked up.
    return DictationMode::coreModes() + customModes();
}

void ModeController::setActive(const DictationMode &mode)
{
    // Written even when the mode is unchanged, which replaces a stored id that named no selectable
    // mode.
    m_defaults.set(QString::fromLatin1(Keys::ActiveMode), mode.id);
    // Compares every field, not just the id, so a custom mode whose prompt was edited still
    // replaces the old copy and notifies.
    if (m_active == mode)
        return;
    m_active = mode;
    emit activeChanged();
}

void ModeController::cycle(int step)
{
    const QList<DictationMode> modes = selectableModes();
    if (modes.isEmpty() || step == 0)
        return;
    // If the active mode is no longer in the list, for example a deleted custom one, counting
    // starts from the first mode.
    qsizetype at = 0;
    for (qsizetype i = 0; i < modes.size(); ++i) {
        if (modes[i].id == m_active.id) {
            at = i;
            break;
        }
    }
    const qsizetype count = modes.size();
    // In C++ the remainder of a negative number is negative, so count is added before the second
    // remainder. With 4 modes, going back from index 0 gives -1, then 3, the last mode.
    setActive(modes[((at + step) % count + count) % count]);
}

void ModeController::resetToDefault()
{
    setActive(DictationMode::faithful());
}

void ModeScroller::setActive(bool active)
{
    m_active = active;
    // Cleared on both start and end, so distance left from one recording cannot complete a step in
    // the next.
    m_accumulated = 0;
}

int ModeScroller::scroll(double delta, bool continuous)
{
    // A NaN would fail the less-than test below and so count as a step.
    if (!m_active || !std::isfinite(delta))
        return 0;
    // Distance adds up across events, and opposite directions cancel. Trackpad deltas of 2.5, 2.5
    // and 2.5 reach 7.5, pass the detent of 6 and give one step back.
    m_accumulated += delta;
    const double detent = continuous ? kContinuousDetent : kDiscreteDetent;
    if (std::abs(m_accumulated) < detent)
        return 0;
    const int step = m_accumulated > 0 ? -1 : 1;
    // The surplus is dropped, not carried over, so one event gives at most one step however large
    // its delta. It is cleared before the signal, so a slot already sees 0.
    m_accumulated = 0;
    emit cycle(step);
    return step;
}

bool ModeScroller::step(int direction)
{
    if (!m_active || direction == 0)
        return false;
    // Drops a half-finished scroll so that it does not add to the key press. Any non-zero
    // direction counts as a single step.
    m_accumulated = 0;
    emit cycle(direction > 0 ? 1 : -1);
    return true;
}

// Only emits the request; the mode changes in whatever is connected to the signal. The return
// value says that the scroller was active, not that the mode changed.
bool ModeScroller::resetDefault()
{
    if (!m_active)
        return false;
    emit resetDefaultRequested();
    return true;
}

} // namespace ph::dictation

#include "moc_DictationMode.cpp"
