/*
 * Builds the request descriptions for calls, contacts, participants and transcripts. Each function
 * joins a path with a query or a JSON body and sets a cap on the reply's size: the list gets the
 * page cap, the other reads the large one, and the writes the small one. To record a live call,
 * the call and contact come first, as their ids go into the participant request, whose own id goes
 * into sendTranscript.
 */
#include "records/CallEndpoints.h"

#include "records/CallTranscript.h"

namespace ph::records {

namespace {

// Ids from callers pass through here before they join a path, so that each stays a single segment.
QString seg(const QString &value)
{
    return APIEndpoint::pathSegment(value);
}

// Ends in a slash, so sub-paths are appended without a leading one: id 42 with "participants/"
// gives api/calls/42/participants/.
QString callPath(const QString &callId)
{
    return QStringLiteral("api/calls/") + seg(callId) + u'/';
}

} // namespace

namespace CallEndpoints {

APIEndpoint listCalls(int page, int limit, const std::optional<QString> &search)
{
    QList<APIEndpoint::QueryItem> query {{QStringLiteral("limit"), QString::number(limit)}};
    // Page 1 is left implicit, and so are zero and negative numbers. Page 3 with limit 20 sends
    // limit=20 and page=3.
    if (page >= 2)
        query.append({QStringLiteral("page"), QString::number(page)});
    // Only an empty text is dropped; a search made of blanks is sent as it stands.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    return APIEndpoint::get(QStringLiteral("api/calls/"), std::move(query)).withMaxReplyBytes(APIEndpoint::kPageReply);
}

APIEndpoint getCall(const QString &callId)
{
    return APIEndpoint::get(callPath(callId)).withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint callByMeeting(const QString &provider, const QString &eventId)
{
    // Both values travel in the query, not the path, so they do not go through seg.
    return APIEndpoint::get(QStringLiteral("api/calls/by-meeting/"),
                            {{QStringLiteral("provider"), provider}, {QStringLiteral("event_id"), eventId}})
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint getCallInsights(const QString &callId)
{
    // Insights sit under api/askai/ rather than under the call, so callPath does not fit here.
    return APIEndpoint::get(QStringLiteral("api/askai/") + seg(callId) + u'/')
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint getCallTranscripts(const QString &callId, int page)
{
    // The page is sent even when it is 1, unlike in listCalls. The size comes from the response
    // record, so the request and the code that reads the pages share one number.
    return APIEndpoint::get(callPath(callId) + QStringLiteral("transcripts/"),
                            {{QStringLiteral("page"), QString::number(page)},
                             {QStringLiteral("page_size"), QString::number(CallTranscriptResponse::pageSize)}})
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint getCallGuidance(const QString &callId)
{
    return APIEndpoint::get(callPath(callId) + QStringLiteral("guidance/"),
                            {{QStringLiteral("guidance_after_transcript_id"), QStringLiteral("0")}})
        .withMaxReplyBytes(APIEndpoint::kLargeReply);
}

APIEndpoint createCall(const CreateCallRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/calls/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint updateCall(const QString &callId, const UpdateCallRequest &request)
{
    // Same path as getCall; only the method and the body differ.
    return APIEndpoint::patch(callPath(callId), request.toJson()).withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint createContact(const CreateContactRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/contacts/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint createParticipant(const QString &callId, const CreateParticipantRequest &request)
{
    return APIEndpoint::post(callPath(callId) + QStringLiteral("participants/"), request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint sendTranscript(const QString &callId, const QString &participantId, const SendTranscriptRequest &request)
{
    // seg adds no slash of its own, so the last piece starts with one, unlike the pieces that
    // follow callPath.
    return APIEndpoint::post(callPath(callId) + QStringLiteral("participants/") + seg(participantId)
                                 + QStringLiteral("/transcripts/"),
                             request.toJson())
        .withMaxReplyBytes(APIEndpoint::kSmallReply);
}

} // namespace CallEndpoints

} // namespace ph::records
