#pragma once

// What work memory keeps of the windows the user worked in: one visit per
// stored capture, and the digest of a stretch of time: the places (sites,
// documents, windows) in the order they were first seen, each with its time
// span, how many captures it stands for, the application and the kind of
// surface. Pure functions; any thread.

#include "workmemory/WorkMemorySurfaceClass.h"
#include "workmemory/WorkMemoryText.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ph::workmemory {

struct WorkMemoryDigest
{
    struct Visit
    {
        QDateTime capturedAt;
        QString appName;
        std::optional<QString> windowTitle;
        std::optional<QString> domain; // the site's host name, for a browser
        int represents = 1; // how many captures the visit stands for
        friend bool operator==(const Visit &, const Visit &) = default;
    };

    struct Item
    {
        QString label;
        QString appName;
        QDateTime first;
        QDateTime last;
        qint64 captures = 0;
        qint64 represented = 0;
        WorkMemorySurfaceClass surface = WorkMemorySurfaceClass::Unclassified;
        friend bool operator==(const Item &, const Item &) = default;
    };

    // The title without spinners, terminal sizes, browser warnings, media
    // and unread suffixes, the browser's name and profile, and leading
    // markers; spaces collapsed; spaces, hyphens and em dashes trimmed.
    static QString cleanTitle(const QString &title);
    // The trimmed domain unless empty or "newtab", else the cleaned title,
    // else the application name; none when all are empty.
    static std::optional<QString> placeLabel(const Visit &visit);
    // One item per place; the `limit` that stand for most captures, ordered
    // by when each was first seen.
    static QList<Item> items(const QList<Visit> &visits, qsizetype limit);
    // "Pricing sheet - 09:05–09:40, 12 captures (Numbers, deal evidence)".
    static QString line(const Item &item, const WorkMemoryCalendar &calendar);
    // The lines joined by newlines; none without items.
    static std::optional<QString> render(const QList<Item> &items, const WorkMemoryCalendar &calendar);
};

} // namespace ph::workmemory
