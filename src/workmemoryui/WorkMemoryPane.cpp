#include "workmemoryui/WorkMemoryPane.h"

#include "core/BuildKind.h"
#include "workmemory/WorkMemoryCoordinator.h"

#include <QLoggingCategory>

namespace ph::workmemoryui {

using workmemory::WorkMemoryCoordinator;

namespace {

Q_LOGGING_CATEGORY(lcPane, "com.Tarnwick.Mirel.workmemoryui.WorkMemoryPane", QtInfoMsg)

// The developer harness's expanded preview: the newest capture opens.
bool expandedPreview()
{
    return developerBuild() && qEnvironmentVariable("PH_SURFACE_PREVIEW_EXPANDED") == QLatin1String("1");
}

WorkMemoryCoordinator::DeleteRange coordinatorRange(DeleteRange range)
{
    switch (range) {
    case DeleteRange::Hour: return WorkMemoryCoordinator::DeleteRange::LastHour;
    case DeleteRange::Day: return WorkMemoryCoordinator::DeleteRange::LastDay;
    case DeleteRange::Everything: return WorkMemoryCoordinator::DeleteRange::Everything;
    }
    return WorkMemoryCoordinator::DeleteRange::Everything;
}

const QString kUnavailable = QStringLiteral("Work memory is not available right now.");

} // namespace

WorkMemoryPane::WorkMemoryPane(QObject *parent)
    : QObject(parent)
    , m_coordinator(WorkMemoryCoordinator::shared())
    , m_captures(std::make_unique<WorkMemoryCaptureModel>())
    , m_refusals(std::make_unique<WorkMemoryRefusalModel>())
{
    if (m_coordinator)
        connect(m_coordinator, &WorkMemoryCoordinator::refusalsChanged, this, &WorkMemoryPane::followRefusals);
    followRefusals();
}

WorkMemoryPane::~WorkMemoryPane() = default;

QString WorkMemoryPane::pendingDelete() const
{
    return m_pending ? WorkMemoryText::rangeKey(*m_pending) : QString();
}

QString WorkMemoryPane::confirmTitle() const
{
    return m_pending ? WorkMemoryText::rangeConfirmation(*m_pending) : QString();
}

void WorkMemoryPane::appear()
{
    m_openNewest = expandedPreview();
    followRefusals();
    reload();
}

void WorkMemoryPane::followRefusals()
{
    m_refusals->setItems(m_coordinator ? m_coordinator->refusals() : QList<workmemory::WorkMemoryRefusal> {});
}

void WorkMemoryPane::reload()
{
    if (!m_coordinator) {
        setError(kUnavailable);
        return;
    }
    if (m_loading) {
        m_reloadAgain = true;
        return;
    }
    const bool wasBusy = busy();
    m_loading = true;
    if (!wasBusy)
        emit busyChanged();
    m_coordinator->loadSnapshot(kListed, this, [this](const WorkMemoryCoordinator::SnapshotResult &result) {
        m_loading = false;
        if (m_reloadAgain) {
            // What was read may predate a change asked for meanwhile.
            m_reloadAgain = false;
            reload();
            return;
        }
        if (result) {
            const workmemory::WorkMemoryStoreSnapshot &snapshot = result.value();
            m_captures->setRecords(snapshot.captures.first(std::min(snapshot.captures.size(), kListed)));
            m_onDisk = snapshot.onDisk;
            m_bytes = snapshot.bytes;
            m_indexBytes = snapshot.indexBytes;
            m_loaded = true;
            if (m_openNewest && m_captures->count() > 0) {
                QSet<QUuid> open = m_captures->expanded();
                open.insert(m_captures->records().constFirst().id);
                m_captures->setExpanded(open);
            }
            m_openNewest = false;
            if (m_loadFailed)
                setError({});
            m_loadFailed = false;
            emit snapshotChanged();
        } else {
            m_loadFailed = true;
            setError(result.error());
        }
        if (!busy())
            emit busyChanged();
    });
}

void WorkMemoryPane::toggleExpanded(const QString &recordId)
{
    const QUuid id(recordId);
    if (id.isNull())
        return;
    QSet<QUuid> open = m_captures->expanded();
    if (!open.remove(id))
        open.insert(id);
    m_captures->setExpanded(open);
}

void WorkMemoryPane::deleteCapture(const QString &recordId)
{
    const QUuid id(recordId);
    if (id.isNull())
        return;
    if (!m_coordinator) {
        setError(kUnavailable);
        return;
    }
    setError({});
    const bool wasBusy = busy();
    ++m_deleting;
    if (!wasBusy)
        emit busyChanged();
    m_coordinator->deleteRecord(id, this, [this](const WorkMemoryCoordinator::DeleteResult &result) {
        deletionFinished(result.ok(), result ? QString() : result.error());
    });
}

void WorkMemoryPane::askDelete(const QString &range)
{
    const std::optional<DeleteRange> asked = WorkMemoryText::rangeFromKey(range);
    if (asked == m_pending)
        return;
    m_pending = asked;
    emit pendingDeleteChanged();
}

void WorkMemoryPane::cancelDelete()
{
    if (!m_pending)
        return;
    m_pending.reset();
    emit pendingDeleteChanged();
}

void WorkMemoryPane::confirmDelete()
{
    if (!m_pending)
        return;
    const DeleteRange range = *m_pending;
    m_pending.reset();
    emit pendingDeleteChanged();
    m_captures->setExpanded({});
    if (!m_coordinator) {
        setError(kUnavailable);
        return;
    }
    qCInfo(lcPane).noquote() << "deleting the captures of range" << WorkMemoryText::rangeKey(range);
    setError({});
    const bool wasBusy = busy();
    ++m_deleting;
    if (!wasBusy)
        emit busyChanged();
    m_coordinator->deleteRange(coordinatorRange(range), this,
                               [this](const WorkMemoryCoordinator::DeleteResult &result) {
                                   deletionFinished(result.ok(), result ? QString() : result.error());
                               });
}

void WorkMemoryPane::deletionFinished(bool ok, const QString &error)
{
    --m_deleting;
    if (!ok)
        setError(error);
    // The counts show what is actually left, whether or not it all went.
    reload();
    if (!busy())
        emit busyChanged();
}

void WorkMemoryPane::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace ph::workmemoryui

#include "moc_WorkMemoryPane.cpp"
