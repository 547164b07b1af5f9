/*
 * Builds the request descriptions for meeting preparation: the posts carry a request record as
 * JSON, the gets carry their input in the path or query. Each also caps the reply's size, with the
 * page cap for predictions and upcoming events and the large one for the rest.
 */
#include "records/CallPrepEndpoints.h"

#include <QTimeZone>

namespace ph::records::CallPrepEndpoints {

APIEndpoint predictMeeting(const PredictMeetingRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/current-meeting-predict/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kPageReply);
}

APIEndpoint prepareMeeting(const PrepareMeetingRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/meeting-preparation/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint meetingFromURL(const MeetingFromURLRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/askai/meeting-from-url/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint prepareFromMeeting(const PrepareFromMeetingRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/calls/prepare-from-meeting/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint callBrief(qint64 callId)
{
    // The id is an integer, so its digits can join the path without segment encoding.
    return APIEndpoint::get(QStringLiteral("api/calls/") + QString::number(callId) + QStringLiteral("/brief/"))
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint upcomingEvents(const QString &date, const QString &timeZoneId)
{
    // An empty id means the system's zone; Qt returns it as bytes, hence the conversion.
    QString zone = timeZoneId.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : timeZoneId;
    // Covers a system whose zone Qt cannot name, so the query always carries a non-empty timezone.
    if (zone.isEmpty())
        zone = QStringLiteral("UTC");
    // The date goes out as the caller's text, with no check of its format here.
    return APIEndpoint::get(QStringLiteral("api/askai/all-upcoming-events/"),
                            {{QStringLiteral("date"), date}, {QStringLiteral("timezone"), zone}})
        .withMaxReplyBytes(APIEndpoint::kPageReply);
}

} // namespace ph::records::CallPrepEndpoints
