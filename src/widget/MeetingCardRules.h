#pragma once

// The widget's rules as its QML views ask them (MeetingCardRules.cardTitle(...)).
// Views take their inputs as plain values: a meeting prediction, calendar
// event or attendee is either the record itself (a QVariant holding
// records::PredictedMeetingData, records::CalendarEvent or
// records::MeetingAttendee) or a JavaScript object with the backend's keys;
// a meeting type is a meetings::MeetingType (or the number QML makes of
// it), its raw value ("zoom"), a meetings::MicMeetingState or
// DetectedMeetingApp whose type is read, or an object with a "meetingType"
// text. Null or undefined is none.

#include "meetings/MeetingModel.h"
#include "records/CalendarEvent.h"
#include "records/MeetingPrediction.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <optional>

namespace ph::widget {

std::optional<records::PredictedMeetingData> meetingFrom(const QVariant &value);
std::optional<records::CalendarEvent> eventFrom(const QVariant &value);
std::optional<records::MeetingAttendee> attendeeFrom(const QVariant &value);
std::optional<meetings::MeetingType> meetingTypeFrom(const QVariant &value);

class MeetingCardRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MeetingCardRules(QObject *parent = nullptr);

    // The meeting cards.
    Q_INVOKABLE QString platformSymbol(const QVariant &type) const;
    Q_INVOKABLE QString platformName(const QVariant &type) const;
    Q_INVOKABLE QString logoSource(const QVariant &type) const;
    Q_INVOKABLE QString cardTitle(const QVariant &meeting, const QVariant &type) const;
    Q_INVOKABLE QString meetingTitle(const QVariant &meeting) const;
    Q_INVOKABLE QString attendeeCountText(const QVariant &meeting) const;
    Q_INVOKABLE QString organizerText(const QVariant &meeting) const;

    // The meeting panel's state: preparing, and the action otherwise, named
    // "startCallNoPrep", "prepare", "startCall", "retry", "retryStalled",
    // "reconnect" or "" (none while preparing). `stalled`: the calendar
    // holds the matched event's preparation stalled.
    Q_INVOKABLE bool isPreparing(const QVariant &matchedEvent, bool preparingOptimistically,
                                 bool stalled = false) const;
    Q_INVOKABLE QString action(const QVariant &matchedEvent, bool preparingOptimistically, bool stalled = false) const;
    Q_INVOKABLE QString actionTitle(const QString &action) const;
    // The words beside the action's button ("Prep failed"), if any.
    Q_INVOKABLE QString actionNote(const QString &action) const;
    Q_INVOKABLE QString preparingCaption(const QVariant &matchedEvent) const;
    // "Reconnect": raises the main window and asks it for the widget's
    // settings ("ph.openWidgetSettings").
    Q_INVOKABLE void openWidgetSettings() const;

    // One attendee's avatar.
    Q_INVOKABLE QString avatarInitial(const QVariant &attendee) const;
    Q_INVOKABLE QString displayName(const QVariant &attendee) const;
    Q_INVOKABLE QString email(const QVariant &attendee) const;

    // The preparing loader.
    Q_INVOKABLE QStringList standardSteps() const;
    Q_INVOKABLE int loaderStep(int stepCount, int elapsedMs) const;

    // The call opener.
    Q_INVOKABLE double openerProgress(int elapsedMs, double timeoutSeconds) const;
    Q_INVOKABLE bool openerDue(int elapsedMs, double timeoutSeconds) const;
    Q_INVOKABLE QString quotedOpener(const QString &message) const;

    // The side panel: tab labels in order, each tab's symbol and card height,
    // the stage labels in order and the index of the current stage's key
    // (a text, or null/undefined) or -1.
    Q_INVOKABLE QStringList tabLabels() const;
    Q_INVOKABLE QString tabSymbol(int tab) const;
    Q_INVOKABLE int tabHeight(int tab) const;
    Q_INVOKABLE QStringList stageLabels() const;
    Q_INVOKABLE int stageIndex(const QVariant &key) const;
};

} // namespace ph::widget
