#include "recorder/MeetingIntelligence.h"

#include "core/Clock.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/SpeakerAttribution.h"

#include <QHash>

#include <algorithm>

namespace ph::recorder {

using Side = OrvoSummary::Person::Side;

QList<OrvoPerson> OrvoPersonIndex::build(QList<MeetingInput> meetings)
{
    std::stable_sort(meetings.begin(), meetings.end(),
                     [](const MeetingInput &a, const MeetingInput &b) { return a.date < b.date; });
    QList<OrvoPerson> people;
    for (const MeetingInput &meeting : std::as_const(meetings)) {
        QSet<QString> used;
        const OrvoPerson::Appearance appearance {meeting.id, meeting.title, meeting.date, meeting.companyKey};
        for (const OrvoSummary::Person &person : meeting.people) {
            const QString trimmed = person.name.trimmed();
            if (trimmed.isEmpty())
                continue;
            OrvoPerson *found = nullptr;
            for (OrvoPerson &entry : people) {
                if (!namesMatch(entry.name, trimmed))
                    continue;
                if (entry.side != person.side && entry.side != Side::Unknown && person.side != Side::Unknown)
                    continue;
                const Side side = entry.side != Side::Unknown ? entry.side : person.side;
                const bool sameName = entry.name.trimmed().toLower() == trimmed.toLower();
                const bool sameCompany = std::all_of(
                    entry.appearances.begin(), entry.appearances.end(), [&meeting](const OrvoPerson::Appearance &seen) {
                        return !seen.companyKey || seen.companyKey == meeting.companyKey;
                    });
                if (sameName || side != Side::Theirs || !meeting.companyKey || sameCompany) {
                    found = &entry;
                    break;
                }
            }
            if (found) {
                const QString key = found->name.toLower();
                if (used.contains(key))
                    continue;
                used.insert(key);
                if (person.name.size() > found->name.size())
                    found->name = person.name;
                used.insert(found->name.toLower()); // the longer name counts for this meeting too
                if (!found->role)
                    found->role = person.role;
                if (found->side == Side::Unknown)
                    found->side = person.side;
                found->appearances.append(appearance);
            } else {
                const QString key = trimmed.toLower();
                if (used.contains(key))
                    continue;
                used.insert(key);
                people.append({person.name, person.role, person.side, {appearance}});
            }
        }
    }
    return people;
}

QString OrvoBrief::displayName(const records::MeetingAttendee &attendee)
{
    if (attendee.name && !attendee.name->isEmpty())
        return *attendee.name;
    const QStringList pieces = attendee.email.split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? attendee.email : pieces.first();
}

std::optional<OrvoBrief> OrvoBrief::build(const OrvoCompany &company, QList<OrvoMeeting> meetings,
                                          QList<OrvoThread> threads, const QList<records::MeetingAttendee> &attendees,
                                          const std::optional<QString> &title)
{
    if (meetings.isEmpty())
        return std::nullopt;
    std::stable_sort(meetings.begin(), meetings.end(),
                     [](const OrvoMeeting &a, const OrvoMeeting &b) { return a.startedAt > b.startedAt; });
    QMap<QString, int> counts; // by name: a fixed order among equal counts
    for (const OrvoMeeting &meeting : std::as_const(meetings)) {
        for (const records::MeetingAttendee &attendee : meeting.attendees.value_or(QList<records::MeetingAttendee>()))
            ++counts[displayName(attendee).normalized(QString::NormalizationForm_C)];
    }
    QList<BriefPerson> people;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        people.append({it.key(), it.value(), false});
    for (const records::MeetingAttendee &attendee : attendees) {
        const QString name = displayName(attendee).normalized(QString::NormalizationForm_C);
        if (!counts.contains(name))
            people.append({name, 0, true});
    }
    std::stable_sort(people.begin(), people.end(),
                     [](const BriefPerson &a, const BriefPerson &b) { return a.meetingCount > b.meetingCount; });
    sortThreadsNewestFirst(threads);
    OrvoBrief brief;
    brief.company = company;
    brief.meetingOrdinal = int(meetings.size()) + 1;
    brief.lastMeetingDate = meetings.first().startedAt;
    brief.lastRecap = meetings.first().summary ? meetings.first().summary->bullets : QStringList();
    brief.people = std::move(people);
    brief.openThreads = std::move(threads);
    if (title && !title->trimmed().isEmpty())
        brief.agenda = title;
    return brief;
}

QList<OrvoDeal> OrvoDeal::buildAll(const QList<OrvoMeeting> &meetings, const QList<OrvoThread> &threads)
{
    QHash<QString, QList<OrvoMeeting>> byCompany;
    QHash<QString, QString> names;
    QStringList order;
    for (const OrvoMeeting &meeting : meetings) {
        if (!meeting.company || !meeting.company->key.contains(u'.'))
            continue;
        const QString &key = meeting.company->key;
        if (!byCompany.contains(key))
            order.append(key);
        byCompany[key].append(meeting);
        names.insert(key, meeting.company->name);
    }
    QHash<QString, QList<OrvoThread>> threadsByCompany;
    for (const OrvoThread &thread : threads)
        threadsByCompany[thread.companyKey].append(thread);

    QList<OrvoDeal> deals;
    deals.reserve(order.size());
    for (const QString &key : std::as_const(order)) {
        OrvoDeal deal;
        deal.meetings = byCompany.value(key);
        std::stable_sort(deal.meetings.begin(), deal.meetings.end(),
                         [](const OrvoMeeting &a, const OrvoMeeting &b) { return a.startedAt > b.startedAt; });
        for (const OrvoThread &thread : threadsByCompany.value(key)) {
            if (thread.state == OrvoThread::State::Resolved)
                deal.resolved.append(thread);
            else if (thread.owner == OrvoThread::Owner::You)
                deal.owedByYou.append(thread);
            else if (thread.owner == OrvoThread::Owner::Them)
                deal.owedByThem.append(thread);
            else
                deal.unassigned.append(thread);
        }
        deal.company = {key, names.value(key, key)};
        QList<OrvoPersonIndex::MeetingInput> inputs;
        inputs.reserve(deal.meetings.size());
        for (const OrvoMeeting &meeting : std::as_const(deal.meetings)) {
            inputs.append({uuidText(meeting.id), meeting.displayTitle(), meeting.startedAt, key,
                           meeting.summary ? meeting.summary->people.value_or(QList<OrvoSummary::Person>())
                                           : QList<OrvoSummary::Person>()});
        }
        deal.people = OrvoPersonIndex::build(std::move(inputs));
        deals.append(std::move(deal));
    }
    std::stable_sort(deals.begin(), deals.end(), [](const OrvoDeal &a, const OrvoDeal &b) {
        const QDateTime newestA = a.meetings.isEmpty() ? QDateTime() : a.meetings.first().startedAt;
        const QDateTime newestB = b.meetings.isEmpty() ? QDateTime() : b.meetings.first().startedAt;
        if (newestA != newestB)
            return newestA > newestB;
        return a.company.key < b.company.key;
    });
    return deals;
}

std::optional<OrvoMeeting> assignMeetingAccount(const QString &text, const QUuid &meetingId, OrvoHistoryStore &history,
                                                OrvoThreadStore &threads)
{
    const auto stored = history.meeting(meetingId);
    if (!stored)
        return std::nullopt;
    OrvoCompany chosen;
    if (const auto website = OrvoCompany::fromWebsite(text)) {
        chosen = *website;
    } else {
        const auto named = OrvoCompany::fromName(text);
        if (!named)
            return std::nullopt;
        std::optional<OrvoCompany> firstCandidate;
        std::optional<OrvoCompany> domainCandidate;
        for (const OrvoMeeting &meeting : history.meetings()) {
            if (!meeting.company)
                continue;
            const auto reduced = OrvoCompany::fromName(meeting.company->name);
            if (!reduced || reduced->key != named->key)
                continue;
            if (!firstCandidate)
                firstCandidate = meeting.company;
            if (!domainCandidate && meeting.company->key.contains(u'.'))
                domainCandidate = meeting.company;
        }
        chosen = domainCandidate.value_or(firstCandidate.value_or(*named));
    }
    OrvoMeeting updated = *stored;
    updated.company = chosen.key.contains(u'.') ? std::optional(chosen) : std::nullopt;
    updated.speakerNames = resolveSpeakerNames(stored->lines, chosen.name, stored->speakerNames);
    updated = updated.normalized();
    if (!history.save(updated))
        return std::nullopt;
    threads.merge(OrvoThread::extract(stored->lines, chosen.key, meetingId, Clock::shared().now()));
    return updated;
}

} // namespace ph::recorder
