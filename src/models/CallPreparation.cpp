/*
 * Translates the preparation status of a call between its wire text and its enumeration, groups
 * the states into running and ready, and reads and writes the small envelope that carries the
 * status as text.
 */
#include "models/CallPreparation.h"

#include <array>

namespace ph::models {

namespace {

// Shared by both directions, with the index as the enumerator's value: "failed" stands at 3 and
// becomes CallPreparationStatus(3). Reordering one side alone would mistranslate silently.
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
    // at() throws std::out_of_range for a value outside the table.
    return rawValues.at(size_t(status)).toString();
}

// An empty optional equals no status, so an unknown text is neither running nor ready.
bool isPreparationRunning(std::optional<CallPreparationStatus> status)
{
    return status == CallPreparationStatus::PreparingContext || status == CallPreparationStatus::ContextAvailable;
}

bool isPreparationReady(std::optional<CallPreparationStatus> status)
{
    return status == CallPreparationStatus::PreparationComplete;
}

ParleyhoundCallEnvelope ParleyhoundCallEnvelope::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "parley_hound_call");
    return {
        wire::required<qint64>(object, "call_id"),
        wire::required<QString>(object, "call_preparation_status"),
        wire::required<bool>(object, "please_wait_lock"),
    };
}

Json ParleyhoundCallEnvelope::toJson() const
{
    Json object = Json::object();
    wire::put(object, "call_id", callId);
    wire::put(object, "call_preparation_status", callPreparationStatus);
    wire::put(object, "please_wait_lock", pleaseWaitLock);
    return object;
}

} // namespace ph::models
