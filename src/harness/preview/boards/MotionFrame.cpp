#include "harness/preview/boards/MotionFrame.h"

#include "harness/preview/boards/SampleLevels.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ph::harness {

namespace {

// The record tap settles after this point with one overshoot of the stop
// button (and a swell of the glow) that is back at rest at the end.
constexpr double kSettleStart = 0.7;
// The retract's body has faded out by this point.
constexpr double kBodyGone = 0.4;
// The stop: red to purple to green, the arc three quarters round at the
// turn; the check arrives after kDoneAt, and the texts change at the turn and
// near the end.
constexpr double kTurn = 0.5;
constexpr double kDoneAt = 0.72;
constexpr double kReadyAt = 0.95;

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

const QColor kRingRed = rgb(1.0, 0.361, 0.361);
const QColor kTintRed = rgb(1.0, 0.36, 0.36);
const QColor kPurple = rgb(0.451, 0.384, 0.914);
const QColor kGreen = rgb(0.239, 0.863, 0.478);
const QColor kBadgeGreen = rgb(0.24, 0.86, 0.48);

// Each sRGB component from `from` to `to` by `fraction`.
QColor mix(const QColor &from, const QColor &to, double fraction)
{
    const auto part = [&](float a, float b) {
        return a + (b - a) * fraction;
    };
    return rgb(part(from.redF(), to.redF()), part(from.greenF(), to.greenF()), part(from.blueF(), to.blueF()));
}

// Half a sine wave over [start, start + length]: 0 at both ends, 1 in the middle.
double swell(double t, double start, double length)
{
    return std::sin(std::numbers::pi * (t - start) / length);
}

} // namespace

MotionFrame::MotionFrame(QObject *parent)
    : QObject(parent)
{ }

MotionFrame::MotionFrame(Kind kind, double t, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
    setT(t);
}

QString MotionFrame::labelFor(double t)
{
    return QStringLiteral("t=") + QString::asprintf("%.1f", t);
}

void MotionFrame::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit changed();
}

void MotionFrame::setT(double t)
{
    const double clamped = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    if (clamped == m_t)
        return;
    m_t = clamped;
    emit changed();
}

double MotionFrame::eased() const
{
    static const QEasingCurve easeOut(QEasingCurve::OutCubic);
    return easeOut.valueForProgress(m_t);
}

QColor MotionFrame::ringColor() const
{
    return m_kind == Kind::Retract ? kTintRed : mix(kPurple, kRingRed, eased());
}

double MotionFrame::ringWidth() const
{
    return m_kind == Kind::Retract ? 2.0 : 1.5 + 0.5 * eased();
}

double MotionFrame::glow() const
{
    if (m_kind == Kind::Retract)
        return 1.0;
    const double swelling = m_t <= kSettleStart ? 1.0 : 1.0 + 0.08 * swell(m_t, kSettleStart, 1.0 - kSettleStart);
    return eased() * swelling;
}

QList<double> MotionFrame::barHeights() const
{
    QList<double> heights;
    const auto &shape = SampleLevels::kLevels;
    for (size_t bar = 0; bar < shape.size(); ++bar) {
        // The record tap's bars rise one after another from the left; the
        // retract's meter stands at full level.
        const double level = m_kind == Kind::RecordTap ? std::clamp(m_t * 1.15 - double(bar) * 0.085, 0.0, 1.0) : 1.0;
        heights.append(level * shape[bar]);
    }
    return heights;
}

QString MotionFrame::timerText() const
{
    return m_kind == Kind::RecordTap && m_t < kTurn ? QStringLiteral("00:00") : QStringLiteral("00:01");
}

double MotionFrame::timerOpacity() const
{
    return m_kind == Kind::RecordTap ? 0.4 + 0.6 * eased() : 1.0;
}

double MotionFrame::stopScale() const
{
    if (m_kind != Kind::RecordTap)
        return 1.0;
    return m_t <= kSettleStart ? 0.6 + 0.4 * m_t / kSettleStart
                               : 1.0 + 0.24 * swell(m_t, kSettleStart, 1.0 - kSettleStart);
}

double MotionFrame::stopShadow() const
{
    if (m_kind != Kind::RecordTap || m_t <= kSettleStart)
        return 0.0;
    return 0.9 * swell(m_t, kSettleStart, 1.0 - kSettleStart);
}

double MotionFrame::stopOpacity() const
{
    return m_kind == Kind::RecordTap ? std::min(3.0 * m_t, 1.0) : 1.0;
}

double MotionFrame::stopTint() const
{
    return m_kind == Kind::RecordTap ? 0.16 * eased() : 0.16;
}

double MotionFrame::cardWidth() const
{
    return 300.0 - 100.0 * eased();
}

double MotionFrame::cornerRadius() const
{
    return 18.0 + 6.0 * eased();
}

double MotionFrame::pillPadding() const
{
    return 12.0 - 6.0 * eased();
}

double MotionFrame::bodyHeight() const
{
    return 120.0 - 120.0 * eased();
}

double MotionFrame::bodyOpacity() const
{
    return std::max(0.0, 1.0 - m_t / kBodyGone);
}

QColor MotionFrame::arcColor() const
{
    return m_t < kTurn ? mix(kRingRed, kPurple, m_t / kTurn) : mix(kPurple, kGreen, (m_t - kTurn) / (1.0 - kTurn));
}

double MotionFrame::arcProgress() const
{
    return m_t < kTurn ? 0.75 * m_t / kTurn : 0.75 + 0.25 * (m_t - kTurn) / (1.0 - kTurn);
}

double MotionFrame::pop() const
{
    constexpr double kPopEnd = 0.98;
    return m_t > kDoneAt && m_t < kPopEnd ? 1.0 + 0.035 * swell(m_t, kDoneAt, kPopEnd - kDoneAt) : 1.0;
}

bool MotionFrame::done() const
{
    return m_t > kDoneAt;
}

double MotionFrame::badgeScale() const
{
    return done() ? 1.0 + 0.26 * swell(m_t, kDoneAt, 1.0 - kDoneAt) : 1.0;
}

double MotionFrame::badgeShadow() const
{
    return done() ? 0.9 * swell(m_t, kDoneAt, 1.0 - kDoneAt) : 0.0;
}

double MotionFrame::badgeOpacity() const
{
    return done() ? std::min(7.0 * (m_t - kDoneAt), 1.0) : 0.0;
}

QString MotionFrame::title() const
{
    if (m_t < kTurn)
        return tr("Stopping…");
    return m_t < kReadyAt ? tr("Transcribing…") : tr("Ready to generate");
}

QString MotionFrame::subtitle() const
{
    return m_t < kReadyAt ? tr("A few seconds") : tr("13 min · both sides");
}

QColor MotionFrame::tintRed() const
{
    return kTintRed;
}

QColor MotionFrame::badgeGreen() const
{
    return kBadgeGreen;
}

} // namespace ph::harness

#include "moc_MotionFrame.cpp"
