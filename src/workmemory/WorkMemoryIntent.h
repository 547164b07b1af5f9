#pragma once

// Which places of a stretch of work belong together: searches and terminal
// tasks read from window titles, one moment per distinct place, and episodes
// of moments that share an uncommon subject word, written as a short block
// that says the order is observed and any purpose would be an inference.
// Pure functions; any thread.

#include "workmemory/WorkMemoryDigest.h"
#include "workmemory/WorkMemoryText.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ph::workmemory::WorkMemoryIntent {

struct Marker
{
    enum class Kind { Search, Task };
    Kind kind = Kind::Search;
    QString query; // a search's words
    QString workspace; // a task's terminal folder
    QString title; // a task's title
    friend bool operator==(const Marker &, const Marker &) = default;
};

struct Moment
{
    QDateTime at;
    QString label;
    std::optional<Marker> marker;
    QSet<QString> tokens;
    friend bool operator==(const Moment &, const Moment &) = default;
};

struct Episode
{
    QString token;
    QList<Moment> moments;
    friend bool operator==(const Episode &, const Episode &) = default;
};

const QSet<QString> &stopwords();
std::optional<Marker> marker(const std::optional<QString> &windowTitle, const QString &appName);
bool isShellNoise(const QString &text);
// Words of four letters or more, letters only, less the stop words.
QSet<QString> tokens(const QString &text);
QSet<QString> momentTokens(const std::optional<Marker> &marker, const std::optional<QString> &domain,
                           const std::optional<QString> &windowTitle);
QList<Moment> moments(const QList<WorkMemoryDigest::Visit> &visits);
QSet<QString> commonTokens(const QList<WorkMemoryDigest::Visit> &visits, double fraction);
QList<Episode> episodes(const QList<Moment> &moments, int minimumSize, const QSet<QString> &common, double fraction);
// The block, empty when no episode qualifies.
QString render(const QList<Episode> &episodes, const QDateTime &now, const WorkMemoryCalendar &calendar);

} // namespace ph::workmemory::WorkMemoryIntent
