#pragma once

// The calls history: one backend call (GET "api/calls/<id>/") and pages of
// calls (GET "api/calls/?limit=..."). A page arrives as a bare list or as an
// object holding the list under "data" or "results"; a call that does not
// decode is left out of its page and counted.

#include "records/CallPreparation.h"
#include "records/CallTranscript.h"

#include <chrono>

namespace ph::records {

struct DashCallOpener
{
    std::optional<QStringList> opener;

    static DashCallOpener fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const DashCallOpener &, const DashCallOpener &) = default;
};

// "id" is required; every other member may be missing or null, but a member
// of the wrong type fails the call ("call_score" excepted: it takes any value).
struct CallListItem
{
    qint64 id = 0; // also the identity
    std::optional<QString> callTitle;
    std::optional<QString> timestamp; // not parsed
    std::optional<QString> accountName;
    std::optional<QString> accountWebsite;
    std::optional<QString> callType;
    std::optional<Json> callScoreRaw; // a free-form value
    std::optional<QString> callHealthRating;
    std::optional<QString> callHealthOverview;
    std::optional<QString> callStage;
    std::optional<QString> callSchedule;
    std::optional<QString> startedAt; // ISO 8601
    std::optional<QString> endedAt; // ISO 8601
    std::optional<QString> callSummary;
    std::optional<QString> callPreparationStatus; // as received
    std::optional<QString> prospectAiResearch;
    std::optional<QStringList> prospectPainPoints;
    std::optional<QStringList> callObjectives;
    std::optional<QString> prospectCompanyOverview;
    std::optional<DashCallOpener> callOpener;
    std::optional<QString> callPrepareNotes;
    std::optional<QString> followUp;
    std::optional<QList<CallParticipantInfo>> callParticipants;

    // Whole minutes from start to end (0 when the end comes first); nothing
    // when either time is missing or does not parse.
    std::optional<std::chrono::minutes> duration() const;
    // The score out of 100: values up to 10 are scaled by ten. Numbers and
    // texts that are wholly a number count; anything else gives nothing.
    std::optional<double> callScore() const;

    static CallListItem fromJson(const Json &value);
    Json toJson() const;
};

struct PaginatedCallResponse
{
    QList<CallListItem> calls;
    qint64 droppedCount = 0; // calls of the page that did not decode

    // Calls the backend sent on this page, good or not: a full page means
    // another page may follow.
    qint64 receivedCount() const { return calls.size() + droppedCount; }

    // A body that is neither a list nor an object fails, and so does a page
    // object whose "data" or "results" is something other than a list.
    static PaginatedCallResponse fromJson(const Json &value);
    // A bare list of calls.
    Json toJson() const;
};

} // namespace ph::records
