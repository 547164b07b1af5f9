#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ph {

struct LoginRequest;
struct RegisterRequest;
struct GoogleLoginRequest;
struct ResetPasswordRequest;
struct VerifyOTPRequest;
struct RefreshRequest;

// One backend REST operation: its method, its path relative to the backend's
// base URL (never beginning with "/") with the query, and its optional JSON
// body. Built, handed to NetworkClient and dropped.
//
// Every value that goes into a path is percent-encoded: path segments with
// pathSegment() (a "/" inside an id cannot change which resource is named) and
// query values with queryValue() ("&", "=", "+" and "#" cannot add parameters).
//
// Request records of other subsystems are passed as their JSON (any record
// with a to_json converts implicitly).
class APIEndpoint
{
public:
    enum class Method { Get, Post, Patch, Delete };

    // Sign-in.
    static APIEndpoint login(const LoginRequest &request);
    static APIEndpoint registerAccount(const RegisterRequest &request);
    static APIEndpoint googleLogin(const GoogleLoginRequest &request);
    static APIEndpoint resetPassword(const ResetPasswordRequest &request);
    static APIEndpoint verifyOTP(const VerifyOTPRequest &request);
    static APIEndpoint resendOTP();
    static APIEndpoint refreshToken(const RefreshRequest &request);

    // Meeting preparation, live calls and quick answers.
    static APIEndpoint predictMeeting(const Json &request);
    static APIEndpoint prepareMeeting(const Json &request);
    static APIEndpoint meetingFromURL(const Json &request);
    static APIEndpoint startCall(const Json &request);
    static APIEndpoint endCall(const Json &request);
    static APIEndpoint gladiaSession(const Json &request);
    static APIEndpoint askAIQuick(const Json &request);
    static APIEndpoint prepareFromMeeting(const Json &request);
    // The time zone is the system's (its IANA identifier) unless given.
    static APIEndpoint upcomingEvents(const QString &date, const QString &timeZoneId = {});

    // Calls, contacts and call reads.
    static APIEndpoint listCalls(int page, int limit, const std::optional<QString> &search = std::nullopt);
    static APIEndpoint createCall(const Json &request);
    static APIEndpoint getCall(const QString &callId);
    static APIEndpoint updateCall(const QString &callId, const Json &request);
    static APIEndpoint createContact(const Json &request);
    static APIEndpoint createParticipant(const QString &callId, const Json &request);
    static APIEndpoint sendTranscript(const QString &callId, const QString &participantId, const Json &request);
    static APIEndpoint callByMeeting(const QString &provider, const QString &eventId);
    static APIEndpoint callBrief(qint64 callId);
    static APIEndpoint sessionSummary(const QString &sessionId);
    static APIEndpoint getCallInsights(const QString &callId);
    static APIEndpoint getCallTranscripts(const QString &callId, int page);
    static APIEndpoint getCallGuidance(const QString &callId);
    static APIEndpoint callLiveSummary(const QString &callId);

    // Knowledge files and chat.
    static APIEndpoint listKnowledge(int page, const std::optional<QString> &search = std::nullopt);
    static APIEndpoint createKnowledge(const Json &request);
    static APIEndpoint updateKnowledge(const QString &knowledgeId, const Json &request);
    static APIEndpoint deleteKnowledge(const QString &knowledgeId);
    static APIEndpoint chat(const Json &request);

    // Onboarding.
    static APIEndpoint onboardingStatus();
    static APIEndpoint onboardingSetStatus(const Json &request);
    static APIEndpoint onboardingReport();
    static APIEndpoint onboardingReportStart(const Json &request);
    static APIEndpoint onboardingReportUpdate(const Json &request);

    // Telemetry and meeting upload. `events` is the JSON array of the batch.
    static APIEndpoint telemetryEvents(const Json &events);
    static APIEndpoint meetingSync(const Json &request);
    static APIEndpoint meetingDecision(const Json &request);

    // Integrations.
    static APIEndpoint integrationStatus();
    static APIEndpoint oauthURL(const QString &integrationType);
    static APIEndpoint oauthToken(const Json &request);
    static APIEndpoint pipedreamConnectURL(const Json &request);
    static APIEndpoint disconnectIntegration(const QString &integrationType);

    const QString &path() const { return m_path; }
    Method method() const { return m_method; }
    QByteArray methodName() const;
    const std::optional<Json> &body() const { return m_body; }

    // The sign-in paths that never carry the bearer token and whose 401 is
    // never answered by a token refresh.
    static bool isPublicPath(const QString &path);
    bool isPublic() const { return isPublicPath(m_path); }

    // Percent-encoding of one query value (only unreserved characters and "/"
    // stay) and of one path segment (only unreserved characters stay).
    static QString queryValue(const QString &value);
    static QString pathSegment(const QString &value);

private:
    APIEndpoint(Method method, QString path)
        : m_method(method)
        , m_path(std::move(path))
    { }
    APIEndpoint(Method method, QString path, Json body)
        : m_method(method)
        , m_path(std::move(path))
        , m_body(std::in_place, std::move(body))
    { }

    Method m_method;
    QString m_path;
    std::optional<Json> m_body;
};

} // namespace ph
