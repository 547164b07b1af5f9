#pragma once

// The pre-call brief of one backend call (GET "api/calls/<id>/brief/").
// Strict throughout: any bad member or list element, at any depth, fails the
// whole brief; no partial brief is produced.

#include "records/CallPreparation.h"

namespace ph::records {

struct PrepFailure
{
    QString status;
    QString message;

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
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> domain;
    std::optional<bool> isWorkEmail;
    std::optional<bool> isSelf;

    // The e-mail address when there is one (the empty text included), else an
    // identity made from the name and domain, the same on every read.
    QString id() const;

    static BriefMeetingAttendee fromJson(const Json &value);
    Json toJson() const;
};

struct BriefMeeting
{
    std::optional<QString> title;
    std::optional<QString> startTime; // the backend's text
    std::optional<QString> endTime;
    std::optional<qint64> durationMinutes;
    std::optional<QString> calendarProvider;
    std::optional<QString> calendarEventId;
    std::optional<QString> meetingLink;
    std::optional<QString> location;
    std::optional<QString> description;
    std::optional<BriefMeetingOrganizer> organizer;
    std::optional<QList<BriefMeetingAttendee>> attendees;

    static BriefMeeting fromJson(const Json &value);
    Json toJson() const;
};

struct BriefProspect
{
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> accountName;
    std::optional<QString> accountWebsite;

    static BriefProspect fromJson(const Json &value);
    Json toJson() const;
};

struct BriefCompanyResearch
{
    std::optional<QString> overview;
    std::optional<QStringList> painPoints;
    std::optional<QStringList> objectives;

    static BriefCompanyResearch fromJson(const Json &value);
    Json toJson() const;
};

struct BriefCallOpener
{
    std::optional<QStringList> opener; // the first line opens a live call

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
    QString title;
    std::optional<QString> type;
    QString content;

    // The title followed by the type (nothing appended without one).
    QString id() const { return title + type.value_or(QString()); }
    std::optional<BriefContextSectionType> kind() const { return parseBriefContextSectionType(type); }

    static BriefContextSection fromJson(const Json &value);
    Json toJson() const;
};

struct CallBriefResponse
{
    qint64 callId = 0;
    QString callPreparationStatus; // as received
    bool isReady = false;
    bool isFailed = false;
    std::optional<PrepFailure> prepFailure;
    std::optional<QString> prepTriggeredAt; // not parsed
    std::optional<BriefMeeting> meeting;
    std::optional<BriefProspect> prospect;
    std::optional<QString> companyOverview;
    std::optional<QStringList> painPoints;
    std::optional<QStringList> focusAreas;
    std::optional<BriefCompanyResearch> companyResearch;
    std::optional<BriefCallOpener> callOpener;
    std::optional<QList<BriefContextSection>> contextSections;
    std::optional<QString> processedContext;

    std::optional<CallPreparationStatus> status() const { return parseCallPreparationStatus(callPreparationStatus); }

    static CallBriefResponse fromJson(const Json &value);
    Json toJson() const;
};

} // namespace ph::records
