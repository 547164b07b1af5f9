/*
 * Maps the records of a live call to and from JSON. Each record with members has one table pairing
 * wire keys with member pointers, and its fromJson and toJson both run through that table, so the
 * two directions cannot disagree on a key. EmptyReply has no members and handles its JSON
 * directly.
 */
#include "records/CallCreation.h"

namespace ph::records {

using wire::field;

namespace {

// A member takes part in the JSON only through its entry here: one added to the struct but not to
// this table would be neither sent nor read. The string is the backend's key and may differ in
// spelling from the member.
constexpr std::tuple createCallFields {
    field("call_type", &CreateCallRequest::callType),
    field("started_at", &CreateCallRequest::startedAt),
    field("is_preparation_required", &CreateCallRequest::isPreparationRequired),
    field("prospect_name", &CreateCallRequest::prospectName),
    field("account_name", &CreateCallRequest::accountName),
    field("account_website", &CreateCallRequest::accountWebsite),
    field("processed_context", &CreateCallRequest::processedContext),
    field("salesforce_opportunity_id", &CreateCallRequest::salesforceOpportunityId),
    field("activecampaign_deal_id", &CreateCallRequest::activecampaignDealId),
};

// The status travels as plain text; CreateCallResponse::status() parses it on demand, so an
// unknown text does not fail the decoding.
constexpr std::tuple createCallReplyFields {
    field("id", &CreateCallResponse::id),
    field("call_preparation_status", &CreateCallResponse::callPreparationStatus),
};

// Every member listed is optional, so an UpdateCallRequest with nothing set encodes to an object
// without members.
constexpr std::tuple updateCallFields {
    field("processed_context", &UpdateCallRequest::processedContext),
    field("account_name", &UpdateCallRequest::accountName),
    field("account_website", &UpdateCallRequest::accountWebsite),
    field("prospect_name", &UpdateCallRequest::prospectName),
    field("call_schedule", &UpdateCallRequest::callSchedule),
    field("started_at", &UpdateCallRequest::startedAt),
    field("ended_at", &UpdateCallRequest::endedAt),
    field("move_to_next_step", &UpdateCallRequest::moveToNextStep),
};

// Entries are matched by key and member pointer, so their order need not follow the struct, where
// contactType comes first.
constexpr std::tuple callCreationContactFields {
    field("name", &CreateContactRequest::name),
    field("phone_number", &CreateContactRequest::phoneNumber),
    field("contact_type", &CreateContactRequest::contactType),
};

constexpr std::tuple contactReplyFields {field("id", &CreateContactResponse::id)};

// The contact must exist first: this id is the one CreateContactResponse brings back.
constexpr std::tuple callCreationParticipantFields {field("contact_id", &CreateParticipantRequest::contactId)};

constexpr std::tuple participantReplyFields {field("id", &CreateParticipantResponse::id)};

// Both members are plain strings rather than optionals, so an empty message is still written.
constexpr std::tuple transcriptLineFields {
    field("message", &SendTranscriptRequest::message),
    field("timestamp", &SendTranscriptRequest::timestamp),
};

} // namespace

CreateCallRequest CreateCallRequest::fromJson(const Json &value)
{
    // The text beside the table labels the record for the decoder; it is not a JSON key.
    return wire::decodeFields<CreateCallRequest>(value, "create call", createCallFields);
}

Json CreateCallRequest::toJson() const
{
    return wire::encodeFields(*this, createCallFields);
}

CreateCallResponse CreateCallResponse::fromJson(const Json &value)
{
    // The id is not optional, so a reply without it fails here instead of yielding a call with id
    // 0.
    return wire::decodeFields<CreateCallResponse>(value, "created call", createCallReplyFields);
}

Json CreateCallResponse::toJson() const
{
    return wire::encodeFields(*this, createCallReplyFields);
}

UpdateCallRequest UpdateCallRequest::fromJson(const Json &value)
{
    return wire::decodeFields<UpdateCallRequest>(value, "call update", updateCallFields);
}

Json UpdateCallRequest::toJson() const
{
    return wire::encodeFields(*this, updateCallFields);
}

CreateContactRequest CreateContactRequest::fromJson(const Json &value)
{
    return wire::decodeFields<CreateContactRequest>(value, "contact", callCreationContactFields);
}

Json CreateContactRequest::toJson() const
{
    return wire::encodeFields(*this, callCreationContactFields);
}

CreateContactResponse CreateContactResponse::fromJson(const Json &value)
{
    return wire::decodeFields<CreateContactResponse>(value, "created contact", contactReplyFields);
}

Json CreateContactResponse::toJson() const
{
    return wire::encodeFields(*this, contactReplyFields);
}

CreateParticipantRequest CreateParticipantRequest::fromJson(const Json &value)
{
    return wire::decodeFields<CreateParticipantRequest>(value, "participant", callCreationParticipantFields);
}

Json CreateParticipantRequest::toJson() const
{
    return wire::encodeFields(*this, callCreationParticipantFields);
}

CreateParticipantResponse CreateParticipantResponse::fromJson(const Json &value)
{
    return wire::decodeFields<CreateParticipantResponse>(value, "created participant", participantReplyFields);
}

Json CreateParticipantResponse::toJson() const
{
    return wire::encodeFields(*this, participantReplyFields);
}

SendTranscriptRequest SendTranscriptRequest::fromJson(const Json &value)
{
    return wire::decodeFields<SendTranscriptRequest>(value, "transcript line", transcriptLineFields);
}

Json SendTranscriptRequest::toJson() const
{
    return wire::encodeFields(*this, transcriptLineFields);
}

EmptyReply EmptyReply::fromJson(const Json &value)
{
    // Called only for its check: a list, a text or null fails, while an object passes whatever
    // members it has.
    wire::requireObject(value, "reply");
    return {};
}

Json EmptyReply::toJson() const
{
    // A default-constructed Json would be null, which fromJson above rejects; an empty object
    // reads back.
    return Json::object();
}

} // namespace ph::records
