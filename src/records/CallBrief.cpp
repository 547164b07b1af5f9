/*
 * Converts the pre-call brief between JSON and its record types. Each record has one table pairing
 * JSON keys with members, and both reading and writing use it, so a member added to a table takes
 * part in both directions. Beyond the conversions, the code builds a fallback identity for
 * attendees and maps a section's type text to an enum value.
 */
#include "records/CallBrief.h"

#include <array>

namespace ph::records {

using wire::field;

namespace {

constexpr std::tuple failureFields {
    field("status", &PrepFailure::status),
    field("message", &PrepFailure::message),
};

constexpr std::tuple callBriefOrganizerFields {
    field("email", &BriefMeetingOrganizer::email),
    field("name", &BriefMeetingOrganizer::name),
};

// Keys and member names differ here, as with is_work_email and isWorkEmail. Renaming a member
// leaves the JSON alone; changing a string changes what is read and written.
constexpr std::tuple callBriefAttendeeFields {
    field("name", &BriefMeetingAttendee::name),      field("email", &BriefMeetingAttendee::email),
    field("domain", &BriefMeetingAttendee::domain),  field("is_work_email", &BriefMeetingAttendee::isWorkEmail),
    field("is_self", &BriefMeetingAttendee::isSelf),
};

// Times are held as text and not parsed, so they pass through without any zone conversion.
constexpr std::tuple callBriefMeetingFields {
    field("title", &BriefMeeting::title),
    field("start_time", &BriefMeeting::startTime),
    field("end_time", &BriefMeeting::endTime),
    field("duration_minutes", &BriefMeeting::durationMinutes),
    field("calendar_provider", &BriefMeeting::calendarProvider),
    field("calendar_event_id", &BriefMeeting::calendarEventId),
    field("meeting_link", &BriefMeeting::meetingLink),
    field("location", &BriefMeeting::location),
    field("description", &BriefMeeting::description),
    field("organizer", &BriefMeeting::organizer),
    field("attendees", &BriefMeeting::attendees),
};

constexpr std::tuple prospectFields {
    field("name", &BriefProspect::name),
    field("email", &BriefProspect::email),
    field("account_name", &BriefProspect::accountName),
    field("account_website", &BriefProspect::accountWebsite),
};

constexpr std::tuple researchFields {
    field("overview", &BriefCompanyResearch::overview),
    field("pain_points", &BriefCompanyResearch::painPoints),
    field("objectives", &BriefCompanyResearch::objectives),
};

// A table of one entry is still a tuple, so this record uses the same helpers as the larger ones.
constexpr std::tuple callBriefOpenerFields {field("opener", &BriefCallOpener::opener)};

// The type stays plain text and is interpreted only when kind() is called. A section with an
// unknown type therefore still decodes, and its text is kept for writing.
constexpr std::tuple sectionFields {
    field("title", &BriefContextSection::title),
    field("type", &BriefContextSection::type),
    field("content", &BriefContextSection::content),
};

// The status is stored as text and interpreted by status() on demand. is_ready and is_failed are
// read from their own keys, not derived from it, so nothing here makes the three agree. The
// pain_points list is likewise separate from the one inside company_research; the two are not
// merged.
constexpr std::tuple briefFields {
    field("call_id", &CallBriefResponse::callId),
    field("call_preparation_status", &CallBriefResponse::callPreparationStatus),
    field("is_ready", &CallBriefResponse::isReady),
    field("is_failed", &CallBriefResponse::isFailed),
    field("prep_failure", &CallBriefResponse::prepFailure),
    field("prep_triggered_at", &CallBriefResponse::prepTriggeredAt),
    field("meeting", &CallBriefResponse::meeting),
    field("prospect", &CallBriefResponse::prospect),
    field("company_overview", &CallBriefResponse::companyOverview),
    field("pain_points", &CallBriefResponse::painPoints),
    field("focus_areas", &CallBriefResponse::focusAreas),
    field("company_research", &CallBriefResponse::companyResearch),
    field("call_opener", &CallBriefResponse::callOpener),
    field("context_sections", &CallBriefResponse::contextSections),
    field("processed_context", &CallBriefResponse::processedContext),
};

} // namespace

PrepFailure PrepFailure::fromJson(const Json &value)
{
    return wire::decodeFields<PrepFailure>(value, "prep_failure", failureFields);
}

Json PrepFailure::toJson() const
{
    return wire::encodeFields(*this, failureFields);
}

BriefMeetingOrganizer BriefMeetingOrganizer::fromJson(const Json &value)
{
    return wire::decodeFields<BriefMeetingOrganizer>(value, "organizer", callBriefOrganizerFields);
}

Json BriefMeetingOrganizer::toJson() const
{
    return wire::encodeFields(*this, callBriefOrganizerFields);
}

QString BriefMeetingAttendee::id() const
{
    if (email)
        return *email;
    // Only name and domain enter the identity, so attendees without e-mail who share both get the
    // same id, whatever their other flags. The leading tag differs from the one
    // EventAttendee::id() uses.
    return contentIdentity({u"brief attendee", name.value_or(QString()), domain.value_or(QString())});
}

BriefMeetingAttendee BriefMeetingAttendee::fromJson(const Json &value)
{
    return wire::decodeFields<BriefMeetingAttendee>(value, "attendee", callBriefAttendeeFields);
}

Json BriefMeetingAttendee::toJson() const
{
    return wire::encodeFields(*this, callBriefAttendeeFields);
}

BriefMeeting BriefMeeting::fromJson(const Json &value)
{
    return wire::decodeFields<BriefMeeting>(value, "meeting", callBriefMeetingFields);
}

Json BriefMeeting::toJson() const
{
    return wire::encodeFields(*this, callBriefMeetingFields);
}

BriefProspect BriefProspect::fromJson(const Json &value)
{
    return wire::decodeFields<BriefProspect>(value, "prospect", prospectFields);
}

Json BriefProspect::toJson() const
{
    return wire::encodeFields(*this, prospectFields);
}

BriefCompanyResearch BriefCompanyResearch::fromJson(const Json &value)
{
    return wire::decodeFields<BriefCompanyResearch>(value, "company_research", researchFields);
}

Json BriefCompanyResearch::toJson() const
{
    return wire::encodeFields(*this, researchFields);
}

BriefCallOpener BriefCallOpener::fromJson(const Json &value)
{
    return wire::decodeFields<BriefCallOpener>(value, "call_opener", callBriefOpenerFields);
}

Json BriefCallOpener::toJson() const
{
    return wire::encodeFields(*this, callBriefOpenerFields);
}

std::optional<BriefContextSectionType> parseBriefContextSectionType(const std::optional<QString> &text)
{
    // The position of each text is its enum value, so the order must match
    // BriefContextSectionType: "hubspot" at index 2 becomes Hubspot. Inserting or moving an entry
    // on one side only would shift the kinds after it. Raising the size without adding a text
    // would leave an empty entry that matches an empty type.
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
    // Unknown text gives nothing, not Other; that value stands only for the literal "other".
    return std::nullopt;
}

BriefContextSection BriefContextSection::fromJson(const Json &value)
{
    // The label names a single element and is not a JSON key; the list itself sits under
    // "context_sections" in the brief.
    return wire::decodeFields<BriefContextSection>(value, "context section", sectionFields);
}

Json BriefContextSection::toJson() const
{
    return wire::encodeFields(*this, sectionFields);
}

CallBriefResponse CallBriefResponse::fromJson(const Json &value)
{
    // The whole table goes through one strict decode, without the member-by-member fallback that
    // CalendarEvent::fromJson uses. An entry added to briefFields can therefore make an entire
    // brief fail when its value is malformed.
    return wire::decodeFields<CallBriefResponse>(value, "brief", briefFields);
}

Json CallBriefResponse::toJson() const
{
    return wire::encodeFields(*this, briefFields);
}

} // namespace ph::records
