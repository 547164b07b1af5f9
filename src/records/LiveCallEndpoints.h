#pragma once

// The backend's side of a live call: starting and ending the coached call,
// its transcription session, the quick question, and the summaries of a
// coach session and of a running call.

#include "core/APIEndpoint.h"
#include "records/CallSession.h"
#include "records/QuickQuestion.h"
#include "records/TranscriptionService.h"

namespace ph::records::LiveCallEndpoints {

APIEndpoint startCall(const StartCallRequest &request);
APIEndpoint endCall(const EndCallRequest &request);
APIEndpoint gladiaSession(const GladiaSessionRequest &request);
APIEndpoint askAIQuick(const AskAIQuickRequest &request);
APIEndpoint sessionSummary(const QString &sessionId);
APIEndpoint callLiveSummary(const QString &callId);

} // namespace ph::records::LiveCallEndpoints
