/*
 * Builds a list that pairs a row name with a ready-made request, so that a test suite can turn
 * each pair into a data row and a request that gets no good answer fails under its own name.
 * Nothing is sent here: the caller sends the requests through its own signed-in client. Most
 * arguments are fixed or empty, because the rows ask only whether an operation is answered with
 * success. The two knowledge ids come from the caller, since they must exist in the backend that
 * is asked. Sign-in and token refresh are not among the rows; the suites make those calls
 * themselves.
 */
#pragma once

// Every operation of the application's endpoint table, each with a plausible
// request: what the development backend must route. Shared by the tests of
// the backend in this process and of the one `make run` starts.

#include "core/AuthEndpoints.h"
#include "core/TelemetryClient.h"
#include "devserver/Backend.h"
#include "records/CallEndpoints.h"
#include "records/CallPrepEndpoints.h"
#include "records/IntegrationEndpoints.h"
#include "records/Knowledge.h"
#include "records/KnowledgeEndpoints.h"
#include "records/LiveCallEndpoints.h"
#include "records/MeetingSyncEndpoints.h"
#include "records/OnboardingEndpoints.h"

#include <QList>
#include <QPair>

namespace ph::test {

// `updatedFile` and `deletedFile`: ids of knowledge files the backend holds.
inline QList<QPair<const char *, APIEndpoint>> everyEndpoint(const QString &updatedFile, const QString &deletedFile)
{
    using namespace ph::records;
    using devserver::Backend;
    // An empty object is body enough for both meeting sync rows, which look at the success of the
    // reply and not at its content.
    const Json record = Json::object();
    // Most call operations take the id as text, while callBrief takes a number; the 12 written
    // there is this same id.
    const QString id = QStringLiteral("12");
    // A meeting the sample calendar lists, as it lists it on its day.
    CalendarEvent listed;
    listed.event_id = QStringLiteral("dev-outlook-1");
    listed.title = QStringLiteral("Fabrikam quarterly review");
    // The time falls on 2025-03-01, the day the upcomingEvents row asks for, so a change of date
    // has to be made in both places.
    listed.start_time = QStringLiteral("2025-03-01T19:30:00+0000");
    // The names are string literals, so the pointers stay valid after the list is returned.
    // updateKnowledge and deleteKnowledge work on separate files, so neither row depends on
    // whether the other has run. The session id "s 1" holds a space on purpose of coverage: it has
    // to be escaped in a URL and still reach its route.
    return {
        {"verifyOTP", AuthEndpoints::verifyOTP({QString::fromLatin1(Backend::kDemoOtp)})},
        {"resendOTP", AuthEndpoints::resendOTP()},
        {"resetPassword", AuthEndpoints::resetPassword({{}, {}, {}, QStringLiteral("a@b.c")})},
        {"predictMeeting", CallPrepEndpoints::predictMeeting({})},
        {"prepareMeeting", CallPrepEndpoints::prepareMeeting({})},
        {"meetingFromURL", CallPrepEndpoints::meetingFromURL({})},
        {"startCall", LiveCallEndpoints::startCall({})},
        {"endCall", LiveCallEndpoints::endCall({})},
        {"gladiaSession", LiveCallEndpoints::gladiaSession(GladiaSessionRequest::forLiveCall())},
        {"askAIQuick", LiveCallEndpoints::askAIQuick({})},
        {"prepareFromMeeting", CallPrepEndpoints::prepareFromMeeting({listed, false})},
        {"upcomingEvents", CallPrepEndpoints::upcomingEvents(QStringLiteral("2025-03-01"))},
        {"listCalls", CallEndpoints::listCalls(2, 20, QStringLiteral("x"))},
        {"createCall", CallEndpoints::createCall({})},
        {"getCall", CallEndpoints::getCall(id)},
        {"updateCall", CallEndpoints::updateCall(id, {})},
        {"createContact", CallEndpoints::createContact({})},
        {"createParticipant", CallEndpoints::createParticipant(id, {})},
        {"sendTranscript", CallEndpoints::sendTranscript(id, QStringLiteral("3"), {})},
        {"callByMeeting", CallEndpoints::callByMeeting(QStringLiteral("google"), QStringLiteral("e1"))},
        {"callBrief", CallPrepEndpoints::callBrief(12)},
        {"sessionSummary", LiveCallEndpoints::sessionSummary(QStringLiteral("s 1"))},
        {"getCallInsights", CallEndpoints::getCallInsights(id)},
        {"getCallTranscripts", CallEndpoints::getCallTranscripts(id, 1)},
        {"getCallGuidance", CallEndpoints::getCallGuidance(id)},
        {"callLiveSummary", LiveCallEndpoints::callLiveSummary(id)},
        {"listKnowledge", KnowledgeEndpoints::listKnowledge(1, QStringLiteral("q"))},
        {"createKnowledge", KnowledgeEndpoints::createKnowledge({QStringLiteral("ask_ai"), QStringLiteral("a.pdf")})},
        {"updateKnowledge", KnowledgeEndpoints::updateKnowledge(updatedFile, {true})},
        {"deleteKnowledge", KnowledgeEndpoints::deleteKnowledge(deletedFile)},
        {"chat", KnowledgeEndpoints::chat(records::ChatRequest {})},
        {"onboardingStatus", OnboardingEndpoints::status()},
        {"onboardingSetStatus", OnboardingEndpoints::setStatus({QStringLiteral("step_two")})},
        {"onboardingReport", OnboardingEndpoints::report()},
        {"onboardingReportStart", OnboardingEndpoints::startReport({QStringLiteral("https://acme.example")})},
        {"onboardingReportUpdate", OnboardingEndpoints::updateReport({})},
        {"telemetryEvents", TelemetryEndpoints::events({})},
        {"meetingSync", MeetingSyncEndpoints::meetingSync(record)},
        {"meetingDecision", MeetingSyncEndpoints::meetingDecision(record)},
        {"integrationStatus", IntegrationEndpoints::integrationStatus()},
        {"oauthURL", IntegrationEndpoints::oauthURL(QStringLiteral("google"))},
        {"oauthToken", IntegrationEndpoints::oauthToken({QStringLiteral("google"), QStringLiteral("code")})},
        {"pipedreamConnectURL", IntegrationEndpoints::pipedreamConnectURL({QStringLiteral("slack")})},
        {"disconnectIntegration", IntegrationEndpoints::disconnectIntegration(QStringLiteral("hubspot"))},
    };
}

} // namespace ph::test
