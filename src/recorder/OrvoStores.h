#pragma once

// The recorder's small stores: commitment threads ("Memory/threads.json"),
// the user's verdicts on commitments ("Decisions/<UUID>.json") and the word
// corrections ("Dictionary.json"). Each reads its files once and rewrites
// them after every change. A record that does not decode is left out (and
// counted); a file that does not parse at all is set aside as
// "<name>.unreadable-<UTC time>" before the first save replaces it.
// Main thread only.

#include "recorder/OrvoThread.h"
#include "recorder/OrvoVocabulary.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace ph::recorder {

class OrvoHistoryStore;

// A verdict of the user on a commitment, and the state the verdicts give.
enum class OrvoCommitmentVerdict { Accept, Dismiss, Complete, Undo };
enum class OrvoCommitmentState { Candidate, Open, Handled };

QString verdictText(OrvoCommitmentVerdict verdict);
QString commitmentStateText(OrvoCommitmentState state);
// The strings that name a verdict exactly, in order; others are skipped.
QList<OrvoCommitmentVerdict> verdictsFromRawValues(const QStringList &values);
// "undo" takes back the latest standing verdict; the top one decides.
OrvoCommitmentState commitmentStateFromVerdicts(const QList<OrvoCommitmentVerdict> &verdicts);
// Lower-cased, white space collapsed; punctuation kept.
QString commitmentKey(const QString &text);

class OrvoThreadStore : public QObject
{
    Q_OBJECT
public:
    // Without a folder: storeDirectory("Memory"); the file is "threads.json" in it.
    explicit OrvoThreadStore(const std::optional<QString> &directory = std::nullopt, QObject *parent = nullptr);
    static OrvoThreadStore &shared();

    const QHash<QString, OrvoThread> &threads() const { return m_threads; }
    QString filePath() const { return m_filePath; }
    qint64 droppedAtLoad() const { return m_droppedAtLoad; }

    // Adds the threads whose id is new (a stored thread stays as it is), then saves.
    void merge(const QList<OrvoThread> &threads);
    // Sets a stored thread's state, renews its time and saves. False when the
    // file could not be written: the thread then keeps its earlier state and
    // time, so the store holds what the file holds. An id the store does not
    // hold changes nothing (true).
    bool setState(const QString &id, OrvoThread::State state);
    // The open threads of a company, newest first.
    QList<OrvoThread> openThreads(const QString &companyKey) const;

signals:
    void threadsChanged();

private:
    bool save();

    QString m_filePath;
    QHash<QString, OrvoThread> m_threads;
    bool m_setAsideBeforeSave = false;
    qint64 m_droppedAtLoad = 0;
};

class OrvoDecisionStore : public QObject
{
    Q_OBJECT
public:
    using Decisions = QMap<QString, QStringList>; // commitment key -> verdict strings

    // Without a folder: storeDirectory("Decisions").
    explicit OrvoDecisionStore(const std::optional<QString> &directory = std::nullopt, QObject *parent = nullptr);
    static OrvoDecisionStore &shared();

    const QHash<QUuid, Decisions> &byMeeting() const { return m_byMeeting; }
    QString directory() const { return m_dir; }
    qint64 droppedAtLoad() const { return m_droppedAtLoad; }

    QList<OrvoCommitmentVerdict> verdicts(const QUuid &meetingId, const QString &commitment) const;
    // Appends the verdict, saves the meeting's file and returns the new state;
    // none when the file could not be written (the verdict is then taken
    // back, so the store holds what the file holds).
    std::optional<OrvoCommitmentState> record(const QUuid &meetingId, const QString &commitment,
                                              OrvoCommitmentVerdict verdict);
    // Forgets a meeting's verdicts and removes its file.
    void removeMeeting(const QUuid &meetingId);
    // Removes a meeting's verdicts whenever the history store deletes it.
    void followDeletions(OrvoHistoryStore &history);

    QString filePath(const QUuid &meetingId) const;

signals:
    void decisionsChanged();

private:
    bool save(const QUuid &meetingId);

    QString m_dir;
    QHash<QUuid, Decisions> m_byMeeting;
    QHash<QUuid, QString> m_setAsideBeforeSave; // meeting -> the unreadable file to set aside
    qint64 m_droppedAtLoad = 0;
};

class OrvoDictionaryStore : public QObject
{
    Q_OBJECT
public:
    // Without a folder: the application's data folder (never the test root).
    explicit OrvoDictionaryStore(const std::optional<QString> &root = std::nullopt, QObject *parent = nullptr);
    static OrvoDictionaryStore &shared();

    const QList<OrvoVocabulary::Entry> &entries() const { return m_entries; }
    // Replaces the list; call save() afterwards.
    void setEntries(const QList<OrvoVocabulary::Entry> &entries);
    QString filePath() const { return m_filePath; }
    qint64 droppedAtLoad() const { return m_droppedAtLoad; }

    // Puts the trimmed correction first (an identical one moves up); false
    // for a blank text or when the file could not be written.
    bool add(const QString &from, const QString &to, bool caseInsensitive);
    // As add, for a window that must not wait on the disk: the entries (and
    // entriesChanged) change at once, and the file is written on the store's
    // own writer thread, one write after another in order. `done` gets the
    // outcome on the store's thread; a failed write puts the entries back to
    // what the file holds (entriesChanged again). False, and nothing
    // written, for a blank text.
    bool addInBackground(const QString &from, const QString &to, bool caseInsensitive,
                         std::function<void(bool written)> done = {});
    // Blocks until every write begun in the background is on disk (the
    // writes on the calling thread wait for them first).
    void waitForWrites();
    bool save();
    // Removes the entry and saves; false when the file could not be written
    // (the entry then stays).
    bool remove(const QUuid &entryId);
    // The `to` of every entry, in order.
    QStringList correctedTerms() const;

signals:
    void entriesChanged();

private:
    QByteArray fileBytes() const;
    // A write of the entries as they are now has ended.
    void written(quint64 ticket, const QList<OrvoVocabulary::Entry> &entries, bool ok);

    QString m_filePath;
    QList<OrvoVocabulary::Entry> m_entries;
    bool m_setAsideBeforeSave = false;
    qint64 m_droppedAtLoad = 0;
    // What the file holds as far as the writes ended so far tell, and the
    // number of the write that put it there; writes are numbered as begun.
    QList<OrvoVocabulary::Entry> m_onDisk;
    quint64 m_onDiskTicket = 0;
    quint64 m_writesBegun = 0;
    std::unique_ptr<QThreadPool> m_writer; // one thread: writes in order
};

} // namespace ph::recorder
