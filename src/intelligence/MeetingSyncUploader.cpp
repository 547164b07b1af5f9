/*
 * Sends finished meetings to the backend in batches and the user's decisions one by one, and keeps
 * both kinds of progress in files so that they survive a restart. A run takes a snapshot of the
 * meetings, encodes and hashes them on a worker, and compares the hashes with those last accepted;
 * what differs is sent batch by batch, each answer starting the next. Hashes, errors and counts
 * are changed on the uploader's own thread, while the worker gets copies. A transport has to be
 * set through start before anything is sent, and one run at a time is allowed.
 */
#include "intelligence/MeetingSyncUploader.h"

#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/JsonRecord.h"
#include "core/NetworkClient.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace ph::intelligence {

namespace {

Q_LOGGING_CATEGORY(lcSync, "com.Tarnwick.Mirel.intelligence.MeetingSync", QtInfoMsg)

const QString kStateFileName = QStringLiteral("sync-state.json");
const QString kDecisionsFileName = QStringLiteral("pending-decisions.json");

// Times are written in UTC with whole seconds, the one form readStateTime accepts. A time of
// 10:15:30.250 is stored as 10:15:30Z, so the fraction is lost on reload.
QString stateTimeText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QDateTime readStateTime(const Json &value, const char *key)
{
    // The pattern is checked first because Qt::ISODate also reads other forms, such as offsets or
    // a missing zone. The date parser then refuses what has the right shape but is no real time,
    // such as month 13.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!value.is_string())
        wire::fail(key, "a time");
    const QString text = QString::fromStdString(value.get<std::string>());
    QDateTime time = form.match(text).hasMatch() ? QDateTime::fromString(text, Qt::ISODate) : QDateTime();
    if (!time.isValid())
        wire::fail(key, "a time without fractional seconds");
    return time.toUTC();
}

QString id8(const QString &id)
{
    return id.left(8);
}

std::optional<Json> readJson(const QString &path)
{
    // A file that cannot be opened gives none. The uploader's constructor tells a missing file
    // from an unreadable one by asking whether it exists.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ph::json::parse(file.readAll());
}

} // namespace

// MeetingSyncState

MeetingSyncState MeetingSyncState::fromJson(const Json &value)
{
    // The hashes are required, the last success and last error may be absent. One bad value
    // refuses the state as a whole, so a half-read set of hashes is not used.
    if (!value.is_object())
        throw wire::DecodeError("the sync state is not an object");
    MeetingSyncState state;
    const auto hashes = value.find("syncedHashes");
    if (hashes == value.end() || !hashes->is_object())
        wire::fail("syncedHashes", "an object");
    for (auto it = hashes->begin(); it != hashes->end(); ++it) {
        if (!it->is_string())
            wire::fail("syncedHashes", "texts");
        state.syncedHashes.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    }
    if (const auto success = value.find("lastSuccessAt"); success != value.end())
        state.lastSuccessAt = readStateTime(*success, "lastSuccessAt");
    if (const auto error = value.find("lastError"); error != value.end()) {
        if (!error->is_object())
            wire::fail("lastError", "an object");
        const auto message = error->find("message");
        const auto at = error->find("at");
        if (message == error->end() || !message->is_string())
            wire::fail("message", "a text");
        if (at == error->end())
            wire::fail("at", "a time");
        state.lastError
            = MeetingSyncFailure {QString::fromStdString(message->get<std::string>()), readStateTime(*at, "at")};
    }
    return state;
}

Json MeetingSyncState::toJson() const
{
    Json hashes = Json::object();
    for (auto it = syncedHashes.constBegin(); it != syncedHashes.constEnd(); ++it)
        hashes[it.key().toStdString()] = it.value().toStdString();
    Json object {{"syncedHashes", std::move(hashes)}};
    if (lastSuccessAt)
        object["lastSuccessAt"] = stateTimeText(*lastSuccessAt).toStdString();
    if (lastError) {
        object["lastError"]
            = Json {{"message", lastError->message.toStdString()}, {"at", stateTimeText(lastError->at).toStdString()}};
    }
    return object;
}

// Pending meetings

PendingSync pendingSyncPayloads(const QList<recorder::OrvoMeeting> &meetings,
                                const QHash<QString, QString> &syncedHashes)
{
    // Encoding and hashing dominate; meetings are independent, so slices of
    // them run on several threads and the results keep the given order.
    struct Examined
    {
        // At most one of the two is set. When both are empty, the meeting was already taken with
        // the same content and appears in neither result list.
        std::optional<PendingMeeting> pending;
        std::optional<UnsendableMeeting> unsendable;
    };
    // The vector has its full size before any thread starts, and each slice writes just the slots
    // of its own indexes. That is why no lock is needed and why the order of the meetings
    // survives.
    std::vector<Examined> examined(size_t(meetings.size()));
    const auto examine = [&meetings, &syncedHashes, &examined](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const recorder::OrvoMeeting &meeting = meetings.at(i);
            MeetingSyncPayload payload = MeetingSyncPayload::fromMeeting(meeting);
            const auto encoded = payload.encoded();
            if (!encoded) {
                examined[size_t(i)].unsendable
                    = UnsendableMeeting {payload.id, meeting.displayTitle(), encoded.error()};
                continue;
            }
            QString hash = MeetingSyncPayload::hashOf(encoded.value());
            const auto synced = syncedHashes.constFind(payload.id);
            // The hash covers the encoded payload, so a meeting edited after its upload gets a
            // different hash and counts as pending again.
            if (synced != syncedHashes.constEnd() && *synced == hash)
                continue;
            examined[size_t(i)].pending = PendingMeeting {std::move(payload), std::move(hash), meeting.displayTitle()};
        }
    };
    const qsizetype count = meetings.size();
    // hardware_concurrency may return 0 when the number is not known, so at least one worker is
    // assumed.
    const qsizetype workers = std::clamp<qsizetype>(qsizetype(std::thread::hardware_concurrency()), 1, 8);
    if (count < 2 * workers) {
        examine(0, count);
    } else {
        // Rounded up so that the slices cover every meeting. With 20 meetings and 8 workers the
        // share is 27 / 8 = 3: this thread takes 0 to 2, and six others start at 3, 6, 9, 12, 15
        // and 18, the last one holding two meetings.
        const qsizetype share = (count + workers - 1) / workers;
        std::vector<std::future<void>> running;
        for (qsizetype begin = share; begin < count; begin += share)
            running.push_back(std::async(std::launch::async, examine, begin, std::min(count, begin + share)));
        examine(0, std::min(count, share));
        // Waits for each slice and throws again here what a slice has thrown, before the results
        // are read.
        for (auto &worker : running)
            worker.get();
    }
    PendingSync result;
    for (Examined &one : examined) {
        if (one.pending)
            result.pending.append(std::move(*one.pending));
        else if (one.unsendable)
            result.unsendable.append(std::move(*one.unsendable));
    }
    return result;
}

QList<QList<PendingMeeting>> pendingSyncBatches(const QList<PendingMeeting> &pending, int size)
{
    QList<QList<PendingMeeting>> batches;
    // A size of 0 would keep the loop below at the same start for ever.
    if (size <= 0)
        return batches;
    // The last batch may be shorter: 45 meetings with a size of 20 give batches of 20, 20 and 5.
    for (qsizetype start = 0; start < pending.size(); start += size)
        batches.append(pending.mid(start, size));
    return batches;
}

// Network transport

MeetingSyncNetworkTransport::MeetingSyncNetworkTransport(AuthManager &session, QUrl baseURL)
    : m_session(&session)
    , m_baseURL(std::move(baseURL))
{ }

void MeetingSyncNetworkTransport::sendBatch(const MeetingSyncBatchRequest &request, QObject *context, BatchDone done)
{
    // Without a session the callback runs inside this call, not later. Callers must have their own
    // state in order before they send.
    if (!m_session)
        return done(APIError::noTokenAvailable());
    NetworkClient client(*m_session, m_baseURL);
    client.request<MeetingSyncBatchResponse>(meetingSyncEndpoint(request), context, std::move(done));
}

void MeetingSyncNetworkTransport::sendDecision(const MeetingDecisionRequest &request, QObject *context,
                                               DecisionDone done)
{
    if (!m_session)
        return done(APIError::noTokenAvailable());
    NetworkClient client(*m_session, m_baseURL);
    client.send(meetingDecisionEndpoint(request), context, std::move(done));
}

// Decisions

MeetingDecisionQueue::MeetingDecisionQueue(QString filePath, platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_defaults(defaults)
{
    load();
}

bool MeetingDecisionQueue::enabled() const
{
    return m_defaults.boolValue(QString::fromLatin1(kMeetingSyncEnabledKey));
}

void MeetingDecisionQueue::load()
{
    const auto parsed = readJson(m_filePath);
    if (!parsed)
        return;
    if (!parsed->is_array()) {
        qCWarning(lcSync, "the queued decisions could not be read; starting without them");
        return;
    }
    for (const Json &element : *parsed) {
        // Elements are read one at a time, so a bad one costs just itself and the rest keep their
        // order.
        try {
            m_pending.append(MeetingDecisionRequest::fromJson(element));
        } catch (const wire::DecodeError &) {
            qCWarning(lcSync, "left out a queued decision that did not read");
        }
    }
}

void MeetingDecisionQueue::save()
{
    // The whole queue is written anew on each change, in sending order.
    Json list = Json::array();
    for (const MeetingDecisionRequest &request : std::as_const(m_pending))
        list.push_back(request.toJson());
    if (!platform::Folders::writePrivateFile(m_filePath, QByteArray::fromStdString(list.dump())))
        qCWarning(lcSync, "the queued decisions could not be written");
}

void MeetingDecisionQueue::post(const MeetingDecisionRequest &request)
{
    // With sync off a decision is not queued at all, so switching sync on later does not send it.
    if (!enabled())
        return;
    m_pending.append(request);
    // Saved before the first attempt, so a decision outlives the application ending while it is
    // being sent.
    save();
    emit pendingChanged();
    pump();
}

void MeetingDecisionQueue::postCommitment(const QUuid &meetingId, const QString &task,
                                          recorder::OrvoCommitmentVerdict verdict)
{
    post(MeetingDecisionRequest::commitment(meetingId, task, verdict));
}

void MeetingDecisionQueue::postPerson(const QUuid &meetingId, const QString &speakerKey, const QString &typedName)
{
    post(MeetingDecisionRequest::person(meetingId, speakerKey, typedName));
}

void MeetingDecisionQueue::setTransport(std::shared_ptr<MeetingSyncTransport> transport)
{
    m_transport = std::move(transport);
}

void MeetingDecisionQueue::resume()
{
    pump();
}

bool MeetingDecisionQueue::isFinalRefusal(const APIError &error)
{
    const int status = error.statusCode();
    // A 4xx status means that the same request would be refused again, except 401, 408 and 429,
    // which can pass after a new sign-in, a timeout or a wait. So 404 drops the decision, while
    // 429, 503 or a lost connection keeps it.
    return error.kind() == APIError::Kind::HttpError && status >= 400 && status < 500 && status != 401 && status != 408
        && status != 429;
}

void MeetingDecisionQueue::pump()
{
    if (m_sending || m_pending.isEmpty() || !m_transport || !enabled())
        return;
    // Set before the send because the answer may come inside the call. It keeps one decision in
    // flight, which preserves the order in which they were made.
    m_sending = true;
    const MeetingDecisionRequest request = m_pending.first();
    m_transport->sendDecision(request, this, [this, request](const APIResult<void> &result) {
        m_sending = false;
        // The answer belongs to the request that was sent. If that is no longer at the front,
        // nothing may be removed on its account, and the queue is looked at afresh.
        if (m_pending.isEmpty() || !(m_pending.first() == request))
            return pump();
        if (!result && !isFinalRefusal(result.error())) {
            qCInfo(lcSync, "a decision was not sent (%s); %lld wait for the next upload run",
                   qPrintable(result.error().description()), qlonglong(m_pending.size()));
            // The decision stays at the front and holds back those behind it. There is no retry
            // from here; the next post or upload run calls pump again.
            return;
        }
        if (!result)
            qCWarning(lcSync, "the backend refused a decision with status %d; it is dropped",
                      result.error().statusCode());
        // Sent and finally refused decisions both leave the queue, and the file is updated before
        // listeners hear of it. An application that ends before this save sends the decision again
        // after the restart.
        m_pending.removeFirst();
        save();
        emit pendingChanged();
        emit decisionDone(request, bool(result));
        pump();
    });
}

// Uploader

MeetingSyncUploader::MeetingSyncUploader(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_clock(dependencies.clock)
    , m_defaults(dependencies.defaults ? *dependencies.defaults : platform::UserDefaults::standard())
    , m_meetings(std::move(dependencies.meetings))
{
    if (!m_meetings)
        m_meetings = [] {
            return recorder::OrvoHistoryStore::shared().meetings();
        };
    const QString directory
        = dependencies.stateDirectory.value_or(QDir(platform::Folders::appData()).filePath(QStringLiteral("Sync")));
    m_statePath = QDir(directory).filePath(kStateFileName);
    if (const auto parsed = readJson(m_statePath)) {
        try {
            // When reading throws, m_state keeps its empty default, and with no known hashes the
            // next run sends all meetings that can be encoded.
            m_state = MeetingSyncState::fromJson(*parsed);
        } catch (const wire::DecodeError &) {
            qCWarning(lcSync, "the sync state did not read; every stored meeting counts as pending");
        }
    } else if (QFile::exists(m_statePath)) {
        qCWarning(lcSync, "the sync state is not JSON; every stored meeting counts as pending");
    }
    m_decisions = std::make_unique<MeetingDecisionQueue>(QDir(directory).filePath(kDecisionsFileName), m_defaults);
    // With one thread, the pending computations finish in the order they were asked for.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

MeetingSyncUploader::~MeetingSyncUploader()
{
    // A job still running posts its result to this object, so it has to end before the object
    // does.
    m_worker.waitForDone();
}

MeetingSyncUploader &MeetingSyncUploader::shared()
{
    static MeetingSyncUploader uploader {Dependencies()};
    return uploader;
}

Clock &MeetingSyncUploader::clock() const
{
    return m_clock ? *m_clock : Clock::shared();
}

bool MeetingSyncUploader::enabled() const
{
    return m_defaults.boolValue(QString::fromLatin1(kMeetingSyncEnabledKey));
}

void MeetingSyncUploader::start(AuthManager &session, QUrl baseURL)
{
    start(std::make_shared<MeetingSyncNetworkTransport>(session, std::move(baseURL)));
}

void MeetingSyncUploader::start(std::shared_ptr<MeetingSyncTransport> transport)
{
    m_transport = std::move(transport);
    // The queue needs the transport before syncNow below, which first resumes the waiting
    // decisions.
    m_decisions->setTransport(m_transport);
    // The run counts the pending meetings (or, with sync off, sets 0).
    m_timer = clock().createTimer();
    connect(m_timer.get(), &Timer::timeout, this, [this] { syncNow(); });
    m_timer->start(kInterval);
    syncNow();
}

void MeetingSyncUploader::computePending(std::function<void(const PendingSync &)> apply)
{
    // Meetings and hashes are copied on this thread, so the worker does not read m_state while an
    // answer changes it.
    const QList<recorder::OrvoMeeting> meetings = m_meetings();
    const QHash<QString, QString> synced = m_state.syncedHashes;
    m_worker.start([this, meetings, synced, apply = std::move(apply)]() mutable {
        QList<recorder::OrvoMeeting> sorted = meetings;
        // Oldest meetings go first, and those with the same start keep the order in which they
        // were given.
        std::stable_sort(
            sorted.begin(), sorted.end(),
            [](const recorder::OrvoMeeting &a, const recorder::OrvoMeeting &b) { return a.startedAt < b.startedAt; });
        PendingSync result = pendingSyncPayloads(sorted, synced);
        // The queued call brings the result back to this object's thread, where apply may change
        // members without a lock.
        QMetaObject::invokeMethod(
            this, [result = std::move(result), apply = std::move(apply)] { apply(result); }, Qt::QueuedConnection);
    });
}

void MeetingSyncUploader::refreshPendingCount()
{
    computePending([this](const PendingSync &result) { setPendingCount(int(result.pending.size())); });
}

void MeetingSyncUploader::syncNow(std::function<void(bool)> done)
{
    const auto refuse = [this, &done] {
        if (done)
            done(false);
        emit runFinished(false);
    };
    if (!enabled()) {
        setPendingCount(0);
        return refuse();
    }
    if (!m_transport || m_running)
        return refuse();
    m_running = true;
    emit isSyncingChanged();
    // The run holds on to the transport it began with, so a later start does not change it between
    // two batches.
    m_runTransport = m_transport;
    m_runDone = std::move(done);
    m_rejected.clear();
    m_newlyUnsendable.clear();
    // Verdicts that could not be sent before go first.
    m_decisions->resume();
    computePending([this](const PendingSync &result) { beginBatches(result); });
}

void MeetingSyncUploader::beginBatches(const PendingSync &pending)
{
    for (const UnsendableMeeting &meeting : pending.unsendable) {
        // An unsendable meeting turns up again in each run. It is reported once in this object's
        // lifetime, so that it does not renew the last error every time.
        if (m_reportedUnsendable.contains(meeting.id))
            continue;
        m_reportedUnsendable.insert(meeting.id);
        m_newlyUnsendable.append(meeting);
        qCWarning(lcSync, "meeting %s left out of the upload: %s", qPrintable(id8(meeting.id)),
                  qPrintable(meeting.reason));
    }
    m_batches = pendingSyncBatches(pending.pending, kBatchSize);
    setPendingCount(int(pending.pending.size()));
    // Nothing to send counts as a successful run, even when meetings were left out as unsendable;
    // those show up in the last error instead.
    if (m_batches.isEmpty()) {
        if (!m_newlyUnsendable.isEmpty()) {
            setLastError(MeetingSyncFailure {runProblems().join(u' '), clock().now()});
            saveState();
        }
        return finishRun(true);
    }
    sendNextBatch();
}

void MeetingSyncUploader::sendNextBatch()
{
    // The list must not be empty here; both callers check that first.
    const QList<PendingMeeting> batch = m_batches.takeFirst();
    MeetingSyncBatchRequest request;
    request.meetings.reserve(batch.size());
    for (const PendingMeeting &meeting : batch)
        request.meetings.append(meeting.payload);
    // The batch travels with the callback, so the hash recorded later is that of the content sent.
    // A meeting edited meanwhile has another hash and is sent in the next run.
    m_runTransport->sendBatch(request, this, [this, batch](const APIResult<MeetingSyncBatchResponse> &reply) {
        batchAnswered(batch, reply);
    });
}

void MeetingSyncUploader::batchAnswered(const QList<PendingMeeting> &batch,
                                        const APIResult<MeetingSyncBatchResponse> &reply)
{
    const QDateTime now = clock().now();
    // No usable reply ends the run and leaves the remaining batches for the next one. What earlier
    // batches delivered is already saved and is not sent again.
    if (!reply) {
        qCInfo(lcSync, "a batch of %lld meetings was not sent: %s", qlonglong(batch.size()),
               qPrintable(reply.error().description()));
        QStringList problems = runProblems();
        problems.prepend(reply.error().description());
        setLastError(MeetingSyncFailure {problems.join(u' '), now});
        saveState();
        return finishRun(false);
    }
    const QHash<QString, MeetingSyncResult> results = reply.value().byId();
    int delivered = 0;
    for (const PendingMeeting &meeting : batch) {
        // The reply is searched by the id in upper case, while the hash is stored under the
        // payload's own spelling, the one pendingSyncPayloads looks up. A meeting absent from the
        // reply is treated like a refused one and stays pending.
        const auto result = results.constFind(meeting.payload.id.toUpper());
        if (result != results.constEnd() && result->accepted()) {
            m_state.syncedHashes.insert(meeting.payload.id, meeting.hash);
            ++delivered;
        } else {
            m_rejected.append(
                {meeting.title, meeting.payload.id, result != results.constEnd() ? result->status : QString()});
        }
    }
    qCInfo(lcSync, "batch of %lld meetings: %d taken, %lld refused or missing", qlonglong(batch.size()), delivered,
           qlonglong(batch.size() - delivered));
    if (delivered > 0)
        setLastSuccess(now);
    // Problems gather over the whole run, so a later batch without any does not clear the error an
    // earlier one has left.
    const QStringList problems = runProblems();
    if (!problems.isEmpty())
        setLastError(MeetingSyncFailure {problems.join(u' '), now});
    else if (delivered > 0)
        setLastError(std::nullopt);
    saveState();
    // With 45 pending and 18 of 20 taken, the count becomes 27. The lower bound is needed because
    // refreshPendingCount may have set a smaller number while the batch was under way.
    setPendingCount(std::max(0, m_pendingCount - delivered));
    if (!m_batches.isEmpty())
        return sendNextBatch();
    finishRun(m_rejected.isEmpty());
}

QStringList MeetingSyncUploader::runProblems() const
{
    QStringList problems;
    if (!m_rejected.isEmpty()) {
        QStringList named;
        for (const Rejected &rejected : m_rejected) {
            named << QStringLiteral("%1 [%2] (%3)")
                         .arg(rejected.title, id8(rejected.id),
                              rejected.status.isEmpty() ? QStringLiteral("no result") : rejected.status);
        }
        problems << QStringLiteral("The server did not take %1 %2, which will be sent again: %3.")
                        .arg(m_rejected.size())
                        .arg(m_rejected.size() == 1 ? QStringLiteral("meeting") : QStringLiteral("meetings"),
                             named.join(QStringLiteral(", ")));
    }
    for (const UnsendableMeeting &meeting : m_newlyUnsendable) {
        problems << QStringLiteral("%1 [%2] could not be prepared for upload and was left out (%3).")
                        .arg(meeting.title, id8(meeting.id), meeting.reason);
    }
    return problems;
}

void MeetingSyncUploader::setLastError(const std::optional<MeetingSyncFailure> &failure)
{
    // The time is part of the comparison, so the same message at a later time still counts as a
    // change and is announced.
    if (m_state.lastError == failure)
        return;
    m_state.lastError = failure;
    emit lastErrorChanged();
}

void MeetingSyncUploader::setLastSuccess(const QDateTime &at)
{
    m_state.lastSuccessAt = at;
    emit lastSuccessAtChanged();
}

void MeetingSyncUploader::setPendingCount(int count)
{
    if (m_pendingCount == count)
        return;
    m_pendingCount = count;
    emit pendingCountChanged();
}

void MeetingSyncUploader::finishRun(bool ok)
{
    m_batches.clear();
    m_runTransport.reset();
    m_running = false;
    emit isSyncingChanged();
    // The run is fully closed before the callback, which may therefore call syncNow again. The
    // callback is taken out of the member first, so the one stored by such a new run is not lost.
    if (auto done = std::exchange(m_runDone, {}))
        done(ok);
    emit runFinished(ok);
}

void MeetingSyncUploader::saveState()
{
    if (!platform::Folders::writePrivateFile(m_statePath, QByteArray::fromStdString(m_state.toJson().dump())))
        qCWarning(lcSync, "the sync state could not be written; it is kept in memory");
}

void postCommitmentDecision(const QUuid &meetingId, const QString &task, recorder::OrvoCommitmentVerdict verdict)
{
    // The first use creates the shared uploader and loads its files. Before start has given it a
    // transport, the decision is just stored in the queue, provided sync is on.
    MeetingSyncUploader::shared().decisions().postCommitment(meetingId, task, verdict);
}

void postPersonDecision(const QUuid &meetingId, const QString &speakerKey, const QString &typedName)
{
    MeetingSyncUploader::shared().decisions().postPerson(meetingId, speakerKey, typedName);
}

} // namespace ph::intelligence

#include "moc_MeetingSyncUploader.cpp"
