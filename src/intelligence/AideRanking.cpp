#include "intelligence/AideRanking.h"

#include "intelligence/CleanupRules.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ph::intelligence::AideRanking {

using recorder::OrvoThread;

namespace {

struct Candidate
{
    int priority = 0;
    double order = 0; // seconds: until the meeting, or minus the thread's age
    Item item;
};

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

QList<Item> rank(const Input &input)
{
    // Each company's earliest future meeting; at the same instant the first listed.
    QHash<QString, const Meeting *> next;
    for (const Meeting &meeting : input.meetings) {
        if (meeting.startsAt <= input.now)
            continue;
        const Meeting *&recorded = next[meeting.companyKey];
        if (!recorded || meeting.startsAt < recorded->startsAt)
            recorded = &meeting;
    }

    QList<Candidate> candidates;
    for (const OrvoThread &thread : input.threads) {
        if (thread.state != OrvoThread::State::Open || thread.owner == OrvoThread::Owner::Unknown)
            continue;
        const QString text = trimSpacesAndTabs(thread.text);
        if (text.isEmpty())
            continue;
        const Meeting *meeting = next.value(thread.companyKey);
        std::optional<QString> name;
        if (meeting)
            name = trimSpacesAndTabs(meeting->companyName);
        else if (const auto known = input.companyNames.constFind(thread.companyKey);
                 known != input.companyNames.constEnd())
            name = trimSpacesAndTabs(*known);

        const bool theyOwe = thread.owner == OrvoThread::Owner::Them;
        const QString opening = theyOwe
            ? (name ? *name + QStringLiteral(" owes you") : QStringLiteral("they owe you this"))
            : (name ? QStringLiteral("you owe ") + *name : QStringLiteral("you owe this"));
        const int youBonus = theyOwe ? 0 : 2;
        const double age = secondsBetween(thread.updatedAt, input.now);

        if (meeting) {
            const double until = secondsBetween(input.now, meeting->startsAt);
            if (until <= kVerySoonSeconds) {
                const qint64 minutes = std::max<qint64>(0, qint64(until / 60.0));
                candidates.append(
                    {100 + youBonus, until,
                     Item {text, opening + QStringLiteral(", and you meet them in %1 min").arg(minutes)}});
                continue;
            }
            if (until <= kWithinDaySeconds) {
                const qint64 hours = std::max<qint64>(1, qint64(std::round(until / 3600.0)));
                candidates.append({80 + youBonus, until,
                                   Item {text, opening + QStringLiteral(", and you meet them in %1h").arg(hours)}});
                continue;
            }
        }
        if (age >= kLongOpenSeconds) {
            const qint64 days = qint64(age / 86400.0);
            candidates.append({40 + youBonus, -age, Item {text, opening + QStringLiteral(", open %1 days").arg(days)}});
        }
    }

    const auto better = [](const Candidate &a, const Candidate &b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        if (a.order != b.order)
            return a.order < b.order;
        return a.item.text < b.item.text;
    };
    const qsizetype kept = std::min<qsizetype>(kMaxItems, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + kept, candidates.end(), better);
    QList<Item> items;
    for (qsizetype i = 0; i < kept; ++i)
        items.append(candidates.at(i).item);
    return items;
}

} // namespace ph::intelligence::AideRanking
