#pragma once

// The backend's calls: the paged list, one call and its reads (transcripts,
// insights, guidance), and the records a live call creates (the call, its
// contacts and participants, transcript lines).

#include "core/APIEndpoint.h"
#include "records/Wire.h"

namespace ph::records {

// The body of POST "api/calls/". The prospect's texts go only with a call
// that asks for preparation; absent ones are left out.
struct CreateCallRequest
{
    QString callType;
    QString startedAt; // ISO 8601 in UTC with milliseconds
    bool isPreparationRequired = false;
    std::optional<QString> prospectName;
    std::optional<QString> accountWebsite;
    std::optional<QString> processedContext;

    Json toJson() const;
    friend bool operator==(const CreateCallRequest &, const CreateCallRequest &) = default;
};

// The body of PATCH "api/calls/<id>/": only the present members change.
struct UpdateCallRequest
{
    std::optional<QString> processedContext;
    std::optional<QString> accountWebsite;
    std::optional<QString> prospectName;
    std::optional<QString> endedAt; // ISO 8601 in UTC with milliseconds

    Json toJson() const;
};

struct CreateContactRequest
{
    QString contactType; // "prospect" or "self_rep"

    Json toJson() const;
};

struct CreateParticipantRequest
{
    qint64 contactId = 0;

    Json toJson() const;
};

// One line of a participant's transcript.
struct TranscriptLineRequest
{
    QString message;
    QString timestamp; // ISO 8601 in UTC with milliseconds

    Json toJson() const;
};

namespace CallEndpoints {

// The page is sent from the second on; an empty search is left out.
APIEndpoint listCalls(int page, int limit, const std::optional<QString> &search = std::nullopt);
APIEndpoint getCall(const QString &callId);
APIEndpoint callByMeeting(const QString &provider, const QString &eventId);
APIEndpoint getCallInsights(const QString &callId);
APIEndpoint getCallTranscripts(const QString &callId, int page);
APIEndpoint getCallGuidance(const QString &callId);

APIEndpoint createCall(const CreateCallRequest &request);
APIEndpoint updateCall(const QString &callId, const UpdateCallRequest &request);
APIEndpoint createContact(const CreateContactRequest &request);
APIEndpoint createParticipant(const QString &callId, const CreateParticipantRequest &request);
APIEndpoint sendTranscript(const QString &callId, const QString &participantId, const TranscriptLineRequest &request);

} // namespace CallEndpoints

} // namespace ph::records
