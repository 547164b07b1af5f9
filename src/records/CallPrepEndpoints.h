#pragma once

// The backend's meeting preparation: which meeting is under way, preparing a
// meeting or a calendar event's call, the prepared call's brief and the
// calendars' upcoming events.

#include "core/APIEndpoint.h"
#include "records/MeetingPrediction.h"
#include "records/PrepareFromMeeting.h"

namespace ph::records::CallPrepEndpoints {

APIEndpoint predictMeeting(const PredictMeetingRequest &request);
APIEndpoint prepareMeeting(const PrepareMeetingRequest &request);
APIEndpoint meetingFromURL(const MeetingFromURLRequest &request);
APIEndpoint prepareFromMeeting(const PrepareFromMeetingRequest &request);
APIEndpoint callBrief(qint64 callId);
// `date` is "yyyy-MM-dd"; the time zone is the system's (its IANA
// identifier) unless given.
APIEndpoint upcomingEvents(const QString &date, const QString &timeZoneId = {});

} // namespace ph::records::CallPrepEndpoints
