#include "harness/CallFixtures.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "harness/Env.h"
#include "records/Wire.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

namespace ph::harness {

namespace {

using namespace std::chrono_literals;

struct FixtureCall
{
    int id;
    const char *title;
    const char *type;
    int score;
    const char *health;
    std::chrono::hours startBefore;
    std::chrono::minutes duration;
};

const FixtureCall kCalls[] = {
    {1, "Harborview Group \u2014 discovery deep dive with IT and operations", "discovery", 82, "high", 4h, 44min},
    {2, "Brightmart Stores demo", "demo", 74, "medium", 26h, 31min},
    {3, "Quillon Labs pricing follow-up", "follow-up", 68, "medium", 50h, 22min},
    {4, "Ostrava Freight negotiation", "negotiation", 55, "low", 74h, 58min},
    {5, "Pellucid Data cold outreach", "cold call", 47, "low", 98h, 12min},
};

std::string isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate).toStdString();
}

Json commitment(const char *action, const char *party, const char *partyName, const char *dueText, const char *quote,
                bool evidenced, bool hedged)
{
    return Json {{"action", action}, {"party", party},         {"party_name", partyName}, {"due_text", dueText},
                 {"quote", quote},   {"evidenced", evidenced}, {"hedged", hedged}};
}

Json fixtureCommitments()
{
    return Json::array({
        commitment("send the SOC 2 report and the DPA", "seller", "Dana", "by Friday",
                   "I'll get the SOC 2 report and the DPA over to you by Friday", true, false),
        commitment("introduce the security reviewer", "seller", "", "",
                   "I'll put you in touch with our security reviewer", true, false),
        commitment("confirm the December cutover window with the clinics", "customer", "Priya", "next week",
                   "we'll confirm the December cutover window with the clinics next week once I have all twelve "
                   "site leads in the same room, which realistically is Tuesday",
                   true, false),
        commitment("loop in their CFO before pricing", "customer", "", "",
                   "we should probably loop in our CFO before we talk numbers", true, true),
        commitment("look at the migration timeline", "unknown", "", "",
                   "someone will try to look at the migration timeline", true, true),
        commitment("share the reference architecture", "seller", "Dana", "", "", false, false),
    });
}

} // namespace

QList<records::CallListItem> fixtureCalls(qsizetype limit, const Clock *clock)
{
    const QDateTime now = (clock ? *clock : Clock::shared()).now();
    Json list = Json::array();
    for (const FixtureCall &call : kCalls) {
        const QDateTime start = now.addSecs(-std::chrono::seconds(call.startBefore).count());
        const QDateTime end = start.addSecs(std::chrono::seconds(call.duration).count());
        list.push_back({
            {"id", call.id},
            {"call_title", call.title},
            {"timestamp", isoUtc(start)},
            {"call_type", call.type},
            {"call_score", call.score},
            {"call_health_rating", call.health},
            {"started_at", isoUtc(start)},
            {"ended_at", isoUtc(end)},
        });
    }
    QList<records::CallListItem> calls;
    for (const Json &item : list)
        calls.append(records::CallListItem::fromJson(item));
    calls.resize(std::clamp<qsizetype>(limit, 0, calls.size()));
    return calls;
}

std::optional<records::CallSummary> fixtureCallSummary()
{
    return fixtureCallSummary(Env::value("PH_SURFACE_COMMITMENTS"));
}

std::optional<records::CallSummary> fixtureCallSummary(const std::optional<QString> &commitments)
{
    const QString choice = commitments.value_or(QStringLiteral("ok"));
    if (choice == QLatin1String("legacy"))
        return std::nullopt;
    Json context {{"keyFindings", Json::array({"fixture"})}};
    if (choice == QLatin1String("ok")) {
        context["commitments"] = fixtureCommitments();
        context["commitments_state"] = "ok";
    } else {
        // The state is the value as it stands, written by the JSON writer: a
        // quote or a backslash in it stays part of the state.
        context["commitments_state"] = choice.toStdString();
    }
    const Json summary {{"duration", "31m 2s"}, {"callContext", context}};
    Expected<records::CallSummary, QString> decoded = records::decode<records::CallSummary>(summary);
    if (!decoded.ok())
        return std::nullopt;
    return std::move(decoded.value());
}

} // namespace ph::harness
