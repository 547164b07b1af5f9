#include "workmemory/WorkMemoryDigest.h"

#include <QHash>

#include <algorithm>

namespace ph::workmemory {

QString WorkMemoryDigest::cleanTitle(const QString &title)
{
    static const TextPatterns noise({
        QStringLiteral("[\u25d0\u25d1\u25d2\u25d3\u25d4\u25d5\u2733\u273b\u23fa\u00b7]"), // spinners, status glyphs
        QStringLiteral("\\s*\u2014\\s*\\d{2,3}\u00d7\\d{2,3}\\s*$"), // a terminal's size
        QStringLiteral("\\s*-\\s*High memory usage - [\\d.]+ GB"), // a browser's memory warning
        QStringLiteral("\\s*-\\s*(Microphone recording|Audio playing|Camera and microphone recording)"),
        QStringLiteral("\\s*-\\s*\\d+ new items"), // unread counters
        QStringLiteral("\\s*-\\s*Google Chrome\\s*-\\s*\\S+\\s*$"), // the browser and its profile
        QStringLiteral("\\s*\u2014\\s*[^\u2014]*\u25c2[^\u2014]*$"), // a suffix marked with "◂"
        QStringLiteral("^\\s*[!*]+\\s+"), // leading markers
    });
    // Titles repeat from capture to capture: each thread keeps the last
    // few thousand it cleaned.
    thread_local QHash<QString, QString> cleaned;
    if (const auto found = cleaned.constFind(title); found != cleaned.constEnd())
        return *found;
    if (cleaned.size() >= 4096)
        cleaned.clear();
    const QString text = collapseSpaces(noise.replaceEach(title));
    const auto trimmable = [](QChar c) {
        return c == u' ' || c == u'-' || c == u'\u2014';
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmable(text[begin]))
        ++begin;
    while (end > begin && trimmable(text[end - 1]))
        --end;
    return *cleaned.insert(title, text.sliced(begin, end - begin));
}

std::optional<QString> WorkMemoryDigest::placeLabel(const Visit &visit)
{
    if (visit.domain) {
        const QString domain = visit.domain->trimmed();
        if (!domain.isEmpty() && domain != QLatin1String("newtab"))
            return domain;
    }
    const QString title = cleanTitle(visit.windowTitle.value_or(QString()));
    if (!title.isEmpty())
        return title;
    if (!visit.appName.isEmpty())
        return visit.appName;
    return std::nullopt;
}

QList<WorkMemoryDigest::Item> WorkMemoryDigest::items(const QList<Visit> &visits, qsizetype limit)
{
    QList<Item> all;
    QHash<QString, qsizetype> byLabel;
    for (const Visit &visit : visits) {
        const std::optional<QString> label = placeLabel(visit);
        if (!label)
            continue;
        const qint64 weight = std::max(visit.represents, 1);
        const auto found = byLabel.constFind(*label);
        if (found == byLabel.constEnd()) {
            byLabel.insert(*label, all.size());
            all.append({*label, visit.appName, visit.capturedAt, visit.capturedAt, 1, weight,
                        classifySurface(visit.domain, visit.appName)});
            continue;
        }
        Item &item = all[*found];
        item.first = std::min(item.first, visit.capturedAt);
        item.last = std::max(item.last, visit.capturedAt);
        ++item.captures;
        item.represented += weight;
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Item &a, const Item &b) { return a.represented > b.represented; });
    if (all.size() > limit)
        all.resize(std::max<qsizetype>(limit, 0));
    std::stable_sort(all.begin(), all.end(), [](const Item &a, const Item &b) { return a.first < b.first; });
    return all;
}

QString WorkMemoryDigest::line(const Item &item, const WorkMemoryCalendar &calendar)
{
    const QString first = calendar.hourMinute(item.first);
    const QString last = calendar.hourMinute(item.last);
    const QString time = first == last ? first : first + u'\u2013' + last;
    QString app = item.appName;
    if (const auto label = surfaceLabel(item.surface))
        app += QStringLiteral(", ") + *label;
    return item.label + QStringLiteral(" - ") + time + QStringLiteral(", ") + QString::number(item.represented)
        + QStringLiteral(" capture") + (item.represented == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (")
        + app + u')';
}

std::optional<QString> WorkMemoryDigest::render(const QList<Item> &items, const WorkMemoryCalendar &calendar)
{
    if (items.isEmpty())
        return std::nullopt;
    QStringList lines;
    for (const Item &item : items)
        lines.append(line(item, calendar));
    return lines.join(u'\n');
}

} // namespace ph::workmemory
