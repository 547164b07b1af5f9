#include "speech/ModelLoads.h"

#include <QThreadPool>

#include <atomic>
#include <utility>

namespace ph::speech {
namespace {

std::atomic<int> g_loadsRunning {0};

QThreadPool &loadPool()
{
    // Never destroyed, and its threads never expire: an idle thread that
    // ended while the process ran its exit handlers would touch what they
    // tear down.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(4);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

} // namespace

void startModelLoad(std::function<void()> work)
{
    ++g_loadsRunning;
    loadPool().start([work = std::move(work)]() mutable {
        {
            // What the work holds goes before the load counts as done.
            const std::function<void()> task = std::exchange(work, {});
            task();
        }
        --g_loadsRunning;
    });
}

int modelLoadsRunning()
{
    return g_loadsRunning.load();
}

} // namespace ph::speech
