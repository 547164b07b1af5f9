#pragma once

// The backend's calls: the paged list, one call and its reads (transcripts,
// insights, guidance), and the requests that build a live call's record (the
// call, its contacts and participants, transcript lines; records/CallCreation.h).

#include "core/APIEndpoint.h"
#include "records/CallCreation.h"

namespace ph::records {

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
APIEndpoint sendTranscript(const QString &callId, const QString &participantId, const SendTranscriptRequest &request);

} // namespace CallEndpoints

} // namespace ph::records
