#pragma once

// What the backend holds about a finished or running call: its transcript,
// page by page (GET "api/calls/<id>/transcripts/?page=<n>&page_size=50"),
// its sales-term insights (GET "api/askai/<id>/"), its guidance
// (GET "api/calls/<id>/guidance/?guidance_after_transcript_id=0") and the
// participants inside a call list item.
//
// The three replies never fail once their body is an object: a counter of the
// wrong type reads 0, and a list element that does not decode is left out and
// counted while the rest of the list stands.

#include "records/Wire.h"

namespace ph::records {

// One transcript line; "id" and "message" required, the rest optional.
struct CallTranscriptMessage
{
    qint64 id = 0;
    QString message;
    std::optional<QString> timestamp; // kept as the backend's text
    std::optional<qint64> callParticipantId;

    static CallTranscriptMessage fromJson(const Json &value);
};

struct CallTranscriptResponse
{
    static constexpr int pageSize = 50;

    qint64 size = 0;
    qint64 count = 0;
    QList<CallTranscriptMessage> data;
    qint64 droppedCount = 0; // lines of "data" that did not decode

    // Lines the backend sent on this page, good or not: a full page means
    // another page may follow.
    qint64 receivedCount() const { return data.size() + droppedCount; }
    bool mayHaveMorePages() const { return receivedCount() == pageSize; }

    static CallTranscriptResponse fromJson(const Json &value);
};

// One sales term and how well the call covered it; "term" and "summary" required.
struct InsightResponseItem
{
    QString term;
    QString summary;
    std::optional<QString> strength; // "strong", "medium", "weak"
    std::optional<qint64> guidedTillTranscriptId;
    std::optional<QString> respond; // a suggested reply

    // Made from the term, the transcript id and the summary: the same on every decode.
    QString id() const;

    static InsightResponseItem fromJson(const Json &value);
};

struct CallInsightsResponse
{
    std::optional<qint64> callId;
    QList<InsightResponseItem> responses;
    qint64 droppedCount = 0;

    static CallInsightsResponse fromJson(const Json &value);
};

// One guidance item; every member optional.
struct CallGuidanceMessage
{
    std::optional<qint64> guidedTillTranscriptId;
    std::optional<QString> guidanceType; // "drift", "pace", "sentiment" or general
    std::optional<QString> message;
    std::optional<QString> timestamp;

    // "<transcript id or 0>-<type or nothing>", e.g. "12-pace".
    QString id() const;

    static CallGuidanceMessage fromJson(const Json &value);
};

struct CallGuidanceResponse
{
    qint64 count = 0;
    qint64 size = 0;
    QList<CallGuidanceMessage> data;
    qint64 droppedCount = 0;

    static CallGuidanceResponse fromJson(const Json &value);
};

namespace ContactType {
inline constexpr const char *selfRep = "self_rep";
inline constexpr const char *prospect = "prospect";
} // namespace ContactType

struct CallParticipantContact
{
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> contactType; // "self_rep" or "prospect"

    static CallParticipantContact fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CallParticipantContact &, const CallParticipantContact &) = default;
};

struct CallParticipantInfo
{
    qint64 id = 0; // required; the participant's identity
    std::optional<qint64> callId;
    std::optional<CallParticipantContact> contact;

    static CallParticipantInfo fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CallParticipantInfo &, const CallParticipantInfo &) = default;
};

// The ids of the rep's participants: those whose contact is "self_rep", else
// the first participant of the list.
QList<qint64> repParticipantIds(const QList<CallParticipantInfo> &participants);

} // namespace ph::records
