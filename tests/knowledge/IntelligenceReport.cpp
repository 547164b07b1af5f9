/*
 * Supplies one fixed report, parsed from JSON text held in the source, that the Intelligence
 * window tests give the development backend to serve. Those tests expect its names, counts and
 * sentences literally, so an edit to the data can call for an edit there. Rivals and the company
 * name appear both at the top level and under seller_knowledge, so a change to one place may need
 * the other.
 */
#include "knowledge/IntelligenceReport.h"

namespace ph::test {

// Parses afresh and returns by value, so a test may alter its report, for instance the company
// name, without touching another's. Malformed text compiles and throws only when this is called.
nlohmann::json fullIntelligenceReport()
{
    // The raw string ends at the first closing parenthesis followed directly by a double quote, so
    // no value may end in a parenthesis. Some entries are uneven on purpose of coverage: two
    // values carry outer spaces, and Coaching has no target_buyer, Chorusline no why_they_appear.
    // The glossary search for quota finds one card because the word occurs only in the gloss of
    // Pipeline coverage; adding it to Commit would break that test.
    return nlohmann::json::parse(R"({
        "status": "completed",
        "product_or_service_url": "https://acme-analytics.example",
        "company_name": "Acme Analytics",
        "company_overview": "Acme Analytics turns call recordings into pipeline forecasts.",
        "ideal_customer": "Sales teams of 20 to 200 people selling software.",
        "average_deal_size": "  $24,000 a year ",
        "key_features": ["Forecasts from call signals", "Deal risk alerts"],
        "pains_solved": ["Forecasts that miss by a quarter", "Reps who update the CRM late"],
        "main_competitors": ["Gongly", "Chorusline"],
        "how_it_helps": [
            {"challenge": "Forecasts miss", "solution": "Forecasts built from what buyers say"},
            {"challenge": "  Reviews take hours ", "solution": "A two-minute summary of every call"}],
        "sell_to_company": ["B2B software", "Agencies"],
        "sell_to_company_size": ["20-200"],
        "ideal_buyer_roles": [{"role": "VP Sales", "cares_about": "Forecast accuracy"}],
        "product_mappings": [
            {"product_name": "Forecasts", "target_buyer": "VP Sales", "plain_summary": "Pipeline forecasts from calls.",
             "business_owner_value": "Commit numbers the board trusts.",
             "top_pain_points": ["Missed quarters", "Gut-feel calls"], "outcomes": ["Forecasts within 5%"]},
            {"product_name": "Coaching", "plain_summary": "Call reviews for managers.", "outcomes": ["Faster ramp"]}],
        "personas": [
            {"persona_story": {"name": "Dana", "description": "Runs a team of twelve reps."},
             "persona_example": {"role": "VP Sales", "department": "Sales", "industry": "Software"},
             "value_proposition": "See the quarter before it happens.", "desired_outcomes": "A forecast she can defend.",
             "relevant_products": "Forecasts", "top_pain_points": ["Late CRM updates", "Surprises at quarter end"]}],
        "icp_matrix": [
            {"role": "VP Sales", "industry": "Software", "call_opener": "How close was the last forecast?",
             "pain_points": ["Missed forecasts"], "sell_strategy": "Lead with the forecast accuracy report.",
             "value_proposition": "Fewer surprises."},
            {"role": "RevOps lead", "industry": "Agencies", "call_opener": "Who cleans the pipeline today?"}],
        "served_industries": [
            {"industry_name": "Software", "roles": ["VP Sales", "RevOps"], "pain_points": ["Long cycles"],
             "outcomes": ["Shorter cycles"], "relevant_products": ["Forecasts", "Coaching"]}],
        "seller_knowledge": {
            "company": {"name": "Acme Analytics", "url": "https://acme-analytics.example",
                        "one_liner": "Forecasts from what buyers actually say."},
            "sell_into_employee_bands": ["11-50", "51-200"],
            "competitors": [
                {"name": "Gongly", "why_they_appear": "The best-known call recorder.",
                 "our_angle_seed": "We forecast; they record."},
                {"name": "Chorusline", "our_angle_seed": "Ours reads the whole pipeline."}],
            "jargon": [
                {"term": "Commit", "gloss": "The deals a rep promises to close this quarter.", "industry_tag": "Sales"},
                {"term": "Pipeline coverage", "gloss": "Open pipeline divided by the quota left."}]}
    })");
}

} // namespace ph::test
