/*
 * Decides which capability the card suggests and whether the card shows at all. refresh() feeds
 * the held report and three stored flags into the capability list, and the getters derive their
 * answers from that list each time they are called. A fetched report goes through setReport() and
 * so back to refresh(), and one changed signal covers all the properties that can change.
 */
#include "brief/SharpenModel.h"

#include "capture/PermissionService.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/NetworkClient.h"
#include "onboarding/OnboardingState.h"
#include "platform/UserDefaults.h"
#include "records/BackendServices.h"

namespace ph::brief {

// Settings and clock are kept by reference, so whatever is passed in must outlive the model.
SharpenModel::SharpenModel(platform::UserDefaults *defaults, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults ? *defaults : platform::UserDefaults::standard())
    , m_clock(clock ? *clock : Clock::shared())
    , m_capabilities(new onboarding::CapabilityListModel(this))
{
    // Only the dismissal date is watched here; a changed grant or enrolment flag shows after the
    // next refresh().
    connect(&m_defaults, &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kDismissedUntilKey))
            emit changed();
    });
    refresh();
}

void SharpenModel::setReport(const std::optional<records::OnboardingReport> &report)
{
    m_report = report;
    m_reportFailed = false;
    refresh();
}

void SharpenModel::fetchReport(AuthManager &session)
{
    const records::OnboardingService service {NetworkClient(session)};
    service.report<records::OnboardingReport>(this, [this](const APIResult<records::OnboardingReport> &reply) {
        // A failed fetch keeps the report held so far; with none held, the
        // card does not ask for what the report may well hold.
        if (reply) {
            setReport(reply.value());
        } else if (reply.error().isHttpError(404)) {
            // Handing the held report back leaves it as it is but clears the failed flag, so the
            // card may show again.
            setReport(m_report); // the account has no report yet
        } else if (!m_report && !m_reportFailed) {
            m_reportFailed = true;
            emit changed();
        }
    });
}

void SharpenModel::refresh()
{
    const bool mic = m_defaults.boolValue(QLatin1String(capture::PermissionService::kMicGrantedKey));
    const bool systemAudio = m_defaults.boolValue(QLatin1String(capture::PermissionService::kAudioTapGrantedKey));
    const bool enrolled = m_defaults.boolValue(QLatin1String(onboarding::OnboardingState::kEnrollmentDoneKey));
    m_capabilities->update(m_report, mic, systemAudio, enrolled);
    emit changed();
}

std::optional<onboarding::Capability> SharpenModel::suggested() const
{
    const double now = double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
    // Strictly later: a card put off at 1000.5 s is stored as 605800.5 and is still hidden at
    // exactly that second.
    if (!(now > m_defaults.doubleValue(QLatin1String(kDismissedUntilKey))))
        return std::nullopt;
    return onboarding::Capability::nextToUnlock(m_capabilities->capabilities());
}

bool SharpenModel::isVisible() const
{
    return suggested().has_value() && !(m_reportFailed && !m_report);
}

QString SharpenModel::capabilityId() const
{
    const auto capability = suggested();
    return capability ? capability->id : QString();
}

QString SharpenModel::name() const
{
    const auto capability = suggested();
    return capability ? capability->name : QString();
}

QString SharpenModel::hint() const
{
    const auto capability = suggested();
    return capability ? capability->unlock.value_or(QString()) : QString();
}

QString SharpenModel::progressText() const
{
    // Counts over the whole list, so the text stays the same while the card is put off.
    return QStringLiteral("%1/%2").arg(m_capabilities->armedCount()).arg(m_capabilities->rowCount());
}

void SharpenModel::later()
{
    const double now = double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
    m_defaults.set(QLatin1String(kDismissedUntilKey), now + double(kLaterSeconds));
    emit changed();
}

void SharpenModel::act()
{
    // The id is empty when nothing is suggested, for instance while the card is put off, and then
    // no signal goes out.
    const QString id = capabilityId();
    if (!id.isEmpty())
        emit actRequested(id);
}

} // namespace ph::brief

#include "moc_SharpenModel.cpp"
