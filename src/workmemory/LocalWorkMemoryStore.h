#pragma once

// The work-memory folder on disk: one folder per local day holding a JSON
// file per capture, the day's vector index "index.svec" and, beside it,
// "index.embedder", the record of which embedder made the index's rows (its
// name on the first line, and "stale" on the second while records of the
// day lack rows). No record file: the built-in hashed vectors (the name "").
// An index holds one embedder's rows only, so a question is compared with
// rows of its own embedder and nothing else. The folder is
// the only state; one mutex serialises scans and changes. Files are 0600 and
// folders 0700. Failures come back as false or a smaller count, never as a
// message, and nothing here logs.

#include "workmemory/WorkMemoryRecord.h"
#include "workmemory/WorkMemoryVectorIndex.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ph::workmemory {

class LocalWorkMemoryStore
{
public:
    static constexpr double kRetentionSeconds = 2592000; // 30 days

    // Without a root: storeDirectory("WorkMemory"), resolved by every operation.
    explicit LocalWorkMemoryStore(std::optional<QString> root = std::nullopt,
                                  double retentionSeconds = kRetentionSeconds);
    LocalWorkMemoryStore(const LocalWorkMemoryStore &) = delete;
    LocalWorkMemoryStore &operator=(const LocalWorkMemoryStore &) = delete;

    // The application's store.
    static LocalWorkMemoryStore &shared();

    QString root() const;
    double retentionSeconds() const { return m_retention; }

    // Writes the record's file (atomically, replacing one of the same name).
    bool write(const WorkMemoryRecord &record);
    // Removes the record's rows from its day's index, then its file (found
    // within a second of its time, for a record read back from JSON).
    bool remove(const WorkMemoryRecord &record);
    // Appends rows to the index of `day`'s folder. A file with a wrong
    // header is replaced; one whose last row was torn is cut back to its
    // whole rows first. Rows of another embedder than the index's (the rows'
    // `embedder`) are not mixed in: the day is marked stale instead, for its
    // re-embedding. True for an empty list.
    bool appendVectors(const QList<WorkMemoryVectorIndex::Row> &rows, const QDateTime &day);
    // The same for the rows of one record, only while its file is there (a
    // record deleted meanwhile gets no rows, and its folder does not come
    // back). False when the file is gone or the append failed.
    bool appendRecordVectors(const WorkMemoryRecord &record, const QList<WorkMemoryVectorIndex::Row> &rows);

    // Which embedder made the rows of `day`'s index; none without an index.
    struct IndexEmbedder
    {
        QString name; // "" for the built-in hashed vectors
        bool stale = false; // records of the day lack rows: re-embed it
        friend bool operator==(const IndexEmbedder &, const IndexEmbedder &) = default;
    };
    std::optional<IndexEmbedder> indexEmbedder(const QDateTime &day);

    // What a re-embedding of one day found: each record file with its rows.
    struct FileRows
    {
        QString file;
        QList<WorkMemoryVectorIndex::Row> rows;
    };
    // Replaces `day`'s index by the rows of the files still there, all made
    // by `embedder`. The day is left stale when it holds a record file the
    // re-embedding did not see (stored meanwhile). False when nothing could
    // be written.
    bool replaceDayVectors(const QDateTime &day, const QList<FileRows> &files, const QString &embedder);

    // Maps `day`'s index and hands its whole rows (a torn last row left for
    // the next append to cut) to `scan`, under the lock so that no append
    // cuts the file while it is read. A file whose header is wrong is
    // deleted. False when there is no readable index.
    bool scanDayIndex(const QDateTime &day, const std::function<void(const uchar *rows, qsizetype count)> &scan);
    // The same, only when the index's rows are `embedder`'s and none is
    // missing (false otherwise, nothing scanned).
    bool scanDayIndex(const QDateTime &day, const QString &embedder,
                      const std::function<void(const uchar *rows, qsizetype count)> &scan);

    // The record files of `day`'s folder, in no particular order.
    QStringList dayRecordFiles(const QDateTime &day);
    // One record file (a name recordFiles() gave), or none when it cannot be
    // read or decoded.
    static std::optional<WorkMemoryRecord> readRecordFile(const QString &path);

    // The newest records, at most `limit`, captured in [from, to). Files
    // that do not decode are skipped and still use up their place.
    QList<WorkMemoryRecord> records(qsizetype limit, const std::optional<QDateTime> &from = std::nullopt,
                                    const std::optional<QDateTime> &to = std::nullopt);
    // The records of `day`'s folder whose file-name times are in `times`.
    QList<WorkMemoryRecord> recordsOnDay(const QSet<qint64> &times, const QDateTime &day);

    // The record files, newest first; a limit stops after the day that
    // reaches it (that day whole). Takes the lock.
    QStringList recordFiles(std::optional<qsizetype> limit = std::nullopt,
                            const std::optional<QDateTime> &from = std::nullopt,
                            const std::optional<QDateTime> &to = std::nullopt);
    // Files that do not decode count too.
    qsizetype recordCount() { return recordFiles().size(); }
    qint64 recordsByteCount();
    qint64 indexByteCount();

    // Removes the record files whose file-name time satisfies `predicate`,
    // their index rows and emptied day folders; the number of files removed.
    qsizetype removeRecords(const std::function<bool(const QDateTime &)> &predicate);
    qsizetype removeRecordsWithIds(const QSet<QUuid> &ids);
    // Everything, the root folder included; the number of record files before.
    qsizetype removeAll();
    // Removes what is older than the retention at `now` (a record exactly
    // that old stays). The number of record files removed.
    qsizetype prune(const QDateTime &now);

private:
    QStringList recordFilesLocked(std::optional<qsizetype> limit, const std::optional<QDateTime> &from,
                                  const std::optional<QDateTime> &to) const;
    QString dayFolder(const QDateTime &day) const;
    QString indexPath(const QDateTime &day) const;
    QStringList indexFilesLocked() const;
    std::optional<QString> recordFileLocked(const WorkMemoryRecord &record) const;
    // removeRecords on the file-name time in milliseconds.
    qsizetype removeRecordsAt(const std::function<bool(qint64)> &predicate);
    void removeRecordVectorsLocked(const QUuid &id, const QDateTime &day);
    void removeVectorsLocked(const std::function<bool(const WorkMemoryVectorIndex::RowKey &)> &drop);
    bool ensureFolders(const QString &dayFolder) const;
    bool appendVectorsLocked(const QList<WorkMemoryVectorIndex::Row> &rows, const QDateTime &day);
    std::optional<IndexEmbedder> indexEmbedderLocked(const QString &dayFolder) const;
    bool scanLocked(const QString &path, const std::function<void(const uchar *rows, qsizetype count)> &scan);

    std::optional<QString> m_root;
    double m_retention;
    QMutex m_lock;
};

} // namespace ph::workmemory
