#pragma once

// The upload of stored meetings and of the user's verdicts on them, while
// the user has switched meeting sync on ("meetingSyncEnabled").
//
// MeetingSyncUploader keeps, in "Sync/sync-state.json" under the
// application's data folder, the content hash of every meeting the backend
// took, so each run sends only new or changed meetings, earliest first, in
// batches of at most 20. It runs when started (after sign-in), every 300 s on
// `ph::Clock`, after a recording is stored and on request. Building and
// hashing the payloads runs on a worker thread; everything else, and every
// property change, happens on the owner's thread.
//
// A meeting counts as delivered only when the reply lists its id with a
// stored status; a refused or missing one stays pending and is named in
// `lastError`. A meeting whose payload cannot be encoded is left out of every
// run and reported once, so it never holds up the meetings after it.
//
// MeetingDecisionQueue sends the verdicts one at a time, in the order they
// were made, through the same transport. What has not been sent is kept in
// "Sync/pending-decisions.json" and tried again at the next upload run; a
// verdict is dropped only when the backend refuses it with a client error
// other than 401, 408 or 429.

#include "core/APIError.h"
#include "core/Json.h"
#include "intelligence/MeetingSyncWire.h"
#include "recorder/OrvoMeeting.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ph {
class AuthManager;
class Clock;
class Timer;
} // namespace ph

namespace ph::platform {
class UserDefaults;
}

namespace ph::intelligence {

// The setting that switches meeting sync on (false when absent).
inline constexpr char kMeetingSyncEnabledKey[] = "meetingSyncEnabled";

struct MeetingSyncFailure
{
    QString message;
    QDateTime at;
    friend bool operator==(const MeetingSyncFailure &, const MeetingSyncFailure &) = default;
};

// The state file: the hash of every delivered meeting (entries are never
// removed) and the last success and failure. Times are UTC without
// fractional seconds ("2025-03-04T15:06:07Z").
struct MeetingSyncState
{
    QHash<QString, QString> syncedHashes; // meeting id -> content hash
    std::optional<QDateTime> lastSuccessAt;
    std::optional<MeetingSyncFailure> lastError;

    // Throws wire::DecodeError: no "syncedHashes" object, a hash that is no
    // text, a "lastError" without "message" or "at", a time in another form.
    static MeetingSyncState fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const MeetingSyncState &, const MeetingSyncState &) = default;
};

// A meeting to send, with its content hash and a title to name it by.
struct PendingMeeting
{
    MeetingSyncPayload payload;
    QString hash;
    QString title;
};

// A meeting whose payload could not be encoded.
struct UnsendableMeeting
{
    QString id;
    QString title;
    QString reason;
};

struct PendingSync
{
    QList<PendingMeeting> pending; // in the order of the given meetings
    QList<UnsendableMeeting> unsendable;
};

// The meetings that are new or changed since their last delivery. Pure; runs
// on any thread.
PendingSync pendingSyncPayloads(const QList<recorder::OrvoMeeting> &meetings,
                                const QHash<QString, QString> &syncedHashes);
// Consecutive batches of `size`, the last one shorter; none when nothing is
// pending or the size is not positive.
QList<QList<PendingMeeting>> pendingSyncBatches(const QList<PendingMeeting> &pending, int size);

// What sends a batch and a decision. Completions run on the context's thread.
class MeetingSyncTransport
{
public:
    using BatchDone = std::function<void(const APIResult<MeetingSyncBatchResponse> &)>;
    using DecisionDone = std::function<void(const APIResult<void> &)>;

    virtual ~MeetingSyncTransport() = default;
    virtual void sendBatch(const MeetingSyncBatchRequest &request, QObject *context, BatchDone done) = 0;
    virtual void sendDecision(const MeetingDecisionRequest &request, QObject *context, DecisionDone done) = 0;
};

// Through NetworkClient with the session's bearer token. Once the session is
// gone every call fails with APIError::noTokenAvailable().
class MeetingSyncNetworkTransport : public MeetingSyncTransport
{
public:
    // baseURL: the configured backend unless given.
    explicit MeetingSyncNetworkTransport(AuthManager &session, QUrl baseURL = {});

    void sendBatch(const MeetingSyncBatchRequest &request, QObject *context, BatchDone done) override;
    void sendDecision(const MeetingDecisionRequest &request, QObject *context, DecisionDone done) override;

private:
    QPointer<AuthManager> m_session;
    QUrl m_baseURL;
};

class MeetingDecisionQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingChanged)
public:
    MeetingDecisionQueue(QString filePath, platform::UserDefaults &defaults, QObject *parent = nullptr);

    // Queued only while sync is on (a verdict made with sync off is never
    // sent); sent at once when a transport is set and nothing is in flight.
    void post(const MeetingDecisionRequest &request);
    void postCommitment(const QUuid &meetingId, const QString &task, recorder::OrvoCommitmentVerdict verdict);
    void postPerson(const QUuid &meetingId, const QString &speakerKey, const QString &typedName);

    void setTransport(std::shared_ptr<MeetingSyncTransport> transport);
    // Sends what is queued, unless a send is in flight or sync is off.
    void resume();

    const QList<MeetingDecisionRequest> &pending() const { return m_pending; }
    int pendingCount() const { return int(m_pending.size()); }
    bool isSending() const { return m_sending; }
    QString filePath() const { return m_filePath; }

    // A refusal that sending again cannot change: a 4xx other than 401
    // (the session), 408 (time-out) and 429 (rate limit).
    static bool isFinalRefusal(const APIError &error);

signals:
    void pendingChanged();
    // One decision left the queue: sent, or dropped after a final refusal.
    void decisionDone(const ph::intelligence::MeetingDecisionRequest &request, bool delivered);

private:
    void load();
    void save();
    void pump();
    bool enabled() const;

    QString m_filePath;
    platform::UserDefaults &m_defaults;
    std::shared_ptr<MeetingSyncTransport> m_transport;
    QList<MeetingDecisionRequest> m_pending;
    bool m_sending = false;
};

class MeetingSyncUploader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
    Q_PROPERTY(QDateTime lastSuccessAt READ lastSuccessAt NOTIFY lastSuccessAtChanged)
    Q_PROPERTY(QString lastError READ lastErrorMessage NOTIFY lastErrorChanged)
public:
    static constexpr int kBatchSize = 20;
    static constexpr std::chrono::seconds kInterval {300};

    struct Dependencies
    {
        // Holds "sync-state.json" and "pending-decisions.json"; by default
        // "Sync" under the application's data folder.
        std::optional<QString> stateDirectory;
        Clock *clock = nullptr; // Clock::shared() by default
        platform::UserDefaults *defaults = nullptr; // UserDefaults::standard() by default
        // The stored meetings; by default OrvoHistoryStore::shared()'s.
        std::function<QList<recorder::OrvoMeeting>()> meetings;
    };

    explicit MeetingSyncUploader(Dependencies dependencies, QObject *parent = nullptr);
    // Waits for a pending computation; its result is dropped.
    ~MeetingSyncUploader() override;

    // The application's uploader, made on first use with the defaults.
    static MeetingSyncUploader &shared();

    // Installs the transport (replacing an earlier one; a run in progress
    // keeps its own), (re)starts the 300 s timer and runs once.
    void start(std::shared_ptr<MeetingSyncTransport> transport);
    void start(AuthManager &session, QUrl baseURL = {});
    bool isStarted() const { return m_transport != nullptr; }

    // One run. `done(true)` when every meeting that could be sent was taken
    // (also when nothing was pending); false when sync is off, the uploader
    // is not started, a run is in progress, a batch failed or the backend
    // refused a meeting. Reads "meetingSyncEnabled" at its start.
    void syncNow(std::function<void(bool)> done = {});
    // Counts the pending meetings, whether or not sync is on.
    void refreshPendingCount();

    bool isSyncing() const { return m_running; }
    int pendingCount() const { return m_pendingCount; }
    QDateTime lastSuccessAt() const { return m_state.lastSuccessAt.value_or(QDateTime()); }
    std::optional<MeetingSyncFailure> lastError() const { return m_state.lastError; }
    QString lastErrorMessage() const { return m_state.lastError ? m_state.lastError->message : QString(); }
    const MeetingSyncState &state() const { return m_state; }
    QString stateFilePath() const { return m_statePath; }

    MeetingDecisionQueue &decisions() { return *m_decisions; }

signals:
    void isSyncingChanged();
    void pendingCountChanged();
    void lastSuccessAtChanged();
    void lastErrorChanged();
    void runFinished(bool ok);

private:
    struct Rejected
    {
        QString title;
        QString id;
        QString status; // empty: not in the reply
    };

    bool enabled() const;
    void computePending(std::function<void(const PendingSync &)> apply);
    void beginBatches(const PendingSync &pending);
    void sendNextBatch();
    void batchAnswered(const QList<PendingMeeting> &batch, const APIResult<MeetingSyncBatchResponse> &reply);
    QStringList runProblems() const;
    void setLastError(const std::optional<MeetingSyncFailure> &failure);
    void setLastSuccess(const QDateTime &at);
    void setPendingCount(int count);
    void finishRun(bool ok);
    void saveState();

    Clock &clock() const;

    Clock *m_clock; // none: Clock::shared() at each use (tests swap it)
    platform::UserDefaults &m_defaults;
    std::function<QList<recorder::OrvoMeeting>()> m_meetings;
    QString m_statePath;
    MeetingSyncState m_state;
    std::shared_ptr<MeetingSyncTransport> m_transport;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<MeetingDecisionQueue> m_decisions;
    QThreadPool m_worker;
    int m_pendingCount = 0;

    // The run in progress.
    bool m_running = false;
    std::shared_ptr<MeetingSyncTransport> m_runTransport;
    std::function<void(bool)> m_runDone;
    QList<QList<PendingMeeting>> m_batches;
    QList<UnsendableMeeting> m_newlyUnsendable;
    QList<Rejected> m_rejected;
    QSet<QString> m_reportedUnsendable; // reported once per process
};

// The meeting library's verdicts, through the application's uploader.
void postCommitmentDecision(const QUuid &meetingId, const QString &task, recorder::OrvoCommitmentVerdict verdict);
void postPersonDecision(const QUuid &meetingId, const QString &speakerKey, const QString &typedName);

} // namespace ph::intelligence
