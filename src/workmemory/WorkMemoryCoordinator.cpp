#include "workmemory/WorkMemoryCoordinator.h"

#include "core/Clock.h"
#include "platform/UserDefaults.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemoryCapturePipeline.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryIntent.h"
#include "workmemory/WorkMemorySemantic.h"
#include "workmemory/WorkMemoryTimeScope.h"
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
        , embedding(services.embedding)
        , workHabits(services.workHabits)
        , calendar(services.calendar)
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
    WorkMemoryEmbedding *embedding;
    std::function<QString(const QList<WorkMemoryDigest::Visit> &, const QTimeZone &)> workHabits;
    std::function<WorkMemoryCalendar()> calendar;

    // Recall's caches, on the main thread; a deletion clears both.
    std::optional<Visits> cachedVisits;
    std::optional<QString> cachedNotes;
    QDate cachedNotesDay; // the local day the notes were made on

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
    // Capture that may run again (trusted, switched on, a pause begun or
    // ended) asks the trigger again.
    connect(this, &WorkMemoryCoordinator::captureStateChanged, this, &WorkMemoryCoordinator::wakeTick);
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
    d->front.setWatching(true);
    observeFrontApp();
    bumpRevision();
    // The work-habit notes go with every question: made once now.
    aideNotes(this, {});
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

void WorkMemoryCoordinator::logRefusal(const QDateTime &at, const QString &appName, const QString &explanation)
{
    d->refusals.record(at, appName, explanation);
    emit refusalsChanged();
}

void WorkMemoryCoordinator::setSessionCounts(qint64 captured, qint64 refused)
{
    m_captured = captured;
    m_refused = refused;
    emit capturedThisSessionChanged();
    emit refusedThisSessionChanged();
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
    d->windows.observe(app->pid, [this] {
        d->trigger.noteEvent(d->seconds());
        wakeTick();
    });
}

void WorkMemoryCoordinator::stopObserving()
{
    d->windows.stopObserving();
    d->observedPid = 0;
}

void WorkMemoryCoordinator::appActivated()
{
    d->trigger.noteFocusChange(d->seconds());
    wakeTick();
    observeFrontApp();
}

bool WorkMemoryCoordinator::tickNeeded() const
{
    // A pause with an end counts down in the status line and ends by itself.
    if (m_pause.isPaused && m_pause.until)
        return true;
    return captureState().kind == WorkMemoryCaptureState::Kind::Running && !d->walkInFlight && d->trigger.isWaiting();
}

void WorkMemoryCoordinator::wakeTick()
{
    if (m_attached && d->tick && !d->tick->isActive() && tickNeeded())
        d->tick->start(kTickInterval);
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
    if (captureState().kind == WorkMemoryCaptureState::Kind::Running && !d->walkInFlight) {
        if (const std::optional<WorkMemoryTrigger::Fire> fire = d->trigger.decide(d->seconds()))
            beginCapture(int(*fire));
    }
    // At rest nothing ticks: the next event, the end of this attempt or a
    // change of the capture state starts the tick again.
    if (d->tick && !tickNeeded())
        d->tick->stop();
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
    wakeTick();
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
    d->cachedVisits.reset();
    d->cachedNotes.reset();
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

namespace {

WorkMemoryDigest::Visit visitOf(const WorkMemoryRecord &record)
{
    return {record.capturedAt, record.appName, record.windowTitle, record.domain,
            int(std::max<qint64>(1, record.representedCount.value_or(1)))};
}

WorkMemoryRetrieval::Candidate candidateOf(const WorkMemoryRecord &record)
{
    return {record.id, record.capturedAt, record.appName, record.windowTitle, record.domain, record.text};
}

QList<WorkMemoryDigest::Visit> visitsOf(const QList<WorkMemoryRecord> &records)
{
    QList<WorkMemoryDigest::Visit> visits;
    visits.reserve(records.size());
    for (const WorkMemoryRecord &record : records)
        visits.append(visitOf(record));
    return visits;
}

// The scope of the question, else of `scopeFrom`.
std::optional<WorkMemoryTimeScope::Scope> scopeOf(const QString &question, const std::optional<QString> &scopeFrom,
                                                  const QDateTime &now, const WorkMemoryCalendar &calendar)
{
    if (auto scope = WorkMemoryTimeScope::parse(question, now, calendar))
        return scope;
    if (scopeFrom)
        return WorkMemoryTimeScope::parse(*scopeFrom, now, calendar);
    return std::nullopt;
}

} // namespace

template<typename T, typename Work>
void WorkMemoryCoordinator::answer(QThreadPool &queue, QObject *context, Work work, Answer<T> done)
{
    queue.start([this, guard = QPointer<QObject>(context), hasContext = context != nullptr, work = std::move(work),
                 done = std::move(done)]() mutable {
        Expected<T, QString> result = work();
        QMetaObject::invokeMethod(
            this,
            [guard, hasContext, done = std::move(done), result = std::move(result)] {
                if (done && (!hasContext || guard))
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

template<typename T> void WorkMemoryCoordinator::answerNow(QObject *context, T value, Answer<T> done)
{
    // Asynchronous like every answer: a caller never sees its callback run
    // inside its own call.
    QMetaObject::invokeMethod(
        this,
        [guard = QPointer<QObject>(context), hasContext = context != nullptr, done = std::move(done),
         value = std::move(value)] {
            if (done && (!hasContext || guard))
                done(Expected<T, QString>(value));
        },
        Qt::QueuedConnection);
}

bool WorkMemoryCoordinator::recallGated() const
{
    return captureState().kind == WorkMemoryCaptureState::Kind::Off;
}

WorkMemoryCalendar WorkMemoryCoordinator::calendar() const
{
    return d->calendar ? d->calendar() : WorkMemoryCalendar::current();
}

void WorkMemoryCoordinator::retrieve(const QString &query, qsizetype limit, const std::optional<QString> &scopeFrom,
                                     QObject *context, Answer<Hits> done)
{
    if (recallGated())
        return answerNow<Hits>(context, {}, std::move(done));
    const QDateTime now = d->clock.now();
    const WorkMemoryCalendar cal = calendar();
    const auto asked = WorkMemoryTimeScope::parse(query, now, cal);
    const auto scope = asked ? asked : (scopeFrom ? WorkMemoryTimeScope::parse(*scopeFrom, now, cal) : std::nullopt);
    const QString words = asked ? asked->residualQuery : query;
    if (WorkMemoryRetrieval::terms(words).isEmpty() || (scope && scope->end <= scope->start) || limit <= 0)
        return answerNow<Hits>(context, {}, std::move(done));
    answer<Hits>(
        d->readQueue, context,
        [store = m_store, embedding = d->embedding, words, limit, scope, now, cal]() -> Expected<Hits, QString> {
            const QList<WorkMemoryRecord> records
                = store->records(kRecallRecords, scope ? std::optional(scope->start) : std::nullopt,
                                 scope ? std::optional(scope->end) : std::nullopt);
            QList<WorkMemoryRetrieval::Candidate> candidates;
            candidates.reserve(records.size());
            for (const WorkMemoryRecord &record : records)
                candidates.append(candidateOf(record));
            const Hits hits = WorkMemoryRetrieval::rank(words, candidates, now, limit);
            if (!embedding)
                return hits;
            std::optional<std::pair<QDateTime, QDateTime>> span;
            if (scope)
                span = std::pair {scope->start, scope->end};
            const auto chunkHits = WorkMemorySemantic::chunkHits(words, candidates, *store, *embedding, span, cal);
            candidates += WorkMemorySemantic::extraCandidates(chunkHits, candidates, *store, cal);
            return WorkMemorySemantic::merge(hits, chunkHits, candidates, limit);
        },
        std::move(done));
}

void WorkMemoryCoordinator::digest(const QString &question, const QDateTime &now,
                                   const std::optional<QString> &scopeFrom, QObject *context,
                                   Answer<std::optional<QString>> done)
{
    if (recallGated())
        return answerNow<std::optional<QString>>(context, std::nullopt, std::move(done));
    const WorkMemoryCalendar cal = calendar();
    const auto scope = scopeOf(question, scopeFrom, now, cal);
    if (!scope || scope->end <= scope->start)
        return answerNow<std::optional<QString>>(context, std::nullopt, std::move(done));
    answer<std::optional<QString>>(
        d->readQueue, context,
        [store = m_store, scope = *scope, now, cal]() -> Expected<std::optional<QString>, QString> {
            const Visits visits = visitsOf(store->records(kVisitRecords, scope.start, scope.end));
            const std::optional<QString> text
                = WorkMemoryDigest::render(WorkMemoryDigest::items(visits, kDigestItems), cal);
            if (!text)
                return std::optional<QString>();
            const auto moments = WorkMemoryIntent::moments(visits);
            const auto common = WorkMemoryIntent::commonTokens(visits, 0.2);
            const QString intent
                = WorkMemoryIntent::render(WorkMemoryIntent::episodes(moments, 2, common, 0.15), now, cal);
            return std::optional<QString>(intent.isEmpty() ? *text : *text + QStringLiteral("\n\n") + intent);
        },
        std::move(done));
}

void WorkMemoryCoordinator::derivationVisits(QObject *context, Answer<Visits> done)
{
    if (d->cachedVisits)
        return answerNow<Visits>(context, *d->cachedVisits, std::move(done));
    const QDateTime from = d->clock.now().addSecs(-kDerivationSeconds);
    const quint64 generation = d->generation;
    answer<Visits>(
        d->deriveQueue, this,
        [store = m_store, from]() -> Expected<Visits, QString> {
            return visitsOf(store->records(kVisitRecords, from));
        },
        [this, generation, guard = QPointer<QObject>(context), hasContext = context != nullptr,
         done = std::move(done)](const Expected<Visits, QString> &visits) {
            // A load begun before a deletion may hold what was deleted.
            if (generation == d->generation)
                d->cachedVisits = *visits;
            if (done && (!hasContext || guard))
                done(visits);
        });
}

void WorkMemoryCoordinator::aideNotes(QObject *context, Answer<std::optional<QString>> done)
{
    if (recallGated())
        return answerNow<std::optional<QString>>(context, std::nullopt, std::move(done));
    const WorkMemoryCalendar cal = calendar();
    const QDate today = d->clock.now().toTimeZone(cal.zone).date();
    if (d->cachedNotes && d->cachedNotesDay != today) {
        // A new day: the seven days behind the notes moved.
        d->cachedNotes.reset();
        d->cachedVisits.reset();
    }
    if (d->cachedNotes) {
        const std::optional<QString> notes
            = d->cachedNotes->isEmpty() ? std::nullopt : std::optional<QString>(*d->cachedNotes);
        return answerNow<std::optional<QString>>(context, notes, std::move(done));
    }
    const quint64 generation = d->generation;
    derivationVisits(
        this,
        [this, context = QPointer<QObject>(context), hasContext = context != nullptr, cal, today, generation,
         done = std::move(done)](const Expected<Visits, QString> &visits) mutable {
            // The text as rendered (empty when there is nothing to note).
            using Rendered = std::optional<QString>;
            answer<Rendered>(
                d->deriveQueue, this,
                [render = d->workHabits, visits = *visits, zone = cal.zone]() -> Expected<Rendered, QString> {
                    return Rendered(render ? render(visits, zone) : QString());
                },
                [this, context, hasContext, today, generation,
                 done = std::move(done)](const Expected<Rendered, QString> &rendered) {
                    const QString text = rendered->value_or(QString());
                    if (generation == d->generation) {
                        d->cachedNotes = text;
                        d->cachedNotesDay = today;
                    }
                    if (done && (!hasContext || context))
                        done(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
                });
        });
}

void WorkMemoryCoordinator::screenAroundMeetings(const QList<WorkMemoryMeetingJoin::Meeting> &meetings,
                                                 QObject *context, Answer<Texts> done)
{
    if (meetings.isEmpty() || recallGated())
        return answerNow<Texts>(context, {}, std::move(done));
    // The visits around these meetings, read now: a meeting held since
    // launch has its screen too.
    QDateTime from = meetings.front().startedAt;
    QDateTime to = meetings.front().endedAt;
    for (const auto &meeting : meetings) {
        from = std::min(from, meeting.startedAt);
        to = std::max(to, meeting.endedAt);
    }
    from = from.addSecs(-WorkMemoryMeetingJoin::kBeforeSeconds);
    to = to.addSecs(WorkMemoryMeetingJoin::kAfterSeconds);
    answer<Texts>(
        d->readQueue, context,
        [store = m_store, meetings, from, to, cal = calendar()]() -> Expected<Texts, QString> {
            Visits sorted = visitsOf(store->records(kVisitRecords, from, to));
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto &a, const auto &b) { return a.capturedAt < b.capturedAt; });
            Texts result;
            for (const auto &meeting : meetings) {
                const WorkMemoryMeetingJoin::Join join = WorkMemoryMeetingJoin::join(meeting, sorted);
                if (join.before.isEmpty() && join.during.isEmpty() && join.after.isEmpty())
                    continue;
                result.insert(meeting.id, WorkMemoryMeetingJoin::render(join, cal));
            }
            return result;
        },
        std::move(done));
}

} // namespace ph::workmemory

#include "moc_WorkMemoryCoordinator.cpp"
