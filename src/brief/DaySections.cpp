/*
 * Sorts meetings into today and tomorrow by comparing their starts with two midnights taken in the
 * given zone, then adds the open loops and drops what came out empty. The result order is fixed by
 * the list at the end, not by the input.
 */
#include "brief/DaySections.h"

#include <algorithm>

namespace ph::brief {

QList<DaySection> buildDaySections(const QList<DayEntry> &entries, const QStringList &openLoops, const QDateTime &now,
                                   const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime tomorrowStart = today.addDays(1).startOfDay(zone);
    const QDateTime dayAfterStart = today.addDays(2).startOfDay(zone);
    // An invalid clock time or zone gives invalid midnights, and then even the open loops are not
    // returned.
    if (!tomorrowStart.isValid() || !dayAfterStart.isValid())
        return {};

    struct Kept
    {
        QString id;
        QDateTime start;
    };
    QList<Kept> kept;
    for (const DayEntry &entry : entries) {
        if (!entry.start || *entry.start >= dayAfterStart)
            continue;
        // Without an end, a 10:00 start counts until 10:30: kept at 10:30:00, dropped a second
        // later. A meeting begun yesterday and still running stays, under "Up next".
        const QDateTime end = entry.end.value_or(entry.start->addSecs(1800));
        if (end < now)
            continue;
        kept.append({entry.eventId, *entry.start});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) { return a.start < b.start; });

    DaySection upNext {DaySection::Kind::UpNext, {}};
    DaySection tomorrow {DaySection::Kind::Tomorrow, {}};
    for (const Kept &entry : kept)
        (entry.start < tomorrowStart ? upNext : tomorrow).ids.append(entry.id);
    const DaySection loops {DaySection::Kind::OpenLoops, openLoops.mid(0, 5)};

    QList<DaySection> sections;
    for (const DaySection &section : {upNext, tomorrow, loops}) {
        if (!section.ids.isEmpty())
            sections.append(section);
    }
    return sections;
}

QString daySectionTitle(DaySection::Kind kind)
{
    switch (kind) {
    case DaySection::Kind::UpNext: return QStringLiteral("Up next");
    case DaySection::Kind::Tomorrow: return QStringLiteral("Tomorrow");
    case DaySection::Kind::OpenLoops: return QStringLiteral("Open loops");
    }
    return {};
}

} // namespace ph::brief
