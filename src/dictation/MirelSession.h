#pragma once

#include "dictation/DictationCoordinator.h"
#include "dictation/DictationInterfaces.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace ph::dictation {

class PreferencesStore;

// Switches dictation on and off for the whole application. Arming (when
// dictation is enabled) makes a new heads-up display the presenter, a new
// coordinator with its own recorder, and installs the stored hotkey with its
// actions going to that coordinator; disarming removes the hotkey, ends a
// take under way (discarded, display hidden) and drops the coordinator.
// Arming follows the "mirelEnabled" switch as it changes; the environment
// variable "PH_MIREL" equal to "1" enables it whatever the switch says.
// Main thread only.
class MirelSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isArmed READ isArmed NOTIFY armedChanged)
public:
    struct Dependencies
    {
        PreferencesStore *preferences = nullptr; // required
        // A new hotkey per arming; the unavailable one when empty.
        std::function<std::unique_ptr<HotkeySource>()> makeHotkey;
        // A new display per arming; the do-nothing one when empty.
        std::function<std::unique_ptr<DictationFeedbackPresenting>()> makeFeedback;
        // What each arming's coordinator is made with; the session sets its
        // preferences and display.
        std::function<DictationCoordinator::Dependencies()> coordinator;
        // Reads the environment; qEnvironmentVariable when empty.
        std::function<QString(const char *name)> environment;
        // Runs at each arming (the key store's prefetch).
        std::function<void()> onArm;
    };

    explicit MirelSession(Dependencies dependencies, QObject *parent = nullptr);
    ~MirelSession() override;

    bool isEnabled() const;
    void arm();
    void disarm();
    // Arms or disarms as the "mirelEnabled" switch changes from now on.
    void followSwitch();

    bool isArmed() const { return m_armed; }
    bool registrationOK() const { return m_registrationOK; }
    DictationCoordinator *coordinator() const { return m_coordinator.get(); }
    DictationFeedbackPresenting *feedback() const { return m_feedback.get(); }

    void handleHotkeyAction(HotkeyAction action);

    // The application's session, installed by the dictation launch step.
    static MirelSession *shared();
    static void setShared(MirelSession *session);

signals:
    void armedChanged();

private:
    void armNow();

    Dependencies m_deps;
    std::unique_ptr<HotkeySource> m_hotkey;
    std::unique_ptr<DictationCoordinator> m_coordinator;
    std::unique_ptr<DictationFeedbackPresenting> m_feedback;
    bool m_armed = false;
    bool m_registrationOK = false;
    bool m_following = false;
};

} // namespace ph::dictation
