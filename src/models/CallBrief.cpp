/*
 * Converts the brief of a call, and the records nested in it, between JSON and C++ values. Each
 * fromJson() first passes its input through wire::object() with a label for the record, then reads
 * the members by key; toJson() writes the same keys back. A key changed on one side only would
 * lose its field on a round trip. Times and statuses stay text here, so nothing is checked or
 * normalised on the way. Unqualified `optional` is the wire reader; the standard type is spelled
 * std::optional.
 */
#include "models/CallBrief.h"

#include <array>

namespace ph::models {

using wire::optional;
using wire::put;
using wire::required;

// Both members are required: a failure is read with its status and its message or not at all. The
// braces fill the record by position, and as both are strings, swapping them would still compile.
PrepFailure PrepFailure::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "prep_failure");
    return {required<QString>(object, "status"), required<QString>(object, "message")};
}

Json PrepFailure::toJson() const
{
    Json object = Json::object();
    put(object, "status", status);
    put(object, "message", message);
    return object;
}

BriefMeetingOrganizer BriefMeetingOrganizer::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "organizer");
    return {optional<QString>(object, "email"), optional<QString>(object, "name")};
}

Json BriefMeetingOrganizer::toJson() const
{
    Json object = Json::object();
    put(object, "email", email);
    put(object, "name", name);
    return object;
}

// The address wins whenever it is set, even if it is an empty string. Otherwise the identity is
// built from the name and domain, so it changes when either of them does.
QString BriefMeetingAttendee::id() const
{
    if (email)
        return *email;
    // A missing name or domain counts as an empty one, so two attendees without an address who
    // share both hand over identical parts.
    return contentIdentity({u"brief attendee", name.value_or(QString()), domain.value_or(QString())});
}

// Filled by position: the order here has to follow the members of the record, not the order of
// keys in the JSON. The three strings and the two flags are each interchangeable to the compiler.
BriefMeetingAttendee BriefMeetingAttendee::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "attendee");
    return {
        optional<QString>(object, "name"),   optional<QString>(object, "email"),
        optional<QString>(object, "domain"), optional<bool>(object, "is_work_email"),
        optional<bool>(object, "is_self"),
    };
}

Json BriefMeetingAttendee::toJson() const
{
    Json object = Json::object();
    put(object, "name", name);
    put(object, "email", email);
    put(object, "domain", domain);
    put(object, "is_work_email", isWorkEmail);
    put(object, "is_self", isSelf);
    return object;
}

// No field is required, so a meeting made from an empty object is valid and callers must test each
// field before use. Assigning by member name keeps this long list independent of the declaration
// order.
BriefMeeting BriefMeeting::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "meeting");
    BriefMeeting meeting;
    meeting.title = optional<QString>(object, "title");
    meeting.startTime = optional<QString>(object, "start_time");
    meeting.endTime = optional<QString>(object, "end_time");
    // Taken as sent, not worked out from the start and end times, so the three may disagree.
    meeting.durationMinutes = optional<qint64>(object, "duration_minutes");
    meeting.calendarProvider = optional<QString>(object, "calendar_provider");
    meeting.calendarEventId = optional<QString>(object, "calendar_event_id");
    meeting.meetingLink = optional<QString>(object, "meeting_link");
    meeting.location = optional<QString>(object, "location");
    meeting.description = optional<QString>(object, "description");
    meeting.organizer = optional<BriefMeetingOrganizer>(object, "organizer");
    meeting.attendees = optional<QList<BriefMeetingAttendee>>(object, "attendees");
    return meeting;
}

Json BriefMeeting::toJson() const
{
    Json object = Json::object();
    put(object, "title", title);
    put(object, "start_time", startTime);
    put(object, "end_time", endTime);
    put(object, "duration_minutes", durationMinutes);
    put(object, "calendar_provider", calendarProvider);
    put(object, "calendar_event_id", calendarEventId);
    put(object, "meeting_link", meetingLink);
    put(object, "location", location);
    put(object, "description", description);
    put(object, "organizer", organizer);
    put(object, "attendees", attendees);
    return object;
}

// Four strings filled by position; an exchange of two lines would go unnoticed by the compiler.
BriefProspect BriefProspect::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "prospect");
    return {
        optional<QString>(object, "name"),
        optional<QString>(object, "email"),
        optional<QString>(object, "account_name"),
        optional<QString>(object, "account_website"),
    };
}

Json BriefProspect::toJson() const
{
    Json object = Json::object();
    put(object, "name", name);
    put(object, "email", email);
    put(object, "account_name", accountName);
    put(object, "account_website", accountWebsite);
    return object;
}

// The overview and pain points here are separate from the brief's own company_overview and
// pain_points; neither pair fills in for the other.
BriefCompanyResearch BriefCompanyResearch::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "company_research");
    return {
        optional<QString>(object, "overview"),
        optional<QStringList>(object, "pain_points"),
        optional<QStringList>(object, "objectives"),
    };
}

Json BriefCompanyResearch::toJson() const
{
    Json object = Json::object();
    put(object, "overview", overview);
    put(object, "pain_points", painPoints);
    put(object, "objectives", objectives);
    return object;
}

// The opener is a list of strings one level down, as in {"opener": ["Hello"]}, not a bare string.
BriefCallOpener BriefCallOpener::fromJson(const Json &value)
{
    return {optional<QStringList>(wire::object(value, "call_opener"), "opener")};
}

Json BriefCallOpener::toJson() const
{
    Json object = Json::object();
    put(object, "opener", opener);
    return object;
}

// Matching is exact and case-sensitive. Unknown text gives no value rather than the entry for
// "other", so a caller can tell the two apart.
std::optional<BriefContextSectionType> parseBriefContextSectionType(const std::optional<QString> &text)
{
    // The position of a text is the numeric value of its enumerator: "crm" stands at index 7 and
    // becomes BriefContextSectionType(7). Entries must therefore be added or moved together with
    // the enumeration, and the size with them.
    static constexpr std::array<QStringView, 9> rawValues {
        u"meeting", u"meeting_prep", u"hubspot", u"salesforce", u"activecampaign",
        u"outlook", u"gmail",        u"crm",     u"other",
    };
    if (!text)
        return std::nullopt;
    for (size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == *text)
            return BriefContextSectionType(i);
    }
    return std::nullopt;
}

// The type is kept as the text that came, so a section of a kind the parser above does not know
// can still be shown and written back unchanged.
BriefContextSection BriefContextSection::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "context section");
    return {
        required<QString>(object, "title"),
        optional<QString>(object, "type"),
        required<QString>(object, "content"),
    };
}

Json BriefContextSection::toJson() const
{
    Json object = Json::object();
    put(object, "title", title);
    put(object, "type", type);
    put(object, "content", content);
    return object;
}

// Only the call id, the status and the two flags are required; the rest may be absent, as when a
// brief is not prepared yet.
CallBriefResponse CallBriefResponse::fromJson(const Json &value)
{
    const Json &object = wire::object(value, "brief");
    CallBriefResponse brief;
    brief.callId = required<qint64>(object, "call_id");
    brief.callPreparationStatus = required<QString>(object, "call_preparation_status");
    // Both flags are read as sent and not derived from the status text, nor is prep_failure
    // checked against is_failed.
    brief.isReady = required<bool>(object, "is_ready");
    brief.isFailed = required<bool>(object, "is_failed");
    brief.prepFailure = optional<PrepFailure>(object, "prep_failure");
    brief.prepTriggeredAt = optional<QString>(object, "prep_triggered_at");
    brief.meeting = optional<BriefMeeting>(object, "meeting");
    brief.prospect = optional<BriefProspect>(object, "prospect");
    brief.companyOverview = optional<QString>(object, "company_overview");
    brief.painPoints = optional<QStringList>(object, "pain_points");
    brief.focusAreas = optional<QStringList>(object, "focus_areas");
    brief.companyResearch = optional<BriefCompanyResearch>(object, "company_research");
    brief.callOpener = optional<BriefCallOpener>(object, "call_opener");
    brief.contextSections = optional<QList<BriefContextSection>>(object, "context_sections");
    brief.processedContext = optional<QString>(object, "processed_context");
    return brief;
}

// Writes the stored values without reconciling them, so flags and status go out exactly as they
// are held.
Json CallBriefResponse::toJson() const
{
    Json object = Json::object();
    put(object, "call_id", callId);
    put(object, "call_preparation_status", callPreparationStatus);
    put(object, "is_ready", isReady);
    put(object, "is_failed", isFailed);
    put(object, "prep_failure", prepFailure);
    put(object, "prep_triggered_at", prepTriggeredAt);
    put(object, "meeting", meeting);
    put(object, "prospect", prospect);
    put(object, "company_overview", companyOverview);
    put(object, "pain_points", painPoints);
    put(object, "focus_areas", focusAreas);
    put(object, "company_research", companyResearch);
    put(object, "call_opener", callOpener);
    put(object, "context_sections", contextSections);
    put(object, "processed_context", processedContext);
    return object;
}

} // namespace ph::models
