#pragma once

#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingMicMeter.h"
#include "onboarding/OnboardingState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

#include <memory>
#include <optional>

namespace ph::capture {
class PermissionService;
}
namespace ph::speech {
class OrvoSystemAudioTap;
}

namespace ph::onboarding {

// The permissions step: the two capture channels, "You" (the microphone) and
// "Them" (the computer's sound), each off or live, the microphone's live
// level, and the way on. This desktop has no per-application grant: a channel
// is live once a recording of it opened (the permission service's probes),
// and a click on a channel that is off probes it again; a failed probe keeps
// it off and says what to check.
//
// The meter runs while the step is shown, its window is active and the
// microphone is live. When the window becomes active again the flags are read
// again, the recorder warms up and the meter restarts.
class OnboardingPermissionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    Q_PROPERTY(ph::onboarding::OnboardingFlow *flow READ flow WRITE setFlow NOTIFY flowChanged)
    Q_PROPERTY(ph::onboarding::OnboardingMicMeter *meter READ meter CONSTANT)
    Q_PROPERTY(bool checking READ isChecking NOTIFY changed)
    Q_PROPERTY(bool micLive READ micLive NOTIFY changed)
    Q_PROPERTY(bool systemLive READ systemLive NOTIFY changed)
    Q_PROPERTY(bool micProbing READ micProbing NOTIFY changed)
    Q_PROPERTY(bool systemProbing READ systemProbing NOTIFY changed)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY micLevelChanged)
    // The level of what the computer plays ("Them"), 0 while that channel is off.
    Q_PROPERTY(double systemLevel READ systemLevel NOTIFY systemLevelChanged)
    Q_PROPERTY(QString micCaption READ micCaption NOTIFY changed)
    Q_PROPERTY(QString micAction READ micAction NOTIFY changed)
    Q_PROPERTY(QString systemCaption READ systemCaption NOTIFY changed)
    Q_PROPERTY(QString systemAction READ systemAction NOTIFY changed)
    Q_PROPERTY(bool micTrouble READ micTrouble NOTIFY changed)
    Q_PROPERTY(bool systemTrouble READ systemTrouble NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(bool finishing READ finishing NOTIFY changed)
    Q_PROPERTY(QString continueLabel READ continueLabel NOTIFY changed)
    Q_PROPERTY(bool showLater READ showLater NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // How many bars a channel's waveform draws.
    Q_PROPERTY(int barCount READ barCount CONSTANT)
public:
    // The waveform's bar factors, left to right.
    static const QList<double> &factors();
    // A bar's height in a waveform `height` high: 3 while off; live, the
    // level (at least kRestingLevel) times the factor times the height, at least 3.
    static double barHeight(bool live, double level, double factor, double height);
    static constexpr double kRestingLevel = 0.06;
    static constexpr double kLowestBar = 3;

    explicit OnboardingPermissionsModel(QObject *parent = nullptr);
    ~OnboardingPermissionsModel() override;

    OnboardingState *onboarding() const { return m_onboarding; }
    void setOnboarding(OnboardingState *onboarding);
    OnboardingFlow *flow() const { return m_flow; }
    void setFlow(OnboardingFlow *flow);
    OnboardingMicMeter *meter() const { return m_meter; }
    capture::PermissionService &permissions() const { return *m_permissions; }

    bool isChecking() const { return m_checking; }
    bool micLive() const;
    bool systemLive() const;
    bool micProbing() const { return m_micProbing; }
    bool systemProbing() const { return m_systemProbing; }
    double micLevel() const;
    double systemLevel() const { return systemLive() ? m_systemLevel : 0.0; }
    // A block's level as the meters show it: min(RMS x 5, 1).
    static double levelOf(const float *samples, size_t count);
    QString micCaption() const;
    QString micAction() const;
    QString systemCaption() const;
    QString systemAction() const;
    // The caption says what to check.
    bool micTrouble() const;
    bool systemTrouble() const { return !systemLive() && m_systemProblem; }
    bool canContinue() const;
    bool finishing() const;
    QString continueLabel() const;
    bool showLater() const { return !canContinue(); }
    QString error() const;
    int barCount() const { return int(factors().size()); }

    // The bar rule for the screen's waveforms.
    Q_INVOKABLE double barHeightAt(bool live, double level, int bar, double height) const
    {
        return barHeight(live, level, factors().value(bar), height);
    }

    // The step is shown: the first check (moves on at once when both
    // channels are live), then the channels and the meter.
    Q_INVOKABLE void begin();
    // The step goes away: the meter closes the microphone.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void setWindowActive(bool active);
    // The "You" switch: probes the microphone when it is off.
    Q_INVOKABLE void turnOnMic();
    // The "Them" switch: probes the computer's sound when it is off.
    Q_INVOKABLE void letItHearThem();
    // Continue and "Set this up later" alike.
    Q_INVOKABLE void continueToEnrollment();

signals:
    void onboardingChanged();
    void flowChanged();
    void changed();
    void micLevelChanged();
    void systemLevelChanged();

private:
    void warmUpRecorder();
    void updateMeter();
    void startSoundMeter();
    void stopSoundMeter();
    void takeSystemLevel(double level);

    QPointer<OnboardingState> m_onboarding;
    QPointer<OnboardingFlow> m_flow;
    std::unique_ptr<capture::PermissionService> m_permissions;
    OnboardingMicMeter *m_meter;
    // What the computer plays, recorded while the "Them" meter runs.
    std::unique_ptr<speech::OrvoSystemAudioTap> m_soundTap;
    double m_systemLevel = 0;
    bool m_checking = true;
    bool m_shown = false;
    bool m_windowActive = true;
    bool m_micProbing = false;
    bool m_systemProbing = false;
    bool m_micProblem = false; // the last microphone probe failed
    bool m_systemProblem = false; // the last sound probe failed
};

} // namespace ph::onboarding
