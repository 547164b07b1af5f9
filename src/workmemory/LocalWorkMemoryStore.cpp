/*
 * Keeps captures and their vector indexes in day folders under one root and keeps the two in step
 * as records are written, listed, searched and deleted. A record's time picks its day folder and,
 * through its file name, lets listing and pruning work without opening the file; the JSON is
 * decoded only when its content or id is needed. Methods ending in "Locked" expect the caller to
 * hold `m_lock`, while the public ones take it and often release it before decoding or unlinking
 * files. Deletions by time or id unlink the files first and drop the matching index rows
 * afterwards. Index changes go through the helpers at the top, which delete an index with a wrong
 * header instead of repairing it.
 */
#include "workmemory/LocalWorkMemoryStore.h"

#include "platform/Folders.h"
#include "recorder/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ph::workmemory {

Q_LOGGING_CATEGORY(lcStore, "com.Tarnwick.Mirel.workmemory.LocalWorkMemoryStore", QtInfoMsg)

namespace {

namespace Index = WorkMemoryVectorIndex;

const QString kIndexName = QStringLiteral("index.svec");
const QString kEmbedderName = QStringLiteral("index.embedder");
// Upper bound on what is read back from an embedder record, so an oversized file there costs at
// most this much memory.
constexpr qint64 kMaxEmbedderRecordBytes = 1024;
const QByteArray kStaleMark = QByteArrayLiteral("stale");
constexpr auto kFileMode = QFile::ReadOwner | QFile::WriteOwner;

// The length test rejects a file named just ".json" (5 characters), while "a.json" (6) passes.
bool isRecordFileName(const QString &name)
{
    return name.size() > 5 && name.endsWith(QLatin1String(".json"));
}

// The same on a name's bytes: ".json" is ASCII, so the byte and character
// tests agree.
bool isRecordFileName(QByteArrayView name)
{
    return name.size() > 5 && name.endsWith(".json");
}

// Folders that hold no file are removed only when they are named as the
// store names its day folders; anything else in the root is left alone.
bool isDayFolderName(const QString &name)
{
    // Only the shape is tested, so "2024-99-99" matches as well. The expression is built once and
    // reused.
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return day.match(name).hasMatch();
}

// Links are left out so that a listing never leads outside the root. The order is whatever the
// file system gives; a caller that needs one sorts.
QStringList subfolders(const QString &path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
}

QStringList filesIn(const QString &path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
}

// An empty result is ambiguous on its own, so `ok` tells a file that could not be opened from one
// that is empty.
QByteArray readFile(const QString &path, bool *ok = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return file.readAll();
}

// A file that cannot be opened and one that does not decode look the same to the caller: no
// record.
std::optional<WorkMemoryRecord> readRecord(const QString &path)
{
    bool ok = false;
    const QByteArray bytes = readFile(path, &ok);
    return ok ? decodeRecord(bytes) : std::nullopt;
}

QDateTime dateOfMillis(qint64 millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
}

// Removals overlap this many unlinks: on a volume mounted with "discard"
// each one waits for the device, so a lone thread spends its time waiting,
// and discards of neighbouring blocks queued together reach the device as
// one.
constexpr int kRemovalLanes = 64;
// Each lane takes at least this many files; fewer are removed on the
// calling thread alone.
constexpr size_t kFilesPerLane = 64;

// A folder's descriptor, closed with the handle.
class FolderHandle
{
public:
    FolderHandle() = default;
    // Takes ownership of the descriptor. The -1 of a failed open is accepted and gives a handle
    // that is not open.
    explicit FolderHandle(int fd)
        : m_fd(fd)
    { }
    // The source is left with -1, so its destructor does not close the descriptor that has just
    // moved here.
    FolderHandle(FolderHandle &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    FolderHandle &operator=(FolderHandle &&other) noexcept
    {
        // The descriptor held before goes to `other` and is closed when that handle is destroyed.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    static FolderHandle open(const QString &path)
    {
        // A root that is itself a symbolic link is followed; only the folders below it are opened
        // with O_NOFOLLOW.
        return FolderHandle(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    // A subfolder, never through a symbolic link.
    FolderHandle openChild(const char *name) const
    {
        // The name is resolved against the open parent, so renaming the parent's path meanwhile
        // does not matter. If the entry has become a link since it was listed, the open fails and
        // the handle is not open.
        return FolderHandle(::openat(m_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }

private:
    int m_fd = -1;
};

enum class EntryKind { Folder, File, Other };

// Calls `visit(name, kind, inode)` for each entry of the open folder but "."
// and "..": symbolic links are Other, as are sockets and pipes.
template<typename Visit> void forEachEntry(const FolderHandle &folder, Visit &&visit)
{
    // closedir() closes the descriptor given to fdopendir(), so a duplicate is handed over and
    // `folder` stays usable. Duplicates share one read position, hence the rewind below: without
    // it, a second walk of the same folder, as removeRecordsAt() makes of the root, would start at
    // the end and find nothing.
    const int fd = ::dup(folder.fd());
    if (fd < 0)
        return;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        // Some file systems do not report the kind of an entry; only then is a stat call spent on
        // it.
        if (type == DT_UNKNOWN) {
            struct stat info
            { };
            // An entry that vanished after it was listed is skipped.
            if (::fstatat(folder.fd(), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // Whatever is neither a folder nor a regular file is labelled as a link here, which
            // the next step turns into Other.
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        const EntryKind kind = type == DT_DIR ? EntryKind::Folder : type == DT_REG ? EntryKind::File : EntryKind::Other;
        visit(name, kind, entry->d_ino);
    }
    ::closedir(dir);
}

// A record file to unlink: its folder (an index into the open folders), its
// inode and its name.
struct DoomedFile
{
    int folder;
    // Used only as the sort key; the file is removed by its name.
    ino_t inode;
    QByteArray name;
};

// Unlinks each named file in its folder, several at a time, in the order of
// their inodes: files made one after another have neighbouring inodes and
// blocks, so the lanes free neighbouring blocks together. The number
// actually removed.
qsizetype unlinkAll(const std::vector<FolderHandle> &folders, std::vector<DoomedFile> &files)
{
    std::sort(files.begin(), files.end(), [](const DoomedFile &a, const DoomedFile &b) { return a.inode < b.inode; });
    // The lanes share this counter. Each increment hands out one index to one lane, so no file is
    // tried twice and a slow lane does not hold up the others.
    std::atomic<size_t> next {0};
    std::atomic<qsizetype> removed {0};
    const auto lane = [&] {
        qsizetype count = 0;
        for (size_t i = next++; i < files.size(); i = next++) {
            const DoomedFile &file = files[i];
            // A file that is already gone, or cannot be removed, is passed over and not counted.
            if (::unlinkat(folders[size_t(file.folder)].fd(), file.name.constData(), 0) == 0)
                ++count;
        }
        // Added once per lane, so the lanes do not contend for the total at every file.
        removed += count;
    };
    // The calling thread is a lane too, hence the minus one. 63 files give 0 helpers, 640 give 10
    // helpers (11 lanes), and from 4032 files on there are 63 helpers (64 lanes).
    const size_t helpers = std::min<size_t>(kRemovalLanes - 1, files.size() / kFilesPerLane);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(lane);
        } catch (const std::system_error &) {
            break; // fewer lanes; this thread still takes its share
        }
    }
    // The lanes refer to this function's locals, so every started thread has to be joined before
    // the total is returned.
    lane();
    for (std::thread &thread : threads)
        thread.join();
    return removed;
}

// Where the name of the embedder that made an index is kept.
QString embedderRecordBeside(const QString &indexPath)
{
    return QFileInfo(indexPath).path() + u'/' + kEmbedderName;
}

// An index goes with the record of its embedder.
void removeIndex(const QString &path)
{
    // The index goes first: an embedder record left alone is ignored, because
    // indexEmbedderLocked() looks for the index before it. An index left alone would be taken for
    // one of the built-in vectors.
    QFile::remove(path);
    QFile::remove(embedderRecordBeside(path));
}

// Writes the embedder record of `dayFolder`'s index; the built-in hashed
// vectors without a mark need none.
bool writeEmbedderRecord(const QString &dayFolder, const QString &name, bool stale)
{
    const QString path = dayFolder + u'/' + kEmbedderName;
    // A record left from an earlier index has to go, or the new rows would be read under its name.
    // Having none to remove counts as success.
    if (name.isEmpty() && !stale)
        return !QFile::exists(path) || QFile::remove(path);
    // The name's line is written even when the name is empty, so the mark is always on the second
    // line: a stale built-in index has "\nstale\n".
    QByteArray text = name.toUtf8() + '\n';
    if (stale)
        text += kStaleMark + '\n';
    return platform::Folders::writePrivateFile(path, text);
}

// Rewrites an index without the rows `drop` takes, the kept rows' bytes as
// they were; removes it when no row remains or its header is wrong. A file
// whose last row was torn keeps its whole rows. Only the rows' ids and times
// are read.
void dropRows(const QString &path, const QByteArray &bytes, const std::function<bool(const Index::RowKey &)> &drop)
{
    // No keys means that the header is wrong, and then no row can be relied on, so the index is
    // deleted with its embedder record.
    const auto keys = Index::wholeRowKeys(bytes);
    if (!keys) {
        removeIndex(path);
        return;
    }
    QByteArray kept = Index::header();
    qsizetype keptRows = 0;
    for (qsizetype k = 0; k < keys->size(); ++k) {
        if (drop(keys->at(k)))
            continue;
        // Key k belongs to the row that starts k row sizes after the header, so the bytes can be
        // copied without decoding the vector.
        kept.append(QByteArrayView(bytes).sliced(Index::kHeaderSize + k * Index::kRowSize, Index::kRowSize));
        ++keptRows;
    }
    // With nothing dropped the file is not rewritten, and a torn tail stays for the next append to
    // cut. This test must come before the one for zero kept rows: an index holding only its header
    // has 0 of 0 rows kept and must survive, since replaceDayVectors() writes such a file to carry
    // a stale mark.
    if (keptRows == keys->size())
        return;
    if (keptRows == 0) {
        removeIndex(path);
    } else if (const platform::Folders::FileWrite written = platform::Folders::writePrivateFileChecked(path, kept);
               !written) {
        // The index stays as it was, the dropped rows still in it.
        qCWarning(lcStore).noquote() << "A work-memory index could not be rewritten without removed rows:"
                                     << written.error;
    }
}

} // namespace

LocalWorkMemoryStore::LocalWorkMemoryStore(std::optional<QString> root, double retentionSeconds)
    : m_root(std::move(root))
    , m_retention(retentionSeconds)
{ }

LocalWorkMemoryStore &LocalWorkMemoryStore::shared()
{
    // Built at the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static LocalWorkMemoryStore store;
    return store;
}

QString LocalWorkMemoryStore::root() const
{
    // Worked out anew at each call when no root was given, so it is not cached between operations.
    return m_root ? *m_root : recorder::storeDirectory(QStringLiteral("WorkMemory"));
}

QString LocalWorkMemoryStore::dayFolder(const QDateTime &day) const
{
    return root() + u'/' + dayFolderName(day);
}

QString LocalWorkMemoryStore::indexPath(const QDateTime &day) const
{
    return dayFolder(day) + u'/' + kIndexName;
}

// The day folder is not attempted when the root fails. The callers here do not look at the result;
// they go by the outcome of the writes that follow.
bool LocalWorkMemoryStore::ensureFolders(const QString &dayFolder) const
{
    // The root too: a folder left by an older version keeps no wider mode.
    return platform::Folders::ensurePrivateDirectory(root()) && platform::Folders::ensurePrivateDirectory(dayFolder);
}

bool LocalWorkMemoryStore::write(const WorkMemoryRecord &record)
{
    // Encoded before the lock is taken, to keep the locked part short. An empty encoding means
    // failure, and nothing on disk has been touched by then.
    const QByteArray bytes = encodeRecord(record);
    if (bytes.isEmpty())
        return false;
    const QString folder = dayFolder(record.capturedAt);
    QMutexLocker locker(&m_lock);
    ensureFolders(folder);
    return platform::Folders::writePrivateFile(folder + u'/' + recordFileName(record), bytes);
}

// Finds the file of a record by its exact name first, and otherwise by its hash and the second it
// was captured in. The caller holds the lock.
std::optional<QString> LocalWorkMemoryStore::recordFileLocked(const WorkMemoryRecord &record) const
{
    const QString folder = dayFolder(record.capturedAt);
    const QString exact = folder + u'/' + recordFileName(record);
    if (QFileInfo::exists(exact))
        return exact;
    // A record read back may have lost the milliseconds that its file name still carries. With a
    // time of 5000 ms, a name time from 5000 to 5999 matches and 6000 does not.
    const qint64 millis = captureMillis(record.capturedAt);
    const QString ending = u'-' + record.contentHash + QStringLiteral(".json");
    for (const QString &name : filesIn(folder)) {
        // The hash must match as well, so that another capture from the same second is not taken
        // for this one.
        if (!name.endsWith(ending))
            continue;
        const qint64 time = recordFileTime(name);
        if (millis <= time && time < millis + 1000)
            return folder + u'/' + name;
    }
    return std::nullopt;
}

void LocalWorkMemoryStore::removeRecordVectorsLocked(const QUuid &id, const QDateTime &day)
{
    const QString path = indexPath(day);
    bool ok = false;
    const QByteArray bytes = readFile(path, &ok);
    // A day without an index, or whose index has no row of this record, is left as it is.
    if (!ok || !Index::containsCapture(bytes, id))
        return;
    dropRows(path, bytes, [&id](const Index::RowKey &row) { return row.captureID == id; });
}

bool LocalWorkMemoryStore::remove(const WorkMemoryRecord &record)
{
    QMutexLocker locker(&m_lock);
    // Rows go before the file, so an interruption leaves a record without vectors and not vectors
    // without a record. They are dropped even when the file turns out to be missing and false is
    // returned.
    removeRecordVectorsLocked(record.id, record.capturedAt);
    const auto file = recordFileLocked(record);
    if (!file)
        return false;
    return QFile::remove(*file);
}

bool LocalWorkMemoryStore::appendVectors(const QList<WorkMemoryVectorIndex::Row> &rows, const QDateTime &day)
{
    // Also a precondition of appendVectorsLocked(), which reads the first row.
    if (rows.isEmpty())
        return true;
    QMutexLocker locker(&m_lock);
    return appendVectorsLocked(rows, day);
}

bool LocalWorkMemoryStore::appendRecordVectors(const WorkMemoryRecord &record,
                                               const QList<WorkMemoryVectorIndex::Row> &rows)
{
    if (rows.isEmpty())
        return true;
    QMutexLocker locker(&m_lock);
    // Checked under the same hold of the lock as the append, so remove() cannot come between the
    // two.
    if (!recordFileLocked(record))
        return false;
    return appendVectorsLocked(rows, record.capturedAt);
}

// Checks an existing index before adding to it, and creates a new one when there is none or the
// old one had to be deleted. The caller holds the lock and passes at least one row.
bool LocalWorkMemoryStore::appendVectorsLocked(const QList<WorkMemoryVectorIndex::Row> &rows, const QDateTime &day)
{
    const QString folder = dayFolder(day);
    const QString path = folder + u'/' + kIndexName;
    ensureFolders(folder);
    // Only the first row is asked, so all rows of a call must come from the same embedder.
    const QString embedder = rows.first().embedder;

    QFile file(path);
    if (file.exists()) {
        // The size taken here decides what the index needs. Shorter than a header, or with other
        // header bytes, it is deleted and started afresh below. Otherwise the bytes past the last
        // whole row are cut: a header, two rows and 10 stray bytes give `torn` = 10, and the file
        // shrinks to the header and two rows. Without the cut, every row appended later would be
        // misaligned.
        const qint64 size = file.size();
        QByteArray head;
        if (file.open(QIODevice::ReadOnly)) {
            head = file.read(Index::kHeaderSize);
            file.close();
        }
        if (size < Index::kHeaderSize || head != Index::header()) {
            removeIndex(path);
        } else if (const auto recorded = indexEmbedderLocked(folder); recorded && recorded->name != embedder) {
            // Another embedder's rows are never mixed in: the day waits for
            // its re-embedding with whichever embedder is current then.
            return recorded->stale || writeEmbedderRecord(folder, recorded->name, true);
        } else if (const qint64 torn = (size - Index::kHeaderSize) % Index::kRowSize; torn != 0) {
            // An append that was cut short: keep the whole rows before it.
            if (!file.resize(size - torn))
                return false;
        }
    }
    const QByteArray bytes = Index::encodeRows(rows);
    // Asked again because the index may have just been deleted above; both cases then create the
    // file in one write. Appending to an existing index leaves its embedder record alone, so a
    // stale mark stays until the day is re-embedded.
    if (!file.exists()) {
        // The record first: an index is never read under another's name.
        return writeEmbedderRecord(folder, embedder, false)
            && platform::Folders::writePrivateFile(path, Index::header() + bytes);
    }

    // Unbuffered, so that write() reports what really reached the file. With a buffer, a full disk
    // could show only at closing, after success had been returned.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // Appending keeps whatever mode the file had, so the owner-only mode is set again.
    file.setPermissions(kFileMode);
    // The length to return to: a partly written batch is cut off again, so a failed append adds no
    // rows.
    const qint64 before = file.size();
    if (file.write(bytes) != bytes.size()) {
        file.resize(before);
        return false;
    }
    return true;
}

QStringList LocalWorkMemoryStore::recordFilesLocked(std::optional<qsizetype> limit,
                                                    const std::optional<QDateTime> &from,
                                                    const std::optional<QDateTime> &to) const
{
    const QString base = root();
    QStringList days = subfolders(base);
    // Day names of the form year-month-day sort by date as plain text, so descending order puts
    // the newest day first.
    std::sort(days.begin(), days.end(), std::greater<>());
    // Without a lower bound the smallest value lets every time through; the upper bound has its
    // own flag.
    const qint64 fromMillis = from ? from->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const bool bounded = to.has_value();
    const qint64 toMillis = bounded ? to->toMSecsSinceEpoch() : 0;

    QStringList result;
    for (const QString &day : days) {
        const QString folder = base + u'/' + day;
        std::vector<std::pair<qint64, QString>> files;
        for (const QString &name : filesIn(folder)) {
            if (!isRecordFileName(name))
                continue;
            const qint64 time = recordFileTime(name);
            // The lower bound is included and the upper one is not, so adjoining ranges never list
            // a file twice.
            if (time < fromMillis || (bounded && time >= toMillis))
                continue;
            files.emplace_back(time, name);
        }
        // Newest first within the day; files of the same millisecond keep the order of the
        // listing.
        std::stable_sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[time, name] : files)
            result.append(folder + u'/' + name);
        // Tested between days only, so the result can exceed the limit: with a limit of 5 and days
        // of 3 and 4 files, all 7 are returned. records() trims the list.
        if (limit && result.size() >= *limit)
            break;
    }
    return result;
}

QStringList LocalWorkMemoryStore::recordFiles(std::optional<qsizetype> limit, const std::optional<QDateTime> &from,
                                              const std::optional<QDateTime> &to)
{
    QMutexLocker locker(&m_lock);
    return recordFilesLocked(limit, from, to);
}

QStringList LocalWorkMemoryStore::dayRecordFiles(const QDateTime &day)
{
    const QString folder = dayFolder(day);
    QMutexLocker locker(&m_lock);
    QStringList files;
    for (const QString &name : filesIn(folder)) {
        if (isRecordFileName(name))
            files.append(folder + u'/' + name);
    }
    return files;
}

std::optional<WorkMemoryRecord> LocalWorkMemoryStore::readRecordFile(const QString &path)
{
    return readRecord(path);
}

QList<WorkMemoryRecord> LocalWorkMemoryStore::records(qsizetype limit, const std::optional<QDateTime> &from,
                                                      const std::optional<QDateTime> &to)
{
    // The lock is held for the listing only, not while files are decoded. A file removed in
    // between cannot be read and is skipped.
    const QStringList files = recordFiles(limit, from, to);
    QList<WorkMemoryRecord> result;
    // The cut is made before decoding, so older files do not fill in for those that fail.
    const qsizetype count = std::min(limit, files.size());
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        if (auto record = readRecord(files[i]))
            result.append(std::move(*record));
    return result;
}

bool LocalWorkMemoryStore::scanDayIndex(const QDateTime &day,
                                        const std::function<void(const uchar *rows, qsizetype count)> &scan)
{
    const QString path = indexPath(day);
    // Held while `scan` runs. The mutex is not recursive, so `scan` must not call a method of this
    // store that takes it, or the thread would wait for itself.
    QMutexLocker locker(&m_lock);
    return scanLocked(path, scan);
}

bool LocalWorkMemoryStore::scanDayIndex(const QDateTime &day, const QString &embedder,
                                        const std::function<void(const uchar *rows, qsizetype count)> &scan)
{
    const QString folder = dayFolder(day);
    QMutexLocker locker(&m_lock);
    // The embedder is checked and the rows are scanned under one hold of the lock, so the index
    // cannot be replaced between the two steps.
    const auto recorded = indexEmbedderLocked(folder);
    if (!recorded || recorded->name != embedder || recorded->stale)
        return false;
    return scanLocked(folder + u'/' + kIndexName, scan);
}

// Gives `scan` a pointer straight into the mapped file. It is valid only until `scan` returns, so
// anything needed later has to be copied.
bool LocalWorkMemoryStore::scanLocked(const QString &path,
                                      const std::function<void(const uchar *rows, qsizetype count)> &scan)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // Comes before the mapping, because comparing the header of a shorter file would read past its
    // end.
    if (size < Index::kHeaderSize) {
        file.close();
        removeIndex(path);
        return false;
    }
    uchar *mapped = file.map(0, size);
    if (!mapped)
        return false;
    if (QByteArrayView(reinterpret_cast<const char *>(mapped), Index::kHeaderSize) != QByteArrayView(Index::header())) {
        // Unmapped and closed before the file is deleted.
        file.unmap(mapped);
        file.close();
        removeIndex(path);
        return false;
    }
    // The division rounds down, which leaves out a torn last row: two and a half rows are handed
    // over as 2. An index with only a header gives a count of 0 and still returns true.
    scan(mapped + Index::kHeaderSize, (size - Index::kHeaderSize) / Index::kRowSize);
    file.unmap(mapped);
    return true;
}

std::optional<LocalWorkMemoryStore::IndexEmbedder> LocalWorkMemoryStore::indexEmbedder(const QDateTime &day)
{
    QMutexLocker locker(&m_lock);
    return indexEmbedderLocked(dayFolder(day));
}

std::optional<LocalWorkMemoryStore::IndexEmbedder>
LocalWorkMemoryStore::indexEmbedderLocked(const QString &dayFolder) const
{
    // The index decides whether there is an answer at all; an embedder record without one is
    // ignored.
    if (!QFile::exists(dayFolder + u'/' + kIndexName))
        return std::nullopt;
    QFile file(dayFolder + u'/' + kEmbedderName);
    // An index without a record holds the built-in vectors: the defaults stand for an empty name
    // and not stale.
    if (!file.open(QIODevice::ReadOnly))
        return IndexEmbedder {};
    // "x\nstale\n" splits into "x", "stale" and an empty part. value() gives an empty array for a
    // missing line, so a record with only a name reads as not stale.
    const QList<QByteArray> lines = file.read(kMaxEmbedderRecordBytes).split('\n');
    return IndexEmbedder {QString::fromUtf8(lines.value(0)), lines.value(1) == kStaleMark};
}

bool LocalWorkMemoryStore::replaceDayVectors(const QDateTime &day, const QList<FileRows> &files,
                                             const QString &embedder)
{
    const QString folder = dayFolder(day);
    QMutexLocker locker(&m_lock);
    QList<Index::Row> rows;
    QSet<QString> seen;
    for (const FileRows &entry : files) {
        // Noted whether or not the file still exists, because `seen` means that the re-embedding
        // knew of it. Suppose it covered a and b, and meanwhile a was deleted and c stored: only
        // b's rows are kept, and c makes the day stale.
        seen.insert(QFileInfo(entry.file).fileName());
        if (QFile::exists(entry.file))
            rows += entry.rows;
    }
    bool stale = false;
    for (const QString &name : filesIn(folder))
        stale = stale || (isRecordFileName(name) && !seen.contains(name));
    const QString path = folder + u'/' + kIndexName;
    // The old index goes first, so a failed write below leaves the day without an index and not
    // with rows of the former embedder.
    removeIndex(path);
    // A stale day gets an index even without rows, since the mark counts only beside an existing
    // index.
    if (rows.isEmpty() && !stale)
        return true;
    ensureFolders(folder);
    // The embedder record is written before the rows, so the new index never appears under a wrong
    // name.
    return writeEmbedderRecord(folder, embedder, stale)
        && platform::Folders::writePrivateFile(path, Index::header() + Index::encodeRows(rows));
}

QList<WorkMemoryRecord> LocalWorkMemoryStore::recordsOnDay(const QSet<qint64> &times, const QDateTime &day)
{
    if (times.isEmpty())
        return {};
    QStringList files;
    {
        // Names are matched under the lock and files decoded after it is released. Two files with
        // the same time are both returned.
        QMutexLocker locker(&m_lock);
        const QString folder = dayFolder(day);
        for (const QString &name : filesIn(folder))
            if (isRecordFileName(name) && times.contains(recordFileTime(name)))
                files.append(folder + u'/' + name);
    }
    QList<WorkMemoryRecord> result;
    for (const QString &file : files)
        if (auto record = readRecord(file))
            result.append(std::move(*record));
    return result;
}

qint64 LocalWorkMemoryStore::recordsByteCount()
{
    qint64 total = 0;
    // recordFiles() has released the lock by the time sizes are read; a file deleted since then
    // adds 0.
    for (const QString &file : recordFiles())
        total += std::max<qint64>(0, QFileInfo(file).size());
    return total;
}

QStringList LocalWorkMemoryStore::indexFilesLocked() const
{
    const QString base = root();
    QStringList result;
    // Looks into every subfolder, also those not named like a day.
    for (const QString &day : subfolders(base)) {
        const QString path = base + u'/' + day + u'/' + kIndexName;
        if (QFileInfo(path).isFile())
            result.append(path);
    }
    return result;
}

qint64 LocalWorkMemoryStore::indexByteCount()
{
    QMutexLocker locker(&m_lock);
    qint64 total = 0;
    // Counts the index files whole, headers included, but not the embedder records beside them.
    for (const QString &path : indexFilesLocked())
        total += std::max<qint64>(0, QFileInfo(path).size());
    return total;
}

void LocalWorkMemoryStore::removeVectorsLocked(const std::function<bool(const WorkMemoryVectorIndex::RowKey &)> &drop)
{
    // Goes through the indexes of all days, since a row is judged by its own time or id and not by
    // its folder. An index that cannot be opened is left as it is.
    for (const QString &path : indexFilesLocked()) {
        bool ok = false;
        const QByteArray bytes = readFile(path, &ok);
        if (ok)
            dropRows(path, bytes, drop);
    }
}

qsizetype LocalWorkMemoryStore::removeRecords(const std::function<bool(const QDateTime &)> &predicate)
{
    // The time reaches the predicate as a UTC date, whatever local day the folder stands for.
    return removeRecordsAt([&predicate](qint64 millis) { return predicate(dateOfMillis(millis)); });
}

qsizetype LocalWorkMemoryStore::removeRecordsAt(const std::function<bool(qint64)> &predicate)
{
    // The names are read under the lock, through the folders' descriptors
    // (no path is resolved twice, no file is opened or stat'ed when the
    // folder reports its entries' kinds); the unlinks run without it.
    FolderHandle base;
    // Kept open past the locked part: the unlinks go through these descriptors.
    std::vector<FolderHandle> folders;
    std::vector<DoomedFile> doomed;
    {
        QMutexLocker locker(&m_lock);
        base = FolderHandle::open(root());
        // Without a root there are no files, rows or folders to clear.
        if (!base.isOpen())
            return 0;
        forEachEntry(base, [&](const char *dayName, EntryKind kind, ino_t) {
            if (kind != EntryKind::Folder)
                return;
            FolderHandle day = base.openChild(dayName);
            if (!day.isOpen())
                return;
            // The position this day will take if it is kept. A day without a match is not added,
            // so the next one gets the same number and the indexes in `doomed` stay right.
            const int index = int(folders.size());
            bool any = false;
            forEachEntry(day, [&](const char *fileName, EntryKind fileKind, ino_t inode) {
                if (fileKind != EntryKind::File)
                    return;
                const QByteArrayView name(fileName);
                // The predicate runs under the lock here, so it must not call back into the store.
                if (isRecordFileName(name) && predicate(recordFileNameTime(name))) {
                    // The name is copied because readdir() may reuse its buffer for the next
                    // entry.
                    doomed.push_back(DoomedFile {index, inode, name.toByteArray()});
                    any = true;
                }
            });
            if (any)
                folders.push_back(std::move(day));
        });
    }
    // Other threads may scan and write during this, which can be long for many files.
    const qsizetype removed = unlinkAll(folders, doomed);

    QMutexLocker locker(&m_lock);
    // The same test is applied to the rows' own times, after the unlinks. Rows that were appended
    // to matching records while the lock was free are therefore dropped too.
    removeVectorsLocked([&predicate](const Index::RowKey &row) { return predicate(row.capturedAtMillis); });
    // Day folders left empty go; one that still holds anything, or is named
    // otherwise, stays.
    forEachEntry(base, [&](const char *dayName, EntryKind kind, ino_t) {
        // With AT_REMOVEDIR the call fails on a folder that is not empty, so no check is needed
        // first and a record written meanwhile keeps its folder.
        if (kind == EntryKind::Folder && isDayFolderName(QFile::decodeName(dayName)))
            ::unlinkat(base.fd(), dayName, AT_REMOVEDIR);
    });
    return removed;
}

// The id stands inside the JSON and not in the file name, so every record has to be decoded.
// Emptied day folders stay, unlike after a removal by time.
qsizetype LocalWorkMemoryStore::removeRecordsWithIds(const QSet<QUuid> &ids)
{
    qsizetype removed = 0;
    for (const QString &file : recordFiles()) {
        const auto record = readRecord(file);
        if (record && ids.contains(record->id) && QFile::remove(file))
            ++removed;
    }
    QMutexLocker locker(&m_lock);
    // Goes by the ids alone, so rows are dropped also where no record file was found or removed.
    removeVectorsLocked([&ids](const Index::RowKey &row) { return ids.contains(row.captureID); });
    return removed;
}

qsizetype LocalWorkMemoryStore::removeAll()
{
    // The record files go several at a time, as the prune's do; the rest of
    // the folder (the index, anything else) after them.
    const qsizetype removed = removeRecordsAt([](qint64) { return true; });
    // The lock was free for a moment, so a record written since the first step is deleted here
    // without being counted.
    QMutexLocker locker(&m_lock);
    QDir(root()).removeRecursively();
    return removed;
}

qsizetype LocalWorkMemoryStore::prune(const QDateTime &now)
{
    // With the default retention, 2592000 s become 2592000000 ms. If `now` is 3000000000, the
    // cutoff is 408000000: a record of 407999999 goes and one of 408000000 stays.
    const qint64 cutoff = now.toMSecsSinceEpoch() - qint64(m_retention * 1000.0);
    return removeRecordsAt([cutoff](qint64 millis) { return millis < cutoff; });
}

} // namespace ph::workmemory
