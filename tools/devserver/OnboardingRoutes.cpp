/*
 * Plays the onboarding status and report endpoints from per-account state held in memory. handle()
 * lets answer() choose the reply, then adds the delay and gates set for report reads and status
 * writes. A POST starts a report run, and the run advances by counting reads in reportReply()
 * rather than by a clock. The setters put an account straight into a given state, and the error,
 * delay and gate members shape replies for all accounts alike.
 */
#include "devserver/OnboardingRoutes.h"

#include "devserver/JsonReplies.h"

#include <algorithm>

namespace ph::devserver {
namespace {

using json = nlohmann::json;

} // namespace

json OnboardingRoutes::sampleReport(const QString &status)
{
    // json::array marks the lists explicitly, because nlohmann turns a braced list made up of
    // string-led pairs into an object.
    return json {
        {"status", status.toStdString()},
        {"product_or_service_url", "https://acme-analytics.example"},
        {"company_name", "Acme Analytics"},
        {"company_overview", "Acme Analytics turns a team's call recordings into pipeline forecasts."},
        {"product_buckets",
         json::array({{{"bucket_name", "Forecasting"}, {"description", "Pipeline forecasts from calls"}},
                      {{"bucket_name", "Coaching"}, {"description", "Call reviews for managers"}}})},
        {"key_features", json::array({"Forecasts from call signals", "Deal risk alerts"})},
        {"pains_solved", json::array({"Forecasts that miss by a quarter"})},
        {"main_competitors", json::array({"Gongly", "Chorusline"})},
        {"how_it_helps",
         json::array({{{"challenge", "Forecasts miss"}, {"solution", "Forecasts built from what buyers say"}}})},
        {"ideal_buyer_roles",
         json::array({{{"role", "VP Sales"}, {"cares_about", "Forecast accuracy"}},
                      {{"role", "RevOps lead"}, {"cares_about", "Clean pipeline data"}}})},
        {"icp_matrix",
         json::array(
             {{{"role", "VP Sales"}, {"industry", "Software"}, {"pain_points", json::array({"Missed forecasts"})}}})},
        {"seller_knowledge",
         {{"company", {{"name", "Acme Analytics"}, {"url", "https://acme-analytics.example"}}},
          {"competitors", json::array({{{"name", "Gongly"}}, {{"name", "Chorusline"}}})}}},
    };
}

OnboardingRoutes::Account &OnboardingRoutes::account(const QString &email)
{
    // Inserts a default account when the address is new. Lower-casing makes "Ann@x" and "ann@x"
    // one account, so every lookup has to do the same.
    return m_accounts[email.toLower()];
}

void OnboardingRoutes::setStatus(const QString &email, const QString &status)
{
    Account &held = account(email);
    held.status = status;
    held.running = false;
    held.reads = 0;
    // The report comes with sampleReport's default status, not with `status`. For "not_started" it
    // is null, which report reads answer with 404.
    held.report = status == QLatin1String("not_started") ? json() : sampleReport();
}

void OnboardingRoutes::setReport(const QString &email, const json &report)
{
    // Clearing `running` matters here: a run still in progress would overwrite the given report on
    // a later read.
    Account &held = account(email);
    held.report = report;
    held.running = false;
    held.reads = 0;
}

QString OnboardingRoutes::status(const QString &email) const
{
    // constFind leaves the map unchanged for an unknown address, unlike account().
    const auto it = m_accounts.constFind(email.toLower());
    return it == m_accounts.constEnd() ? QStringLiteral("not_started") : it->status;
}

json OnboardingRoutes::report(const QString &email) const
{
    const auto it = m_accounts.constFind(email.toLower());
    return it == m_accounts.constEnd() ? json() : it->report;
}

// Each read moves a running report on. With m_readsUntilComplete at 3, the first read says
// "queued", the second "in_progress" and the third brings the full report. Once the run has ended,
// reads return the stored report unchanged.
Reply OnboardingRoutes::reportReply(Account &held)
{
    if (held.report.is_null())
        return detailReply(404, "No onboarding report");
    if (held.running) {
        ++held.reads;
        if (m_fail) {
            // The failure is used up by one run, and it wins over both a stall and completion. The
            // report stays "failed" until it is replaced or updated.
            m_fail = false;
            held.running = false;
            held.report["status"] = "failed";
        } else if (!m_stall && held.reads >= m_readsUntilComplete) {
            held.running = false;
            // Saved first, since sampleReport() replaces the whole object along with the website
            // the user submitted.
            const std::string url = held.report.value("product_or_service_url", "");
            held.report = sampleReport();
            if (!m_offersBuckets)
                held.report.erase("product_buckets");
            if (!url.empty())
                held.report["product_or_service_url"] = url;
        } else {
            // Reads go on counting during a stall, so a run past its threshold completes on the
            // first read after the stall is lifted.
            held.report["status"] = held.reads <= 1 ? "queued" : "in_progress";
        }
    }
    return jsonReply(200, held.report);
}

Reply OnboardingRoutes::handle(const Request &request, const QString &email, const json &body)
{
    Reply reply = answer(request, email, body);
    if (request.method == "GET" && request.path == u"/api/onboarding/reports/") {
        // A longer delay already on the reply is kept.
        reply.delay = std::max(reply.delay, m_reportDelay);
        reply.gate = m_reportGate;
    }
    if (request.method == "PATCH" && request.path == u"/api/onboarding/status/")
        reply.gate = m_statusWriteGate;
    return reply;
}

Reply OnboardingRoutes::answer(const Request &request, const QString &email, const json &body)
{
    Account &held = account(email);
    const QString &path = request.path;
    if (path == u"/api/onboarding/status/") {
        if (request.method == "PATCH") {
            // Checked before the body, so a forced error leaves the stored status as it was.
            if (m_statusWriteError != 0)
                return detailReply(m_statusWriteError, "Status not saved");
            if (!body.is_object() || !body.contains("status") || !body["status"].is_string())
                return detailReply(400, "A status is required");
            // Any string is accepted; there is no list of known statuses.
            held.status = QString::fromStdString(body["status"].get<std::string>());
        } else if (m_statusReadError != 0) {
            return detailReply(m_statusReadError, "Status unavailable");
        }
        return jsonReply(200, json {{"status", held.status.toStdString()}});
    }
    if (path != u"/api/onboarding/reports/")
        return detailReply(404, "Not found.");
    // Applies to every method on the report path, so a POST refused here starts no run.
    if (m_reportError != 0)
        return detailReply(m_reportError, "Report unavailable");
    if (request.method == "POST") {
        if (!body.is_object() || !body.contains("product_or_service_url")
            || !body["product_or_service_url"].is_string())
            return detailReply(400, "A website is required");
        // A new POST discards the earlier report and restarts the read count. The account's own
        // status is not touched.
        held.report = json {{"status", "queued"}, {"product_or_service_url", body["product_or_service_url"]}};
        held.running = true;
        held.reads = 0;
        return jsonReply(201, held.report);
    }
    if (request.method == "PATCH") {
        // Delay and gate are set on whatever updateReply returns, error replies included.
        Reply reply = updateReply(held, body);
        reply.delay = m_updateDelay;
        reply.gate = m_updateGate;
        return reply;
    }
    return reportReply(held);
}

Reply OnboardingRoutes::updateReply(Account &held, const json &body)
{
    // Counted failures come first, then the lasting m_updateError. With m_failingUpdates at 2, two
    // updates fail and the third goes on to the checks below.
    if (m_failingUpdates > 0) {
        --m_failingUpdates;
        return detailReply(m_updateFailure, "Report not updated");
    }
    if (m_updateError != 0)
        return detailReply(m_updateError, "Report not updated");
    if (held.report.is_null())
        return detailReply(404, "No onboarding report");
    if (!body.is_object())
        return detailReply(400, "Expected an object");
    // nlohmann's default objects iterate in key order, so "new_product_bucket" is appended before
    // a "product_buckets" in the same body replaces the list.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() == "selected_product_buckets") {
            // The request's plural key is stored under the singular one.
            held.report["selected_product_bucket"] = it.value();
        } else if (it.key() == "new_product_bucket") {
            // Works on a copy that starts empty when the report has no buckets yet. The value is
            // walked as a list, so one update can add several.
            json buckets = held.report.value("product_buckets", json::array());
            for (const json &bucket : it.value())
                buckets.push_back(bucket);
            held.report["product_buckets"] = buckets;
        } else {
            held.report[it.key()] = it.value();
        }
    }
    return jsonReply(200, held.report);
}

} // namespace ph::devserver
