#pragma once

// The words, numbers and colours the live canvas and the cue views show,
// as pure functions of the values the frames carry: cue symbol, headline and
// tint, time-pressure colour, titles, clock and share texts, the business
// case's value format and slot order, the pre-call tiles' summaries and the
// deal-risk words. No UI types beyond QColor; `now` is passed in.

#include "livecoach/CanvasFrames.h"
#include "livecoach/Cue.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::canvas::text {

using OptText = std::optional<QString>;

// The colours of the design system's legacy names the canvas uses.
namespace colour {
QColor accent();
QColor accentDeep();
QColor text();
QColor textSecondary();
QColor textDisabled();
QColor error();
QColor warning();
QColor warningText();
QColor success();
QColor shellDim();
QColor progressTrack();
// The fixed green of an on-track deal and a call that fits its stage.
QColor onTrackGreen();
} // namespace colour

// ---- Cues
QString cueSymbol(const OptText &cueType);
QString cueHeadline(const OptText &pill, const OptText &text);
QColor severityColor(const OptText &severity);
QColor pressureColor(const OptText &pressure);
bool cueHasDetails(const OptText &detail, const OptText &evidence);
// The rows of `history` (oldest first) that the earlier-cues list shows,
// newest first: all but the active pill's own entry, its last entry equal to
// the pill's cue. Cues without an id, or repeating one, stay listed.
QList<int> earlierCueRows(const QList<livecoach::CueFrame> &history, const std::optional<livecoach::CueFrame> &active);
// "next_step" -> "Next Step"; absent -> "Cue".
QString cueTypeLabel(const OptText &cueType);

// ---- Shared texts
// Underscores to spaces, then each word capitalised ("understand_problem" ->
// "Understand Problem").
QString titleCase(const QString &key);
// Whole seconds as "m:ss", minutes growing past 59; "-" without a value.
QString clockText(const std::optional<qint64> &seconds);
// Rounds half away from zero into a 64-bit integer, saturating at its ends
// (NaN gives 0).
qint64 roundSaturated(double value);
// Counted words: "1 gap", "2 gaps", "0 gaps".
QString counted(qint64 count, const QString &singular, const QString &plural);

// ---- Talk dynamics
QString shareText(const std::optional<double> &share);
QString windowLabel(const std::optional<double> &windowSeconds);
double clampedShare(const std::optional<double> &share);

// ---- Business case
QString formatValue(double value, const QLocale &locale = QLocale());
QStringList slotOrder(const QStringList &required, const QStringList &inputKeys);
QString businessCaseHint(const QString &status);
QString slotCountText(int filled, int total);

// ---- Deal risk
QColor dealRiskStatusColor(const QString &status);
QString dealRiskStatusWord(const QString &status);
// The expanded header's words for statuses other than "at_risk".
QString dealRiskHeaderLine(const QString &status, int evidencedGaps);
// "1 evidenced gap", "3 evidenced gaps".
QString evidencedGapsText(int evidencedGaps);
QString predictorSymbol(const OptText &status);
QColor predictorSymbolColor(const OptText &status);
QColor predictorDotColor(const OptText &status);

// ---- Stage and progression
QString checklistSymbol(const QString &status);
QColor stageChecklistColor(const QString &status);
QString coveredText(int covered, int total);
QString stageTitle(const QString &stage);
QString checklistTitle(const OptText &label, const QString &term);
QColor progressionStatusColor(const QString &status);
QColor pressureDotColor(const OptText &pressure);
QString totalTimeText(const std::optional<qint64> &elapsed, const std::optional<qint64> &budget);
QString signalSymbol(const QString &kind);
// "· 1 turn ago", "· 3 turns ago"; "· just now" for 0 (or fewer).
QString turnsAgoText(qint64 turns);
// The title of the stage a progression insight names; nothing when it names
// none.
OptText parsedStageTitle(const QString &stage);

// ---- Director
QString stageFitLabel(const OptText &fit);
QColor stageFitColor(const OptText &fit);

// ---- Pre-call tiles
// "just now", "5m ago", "2h ago", "3d ago"; nothing for an unreadable date.
OptText preparedAgo(const OptText &preparedAt, const QDateTime &now);
OptText headerSubtitle(const OptText &company, const OptText &preparedAt, const QDateTime &now);
QString callPlanSummary(int goals, int questions, int objections);
QString painsSummary(int count);
QString likelyQuestionsSummary(int count);
QString technicalSummary(int count);
QString battlecardSummary(const QStringList &competitors, int differentiators, int proofPoints);
QString committeeSummary(int prospectSide, int sellerSide);
QString personName(const OptText &name, const OptText &email);
QString sourceTagText(const OptText &source);
QColor sourceTagColor(const OptText &source);
// Consecutive pairs of the items (an odd last one alone).
QList<QStringList> chipRows(const QStringList &items);

// ---- Zoom
double clampMagnification(double value);
QString zoomPercent(double magnification);

} // namespace ph::canvas::text
