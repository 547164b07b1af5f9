#pragma once

// How far the backend has prepared a call, and the call record it attaches to
// a calendar event. Records keep the status as the text they received and
// parse it only when a decision needs it.

#include "records/Wire.h"

namespace ph::records {

enum class CallPreparationStatus {
    PreparingContext, // "s1_preparing_context"
    ContextAvailable, // "s2_context_available"
    PreparationComplete, // "s3_preparation_complete"
    Failed, // "failed"
    RefreshTokenExpired, // "refresh_token_expired"
    CallAnyway, // "call_anyway"
};

// Exact, case-sensitive match of the whole text; anything else gives nothing.
std::optional<CallPreparationStatus> parseCallPreparationStatus(QStringView text);
QString rawValue(CallPreparationStatus status);
// Preparing or context available: the backend is still working.
bool isPreparationRunning(std::optional<CallPreparationStatus> status);
// Only a complete preparation lets a prepared call start.
bool isPreparationReady(std::optional<CallPreparationStatus> status);

// "parley_hound_call" of a calendar event; every member is required.
struct ParleyhoundCallEnvelope
{
    qint64 callId = 0;
    QString callPreparationStatus; // as received
    bool pleaseWaitLock = false;

    std::optional<CallPreparationStatus> status() const { return parseCallPreparationStatus(callPreparationStatus); }

    static ParleyhoundCallEnvelope fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ParleyhoundCallEnvelope &, const ParleyhoundCallEnvelope &) = default;
};

} // namespace ph::records
