#pragma once

// The "Sharpen your aide" card of the home panel: how many of the five
// readiness capabilities are on, the next one worth switching on with its
// hint, "Do it" and "Later" (hidden for seven days). It reads the seller's
// report as the home panel holds it; without one the report-based
// capabilities count as not yet on.

#include "onboarding/Capability.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <optional>

namespace ph::platform {
class UserDefaults;
}

namespace ph::onboarding {

struct SharpenSuggestion
{
    Capability capability;
    qsizetype armed = 0;
    qsizetype total = 0;
    friend bool operator==(const SharpenSuggestion &, const SharpenSuggestion &) = default;
};

// What the card shows at `now` (seconds since 1970): none while put off
// (now not past `dismissedUntil`) or when nothing is left to suggest.
std::optional<SharpenSuggestion> sharpenSuggestion(const std::optional<records::OnboardingReport> &report,
                                                   bool micGranted, bool systemAudioGranted, bool enrolled, double now,
                                                   double dismissedUntil);

class SharpenPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The seller's report (records::OnboardingReport), or nothing.
    Q_PROPERTY(QVariant report READ report WRITE setReport NOTIFY reportChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString capabilityId READ capabilityId NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString progress READ progress NOTIFY changed) // "2/5"
public:
    static constexpr char kDismissedUntilKey[] = "ph_sharpen_dismissed_until";
    static constexpr double kRemindLaterSeconds = 604800;

    // Over the standard user defaults unless given.
    explicit SharpenPanelModel(QObject *parent = nullptr);
    SharpenPanelModel(platform::UserDefaults &defaults, QObject *parent = nullptr);

    QVariant report() const;
    void setReport(const QVariant &report);
    void setReport(const std::optional<records::OnboardingReport> &report);

    bool shown() const { return m_suggestion.has_value(); }
    QString capabilityId() const { return m_suggestion ? m_suggestion->capability.id : QString(); }
    QString name() const { return m_suggestion ? m_suggestion->capability.name : QString(); }
    QString hint() const { return m_suggestion ? m_suggestion->capability.unlock.value_or(QString()) : QString(); }
    QString progress() const;

    // Reads the permissions, the enrolment flag and the stored date again
    // (the card calls it whenever it is drawn anew).
    Q_INVOKABLE void refresh();
    // Hides the card for seven days from now.
    Q_INVOKABLE void remindLater();

signals:
    void reportChanged();
    void changed();

private:
    platform::UserDefaults &m_defaults;
    std::optional<records::OnboardingReport> m_report;
    std::optional<SharpenSuggestion> m_suggestion;
};

} // namespace ph::onboarding
