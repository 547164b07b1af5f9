/*
 * Translates a call's preparation status between wire text and enum, sorts statuses into running
 * and ready, and maps the call envelope to and from JSON through one field table used in both
 * directions. The envelope carries the status as plain text, so decoding does not check it: an
 * unknown text shows up only when the status is parsed.
 */
#include "records/CallPreparation.h"

#include <array>

namespace ph::records {

namespace {

// Indexed by the enum's numeric value, so the order must match CallPreparationStatus: index 3 is
// "failed" because Failed is 3.
constexpr std::array<QStringView, 6> rawValues {
    u"s1_preparing_context",  u"s2_context_available", u"s3_preparation_complete", u"failed",
    u"refresh_token_expired", u"call_anyway",
};

} // namespace

std::optional<CallPreparationStatus> parseCallPreparationStatus(QStringView text)
{
    for (size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == text)
            return CallPreparationStatus(i);
    }
    return std::nullopt;
}

QString rawValue(CallPreparationStatus status)
{
    // at() throws std::out_of_range for a number outside the enum, such as 6, where plain indexing
    // would read past the array.
    return rawValues.at(size_t(status)).toString();
}

bool isPreparationRunning(std::optional<CallPreparationStatus> status)
{
    // An empty optional equals no enumerator, so an unrecognised status counts as neither running
    // nor ready.
    return status == CallPreparationStatus::PreparingContext || status == CallPreparationStatus::ContextAvailable;
}

bool isPreparationReady(std::optional<CallPreparationStatus> status)
{
    return status == CallPreparationStatus::PreparationComplete;
}

namespace {

constexpr std::tuple callPreparationEnvelopeFields {
    wire::field("call_id", &ParleyhoundCallEnvelope::callId),
    wire::field("call_preparation_status", &ParleyhoundCallEnvelope::callPreparationStatus),
    wire::field("please_wait_lock", &ParleyhoundCallEnvelope::pleaseWaitLock),
};

} // namespace

ParleyhoundCallEnvelope ParleyhoundCallEnvelope::fromJson(const Json &value)
{
    return wire::decodeFields<ParleyhoundCallEnvelope>(value, "parley_hound_call", callPreparationEnvelopeFields);
}

Json ParleyhoundCallEnvelope::toJson() const
{
    return wire::encodeFields(*this, callPreparationEnvelopeFields);
}

} // namespace ph::records
