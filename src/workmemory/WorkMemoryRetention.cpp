#include "workmemory/WorkMemoryRetention.h"

#include "core/Clock.h"
#include "workmemory/LocalWorkMemoryStore.h"

#include <QLoggingCategory>

namespace ph::workmemory {

Q_LOGGING_CATEGORY(lcRetention, "com.Tarnwick.Mirel.workmemory.WorkMemoryRetention", QtInfoMsg)

WorkMemoryRetention::WorkMemoryRetention(LocalWorkMemoryStore &store, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock ? *clock : Clock::shared())
{
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("work-memory retention"));
}

WorkMemoryRetention::~WorkMemoryRetention()
{
    m_worker.waitForDone();
}

void WorkMemoryRetention::start()
{
    if (!m_timer) {
        m_timer = m_clock.createTimer();
        connect(m_timer.get(), &Timer::timeout, this, &WorkMemoryRetention::pruneNow);
    }
    m_timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(kInterval));
    pruneNow();
}

void WorkMemoryRetention::pruneNow()
{
    if (m_pruning)
        return;
    m_pruning = true;
    const QDateTime now = m_clock.now();
    m_worker.start([this, now] {
        const qsizetype removed = m_store.prune(now);
        QMetaObject::invokeMethod(
            this,
            [this, removed] {
                m_pruning = false;
                qCDebug(lcRetention) << "Pruned" << removed << "work-memory captures";
                emit pruned(removed);
            },
            Qt::QueuedConnection);
    });
}

} // namespace ph::workmemory

#include "moc_WorkMemoryRetention.cpp"
