#pragma once

// The onboarding walk ("PH_ONBOARDING_WALK" = the company website): drives
// the first-run onboarding from the website to the proof step without a
// person, in a window of its own, and records what it saw: a numbered PNG of
// the onboarding page after every step and "walk.log" with every decision,
// in the folder "PH_WALK_OUT" (a new private folder in the runtime or
// temporary folder when absent, named on standard error as "WALK out: ...").
// No file is written through a link. Each line also goes to the system log
// as "WALK <line>".
//
// It signs in with a harness session (never the user's) and writes the
// account's onboarding at the backend, so it walks only against a backend on
// this computer, or anywhere with "PH_WALK_ALLOW_REMOTE" = "1". Every way
// out writes walk.log and ends the process with status 0.

#include "onboarding/OnboardingStep.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQuickView;

namespace ph {
class AuthManager;
namespace capture {
class PermissionService;
}
namespace onboarding {
class OnboardingFlow;
}
namespace platform {
class UserDefaults;
}
} // namespace ph

namespace ph::harness {

class OnboardingWalk : public QObject
{
    Q_OBJECT
public:
    // The launch step: starts the walk when the switch is present.
    static void startIfRequested();

    // Whether the walk may write the onboarding of the backend at `base`:
    // its host is this computer, or the developer allowed any with "1".
    static bool mayWalkAgainst(const QUrl &base, const std::optional<QString> &allowRemote);
    // Where the pictures and the log go: the folder the developer chose
    // ("PH_WALK_OUT", made when missing), else a new private one.
    static QString outputFolder(const std::optional<QString> &chosen);
    // A shot's number: the cycle + 2, at least two digits.
    static QString shotNumber(int cycle);

    ~OnboardingWalk() override;

private:
    OnboardingWalk(QString folder, QString website);

    void begin();
    void afterResume();
    void afterStart();
    void runCycle();
    void act(onboarding::OnboardingStep step, std::function<void()> next);
    void endCycle();
    void waitOnAnalysis(std::function<void()> next);
    void analysisPoll(int waited, std::function<void()> next);
    void proofCheck();
    void refreshForCue(int waited);

    void log(const QString &line);
    void shot(const QString &name);
    void pause(std::chrono::milliseconds duration, std::function<void()> next);
    [[noreturn]] void finish();

    QString m_folder;
    QString m_website;
    QStringList m_lines;
    int m_cycle = 0;
    onboarding::OnboardingStep m_last = onboarding::OnboardingStep::UrlEntry;
    bool m_micGranted = false;
    bool m_systemAudioGranted = false;

    std::unique_ptr<platform::UserDefaults> m_settings;
    AuthManager *m_session = nullptr;
    capture::PermissionService *m_permissions = nullptr;
    onboarding::OnboardingFlow *m_flow = nullptr;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace ph::harness
