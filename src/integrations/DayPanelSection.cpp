/*
 * Builds one text key per meeting and uses it to drop local meetings that the backend already
 * lists; the backend's keys enter the set first, so on a match the backend's entry stays.
 */
#include "integrations/DayPanelSection.h"

#include <QSet>

namespace ph::integrations::DayPanelSection {

QString dedupeKey(const QString &title, const QDateTime &start, const QTimeZone &zone)
{
    // toLower() is the locale-independent Unicode mapping; simplified()
    // splits at every Unicode white space character.
    const QDateTime local = start.toTimeZone(zone);
    // Read after the move to `zone`, so the day can differ from the source's: 23:30 UTC on 7 March
    // 2025 gives "2025-3-8T0:30" at UTC+1.
    const QDate date = local.date();
    const QTime time = local.time();
    return title.toLower().simplified() + u'|' + QString::number(date.year()) + u'-' + QString::number(date.month())
        + u'-' + QString::number(date.day()) + u'T' + QString::number(time.hour()) + u':'
        + QString::number(time.minute());
}

QStringList localAdditions(const QList<BackendEntry> &backend, const QList<LocalEntry> &local, const QTimeZone &zone)
{
    QSet<QString> keys;
    for (const BackendEntry &entry : backend) {
        if (entry.start)
            keys.insert(dedupeKey(entry.title, *entry.start, zone));
    }
    QStringList added;
    for (const LocalEntry &entry : local) {
        if (!entry.start)
            continue;
        const QString key = dedupeKey(entry.title, *entry.start, zone);
        if (keys.contains(key))
            continue;
        // A second local entry with the same key is skipped as well.
        keys.insert(key);
        added.append(entry.eventId);
    }
    return added;
}

} // namespace ph::integrations::DayPanelSection
