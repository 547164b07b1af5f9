#pragma once

#include "integrations/CalendarViewModel.h"
#include "integrations/IntegrationManager.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace ph {
class AuthManager;
class Clock;
class NetworkClient;
} // namespace ph
namespace ph::onboarding {

// Where the calendar step finds the application's one calendar model (the
// live coach's window manager owns it) and whether a screen already set it
// up in this run.
struct CalendarAccess
{
    std::function<integrations::CalendarViewModel *()> model;
    std::function<bool()> configured;
    std::function<void()> markConfigured;
};

// The calendar step: links Google or Outlook through the backend's hosted
// connector, which opens in the browser under a "Finish in your browser"
// sheet, then previews the next call of the next two days. Its integration
// manager is its own; the calendar model is the application's, which the
// step wires to that manager each time it is shown. Either button moves on
// to the confirmation.
class ConnectViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::onboarding::OnboardingState *onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    Q_PROPERTY(ph::onboarding::OnboardingFlow *flow READ flow WRITE setFlow NOTIFY flowChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString forwardLabel READ forwardLabel NOTIFY changed)
    // Shown under the provider rows while not connected.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasNextEvent READ hasNextEvent NOTIFY changed)
    Q_PROPERTY(QString nextEventLabel READ nextEventLabel NOTIFY changed)
    Q_PROPERTY(QString nextEventTitle READ nextEventTitle NOTIFY changed)
    Q_PROPERTY(QString nextEventTime READ nextEventTime NOTIFY changed)
    // The connector sheet: open while a flow runs; its state "preparing",
    // "connecting", "connected" or "failed" with its sentence.
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY changed)
    Q_PROPERTY(QString sheetProvider READ sheetProvider NOTIFY changed)
    Q_PROPERTY(QString sheetState READ sheetState NOTIFY changed)
    Q_PROPERTY(QString sheetMessage READ sheetMessage NOTIFY changed)
    // No browser could open the connector page: the sheet says so and shows
    // its address to copy.
    Q_PROPERTY(bool browserFailed READ browserFailed NOTIFY changed)
    Q_PROPERTY(QString pageAddress READ pageAddress NOTIFY changed)
    // The step's own integration manager, whose flow the sheet shows.
    Q_PROPERTY(QObject *integrations READ integrationsObject NOTIFY changed)
public:
    explicit ConnectViewModel(QObject *parent = nullptr);
    ~ConnectViewModel() override;

    // What the parameterless construction uses (the feature's registration).
    static void setCalendarAccess(CalendarAccess access);
    // Tests: the clock of the step's integration manager and the time "now".
    void setClock(Clock *clock);
    // Opens the connector page and tells whether a browser took it
    // (QDesktopServices::openUrl when empty; tests).
    static void setPageOpener(std::function<bool(const QUrl &)> open);

    OnboardingState *onboarding() const { return m_state; }
    void setOnboarding(OnboardingState *state);
    OnboardingFlow *flow() const { return m_flow; }
    void setFlow(OnboardingFlow *flow);

    integrations::IntegrationManager *integrations() const { return m_integrations.get(); }
    integrations::CalendarViewModel *calendar() const { return m_calendar; }

    bool connected() const;
    QString title() const;
    QString subtitle() const;
    QString forwardLabel() const;
    QString errorText() const;
    bool hasNextEvent() const;
    QString nextEventLabel() const;
    QString nextEventTitle() const;
    QString nextEventTime() const;
    bool sheetOpen() const;
    QString sheetProvider() const;
    QString sheetState() const;
    QString sheetMessage() const;
    bool browserFailed() const;
    QObject *integrationsObject() const { return m_integrations.get(); }
    QString pageAddress() const;

    // The step's set-up each time it is shown: a client for the step's
    // manager, the calendar model wired to it (configured the first time in
    // a run, reconfigured after), and a load of the two days.
    Q_INVOKABLE void start();
    // "google" or "microsoft".
    Q_INVOKABLE void connectProvider(const QString &provider);
    Q_INVOKABLE void reopenPage();
    // Puts the connector page's address on the clipboard.
    Q_INVOKABLE void copyPageAddress() const;
    // Closing the sheet cancels the flow and reloads the events.
    Q_INVOKABLE void closeSheet();
    // "Skip for now" and "Continue".
    Q_INVOKABLE void finishStep();

signals:
    void onboardingChanged();
    void flowChanged();
    void changed();

private:
    std::optional<records::CalendarEvent> nextEvent() const;
    void watchCalendar();

    Clock *m_clock = nullptr;
    QPointer<OnboardingState> m_state;
    QPointer<OnboardingFlow> m_flow;
    std::unique_ptr<NetworkClient> m_client;
    std::unique_ptr<integrations::IntegrationManager> m_integrations;
    QPointer<integrations::CalendarViewModel> m_calendar;
    bool m_sheetWasOpen = false;
};

} // namespace ph::onboarding
