#pragma once

// The values that carry one reading of the focused window through work
// memory: what was read, whether it was admitted or refused and why, what
// was redacted, and the pause and capture status the menus show. Plain
// values, compared field by field.

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace ph {
class Clock;
}

namespace ph::workmemory {

// One text of one accessibility element of the focused window.
struct CapturedNode
{
    QString role;
    std::optional<QString> subrole;
    QString text; // its value, title or description; never empty
    friend bool operator==(const CapturedNode &, const CapturedNode &) = default;
};

// Figures of one walk over the window's element tree.
struct WalkStats
{
    qint64 nodes = 0; // elements queried
    qint64 chars = 0; // grapheme clusters collected
    bool hasWebArea = false;
    friend bool operator==(const WalkStats &, const WalkStats &) = default;
};

// How often one detector or dropping rule acted on a capture.
struct RedactionRecord
{
    QString detector;
    qint64 count = 0;
    friend bool operator==(const RedactionRecord &, const RedactionRecord &) = default;

    // {"detector": text, "count": integer}; both required, other keys ignored.
    static RedactionRecord fromJson(const Json &value); // throws wire::DecodeError
    Json toJson() const;
};

// One record per detector name with the counts summed, ordered by name.
QList<RedactionRecord> mergeRedactionRecords(const QList<QList<RedactionRecord>> &lists);

// A reading that passed every exclusion rule, after redaction.
struct AdmittedCapture
{
    QString bundleId;
    std::optional<QString> windowTitle; // already redacted
    QString text; // flattened and redacted
    QList<RedactionRecord> redactions; // merged, by detector name
    friend bool operator==(const AdmittedCapture &, const AdmittedCapture &) = default;
};

// A sensitive category of web sites, in this order.
enum class DomainCategory { Adult, Banking, Health };
// "adult", "banking", "health".
QString domainCategoryText(DomainCategory category);
std::optional<DomainCategory> domainCategoryFromText(QStringView text);
inline constexpr DomainCategory kAllDomainCategories[]
    = {DomainCategory::Adult, DomainCategory::Banking, DomainCategory::Health};

// Why a reading was refused.
struct ExclusionReason
{
    enum class Kind {
        PasswordManager, // payload: the matched identifier entry
        SystemCredentialSurface, // payload: the matched identifier entry
        Terminal, // payload: the matched identifier entry
        DomainCategory, // category and payload: the normalised host
        OutOfScope, // payload: the application's identifier
        SelfCapture,
        DenylistUnavailable,
    };
    Kind kind = Kind::SelfCapture;
    QString payload;
    workmemory::DomainCategory category = workmemory::DomainCategory::Adult; // DomainCategory only

    static ExclusionReason passwordManager(const QString &entry) { return {Kind::PasswordManager, entry, {}}; }
    static ExclusionReason systemCredentialSurface(const QString &entry)
    {
        return {Kind::SystemCredentialSurface, entry, {}};
    }
    static ExclusionReason terminal(const QString &entry) { return {Kind::Terminal, entry, {}}; }
    static ExclusionReason domainCategory(workmemory::DomainCategory category, const QString &host)
    {
        return {Kind::DomainCategory, host, category};
    }
    static ExclusionReason outOfScope(const QString &bundleId) { return {Kind::OutOfScope, bundleId, {}}; }
    static ExclusionReason selfCapture() { return {Kind::SelfCapture, {}, {}}; }
    static ExclusionReason denylistUnavailable() { return {Kind::DenylistUnavailable, {}, {}}; }

    // The one-line refusal, "Not captured: ...". Identifier payloads are not shown.
    QString explanation() const;

    friend bool operator==(const ExclusionReason &a, const ExclusionReason &b)
    {
        return a.kind == b.kind && a.payload == b.payload
            && (a.kind != Kind::DomainCategory || a.category == b.category);
    }
};

// The result of admitting one reading: admitted or excluded.
using CaptureOutcome = std::variant<AdmittedCapture, ExclusionReason>;

// The user's pause of capture. `until` absent: until the application quits.
struct PauseState
{
    bool isPaused = false;
    std::optional<QDateTime> until;
    friend bool operator==(const PauseState &, const PauseState &) = default;
};

namespace WorkMemoryPause {
// The pause lengths offered, in this order.
enum class Duration { FiveMinutes, OneHour, UntilRelaunch };
inline constexpr Duration kAllDurations[] = {Duration::FiveMinutes, Duration::OneHour, Duration::UntilRelaunch};
// The pause that `duration` asks for at `now`.
PauseState pauseFor(Duration duration, const QDateTime &now);
} // namespace WorkMemoryPause

// The capture status the settings page's "Work memory" row and the tray menu show.
struct WorkMemoryCaptureState
{
    enum class Kind { Paused, Off, Running, NeedsPermission };
    Kind kind = Kind::Off;
    std::optional<QDateTime> pausedUntil; // Paused only

    static WorkMemoryCaptureState paused(std::optional<QDateTime> until) { return {Kind::Paused, std::move(until)}; }
    static WorkMemoryCaptureState off() { return {Kind::Off, {}}; }
    static WorkMemoryCaptureState running() { return {Kind::Running, {}}; }
    static WorkMemoryCaptureState needsPermission() { return {Kind::NeedsPermission, {}}; }

    // The status line at `now`; the other form reads the shared clock each time.
    QString statusText(const QDateTime &now) const;
    QString statusText() const;

    friend bool operator==(const WorkMemoryCaptureState &a, const WorkMemoryCaptureState &b)
    {
        return a.kind == b.kind && (a.kind != Kind::Paused || a.pausedUntil == b.pausedUntil);
    }
};

} // namespace ph::workmemory
