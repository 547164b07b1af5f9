/*
 * Turns call data into the texts, symbol names and colours that the canvas shows. The functions
 * keep no state beyond constant tables and colours built on first use, so equal input gives equal
 * output, and the ones that tell an age take the current time from the caller. Status words go
 * through chains of exact comparisons whose last return covers absent or unknown words. Small
 * helpers for counts, clock times, rounding and joining carry the wording shared by the tile
 * summaries.
 */
#include "canvas/CanvasText.h"

#include "design/Palette.h"
#include "livecoach/CallStage.h"
#include "records/TimeText.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace ph::canvas::text {

namespace {

// Adds the leading # itself, so the palette strings must come without one.
QColor fromHex(const char *hex)
{
    return QColor::fromString(QLatin1StringView("#") + QLatin1StringView(hex));
}

// An absent value equals no word, and case counts: "Warn" is not "warn" and ends in the caller's
// fallback.
bool is(const OptText &value, const char *word)
{
    return value && *value == QLatin1StringView(word);
}

QString joined(const QStringList &parts, const QString &whenEmpty)
{
    return parts.isEmpty() ? whenEmpty : parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace

namespace colour {
// Each accessor parses its hex text on the first call and returns a copy of the kept colour, so
// callers may change what they get.
#define PH_CANVAS_COLOUR(name, hex)                                                                                    \
    QColor name()                                                                                                      \
    {                                                                                                                  \
        static const QColor value = fromHex(hex);                                                                      \
        return value;                                                                                                  \
    }
// Applied to each palette entry, this makes a constant named after the entry plus Hex. The
// expansion must come before the accessors below, which use those constants; entries that no
// accessor uses raise no warning thanks to maybe_unused.
#define PH_CANVAS_LEGACY(name, hex) [[maybe_unused]] constexpr const char *name##Hex = hex;
PH_LEGACY_COLOURS(PH_CANVAS_LEGACY)
#undef PH_CANVAS_LEGACY
PH_CANVAS_COLOUR(accent, phAccentHex)
PH_CANVAS_COLOUR(accentDeep, phAccentDeepHex)
PH_CANVAS_COLOUR(text, phTextHex)
PH_CANVAS_COLOUR(textSecondary, phTextSecondaryHex)
PH_CANVAS_COLOUR(textDisabled, phTextDisabledHex)
PH_CANVAS_COLOUR(error, phErrorHex)
PH_CANVAS_COLOUR(warning, phWarningHex)
PH_CANVAS_COLOUR(warningText, phWarningTextHex)
PH_CANVAS_COLOUR(success, phSuccessHex)
PH_CANVAS_COLOUR(shellDim, phShellDimHex)
PH_CANVAS_COLOUR(progressTrack, phProgressTrackHex)
#undef PH_CANVAS_COLOUR

QColor onTrackGreen()
{
    // Given here as channel fractions, so a change to the palette does not reach it.
    return QColor::fromRgbF(0.35f, 0.85f, 0.55f, 1.0f);
}
} // namespace colour

// ---- Cues ------------------------------------------------------------------

QString cueSymbol(const OptText &cueType)
{
    static const QHash<QString, QString> table {
        {QStringLiteral("signal"), QStringLiteral("eye")},
        {QStringLiteral("recommend"), QStringLiteral("lightbulb")},
        {QStringLiteral("competitor"), QStringLiteral("shield")},
        {QStringLiteral("roi"), QStringLiteral("dollarsign.circle")},
        {QStringLiteral("champion"), QStringLiteral("person.2")},
        {QStringLiteral("question"), QStringLiteral("questionmark.circle")},
        {QStringLiteral("research"), QStringLiteral("magnifyingglass")},
        {QStringLiteral("next_step"), QStringLiteral("arrow.right.circle")},
    };
    // An absent type is looked up as the empty string, which is not in the table, so it gets the
    // same symbol as an unknown type.
    return table.value(cueType.value_or(QString()), QStringLiteral("sparkles"));
}

QString cueHeadline(const OptText &pill, const OptText &text)
{
    // An empty pill counts as absent, so the cue's text takes its place.
    if (pill && !pill->isEmpty())
        return *pill;
    return text.value_or(QString());
}

QColor severityColor(const OptText &severity)
{
    if (is(severity, "urgent"))
        return colour::error();
    if (is(severity, "warn"))
        return colour::warning();
    return colour::accent();
}

// The middle level is spelled "warning" here but "warn" in severityColor; passing one kind of
// value to the other function gives its fallback colour.
QColor pressureColor(const OptText &pressure)
{
    if (is(pressure, "over"))
        return colour::error();
    if (is(pressure, "warning"))
        return colour::warning();
    return colour::textSecondary();
}

bool cueHasDetails(const OptText &detail, const OptText &evidence)
{
    return (detail && !detail->isEmpty()) || (evidence && !evidence->isEmpty());
}

// Returns indexes into history, newest first, leaving out the active cue. Only its newest
// occurrence is left out: with history A, B, A and A active, the search from the end skips index 2
// and the result is 1, 0. If the active cue is not in history, every row is returned.
QList<int> earlierCueRows(const QList<livecoach::CueFrame> &history, const std::optional<livecoach::CueFrame> &active)
{
    qsizetype skipped = -1;
    if (active)
        for (qsizetype i = history.size() - 1; i >= 0; --i)
            if (history[i] == *active) {
                skipped = i;
                break;
            }
    QList<int> rows;
    for (qsizetype i = history.size() - 1; i >= 0; --i)
        if (i != skipped)
            rows << int(i);
    return rows;
}

// "next_step" becomes "Next Step" and an absent type "Cue"; a type that is present but empty stays
// empty.
QString cueTypeLabel(const OptText &cueType)
{
    return titleCase(cueType.value_or(QStringLiteral("cue")));
}

// ---- Shared texts ------------------------------------------------------------

QString titleCase(const QString &key)
{
    // Works on a copy and lowers the rest of each word too, so "deal_ROI" becomes "Deal Roi" and
    // acronyms lose their capitals.
    QString out = key;
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    bool startOfWord = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            startOfWord = true;
            continue;
        }
        c = startOfWord ? c.toUpper() : c.toLower();
        startOfWord = false;
    }
    return out;
}

// Converting a double outside the range of qint64 is undefined in C++, so NaN becomes 0 and values
// beyond either end stop at the limit. Within range, 2.5 gives 3 and -2.5 gives -3.
qint64 roundSaturated(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value); // halves away from zero
    constexpr double top = 9223372036854775807.0; // 2^63, not representable as qint64
    if (rounded >= top)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -top)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

// Minutes are not split into hours: 125 gives "2:05" and 3725 gives "62:05". Negative times read
// "0:00", while an absent time reads "-".
QString clockText(const std::optional<qint64> &seconds)
{
    if (!seconds)
        return QStringLiteral("-");
    const qint64 total = std::max<qint64>(*seconds, 0);
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

// Zero and negative counts take the plural, as in "0 goals".
QString counted(qint64 count, const QString &singular, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

// ---- Talk dynamics -----------------------------------------------------------

QString shareText(const std::optional<double> &share)
{
    if (!share)
        return QStringLiteral("\u2014");
    // 0.456 reads "You 46%". The share is not limited here as it is in clampedShare, so 1.2 reads
    // "You 120%".
    return QStringLiteral("You %1%").arg(roundSaturated(*share * 100));
}

QString windowLabel(const std::optional<double> &windowSeconds)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative lengths.
    if (!windowSeconds || !(*windowSeconds > 0))
        return QStringLiteral("Recent");
    // Rounding puts the switch to minutes at 30 seconds: 30 / 60 rounds to 1 and reads "Last 1
    // min", 90 reads "Last 2 min", and 29.9 falls through to "Last 29s". The seconds cast below
    // therefore sees only small values.
    const qint64 minutes = roundSaturated(*windowSeconds / 60);
    if (minutes >= 1)
        return QStringLiteral("Last %1 min").arg(minutes);
    return QStringLiteral("Last %1s").arg(qint64(std::trunc(*windowSeconds)));
}

double clampedShare(const std::optional<double> &share)
{
    // NaN needs its own test because std::clamp would hand it back unchanged; infinities do end at
    // 0 or 1.
    if (!share || std::isnan(*share))
        return 0;
    return std::clamp(*share, 0.0, 1.0);
}

// ---- Business case -----------------------------------------------------------

QString formatValue(double value, const QLocale &locale)
{
    // Infinity and NaN have no whole or fractional part to choose a format by, so they skip the
    // locale formatting.
    if (!std::isfinite(value))
        return QString::number(value);
    const bool whole = value == std::trunc(value);
    QString text = locale.toString(value, 'f', whole ? 0 : 1);
    // Whole values are left out because their last zero counts: 100 must stay "100". The zero
    // digit and the decimal point come from the locale, and their sizes are used for the cut since
    // either may be longer than one QChar.
    if (!whole && text.endsWith(locale.zeroDigit()) && text.size() > 2) {
        // 4.04 rounds to 4.0: no fraction digit for a zero.
        const QString point = locale.decimalPoint();
        if (text.endsWith(point + locale.zeroDigit()))
            text.chop(point.size() + locale.zeroDigit().size());
    }
    return text.isEmpty() ? QString::number(value) : text;
}

// Required keys keep their given order; the other input keys follow once each, sorted, so the
// order the inputs arrive in does not move them. Required b, a with inputs d, a, c, d gives b, a,
// c, d.
QStringList slotOrder(const QStringList &required, const QStringList &inputKeys)
{
    QStringList order = required;
    QStringList rest;
    for (const QString &key : inputKeys)
        if (!required.contains(key) && !rest.contains(key))
            rest << key;
    std::sort(rest.begin(), rest.end());
    order << rest;
    return order;
}

QString businessCaseHint(const QString &status)
{
    if (status == QLatin1StringView("ready"))
        return QStringLiteral("ready");
    if (status == QLatin1StringView("needs_confirm"))
        return QStringLiteral("needs confirm");
    // Any other status, the empty one included, counts as still collecting.
    return QStringLiteral("collecting");
}

QString slotCountText(int filled, int total)
{
    return QStringLiteral("%1/%2 slots").arg(filled).arg(total);
}

// ---- Deal risk ---------------------------------------------------------------

QColor dealRiskStatusColor(const QString &status)
{
    // The same three words are tested in dealRiskStatusWord and dealRiskHeaderLine; a new status
    // has to be added to all three, or it shows as "Warming up" in the disabled colour.
    if (status == QLatin1StringView("at_risk"))
        return colour::warning();
    if (status == QLatin1StringView("watch"))
        return colour::textSecondary();
    if (status == QLatin1StringView("on_track"))
        return colour::onTrackGreen();
    return colour::textDisabled();
}

QString dealRiskStatusWord(const QString &status)
{
    if (status == QLatin1StringView("at_risk"))
        return QStringLiteral("At risk");
    if (status == QLatin1StringView("watch"))
        return QStringLiteral("Watch");
    if (status == QLatin1StringView("on_track"))
        return QStringLiteral("On track");
    return QStringLiteral("Warming up");
}

QString evidencedGapsText(int evidencedGaps)
{
    return counted(evidencedGaps, QStringLiteral("evidenced gap"), QStringLiteral("evidenced gaps"));
}

// For "at_risk" the line is just the count, such as "1 evidenced gap", whereas "watch" puts its
// word first: "Watch - 2 evidenced gaps". The count is ignored for the other statuses.
QString dealRiskHeaderLine(const QString &status, int evidencedGaps)
{
    if (status == QLatin1StringView("watch"))
        return QStringLiteral("Watch - ") + evidencedGapsText(evidencedGaps);
    if (status == QLatin1StringView("on_track"))
        return QStringLiteral("On track");
    if (status == QLatin1StringView("at_risk"))
        return evidencedGapsText(evidencedGaps);
    return QStringLiteral("Warming up - reading the call");
}

QString predictorSymbol(const OptText &status)
{
    if (is(status, "ok"))
        return QStringLiteral("checkmark.circle.fill");
    if (is(status, "gap"))
        return QStringLiteral("circle.lefthalf.filled");
    return QStringLiteral("circle");
}

QColor predictorSymbolColor(const OptText &status)
{
    if (is(status, "ok"))
        return colour::accent();
    if (is(status, "gap"))
        return colour::warningText();
    return colour::textDisabled();
}

// Differs from predictorSymbolColor just in the gap case, where the dot takes the warning colour
// and the symbol the warning text colour.
QColor predictorDotColor(const OptText &status)
{
    if (is(status, "ok"))
        return colour::accent();
    if (is(status, "gap"))
        return colour::warning();
    return colour::textDisabled();
}

// ---- Stage and progression ---------------------------------------------------

QString checklistSymbol(const QString &status)
{
    // Uses the same three symbols as predictorSymbol, with "covered" in the place of "ok" and
    // "partial" in that of "gap".
    if (status == QLatin1StringView("covered"))
        return QStringLiteral("checkmark.circle.fill");
    if (status == QLatin1StringView("partial"))
        return QStringLiteral("circle.lefthalf.filled");
    return QStringLiteral("circle");
}

QColor stageChecklistColor(const QString &status)
{
    if (status == QLatin1StringView("covered"))
        return colour::accent();
    if (status == QLatin1StringView("partial")) {
        // The accessor returned a copy, so lowering the alpha leaves the shared accent opaque for
        // other callers.
        QColor c = colour::accent();
        c.setAlphaF(0.6f);
        return c;
    }
    return colour::textDisabled();
}

QString coveredText(int covered, int total)
{
    return QStringLiteral("%1/%2 covered").arg(covered).arg(total);
}

// An unknown stage shows its raw key; parsedStageTitle returns nothing instead, for callers that
// must tell the two apart.
QString stageTitle(const QString &stage)
{
    const auto parsed = livecoach::parseCallStage(stage);
    return parsed ? livecoach::title(*parsed) : stage;
}

// A label that is present wins even when empty. Without one, the key is looked up as a sales term,
// and a key that is no known term is shown as it stands.
QString checklistTitle(const OptText &label, const QString &term)
{
    if (label)
        return *label;
    const auto parsed = livecoach::salesTermFromChecklistKey(term);
    return parsed ? livecoach::displayName(*parsed) : term;
}

// Reads the same statuses as stageChecklistColor but in other colours, and partial is a faded
// warning here, not a faded accent.
QColor progressionStatusColor(const QString &status)
{
    if (status == QLatin1StringView("covered"))
        return colour::success();
    if (status == QLatin1StringView("partial")) {
        QColor c = colour::warning();
        c.setAlphaF(0.8f);
        return c;
    }
    return colour::shellDim();
}

// Unlike pressureColor, this gives "ok" a colour of its own, so an absent or unknown pressure can
// be told from a good one.
QColor pressureDotColor(const OptText &pressure)
{
    if (is(pressure, "ok"))
        return colour::success();
    if (is(pressure, "warning"))
        return colour::warning();
    if (is(pressure, "over"))
        return colour::error();
    return colour::textDisabled();
}

QString totalTimeText(const std::optional<qint64> &elapsed, const std::optional<qint64> &budget)
{
    const QString e = clockText(elapsed);
    // 754 seconds of a 1800 second budget read "12:34 / 30:00". An absent elapsed time still shows
    // beside a budget, as "- / 30:00"; without a budget the slash goes too.
    return budget ? e + QStringLiteral(" / ") + clockText(budget) : e;
}

QString signalSymbol(const QString &kind)
{
    if (kind == QLatin1StringView("competitor"))
        return QStringLiteral("person.2.badge.gearshape");
    if (kind == QLatin1StringView("term"))
        return QStringLiteral("tag");
    return QStringLiteral("circle.dotted");
}

QString turnsAgoText(qint64 turns)
{
    // Asked in the turn under way; a negative count reads the same.
    if (turns <= 0)
        return QStringLiteral("\u00B7 just now");
    // One turn reads "1 turn ago" after the dot, two read "2 turns ago".
    return QStringLiteral("\u00B7 ") + counted(turns, QStringLiteral("turn ago"), QStringLiteral("turns ago"));
}

OptText parsedStageTitle(const QString &stage)
{
    const auto parsed = livecoach::parseCallStage(stage);
    return parsed ? OptText(livecoach::title(*parsed)) : std::nullopt;
}

// ---- Director ----------------------------------------------------------------

QString stageFitLabel(const OptText &fit)
{
    // An absent or unknown fit reads as on track, and stageFitColor falls back to the matching
    // green; the two chains have to change together.
    if (is(fit, "drifting"))
        return QStringLiteral("Drifting");
    if (is(fit, "stalled"))
        return QStringLiteral("Stalled");
    return QStringLiteral("On track");
}

QColor stageFitColor(const OptText &fit)
{
    if (is(fit, "drifting"))
        return colour::warning();
    if (is(fit, "stalled"))
        return colour::error();
    return colour::onTrackGreen();
}

// ---- Pre-call tiles ----------------------------------------------------------

OptText preparedAgo(const OptText &preparedAt, const QDateTime &now)
{
    if (!preparedAt)
        return std::nullopt;
    // A time that cannot be parsed is treated like an absent one, so no age is shown.
    const std::optional<QDateTime> at = records::parseInternetDateTime(*preparedAt);
    if (!at)
        return std::nullopt;
    // A time later than now gives a negative age, which the first test turns into "just now".
    const double x = double(at->msecsTo(now)) / 1000.0;
    // The minutes start at 90 seconds, and the casts cut off, not round: 90 gives "1m ago", 7100
    // gives "1h ago" and 86400 gives "1d ago".
    if (x < 90)
        return QStringLiteral("just now");
    if (x < 3600)
        return QStringLiteral("%1m ago").arg(qint64(x / 60));
    if (x < 86400)
        return QStringLiteral("%1h ago").arg(qint64(x / 3600));
    return QStringLiteral("%1d ago").arg(qint64(x / 86400));
}

OptText headerSubtitle(const OptText &company, const OptText &preparedAt, const QDateTime &now)
{
    QStringList parts;
    if (company && !company->isEmpty())
        parts << *company;
    if (const OptText ago = preparedAgo(preparedAt, now))
        parts << QStringLiteral("prepared ") + *ago;
    // No value, as opposed to an empty text, tells the caller that there is no subtitle to show.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Zero counts are left out: 2 goals, 0 questions and 1 objection read "2 goals · 1 objection
// prepped". With nothing to count the text is "Ready".
QString callPlanSummary(int goals, int questions, int objections)
{
    QStringList parts;
    if (goals > 0)
        parts << counted(goals, QStringLiteral("goal"), QStringLiteral("goals"));
    if (questions > 0)
        parts << counted(questions, QStringLiteral("question"), QStringLiteral("questions"));
    if (objections > 0)
        parts << counted(objections, QStringLiteral("objection prepped"), QStringLiteral("objections prepped"));
    return joined(parts, QStringLiteral("Ready"));
}

// Unlike callPlanSummary, this and the next two summaries show a zero count, as in "0 pain
// hypotheses to probe".
QString painsSummary(int count)
{
    return counted(count, QStringLiteral("pain hypothesis to probe"), QStringLiteral("pain hypotheses to probe"));
}

QString likelyQuestionsSummary(int count)
{
    return counted(count, QStringLiteral("question with a prepped answer"),
                   QStringLiteral("questions with prepped answers"));
}

QString technicalSummary(int count)
{
    return counted(count, QStringLiteral("question to expect"), QStringLiteral("questions to expect"));
}

QString battlecardSummary(const QStringList &competitors, int differentiators, int proofPoints)
{
    // Competitor names replace the counts entirely; differentiators and proof points appear only
    // when no name is given.
    if (!competitors.isEmpty())
        return competitors.join(QStringLiteral(" \u00B7 "));
    QStringList parts;
    if (differentiators > 0)
        parts << counted(differentiators, QStringLiteral("differentiator"), QStringLiteral("differentiators"));
    if (proofPoints > 0)
        parts << counted(proofPoints, QStringLiteral("proof point"), QStringLiteral("proof points"));
    return joined(parts, QStringLiteral("Ready"));
}

QString committeeSummary(int prospectSide, int sellerSide)
{
    QStringList parts;
    if (prospectSide > 0)
        parts << QStringLiteral("%1 prospect side").arg(prospectSide);
    if (sellerSide > 0)
        parts << QStringLiteral("%1 your side").arg(sellerSide);
    return joined(parts, QStringLiteral("\u2014"));
}

QString personName(const OptText &name, const OptText &email)
{
    // Empty texts count as absent, so an empty name still falls back to the email and an empty
    // email to the dash.
    if (name && !name->isEmpty())
        return *name;
    if (email && !email->isEmpty())
        return *email;
    return QStringLiteral("\u2014");
}

QString sourceTagText(const OptText &source)
{
    return source.value_or(QString()).toUpper();
}

// Compares the source as received, in lower case; the upper-cased result of sourceTagText would
// match neither word.
QColor sourceTagColor(const OptText &source)
{
    if (is(source, "research"))
        return colour::accent();
    if (is(source, "context"))
        return colour::accentDeep();
    return colour::textSecondary();
}

QList<QStringList> chipRows(const QStringList &items)
{
    QList<QStringList> rows;
    // Items go in pairs, and mid() stops at the end of the list, so five items give rows of 2, 2
    // and 1, and an empty list gives no rows.
    for (qsizetype i = 0; i < items.size(); i += 2)
        rows << items.mid(i, 2);
    return rows;
}

// ---- Zoom --------------------------------------------------------------------

double clampMagnification(double value)
{
    // std::clamp would let NaN through, so it is turned into the unscaled size first.
    if (std::isnan(value))
        return 1.0;
    return std::clamp(value, 0.4, 1.6);
}

// Does not limit the value itself: 0.85 reads "85%", and a value outside the zoom range is shown
// as given.
QString zoomPercent(double magnification)
{
    return QString::number(roundSaturated(magnification * 100)) + QLatin1Char('%');
}

} // namespace ph::canvas::text
