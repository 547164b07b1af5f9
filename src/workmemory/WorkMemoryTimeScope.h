#pragma once

// The stretch of time a question names ("this morning", "yesterday", "last
// hour"...), as a window in the user's calendar, and the question without
// the phrase. Pure functions; any thread.

#include "workmemory/WorkMemoryText.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ph::workmemory::WorkMemoryTimeScope {

struct Scope
{
    QDateTime start;
    QDateTime end; // may be at or before start ("this afternoon" asked in the morning)
    QString matched; // the phrase as listed
    QString residualQuery;
    friend bool operator==(const Scope &, const Scope &) = default;
};

// The phrases in the order they are looked for.
const QStringList &phrases();
// The window of one listed phrase at `now`, or none.
std::optional<std::pair<QDateTime, QDateTime>> window(const QString &phrase, const QDateTime &now,
                                                      const WorkMemoryCalendar &calendar);
// The code-unit range [first, second) of the phrase's first occurrence with
// no letter on either side, in an already lower-cased text.
std::optional<std::pair<qsizetype, qsizetype>> findPhrase(const QString &phrase, const QString &text);
// The scope a question names; none when it names no time or times that disagree.
std::optional<Scope> parse(const QString &question, const QDateTime &now, const WorkMemoryCalendar &calendar);

} // namespace ph::workmemory::WorkMemoryTimeScope
