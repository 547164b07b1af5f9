#pragma once

// Asking the backend to create (or reuse) the call record of a calendar
// meeting and to prepare it (POST "api/calls/prepare-from-meeting/").
// Every member is required in both directions.

#include "records/CalendarEvent.h"

namespace ph::records {

struct PrepareFromMeetingRequest
{
    CalendarEvent meetingEvent; // "meeting_event"
    bool forceReprepare = false; // "force_reprepare"

    static PrepareFromMeetingRequest fromJson(const Json &value);
    Json toJson() const;
};

struct PrepareFromMeetingResponse
{
    qint64 callId = 0; // "call_id"
    QString callPreparationStatus; // "call_preparation_status", as received
    QString calendarProvider; // "calendar_provider"
    QString calendarEventId; // "calendar_event_id"
    bool pleaseWaitLock = false; // "please_wait_lock"
    bool created = false; // "created"
    bool prepTriggered = false; // "prep_triggered"

    std::optional<CallPreparationStatus> status() const { return parseCallPreparationStatus(callPreparationStatus); }

    static PrepareFromMeetingResponse fromJson(const Json &value);
    Json toJson() const;
};

} // namespace ph::records
