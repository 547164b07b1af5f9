#pragma once

// The records a live-coached call builds on the backend: the call itself
// (POST "api/calls/"), its later partial update (PATCH "api/calls/<id>/"),
// the two contacts (POST "api/contacts/"), their participation in the call
// (POST "api/calls/<id>/participants/") and the transcript lines posted for a
// participant. Requests leave their absent optional members out of the body,
// so an update carries only what its caller set; replies decode strictly: a
// required member that is missing, null or of another JSON type fails the
// record. Every record reads and writes both ways; requests are only sent
// and replies only read. Members not named in a designated initializer are
// absent (or zero).

#include "records/CallPreparation.h"
#include "records/Wire.h"

namespace ph::records {

struct CreateCallRequest
{
    QString callType; // the live-call lifecycle sends "outbound"
    QString startedAt; // ISO 8601 in UTC with milliseconds
    // Asks the backend to research the call; it answers 400 unless a prospect
    // name, a website or a context goes with it.
    std::optional<bool> isPreparationRequired {};
    std::optional<QString> prospectName {};
    std::optional<QString> accountName {};
    std::optional<QString> accountWebsite {};
    std::optional<QString> processedContext {}; // free text
    std::optional<QString> salesforceOpportunityId {};
    std::optional<QString> activecampaignDealId {};

    static CreateCallRequest fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CreateCallRequest &, const CreateCallRequest &) = default;
};

struct CreateCallResponse
{
    qint64 id = 0;
    std::optional<QString> callPreparationStatus {}; // as received, unknown texts included

    std::optional<CallPreparationStatus> status() const
    {
        return callPreparationStatus ? parseCallPreparationStatus(*callPreparationStatus) : std::nullopt;
    }

    static CreateCallResponse fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CreateCallResponse &, const CreateCallResponse &) = default;
};

// A partial update: only the present members change.
struct UpdateCallRequest
{
    std::optional<QString> processedContext {};
    std::optional<QString> accountName {};
    std::optional<QString> accountWebsite {};
    std::optional<QString> prospectName {};
    std::optional<QString> callSchedule {};
    std::optional<QString> startedAt {}; // ISO 8601 in UTC with milliseconds
    std::optional<QString> endedAt {}; // ISO 8601 in UTC with milliseconds
    std::optional<bool> moveToNextStep {};

    static UpdateCallRequest fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const UpdateCallRequest &, const UpdateCallRequest &) = default;
};

struct CreateContactRequest
{
    QString contactType; // "prospect" for the far end, "self_rep" for the user
    std::optional<QString> name {};
    std::optional<QString> phoneNumber {};

    static CreateContactRequest fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CreateContactRequest &, const CreateContactRequest &) = default;
};

struct CreateContactResponse
{
    qint64 id = 0;

    static CreateContactResponse fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CreateContactResponse &, const CreateContactResponse &) = default;
};

struct CreateParticipantRequest
{
    qint64 contactId = 0;

    static CreateParticipantRequest fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CreateParticipantRequest &, const CreateParticipantRequest &) = default;
};

// The participant's id names it in the transcript path.
struct CreateParticipantResponse
{
    qint64 id = 0;

    static CreateParticipantResponse fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const CreateParticipantResponse &, const CreateParticipantResponse &) = default;
};

// One line of a participant's transcript; both members are always sent.
struct SendTranscriptRequest
{
    QString message;
    QString timestamp; // when the line is sent: ISO 8601 in UTC with milliseconds

    static SendTranscriptRequest fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const SendTranscriptRequest &, const SendTranscriptRequest &) = default;
};

// The reply of a request whose answer is not used: any JSON object.
struct EmptyReply
{
    static EmptyReply fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const EmptyReply &, const EmptyReply &) = default;
};

} // namespace ph::records
