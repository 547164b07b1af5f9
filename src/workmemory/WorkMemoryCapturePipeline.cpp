#include "workmemory/WorkMemoryCapturePipeline.h"

#include "recorder/TextRules.h"
#include "workmemory/SecretRedactor.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryWindowSource.h"

#include <QSet>

#include <algorithm>

namespace ph::workmemory {
namespace {

constexpr std::chrono::milliseconds kSettleWait {600};

// More than 15 % apart, measured against the larger.
bool sizeChanged(qint64 a, qint64 b)
{
    const qint64 larger = std::max(a, b);
    const qint64 smaller = std::min(a, b);
    return larger >= 1 && double(larger - smaller) / double(larger) > 0.15;
}

QSet<QString> tokenSet(const QString &text)
{
    QSet<QString> tokens;
    for (const QString &word : recorder::splitWords(text))
        tokens.insert(lowerCased(word));
    return tokens;
}

bool isSignificantWord(const QString &word)
{
    return word.size() >= 4 && std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); });
}

} // namespace

void RecentWindows::put(const QString &key, const WalkStats &stats)
{
    m_entries.insert(key, Entry {stats, ++m_clock});
    if (m_entries.size() <= m_limit)
        return;
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->used < oldest->used)
            oldest = it;
    }
    m_entries.erase(oldest);
}

std::optional<WalkStats> RecentWindows::get(const QString &key) const
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend())
        return std::nullopt;
    return found->stats;
}

QString windowKey(const QString &bundleId, const std::optional<QString> &title)
{
    return bundleId + QChar(0x0001) + title.value_or(QString());
}

bool isBrowserBundleId(const QString &bundleId)
{
    return WorkMemoryAXReader::isBrowser(bundleId);
}

double ceilingFor(qint64 nodes)
{
    if (nodes <= 99)
        return 5.0;
    if (nodes <= 1499)
        return 15.0;
    return 30.0;
}

bool collapses(const QString &newText, const QString &previousText)
{
    const QSet<QString> previous = tokenSet(previousText);
    const QSet<QString> next = tokenSet(newText);
    if (previous.isEmpty())
        return next.isEmpty();
    if (next.isEmpty())
        return false;
    qsizetype common = 0;
    for (const QString &token : next)
        common += previous.contains(token) ? 1 : 0;
    const qsizetype all = next.size() + previous.size() - common;
    if (double(common) / double(all) < 0.95)
        return false;
    for (const QString &token : previous) {
        if (!next.contains(token) && isSignificantWord(token))
            return false;
    }
    return true;
}

CaptureAttempt::Result readAndAdmit(WorkMemoryWindowSource &windows, const FrontApplication &app,
                                    const RecentWindows::Map &lastAccepted, const DomainCategoryIndex &domains,
                                    const std::function<void(std::chrono::milliseconds)> &settle)
{
    using namespace CaptureAttempt;
    std::optional<WorkMemoryAXReader::Reading> first = windows.readFocusedWindow(app);
    if (!first)
        return Nothing {};
    const bool isBrowser = isBrowserBundleId(app.bundleId);
    const QString key = windowKey(app.bundleId, first->windowTitle);
    if (first->stats.chars == 0)
        return Refused {kNoReadableText, first->stats.nodes};
    if (isBrowser && !first->stats.hasWebArea)
        return Refused {kPageNotLoaded, first->stats.nodes};

    const auto prior = lastAccepted.constFind(key);
    const bool changed = prior == lastAccepted.cend() || sizeChanged(first->stats.nodes, prior->stats.nodes);
    WorkMemoryAXReader::Reading reading = std::move(*first);
    if (isBrowser && changed) {
        // A page seen for the first time, or much changed, may still be
        // loading: look again a moment later and keep it only if it held.
        settle(kSettleWait);
        std::optional<WorkMemoryAXReader::Reading> second = windows.readFocusedWindow(app);
        if (!second)
            return Nothing {};
        if (second->stats.chars == 0)
            return Refused {kNoReadableText, second->stats.nodes};
        if (!second->stats.hasWebArea)
            return Refused {kPageNotLoaded, second->stats.nodes};
        if (sizeChanged(second->stats.nodes, reading.stats.nodes))
            return Refused {kPageStillLoading, second->stats.nodes};
        reading = std::move(*second);
    }

    const std::optional<QString> host = reading.url ? normalizedHost(*reading.url) : std::nullopt;
    // Without its address a page cannot be checked against the site lists.
    if (isBrowser && !host)
        return Refused {kAddressUnreadable, reading.stats.nodes};

    if (auto reason = exclusionFor(app.bundleId, app.pid, host, domains))
        return Read {*reason, reading.stats, key, host};

    const RedactedText flattened = flattenCapturedNodes(reading.nodes);
    const RedactedText text = redactSecrets(flattened.text);
    std::optional<QString> title;
    QList<RedactionRecord> titleRedactions;
    if (reading.windowTitle) {
        RedactedText redacted = redactSecrets(*reading.windowTitle);
        title = std::move(redacted.text);
        titleRedactions = std::move(redacted.redactions);
    }
    AdmittedCapture capture {app.bundleId, title, text.text,
                             mergeRedactionRecords({flattened.redactions, text.redactions, titleRedactions})};
    return Read {std::move(capture), reading.stats, key, host};
}

} // namespace ph::workmemory
