#pragma once

// The "At a glance" column beside Ask: today's date, the meetings of today
// and tomorrow in sections with what each card offers, the readiness nudge,
// and the loading, connect, error and empty states. Everything comes from the
// live coach's day model (CalendarViewModel); the sections are recomputed
// when it changes, when the live call changes and on every minute of
// ph::Clock. What a card shows of its meeting is read once per listing, a
// card is found by its meeting's id, and the lists change by their rows
// (RowsModel), so a minute costs what changed in it, not the day's size.
// It never handles an opened URL: a calendar's redirect reaches only the
// integration manager's own callback check. Main thread only.

#include "brief/DaySections.h"
#include "brief/RowsModel.h"
#include "brief/SharpenModel.h"
#include "dashboard/AppShell.h"
#include "records/CalendarEvent.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace ph {
class Clock;
class Timer;
} // namespace ph
namespace ph::integrations {
class CalendarViewModel;
class IntegrationManager;
} // namespace ph::integrations
namespace ph::livecall {
class LiveCallState;
}

namespace ph::brief {

class HomePanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dashboard::AppShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY tickChanged)
    // "loading", "timeline", "connect", "error" or "empty".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // What kept part of this computer's calendars off the day, a line each:
    // a calendar that could not be read whole (a failure)...
    Q_PROPERTY(QString calendarNotice READ calendarNotice NOTIFY changed)
    // ...and one still being read (nothing failed; it shows once read).
    Q_PROPERTY(QString calendarReadingNotice READ calendarReadingNotice NOTIFY changed)
    Q_PROPERTY(bool isCalendarConnected READ isCalendarConnected NOTIFY changed)
    // What the row under the timeline says while no calendar counts as
    // connected: "connect" (none was, the meetings are this computer's),
    // "dropped" (a linked calendar's meetings are listed, or one was linked
    // and no longer is) or "unknown" (the connection could not be checked).
    Q_PROPERTY(QString calendarLink READ calendarLink NOTIFY changed)
    Q_PROPERTY(QString calendarLinkText READ calendarLinkText NOTIFY changed)
    Q_PROPERTY(bool showProviderPicker READ showProviderPicker NOTIFY changed)
    // One row per section (key, title, cards); each section's cards a model.
    Q_PROPERTY(ph::brief::RowsModel *sections READ sections CONSTANT)
    Q_PROPERTY(ph::brief::SharpenModel *sharpen READ sharpen CONSTANT)
public:
    static constexpr std::chrono::seconds kMinute {60};

    explicit HomePanelModel(QObject *parent = nullptr);
    HomePanelModel(Clock *clock, platform::UserDefaults *defaults, QObject *parent = nullptr);
    ~HomePanelModel() override;

    dashboard::AppShell *shell() const { return m_shell; }
    void setShell(dashboard::AppShell *shell);
    QDateTime tick() const { return m_tick; }
    QString dateText() const;
    QString state() const;
    QString errorText() const;
    QString calendarNotice() const;
    QString calendarReadingNotice() const;
    bool isCalendarConnected() const;
    QString calendarLink() const;
    QString calendarLinkText() const;
    bool showProviderPicker() const;
    RowsModel *sections() const { return m_sections; }
    SharpenModel *sharpen() const { return m_sharpen; }

    // The panel came on screen (the clock moves, the nudge reads afresh).
    Q_INVOKABLE void appeared();
    // A card's actions, by event id.
    Q_INVOKABLE void prepare(const QString &eventId);
    Q_INVOKABLE void retry(const QString &eventId);
    Q_INVOKABLE void startCall(const QString &eventId);
    Q_INVOKABLE void viewBrief(const QString &eventId);
    Q_INVOKABLE void openCoach();
    // "Reconnect": the settings page's integrations.
    Q_INVOKABLE void reconnect();
    // The calendar picker and its providers ("google", "outlook").
    Q_INVOKABLE void presentProviderPicker();
    Q_INVOKABLE void dismissProviderPicker();
    Q_INVOKABLE void connectCalendar(const QString &provider);
    // "Try again": the calendar connection checked again when that failed,
    // and the meetings loaded again.
    Q_INVOKABLE void reloadEvents();
    // The row under the timeline: the calendar picker, or the check again.
    Q_INVOKABLE void actOnCalendarLink();
    // Recomputes the sections at once (tests; the signals do it otherwise).
    void recompute();

signals:
    void shellChanged();
    void tickChanged();
    void changed();

private:
    void attach();
    void setTick(const QDateTime &tick);
    void actOnCapability(const QString &id);
    void setPrepFailure(const QString &eventId, const QString &message);
    void readListing();
    std::optional<records::CalendarEvent> eventById(const QString &eventId) const;
    RowsModel *cardsFor(const QString &sectionKey);
    // The connection check's failure sentence; empty when it answered.
    QString statusLoadError() const;
    void watchManager();

    Clock &m_clock;
    QPointer<dashboard::AppShell> m_shell;
    QPointer<integrations::CalendarViewModel> m_calendar;
    QPointer<integrations::IntegrationManager> m_manager;
    // A calendar counted as connected while this panel lived.
    bool m_sawConnected = false;
    QPointer<livecall::LiveCallState> m_liveCall;
    QDateTime m_tick;
    std::unique_ptr<Timer> m_minute;
    RowsModel *m_sections;
    QHash<QString, RowsModel *> m_cards; // by section key, kept for the panel's life
    // The day model's listing as last read (sharing its data), its meetings'
    // times (in the listing's order), and per meeting id its place in it and
    // what its card shows that only a new listing changes.
    struct Listed
    {
        qsizetype index = 0;
        QVariantMap shown;
    };
    QList<records::CalendarEvent> m_listing;
    QList<DayEntry> m_entries;
    QHash<QString, Listed> m_byId;
    SharpenModel *m_sharpen;
    bool m_reportAsked = false;
    // The meeting whose preparation was last refused or failed, and why;
    // shown on its card until a new request starts.
    QString m_prepFailedId;
    QString m_prepFailure;
};

} // namespace ph::brief
