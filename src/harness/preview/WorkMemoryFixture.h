#pragma once

// The work-memory screens over fixture data: a preview whose route ends with
// "-workmemory" points every local store at a new folder
// ("ph-workmemory-fixture-<UUID>" in the temporary folder, never deleted),
// stores three captures there through the real exclusion rules, redactor,
// store and embedding, fills the refusal log, switches work memory on for
// this process only (the user's settings file is not written) and forces the
// capture state "PH_SURFACE_PREVIEW_WM" names: "needspermission", "paused",
// "paused-relaunch", else running.

#include "workmemory/WorkMemoryVectorIndex.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace ph {
class Clock;
namespace platform {
class UserDefaults;
}
namespace workmemory {
class DomainCategoryIndex;
class LocalWorkMemoryStore;
class WorkMemoryCoordinator;
struct WorkMemoryRecord;
} // namespace workmemory
} // namespace ph

namespace ph::harness {

class WorkMemoryFixture
{
public:
    WorkMemoryFixture() = delete;

    // One window the fixture pretends was read.
    struct Capture
    {
        QString bundleId; // an application id the exclusion rules know
        QString appName;
        QString windowTitle;
        std::optional<QString> domain;
        QStringList lines; // one text node each
        std::chrono::seconds age; // before the fixture's now
    };
    // An application whose window was refused.
    struct RefusalCandidate
    {
        QString bundleId;
        QString appName;
    };

    static const QList<Capture> &captures();
    static const QList<RefusalCandidate> &refusalCandidates();

    // What the fixture fills; the shared ones when left empty.
    struct Target
    {
        workmemory::LocalWorkMemoryStore *store = nullptr;
        workmemory::WorkMemoryCoordinator *coordinator = nullptr; // none: no refusals, counts or state
        platform::UserDefaults *defaults = nullptr;
        const workmemory::DomainCategoryIndex *domains = nullptr;
        const Clock *clock = nullptr;
        // The search rows of a stored record; the shipped embedding when none.
        std::function<QList<workmemory::WorkMemoryVectorIndex::Row>(const workmemory::WorkMemoryRecord &)> embed;
    };

    // The preview is on and its route ends with "-workmemory".
    static bool isRequested();
    // The launch step: when requested, sets "PH_UITEST_STORE_ROOT" to a new
    // folder and fills the shared store and coordinator; answers the folder.
    static std::optional<QString> installIfRequested();
    // The captures the rules admit stored in `target`'s store, the refusals
    // logged, work memory switched on in the overlay and the capture state
    // `captureState` ("PH_SURFACE_PREVIEW_WM") forced. Answers the records
    // stored, oldest last.
    static QList<workmemory::WorkMemoryRecord> fill(const Target &target, const QString &captureState);

    // The folder a fixture launch makes: the temporary folder,
    // "ph-workmemory-fixture-" and a new upper-case UUID.
    static QString newStoreRoot();
    // The accessibility trust the work-memory state reads while the preview
    // is on: none until the fixture forces one.
    static std::optional<bool> trustOverride();
};

} // namespace ph::harness
