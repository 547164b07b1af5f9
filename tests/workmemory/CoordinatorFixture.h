#pragma once

// A work-memory coordinator over its doubles: switched on, its windows
// trusted, its store in a temporary folder, a manual clock and the hashed
// sentence embedder. A test sets what else it needs in `services` before
// start(); one that derives and hands the coordinator its own members calls
// stop() in its destructor, so the work threads are done before those go.

#include "core/Clock.h"
#include "platform/UserDefaults.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemoryCoordinator.h"
#include "workmemory/WorkMemoryDoubles.h"

#include <QTemporaryDir>

#include <memory>

namespace ph::test {

struct CoordinatorFixture
{
    CoordinatorFixture() { setUp(); }
    explicit CoordinatorFixture(const QDateTime &now)
        : clock(now)
    {
        setUp();
    }
    ~CoordinatorFixture() { stop(); }

    void start() { coordinator = std::make_unique<workmemory::WorkMemoryCoordinator>(services); }
    // Waits for the coordinator's work threads and drops it.
    void stop() { coordinator.reset(); }

    QTemporaryDir dir;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    ManualClock clock;
    workmemory::FakeWindowSource windows;
    workmemory::MemoryFrontApplication front;
    workmemory::WorkMemoryEmbedding embedding {std::make_unique<workmemory::HashedSentenceEmbedder>()};
    std::unique_ptr<workmemory::LocalWorkMemoryStore> store;
    workmemory::WorkMemoryCoordinator::Services services;
    std::unique_ptr<workmemory::WorkMemoryCoordinator> coordinator;

private:
    void setUp()
    {
        defaults.set(QStringLiteral("workMemoryEnabled"), true);
        windows.setTrusted(true);
        store = std::make_unique<workmemory::LocalWorkMemoryStore>(dir.filePath(QStringLiteral("wm")));
        services.store = store.get();
        services.windows = &windows;
        services.front = &front;
        services.defaults = &defaults;
        services.clock = &clock;
        services.embedding = &embedding;
    }
};

} // namespace ph::test
