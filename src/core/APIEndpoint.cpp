#include "core/APIEndpoint.h"

#include "core/AuthRecords.h"

#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <array>

namespace ph {
namespace {

using M = APIEndpoint::Method;

QString seg(const QString &value)
{
    return APIEndpoint::pathSegment(value);
}

QString q(const QString &value)
{
    return APIEndpoint::queryValue(value);
}

QString num(qint64 value)
{
    return QString::number(value);
}

} // namespace

QString APIEndpoint::queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

QString APIEndpoint::pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool APIEndpoint::isPublicPath(const QString &path)
{
    static const std::array<QString, 6> publicPaths = {
        QStringLiteral("api/auth/v1/login/"),          QStringLiteral("api/auth/v2/email/signup/"),
        QStringLiteral("api/auth/v1/refresh/"),        QStringLiteral("api/auth/v1/google_login/"),
        QStringLiteral("api/auth/v2/reset-password/"), QStringLiteral("api/auth/v2/forgot-password/"),
    };
    return std::find(publicPaths.begin(), publicPaths.end(), path) != publicPaths.end();
}

QByteArray APIEndpoint::methodName() const
{
    switch (m_method) {
    case Method::Get: return QByteArrayLiteral("GET");
    case Method::Post: return QByteArrayLiteral("POST");
    case Method::Patch: return QByteArrayLiteral("PATCH");
    case Method::Delete: return QByteArrayLiteral("DELETE");
    }
    return QByteArrayLiteral("GET");
}

// Sign-in.
APIEndpoint APIEndpoint::login(const LoginRequest &r)
{
    return {M::Post, QStringLiteral("api/auth/v1/login/"), Json(r)};
}
APIEndpoint APIEndpoint::registerAccount(const RegisterRequest &r)
{
    return {M::Post, QStringLiteral("api/auth/v2/email/signup/"), Json(r)};
}
APIEndpoint APIEndpoint::googleLogin(const GoogleLoginRequest &r)
{
    return {M::Post, QStringLiteral("api/auth/v1/google_login/"), Json(r)};
}
APIEndpoint APIEndpoint::resetPassword(const ResetPasswordRequest &r)
{
    return {M::Post, QStringLiteral("api/auth/v2/reset-password/"), Json(r)};
}
APIEndpoint APIEndpoint::verifyOTP(const VerifyOTPRequest &r)
{
    return {M::Post, QStringLiteral("api/auth/v2/verify/otp/"), Json(r)};
}
APIEndpoint APIEndpoint::resendOTP()
{
    return {M::Post, QStringLiteral("api/auth/v2/resend/otp/"), Json(ResendOTPRequest {})};
}
APIEndpoint APIEndpoint::refreshToken(const RefreshRequest &r)
{
    return {M::Post, QStringLiteral("api/auth/v1/refresh/"), Json(r)};
}

// Meeting preparation, live calls and quick answers.
APIEndpoint APIEndpoint::predictMeeting(const Json &r)
{
    return {M::Post, QStringLiteral("api/askai/current-meeting-predict/"), r};
}
APIEndpoint APIEndpoint::prepareMeeting(const Json &r)
{
    return {M::Post, QStringLiteral("api/askai/meeting-preparation/"), r};
}
APIEndpoint APIEndpoint::meetingFromURL(const Json &r)
{
    return {M::Post, QStringLiteral("api/askai/meeting-from-url/"), r};
}
APIEndpoint APIEndpoint::startCall(const Json &r)
{
    return {M::Post, QStringLiteral("api/askai/start-call/"), r};
}
APIEndpoint APIEndpoint::endCall(const Json &r)
{
    return {M::Post, QStringLiteral("api/askai/end-call/"), r};
}
APIEndpoint APIEndpoint::gladiaSession(const Json &r)
{
    return {M::Post, QStringLiteral("api/integration/gladia/websocket/"), r};
}
APIEndpoint APIEndpoint::askAIQuick(const Json &r)
{
    return {M::Post, QStringLiteral("api/askai/quick/"), r};
}
APIEndpoint APIEndpoint::prepareFromMeeting(const Json &r)
{
    return {M::Post, QStringLiteral("api/calls/prepare-from-meeting/"), r};
}
APIEndpoint APIEndpoint::upcomingEvents(const QString &date, const QString &timeZoneId)
{
    QString zone = timeZoneId.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : timeZoneId;
    if (zone.isEmpty())
        zone = QStringLiteral("UTC");
    return {M::Get,
            QStringLiteral("api/askai/all-upcoming-events/?date=") + q(date) + QStringLiteral("&timezone=") + q(zone)};
}

// Calls, contacts and call reads.
APIEndpoint APIEndpoint::listCalls(int page, int limit, const std::optional<QString> &search)
{
    QString path = QStringLiteral("api/calls/?limit=") + num(limit);
    if (page >= 2)
        path += QStringLiteral("&page=") + num(page);
    if (search && !search->isEmpty())
        path += QStringLiteral("&search=") + q(*search);
    return {M::Get, path};
}
APIEndpoint APIEndpoint::createCall(const Json &r)
{
    return {M::Post, QStringLiteral("api/calls/"), r};
}
APIEndpoint APIEndpoint::getCall(const QString &callId)
{
    return {M::Get, QStringLiteral("api/calls/") + seg(callId) + u'/'};
}
APIEndpoint APIEndpoint::updateCall(const QString &callId, const Json &r)
{
    return {M::Patch, QStringLiteral("api/calls/") + seg(callId) + u'/', r};
}
APIEndpoint APIEndpoint::createContact(const Json &r)
{
    return {M::Post, QStringLiteral("api/contacts/"), r};
}
APIEndpoint APIEndpoint::createParticipant(const QString &callId, const Json &r)
{
    return {M::Post, QStringLiteral("api/calls/") + seg(callId) + QStringLiteral("/participants/"), r};
}
APIEndpoint APIEndpoint::sendTranscript(const QString &callId, const QString &participantId, const Json &r)
{
    return {M::Post,
            QStringLiteral("api/calls/") + seg(callId) + QStringLiteral("/participants/") + seg(participantId)
                + QStringLiteral("/transcripts/"),
            r};
}
APIEndpoint APIEndpoint::callByMeeting(const QString &provider, const QString &eventId)
{
    return {M::Get,
            QStringLiteral("api/calls/by-meeting/?provider=") + q(provider) + QStringLiteral("&event_id=")
                + q(eventId)};
}
APIEndpoint APIEndpoint::callBrief(qint64 callId)
{
    return {M::Get, QStringLiteral("api/calls/") + num(callId) + QStringLiteral("/brief/")};
}
APIEndpoint APIEndpoint::sessionSummary(const QString &sessionId)
{
    return {M::Get, QStringLiteral("api/coach/sessions/") + seg(sessionId) + QStringLiteral("/summary/")};
}
APIEndpoint APIEndpoint::getCallInsights(const QString &callId)
{
    return {M::Get, QStringLiteral("api/askai/") + seg(callId) + u'/'};
}
APIEndpoint APIEndpoint::getCallTranscripts(const QString &callId, int page)
{
    return {M::Get,
            QStringLiteral("api/calls/") + seg(callId) + QStringLiteral("/transcripts/?page=") + num(page)
                + QStringLiteral("&page_size=50")};
}
APIEndpoint APIEndpoint::getCallGuidance(const QString &callId)
{
    return {M::Get,
            QStringLiteral("api/calls/") + seg(callId) + QStringLiteral("/guidance/?guidance_after_transcript_id=0")};
}
APIEndpoint APIEndpoint::callLiveSummary(const QString &callId)
{
    return {M::Get, QStringLiteral("api/coach/calls/") + seg(callId) + QStringLiteral("/live-summary/")};
}

// Knowledge files and chat.
APIEndpoint APIEndpoint::listKnowledge(int page, const std::optional<QString> &search)
{
    QString path = QStringLiteral("api/knowledge/?ordering=-created_at&knowledge_type__in=ask_ai&page=") + num(page)
        + QStringLiteral("&limit=10");
    if (search && !search->isEmpty())
        path += QStringLiteral("&file_name__icontains=") + q(*search);
    return {M::Get, path};
}
APIEndpoint APIEndpoint::createKnowledge(const Json &r)
{
    return {M::Post, QStringLiteral("api/knowledge/"), r};
}
APIEndpoint APIEndpoint::updateKnowledge(const QString &knowledgeId, const Json &r)
{
    return {M::Patch, QStringLiteral("api/knowledge/") + seg(knowledgeId) + u'/', r};
}
APIEndpoint APIEndpoint::deleteKnowledge(const QString &knowledgeId)
{
    return {M::Delete, QStringLiteral("api/knowledge/") + seg(knowledgeId) + u'/'};
}
APIEndpoint APIEndpoint::chat(const Json &r)
{
    return {M::Post, QStringLiteral("api/chat/"), r};
}

// Onboarding.
APIEndpoint APIEndpoint::onboardingStatus()
{
    return {M::Get, QStringLiteral("api/onboarding/status/")};
}
APIEndpoint APIEndpoint::onboardingSetStatus(const Json &r)
{
    return {M::Patch, QStringLiteral("api/onboarding/status/"), r};
}
APIEndpoint APIEndpoint::onboardingReport()
{
    return {M::Get, QStringLiteral("api/onboarding/reports/")};
}
APIEndpoint APIEndpoint::onboardingReportStart(const Json &r)
{
    return {M::Post, QStringLiteral("api/onboarding/reports/"), r};
}
APIEndpoint APIEndpoint::onboardingReportUpdate(const Json &r)
{
    return {M::Patch, QStringLiteral("api/onboarding/reports/"), r};
}

// Telemetry and meeting upload.
APIEndpoint APIEndpoint::telemetryEvents(const Json &events)
{
    return {M::Post, QStringLiteral("api/telemetry/events"), events.is_array() ? events : Json::array()};
}
APIEndpoint APIEndpoint::meetingSync(const Json &r)
{
    return {M::Post, QStringLiteral("api/meetings/sync/"), r};
}
APIEndpoint APIEndpoint::meetingDecision(const Json &r)
{
    return {M::Post, QStringLiteral("api/meetings/decisions/"), r};
}

// Integrations.
APIEndpoint APIEndpoint::integrationStatus()
{
    return {M::Get, QStringLiteral("api/integration/status/")};
}
APIEndpoint APIEndpoint::oauthURL(const QString &integrationType)
{
    return {M::Get, QStringLiteral("api/integration/oauth/url/?integration_type=") + q(integrationType)};
}
APIEndpoint APIEndpoint::oauthToken(const Json &r)
{
    return {M::Post, QStringLiteral("api/integration/oauth/token/"), r};
}
APIEndpoint APIEndpoint::pipedreamConnectURL(const Json &r)
{
    return {M::Post, QStringLiteral("api/integration/pipedream/connect/url/"), r};
}
APIEndpoint APIEndpoint::disconnectIntegration(const QString &integrationType)
{
    return {M::Delete, QStringLiteral("api/integration/integrations/") + seg(integrationType) + u'/'};
}

} // namespace ph
