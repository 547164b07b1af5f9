#include "workmemory/WorkMemoryCoordinator.h"

#include "core/Clock.h"
#include "platform/UserDefaults.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/WorkMemoryCapturePipeline.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryTrigger.h"
#include "workmemory/WorkMemoryWindowSource.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>

#include <mutex>

Q_LOGGING_CATEGORY(lcCoordinator, "com.Tarnwick.Mirel.workmemory.WorkMemoryCoordinator", QtInfoMsg)

namespace ph::workmemory {
namespace {

// Nothing the coordinator logs names a window, a title, a host or a refusal:
// counts only.

const QString kEnabledKey = QStringLiteral("workMemoryEnabled");
constexpr int kStatusCheckTicks = 10;

std::mutex g_overrideMutex;
std::function<std::optional<bool>()> g_permissionOverride;
WorkMemoryCoordinator *g_shared = nullptr;

std::optional<bool> permissionOverride()
{
    std::lock_guard guard(g_overrideMutex);
    return g_permissionOverride ? g_permissionOverride() : std::nullopt;
}

void configureQueue(QThreadPool &queue, QThread::Priority priority)
{
    queue.setMaxThreadCount(1);
    queue.setThreadPriority(priority);
}

} // namespace

struct WorkMemoryCoordinator::Private
{
    explicit Private(const Services &services)
        : windows(*services.windows)
        , front(*services.front)
        , defaults(services.defaults ? *services.defaults : platform::UserDefaults::standard())
        , clock(services.clock ? *services.clock : Clock::shared())
        , domains(services.domains)
        , settle(services.settle)
        , embed(services.embed)
    {
        if (!settle)
            settle = [](std::chrono::milliseconds wait) {
                QThread::msleep(quint64(wait.count()));
            };
        configureQueue(captureQueue, QThread::LowPriority);
        configureQueue(embedQueue, QThread::LowPriority);
        configureQueue(deriveQueue, QThread::LowPriority);
        configureQueue(readQueue, QThread::NormalPriority);
    }

    double seconds() const { return double(clock.elapsed().count()) / 1000.0; }

    WorkMemoryWindowSource &windows;
    FrontApplicationSource &front;
    platform::UserDefaults &defaults;
    Clock &clock;
    const DomainCategoryIndex *domains;
    std::function<void(std::chrono::milliseconds)> settle;
    std::function<QList<WorkMemoryVectorIndex::Row>(const WorkMemoryRecord &)> embed;

    WorkMemoryRefusalLog refusals;
    WorkMemoryDedupe dedupe;
    RecentWindows lastAccepted {kLastAcceptedLimit};
    WorkMemoryTrigger trigger;
    std::optional<WorkMemoryRecord> previousStored;
    std::optional<WorkMemoryRecord> pendingEmbed;
    std::unique_ptr<Timer> tick;
    QMetaObject::Connection activation;
    bool walkInFlight = false;
    qint32 observedPid = 0;
    // Moves with every deletion: work begun before it keeps nothing.
    quint64 generation = 0;
    int ticksSinceStatus = 0;
    QString shownStatus;

    // Work threads: reading and storing captures (deletions too, so that
    // they follow the writes before them), embedding, derivation, and the
    // settings pane's reads.
    QThreadPool captureQueue;
    QThreadPool embedQueue;
    QThreadPool deriveQueue;
    QThreadPool readQueue;
};

WorkMemoryCoordinator::WorkMemoryCoordinator(const Services &services, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(services))
    , m_store(services.store)
{
    Q_ASSERT(services.store && services.windows && services.front);
    connect(&d->windows, &WorkMemoryWindowSource::trustChanged, this, &WorkMemoryCoordinator::captureStateChanged);
    connect(&d->defaults, &platform::UserDefaults::changed, this, [this](const QString &key) {
        if (key == kEnabledKey)
            emit captureStateChanged();
    });
    d->shownStatus = statusText();
}

WorkMemoryCoordinator::~WorkMemoryCoordinator()
{
    if (g_shared == this)
        g_shared = nullptr;
    d->tick.reset();
    d->windows.stopObserving();
    // Queued completions die with this object; the threads are joined first.
    d->captureQueue.waitForDone();
    d->embedQueue.waitForDone();
    d->deriveQueue.waitForDone();
    d->readQueue.waitForDone();
}

WorkMemoryCoordinator *WorkMemoryCoordinator::shared()
{
    return g_shared;
}

void WorkMemoryCoordinator::setShared(WorkMemoryCoordinator *coordinator)
{
    g_shared = coordinator;
}

void WorkMemoryCoordinator::setPermissionOverride(std::function<std::optional<bool>()> override)
{
    std::lock_guard guard(g_overrideMutex);
    g_permissionOverride = std::move(override);
}

WorkMemoryCaptureState WorkMemoryCoordinator::captureState() const
{
    if (!d->defaults.boolValue(kEnabledKey))
        return WorkMemoryCaptureState::off();
    const std::optional<bool> forced = permissionOverride();
    if (!(forced ? *forced : d->windows.isTrusted()))
        return WorkMemoryCaptureState::needsPermission();
    if (m_pause.isPaused) {
        if (!m_pause.until)
            return WorkMemoryCaptureState::paused(std::nullopt);
        if (d->clock.now() < *m_pause.until)
            return WorkMemoryCaptureState::paused(m_pause.until);
    }
    return WorkMemoryCaptureState::running();
}

WorkMemoryCoordinator::State WorkMemoryCoordinator::state() const
{
    switch (captureState().kind) {
    case WorkMemoryCaptureState::Kind::Off: return State::Off;
    case WorkMemoryCaptureState::Kind::NeedsPermission: return State::NeedsPermission;
    case WorkMemoryCaptureState::Kind::Paused: return State::Paused;
    case WorkMemoryCaptureState::Kind::Running: break;
    }
    return State::Running;
}

QString WorkMemoryCoordinator::statusText() const
{
    return captureState().statusText(d->clock.now());
}

bool WorkMemoryCoordinator::isCapturing() const
{
    return d->walkInFlight;
}

bool WorkMemoryCoordinator::isPaused() const
{
    return captureState().kind == WorkMemoryCaptureState::Kind::Paused;
}

void WorkMemoryCoordinator::bumpRevision()
{
    ++m_revision;
    d->shownStatus = statusText();
    emit revisionChanged();
    emit captureStateChanged();
}

void WorkMemoryCoordinator::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    // Captures past their retention go at every start of capture.
    d->captureQueue.start([store = m_store, now = d->clock.now()] { store->prune(now); });
    d->activation = connect(&d->front, &FrontApplicationSource::activated, this, &WorkMemoryCoordinator::appActivated);
    d->tick = d->clock.createTimer();
    connect(d->tick.get(), &Timer::timeout, this, &WorkMemoryCoordinator::handleTick);
    d->tick->start(kTickInterval);
    d->front.setWatching(true);
    observeFrontApp();
    bumpRevision();
    qCInfo(lcCoordinator, "Work memory capture started");
}

void WorkMemoryCoordinator::detach()
{
    if (!m_attached)
        return;
    scheduleEmbedding();
    m_attached = false;
    d->tick.reset();
    disconnect(d->activation);
    d->front.setWatching(false);
    stopObserving();
    bumpRevision();
    qCInfo(lcCoordinator, "Work memory capture stopped");
}

void WorkMemoryCoordinator::pauseCapture(WorkMemoryPause::Duration duration)
{
    scheduleEmbedding();
    m_pause = WorkMemoryPause::pauseFor(duration, d->clock.now());
    bumpRevision();
}

void WorkMemoryCoordinator::resumeCapture()
{
    m_pause = PauseState {};
    bumpRevision();
}

QList<WorkMemoryRefusal> WorkMemoryCoordinator::refusals() const
{
    return d->refusals.snapshot();
}

void WorkMemoryCoordinator::observeFrontApp()
{
    const std::optional<FrontApplication> app = d->front.front();
    if (!app || app->pid == d->observedPid)
        return;
    stopObserving();
    d->observedPid = app->pid;
    // Excluded applications are not followed: their typing never reaches
    // the trigger. (The process stays noted, so coming back to it does not
    // try again.)
    if (!app->bundleId.isEmpty() && exclusionForBundleId(app->bundleId, app->pid))
        return;
    d->windows.observe(app->pid, [this] { d->trigger.noteEvent(d->seconds()); });
}

void WorkMemoryCoordinator::stopObserving()
{
    d->windows.stopObserving();
    d->observedPid = 0;
}

void WorkMemoryCoordinator::appActivated()
{
    d->trigger.noteFocusChange(d->seconds());
    observeFrontApp();
}

void WorkMemoryCoordinator::handleTick()
{
    if (m_pause.isPaused && m_pause.until && *m_pause.until <= d->clock.now()) {
        m_pause = PauseState {};
        bumpRevision();
    }
    if (m_pause.isPaused && ++d->ticksSinceStatus >= kStatusCheckTicks) {
        // The minutes left of a pause count down in the status line.
        d->ticksSinceStatus = 0;
        if (QString status = statusText(); status != d->shownStatus) {
            d->shownStatus = std::move(status);
            emit captureStateChanged();
        }
    }
    if (captureState().kind != WorkMemoryCaptureState::Kind::Running || d->walkInFlight)
        return;
    if (const std::optional<WorkMemoryTrigger::Fire> fire = d->trigger.decide(d->seconds()))
        beginCapture(int(*fire));
}

void WorkMemoryCoordinator::beginCapture(int fire)
{
    const std::optional<FrontApplication> app = d->front.front();
    if (!app || app->bundleId.isEmpty())
        return;
    if (const std::optional<ExclusionReason> reason = exclusionForBundleId(app->bundleId, app->pid)) {
        recordRefusal(reason->explanation(), *app);
        d->trigger.noteFinished(d->seconds(), ceilingFor(0));
        return;
    }
    d->walkInFlight = true;
    const QString appName = app->name.isEmpty() ? app->bundleId : app->name;
    const DomainCategoryIndex &domains = d->domains ? *d->domains : DomainCategoryIndex::shared();
    d->captureQueue.start(
        [this, app = *app, appName, fire, generation = d->generation, snapshot = d->lastAccepted.snapshot(), &domains] {
            CaptureAttempt::Result attempt = readAndAdmit(d->windows, app, snapshot, domains, d->settle);
            QMetaObject::invokeMethod(
                this,
                [this, attempt = std::move(attempt), app, appName, fire, generation] {
                    acceptCapture(attempt, app, appName, fire, generation);
                },
                Qt::QueuedConnection);
        });
}

void WorkMemoryCoordinator::acceptCapture(const CaptureAttempt::Result &attempt, const FrontApplication &app,
                                          const QString &appName, int fire, quint64 generation)
{
    if (std::holds_alternative<CaptureAttempt::Nothing>(attempt)) {
        finishAttempt(ceilingFor(0));
        return;
    }
    if (const auto *refused = std::get_if<CaptureAttempt::Refused>(&attempt)) {
        recordRefusal(refused->explanation, app);
        finishAttempt(ceilingFor(refused->nodes));
        return;
    }
    const auto &read = std::get<CaptureAttempt::Read>(attempt);
    const double ceiling = ceilingFor(read.stats.nodes);
    if (const auto *reason = std::get_if<ExclusionReason>(&read.outcome)) {
        recordRefusal(reason->explanation(), app);
        finishAttempt(ceiling);
        return;
    }
    const auto &capture = std::get<AdmittedCapture>(read.outcome);
    d->lastAccepted.put(read.key, read.stats);
    // Read before a deletion: what it read may be what the user deleted.
    if (generation != d->generation) {
        finishAttempt(ceiling);
        return;
    }

    std::optional<WorkMemoryRecord> target;
    if (d->previousStored && collapses(capture.text, d->previousStored->text))
        target = d->previousStored;
    WorkMemoryRecord record;
    record.id = QUuid::createUuid();
    record.capturedAt = d->clock.now();
    record.bundleId = capture.bundleId;
    record.appName = appName;
    record.windowTitle = capture.windowTitle;
    record.domain = read.host;
    record.text = capture.text;
    record.redactions = capture.redactions;
    record.nodes = read.stats.nodes;
    record.trigger = WorkMemoryTrigger::fireText(WorkMemoryTrigger::Fire(fire));
    record.contentHash = sha256Hex(record.text);
    record.representedCount = target ? target->representedCount.value_or(1) + 1 : 1;
    if (d->dedupe.isRecent(record.contentHash, record.capturedAt)) {
        finishAttempt(ceiling);
        return;
    }
    // The write runs on the capture thread, before any deletion asked for
    // after this point.
    d->captureQueue.start([this, record, target, generation, ceiling] {
        const bool written = m_store->write(record);
        if (written && target)
            m_store->remove(*target);
        QMetaObject::invokeMethod(
            this,
            [this, record, target, written, generation, ceiling] {
                storeFinished(record, target, written, generation, ceiling);
            },
            Qt::QueuedConnection);
    });
}

void WorkMemoryCoordinator::storeFinished(const WorkMemoryRecord &record, const std::optional<WorkMemoryRecord> &target,
                                          bool written, quint64 generation, double ceiling)
{
    if (!written) {
        // Not kept: the same text may be stored by the next attempt.
        qCInfo(lcCoordinator, "A capture could not be written");
        finishAttempt(ceiling);
        return;
    }
    d->dedupe.remember(record.contentHash, record.capturedAt);
    if (!target) {
        scheduleEmbedding();
        ++m_captured;
        emit capturedThisSessionChanged();
    } else {
        if (d->pendingEmbed && d->pendingEmbed->id == target->id)
            d->pendingEmbed.reset();
        ++m_collapsed;
        emit collapsedThisSessionChanged();
    }
    // A deletion asked for while it was written may have taken it: nothing
    // folds into it or embeds it then.
    if (generation == d->generation) {
        d->previousStored = record;
        d->pendingEmbed = record;
    }
    emit recordsChanged();
    finishAttempt(ceiling);
}

void WorkMemoryCoordinator::finishAttempt(double ceiling)
{
    d->trigger.noteFinished(d->seconds(), ceiling);
    d->walkInFlight = false;
}

void WorkMemoryCoordinator::recordRefusal(const QString &explanation, const FrontApplication &app)
{
    const QString name = !app.name.isEmpty() ? app.name : !app.bundleId.isEmpty() ? app.bundleId : QStringLiteral("?");
    d->refusals.record(d->clock.now(), name, explanation);
    ++m_refused;
    qCDebug(lcCoordinator, "Refusals this session: %lld", static_cast<long long>(m_refused));
    emit refusedThisSessionChanged();
    emit refusalsChanged();
}

void WorkMemoryCoordinator::scheduleEmbedding()
{
    if (!d->pendingEmbed)
        return;
    WorkMemoryRecord record = std::move(*d->pendingEmbed);
    d->pendingEmbed.reset();
    if (!d->embed)
        return; // no sentence embedder here: kept for keyword recall only
    d->embedQueue.start([store = m_store, embed = d->embed, record = std::move(record)] {
        const QList<WorkMemoryVectorIndex::Row> rows = embed(record);
        // Rows only while the record is there: a deleted record's text
        // never comes back through its vectors.
        if (!rows.isEmpty())
            store->appendRecordVectors(record, rows);
    });
}

void WorkMemoryCoordinator::forget(const std::function<bool(const WorkMemoryRecord &)> &deleted)
{
    ++d->generation;
    if (d->previousStored && deleted(*d->previousStored))
        d->previousStored.reset();
    if (d->pendingEmbed && deleted(*d->pendingEmbed))
        d->pendingEmbed.reset();
}

template<typename Result, typename Work, typename Done>
void WorkMemoryCoordinator::runQueued(QThreadPool &queue, QObject *context, Work work, Done done)
{
    queue.start([this, guard = QPointer<QObject>(context), hasContext = context != nullptr, work = std::move(work),
                 done = std::move(done)] {
        Result result = work();
        QMetaObject::invokeMethod(
            this,
            [this, guard, hasContext, done, result = std::move(result)] {
                emit recordsChanged();
                if (done && (!hasContext || guard))
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

void WorkMemoryCoordinator::deleteRecord(const QUuid &id, QObject *context, DeleteDone done)
{
    forget([&id](const WorkMemoryRecord &record) { return record.id == id; });
    runQueued<DeleteResult>(
        d->captureQueue, context, [store = m_store, id]() -> DeleteResult { return store->removeRecordsWithIds({id}); },
        std::move(done));
}

void WorkMemoryCoordinator::deleteRange(DeleteRange range, QObject *context, DeleteDone done)
{
    if (range == DeleteRange::Everything) {
        forget([](const WorkMemoryRecord &) { return true; });
        runQueued<DeleteResult>(
            d->captureQueue, context,
            [store = m_store]() -> DeleteResult {
                const qsizetype removed = store->removeAll();
                if (QFileInfo::exists(store->root()))
                    return QStringLiteral("Some captures could not be deleted.");
                return removed;
            },
            std::move(done));
        return;
    }
    const QDateTime end = d->clock.now();
    const QDateTime start = end.addSecs(range == DeleteRange::LastHour ? -3600 : -86400);
    const qint64 from = start.toMSecsSinceEpoch();
    const qint64 to = end.toMSecsSinceEpoch();
    forget([from, to](const WorkMemoryRecord &record) {
        const qint64 at = captureMillis(record.capturedAt);
        return at >= from && at <= to;
    });
    runQueued<DeleteResult>(
        d->captureQueue, context,
        [store = m_store, start, end]() -> DeleteResult {
            const auto inRange = [&](const QDateTime &at) {
                return at >= start && at <= end;
            };
            const qsizetype removed = store->removeRecords(inRange);
            if (!store->recordFiles(std::nullopt, start, end.addMSecs(1)).isEmpty())
                return QStringLiteral("Some captures could not be deleted.");
            return removed;
        },
        std::move(done));
}

void WorkMemoryCoordinator::loadSnapshot(qsizetype limit, QObject *context, SnapshotDone done)
{
    d->readQueue.start(
        [this, limit, guard = QPointer<QObject>(context), hasContext = context != nullptr, done = std::move(done)] {
            WorkMemoryStoreSnapshot snapshot;
            snapshot.captures = m_store->records(limit);
            snapshot.onDisk = m_store->recordCount();
            snapshot.bytes = m_store->recordsByteCount();
            snapshot.indexBytes = m_store->indexByteCount();
            snapshot.refusals = d->refusals.snapshot();
            QMetaObject::invokeMethod(
                this,
                [guard, hasContext, done, result = SnapshotResult(std::move(snapshot))] {
                    if (done && (!hasContext || guard))
                        done(result);
                },
                Qt::QueuedConnection);
        });
}

} // namespace ph::workmemory
