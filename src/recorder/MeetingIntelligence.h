#pragma once

// What the stored meetings say about the companies the user meets: people
// across meetings, the brief before the next meeting, one rollup per account,
// and assigning a meeting to an account. Pure functions over values, except
// assignMeetingAccount, which saves through the stores.

#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoThread.h"

#include <QDateTime>

#include <optional>

namespace ph::recorder {

class OrvoHistoryStore;
class OrvoThreadStore;

struct OrvoPerson
{
    struct Appearance
    {
        QString meetingId;
        QString meetingTitle;
        QDateTime date;
        std::optional<QString> companyKey;
        friend bool operator==(const Appearance &, const Appearance &) = default;
    };

    QString name; // the longest name seen
    std::optional<QString> role; // the first role seen
    OrvoSummary::Person::Side side = OrvoSummary::Person::Side::Unknown; // the first known side
    QList<Appearance> appearances; // in meeting-date order

    QString id() const { return name.toLower(); }
    friend bool operator==(const OrvoPerson &, const OrvoPerson &) = default;
};

namespace OrvoPersonIndex {

struct MeetingInput
{
    QString id;
    QString title;
    QDateTime date;
    std::optional<QString> companyKey;
    QList<OrvoSummary::Person> people;
};

// The people of the meetings' summaries, merged by name (an outside person
// only within one company), in the order first met.
QList<OrvoPerson> build(QList<MeetingInput> meetings);

} // namespace OrvoPersonIndex

// What to know before the next meeting with a company met before.
struct OrvoBrief
{
    struct BriefPerson
    {
        QString name;
        int meetingCount = 0;
        bool isNewToday = false;
        friend bool operator==(const BriefPerson &, const BriefPerson &) = default;
    };

    OrvoCompany company;
    int meetingOrdinal = 1; // the upcoming meeting is the n-th
    std::optional<QDateTime> lastMeetingDate;
    QStringList lastRecap; // the newest meeting's summary bullets
    QList<BriefPerson> people;
    QList<OrvoThread> openThreads; // newest first
    std::optional<QString> agenda; // the event title

    // None without stored meetings of the company.
    static std::optional<OrvoBrief> build(const OrvoCompany &company, QList<OrvoMeeting> meetings,
                                          QList<OrvoThread> threads, const QList<records::MeetingAttendee> &attendees,
                                          const std::optional<QString> &title);
    // The name an attendee is counted under: the name, else the address's local part.
    static QString displayName(const records::MeetingAttendee &attendee);
    friend bool operator==(const OrvoBrief &, const OrvoBrief &) = default;
};

// One account: its meetings, who owes what, and its people.
struct OrvoDeal
{
    OrvoCompany company;
    QList<OrvoMeeting> meetings; // newest first
    QList<OrvoThread> owedByYou;
    QList<OrvoThread> owedByThem;
    QList<OrvoThread> unassigned;
    QList<OrvoThread> resolved;
    QList<OrvoPerson> people;

    QString id() const { return company.key; }
    // One deal per company with a domain key, newest meeting first.
    static QList<OrvoDeal> buildAll(const QList<OrvoMeeting> &meetings, const QList<OrvoThread> &threads);
    friend bool operator==(const OrvoDeal &, const OrvoDeal &) = default;
};

// Attributes a stored meeting to the company the user typed or confirmed (a
// website, or the name of a known company) and files its commitments under
// it. None when the meeting is not stored, the text names nothing, or the
// meeting could not be saved (then no commitments are merged).
std::optional<OrvoMeeting> assignMeetingAccount(const QString &text, const QUuid &meetingId, OrvoHistoryStore &history,
                                                OrvoThreadStore &threads);

} // namespace ph::recorder
