#pragma once

// Work memory's one long-lived service: while attached, it follows the
// application in front, asks the capture trigger ten times a second whether
// to read its focused window (only while the trigger waits for its time: at
// rest nothing ticks), and has the reading admitted, redacted, folded
// into the previous capture or stored on its capture thread. It keeps the
// user's pause and the counts since launch, and every deletion of stored
// captures goes through it so that nothing in flight brings deleted text back.
// A main-thread object; its work runs on single worker threads (capture,
// embed, derive, read) whose results come back queued to the main thread.

#include "core/Expected.h"
#include "workmemory/WorkMemoryAXReader.h"
#include "workmemory/WorkMemoryCapture.h"
#include "workmemory/WorkMemoryCapturePipeline.h"
#include "workmemory/WorkMemoryDigest.h"
#include "workmemory/WorkMemoryMeetingJoin.h"
#include "workmemory/WorkMemoryRecord.h"
#include "workmemory/WorkMemoryRefusalLog.h"
#include "workmemory/WorkMemoryRetrieval.h"
#include "workmemory/WorkMemoryText.h"
#include "workmemory/WorkMemoryVectorIndex.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace ph {
class Clock;
namespace platform {
class UserDefaults;
}
} // namespace ph

namespace ph::workmemory {

class DomainCategoryIndex;
class FrontApplicationSource;
class LocalWorkMemoryStore;
class WorkMemoryEmbedding;
class WorkMemoryWindowSource;

// What the settings pane shows of the store, read on a worker.
struct WorkMemoryStoreSnapshot
{
    QList<WorkMemoryRecord> captures; // the newest, newest first
    qsizetype onDisk = 0; // record files kept
    qint64 bytes = 0; // their size
    qint64 indexBytes = 0; // the vector index files' size
    QList<WorkMemoryRefusal> refusals; // newest first
};

class WorkMemoryCoordinator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(qint64 capturedThisSession READ capturedThisSession NOTIFY capturedThisSessionChanged)
    Q_PROPERTY(qint64 refusedThisSession READ refusedThisSession NOTIFY refusedThisSessionChanged)
    Q_PROPERTY(qint64 collapsedThisSession READ collapsedThisSession NOTIFY collapsedThisSessionChanged)
    Q_PROPERTY(bool isAttached READ isAttached NOTIFY revisionChanged)
    Q_PROPERTY(State state READ state NOTIFY captureStateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY captureStateChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY captureStateChanged)
public:
    // WorkMemoryCaptureState::Kind for QML.
    enum class State { Off, NeedsPermission, Running, Paused };
    Q_ENUM(State)

    // What can be deleted at once: the captures of the last hour or day (from
    // that long before the request up to it, both ends included) or
    // everything, the search index with it.
    enum class DeleteRange { LastHour, LastDay, Everything };
    Q_ENUM(DeleteRange)

    static constexpr std::chrono::milliseconds kTickInterval {100};
    static constexpr qsizetype kLastAcceptedLimit = 512;

    struct Services
    {
        LocalWorkMemoryStore *store = nullptr; // required
        WorkMemoryWindowSource *windows = nullptr; // required
        FrontApplicationSource *front = nullptr; // required
        platform::UserDefaults *defaults = nullptr; // the standard defaults when none
        Clock *clock = nullptr; // the shared clock when none
        const DomainCategoryIndex *domains = nullptr; // the shipped lists when none
        // The wait before a browser page's second reading, on the capture
        // thread; a sleep when none.
        std::function<void(std::chrono::milliseconds)> settle;
        // The search rows of a stored record, on the embed thread; none: the
        // records are kept without rows.
        std::function<QList<WorkMemoryVectorIndex::Row>(const WorkMemoryRecord &)> embed;
        // The question's sentence vector for recall by meaning; none: recall
        // by words only.
        WorkMemoryEmbedding *embedding = nullptr;
        // The work-habit notes of the visits, rendered (empty when there is
        // nothing to note), off the main thread; none: no notes. Meeting
        // intelligence supplies it through the application.
        std::function<QString(const QList<WorkMemoryDigest::Visit> &, const QTimeZone &)> workHabits;
        // The user's calendar at recall time; the system's when none.
        std::function<WorkMemoryCalendar()> calendar;
    };

    static constexpr qsizetype kRecallRecords = 2000;
    static constexpr qsizetype kVisitRecords = 5000;
    static constexpr int kDigestItems = 15;
    static constexpr qint64 kDerivationSeconds = 604800; // 7 days

    // Starts nothing. The services outlive the coordinator.
    explicit WorkMemoryCoordinator(const Services &services, QObject *parent = nullptr);
    // Waits for the work threads; what they had begun is dropped.
    ~WorkMemoryCoordinator() override;

    // The application's coordinator, none until the application installs one.
    static WorkMemoryCoordinator *shared();
    static void setShared(WorkMemoryCoordinator *coordinator);

    // The developer harness's answer to "may this process read windows",
    // used instead of the window source's while it gives one.
    static void setPermissionOverride(std::function<std::optional<bool>()> override);

    qint64 revision() const { return m_revision; }
    qint64 capturedThisSession() const { return m_captured; }
    qint64 refusedThisSession() const { return m_refused; }
    qint64 collapsedThisSession() const { return m_collapsed; }
    bool isAttached() const { return m_attached; }
    // A capture is being read or stored now.
    bool isCapturing() const;
    State state() const;
    QString statusText() const;
    bool isPaused() const;

    // Starts capture (nothing when attached already).
    Q_INVOKABLE void attach();
    // Stops capture; what is stored stays.
    Q_INVOKABLE void detach();
    // Pauses capture for a while or until the application quits, replacing
    // an earlier pause.
    void pauseCapture(WorkMemoryPause::Duration duration);
    Q_INVOKABLE void pauseFor(int duration) { pauseCapture(WorkMemoryPause::Duration(duration)); }
    // Ends the pause now.
    Q_INVOKABLE void resumeCapture();
    WorkMemoryCaptureState captureState() const;
    const PauseState &pause() const { return m_pause; }

    // The refusals since launch, newest first (at most 100).
    QList<WorkMemoryRefusal> refusals() const;

    // A developer preview's state, set without a capture: a refusal logged
    // at `at` (the counts unchanged), and the counts of this run.
    void logRefusal(const QDateTime &at, const QString &appName, const QString &explanation);
    void setSessionCounts(qint64 captured, qint64 refused);

    using DeleteResult = Expected<qsizetype, QString>; // record files removed
    using DeleteDone = std::function<void(const DeleteResult &)>;
    using SnapshotResult = Expected<WorkMemoryStoreSnapshot, QString>;
    using SnapshotDone = std::function<void(const SnapshotResult &)>;

    // Deletes one capture, its search rows with it. `done` runs on the main
    // thread unless `context` is gone by then.
    void deleteRecord(const QUuid &id, QObject *context, DeleteDone done);
    // Deletes a range of captures, measured from now.
    void deleteRange(DeleteRange range, QObject *context, DeleteDone done);
    // The newest `limit` captures, the counts and the refusals, read on a
    // worker.
    void loadSnapshot(qsizetype limit, QObject *context, SnapshotDone done);

    LocalWorkMemoryStore &store() const { return *m_store; }

    // Recall. Each completes once, on the main thread, unless `context` is
    // gone by then; none of them fails (an empty result means nothing to
    // tell). While work memory is switched off, retrieve, digest, aideNotes
    // and screenAroundMeetings answer empty without reading the store.
    using Hits = QList<WorkMemoryRetrieval::Hit>;
    using Visits = QList<WorkMemoryDigest::Visit>;
    using Texts = QHash<QString, QString>;
    template<typename T> using Answer = std::function<void(const Expected<T, QString> &)>;

    // Captures for the question by words and by meaning, at most `limit`,
    // within the time the question names, else the one `scopeFrom` names.
    void retrieve(const QString &query, qsizetype limit, const std::optional<QString> &scopeFrom, QObject *context,
                  Answer<Hits> done);
    // The places of the time the question (or `scopeFrom`) names, in order,
    // with the threads that share a subject; none without a time.
    void digest(const QString &question, const QDateTime &now, const std::optional<QString> &scopeFrom,
                QObject *context, Answer<std::optional<QString>> done);
    // The visits of the last seven days, newest first (cached).
    void derivationVisits(QObject *context, Answer<Visits> done);
    // The work-habit notes (cached until a deletion or the next local day).
    void aideNotes(QObject *context, Answer<std::optional<QString>> done);
    // What was on screen around each meeting, by meeting id; meetings with
    // nothing around them are left out.
    void screenAroundMeetings(const QList<WorkMemoryMeetingJoin::Meeting> &meetings, QObject *context,
                              Answer<Texts> done);

    // Hands the record stored last to the embed thread now instead of when
    // the next one is stored.
    void scheduleEmbedding();

signals:
    void revisionChanged();
    void capturedThisSessionChanged();
    void refusedThisSessionChanged();
    void collapsedThisSessionChanged();
    // What captureState answers may have changed (revision, trust, the
    // setting, the time left of a pause).
    void captureStateChanged();
    // A capture was stored, folded or deleted.
    void recordsChanged();
    // A refusal was logged.
    void refusalsChanged();

private:
    void bumpRevision();
    void observeFrontApp();
    void stopObserving();
    void appActivated();
    // The tick runs while the trigger may fire by itself or a pause counts
    // down; the events that may change that wake it.
    bool tickNeeded() const;
    void wakeTick();
    void handleTick();
    void beginCapture(int fire);
    void acceptCapture(const CaptureAttempt::Result &attempt, const FrontApplication &app, const QString &appName,
                       int fire, quint64 generation);
    void storeFinished(const WorkMemoryRecord &record, const std::optional<WorkMemoryRecord> &target, bool written,
                       quint64 generation, double ceiling);
    void finishAttempt(double ceiling);
    void recordRefusal(const QString &explanation, const FrontApplication &app);
    // A deletion: later completions of work begun before it keep nothing,
    // and the records it takes are no longer folded into or embedded.
    void forget(const std::function<bool(const WorkMemoryRecord &)> &deleted);
    template<typename Result, typename Work, typename Done>
    void runQueued(QThreadPool &queue, QObject *context, Work work, Done done);
    // Runs `work` on `queue` and hands its value to `done` on the main thread.
    template<typename T, typename Work> void answer(QThreadPool &queue, QObject *context, Work work, Answer<T> done);
    template<typename T> void answerNow(QObject *context, T value, Answer<T> done);
    bool recallGated() const;
    WorkMemoryCalendar calendar() const;

    struct Private;
    std::unique_ptr<Private> d;
    LocalWorkMemoryStore *m_store;
    PauseState m_pause;
    qint64 m_revision = 0;
    qint64 m_captured = 0;
    qint64 m_refused = 0;
    qint64 m_collapsed = 0;
    bool m_attached = false;
};

} // namespace ph::workmemory
