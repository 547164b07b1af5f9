/*
 * Passes the widget's state through to QML without keeping a copy: each property is worked out
 * from the window manager's view models or meeting detector at the moment it is read. One
 * argument-free signal, changed, notifies for all the properties, so an event in one source makes
 * the bindings on the others read again too. The invokable methods go the other way, handing a
 * card's action to the manager or its widget view model, and what comes of it shows up through the
 * same signal.
 */
#pragma once

// Stands in for the widget's root view until it hosts the meeting cards: the
// window manager's values as the views take them, and the window manager's
// operations that the views' signals call, wired as the widget view wires
// them. MeetingHarness.qml draws the cards over it.

#include "livecoachwindows/CalendarViewModel.h"
#include "livecoachwindows/WidgetViewModel.h"
#include "livecoachwindows/WindowManager.h"
#include "meetings/MeetingDetectorService.h"

#include <QObject>
#include <QVariant>

namespace ph::test {

class MeetingHarness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int widgetMode READ widgetMode NOTIFY changed)
    Q_PROPERTY(bool isPreparing READ isPreparing NOTIFY changed)
    Q_PROPERTY(bool isMeetingPanelOpen READ isMeetingPanelOpen NOTIFY changed)
    Q_PROPERTY(QVariant meetingState READ meetingState NOTIFY changed)
    Q_PROPERTY(QVariant predictedMeeting READ predictedMeeting NOTIFY changed)
    Q_PROPERTY(QVariant meetingType READ meetingType NOTIFY changed)
    Q_PROPERTY(QVariant matchedEvent READ matchedEvent NOTIFY changed)
    Q_PROPERTY(bool isPreparingOptimistically READ isPreparingOptimistically NOTIFY changed)

public:
    using Mode = livecoachwindows::WidgetViewModel::WidgetMode;

    // Holds the manager by reference, so the manager has to outlive the harness. The connections
    // name the harness as receiver and end with it.
    explicit MeetingHarness(livecoachwindows::WindowManager &manager, QObject *parent = nullptr)
        : QObject(parent)
        , m_manager(manager)
    {
        using VM = livecoachwindows::WidgetViewModel;
        VM *vm = &manager.widgetViewModel();
        // The braced list deduces a single pointer type, so a signal can join this loop only if
        // its signature equals the others'; one with other arguments needs a connect of its own.
        for (const auto signal : {&VM::widgetModeChanged, &VM::isPreparingChanged, &VM::predictedMeetingChanged,
                                  &VM::detectedMeetingAppChanged})
            connect(vm, signal, this, &MeetingHarness::changed);
        connect(vm, &VM::isMeetingPanelOpenChanged, this, &MeetingHarness::changed);
        using Calendar = livecoachwindows::CalendarViewModel;
        connect(&manager.calendarVM(), &Calendar::eventsChanged, this, &MeetingHarness::changed);
        // Drives isPreparingOptimistically: an id entering or leaving the calendar's set has to
        // wake the bindings even when no event changed.
        connect(&manager.calendarVM(), &Calendar::preparingMeetingIdsChanged, this, &MeetingHarness::changed);
        connect(&manager.meetingDetector(), &meetings::MeetingDetectorService::meetingStateChanged, this,
                &MeetingHarness::changed);
    }

    int widgetMode() const { return int(vm().widgetMode()); }
    bool isPreparing() const { return vm().isPreparing(); }
    bool isMeetingPanelOpen() const { return vm().isMeetingPanelOpen(); }
    QVariant meetingState() const { return QVariant::fromValue(m_manager.meetingDetector().meetingState()); }
    QVariant predictedMeeting() const
    {
        // Without a prediction this gives an invalid QVariant, which QML sees as undefined, so a
        // card can test for it.
        return vm().predictedMeeting() ? QVariant::fromValue(*vm().predictedMeeting()) : QVariant();
    }
    // The detected app's type, unknown without one.
    QVariant meetingType() const
    {
        const auto &app = vm().detectedMeetingApp();
        return QVariant::fromValue(app ? app->meetingType : meetings::MeetingType::Unknown);
    }
    // The calendar's event of the prediction's non-empty event id.
    QVariant matchedEvent() const
    {
        if (!vm().predictedMeeting())
            return {};
        const auto event = m_manager.matchCalendarEvent(*vm().predictedMeeting());
        return event ? QVariant::fromValue(*event) : QVariant();
    }
    // Whether the calendar prepares the prediction's event id.
    bool isPreparingOptimistically() const
    {
        const auto &meeting = vm().predictedMeeting();
        // The order of the tests matters: the prediction and its event id are both optional and
        // are dereferenced only once known to be set.
        return meeting && meeting->eventId && m_manager.calendarVM().preparingMeetingIds().contains(*meeting->eventId);
    }

    // The cards' actions.
    Q_INVOKABLE void prepareAndJoin() { m_manager.widgetViewModel().prepare(); }
    Q_INVOKABLE void joinAnyway() { m_manager.widgetViewModel().startCall(); }
    Q_INVOKABLE void closeWidget() { m_manager.hideWidget(); }
    Q_INVOKABLE void closeMeetingPanel() { m_manager.widgetViewModel().setMeetingPanelOpen(false); }
    Q_INVOKABLE void prepare() { m_manager.prepareMeeting(); }
    Q_INVOKABLE void retry() { m_manager.retryMeetingPrep(); }
    // Starts the call of the matched meeting, whereas startCallNoPrep below goes straight to
    // listening and needs no match.
    Q_INVOKABLE void startCall() { m_manager.startMatchedMeetingCall(); }
    Q_INVOKABLE void startCallNoPrep() { m_manager.startListening(); }

signals:
    void changed();

private:
    const livecoachwindows::WidgetViewModel &vm() const { return m_manager.widgetViewModel(); }

    livecoachwindows::WindowManager &m_manager;
};

} // namespace ph::test
