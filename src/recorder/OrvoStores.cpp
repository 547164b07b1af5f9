/*
 * Keeps commitment threads, verdicts on commitments and word corrections in memory and mirrors
 * them to JSON files. Each constructor loads what it can read and marks a file with unreadable
 * content, so that the next save moves that file away before writing. Changes go to memory first
 * and the file is then rewritten whole; setState, record, add and remove put memory back when the
 * write fails. The free functions replay stored verdict strings into a state. The dictionary can
 * also write on a worker thread, where numbered writes decide whose result counts.
 */
#include "recorder/OrvoStores.h"

#include "core/Clock.h"
#include "platform/Folders.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/StoreFiles.h"
#include "recorder/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace ph::recorder {

namespace {
Q_LOGGING_CATEGORY(lcStores, "com.Tarnwick.Mirel.recorder.OrvoStores", QtInfoMsg)

QByteArray pretty(const Json &json)
{
    // Indents by two spaces, for the threads and the dictionary; decision files are written
    // compact by their own save.
    return QByteArray::fromStdString(json.dump(2));
}

} // namespace

// These strings are what the decision files store. verdictsFromRawValues compares against them, so
// a changed spelling would make verdicts already on disk be skipped.
QString verdictText(OrvoCommitmentVerdict verdict)
{
    switch (verdict) {
    case OrvoCommitmentVerdict::Accept: return QStringLiteral("accept");
    case OrvoCommitmentVerdict::Dismiss: return QStringLiteral("dismiss");
    case OrvoCommitmentVerdict::Complete: return QStringLiteral("complete");
    case OrvoCommitmentVerdict::Undo: break;
    }
    return QStringLiteral("undo");
}

QString commitmentStateText(OrvoCommitmentState state)
{
    switch (state) {
    case OrvoCommitmentState::Candidate: return QStringLiteral("candidate");
    case OrvoCommitmentState::Open: return QStringLiteral("open");
    case OrvoCommitmentState::Handled: break;
    }
    return QStringLiteral("handled");
}

// The match is case-sensitive: "accept" counts, "Accept" does not. A new verdict must also join
// the inner list here, or its stored text would never be read back.
QList<OrvoCommitmentVerdict> verdictsFromRawValues(const QStringList &values)
{
    QList<OrvoCommitmentVerdict> verdicts;
    for (const QString &value : values) {
        for (const auto verdict : {OrvoCommitmentVerdict::Accept, OrvoCommitmentVerdict::Dismiss,
                                   OrvoCommitmentVerdict::Complete, OrvoCommitmentVerdict::Undo}) {
            if (value == verdictText(verdict))
                verdicts.append(verdict);
        }
    }
    return verdicts;
}

// Replays the verdicts on a stack. Accept, complete, undo leaves [accept], so the state is Open; a
// second undo empties the stack and gives Candidate. An undo with nothing standing is ignored.
// Dismiss and complete on top both mean Handled.
OrvoCommitmentState commitmentStateFromVerdicts(const QList<OrvoCommitmentVerdict> &verdicts)
{
    QList<OrvoCommitmentVerdict> stack;
    for (const OrvoCommitmentVerdict verdict : verdicts) {
        if (verdict != OrvoCommitmentVerdict::Undo)
            stack.append(verdict);
        else if (!stack.isEmpty())
            stack.removeLast();
    }
    if (stack.isEmpty())
        return OrvoCommitmentState::Candidate;
    return stack.last() == OrvoCommitmentVerdict::Accept ? OrvoCommitmentState::Open : OrvoCommitmentState::Handled;
}

// Lets one commitment be found again when only its case or spacing differs: "Send   the Deck." and
// "send the deck." share a key, while "send the deck" without the full stop is another one.
QString commitmentKey(const QString &text)
{
    return splitOnWhitespace(text).join(u' ').toLower();
}

// ---- threads

OrvoThreadStore::OrvoThreadStore(const std::optional<QString> &directory, QObject *parent)
    : QObject(parent)
{
    const QString dir = directory.value_or(storeDirectory(QStringLiteral("Memory")));
    platform::Folders::ensurePrivateDirectory(dir);
    m_filePath = QDir(dir).filePath(QStringLiteral("threads.json"));
    const StoreFileRead read = readJsonFile(m_filePath);
    // Valid JSON that is not a list counts as unreadable too. The store then starts empty, and the
    // mark keeps the first save from replacing the old content before it has been moved away.
    if (read.status == StoreFileRead::Status::Unreadable
        || (read.status == StoreFileRead::Status::Parsed && !read.json.is_array())) {
        qCWarning(lcStores) << "threads file does not parse; it is set aside at the next save";
        m_setAsideBeforeSave = true;
        return;
    }
    if (read.status == StoreFileRead::Status::Missing)
        return;
    for (OrvoThread &thread : readEachWith(read.json, m_droppedAtLoad, &OrvoThread::fromJson))
        m_threads.insert(thread.id, std::move(thread)); // of two with one id, the later stays
    // The threads that did decode are in use, but the next save would write only those. Setting
    // the file aside first keeps the left-out records in the old copy.
    if (m_droppedAtLoad > 0) {
        qCWarning(lcStores) << "left out" << m_droppedAtLoad << "unreadable threads";
        m_setAsideBeforeSave = true;
    }
}

// Built at the first call, which is also when the file is read; later calls return the same store.
OrvoThreadStore &OrvoThreadStore::shared()
{
    static OrvoThreadStore store;
    return store;
}

// Unlike loading, the first of two threads with one id wins here, because the second finds the id
// taken. The signal goes out once per added thread, before the single save at the end.
void OrvoThreadStore::merge(const QList<OrvoThread> &threads)
{
    for (const OrvoThread &thread : threads) {
        if (m_threads.contains(thread.id))
            continue;
        m_threads.insert(thread.id, thread);
        emit threadsChanged();
    }
    save();
}

bool OrvoThreadStore::setState(const QString &id, OrvoThread::State state)
{
    const auto found = m_threads.find(id);
    if (found == m_threads.end())
        return true;
    // A full copy, because both the state and the time change below and a failed save has to
    // restore the two together.
    const OrvoThread before = *found;
    found->state = state;
    found->updatedAt = Clock::shared().now();
    if (!save()) {
        m_threads.insert(id, before);
        qCWarning(lcStores) << "a thread's new state could not be saved; it keeps its earlier one";
        return false;
    }
    emit threadsChanged();
    return true;
}

QList<OrvoThread> OrvoThreadStore::openThreads(const QString &companyKey) const
{
    QList<OrvoThread> open;
    for (const OrvoThread &thread : m_threads) {
        if (thread.companyKey == companyKey && thread.state == OrvoThread::State::Open)
            open.append(thread);
    }
    // The hash yields its threads in no fixed order, so the list has to be sorted before it is
    // returned.
    sortThreadsNewestFirst(open);
    return open;
}

bool OrvoThreadStore::save()
{
    // A stable order keeps the file's diffs small.
    QList<OrvoThread> ordered = m_threads.values();
    std::sort(ordered.begin(), ordered.end(), [](const OrvoThread &a, const OrvoThread &b) { return a.id < b.id; });
    Json array = Json::array();
    for (const OrvoThread &thread : ordered)
        array.push_back(thread.toJson());
    if (m_setAsideBeforeSave && QFile::exists(m_filePath) && setAsideUnreadable(m_filePath).isEmpty())
        return false; // never write over what could not be read
    // Cleared only once the old file is moved or no longer exists; if moving it fails, the mark
    // stays and the next save tries again. Should the write below fail, the next save can go
    // straight to writing.
    m_setAsideBeforeSave = false;
    return writeStoreFile(m_filePath, pretty(array));
}

// ---- decisions

OrvoDecisionStore::OrvoDecisionStore(const std::optional<QString> &directory, QObject *parent)
    : QObject(parent)
    , m_dir(directory.value_or(storeDirectory(QStringLiteral("Decisions"))))
{
    platform::Folders::ensurePrivateDirectory(m_dir);
    const QFileInfoList entries = QDir(m_dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // This also passes over files that were set aside: their names end in ".unreadable-" and a
        // time, so their suffix is not "json".
        if (entry.suffix() != u"json")
            continue;
        // The name without ".json" has to be a UUID, since it is the only place that tells which
        // meeting the verdicts belong to.
        const QUuid id = QUuid::fromString(entry.completeBaseName());
        if (id.isNull())
            continue;
        const StoreFileRead read = readJsonFile(entry.filePath());
        if (read.status == StoreFileRead::Status::Missing)
            continue;
        if (read.status == StoreFileRead::Status::Unreadable || !read.json.is_object()) {
            qCWarning(lcStores) << "decision file does not parse:" << entry.fileName();
            // Remembers the path as found on disk rather than one built by filePath, as the file
            // name may spell the same UUID differently.
            m_setAsideBeforeSave.insert(id, entry.filePath());
            continue;
        }
        Decisions decisions;
        qint64 dropped = 0;
        for (auto it = read.json.begin(); it != read.json.end(); ++it) {
            // Caught per entry, so that one bad list of verdicts costs only its own commitment and
            // not the whole meeting.
            try {
                decisions.insert(QString::fromStdString(it.key()), wire::read<QStringList>(it.value(), "verdicts"));
            } catch (const wire::DecodeError &) {
                ++dropped;
            }
        }
        if (dropped > 0) {
            qCWarning(lcStores) << "left out" << dropped << "unreadable entries of" << entry.fileName();
            m_droppedAtLoad += dropped;
            m_setAsideBeforeSave.insert(id, entry.filePath());
        } else {
            // Two file names can give one id, for example with and without braces. The files come
            // in name order, and a later one that reads fully replaces both the verdicts and the
            // mark of the earlier.
            m_setAsideBeforeSave.remove(id);
        }
        m_byMeeting.insert(id, decisions);
    }
}

OrvoDecisionStore &OrvoDecisionStore::shared()
{
    static OrvoDecisionStore store;
    return store;
}

QString OrvoDecisionStore::filePath(const QUuid &meetingId) const
{
    return QDir(m_dir).filePath(uuidText(meetingId) + QStringLiteral(".json"));
}

QList<OrvoCommitmentVerdict> OrvoDecisionStore::verdicts(const QUuid &meetingId, const QString &commitment) const
{
    // Looks up with value() rather than operator[], so asking about an unknown meeting or
    // commitment gives an empty list and creates no entry.
    return verdictsFromRawValues(m_byMeeting.value(meetingId).value(commitmentKey(commitment)));
}

// Works on the raw strings, not on parsed verdicts, so a stored string this code does not know is
// skipped for the state but survives the rewrite. An undo is appended like the others; nothing is
// erased from the list.
std::optional<OrvoCommitmentState> OrvoDecisionStore::record(const QUuid &meetingId, const QString &commitment,
                                                             OrvoCommitmentVerdict verdict)
{
    // Has to be asked before the next line, where operator[] creates the meeting if it is new. The
    // rollback needs the answer to know whether to remove it again.
    const bool hadMeeting = m_byMeeting.contains(meetingId);
    Decisions &decisions = m_byMeeting[meetingId];
    const QString key = commitmentKey(commitment);
    // This reference and the one to the meeting stay valid across save, which only reads
    // m_byMeeting.
    QStringList &list = decisions[key];
    list.append(verdictText(verdict));
    const OrvoCommitmentState state = commitmentStateFromVerdicts(verdictsFromRawValues(list));
    if (!save(meetingId)) {
        // Keep what the file holds: a verdict that is not written would be
        // gone after a restart.
        list.removeLast();
        if (list.isEmpty())
            decisions.remove(key);
        if (!hadMeeting && decisions.isEmpty())
            m_byMeeting.remove(meetingId);
        qCWarning(lcStores) << "decision file could not be written; the verdict was not kept";
        return std::nullopt;
    }
    emit decisionsChanged();
    return state;
}

// The signal is sent only if verdicts were held in memory; the file is removed in either case.
void OrvoDecisionStore::removeMeeting(const QUuid &meetingId)
{
    QFile::remove(filePath(meetingId));
    if (m_byMeeting.remove(meetingId) > 0)
        emit decisionsChanged();
}

// Call it once per history store: a second call adds a second connection, and removeMeeting would
// then run twice for one deletion.
void OrvoDecisionStore::followDeletions(OrvoHistoryStore &history)
{
    connect(&history, &OrvoHistoryStore::removed, this, &OrvoDecisionStore::removeMeeting);
}

bool OrvoDecisionStore::save(const QUuid &meetingId)
{
    const auto found = m_byMeeting.constFind(meetingId);
    if (found == m_byMeeting.constEnd())
        return true;
    Json object = Json::object();
    for (auto it = found->begin(); it != found->end(); ++it)
        object[it.key().toStdString()] = wire::write(it.value());
    // take() removes the mark and gives an empty path for a meeting without one. The mark goes
    // back if the file cannot be moved, so that the next save tries again instead of overwriting
    // it.
    if (const QString unreadable = m_setAsideBeforeSave.take(meetingId);
        !unreadable.isEmpty() && QFile::exists(unreadable) && setAsideUnreadable(unreadable).isEmpty()) {
        m_setAsideBeforeSave.insert(meetingId, unreadable);
        return false;
    }
    return writeStoreFile(filePath(meetingId), QByteArray::fromStdString(object.dump()));
}

// ---- dictionary

OrvoDictionaryStore::OrvoDictionaryStore(const std::optional<QString> &root, QObject *parent)
    : QObject(parent)
{
    const QString dir = root.value_or(platform::Folders::appData());
    platform::Folders::ensurePrivateDirectory(dir);
    m_filePath = QDir(dir).filePath(QStringLiteral("Dictionary.json"));
    const StoreFileRead read = readJsonFile(m_filePath);
    if (read.status == StoreFileRead::Status::Unreadable
        || (read.status == StoreFileRead::Status::Parsed && !read.json.is_array())) {
        qCWarning(lcStores) << "dictionary file does not parse; it is set aside at the next save";
        m_setAsideBeforeSave = true;
        return;
    }
    if (read.status == StoreFileRead::Status::Missing)
        return;
    m_entries = readEachWith(read.json, m_droppedAtLoad, &OrvoVocabulary::Entry::fromJson);
    // The state a failed background write falls back to. With no file yet it stays empty, which
    // matches the disk as well.
    m_onDisk = m_entries;
    if (m_droppedAtLoad > 0) {
        qCWarning(lcStores) << "left out" << m_droppedAtLoad << "unreadable corrections";
        m_setAsideBeforeSave = true;
    }
}

OrvoDictionaryStore &OrvoDictionaryStore::shared()
{
    static OrvoDictionaryStore store;
    return store;
}

// Changes memory and tells listeners, but leaves m_onDisk alone. Until save() succeeds, a failed
// background write can still put the list back to the older entries.
void OrvoDictionaryStore::setEntries(const QList<OrvoVocabulary::Entry> &entries)
{
    m_entries = entries;
    emit entriesChanged();
}

bool OrvoDictionaryStore::add(const QString &from, const QString &to, bool caseInsensitive)
{
    OrvoVocabulary::Entry entry;
    entry.from = from.trimmed();
    entry.to = to.trimmed();
    entry.caseInsensitive = caseInsensitive;
    if (entry.from.isEmpty() || entry.to.isEmpty())
        return false;
    // A failed write leaves the store as it was: the caller tells the user the
    // correction was not saved, so later transcripts must not apply it.
    const QList<OrvoVocabulary::Entry> before = m_entries;
    // The id is not compared, so a repeated correction is replaced by the new entry rather than
    // moved with its old id. Entries with the same `from` but another `to` both stay.
    m_entries.removeIf([&entry](const OrvoVocabulary::Entry &existing) {
        return existing.from == entry.from && existing.to == entry.to
            && existing.caseInsensitive == entry.caseInsensitive;
    });
    m_entries.prepend(entry);
    if (!save()) {
        m_entries = before;
        return false;
    }
    emit entriesChanged();
    return true;
}

QByteArray OrvoDictionaryStore::fileBytes() const
{
    Json array = Json::array();
    for (const OrvoVocabulary::Entry &entry : std::as_const(m_entries))
        array.push_back(entry.toJson());
    return pretty(array);
}

bool OrvoDictionaryStore::save()
{
    // A write begun in the background must not land after this one.
    waitForWrites();
    if (m_setAsideBeforeSave && QFile::exists(m_filePath) && setAsideUnreadable(m_filePath).isEmpty())
        return false;
    m_setAsideBeforeSave = false;
    if (!writeStoreFile(m_filePath, fileBytes()))
        return false;
    m_onDisk = m_entries;
    // Takes a number like a background write does. If writes 1 and 2 have finished but their
    // results are still queued, this save becomes 3: their late results can then neither replace
    // m_onDisk nor roll the list back.
    m_onDiskTicket = ++m_writesBegun;
    return true;
}

bool OrvoDictionaryStore::addInBackground(const QString &from, const QString &to, bool caseInsensitive,
                                          std::function<void(bool)> done)
{
    OrvoVocabulary::Entry entry;
    entry.from = from.trimmed();
    entry.to = to.trimmed();
    entry.caseInsensitive = caseInsensitive;
    if (entry.from.isEmpty() || entry.to.isEmpty())
        return false;
    // On this path `done` runs before the function returns, and the return value is true even if
    // the write failed: it says only that the texts were not blank, while `done` carries the
    // outcome.
    if (m_setAsideBeforeSave) {
        // The unreadable file is set aside first: the rare slow way.
        const bool ok = add(from, to, caseInsensitive);
        if (done)
            done(ok);
        return true;
    }
    m_entries.removeIf([&entry](const OrvoVocabulary::Entry &existing) {
        return existing.from == entry.from && existing.to == entry.to
            && existing.caseInsensitive == entry.caseInsensitive;
    });
    m_entries.prepend(entry);
    emit entriesChanged();
    if (!m_writer) {
        m_writer = std::make_unique<QThreadPool>();
        m_writer->setMaxThreadCount(1);
        // No idle thread is kept between corrections.
        m_writer->setExpiryTimeout(0);
    }
    const quint64 ticket = ++m_writesBegun;
    // The list and its bytes are captured on the calling thread, so the worker never reads
    // m_entries while it may be changing.
    const QList<OrvoVocabulary::Entry> entries = m_entries;
    m_writer->start([this, path = m_filePath, bytes = fileBytes(), ticket, entries, done = std::move(done)] {
        const bool ok = writeStoreFile(path, bytes);
        // The store outlives its writer (its destructor waits for it); a
        // store gone by the time this arrives drops it.
        QMetaObject::invokeMethod(
            this,
            [this, ticket, entries, ok, done] {
                written(ticket, entries, ok);
                if (done)
                    done(ok);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Runs on the store's thread. Say the disk holds A, write 1 adds B and write 2 adds C. If 1
// succeeds and 2 fails, the list returns to B, A; if both fail, it returns to A alone, and only
// when the second result arrives.
void OrvoDictionaryStore::written(quint64 ticket, const QList<OrvoVocabulary::Entry> &entries, bool ok)
{
    // Results older than the last known write are ignored, as happens when save() ran before a
    // queued result was delivered.
    if (ok && ticket > m_onDiskTicket) {
        m_onDisk = entries;
        m_onDiskTicket = ticket;
    }
    // Only the latest write settles what shows: an earlier failure is
    // mended by a later write that holds the same change.
    if (ok || ticket != m_writesBegun || m_entries == m_onDisk)
        return;
    qCWarning(lcStores) << "dictionary file could not be written; the list shows what it holds";
    m_entries = m_onDisk;
    emit entriesChanged();
}

// Waits for the writing only. The queued calls to written() and `done` still come later, when the
// store's thread returns to its event loop.
void OrvoDictionaryStore::waitForWrites()
{
    if (m_writer)
        m_writer->waitForDone();
}

bool OrvoDictionaryStore::remove(const QUuid &entryId)
{
    const QList<OrvoVocabulary::Entry> before = m_entries;
    m_entries.removeIf([&entryId](const OrvoVocabulary::Entry &entry) { return entry.id == entryId; });
    // An unknown id removes nothing and counts as success, without a write or a signal.
    if (m_entries.size() == before.size())
        return true;
    if (!save()) {
        m_entries = before;
        qCWarning(lcStores) << "dictionary file could not be written; the correction stays";
        return false;
    }
    emit entriesChanged();
    return true;
}

// A term appears once per entry, so two corrections to the same word list it twice.
QStringList OrvoDictionaryStore::correctedTerms() const
{
    QStringList terms;
    for (const OrvoVocabulary::Entry &entry : m_entries)
        terms.append(entry.to);
    return terms;
}

} // namespace ph::recorder

#include "moc_OrvoStores.cpp"
