/*
 * Maps widget state and numbers to what the views draw, without keeping any state of its own. The
 * free functions hold the rules in typed form; the WidgetRules methods after them convert QML's
 * ints and variants, call the function of the same name and hand back a type QML can use. Enum
 * results cross as plain numbers, so the enums in WidgetRules must list their values in the same
 * order as BarContent and CallElement.
 */
#include "widget/WidgetRules.h"

#include <algorithm>
#include <cmath>

namespace ph::widget {

using Mode = WidgetViewModel::WidgetMode;
using Readiness = WidgetViewModel::WidgetReadiness;
using Pill = WidgetViewModel::RightPillState;

BarContent barContent(Mode mode, bool isCheckingPermissions, Readiness readiness, bool isPaused)
{
    // In a call the readiness no longer matters.
    if (mode == Mode::ActiveCall)
        return isPaused ? BarContent::PausedCall : BarContent::LiveCall;
    // Tested before the readiness, which starts out as Ready in the view model: without this the
    // listen pill would show before the first check is done.
    if (isCheckingPermissions)
        return BarContent::SkeletonLoader;
    switch (readiness) {
    case Readiness::OnboardingRequired: return BarContent::FinishOnboarding;
    case Readiness::MicPermissionRequired: return BarContent::AllowMicrophone;
    case Readiness::AudioCaptureRequired: return BarContent::AllowAudioCapture;
    case Readiness::Ready: break;
    }
    return BarContent::ListenPill;
}

CallElement callElement(Pill state)
{
    switch (state) {
    case Pill::NewGuidance: return CallElement::NewGuidance;
    case Pill::NewObjection: return CallElement::NewObjection;
    case Pill::None:
    case Pill::Listen:
    case Pill::Done: break;
    }
    return CallElement::Chevron;
}

LevelBar levelBar(int index, double level, double baseHeight, double maxHeight, const QList<QColor> &colours)
{
    struct Band
    {
        double low, high, factor;
    };
    // The factor is the bar's share of the height range: at full level, with base 4 and maximum
    // 20, the bars reach 15.2, 20 and 18.4.
    static constexpr Band kBands[kLevelBarCount] = {{0.0, 0.33, 0.7}, {0.33, 0.66, 1.0}, {0.66, 1.0, 0.9}};
    const Band &band = kBands[std::clamp(index, 0, kLevelBarCount - 1)];
    if (!std::isfinite(level))
        level = 0;

    LevelBar bar;
    // Level 0.5 fills bar 0 completely, bar 1 to about 0.52 (0.17 / 0.33) and bar 2 not at all.
    if (level > band.low)
        bar.fill = std::clamp((level - band.low) / (band.high - band.low), 0.0, 1.0);
    const double height = baseHeight + bar.fill * (maxHeight - baseHeight) * band.factor;
    // The base wins if the maximum is smaller than it, a case in which std::clamp would be
    // undefined.
    bar.height = std::max(std::min(height, maxHeight), baseHeight);
    const bool lit = bar.fill > 0;
    bar.widthScale = lit ? 1.0 : 0.7;
    // A lit bar does not fade below 0.6, so even a fill of 0.05 stands out from an unlit bar at
    // 0.3.
    bar.opacity = lit ? std::max(bar.fill, 0.6) : 0.3;
    bar.glow = bar.fill > 0.5;
    if (!colours.isEmpty())
        bar.colour = colours.at(std::min<qsizetype>(index, colours.size() - 1));
    return bar;
}

QString sessionBannerText(livecall::LiveCallState::BannerKind kind, std::optional<qint64> secondsRemaining)
{
    using Kind = livecall::LiveCallState::BannerKind;
    switch (kind) {
    case Kind::None: return {};
    case Kind::Rotating: return QStringLiteral("Refreshing live coach session…");
    case Kind::ApproachingHandoff:
        // A count of 12 gives "in 12s"; zero, a negative count or no count gives the sentence
        // without a number.
        if (secondsRemaining && *secondsRemaining >= 1)
            return QStringLiteral("Session refreshing in %1s - coaching continues").arg(*secondsRemaining);
        return QStringLiteral("Session refreshing soon - coaching continues");
    case Kind::ConnectionLost: return QStringLiteral("Lost the connection to the coach \u2014 reconnecting\u2026");
    case Kind::TranscriptionLost:
        return QStringLiteral("Lost the connection to live transcription \u2014 reconnecting\u2026");
    case Kind::TranscriptionTooSlow:
        return QStringLiteral(
            "Your connection is too slow for live transcription: some of the call is not being transcribed live");
    }
    return {};
}

QString insightQuestionLine(const QString &kind, const QString &statement)
{
    if ((kind != u"objection" && kind != u"guidance") || statement.isEmpty())
        return {};
    return QStringLiteral("Q. %1").arg(statement.left(1).toUpper() + statement.mid(1));
}

QString insightAnswerText(const QString &kind, const QString &respond, const QStringList &openers)
{
    QString answer;
    if (kind == u"objection" || kind == u"guidance")
        answer = respond;
    else if (kind == u"callOpener")
        answer = openers.join(u'\n');
    // An unknown kind ends here too, so the view does not get an empty pair of quotation marks.
    if (answer.isEmpty())
        return {};
    return QStringLiteral("\u201C%1\u201D").arg(answer);
}

// ---- WidgetRules ------------------------------------------------------------

int WidgetRules::barContent(int mode, bool isCheckingPermissions, int readiness, bool isPaused) const
{
    // The widget:: prefix reaches the free function, which the member of the same name hides. In
    // the two insight methods below, leaving it out would make them call themselves without end.
    return int(widget::barContent(Mode(mode), isCheckingPermissions, Readiness(readiness), isPaused));
}

int WidgetRules::callElement(int rightPillState) const
{
    return int(widget::callElement(Pill(rightPillState)));
}

QVariantMap WidgetRules::levelBar(int index, double level, double baseHeight, double maxHeight,
                                  const QVariantList &colours) const
{
    QList<QColor> list;
    // A value that is no colour becomes an invalid QColor but keeps its place, so the colours
    // after it stay with their bars.
    for (const QVariant &colour : colours)
        list.append(colour.value<QColor>());
    const LevelBar bar = widget::levelBar(index, level, baseHeight, maxHeight, list);
    return {
        {QStringLiteral("height"), bar.height},   {QStringLiteral("widthScale"), bar.widthScale},
        {QStringLiteral("opacity"), bar.opacity}, {QStringLiteral("glow"), bar.glow},
        {QStringLiteral("colour"), bar.colour},
    };
}

QString WidgetRules::sessionBannerText(int kind, const QVariant &seconds) const
{
    std::optional<qint64> remaining;
    // canConvert looks at the type, not the content: a text that is not a number passes and
    // becomes 0, which gives the sentence without a number.
    if (seconds.isValid() && !seconds.isNull() && seconds.canConvert<qint64>())
        remaining = seconds.toLongLong();
    return widget::sessionBannerText(livecall::LiveCallState::BannerKind(kind), remaining);
}

QString WidgetRules::insightQuestionLine(const QString &kind, const QString &statement) const
{
    return widget::insightQuestionLine(kind, statement);
}

QString WidgetRules::insightAnswerText(const QString &kind, const QString &respond, const QVariant &openers) const
{
    return widget::insightAnswerText(kind, respond, openers.toStringList());
}

} // namespace ph::widget

#include "moc_WidgetRules.cpp"
