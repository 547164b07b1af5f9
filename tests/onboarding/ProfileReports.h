#pragma once

// Onboarding reports for the profile steps' tests: the development backend's
// finished report of its demo company with every field the confirmation
// step and the dock read.

#include "devserver/OnboardingRoutes.h"

#include <nlohmann/json.hpp>

namespace ph::test {

// The demo company's finished report, with an opener, product detail,
// industries, a deal size and a company size.
inline nlohmann::json fullReport(const QString &status = QStringLiteral("completed"))
{
    nlohmann::json report = devserver::OnboardingRoutes::sampleReport(status);
    report["company_size"] = "  51-200 employees ";
    report["average_deal_size"] = "$24,000 a year";
    report["sell_to_company"] = nlohmann::json::array({"saas", " fintech "});
    report["sell_to_company_size"] = nlohmann::json::array({"Medium"});
    report["icp_matrix"] = nlohmann::json::array(
        {{{"role", "CFO"}, {"industry", "Retail"}, {"call_opener", ""}},
         {{"role", "VP Sales"},
          {"industry", "Software"},
          {"call_opener", "When your forecast slipped last quarter, what did the board ask first?"}}});
    report["product_mappings"]
        = nlohmann::json::array({{{"product_name", "forecasting"},
                                  {"target_buyer", "VP Sales"},
                                  {"top_pain_points", nlohmann::json::array({"Missed forecasts", "Sandbagging"})},
                                  {"outcomes", nlohmann::json::array({"A forecast within 5%"})},
                                  {"plain_summary", "Forecasts from what buyers say on calls."}},
                                 {{"product_name", "Coaching"}, {"business_owner_value", "Ramp time"}}});
    report["served_industries"] = nlohmann::json::array(
        {{{"industry_name", "Software"}}, {{"industry_name", ""}}, {{"industry_name", "Fintech"}}});
    return report;
}

} // namespace ph::test
