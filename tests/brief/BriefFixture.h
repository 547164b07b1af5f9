/*
 * Builds in memory the JSON body of a complete brief and returns it as bytes, ready for a test
 * server to send as a reply. The main window test queues it for the brief route of call 101, the
 * id its calendar event carries too, so the call_id here, the event and the route have to change
 * together.
 */
#pragma once

// A ready pre-call brief as the backend sends it: seven attendees (the
// user's own among them), the prospect, and every section with two sources.

#include "core/Json.h"

#include <QByteArray>

namespace ph::test {

inline QByteArray fullBrief()
{
    using json = nlohmann::json;
    // Three shapes of attendee: a name with an email, the user's own entry marked is_self, and an
    // email with no name, which makes the reader fall back to the address.
    json attendees = json::array({{{"name", "Ana Ruiz"}, {"email", "ana@northwind.example"}},
                                  {{"name", "Dana Lee"}, {"email", "dana@parleyhound.dev"}, {"is_self", true}},
                                  {{"email", "bo@northwind.example"}}});
    // These four have a name and no email, and bring the count from three to seven.
    for (const char *name : {"Cy Park", "Eve Ng", "Flo Tan", "Gil Ho"})
        attendees.push_back({{"name", name}});
    // nlohmann turns a brace list of string-first pairs into an object, so the lists below say
    // json::array outright.
    const json brief = {
        {"call_id", 101},
        {"call_preparation_status", "s3_preparation_complete"},
        {"is_ready", true},
        {"is_failed", false},
        {"meeting",
         {{"title", "Northwind discovery call"},
          {"start_time", "2025-03-04T15:00:00Z"},
          {"meeting_link", "https://meet.google.com/abc-defg-hij"},
          {"calendar_provider", "google"},
          {"attendees", attendees}}},
        {"prospect",
         {{"name", "Ana Ruiz"}, {"account_name", "Northwind"}, {"account_website", "HTTPS://northwind.example"}}},
        {"company_overview", "Northwind ships freight across 40 countries."},
        {"pain_points", json::array({"Reporting: done by hand every week", "Slow onboarding"})},
        {"focus_areas", json::array({"Reporting automation"})},
        {"call_opener", {{"opener", json::array({"Thanks for making time, Ana.", "How is the Q3 planning going?"})}}},
        {"context_sections",
         json::array({{{"title", "Last meeting"},
                       {"type", "meeting"},
                       {"content", "Attendees: Ana, Dana\n\nAna asked about pricing tiers."}},
                      {{"title", "CRM notes"}, {"type", "hubspot"}, {"content", "Stage: 2"}}})}};
    return QByteArray::fromStdString(brief.dump());
}

} // namespace ph::test
