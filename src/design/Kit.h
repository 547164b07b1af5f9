#pragma once

// Pure functions behind the shared components: time and rate captions,
// playback and seek arithmetic, chart scales, table column widths, level
// meter heights and the one-time-code filter. The QML components only
// draw what these return.

#include <QList>
#include <QPointF>
#include <QString>

#include <chrono>
#include <optional>

namespace ph::design::kit {

// ---- Call player and sections ----

// Times of the call player: seconds with a fraction, as the media player
// gives them.
using Seconds = std::chrono::duration<double>;

// "m:ss" below an hour, "h:mm:ss" from an hour on; the value is rounded to
// the nearest second, halves away from zero. Negative, infinite or NaN: "0:00".
QString formatCallTime(Seconds elapsed);
// "1x", "2x" for whole rates, else one decimal: "1.5x".
QString rateText(double rate);
// position / duration clamped to 0…1; 0 without a duration or for NaN.
double playbackProgress(Seconds position, Seconds duration);
// Whether waveform bar i of n counts as played at this progress.
bool isBarPlayed(int index, int count, double progress);
// Height of a waveform bar: the strip height times the peak, at least 3 (NaN: 3).
double waveformBarHeight(double peak, double stripHeight);
// The time a press or drag at x on a strip of this width seeks to; nothing
// without a duration or a width.
std::optional<Seconds> seekTime(double x, double width, Seconds duration);
// The section that holds the position: scanning from the last to the first,
// the first whose start is at or before it; -1 when none.
int activeSectionIndex(const QList<Seconds> &starts, Seconds position);

// ---- Charts ----

// Top of the trend chart's scale: the largest value of all series, never below 1.
double trendMaxValue(const QList<QList<double>> &series);
// A series' points in plot coordinates (y down); empty below two values.
QList<QPointF> trendPoints(const QList<double> &values, double maxValue, double width, double height);
// The value that fills a whole bar track: the largest bar, never below 1.
double barMaxValue(const QList<double> &values);
// Width of a bar's filled part: the share of the track, at least 2.
double barFillWidth(double value, double maxValue, double trackWidth);
// A bar's caption: the value truncated toward zero, then " unit" when given.
// A value with no whole-number form shows an en dash.
QString barValueCaption(double value, const QString &unit);
// A sparkline's points, scaled from the series' own minimum (bottom) to its
// maximum (top); a flat series sits at half height. Empty below two values.
QList<QPointF> sparklinePoints(const QList<double> &values, double width, double height);

// ---- Data table ----

// Widths of the columns of a row `width` wide: a column with a width (>= 0)
// keeps it; the columns without one (negative or NaN) share equally what the
// paddings, gaps and fixed columns leave (never below 0).
QList<double> columnWidths(const QList<double> &fixedWidths, double width, double sidePadding, double spacing);

// ---- Level meter ----

// Emphasis of meter bar i: 0.6, 1.0, 0.75, then 1.0.
double meterBarWeight(int index);
// Height of meter bar i at a level: 4 + weight × (maxHeight − 4) × level,
// capped at maxHeight and raised to at least 4.
double meterBarHeight(int index, double level, double maxHeight);
// Duration of bar i's animation: 150 ms + 50 ms × i.
std::chrono::milliseconds meterBarDuration(int index);

// ---- One-time code ----

// The numeric characters of text, the first maxLength of them.
QString filterCode(const QString &text, int maxLength);
// The box where the next digit goes, or -1 when the input has no focus.
int activeCodeSlot(bool focused, int length, int maxLength);

// ---- Shimmer ----

// Clamped gradient stop positions of the skeleton shimmer at a phase:
// phase − 0.3, phase, phase + 0.3, each kept within 0…1.
QList<double> shimmerStops(double phase);

} // namespace ph::design::kit
