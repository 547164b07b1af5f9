#include "workmemory/WorkMemoryTimeScope.h"

#include <algorithm>
#include <vector>

namespace ph::workmemory::WorkMemoryTimeScope {

namespace {

// The lower-cased question with, for each of its code units, the range of
// the question's code units it came from (lower-casing may change lengths).
struct Lowered
{
    QString text;
    std::vector<qsizetype> from; // per lowered unit: the question's first unit of its scalar
    std::vector<qsizetype> to; // per lowered unit: one past the question's last unit of its scalar
};

Lowered lower(const QString &question)
{
    Lowered lowered;
    qsizetype i = 0;
    while (i < question.size()) {
        const qsizetype width
            = question[i].isHighSurrogate() && i + 1 < question.size() && question[i + 1].isLowSurrogate() ? 2 : 1;
        const QString part = lowerFull(QStringView(question).sliced(i, width));
        lowered.text.append(part);
        lowered.from.insert(lowered.from.end(), size_t(part.size()), i);
        lowered.to.insert(lowered.to.end(), size_t(part.size()), i + width);
        i += width;
    }
    return lowered;
}

} // namespace

const QStringList &phrases()
{
    static const QStringList list {
        QStringLiteral("this morning"), QStringLiteral("this afternoon"), QStringLiteral("this evening"),
        QStringLiteral("this week"),    QStringLiteral("last hour"),      QStringLiteral("past hour"),
        QStringLiteral("yesterday"),    QStringLiteral("today"),
    };
    return list;
}

std::optional<std::pair<QDateTime, QDateTime>> window(const QString &phrase, const QDateTime &now,
                                                      const WorkMemoryCalendar &calendar)
{
    const QDateTime sod = calendar.startOfDay(now);
    if (!sod.isValid())
        return std::nullopt;
    const QDateTime noon = sod.addSecs(12 * 3600);
    const QDateTime six = sod.addSecs(18 * 3600);
    if (phrase == QLatin1String("this morning"))
        return std::pair {sod, std::min(noon, now)};
    if (phrase == QLatin1String("this afternoon"))
        return std::pair {noon, std::min(six, now)};
    if (phrase == QLatin1String("this evening"))
        return std::pair {six, now};
    if (phrase == QLatin1String("this week"))
        return std::pair {calendar.startOfWeek(now).value_or(sod), now};
    if (phrase == QLatin1String("last hour") || phrase == QLatin1String("past hour"))
        return std::pair {now.addSecs(-3600), now};
    if (phrase == QLatin1String("yesterday")) {
        const auto before = calendar.addDays(sod, -1);
        if (!before)
            return std::nullopt;
        return std::pair {*before, sod};
    }
    if (phrase == QLatin1String("today"))
        return std::pair {sod, now};
    return std::nullopt;
}

std::optional<std::pair<qsizetype, qsizetype>> findPhrase(const QString &phrase, const QString &text)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(phrase, from);
        if (at < 0 || phrase.isEmpty())
            return std::nullopt;
        const qsizetype end = at + phrase.size();
        bool letterBefore = false;
        if (at > 0) {
            qsizetype before = at - 1;
            if (text[before].isLowSurrogate() && before > 0)
                --before;
            letterBefore = isLetterAt(text, before);
        }
        if (!letterBefore && !isLetterAt(text, end))
            return std::pair {at, end};
        from = end;
    }
}

std::optional<Scope> parse(const QString &question, const QDateTime &now, const WorkMemoryCalendar &calendar)
{
    const Lowered lowered = lower(question);
    struct Accepted
    {
        QString phrase;
        qsizetype start;
        qsizetype end;
    };
    std::vector<Accepted> accepted;
    for (const QString &phrase : phrases()) {
        const auto range = findPhrase(phrase, lowered.text);
        if (!range)
            continue;
        const bool overlaps = std::any_of(accepted.begin(), accepted.end(), [&](const Accepted &a) {
            return range->first < a.end && a.start < range->second;
        });
        if (!overlaps)
            accepted.push_back({phrase, range->first, range->second});
    }
    if (accepted.empty())
        return std::nullopt;
    std::optional<std::pair<QDateTime, QDateTime>> common;
    for (const Accepted &a : accepted) {
        const auto span = window(a.phrase, now, calendar);
        if (!span)
            return std::nullopt;
        if (common && *common != *span)
            return std::nullopt;
        common = span;
    }
    // Cut the phrases out of the question as written, the last one first.
    std::vector<Accepted> byPlace = accepted;
    std::sort(byPlace.begin(), byPlace.end(), [](const Accepted &a, const Accepted &b) { return a.start > b.start; });
    QString residual = question;
    for (const Accepted &a : byPlace) {
        const qsizetype from = lowered.from[size_t(a.start)];
        const qsizetype to = lowered.to[size_t(a.end - 1)];
        residual.remove(from, to - from);
    }
    return Scope {common->first, common->second, accepted.front().phrase, residual.trimmed()};
}

} // namespace ph::workmemory::WorkMemoryTimeScope
