#include "workmemory/WorkMemoryIntent.h"

#include "workmemory/WorkMemoryRetrieval.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <array>

namespace ph::workmemory::WorkMemoryIntent {

namespace {

const QString kSpinners = QStringLiteral(" \u25d0\u25d1\u25d2\u25d3\u25d4\u25d5\u2733\u273b\u23fa\u00b7");

QString trimSpacesTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimCharacters(const QString &text, const QString &set)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && set.contains(text[begin]))
        ++begin;
    while (end > begin && set.contains(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool usableDomain(const std::optional<QString> &domain)
{
    return domain && !domain->isEmpty() && *domain != QLatin1String("newtab");
}

QString kindOf(const Moment &moment)
{
    if (!moment.marker) {
        const qsizetype dash = moment.label.indexOf(QStringLiteral(" \u2014 "));
        return QStringLiteral("win:") + (dash < 0 ? moment.label : moment.label.first(dash)).trimmed();
    }
    if (moment.marker->kind == Marker::Kind::Task)
        return QStringLiteral("task:") + moment.marker->workspace;
    return QStringLiteral("search");
}

QSet<QString> labelsOf(const QList<Moment> &moments)
{
    QSet<QString> labels;
    for (const Moment &moment : moments)
        labels.insert(moment.label);
    return labels;
}

} // namespace

const QSet<QString> &stopwords()
{
    static const QSet<QString> words {
        QStringLiteral("google"),  QStringLiteral("search"),      QStringLiteral("chrome"),
        QStringLiteral("safari"),  QStringLiteral("http"),        QStringLiteral("https"),
        QStringLiteral("www"),     QStringLiteral("com"),         QStringLiteral("claude"),
        QStringLiteral("code"),    QStringLiteral("terminal"),    QStringLiteral("window"),
        QStringLiteral("home"),    QStringLiteral("back"),        QStringLiteral("forward"),
        QStringLiteral("reload"),  QStringLiteral("parleyhound"), QStringLiteral("with"),
        QStringLiteral("from"),    QStringLiteral("that"),        QStringLiteral("this"),
        QStringLiteral("your"),    QStringLiteral("here"),        QStringLiteral("what"),
        QStringLiteral("when"),    QStringLiteral("caffeinate"),  QStringLiteral("bash"),
        QStringLiteral("zsh"),     QStringLiteral("node"),        QStringLiteral("python"),
        QStringLiteral("python3"), QStringLiteral("sourcekit"),   QStringLiteral("lsp"),
        QStringLiteral("bun"),     QStringLiteral("searched"),
    };
    return words;
}

bool isShellNoise(const QString &text)
{
    return text.contains(u'\u25b8') || text.contains(u'/') || text.startsWith(QLatin1String("python"))
        || text.startsWith(QLatin1String("node"));
}

std::optional<Marker> marker(const std::optional<QString> &windowTitle, const QString &appName)
{
    if (!windowTitle)
        return std::nullopt;
    const QString trimmed = trimSpacesTabs(*windowTitle);
    if (trimmed.isEmpty())
        return std::nullopt;
    const qsizetype browser = trimmed.indexOf(QStringLiteral(" - Google Chrome - "));
    const QString base = browser < 0 ? trimmed : trimmed.first(browser);
    static const std::array<QString, 4> suffixes {QStringLiteral(" - Google Search"), QStringLiteral(" at DuckDuckGo"),
                                                  QStringLiteral(" - Bing"), QStringLiteral(" - Search Results")};
    for (const QString &suffix : suffixes) {
        if (!base.endsWith(suffix))
            continue;
        const QString query = trimSpacesTabs(base.chopped(suffix.size()));
        if (query.size() < 3 || lowerFull(query) == QLatin1String("google"))
            return std::nullopt;
        return Marker {Marker::Kind::Search, query, {}, {}};
    }
    if (appName != QLatin1String("Terminal") && appName != QLatin1String("iTerm2"))
        return std::nullopt;
    const QStringList parts = trimmed.split(QStringLiteral(" \u2014 "));
    if (parts.size() < 2)
        return std::nullopt;
    const QString workspace = trimSpacesTabs(parts[0]);
    const QString title = trimCharacters(parts[1], kSpinners);
    if (workspace.isEmpty() || title.isEmpty() || isShellNoise(title) || isShellNoise(workspace))
        return std::nullopt;
    if (title.split(u' ', Qt::SkipEmptyParts).size() < 2)
        return std::nullopt;
    return Marker {Marker::Kind::Task, {}, workspace, title};
}

QSet<QString> tokens(const QString &text)
{
    QSet<QString> result;
    for (const QString &word : WorkMemoryRetrieval::tokens(text)) {
        const bool plain = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x300; });
        if (word.size() < 4 || (!plain && qsizetype(graphemeBoundaries(word).size()) - 1 < 4))
            continue;
        bool letters = true;
        for (qsizetype i = 0; i < word.size() && letters; ++i) {
            char32_t scalar = word[i].unicode();
            if (word[i].isHighSurrogate() && i + 1 < word.size()) {
                scalar = QChar::surrogateToUcs4(word[i], word[i + 1]);
                ++i;
            }
            letters = QChar::isLetter(scalar) || QChar::isMark(scalar);
        }
        if (letters && !stopwords().contains(word))
            result.insert(word);
    }
    return result;
}

QSet<QString> momentTokens(const std::optional<Marker> &marker, const std::optional<QString> &domain,
                           const std::optional<QString> &windowTitle)
{
    if (marker && marker->kind == Marker::Kind::Task)
        return tokens(marker->workspace + u' ' + marker->title);
    if (marker)
        return tokens(marker->query);
    if (usableDomain(domain))
        return tokens(*domain);
    return tokens(WorkMemoryDigest::cleanTitle(windowTitle.value_or(QString())));
}

QList<Moment> moments(const QList<WorkMemoryDigest::Visit> &visits)
{
    QList<WorkMemoryDigest::Visit> sorted = visits;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.capturedAt < b.capturedAt; });
    QSet<QString> used;
    QList<Moment> result;
    for (const auto &visit : sorted) {
        const std::optional<Marker> found = marker(visit.windowTitle, visit.appName);
        QString label;
        if (found && found->kind == Marker::Kind::Task)
            label = found->workspace + QStringLiteral(": ") + found->title;
        else if (found)
            label = QStringLiteral("searched \"") + found->query + u'"';
        else if (usableDomain(visit.domain))
            label = *visit.domain;
        else
            label = WorkMemoryDigest::cleanTitle(visit.windowTitle ? *visit.windowTitle : visit.appName);
        if (label.isEmpty() || used.contains(label))
            continue;
        used.insert(label);
        result.append({visit.capturedAt, label, found, momentTokens(found, visit.domain, visit.windowTitle)});
    }
    return result;
}

QSet<QString> commonTokens(const QList<WorkMemoryDigest::Visit> &visits, double fraction)
{
    QHash<QString, int> counts;
    for (const auto &visit : visits)
        for (const QString &word :
             tokens(visit.windowTitle.value_or(QString()) + u' ' + visit.domain.value_or(QString())))
            ++counts[word];
    QSet<QString> common;
    const double threshold = fraction * double(visits.size());
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (double(it.value()) > threshold)
            common.insert(it.key());
    return common;
}

QList<Episode> episodes(const QList<Moment> &input, int minimumSize, const QSet<QString> &common, double fraction)
{
    QList<Moment> sorted = input;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Moment &a, const Moment &b) { return a.at < b.at; });
    QMap<QString, QList<Moment>> byToken;
    for (const Moment &moment : sorted)
        for (const QString &token : moment.tokens)
            if (!common.contains(token))
                byToken[token].append(moment);
    const double maximum = std::max(fraction * double(sorted.size()), double(minimumSize));
    QList<Episode> candidates;
    for (auto it = byToken.constBegin(); it != byToken.constEnd(); ++it) {
        const double size = double(it.value().size());
        if (size >= minimumSize && size <= maximum)
            candidates.append({it.key(), it.value()});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Episode &a, const Episode &b) {
        if (a.moments.size() != b.moments.size())
            return a.moments.size() > b.moments.size();
        return a.token < b.token;
    });
    QList<Episode> accepted;
    QList<QSet<QString>> acceptedLabels;
    for (const Episode &candidate : candidates) {
        const QSet<QString> labels = labelsOf(candidate.moments);
        const bool covered = std::any_of(acceptedLabels.begin(), acceptedLabels.end(),
                                         [&](const QSet<QString> &done) { return done.contains(labels); });
        if (covered)
            continue;
        accepted.append(candidate);
        acceptedLabels.append(labels);
    }
    return accepted;
}

QString render(const QList<Episode> &input, const QDateTime &now, const WorkMemoryCalendar &calendar)
{
    QList<Episode> shown;
    for (const Episode &episode : input) {
        if (labelsOf(episode.moments).size() < 2)
            continue;
        QSet<QString> kinds;
        for (const Moment &moment : episode.moments)
            kinds.insert(kindOf(moment));
        if (kinds.size() < 2)
            continue;
        shown.append(episode);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Episode &a, const Episode &b) {
        if (a.moments.size() != b.moments.size())
            return a.moments.size() > b.moments.size();
        return a.token < b.token;
    });
    if (shown.size() > 5)
        shown.resize(5);
    const auto firstAt = [&now](const Episode &episode) {
        return episode.moments.isEmpty() ? now : episode.moments.front().at;
    };
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const Episode &a, const Episode &b) { return firstAt(a) < firstAt(b); });
    if (shown.isEmpty())
        return {};
    QStringList lines {QStringLiteral("Threads that share a subject. The order below is what was observed;"),
                       QStringLiteral("any purpose behind it is not recorded and would be an inference.")};
    for (const Episode &episode : shown) {
        QStringList entries;
        QSet<QString> seen;
        for (const Moment &moment : episode.moments) {
            if (entries.size() >= 6)
                break;
            if (seen.contains(moment.label))
                continue;
            seen.insert(moment.label);
            entries.append(calendar.hourMinute(moment.at) + u' ' + moment.label);
        }
        lines.append(QStringLiteral("\u2022 ") + episode.token + QStringLiteral(": ")
                     + entries.join(QStringLiteral(" \u2192 ")));
    }
    return lines.join(u'\n');
}

} // namespace ph::workmemory::WorkMemoryIntent
