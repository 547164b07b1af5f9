/*
 * Records signed-in meeting uploads and decisions in memory and answers them as the switches set
 * by a test direct. Each handler checks the bearer token, logs the request, applies a pending
 * failure, and only then stores anything, so the logs hold failed requests that the stored state
 * lacks. Failure counters run down with each request they affect, while rules for single meetings
 * stay until clearMeetingRules.
 */
#include "devserver/SyncRoutes.h"

#include "devserver/Backend.h"
#include "devserver/JsonReplies.h"

namespace ph::devserver {
namespace {

using nlohmann::json;

// Adds a delay to the shared helper. The devserver:: qualifier is needed: inside this unnamed
// namespace the plain name finds this three-argument overload and hides the other.
Reply jsonReply(int status, const json &body, std::chrono::milliseconds delay)
{
    Reply reply = devserver::jsonReply(status, body);
    reply.delay = delay;
    return reply;
}

} // namespace

SyncRoutes::SyncRoutes(DevServer &server, Backend &backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    server.route("POST", QStringLiteral("/api/meetings/sync/"), [this](const Request &r) { return batch(r); });
    server.route("POST", QStringLiteral("/api/meetings/decisions/"), [this](const Request &r) { return decision(r); });
}

QStringList SyncRoutes::batchIds(qsizetype index) const
{
    QStringList ids;
    if (index < 0 || index >= m_batches.size())
        return ids;
    // Entries without a string "id" are passed over, so a position in the result need not match
    // the position in the batch.
    for (const json &meeting : m_batches[index]) {
        if (meeting.is_object() && meeting.contains("id") && meeting["id"].is_string())
            ids << QString::fromStdString(meeting["id"].get<std::string>());
    }
    return ids;
}

// Replaces any failure plan still pending. With status 500, count 2 and skip 1, the next batch is
// handled normally, the two after it answer 500, and the fourth is normal again.
void SyncRoutes::failBatches(int status, int count, int skip)
{
    m_batchFailStatus = status;
    m_batchFailCount = count;
    m_batchFailSkip = skip;
}

void SyncRoutes::rejectMeeting(const QString &id, const QString &status)
{
    m_rejected.insert(id, status);
}

void SyncRoutes::omitMeeting(const QString &id)
{
    m_omitted.insert(id);
}

void SyncRoutes::clearMeetingRules()
{
    m_rejected.clear();
    m_omitted.clear();
}

void SyncRoutes::failDecisions(int status, int count)
{
    m_decisionFailStatus = status;
    m_decisionFailCount = count;
}

Reply SyncRoutes::batch(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return jsonReply(401, json {{"detail", "Given token not valid for any token type"}}, {});
    const json body = requestObject(request);
    const json meetings = body.contains("meetings") && body["meetings"].is_array() ? body["meetings"] : json::array();
    // Logged before the failure check, so batches() also shows uploads that were refused; a
    // missing or malformed list is logged as an empty one.
    m_batches.append(meetings);
    if (m_batchFailCount > 0) {
        if (m_batchFailSkip > 0) {
            --m_batchFailSkip;
        } else {
            --m_batchFailCount;
            return jsonReply(m_batchFailStatus, json {{"detail", "Upload failed"}}, m_batchDelay);
        }
    }
    json results = json::array();
    for (const json &meeting : meetings) {
        if (!meeting.is_object() || !meeting.contains("id") || !meeting["id"].is_string())
            continue;
        const QString id = QString::fromStdString(meeting["id"].get<std::string>());
        // Tested before the rejections: an id under both rules is left out.
        if (m_omitted.contains(id))
            continue;
        if (const auto rejected = m_rejected.constFind(id); rejected != m_rejected.constEnd()) {
            results.push_back(json {{"id", id.toStdString()}, {"status", rejected->toStdString()}});
            continue;
        }
        // Must be read before the insert below, which would make every meeting look known.
        // Uploading "a", "b", "a" yields server ids 1, 2 and 1 again, the last as "updated".
        const bool known = m_meetings.contains(id);
        if (!known)
            m_serverIds.insert(id, m_nextServerId++);
        m_meetings.insert(id, meeting);
        results.push_back(json {
            {"id", id.toStdString()}, {"server_id", m_serverIds.value(id)}, {"status", known ? "updated" : "created"}});
    }
    // Only the reply changes; the meetings are already stored by now.
    if (m_withoutResults)
        return jsonReply(200, json {{"ok", true}}, m_batchDelay);
    return jsonReply(200, json {{"results", results}}, m_batchDelay);
}

Reply SyncRoutes::decision(const Request &request)
{
    if (!m_backend.bearerEmail(request))
        return jsonReply(401, json {{"detail", "Given token not valid for any token type"}}, {});
    const json body = requestObject(request);
    // Logged first, so a failed decision appears in decisions() but not in acceptedDecisions().
    m_decisions.append(body);
    if (m_decisionFailCount > 0) {
        --m_decisionFailCount;
        return jsonReply(m_decisionFailStatus, json {{"detail", "Decision not stored"}}, m_decisionDelay);
    }
    m_acceptedDecisions.append(body);
    return jsonReply(201, json::object(), m_decisionDelay);
}

} // namespace ph::devserver

#include "moc_SyncRoutes.cpp"
