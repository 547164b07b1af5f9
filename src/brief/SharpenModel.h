#pragma once

// The readiness nudge at the top of the home panel ("Sharpen your aide"):
// the next capability worth switching on, with its hint, unless the user put
// the card off for seven days. Its rows are the onboarding's
// CapabilityListModel, built from the seller's onboarding report (fetched on
// the session), the capture grants and the voice enrolment. Main thread only.

#include "onboarding/CapabilityListModel.h"
#include "records/OnboardingReport.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ph {
class AuthManager;
class Clock;
} // namespace ph
namespace ph::platform {
class UserDefaults;
}

namespace ph::brief {

class SharpenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home panel")
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString capabilityId READ capabilityId NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(ph::onboarding::CapabilityListModel *capabilities READ capabilities CONSTANT)
public:
    static constexpr char kDismissedUntilKey[] = "ph_sharpen_dismissed_until";
    static constexpr qint64 kLaterSeconds = 604800;

    // `clock`: Clock::shared(); `defaults`: the standard settings.
    explicit SharpenModel(platform::UserDefaults *defaults = nullptr, Clock *clock = nullptr,
                          QObject *parent = nullptr);

    bool isVisible() const;
    QString capabilityId() const;
    QString name() const;
    QString hint() const;
    QString progressText() const;
    onboarding::CapabilityListModel *capabilities() const { return m_capabilities; }

    // The seller's report (nothing when the account has none yet).
    void setReport(const std::optional<records::OnboardingReport> &report);
    const std::optional<records::OnboardingReport> &report() const { return m_report; }
    // Fetches the report on the session, then refreshes; while it could not
    // be fetched and none is held, the card is hidden (it would ask for what
    // the seller already told).
    void fetchReport(AuthManager &session);
    // Reads the grants, the enrolment and the stored date again.
    Q_INVOKABLE void refresh();
    // "Later": hidden for seven days from now.
    Q_INVOKABLE void later();
    // "Do it": asks the home panel to act on the capability shown.
    Q_INVOKABLE void act();

signals:
    void changed();
    void actRequested(const QString &capabilityId);

private:
    std::optional<onboarding::Capability> suggested() const;

    platform::UserDefaults &m_defaults;
    Clock &m_clock;
    onboarding::CapabilityListModel *m_capabilities;
    std::optional<records::OnboardingReport> m_report;
    bool m_reportFailed = false; // the fetch failed and no report is held
};

} // namespace ph::brief
