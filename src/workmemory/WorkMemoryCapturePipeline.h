#pragma once

// One capture attempt's work off the main thread: the reading of the focused
// window, the second reading of a browser page that may still be loading,
// the exclusion rules, flattening and secret redaction; and the rules the
// coordinator applies to its result (the next ceiling, folding a nearly
// unchanged capture into the one before).

#include "workmemory/WorkMemoryAXReader.h"
#include "workmemory/WorkMemoryCapture.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace ph::workmemory {

class DomainCategoryIndex;
class WorkMemoryWindowSource;

// The result of reading and admitting one window.
namespace CaptureAttempt {
// No reading was obtained.
struct Nothing
{
    friend bool operator==(const Nothing &, const Nothing &) = default;
};
// Read but not captured; the element count of the reading that decided it.
struct Refused
{
    QString explanation;
    qint64 nodes = 0;
    friend bool operator==(const Refused &, const Refused &) = default;
};
// Passed the read step; admitted or excluded by the rules.
struct Read
{
    CaptureOutcome outcome;
    WalkStats stats;
    QString key; // windowKey of the application and the first reading's title
    std::optional<QString> host;
};
using Result = std::variant<Nothing, Refused, Read>;
} // namespace CaptureAttempt

// The walk figures of the last admitted capture of each window, with the
// order in which they were last used. Holds the most recently used keys only.
class RecentWindows
{
public:
    struct Entry
    {
        WalkStats stats;
        quint64 used = 0;
    };
    using Map = QHash<QString, Entry>;

    explicit RecentWindows(qsizetype limit)
        : m_limit(limit)
    { }
    // Sets the key's figures; the least recently used key goes past the limit.
    void put(const QString &key, const WalkStats &stats);
    std::optional<WalkStats> get(const QString &key) const;
    // A copy for the capture thread (shared until either side changes).
    const Map &snapshot() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }

private:
    Map m_entries;
    qsizetype m_limit;
    quint64 m_clock = 0;
};

// The application id, U+0001, then the window's title (nothing without one).
QString windowKey(const QString &bundleId, const std::optional<QString> &title);

// Whether an application id names a web browser (compared lower-cased).
bool isBrowserBundleId(const QString &bundleId);

// Seconds until a window that keeps changing is read again, by the size of
// the last one looked at: 5 s up to 99 elements, 15 s up to 1,499, else 30 s.
double ceilingFor(qint64 nodes);

// Whether `newText` replaces `previousText` as one record: nearly the same
// words (at least 95 % in common) and no word of four or more letters lost.
bool collapses(const QString &newText, const QString &previousText);

// The refusal of a browser page whose address could not be read: its site
// cannot be checked against the lists, so nothing of it is kept.
inline const QString kAddressUnreadable = QStringLiteral("Not captured: the page's address could not be read.");
inline const QString kNoReadableText = QStringLiteral("Not captured: that window had no readable text.");
inline const QString kPageNotLoaded = QStringLiteral("Not captured: that page had not loaded yet.");
inline const QString kPageStillLoading
    = QStringLiteral("Not captured: that page was still loading and would have been stored half empty.");

// Reads the application's window and applies the read step and the rules.
// Blocking: runs on the capture thread. `settle` waits before a browser
// page's second reading (0.6 s).
CaptureAttempt::Result readAndAdmit(WorkMemoryWindowSource &windows, const FrontApplication &app,
                                    const RecentWindows::Map &lastAccepted, const DomainCategoryIndex &domains,
                                    const std::function<void(std::chrono::milliseconds)> &settle);

} // namespace ph::workmemory
