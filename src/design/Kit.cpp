/*
 * Computes captions, coordinates and sizes from plain values; nothing is stored between calls.
 * Several functions check odd input first, some with tests written as !(x > 0) so that NaN fails
 * them too, and clamp the result last. trendMaxValue() and barMaxValue() give scales never below
 * 1, which suit trendPoints() and barFillWidth() as divisors.
 */
#include "design/Kit.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace ph::design::kit {

QString formatCallTime(Seconds elapsed)
{
    const double seconds = elapsed.count();
    if (std::isnan(seconds) || std::isinf(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    // Rounding comes before the split into fields, so 59.6 shows as 1:00, not 0:60, and 3599.5 as
    // 1:00:00.
    const double rounded = std::round(seconds);
    // The largest qint64 becomes 2^63 as a double, one past what the cast below can hold, hence
    // >=.
    if (rounded >= double(std::numeric_limits<qint64>::max()))
        return QStringLiteral("0:00");
    const qint64 s = qint64(rounded);
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

QString rateText(double rate)
{
    if (std::isfinite(rate) && rate == std::round(rate) && std::abs(rate) < 1e15)
        return QString::number(qint64(rate)) + QLatin1Char('x');
    // The C library's rounding (1.25 gives 1.2x), as in every other caption.
    char text[64];
    std::snprintf(text, sizeof text, "%.1fx", rate);
    return QString::fromLatin1(text);
}

double playbackProgress(Seconds position, Seconds duration)
{
    if (!(duration.count() > 0))
        return 0;
    const double q = position / duration;
    if (std::isnan(q))
        return 0;
    return std::clamp(q, 0.0, 1.0);
}

bool isBarPlayed(int index, int count, double progress)
{
    // Bars spread evenly over 0 to 1: with 5 bars at progress 0.5, bars 0, 1 and 2 count as
    // played. A single bar divides by 1, not 0.
    const double d = count >= 2 ? count - 1 : 1;
    return index / d <= progress;
}

double waveformBarHeight(double peak, double stripHeight)
{
    const double h = stripHeight * peak;
    return std::isnan(h) ? 3 : std::max(h, 3.0);
}

std::optional<Seconds> seekTime(double x, double width, Seconds duration)
{
    if (!(duration.count() > 0) || !(width > 0))
        return std::nullopt;
    // std::clamp passes NaN through, so it is mapped to 0 first. At x 50 of 200 in a 120 s call
    // the result is 30 s.
    const double clamped = std::isnan(x) ? 0 : std::clamp(x, 0.0, width);
    return duration * clamped / width;
}

int activeSectionIndex(const QList<Seconds> &starts, Seconds position)
{
    // Expects starts in ascending order: for 0, 30, 75 and position 40 the result is 1.
    for (qsizetype i = starts.size() - 1; i >= 0; --i) {
        if (starts[i] <= position)
            return int(i);
    }
    return -1;
}

double trendMaxValue(const QList<QList<double>> &series)
{
    double m = 1;
    bool any = false;
    for (const auto &values : series) {
        for (double v : values) {
            m = any ? std::max(m, v) : v;
            any = true;
        }
    }
    return any ? std::max(m, 1.0) : 1.0;
}

QList<QPointF> trendPoints(const QList<double> &values, double maxValue, double width, double height)
{
    QList<QPointF> points;
    const qsizetype n = values.size();
    if (n < 2)
        return points;
    points.reserve(n);
    // Values 0, 5, 10 at maxValue 10 in a 100 x 40 plot give (0, 40), (50, 20), (100, 0).
    for (qsizetype i = 0; i < n; ++i)
        points.append(QPointF(width * double(i) / double(n - 1), height * (1 - values[i] / maxValue)));
    return points;
}

double barMaxValue(const QList<double> &values)
{
    if (values.isEmpty())
        return 1;
    return std::max(*std::max_element(values.begin(), values.end()), 1.0);
}

double barFillWidth(double value, double maxValue, double trackWidth)
{
    // There is no upper cap, so a value above maxValue passes the end of the track.
    const double w = trackWidth * value / maxValue;
    return std::isnan(w) ? 2 : std::max(w, 2.0);
}

QString barValueCaption(double value, const QString &unit)
{
    const double t = std::trunc(value);
    QString caption;
    // 2^63 is exactly representable; anything at or beyond it has no qint64 form.
    if (std::isfinite(t) && t >= -9223372036854775808.0 && t < 9223372036854775808.0)
        caption = QString::number(qint64(t));
    else
        caption = QStringLiteral("–");
    if (!unit.isNull())
        caption += QLatin1Char(' ') + unit;
    return caption;
}

QList<QPointF> sparklinePoints(const QList<double> &values, double width, double height)
{
    QList<QPointF> points;
    const qsizetype n = values.size();
    if (n < 2)
        return points;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double r = *hi - *lo;
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // A flat series would divide 0 by 0.
        const double f = r == 0 ? 0.5 : (values[i] - *lo) / r;
        points.append(QPointF(width * double(i) / double(n - 1), height * (1 - f)));
    }
    return points;
}

QList<double> columnWidths(const QList<double> &fixedWidths, double width, double sidePadding, double spacing)
{
    const qsizetype n = fixedWidths.size();
    QList<double> widths(n, 0);
    if (n == 0)
        return widths;
    // Width 400, padding 10, spacing 5 and columns 100, -1, -1: 370 is left after paddings and
    // gaps, 270 after the fixed column, so the other two get 135 each.
    double left = width - 2 * sidePadding - double(n - 1) * spacing;
    int flexible = 0;
    for (double w : fixedWidths) {
        if (w >= 0)
            left -= w;
        else
            ++flexible;
    }
    const double share = flexible > 0 ? std::max(left, 0.0) / flexible : 0;
    for (qsizetype i = 0; i < n; ++i)
        widths[i] = fixedWidths[i] >= 0 ? fixedWidths[i] : share;
    return widths;
}

double meterBarWeight(int index)
{
    switch (index) {
    case 0: return 0.6;
    case 2: return 0.75;
    default: return 1.0;
    }
}

double meterBarHeight(int index, double level, double maxHeight)
{
    const double h = 4 + meterBarWeight(index) * (maxHeight - 4) * level;
    if (std::isnan(h))
        return 4;
    // The lower bound is applied last, so 4 wins even when maxHeight is smaller.
    return std::max(std::min(h, maxHeight), 4.0);
}

std::chrono::milliseconds meterBarDuration(int index)
{
    return std::chrono::milliseconds(150 + 50 * index);
}

QString filterCode(const QString &text, int maxLength)
{
    QString code;
    int kept = 0;
    // Walking code points keeps surrogate pairs whole and makes maxLength count code points, not
    // UTF-16 units.
    for (const char32_t c : text.toUcs4()) {
        if (kept >= maxLength)
            break;
        if (QChar::isDigit(c) || QChar::category(c) == QChar::Number_Letter
            || QChar::category(c) == QChar::Number_Other) {
            code += QString::fromUcs4(&c, 1);
            ++kept;
        }
    }
    return code;
}

int activeCodeSlot(bool focused, int length, int maxLength)
{
    if (!focused || maxLength <= 0)
        return -1;
    // A full code keeps the last box active: length 6 of 6 gives index 5.
    return std::min(maxLength - 1, length);
}

QList<double> shimmerStops(double phase)
{
    // At phase 0.1 the stops are 0, 0.1 and 0.4.
    return {std::clamp(phase - 0.3, 0.0, 1.0), std::clamp(phase, 0.0, 1.0), std::clamp(phase + 0.3, 0.0, 1.0)};
}

} // namespace ph::design::kit
