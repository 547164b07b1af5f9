#pragma once

// The duplicate rule of the day list: a meeting of this computer's calendar
// joins the backend's meetings only when none of them has the same title
// (letter case and runs of white space aside) starting in the same minute of
// the same day. Pure functions of their arguments.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace ph::integrations::DayPanelSection {

struct BackendEntry
{
    QString title;
    std::optional<QDateTime> start;
};

struct LocalEntry
{
    QString eventId;
    QString title;
    std::optional<QDateTime> start;
};

// The title lower-cased, its white space runs joined by single spaces and
// trimmed, then "|" and the start's year-month-dayThour:minute in `zone`,
// numbers without leading zeros ("standup|2025-3-7T9:5").
QString dedupeKey(const QString &title, const QDateTime &start, const QTimeZone &zone);

// The ids of the local entries to add, in local order: entries with a start
// whose key no backend entry and no earlier added local entry has. Entries
// without a start never match and are never added.
QStringList localAdditions(const QList<BackendEntry> &backend, const QList<LocalEntry> &local, const QTimeZone &zone);

} // namespace ph::integrations::DayPanelSection
