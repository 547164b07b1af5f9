#pragma once

// Asking the backend to create (or reuse) the call record of a calendar
// meeting and to prepare it (POST "api/calls/prepare-from-meeting/").
// Every member is required in both directions.

#include "records/CalendarEvent.h"

namespace ph::records {

struct PrepareFromMeetingRequest
{
    CalendarEvent meetingEvent;
    bool forceReprepare = false;

    static PrepareFromMeetingRequest fromJson(const Json &value);
    Json toJson() const;
};

struct PrepareFromMeetingResponse
{
    qint64 callId = 0;
    QString callPreparationStatus; // as received
    QString calendarProvider;
    QString calendarEventId;
    bool pleaseWaitLock = false;
    bool created = false;
    bool prepTriggered = false;

    std::optional<CallPreparationStatus> status() const { return parseCallPreparationStatus(callPreparationStatus); }

    static PrepareFromMeetingResponse fromJson(const Json &value);
    Json toJson() const;
};

} // namespace ph::records
