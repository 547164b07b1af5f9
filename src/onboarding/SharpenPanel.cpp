#include "onboarding/SharpenPanel.h"

#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "onboarding/OnboardingState.h"
#include "platform/UserDefaults.h"

namespace ph::onboarding {

std::optional<SharpenSuggestion> sharpenSuggestion(const std::optional<records::OnboardingReport> &report,
                                                   bool micGranted, bool systemAudioGranted, bool enrolled, double now,
                                                   double dismissedUntil)
{
    if (!(now > dismissedUntil))
        return std::nullopt;
    const QList<Capability> capabilities = Capability::build(report, micGranted, systemAudioGranted, enrolled);
    const std::optional<Capability> next = Capability::nextToUnlock(capabilities);
    if (!next)
        return std::nullopt;
    return SharpenSuggestion {*next, Capability::armedCount(capabilities), capabilities.size()};
}

SharpenPanelModel::SharpenPanelModel(QObject *parent)
    : SharpenPanelModel(platform::UserDefaults::standard(), parent)
{ }

SharpenPanelModel::SharpenPanelModel(platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    refresh();
}

QVariant SharpenPanelModel::report() const
{
    return m_report ? QVariant::fromValue(*m_report) : QVariant();
}

void SharpenPanelModel::setReport(const QVariant &report)
{
    if (report.canConvert<records::OnboardingReport>())
        setReport(std::optional<records::OnboardingReport>(report.value<records::OnboardingReport>()));
    else
        setReport(std::optional<records::OnboardingReport>());
}

void SharpenPanelModel::setReport(const std::optional<records::OnboardingReport> &report)
{
    m_report = report;
    emit reportChanged();
    refresh();
}

QString SharpenPanelModel::progress() const
{
    return m_suggestion ? QStringLiteral("%1/%2").arg(m_suggestion->armed).arg(m_suggestion->total) : QString();
}

void SharpenPanelModel::refresh()
{
    // The same facts a fresh permission check reads.
    const bool mic = m_defaults.boolValue(QString::fromLatin1(capture::PermissionService::kMicGrantedKey));
    const bool systemAudio = m_defaults.boolValue(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey));
    const bool enrolled = m_defaults.boolValue(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey));
    const double now = double(Clock::shared().now().toMSecsSinceEpoch()) / 1000.0;
    const double dismissedUntil = m_defaults.doubleValue(QString::fromLatin1(kDismissedUntilKey));
    std::optional<SharpenSuggestion> next
        = sharpenSuggestion(m_report, mic, systemAudio, enrolled, now, dismissedUntil);
    if (next == m_suggestion)
        return;
    m_suggestion = std::move(next);
    emit changed();
}

void SharpenPanelModel::remindLater()
{
    const double now = double(Clock::shared().now().toMSecsSinceEpoch()) / 1000.0;
    m_defaults.set(QString::fromLatin1(kDismissedUntilKey), now + kRemindLaterSeconds);
    refresh();
}

} // namespace ph::onboarding
