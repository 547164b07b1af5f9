#pragma once

// What crosses the wire when stored meetings and the user's verdicts go to
// the backend: the record one meeting becomes, the batch and its reply, the
// decision request, and the content hash that tells an unchanged meeting
// from a changed one.
//
// A payload has one canonical encoding: compact JSON with the keys sorted at
// every level (what `toJson().dump()` writes). The hash is the SHA-256 of it,
// and the encoding refuses a payload it could not write faithfully (a time
// that is not a valid date, a text holding half a UTF-16 surrogate pair)
// instead of sending something else.

#include "core/APIEndpoint.h"
#include "core/Expected.h"
#include "core/Json.h"
#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoStores.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::intelligence {

struct MeetingSyncCompany
{
    QString key;
    QString name;
    friend bool operator==(const MeetingSyncCompany &, const MeetingSyncCompany &) = default;
};

struct MeetingSyncSummary
{
    QString headline;
    QStringList bullets;
    std::optional<QStringList> openLoops; // absent when the stored summary has none
    QString generator; // the stored summary's source label
    friend bool operator==(const MeetingSyncSummary &, const MeetingSyncSummary &) = default;
};

struct MeetingSyncActionItem
{
    QString task;
    std::optional<QString> owner;
    std::optional<QString> due;
    friend bool operator==(const MeetingSyncActionItem &, const MeetingSyncActionItem &) = default;
};

struct MeetingSyncPerson
{
    QString name;
    std::optional<QString> role;
    QString side; // "ours", "theirs" or "unknown"
    std::optional<QString> context;
    friend bool operator==(const MeetingSyncPerson &, const MeetingSyncPerson &) = default;
};

struct MeetingSyncTranscriptLine
{
    QString speaker; // "You" or "Them"
    std::optional<QString> speakerId;
    QString text;
    std::optional<qint64> offsetMs; // the line's start in the recording
    friend bool operator==(const MeetingSyncTranscriptLine &, const MeetingSyncTranscriptLine &) = default;
};

// One stored meeting as the backend receives it.
struct MeetingSyncPayload
{
    QString id; // upper-case UUID text
    QString startedAt; // "2025-03-04T15:06:07.089Z"; empty when the stored time is not valid
    QString endedAt;
    qint64 durationSeconds = 0;
    QString source;
    std::optional<MeetingSyncCompany> company;
    std::optional<MeetingSyncSummary> summary;
    QList<MeetingSyncActionItem> actionItems;
    QList<MeetingSyncPerson> people;
    QList<MeetingSyncTranscriptLine> transcriptLines;

    static MeetingSyncPayload fromMeeting(const recorder::OrvoMeeting &meeting);

    // The canonical encoding, or why the payload cannot be sent as it is.
    Expected<QByteArray, QString> encoded() const;
    // 64 lower-case hex digits: SHA-256 of the canonical encoding; none
    // when the payload cannot be encoded.
    std::optional<QString> contentHash() const;
    static QString hashOf(const QByteArray &encoded);

    Json toJson() const;
    friend bool operator==(const MeetingSyncPayload &, const MeetingSyncPayload &) = default;
};

struct MeetingSyncBatchRequest
{
    QList<MeetingSyncPayload> meetings;
    Json toJson() const;
};

struct MeetingSyncResult
{
    QString id;
    std::optional<qint64> serverId;
    QString status;

    // The statuses that mean the backend stored the meeting; any other is a
    // refusal ("rejected", "error", ...).
    bool accepted() const;
    friend bool operator==(const MeetingSyncResult &, const MeetingSyncResult &) = default;
};

// The reply to a batch. "results" must be a list; an element without a text
// "id" or "status" is left out (its meeting then counts as not delivered)
// and counted; keys not listed here are ignored.
struct MeetingSyncBatchResponse
{
    QList<MeetingSyncResult> results;
    qint64 dropped = 0;

    // Throws wire::DecodeError when the reply is no object or has no "results" list.
    static MeetingSyncBatchResponse fromJson(const Json &value);
    // The result of each id (the last one when an id is listed twice).
    QHash<QString, MeetingSyncResult> byId() const;
};

// One judgement of the user on a stored meeting.
struct MeetingDecisionRequest
{
    QString meetingId;
    QString subject; // "commitment" or "person"
    QString ref; // the action item's task text, or the speaker's key
    QString verdict; // commitments: accept/dismiss/complete/undo; people: correct/undo
    std::optional<QString> value; // a person's corrected name

    // A verdict on a commitment (an action item's task text).
    static MeetingDecisionRequest commitment(const QUuid &meetingId, const QString &task,
                                             recorder::OrvoCommitmentVerdict verdict);
    // A speaker renamed: the trimmed name, or "undo" when it is blank.
    static MeetingDecisionRequest person(const QUuid &meetingId, const QString &speakerKey, const QString &typedName);

    Json toJson() const;
    // The form kept in the queue file; throws wire::DecodeError.
    static MeetingDecisionRequest fromJson(const Json &value);
    friend bool operator==(const MeetingDecisionRequest &, const MeetingDecisionRequest &) = default;
};

// POST "api/meetings/sync/" and POST "api/meetings/decisions/".
APIEndpoint meetingSyncEndpoint(const MeetingSyncBatchRequest &request);
APIEndpoint meetingDecisionEndpoint(const MeetingDecisionRequest &request);

} // namespace ph::intelligence

namespace nlohmann {
template<> struct adl_serializer<ph::intelligence::MeetingSyncBatchResponse>
{
    static void from_json(const json &j, ph::intelligence::MeetingSyncBatchResponse &response)
    {
        response = ph::intelligence::MeetingSyncBatchResponse::fromJson(j);
    }
};
} // namespace nlohmann
