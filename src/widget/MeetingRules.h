#pragma once

// What the widget's meeting cards show for a detected meeting: the platform's
// symbol, name and logo, the meeting's title, attendee and organizer lines,
// the avatars under the meeting panel, and the one action the panel offers
// for the preparation state of the matched calendar event. Plain functions
// over the records; the QML views ask them through MeetingCardRules.

#include "meetings/MeetingModel.h"
#include "records/CalendarEvent.h"
#include "records/MeetingPrediction.h"

#include <QList>
#include <QString>

#include <optional>

namespace ph::widget {

// The platform symbol, the platform's name and the logo image of a meeting
// type; no type reads as `Unknown`.
QString platformSymbol(std::optional<meetings::MeetingType> type);
QString platformName(std::optional<meetings::MeetingType> type);
// The logo's file name without folder or suffix ("zoom_icon").
QString logoName(meetings::MeetingType type);
// The logo drawn from the widget's resources, or an empty URL when the
// resources hold none for the type (the view then draws the symbol).
QString logoSource(meetings::MeetingType type);

// The prediction's title when not empty, else its meeting title when
// present, else "Unknown Meeting".
QString meetingTitle(const records::PredictedMeetingData &meeting);
// The card's title: the platform name without a prediction.
QString cardTitle(const std::optional<records::PredictedMeetingData> &meeting,
                  std::optional<meetings::MeetingType> type);
// "1 attendee", "6 attendees"; empty (no line) without a prediction or
// without a positive attendee count.
QString attendeeCountText(const std::optional<records::PredictedMeetingData> &meeting);
// The organizer's name, else its e-mail; empty (no line) without an organizer.
QString organizerText(const std::optional<records::PredictedMeetingData> &meeting);

// The meeting panel shows at most this many avatars.
inline constexpr int kShownAttendees = 5;

struct AttendeeRow
{
    records::MeetingAttendee attendee;
    bool isOrganizer = false;
    int position = 0;

    friend bool operator==(const AttendeeRow &, const AttendeeRow &) = default;
};

// The avatars the panel shows, in list order, and how many more there are.
struct AttendeeRows
{
    QList<AttendeeRow> shown;
    int overflow = 0; // attendees not shown; "+N" when above zero
};
AttendeeRows attendeeRows(const records::PredictedMeetingData &meeting);
// The meeting's organizer has exactly this attendee's e-mail (case counts).
bool isOrganizer(const records::PredictedMeetingData &meeting, const records::MeetingAttendee &attendee);

// The name when it holds text, else the e-mail's part before its first "@".
QString displayName(const records::MeetingAttendee &attendee);
// The upper-cased first character of the name when it holds text, else of
// the e-mail; empty when neither holds text (the avatar then draws none).
QString avatarInitial(const records::MeetingAttendee &attendee);

// The meeting panel's one action.
enum class MeetingAction {
    None, // preparing: the loader replaces the actions
    StartCallNoPrep, // "Start Call" without preparation
    Prepare, // "Prepare"
    StartCall, // "Start Call" of the prepared meeting
    Retry, // "Prep failed" and "Retry"
    RetryStalled, // "Prep is taking too long" and "Retry"
    Reconnect, // "Reconnect": the widget settings
};

// The preparation state of the matched event's call, when the event carries
// a call whose status is one of the known texts.
std::optional<records::CallPreparationStatus> preparationStatus(const std::optional<records::CalendarEvent> &event);
// The host asked for preparation and waits, or the backend is preparing and
// has not `stalled` (the calendar's stalled meetings name the event: it has
// not moved for long, see CalendarViewModel::stalledMeetingIds).
bool isPanelPreparing(const std::optional<records::CalendarEvent> &event, bool preparingOptimistically,
                      bool stalled = false);
MeetingAction panelAction(const std::optional<records::CalendarEvent> &event, bool preparingOptimistically,
                          bool stalled = false);
// The action's button title; empty for `None`.
QString actionTitle(MeetingAction action);
// What is said beside the button: "Prep failed", "Prep is taking too long";
// empty for the other actions.
QString actionNote(MeetingAction action);
// The caption under the loader: "Researching prospect…" once the context is
// there, else "Preparing context…".
QString preparingCaption(const std::optional<records::CalendarEvent> &event);

} // namespace ph::widget
