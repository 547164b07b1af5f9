/*
 * Answers the backend's call requests with data computed from the call id, so a generated call has
 * the same title, dates, people and transcript each time it is asked for. The constructor
 * registers the routes: the list and the create request have handlers of their own, and everything
 * below a call goes through callResource(), which picks the reply by path. Created calls are kept
 * in a list that createCall() extends and that listing and lookup read. The setters change
 * lengths, failures and delays that later requests look up, so they can be called at any time
 * between requests. Whatever is not answered here is passed on to the backend's defaults. The
 * route handlers hold `this`, so the object must stay alive and in place while the server can call
 * them.
 */
#include "devserver/CallsRoutes.h"

#include "devserver/ModelFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>

namespace ph::devserver {

namespace {

// The generators index these tables by id modulo their size, so adding or removing an entry
// changes which call gets which value. Call 1 is "Acme Robotics", call 6 is "Ruvu".
const char *const kAccounts[] = {"Ruvu", "Acme Robotics", "Northwind", "Globex", "Initech", "Umbrella Health"};
const char *const kProspects[] = {"Kim Park", "Ana Silva", "Lee Chen", "Omar Haddad", "Ruth Moss"};
const char *const kTypes[] = {"inbound", "outbound", "discovery call", "demo"};
const char *const kTerms[] = {"metrics", "economic_buyer", "decision_criteria", "pain_point", "timeline", "champion"};
const char *const kStrengths[] = {"strong", "medium", "weak"};
const char *const kGuidance[] = {"drift", "pace", "sentiment", "general"};

// An array is sent as an array; a value of any other kind goes through toObject(), so one that is
// not an object would be sent as "{}".
Reply jsonOk(const QJsonValue &value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return Reply::json(200, document.toJson(QJsonDocument::Compact));
}

Reply notFound()
{
    return Reply::json(404, R"({"detail":"Not found."})");
}

QString sentence(qint64 callId, int index)
{
    static const char *const words[]
        = {"budget",      "pricing",    "timeline",     "the pilot", "security review", "our team",  "next quarter",
           "integration", "onboarding", "the contract", "renewal",   "usage",           "reporting", "a demo"};
    const int n = int(std::size(words));
    return QStringLiteral("Line %1: we talked about %2 and %3, then %4.")
        .arg(index + 1)
        .arg(QString::fromLatin1(words[(callId + index) % n]))
        .arg(QString::fromLatin1(words[(callId * 3 + index * 7) % n]))
        .arg(QString::fromLatin1(words[(index * 5 + 1) % n]));
}

} // namespace

// `now` is fixed here rather than read per request, so the dates of the generated calls do not
// drift while the server runs.
CallsRoutes::CallsRoutes(DevServer &server, int count, QDateTime now)
    : m_count(count)
    , m_now(std::move(now))
{
    server.route("GET", QStringLiteral("/api/calls/"), [this](const Request &request) { return listReply(request); });
    server.route("POST", QStringLiteral("/api/calls/"), [this](const Request &request) { return createCall(request); });
    // The three prefixes share one handler, which tells them apart again by the start of the path.
    server.route("GET", QStringLiteral("/api/calls/*"),
                 [this](const Request &request) { return callResource(request); });
    server.route("GET", QStringLiteral("/api/askai/*"),
                 [this](const Request &request) { return callResource(request); });
    server.route("GET", QStringLiteral("/api/coach/calls/*"),
                 [this](const Request &request) { return callResource(request); });
}

// Replaces the default length for the transcript and also for insights and guidance, which take
// their line positions from the same number.
void CallsRoutes::setTranscriptLength(qint64 callId, int lines)
{
    m_lengths.insert(callId, lines);
}

int CallsRoutes::transcriptLength(qint64 callId) const
{
    // Without an override the length follows the id: call 5 has 80 lines, call 3 has 680, call 4
    // has 880.
    return m_lengths.value(callId, int(80 + (callId % 5) * 200));
}

// Counts are kept per call and page, with pages numbered from 1 as in the request. A second call
// for the same page replaces the remaining count instead of adding to it.
void CallsRoutes::failTranscriptPage(qint64 callId, int page, int times)
{
    m_failPages.insert({callId, page}, times);
}

// While set, this is checked before the per-page failures and leaves their counts untouched.
void CallsRoutes::setTranscriptsFail(qint64 callId, bool fail)
{
    if (fail)
        m_failTranscripts.insert(callId);
    else
        m_failTranscripts.remove(callId);
}

// The kind is the key that callResource() and listReply() hand to delayed(). The error replies and
// the reply to a create request do not go through it and are not held back.
void CallsRoutes::setDelay(const QString &kind, std::chrono::milliseconds delay)
{
    m_delays.insert(kind, delay);
}

Reply CallsRoutes::delayed(const QString &kind, Reply reply) const
{
    reply.delay = m_delays.value(kind, std::chrono::milliseconds(0));
    return reply;
}

// Builds a generated call from its id alone, without checking the range. Divisibility leaves
// fields out so that clients meet incomplete calls: no account for multiples of 11, no title for
// multiples of 5 or 11, no dates for multiples of 7. Call 35 has the account "Umbrella Health" but
// neither title nor dates.
QJsonObject CallsRoutes::call(qint64 id) const
{
    QJsonObject object {{QStringLiteral("id"), id}};
    const int i = int(id);
    const QString account = QString::fromLatin1(kAccounts[i % std::size(kAccounts)]);
    if (i % 11 != 0)
        object.insert(QStringLiteral("account_name"), account);
    if (i % 5 != 0 && i % 11 != 0)
        object.insert(QStringLiteral("call_title"), account + QStringLiteral(" · call %1").arg(i));
    object.insert(QStringLiteral("call_type"), QString::fromLatin1(kTypes[i % std::size(kTypes)]));
    if (i % 7 != 0) {
        // Spread over 90 days, newest first, at varied times of day.
        const qint64 back = qint64(i) * 90 * 24 * 3600 / std::max(1, m_count) + (i * 2377) % 3600;
        // With 90 calls, call 1 lies one day plus 2377 seconds back. The shift stays below an
        // hour, so the ids run strictly from newest to oldest while each call's share of the 90
        // days is at least an hour, up to 2160 calls. The product is computed in qint64 because it
        // would exceed an int from call 277 on.
        const QDateTime start = m_now.addSecs(-back);
        object.insert(QStringLiteral("started_at"), start.toString(Qt::ISODate));
        // Calls last between 300 and 3299 seconds; call 1 lasts 913.
        object.insert(QStringLiteral("ended_at"), start.addSecs(300 + (i * 613) % 3000).toString(Qt::ISODate));
        object.insert(QStringLiteral("timestamp"), start.toString(Qt::ISODate));
    }
    object.insert(
        QStringLiteral("call_summary"),
        QStringLiteral("**%1** wants to move on **pricing** before the quarter ends; budget is set.").arg(account));
    // Every third call has the literal text "N/A" instead of a draft. The others greet the same
    // prospect who is listed as the second participant below.
    object.insert(QStringLiteral("follow_up"),
                  i % 3 == 0 ? QStringLiteral("N/A")
                             : QStringLiteral("Hi %1,\n\nThanks for the time today. As promised, the deck is "
                                              "attached.\n\nBest,\nDana")
                                   .arg(QString::fromLatin1(kProspects[i % std::size(kProspects)])));
    // Participant ids are the call id times ten plus 1 for the rep and plus 2 for the prospect, so
    // call 12 has 121 and 122. The transcript lines refer to these ids, so both places must use
    // the same formula.
    const QJsonArray participants {
        QJsonObject {{QStringLiteral("id"), id * 10 + 1},
                     {QStringLiteral("call_id"), id},
                     {QStringLiteral("contact"),
                      QJsonObject {{QStringLiteral("name"), QStringLiteral("Dana Lee")},
                                   {QStringLiteral("contact_type"), QStringLiteral("self_rep")}}}},
        QJsonObject {{QStringLiteral("id"), id * 10 + 2},
                     {QStringLiteral("call_id"), id},
                     {QStringLiteral("contact"),
                      QJsonObject {{QStringLiteral("name"), QString::fromLatin1(kProspects[i % std::size(kProspects)])},
                                   {QStringLiteral("contact_type"), QStringLiteral("prospect")}}}}};
    object.insert(QStringLiteral("call_participants"), participants);
    return object;
}

// Gives the same bytes as the reply for a generated call, for tests to compare with. Calls made by
// createCall() are not looked up.
QByteArray CallsRoutes::callJson(qint64 callId) const
{
    return QJsonDocument(call(callId)).toJson(QJsonDocument::Compact);
}

Reply CallsRoutes::createCall(const Request &request)
{
    // A request without a bearer header is left to the backend, and no call is created.
    if (!request.header("authorization").startsWith("Bearer "))
        return Reply::passOn();
    // A body that is not a JSON object reads as an empty one, so the fields below fall back to
    // their defaults.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Past the generated calls and the sample calendar's meeting calls.
    qint64 id = m_count + 1 + m_created.size();
    while (isMeetingCall(id))
        ++id;
    // Skipping a meeting's id puts the ids ahead of the list's size, so the next one must also lie
    // above the last one given. With 40 generated calls and 41 taken by a meeting, the first
    // created call gets 42; the second would start at 42 again and is raised to 43.
    if (!m_created.isEmpty())
        id = std::max(id, m_created.last().value(QStringLiteral("id")).toInteger() + 1);
    const QString started = body.value(QStringLiteral("started_at")).toString(m_now.toString(Qt::ISODate));
    QJsonObject call {{QStringLiteral("id"), id},
                      {QStringLiteral("call_title"), QStringLiteral("Live call %1").arg(m_created.size() + 1)},
                      {QStringLiteral("call_type"), body.value(QStringLiteral("call_type")).toString()},
                      {QStringLiteral("started_at"), started},
                      {QStringLiteral("timestamp"), started},
                      {QStringLiteral("call_participants"), QJsonArray {}}};
    // The account name is left out entirely when no prospect was given, as it is for some
    // generated calls.
    if (const QString prospect = body.value(QStringLiteral("prospect_name")).toString(); !prospect.isEmpty())
        call.insert(QStringLiteral("account_name"), prospect);
    m_created.append(call);
    return Reply::json(201, QJsonDocument(call).toJson(QJsonDocument::Compact));
}

// Filters first and pages afterwards, so page numbers count matching calls only.
Reply CallsRoutes::listReply(const Request &request) const
{
    const QUrlQuery query(request.query);
    // A missing, unreadable or non-positive number becomes 1, for the limit as well as the page.
    const int limit = std::max(1, query.queryItemValue(QStringLiteral("limit")).toInt());
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    const QString search = query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).toLower();
    QJsonArray matching;
    // Created calls are stored oldest first and copied in reverse, so the latest one heads the
    // list. The generated calls follow by rising id, which is newest first by date.
    QList<QJsonObject> calls(m_created.crbegin(), m_created.crend());
    for (int i = 1; i <= m_count; ++i)
        calls.append(call(i));
    for (const QJsonObject &c : std::as_const(calls)) {
        if (!search.isEmpty()) {
            // Title, account and type are joined with spaces before the search, so a phrase may
            // run across two of them. A missing field counts as empty; participants and summaries
            // are not searched.
            const QString text = (c.value(QStringLiteral("call_title")).toString() + u' '
                                  + c.value(QStringLiteral("account_name")).toString() + u' '
                                  + c.value(QStringLiteral("call_type")).toString())
                                     .toLower();
            if (!text.contains(search))
                continue;
        }
        matching.append(c);
    }
    QJsonArray pageCalls;
    // Page 2 with a limit of 20 covers matches 20 to 39. A page past the end is an empty array
    // with status 200, not an error.
    for (int k = (page - 1) * limit; k < std::min(int(matching.size()), page * limit); ++k)
        pageCalls.append(matching.at(k));
    return delayed(QStringLiteral("list"), jsonOk(pageCalls));
}

Reply CallsRoutes::callResource(const Request &request)
{
    // "/api/calls/<id>/...", "/api/askai/<id>/", "/api/coach/calls/<id>/live-summary/"
    QString rest = request.path;
    // Stays empty for paths under "/api/calls/", where the part after the id selects the reply
    // instead.
    QString kind;
    if (rest.startsWith(u"/api/askai/")) {
        // The numbers passed to mid() are the lengths of the prefixes, which must change together
        // with them.
        rest = rest.mid(11);
        kind = QStringLiteral("insights");
    } else if (rest.startsWith(u"/api/coach/calls/")) {
        rest = rest.mid(17);
        kind = QStringLiteral("summary");
    } else {
        rest = rest.mid(11);
    }
    const QStringList parts = rest.split(u'/');
    bool ok = false;
    const qint64 id = parts.value(0).toLongLong(&ok);
    // Paths of no call ("api/calls/by-meeting/") are the backend's.
    if (!ok)
        return Reply::passOn();
    // The call of a meeting the sample calendar listed is the fixtures'.
    if (id > m_count && isMeetingCall(id))
        return Reply::passOn();
    // A call the application created: the call itself here, the rest (an
    // empty transcript, its live summary once ended) the backend's.
    const auto created = std::find_if(m_created.cbegin(), m_created.cend(), [id](const QJsonObject &c) {
        return c.value(QStringLiteral("id")).toInteger() == id;
    });
    if (created != m_created.cend())
        return kind.isEmpty() && parts.size() <= 2 ? jsonOk(*created) : Reply::passOn();
    // Meeting calls and created calls have to be handled before this test, because their ids lie
    // above m_count and would otherwise be answered with 404.
    if (id < 1 || id > m_count)
        return notFound();
    // A name counts only when a slash follows it: "12/brief/" splits into three parts, while "12/"
    // splits into two and leaves the resource empty, meaning the call itself.
    const QString resource = parts.size() > 2 ? parts.at(1) : QString();
    const int i = int(id);

    if (kind == u"insights") {
        QJsonArray responses;
        const int length = transcriptLength(id);
        for (int k = 0; k < 5; ++k) {
            // Insights point at lines on the first page, the third and later.
            const int line = std::min(length - 1, k == 0 ? 10 : k * 60 + 25 + (k == 4 ? 900 : 0));
            QJsonObject insight {
                {QStringLiteral("term"), QString::fromLatin1(kTerms[(i + k) % std::size(kTerms)])},
                {QStringLiteral("summary"), QStringLiteral("Insight %1 of call %2").arg(k + 1).arg(i)},
                {QStringLiteral("strength"), QString::fromLatin1(kStrengths[(i + k) % 3])},
                {QStringLiteral("guided_till_transcript_id"), lineId(id, std::min(length - 1, line - line % 25 + 24))}};
            // The first, third and fifth insights carry a suggested response; the others lack the
            // field.
            if (k % 2 == 0)
                insight.insert(QStringLiteral("respond"), QStringLiteral("Ask what it costs them today."));
            responses.append(insight);
        }
        return delayed(kind,
                       jsonOk(QJsonObject {{QStringLiteral("call_id"), id}, {QStringLiteral("responses"), responses}}));
    }
    if (kind == u"summary") {
        if (resource != u"live-summary")
            return Reply::passOn();
        QJsonObject summary {{QStringLiteral("duration"), QStringLiteral("31:10")},
                             {QStringLiteral("durationSec"), 1870}};
        // The id picks the state: call 4 has a list of commitments, call 5 has "none", call 6 is
        // "unavailable", and call 7 has no "callContext" at all.
        const int state = i % 4;
        if (state != 3) {
            QJsonObject context;
            if (state == 0) {
                context.insert(QStringLiteral("commitments_state"), QStringLiteral("ok"));
                // The three entries differ on purpose: one evidenced with a due text and a quote,
                // one without evidence, and one hedged.
                context.insert(
                    QStringLiteral("commitments"),
                    QJsonArray {QJsonObject {{QStringLiteral("action"), QStringLiteral("Send the deck")},
                                             {QStringLiteral("party"), QStringLiteral("seller")},
                                             {QStringLiteral("party_name"), QStringLiteral("")},
                                             {QStringLiteral("due_text"), QStringLiteral("by Friday")},
                                             {QStringLiteral("quote"), QStringLiteral("I'll send it Friday")},
                                             {QStringLiteral("evidenced"), true},
                                             {QStringLiteral("hedged"), false}},
                                QJsonObject {{QStringLiteral("action"), QStringLiteral("Share the budget")},
                                             {QStringLiteral("party"), QStringLiteral("customer")},
                                             {QStringLiteral("party_name"), QStringLiteral("Kim")},
                                             {QStringLiteral("due_text"), QStringLiteral("")},
                                             {QStringLiteral("quote"), QStringLiteral("")},
                                             {QStringLiteral("evidenced"), false},
                                             {QStringLiteral("hedged"), false}},
                                QJsonObject {{QStringLiteral("action"), QStringLiteral("Loop in legal")},
                                             {QStringLiteral("party"), QStringLiteral("customer")},
                                             {QStringLiteral("party_name"), QStringLiteral("Kim")},
                                             {QStringLiteral("due_text"), QStringLiteral("")},
                                             {QStringLiteral("quote"), QStringLiteral("")},
                                             {QStringLiteral("evidenced"), false},
                                             {QStringLiteral("hedged"), true}}});
            } else {
                context.insert(QStringLiteral("commitments_state"),
                               state == 1 ? QStringLiteral("none") : QStringLiteral("unavailable"));
            }
            summary.insert(QStringLiteral("callContext"), context);
        }
        return delayed(kind, jsonOk(summary));
    }
    if (resource.isEmpty())
        return delayed(QStringLiteral("call"), Reply::json(200, callJson(id)));
    if (resource == u"brief")
        return delayed(resource, callBrief(id));
    if (resource == u"transcripts") {
        const int page = std::max(1, QUrlQuery(request.query).queryItemValue(QStringLiteral("page")).toInt());
        if (m_failTranscripts.contains(id))
            return Reply::json(500, R"({"detail":"transcripts unavailable"})");
        const auto failing = m_failPages.find({id, page});
        // Each failing request uses up one of the count, so after failTranscriptPage(id, 2, 1) the
        // first request for page 2 gets 500 and a retry gets the data.
        if (failing != m_failPages.end() && *failing > 0) {
            --*failing;
            return Reply::json(500, R"({"detail":"page unavailable"})");
        }
        const int size = QUrlQuery(request.query).queryItemValue(QStringLiteral("page_size")).toInt();
        // The page size falls back to 50 when it is missing, unreadable or not positive.
        const int pageSize = size > 0 ? size : 50;
        const int length = transcriptLength(id);
        QJsonArray data;
        for (int k = (page - 1) * pageSize; k < std::min(length, page * pageSize); ++k) {
            // Runs of one to three lines per speaker.
            const bool rep = ((k / 3) + (k % 7 == 0 ? 1 : 0)) % 2 == 0;
            data.append(QJsonObject {{QStringLiteral("id"), lineId(id, k)},
                                     {QStringLiteral("message"), sentence(id, k)},
                                     {QStringLiteral("call_participant_id"), id * 10 + (rep ? 1 : 2)}});
        }
        // "count" is the length of the whole transcript, not of this page, and stays the same on a
        // page past the end, where "data" is empty.
        return delayed(resource,
                       jsonOk(QJsonObject {{QStringLiteral("size"), pageSize},
                                           {QStringLiteral("count"), length},
                                           {QStringLiteral("data"), data}}));
    }
    if (resource == u"guidance") {
        QJsonArray data;
        const int length = transcriptLength(id);
        // One item for each full block of 25 lines, tied to the block's last line. A transcript of
        // 680 lines gets 27 items, the last at index 674; one shorter than 25 lines gets none. The
        // reply is not paged.
        for (int k = 24; k < length; k += 25)
            data.append(QJsonObject {
                {QStringLiteral("guided_till_transcript_id"), lineId(id, k)},
                {QStringLiteral("guidance_type"), QString::fromLatin1(kGuidance[(k / 25) % 4])},
                {QStringLiteral("message"), QStringLiteral("Ask what a delay would cost them (line %1).").arg(k + 1)}});
        return delayed(resource,
                       jsonOk(QJsonObject {{QStringLiteral("count"), data.size()},
                                           {QStringLiteral("size"), data.size()},
                                           {QStringLiteral("data"), data}}));
    }
    return Reply::passOn();
}

} // namespace ph::devserver
