#include "records/CallEndpoints.h"

#include "records/CallTranscript.h"

namespace ph::records {

using wire::field;

namespace {

constexpr std::tuple createCallFields {
    field("call_type", &CreateCallRequest::callType),
    field("started_at", &CreateCallRequest::startedAt),
    field("is_preparation_required", &CreateCallRequest::isPreparationRequired),
    field("prospect_name", &CreateCallRequest::prospectName),
    field("account_website", &CreateCallRequest::accountWebsite),
    field("processed_context", &CreateCallRequest::processedContext),
};

constexpr std::tuple updateCallFields {
    field("processed_context", &UpdateCallRequest::processedContext),
    field("account_website", &UpdateCallRequest::accountWebsite),
    field("prospect_name", &UpdateCallRequest::prospectName),
    field("ended_at", &UpdateCallRequest::endedAt),
};

constexpr std::tuple contactFields {field("contact_type", &CreateContactRequest::contactType)};

constexpr std::tuple participantFields {field("contact_id", &CreateParticipantRequest::contactId)};

constexpr std::tuple transcriptLineFields {
    field("message", &TranscriptLineRequest::message),
    field("timestamp", &TranscriptLineRequest::timestamp),
};

QString seg(const QString &value)
{
    return APIEndpoint::pathSegment(value);
}

QString callPath(const QString &callId)
{
    return QStringLiteral("api/calls/") + seg(callId) + u'/';
}

} // namespace

Json CreateCallRequest::toJson() const
{
    return wire::encodeFields(*this, createCallFields);
}

Json UpdateCallRequest::toJson() const
{
    return wire::encodeFields(*this, updateCallFields);
}

Json CreateContactRequest::toJson() const
{
    return wire::encodeFields(*this, contactFields);
}

Json CreateParticipantRequest::toJson() const
{
    return wire::encodeFields(*this, participantFields);
}

Json TranscriptLineRequest::toJson() const
{
    return wire::encodeFields(*this, transcriptLineFields);
}

namespace CallEndpoints {

APIEndpoint listCalls(int page, int limit, const std::optional<QString> &search)
{
    QList<APIEndpoint::QueryItem> query {{QStringLiteral("limit"), QString::number(limit)}};
    if (page >= 2)
        query.append({QStringLiteral("page"), QString::number(page)});
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    return APIEndpoint::get(QStringLiteral("api/calls/"), std::move(query));
}

APIEndpoint getCall(const QString &callId)
{
    return APIEndpoint::get(callPath(callId));
}

APIEndpoint callByMeeting(const QString &provider, const QString &eventId)
{
    return APIEndpoint::get(QStringLiteral("api/calls/by-meeting/"),
                            {{QStringLiteral("provider"), provider}, {QStringLiteral("event_id"), eventId}});
}

APIEndpoint getCallInsights(const QString &callId)
{
    return APIEndpoint::get(QStringLiteral("api/askai/") + seg(callId) + u'/');
}

APIEndpoint getCallTranscripts(const QString &callId, int page)
{
    return APIEndpoint::get(callPath(callId) + QStringLiteral("transcripts/"),
                            {{QStringLiteral("page"), QString::number(page)},
                             {QStringLiteral("page_size"), QString::number(CallTranscriptResponse::pageSize)}});
}

APIEndpoint getCallGuidance(const QString &callId)
{
    return APIEndpoint::get(callPath(callId) + QStringLiteral("guidance/"),
                            {{QStringLiteral("guidance_after_transcript_id"), QStringLiteral("0")}});
}

APIEndpoint createCall(const CreateCallRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/calls/"), request.toJson());
}

APIEndpoint updateCall(const QString &callId, const UpdateCallRequest &request)
{
    return APIEndpoint::patch(callPath(callId), request.toJson());
}

APIEndpoint createContact(const CreateContactRequest &request)
{
    return APIEndpoint::post(QStringLiteral("api/contacts/"), request.toJson());
}

APIEndpoint createParticipant(const QString &callId, const CreateParticipantRequest &request)
{
    return APIEndpoint::post(callPath(callId) + QStringLiteral("participants/"), request.toJson());
}

APIEndpoint sendTranscript(const QString &callId, const QString &participantId, const TranscriptLineRequest &request)
{
    return APIEndpoint::post(callPath(callId) + QStringLiteral("participants/") + seg(participantId)
                                 + QStringLiteral("/transcripts/"),
                             request.toJson());
}

} // namespace CallEndpoints

} // namespace ph::records
