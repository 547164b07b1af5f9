#include "records/CallPrepEndpoints.h"

#include <QTimeZone>

namespace ph::records::CallPrepEndpoints {

APIEndpoint predictMeeting(const PredictMeetingRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/current-meeting-predict/"), request.toJson());
}

APIEndpoint prepareMeeting(const PrepareMeetingRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/meeting-preparation/"), request.toJson());
}

APIEndpoint meetingFromURL(const MeetingFromURLRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/meeting-from-url/"), request.toJson());
}

APIEndpoint prepareFromMeeting(const PrepareFromMeetingRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/calls/prepare-from-meeting/"), request.toJson());
}

APIEndpoint callBrief(qint64 callId)
{
    return APIEndpoint::get(QStringLiteral("api/calls/") + QString::number(callId) + QStringLiteral("/brief/"));
}

APIEndpoint upcomingEvents(const QString &date, const QString &timeZoneId)
{
    QString zone = timeZoneId.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : timeZoneId;
    if (zone.isEmpty())
        zone = QStringLiteral("UTC");
    return APIEndpoint::get(QStringLiteral("api/askai/all-upcoming-events/"),
                            {{QStringLiteral("date"), date}, {QStringLiteral("timezone"), zone}});
}

} // namespace ph::records::CallPrepEndpoints
