#pragma once

// The saved chat conversations: one file "<ID>.json" per thread (the id in
// upper case) in Folders::appData()/ChatThreads, read once at creation, kept
// in memory in recency order, plus the active thread the chat screen shows.
// Main thread only; every operation is synchronous.
//
// A thread is read only from the file named after its own id: a file whose
// name differs from the id inside it, a name ending in another case of
// ".json", a date without milliseconds or JSON that does not read is skipped
// and counted, never repaired or removed.
//
// Nothing the user wrote is dropped for a disk that refuses it: a thread
// whose file cannot be written stays listed (in memory, until the process
// ends) and a thread whose file cannot be removed stays listed too; either
// failure is told through `problem` until a later write or removal settles
// it.

#include "records/Chat.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace ph {
class Clock;
}

namespace ph::chat {

class ChatHistoryStore : public QObject
{
    Q_OBJECT
public:
    // Without a folder: Folders::appData() + "/ChatThreads". Creates the
    // folder (0700) and reads its thread files.
    explicit ChatHistoryStore(const std::optional<QString> &directory = std::nullopt, Clock *clock = nullptr,
                              QObject *parent = nullptr);

    // The application's store, made on first use (main thread).
    static ChatHistoryStore &shared();
    // The application's store when it has been made, else none.
    static ChatHistoryStore *sharedIfMade();
    static QString defaultDirectory();

    const QList<records::ChatThread> &threads() const { return m_threads; }
    const records::ChatThread &activeThread() const { return m_activeThread; }
    void setActiveThread(const records::ChatThread &thread);
    QString directory() const { return m_dir; }
    // Files left out at load: not named "<its own id>.json" or not readable.
    int skippedAtLoad() const { return m_skippedAtLoad; }
    QString filePath(const QUuid &id) const;

    // Writes the thread and lists it in order. When the file could not be
    // written the thread is listed all the same, marked unsaved, and the
    // answer is false.
    bool save(const records::ChatThread &thread);
    // The active thread with these turns and draft, updated now, titled from
    // its first question while it has no title; then saved.
    bool saveActiveThread(const QList<records::ChatStoredTurn> &turns, const QString &draft);
    // A listed thread's new title, trimmed; blank titles are refused. Its
    // place in the list does not change.
    void renameThread(const QUuid &id, const QString &title);
    // Removes the file and the entry; an active thread that goes is replaced
    // by the first listed one, or a new blank one. A file that stays (it
    // could not be removed) keeps its entry listed: false.
    bool deleteThread(const QUuid &id);
    // Keeps the active draft in its list entry, then activates the thread.
    void selectThread(const QUuid &id);
    // Copies the active thread's draft into its list entry (memory only).
    void stashActiveDraft();
    // The threads whose title, or one of whose turns, holds the trimmed query
    // (any case); all of them for a blank query.
    QList<records::ChatThread> search(const QString &query) const;
    // Lists these threads (nothing written); the first becomes active. From
    // then on the store lives in memory only: a rename, a saved answer or a
    // deletion writes and removes no file (seeded threads never reach the
    // user's folder).
    void seed(const QList<records::ChatThread> &threads);
    bool isSeeded() const { return m_seeded; }

    // Whether the listed thread's file holds what the list shows.
    bool isSaved(const QUuid &id) const { return !m_unsaved.contains(id); }
    // Writes every listed thread whose file could not be written again;
    // returns how many are still unsaved.
    int saveUnsaved();
    // The sentence of the last write or removal that failed; empty once every
    // listed thread is on disk and no removal is left undone.
    QString problem() const { return m_problem; }

signals:
    void threadsChanged();
    void activeThreadChanged();
    void problemChanged();

private:
    void load();
    void sortThreads();
    void list(const records::ChatThread &thread);
    void setProblem(const QString &problem);
    // After a write or removal that worked: what is still unsaved, if any.
    void settleProblem();

    QString m_dir;
    Clock &m_clock;
    QList<records::ChatThread> m_threads;
    records::ChatThread m_activeThread;
    QSet<QUuid> m_unsaved;
    QString m_problem;
    int m_skippedAtLoad = 0;
    bool m_seeded = false;
};

} // namespace ph::chat
