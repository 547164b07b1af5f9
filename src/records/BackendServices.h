#pragma once

// Thin services over the REST client for the backend areas several screens
// share: meeting preparation with its brief, the paged call list and
// onboarding. Replies decode as the caller's record type (any type with a
// from_json; Json itself by default).

#include "core/APIError.h"
#include "core/NetworkClient.h"
#include "records/CalendarEvent.h"
#include "records/CallList.h"
#include "records/CallPrepEndpoints.h"
#include "records/OnboardingEndpoints.h"

#include <QLoggingCategory>

#include <optional>
#include <type_traits>

namespace ph::records {

Q_DECLARE_LOGGING_CATEGORY(lcCallPrep)

// The failure of a preparation request, with the sentence the calendar and the
// brief show.
class CallPrepError
{
public:
    enum class Kind { InvalidEvent, Unexpected, RateLimited, NotFound };

    static CallPrepError invalidEvent(std::optional<QString> message)
    {
        return {Kind::InvalidEvent, std::move(message), {}};
    }
    static CallPrepError unexpected(APIError error) { return {Kind::Unexpected, {}, std::move(error)}; }
    static CallPrepError rateLimited() { return {Kind::RateLimited, {}, {}}; }
    // A meeting that has no backend call yet.
    static CallPrepError notFound() { return {Kind::NotFound, {}, {}}; }

    Kind kind() const { return m_kind; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<APIError> &apiError() const { return m_error; }
    QString description() const;

    // How a failed preparation request reads: 400 carries the backend's
    // message, 429 asks to slow down, anything else is unexpected.
    static CallPrepError fromAPIError(const APIError &error);
    // "error", else "message", else the first string of the "errors" object.
    static std::optional<QString> messageOf(const QByteArray &body);

private:
    CallPrepError(Kind kind, std::optional<QString> message, std::optional<APIError> error)
        : m_kind(kind)
        , m_message(std::move(message))
        , m_error(std::move(error))
    { }

    Kind m_kind;
    std::optional<QString> m_message;
    std::optional<APIError> m_error;
};

template<typename T> using CallPrepResult = Expected<T, CallPrepError>;

class CallPrepService
{
public:
    explicit CallPrepService(NetworkClient client)
        : m_client(std::move(client))
    { }

    // Asks the backend to create or reuse the call of a calendar meeting and
    // to prepare it.
    template<typename Response = Json>
    void prepareFromMeeting(const CalendarEvent &event, bool force, QObject *context,
                            std::type_identity_t<std::function<void(const CallPrepResult<Response> &)>> done) const
    {
        prepareRaw(event, force, context, [done = std::move(done)](const CallPrepResult<Json> &reply) {
            if (!reply)
                return done(reply.error());
            done(convert<Response>(reply.value()));
        });
    }

    template<typename Response = Json>
    void fetchBrief(qint64 callId, QObject *context,
                    std::type_identity_t<std::function<void(const CallPrepResult<Response> &)>> done) const
    {
        m_client.request<Response>(CallPrepEndpoints::callBrief(callId), context,
                                   [done = std::move(done)](const APIResult<Response> &reply) {
                                       if (!reply)
                                           return done(CallPrepError::unexpected(reply.error()));
                                       done(reply.value());
                                   });
    }

private:
    void prepareRaw(const CalendarEvent &event, bool force, QObject *context,
                    std::function<void(const CallPrepResult<Json> &)> done) const;

    template<typename Response> static CallPrepResult<Response> convert(const Json &reply)
    {
        APIResult<Response> decoded = NetworkClient::decode<Response>(reply);
        if (!decoded)
            return CallPrepError::unexpected(decoded.error());
        return std::move(decoded.value());
    }

    NetworkClient m_client;
};

// The main window's paged call list. Logs one debug line before and one after
// each successful fetch (the page's size, never its content).
class CallService
{
public:
    explicit CallService(NetworkClient client)
        : m_client(std::move(client))
    { }

    // One page of the backend's calls, in any of the list's shapes, decoded:
    // calls that do not decode are dropped and counted.
    void fetchCalls(int page, int limit, const std::optional<QString> &search, QObject *context,
                    std::function<void(const APIResult<PaginatedCallResponse> &)> done) const;

    // "Fetching calls: limit=20, page=1, search=nil"
    static QString fetchingLine(int page, int limit, const std::optional<QString> &search);
    // "Got 3 calls (requested limit=20)": every call the page carried.
    static QString gotLine(const PaginatedCallResponse &page, int limit);

private:
    NetworkClient m_client;
};

// Every onboarding request goes through its client, one request each.
class OnboardingService
{
public:
    explicit OnboardingService(NetworkClient client)
        : m_client(std::move(client))
    { }

    template<typename Status = Json>
    void status(QObject *context, std::type_identity_t<NetworkClient::RequestDone<Status>> done) const
    {
        m_client.request<Status>(OnboardingEndpoints::status(), context, std::move(done));
    }
    template<typename Status = Json>
    void setStatus(const QString &status, QObject *context,
                   std::type_identity_t<NetworkClient::RequestDone<Status>> done) const
    {
        m_client.request<Status>(OnboardingEndpoints::setStatus({status}), context, std::move(done));
    }
    template<typename Report = Json>
    void report(QObject *context, std::type_identity_t<NetworkClient::RequestDone<Report>> done) const
    {
        m_client.request<Report>(OnboardingEndpoints::report(), context, std::move(done));
    }
    template<typename Report = Json>
    void startReport(const OnboardingReportStart &start, QObject *context,
                     std::type_identity_t<NetworkClient::RequestDone<Report>> done) const
    {
        m_client.request<Report>(OnboardingEndpoints::startReport(start), context, std::move(done));
    }
    template<typename Report = Json>
    void updateReport(const OnboardingReportUpdate &update, QObject *context,
                      std::type_identity_t<NetworkClient::RequestDone<Report>> done) const
    {
        m_client.request<Report>(OnboardingEndpoints::updateReport(update), context, std::move(done));
    }

private:
    NetworkClient m_client;
};

} // namespace ph::records
