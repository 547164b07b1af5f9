#pragma once

// The backend handle of one live call, the transcript segments of the legacy
// transcription path, and the start-call and end-call bodies
// (POST "api/askai/start-call/", POST "api/askai/end-call/").

#include "records/MeetingPrediction.h"

#include <QDateTime>

namespace ph::records {

// Ids as decimal text. A call prepared earlier has empty participant ids.
struct CallSession
{
    QString callId;
    QString repParticipantId; // contact type "self_rep"
    QString prospectParticipantId; // contact type "prospect"

    static CallSession prepared(const QString &callId) { return {callId, {}, {}}; }
    friend bool operator==(const CallSession &, const CallSession &) = default;
};

// One finished utterance of the outside transcription service.
struct TranscriptionSegment
{
    QString text; // never empty
    qint64 channel = 0; // 0 the microphone (the rep); any other the system audio (the prospect)
    QDateTime timestamp; // when it was received

    bool isRep() const { return channel == 0; }
};

struct StartCallRequest
{
    std::optional<PredictedMeetingData> meetingEvent; // without one the body is {}

    static StartCallRequest fromJson(const Json &value);
    Json toJson() const;
};

struct EndCallRequest
{
    QString callId; // a JSON string

    static EndCallRequest fromJson(const Json &value);
    Json toJson() const;
};

} // namespace ph::records
