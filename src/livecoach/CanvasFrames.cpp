/*
 * Turns the live canvas's JSON frames into value structs and back, and derives short texts and
 * symbol names from their values. Talk dynamics, deal risk and business case are read and written
 * by hand, with clamped numbers, default statuses and slot names that are themselves data. The
 * stage, director and nudge records run through field tables shared by read and toJson. Nothing
 * here catches a decoding error, so one bad nested value abandons the whole frame. No state is
 * kept between calls, so they may come in any order.
 */
#include "livecoach/CanvasFrames.h"

#include "livecoach/Decode.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace ph::livecoach {

namespace {

// Keeps an absent share absent, so a missing figure is not mistaken for a share of 0. A present
// one is pulled into range: 1.2 becomes 1.0 and -0.1 becomes 0.0.
std::optional<double> clampedShare(const Json &object, const char *key)
{
    const auto value = wire::optional<double>(object, key);
    if (!value)
        return value;
    return std::clamp(*value, 0.0, 1.0);
}

std::optional<double> nonNegative(const Json &object, const char *key)
{
    const auto value = wire::optional<double>(object, key);
    if (!value)
        return value;
    return std::max(*value, 0.0);
}

// A missing or null object gives two empty counts, the same result as {}; any other value that is
// not an object is an error. One count may be absent without the other, which differs from a count
// of 0.
TalkDynamicsUpdate::SourceCounts readCounts(const Json &object, const char *key)
{
    const Json *value = wire::member(object, key);
    if (!value)
        return {};
    wire::requireObject(*value, key);
    return {optionalCount(*value, "rep"), optionalCount(*value, "prospect")};
}

Json writeCounts(const TalkDynamicsUpdate::SourceCounts &counts)
{
    Json object = Json::object();
    putOptional(object, "rep", counts.rep);
    putOptional(object, "prospect", counts.prospect);
    return object;
}

} // namespace

FrameEnvelope FrameEnvelope::read(const Json &object)
{
    return {wire::optional<QString>(object, "type"), optionalInteger(object, "v"),
            wire::optional<QString>(object, "id")};
}

void FrameEnvelope::write(Json &object) const
{
    putOptional(object, "type", type);
    putOptional(object, "v", v);
    putOptional(object, "id", id);
}

// ---- Talk dynamics, deal risk, business case -----------------------------

TalkDynamicsUpdate TalkDynamicsUpdate::read(const Json &object)
{
    wire::requireObject(object, "talk_dynamics_update");
    TalkDynamicsUpdate update;
    update.envelope = FrameEnvelope::read(object);
    update.repShareTotal = clampedShare(object, "rep_share_total");
    update.repShareWindow = clampedShare(object, "rep_share_window");
    update.windowS = nonNegative(object, "window_s");
    update.words = readCounts(object, "words");
    update.turns = readCounts(object, "turns");
    return update;
}

Json TalkDynamicsUpdate::toJson() const
{
    Json object = Json::object();
    envelope.write(object);
    // Both objects are written even when they hold no counts; readCounts turns an empty object
    // back into empty counts, so this does not alter a round trip.
    object["words"] = writeCounts(words);
    object["turns"] = writeCounts(turns);
    putOptional(object, "rep_share_total", repShareTotal);
    putOptional(object, "rep_share_window", repShareWindow);
    putOptional(object, "window_s", windowS);
    return object;
}

DealRiskUpdate DealRiskUpdate::read(const Json &object)
{
    wire::requireObject(object, "deal_risk_update");
    DealRiskUpdate update;
    update.envelope = FrameEnvelope::read(object);
    update.status = wire::optional<QString>(object, "status").value_or(QStringLiteral("unknown"));
    update.predictors = wire::listWith(object, "predictors", [](const Json &p) {
        wire::requireObject(p, "predictor");
        // Initialised by position, so the values must stay in Predictor's member order: the first
        // three are all optional strings, and swapping two would still compile.
        return Predictor {wire::optional<QString>(p, "key"), wire::optional<QString>(p, "label"),
                          wire::optional<QString>(p, "status"), wire::optional<bool>(p, "evidenced"),
                          wire::optional<QString>(p, "evidence")};
    });
    update.evidencedGaps = wire::orEmpty<QStringList>(object, "evidenced_gaps");
    return update;
}

Json DealRiskUpdate::toJson() const
{
    Json object = Json::object();
    envelope.write(object);
    object["status"] = status;
    Json array = Json::array();
    for (const Predictor &p : predictors) {
        Json predictor = Json::object();
        putOptional(predictor, "key", p.key);
        putOptional(predictor, "label", p.label);
        putOptional(predictor, "status", p.status);
        putOptional(predictor, "evidenced", p.evidenced);
        putOptional(predictor, "evidence", p.evidence);
        array.push_back(std::move(predictor));
    }
    object["predictors"] = std::move(array);
    object["evidenced_gaps"] = wire::write(evidencedGaps);
    return object;
}

BusinessCaseUpdate BusinessCaseUpdate::read(const Json &object)
{
    wire::requireObject(object, "business_case_update");
    BusinessCaseUpdate update;
    update.envelope = FrameEnvelope::read(object);
    update.status = wire::optional<QString>(object, "status").value_or(QStringLiteral("collecting"));
    if (const Json *inputs = wire::member(object, "inputs")) {
        wire::requireObject(*inputs, "inputs");
        for (auto it = inputs->begin(); it != inputs->end(); ++it) {
            SlotFill fill;
            // A null slot is kept as a key with an empty SlotFill and is not dropped, so
            // orderedSlotKeys still lists it.
            if (!it->is_null()) {
                wire::requireObject(*it, "slot");
                // These follow SlotFill's member order, in which inBounds precedes ambiguous; both
                // are optional bools, so a swap would compile unnoticed.
                fill = SlotFill {wire::optional<double>(*it, "value"), wire::optional<QString>(*it, "quote"),
                                 wire::optional<QString>(*it, "speaker"), wire::optional<bool>(*it, "in_bounds"),
                                 wire::optional<bool>(*it, "ambiguous")};
            }
            update.inputs.insert(QString::fromStdString(it.key()), fill);
        }
    }
    update.missing = wire::orEmpty<QStringList>(object, "missing");
    update.suspect = wire::orEmpty<QStringList>(object, "suspect");
    update.required = wire::orEmpty<QStringList>(object, "required");
    update.sunkTotal = wire::optional<double>(object, "sunk_total");
    update.say = wire::orEmpty<QString>(object, "say");
    return update;
}

Json BusinessCaseUpdate::toJson() const
{
    Json object = Json::object();
    envelope.write(object);
    object["status"] = status;
    Json fills = Json::object();
    // A slot that was read from null goes out as an object, not as null; read turns either one
    // into the same empty SlotFill.
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
        Json fill = Json::object();
        putOptional(fill, "value", it->value);
        putOptional(fill, "quote", it->quote);
        putOptional(fill, "speaker", it->speaker);
        putOptional(fill, "ambiguous", it->ambiguous);
        putOptional(fill, "in_bounds", it->inBounds);
        fills[it.key().toStdString()] = std::move(fill);
    }
    object["inputs"] = std::move(fills);
    object["missing"] = wire::write(missing);
    object["suspect"] = wire::write(suspect);
    object["required"] = wire::write(required);
    object["say"] = say;
    putOptional(object, "sunk_total", sunkTotal);
    return object;
}

// Required keys appear even when no input has arrived for them, and an input key outside that list
// is added once. With required [b, a] and inputs a, b and c the result is [b, a, c]. The sort puts
// U+FF5E before U+1F600, although the latter's first UTF-16 unit, 0xD83D, is the smaller.
QStringList BusinessCaseUpdate::orderedSlotKeys() const
{
    QStringList result = required;
    QStringList extra;
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
        if (!required.contains(it.key()))
            extra.append(it.key());
    }
    // QString compares UTF-16 units; for code points outside the BMP order by
    // code point explicitly.
    std::sort(extra.begin(), extra.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return result + extra;
}

// Only the first part has its case rewritten; later parts keep theirs, so "NET__mrr_USD" becomes
// "Net mrr USD", and the doubled underscore leaves no extra space. A key that is empty or made
// only of underscores has no parts and is returned as it is.
QString humanizeKey(const QString &key)
{
    QStringList parts = key.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return key;
    QString &first = parts.first();
    first = first.toLower();
    bool startOfWord = true;
    for (QChar &c : first) {
        if (c.isLetter() && startOfWord)
            c = c.toUpper();
        // A digit counts as part of a word, so "3rd" stays "3rd", while a hyphen starts a new one:
        // "e-mail" becomes "E-Mail".
        startOfWord = !c.isLetterOrNumber();
    }
    return parts.join(QLatin1Char(' '));
}

// ---- Stage and director ---------------------------------------------------

namespace {

using wire::field;
using wire::fieldCount;

// Each of these tables pairs wire keys with members once, and both read and toJson of its type use
// it, so the two directions cannot drift apart. A new member needs a row, or it is neither read
// nor written although operator== compares it.
constexpr std::tuple checklistFields {
    field("term", &ChecklistEntry::term),
    field("status", &ChecklistEntry::status),
    field("strength", &ChecklistEntry::strength),
    field("label", &ChecklistEntry::label),
    field("strength_label", &ChecklistEntry::strengthLabel),
    field("evidence", &ChecklistEntry::evidence),
    field("next_question", &ChecklistEntry::nextQuestion),
};

// fieldCount marks the counts and durations, which are held at zero or above; plain field is for
// members with no such floor.
constexpr std::tuple openQuestionFields {
    field("text", &OpenQuestionEntry::text),
    fieldCount("asked_turns_ago", &OpenQuestionEntry::askedTurnsAgo),
};

constexpr std::tuple capturedSignalFields {
    field("kind", &CapturedSignalEntry::kind),
    field("label", &CapturedSignalEntry::label),
    field("at", &CapturedSignalEntry::at),
};

// The three lists rely on the fromJson of their element types, which forwards to read, so the
// entry tables above take part in decoding a stage frame. Of the envelope keys only "type" is
// kept: "v" and "id" are ignored and do not come back from toJson.
constexpr std::tuple stageFields {
    field("stage", &StageUpdate::stage),
    field("stage_entered_at", &StageUpdate::stageEnteredAt),
    fieldCount("elapsed_in_stage_sec", &StageUpdate::elapsedInStageSec),
    fieldCount("total_elapsed_sec", &StageUpdate::totalElapsedSec),
    fieldCount("total_budget_sec", &StageUpdate::totalBudgetSec),
    field("time_budget_pressure", &StageUpdate::timeBudgetPressure),
    field("checklist", &StageUpdate::checklist),
    field("open_questions", &StageUpdate::openQuestions),
    field("captured_signals", &StageUpdate::capturedSignals),
    field("type", &StageUpdate::type),
};

// Every member is optional, so an object with none of these keys still decodes, to an empty
// update.
constexpr std::tuple directorFields {
    field("stage_fit", &DirectorUpdate::stageFit),
    field("note", &DirectorUpdate::note),
    field("live_summary", &DirectorUpdate::liveSummary),
    field("unasked_question", &DirectorUpdate::unaskedQuestion),
    field("type", &DirectorUpdate::type),
};

constexpr std::tuple nudgeRefFields {
    field("text", &NudgeRef::text),
    fieldCount("turn", &NudgeRef::turn),
};

// refs is an optional list, so a nudge sent without references stays distinct from one sent with
// an empty list, a difference the plain lists of StageUpdate cannot hold.
constexpr std::tuple nudgeFields {
    field("id", &CoachNudge::id),         field("severity", &CoachNudge::severity), field("text", &CoachNudge::text),
    field("reason", &CoachNudge::reason), field("refs", &CoachNudge::refs),         field("type", &CoachNudge::type),
};

} // namespace

ChecklistEntry ChecklistEntry::read(const Json &object)
{
    return wire::decodeFields<ChecklistEntry>(object, "checklist entry", checklistFields);
}

Json ChecklistEntry::toJson() const
{
    return wire::encodeFields(*this, checklistFields);
}

OpenQuestionEntry OpenQuestionEntry::read(const Json &object)
{
    return wire::decodeFields<OpenQuestionEntry>(object, "open question", openQuestionFields);
}

Json OpenQuestionEntry::toJson() const
{
    return wire::encodeFields(*this, openQuestionFields);
}

CapturedSignalEntry CapturedSignalEntry::read(const Json &object)
{
    return wire::decodeFields<CapturedSignalEntry>(object, "captured signal", capturedSignalFields);
}

Json CapturedSignalEntry::toJson() const
{
    return wire::encodeFields(*this, capturedSignalFields);
}

StageUpdate StageUpdate::read(const Json &object)
{
    return wire::decodeFields<StageUpdate>(object, "stage_update", stageFields);
}

Json StageUpdate::toJson() const
{
    return wire::encodeFields(*this, stageFields);
}

DirectorUpdate DirectorUpdate::read(const Json &object)
{
    return wire::decodeFields<DirectorUpdate>(object, "director_update", directorFields);
}

Json DirectorUpdate::toJson() const
{
    return wire::encodeFields(*this, directorFields);
}

// Folds absent and unrecognised text into Unknown, so a caller has no failure to handle; matching
// is case-sensitive, so "OK" gives Unknown too. pressureTokenFromRaw keeps the difference: it
// gives Unknown for the text "unknown" and nothing for a word it does not know.
PressureToken parsePressureToken(const std::optional<QString> &text)
{
    if (!text)
        return PressureToken::Unknown;
    const auto token = pressureTokenFromRaw(*text);
    return token.value_or(PressureToken::Unknown);
}

std::optional<PressureToken> pressureTokenFromRaw(const QString &raw)
{
    // The spellings come from rawValue and so live in one place, but a new token must be added to
    // this list as well, or it could be written and never read back.
    for (const PressureToken token :
         {PressureToken::Ok, PressureToken::Warning, PressureToken::Over, PressureToken::Unknown}) {
        if (raw == rawValue(token))
            return token;
    }
    return std::nullopt;
}

QString rawValue(PressureToken token)
{
    switch (token) {
    case PressureToken::Ok: return QStringLiteral("ok");
    case PressureToken::Warning: return QStringLiteral("warning");
    case PressureToken::Over: return QStringLiteral("over");
    case PressureToken::Unknown: return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumerators, since each case returns. Without a default
    // label, compilers can warn when a new token has no case.
    return QStringLiteral("unknown");
}

QString formatElapsed(const std::optional<qint64> &seconds)
{
    if (!seconds)
        return QStringLiteral("-");
    // Decoded durations are never negative; a negative value shows as 0:00.
    const qint64 total = std::max<qint64>(*seconds, 0);
    // Minutes are not carried into hours: 3725 seconds give 62 minutes with 5 left over, shown as
    // "62:05".
    const qint64 minutes = total / 60;
    const qint64 rest = total - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString checklistStatusSymbol(const QString &status)
{
    if (status == QLatin1String("covered"))
        return QStringLiteral("checkmark.circle.fill");
    if (status == QLatin1String("partial"))
        return QStringLiteral("circle.lefthalf.filled");
    // Any status other than the two above gets the plain circle, so an unfamiliar word is no
    // error; signalKindSymbol falls back in the same way.
    return QStringLiteral("circle");
}

QString signalKindSymbol(const QString &kind)
{
    if (kind == QLatin1String("competitor"))
        return QStringLiteral("person.2.badge.gearshape");
    if (kind == QLatin1String("term"))
        return QStringLiteral("tag");
    return QStringLiteral("circle.dotted");
}

// ---- Coach nudge ----------------------------------------------------------

NudgeRef NudgeRef::read(const Json &object)
{
    return wire::decodeFields<NudgeRef>(object, "nudge reference", nudgeRefFields);
}

Json NudgeRef::toJson() const
{
    return wire::encodeFields(*this, nudgeRefFields);
}

CoachNudge CoachNudge::read(const Json &object)
{
    return wire::decodeFields<CoachNudge>(object, "coach_nudge", nudgeFields);
}

Json CoachNudge::toJson() const
{
    return wire::encodeFields(*this, nudgeFields);
}

namespace NudgeSlot {

// A text within the limit is returned as it came, repeated spaces included; only a cut text is
// rebuilt. With limit 2, "a  b c" has three words and becomes "a b…".
QString truncateWords(const QString &text, int limit)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A negative limit counts as 0, which reduces a text with at least one word to "…" alone.
    const int n = std::max(limit, 0);
    if (words.size() <= n)
        return text;
    return words.first(n).join(QLatin1Char(' ')) + QChar(0x2026);
}

// Stops as soon as one character more than the limit is seen, so a huge text is not walked to its
// end. With limit 3, "abcde" sets cut at the second character and returns at the fourth as "ab…",
// three characters in all; "abc" runs out first and is returned whole.
QString truncateCharacters(const QString &text, int limit)
{
    // Limits below 1 count as 1. Then count never equals n - 1, cut stays 0 and a longer text
    // becomes "…" alone.
    const int n = std::max(limit, 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = 0; // where the first n - 1 characters end
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        // position() is an index in UTF-16 units, as left() expects, so cut can be larger than the
        // number of characters counted.
        if (count == n - 1)
            cut = graphemes.position();
        if (count > n)
            return text.left(cut) + QChar(0x2026);
    }
    return text;
}

// The ellipsis added by the word step counts as a character in the second. When both steps cut,
// the second keeps 119 of more than 120 characters, so the first ellipsis falls away and is not
// doubled. Ten words of 15 letters pass the word step, measure 159 characters with their spaces
// and are cut by length alone.
QString shorten(const QString &text)
{
    return truncateCharacters(truncateWords(text, kWordLimit), kCharacterLimit);
}

} // namespace NudgeSlot

} // namespace ph::livecoach
