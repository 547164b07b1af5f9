/*
 * Sends the preparation and call-list requests through the REST client and gives the caller's
 * callback either a typed result or an error. Preparation has two layers: the function here posts
 * the event and maps failures, and the header's template then converts the raw JSON to the
 * caller's record type. Call pages come as raw bytes and are decoded here, so a body that does not
 * decode reaches the callback as the same error type as a failed request.
 */
#include "records/BackendServices.h"

#include "records/CallEndpoints.h"

namespace ph::records {

Q_LOGGING_CATEGORY(lcCallPrep, "com.Tarnwick.Mirel.records.CallPrep", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCallService, "com.Tarnwick.Mirel.records.CallService", QtInfoMsg)

QString CallPrepError::description() const
{
    // A message that is present is returned as it stands, even when empty; only an absent one gets
    // the fallback sentence.
    switch (m_kind) {
    case Kind::InvalidEvent:
        return m_message ? *m_message : QStringLiteral("Couldn't start prep - the meeting payload was rejected.");
    case Kind::Unexpected:
        return m_error ? m_error->description() : QStringLiteral("Something went wrong. Please try again.");
    case Kind::RateLimited: return QStringLiteral("Too many preparation requests; try again shortly.");
    case Kind::NotFound: return QStringLiteral("No Call linked to this meeting yet.");
    }
    // Not reached for the listed kinds. The switch has no default, so a compiler can warn when a
    // new kind lacks its sentence.
    return {};
}

std::optional<QString> CallPrepError::messageOf(const QByteArray &body)
{
    const auto parsed = json::parse(body);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    for (const char *key : {"error", "message"}) {
        if (auto text = json::optionalMember<QString>(*parsed, key))
            return text;
    }
    const auto errors = parsed->find("errors");
    if (errors != parsed->end() && errors->is_object()) {
        // Values that are not strings are skipped: {"end_time": ["late"], "title": "Required"}
        // gives "Required".
        for (const auto &[key, value] : errors->items()) {
            if (value.is_string())
                return value.get<QString>();
        }
    }
    return std::nullopt;
}

CallPrepError CallPrepError::fromAPIError(const APIError &error)
{
    if (error.isHttpError(400)) {
        const auto message = messageOf(error.data());
        qCCritical(lcCallPrep, "prepare-from-meeting invalid event (400) — %s",
                   qUtf8Printable(message.value_or(QStringLiteral("no message"))));
        return invalidEvent(message);
    }
    if (error.isHttpError(429)) {
        qCCritical(lcCallPrep, "prepare-from-meeting rate-limited (429)");
        return rateLimited();
    }
    // Keeps the whole APIError, so description() can use its text. A 404 lands here too; this
    // mapping never yields NotFound.
    return unexpected(error);
}

void CallPrepService::prepareRaw(const CalendarEvent &event, bool force, QObject *context,
                                 std::function<void(const CallPrepResult<Json> &)> done) const
{
    qCInfo(lcCallPrep, "POST /api/calls/prepare-from-meeting/ event=%s force=%d", qUtf8Printable(event.event_id),
           int(force));
    m_client.request<Json>(
        CallPrepEndpoints::prepareFromMeeting({event, force}), context,
        [done = std::move(done)](const APIResult<Json> &reply) {
            if (!reply)
                return done(CallPrepError::fromAPIError(reply.error()));
            const Json &value = reply.value();
            // The defaults serve the log line only. A reply without these members still counts as
            // success and is passed on unchanged.
            qCInfo(lcCallPrep, "prepare-from-meeting OK call=%lld status=%s created=%d",
                   json::optionalMember<qint64>(value, "call_id").value_or(0),
                   qUtf8Printable(json::optionalMember<QString>(value, "call_preparation_status").value_or(QString())),
                   int(json::optionalMember<bool>(value, "created").value_or(false)));
            done(value);
        });
}

QString CallService::fetchingLine(int page, int limit, const std::optional<QString> &search)
{
    // The numbered places put limit first although page is the first parameter. The search text
    // goes in last, so a "%1" typed by the user is not filled by a later arg().
    return QStringLiteral("Fetching calls: limit=%1, page=%2, search=%3")
        .arg(limit)
        .arg(page)
        .arg(search ? *search : QStringLiteral("nil"));
}

QString CallService::gotLine(const PaginatedCallResponse &page, int limit)
{
    return QStringLiteral("Got %1 calls (requested limit=%2)").arg(page.receivedCount()).arg(limit);
}

void CallService::fetchCalls(int page, int limit, const std::optional<QString> &search, QObject *context,
                             std::function<void(const APIResult<PaginatedCallResponse> &)> done) const
{
    qCDebug(lcCallService).noquote() << fetchingLine(page, limit, search);
    m_client.requestBody(CallEndpoints::listCalls(page, limit, search), context,
                         [limit, done = std::move(done)](const APIResult<QByteArray> &reply) {
                             if (!reply)
                                 return done(reply.error());
                             auto calls = decode<PaginatedCallResponse>(QByteArrayView(reply.value()));
                             if (!calls)
                                 return done(APIError::decodingError(calls.error()));
                             // Must run before the next line, which moves the page out of calls.
                             qCDebug(lcCallService).noquote() << gotLine(*calls, limit);
                             done(std::move(*calls));
                         });
}

} // namespace ph::records
