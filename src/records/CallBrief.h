#pragma once

// The pre-call brief of one backend call (GET "api/calls/<id>/brief/").
// Strict throughout: any bad member or list element, at any depth, fails the
// whole brief; no partial brief is produced.

#include "records/CallPreparation.h"

namespace ph::records {

struct PrepFailure
{
    QString status; // "status", required
    QString message; // "message", required

    static PrepFailure fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const PrepFailure &, const PrepFailure &) = default;
};

struct BriefMeetingOrganizer
{
    std::optional<QString> email;
    std::optional<QString> name;

    static BriefMeetingOrganizer fromJson(const Json &value);
    Json toJson() const;
};

struct BriefMeetingAttendee
{
    std::optional<QString> name; // "name"
    std::optional<QString> email; // "email"
    std::optional<QString> domain; // "domain"
    std::optional<bool> isWorkEmail; // "is_work_email"
    std::optional<bool> isSelf; // "is_self"

    // The e-mail address when there is one (the empty text included), else an
    // identity made from the name and domain, the same on every read.
    QString id() const;

    static BriefMeetingAttendee fromJson(const Json &value);
    Json toJson() const;
};

struct BriefMeeting
{
    std::optional<QString> title; // "title"
    std::optional<QString> startTime; // "start_time", the backend's text
    std::optional<QString> endTime; // "end_time"
    std::optional<qint64> durationMinutes; // "duration_minutes"
    std::optional<QString> calendarProvider; // "calendar_provider"
    std::optional<QString> calendarEventId; // "calendar_event_id"
    std::optional<QString> meetingLink; // "meeting_link"
    std::optional<QString> location; // "location"
    std::optional<QString> description; // "description"
    std::optional<BriefMeetingOrganizer> organizer; // "organizer"
    std::optional<QList<BriefMeetingAttendee>> attendees; // "attendees"

    static BriefMeeting fromJson(const Json &value);
    Json toJson() const;
};

struct BriefProspect
{
    std::optional<QString> name; // "name"
    std::optional<QString> email; // "email"
    std::optional<QString> accountName; // "account_name"
    std::optional<QString> accountWebsite; // "account_website"

    static BriefProspect fromJson(const Json &value);
    Json toJson() const;
};

struct BriefCompanyResearch
{
    std::optional<QString> overview; // "overview"
    std::optional<QStringList> painPoints; // "pain_points"
    std::optional<QStringList> objectives; // "objectives"

    static BriefCompanyResearch fromJson(const Json &value);
    Json toJson() const;
};

struct BriefCallOpener
{
    std::optional<QStringList> opener; // "opener"; the first line opens a live call

    static BriefCallOpener fromJson(const Json &value);
    Json toJson() const;
};

enum class BriefContextSectionType {
    Meeting, // "meeting"
    MeetingPrep, // "meeting_prep"
    Hubspot, // "hubspot"
    Salesforce, // "salesforce"
    ActiveCampaign, // "activecampaign"
    Outlook, // "outlook"
    Gmail, // "gmail"
    Crm, // "crm"
    Other, // "other"
};

// Exact, case-sensitive; unknown or absent text gives no kind.
std::optional<BriefContextSectionType> parseBriefContextSectionType(const std::optional<QString> &text);

struct BriefContextSection
{
    QString title; // "title", required
    std::optional<QString> type; // "type"
    QString content; // "content", required

    // The title followed by the type (nothing appended without one).
    QString id() const { return title + type.value_or(QString()); }
    std::optional<BriefContextSectionType> kind() const { return parseBriefContextSectionType(type); }

    static BriefContextSection fromJson(const Json &value);
    Json toJson() const;
};

struct CallBriefResponse
{
    qint64 callId = 0; // "call_id"
    QString callPreparationStatus; // "call_preparation_status", as received
    bool isReady = false; // "is_ready"
    bool isFailed = false; // "is_failed"
    std::optional<PrepFailure> prepFailure; // "prep_failure"
    std::optional<QString> prepTriggeredAt; // "prep_triggered_at", not parsed
    std::optional<BriefMeeting> meeting; // "meeting"
    std::optional<BriefProspect> prospect; // "prospect"
    std::optional<QString> companyOverview; // "company_overview"
    std::optional<QStringList> painPoints; // "pain_points"
    std::optional<QStringList> focusAreas; // "focus_areas"
    std::optional<BriefCompanyResearch> companyResearch; // "company_research"
    std::optional<BriefCallOpener> callOpener; // "call_opener"
    std::optional<QList<BriefContextSection>> contextSections; // "context_sections"
    std::optional<QString> processedContext; // "processed_context"

    std::optional<CallPreparationStatus> status() const { return parseCallPreparationStatus(callPreparationStatus); }

    static CallBriefResponse fromJson(const Json &value);
    Json toJson() const;
};

} // namespace ph::records
