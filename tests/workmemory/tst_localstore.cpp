// The work-memory store on real files under a temporary XDG_DATA_HOME:
// scans, windows, deletions, the index appends (a torn tail kept to its
// whole rows, a process killed mid-append), file modes and the retention
// prune on the manual clock.

#include "core/Clock.h"
#include "support/ReadOnlyFolder.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/WorkMemoryRetention.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ph::workmemory;
namespace Index = ph::workmemory::WorkMemoryVectorIndex;

namespace {

// Fixed, so that the limits can be worked out by hand: thirty days earlier is 8 February 2025,
// 12:00 UTC.
const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);

// Every call makes a new id, so two records with the same time and text are still different
// records. The hash is computed from the text and always agrees with it.
WorkMemoryRecord makeRecord(const QDateTime &at, const QString &text)
{
    WorkMemoryRecord record;
    record.id = QUuid::createUuid();
    record.capturedAt = at;
    record.bundleId = "org.mozilla.firefox";
    record.appName = "Firefox";
    record.text = text;
    record.nodes = 3;
    record.trigger = "focus";
    record.contentHash = sha256Hex(text);
    record.representedCount = 1;
    return record;
}

// The start tells several rows of one capture apart. The 512 values of 0.25 fill a row completely,
// and 0.25 survives half precision unchanged.
Index::Row makeRow(const WorkMemoryRecord &record, qint32 start = 0)
{
    return {record.id, captureMillis(record.capturedAt), start, 10, std::vector<float>(512, 0.25f)};
}

// A path that cannot be read gives -1, which equals no expected mode, so a missing file fails the
// comparison. The mask drops the file type bits.
int modeOf(const QString &path)
{
    struct stat info
    { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// An empty result can mean an empty file or one that did not open; tests that care about the
// difference ask QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes around the store to plant damaged, foreign or very many files. Missing folders are made and
// earlier content is replaced, not appended to.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Each test builds its own store on the tree that init() prepared, then checks both what the store
// answers and what is on disk.
class TestLocalStore : public QObject
{
    Q_OBJECT

private:
    // Replaced before each test; letting go of the old object deletes its whole tree, so nothing
    // is carried over.
    std::unique_ptr<QTemporaryDir> m_data;
    // Where the store is expected to put its files, worked out here independently and compared
    // with root() in writesPrivateFiles.
    QString m_root;

    // Uses the same naming function as the records themselves, so the tests find the right folder
    // without spelling out the date.
    QString dayPath(const QDateTime &at) const { return m_root + "/" + dayFolderName(at); }
    QString indexOf(const QDateTime &at) const { return dayPath(at) + "/index.svec"; }

private slots:
    // Qt Test calls this before every test function. The environment has to be set here, before a
    // test constructs its store.
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toLocal8Bit());
        // A value inherited from the caller's environment is dropped, so the tests start alike
        // wherever they run.
        qunsetenv("PH_UITEST_STORE_ROOT");
        m_root = m_data->path() + "/Parleyhound/WorkMemory";
    }

    void writesPrivateFiles()
    {
        // A tree an older version left readable by others.
        QVERIFY(QDir().mkpath(m_root));
        // In Qt's hexadecimal permissions this lets the group and others read and enter the
        // folder, so the 0700 expected below proves that the store tightened an existing root.
        QFile::setPermissions(m_root, QFileDevice::Permissions(0x7755));
        LocalWorkMemoryStore store;
        QCOMPARE(store.root(), m_root);
        const auto record = makeRecord(kNow, "hello");
        QVERIFY(store.write(record));
        QVERIFY(store.appendVectors({makeRow(record)}, record.capturedAt));
        const QString file = dayPath(kNow) + "/" + recordFileName(record);
        QVERIFY(QFile::exists(file));
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(indexOf(kNow)), 0600);
        QCOMPARE(modeOf(dayPath(kNow)), 0700);
        QCOMPARE(modeOf(m_root), 0700);
        // An append keeps the mode.
        QVERIFY(store.appendVectors({makeRow(record, 10)}, record.capturedAt));
        QCOMPARE(modeOf(indexOf(kNow)), 0600);
        // The expected record makes the same trip through encoding and decoding, because the file
        // form does not keep everything: milliseconds, for one, are lost.
        QCOMPARE(store.records(10), QList<WorkMemoryRecord> {*decodeRecord(encodeRecord(record))});
    }

    void scanStopsAfterTheDayThatReachesTheLimit()
    {
        LocalWorkMemoryStore store;
        // Eight in the morning local time, so that captures a minute apart, twenty at most, stay
        // far from midnight and within one day.
        const QDateTime today = QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::LocalTime);
        for (int i = 0; i < 15; ++i)
            QVERIFY(store.write(makeRecord(today.addSecs(60 * i), QString("today %1").arg(i))));
        for (int i = 0; i < 20; ++i)
            QVERIFY(store.write(makeRecord(today.addDays(-1).addSecs(60 * i), QString("yesterday %1").arg(i))));
        // The limit is checked between days, not files: today alone has 15, which reaches 10, so
        // all 15 are listed and yesterday's 20 are left out. records() then cuts to exactly ten,
        // "today 14" down to "today 5".
        QCOMPARE(store.recordFiles(10).size(), 15);
        const auto records = store.records(10);
        QCOMPARE(records.size(), 10);
        QCOMPARE(records.first().text, "today 14");
        QCOMPARE(records.last().text, "today 5");
        QCOMPARE(store.recordCount(), 35);
        QCOMPARE(store.records(100).size(), 35);

        // Three of the ten newest damaged: seven come back.
        const QStringList newest = store.recordFiles(10);
        for (int i : {0, 4, 9})
            writeRaw(newest[i], "{ torn");
        // A damaged file uses up its place within the limit. The five older captures of today do
        // not move up to replace it, so 10 - 3 = 7.
        QCOMPARE(store.records(10).size(), 7);
        QCOMPARE(store.recordCount(), 35); // still counted
        QVERIFY(QFile::exists(newest[0])); // and never deleted by a scan
    }

    void windows()
    {
        LocalWorkMemoryStore store;
        // The 123 milliseconds matter: the content of the file loses them, so a window that begins
        // at exactly this time can include the record only if the time comes from the file name.
        const auto record = makeRecord(kNow.addMSecs(123), "at");
        QVERIFY(store.write(record));
        const QDateTime at = record.capturedAt;
        QCOMPARE(store.records(10, at, at.addSecs(1)).size(), 1); // from included
        QCOMPARE(store.records(10, at.addSecs(-1), at).size(), 0); // to excluded
        QCOMPARE(store.records(10, at.addMSecs(1)).size(), 0);
        // Matching is exact to the millisecond; one more and nothing is found. An empty set of
        // times means no records, not all of the day.
        QCOMPARE(store.recordsOnDay({captureMillis(at)}, at).size(), 1);
        QCOMPARE(store.recordsOnDay({captureMillis(at) + 1}, at).size(), 0);
        QCOMPARE(store.recordsOnDay({}, at).size(), 0);
    }

    void foreignFolders()
    {
        LocalWorkMemoryStore store;
        QVERIFY(store.write(makeRecord(kNow, "real")));
        // A folder not named like a day is scanned and sorts by its name;
        // a file copied in by hand has the time 0.
        writeRaw(m_root + "/zz-notes/123-abc.json", "{}");
        // This folder is named like a day but its file carries no time, so it is the one that
        // shows an emptied day folder being removed.
        writeRaw(m_root + "/2025-03-11/notes.json", "{}");
        QVERIFY(QDir().mkpath(m_root + "/archive"));
        const QStringList files = store.recordFiles();
        // All three are listed, newest folder name first: "zz-notes" sorts after any digit, then
        // 2025-03-11, then the real capture of 2025-03-10. Listing does not look inside the files.
        QCOMPARE(files.size(), 3);
        QVERIFY(files[0].contains("/zz-notes/"));
        QVERIFY(files[1].endsWith("/2025-03-11/notes.json"));
        // "{}" does not decode to a record, so only the real capture comes back.
        QCOMPARE(store.records(10).size(), 1);

        // The prune takes what is old by its name, and leaves folders it does
        // not name itself even when they are empty.
        QCOMPARE(store.prune(kNow), 2);
        QVERIFY(QDir(m_root + "/archive").exists());
        QVERIFY(QDir(m_root + "/zz-notes").exists());
        QVERIFY(!QDir(m_root + "/2025-03-11").exists());
        QCOMPARE(store.recordCount(), 1);
    }

    // The column rowsAfter counts the new row too, so the rows kept from the existing file are one
    // fewer.
    void appends_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("headerKept");
        // The vector is left empty; encoding still gives a row of full length, which the cases
        // below cut or repeat.
        const QByteArray row = Index::encodeRows({Index::Row {QUuid::createUuid(), 5, 0, 1, {}}});
        QTest::newRow("valid: appended") << Index::header() + row << 2 << true;
        QTest::newRow("header and a torn row: cut back to the header")
            << Index::header() + QByteArray(1055, 'x') << 1 << true;
        // A header of 8 bytes, two rows of 1056 and 500 bytes of a third. The file is cut at 8 + 2
        // * 1056 = 2120 and the new row follows there.
        QTest::newRow("torn after two rows: both kept") << Index::header() + row + row + row.first(500) << 3 << true;
        // The row behind the wrong header is whole, yet it is not kept: without a valid header
        // nothing after it is believed.
        QTest::newRow("wrong header: replaced") << QByteArray("XXXX") + Index::header().mid(4) + row << 1 << false;
        QTest::newRow("shorter than a header: replaced") << QByteArray("PHW") << 1 << false;
    }
    void appends()
    {
        QFETCH(QByteArray, existing);
        QFETCH(int, rowsAfter);
        QFETCH(bool, headerKept);
        LocalWorkMemoryStore store;
        const auto record = makeRecord(kNow, "x");
        writeRaw(indexOf(kNow), existing);
        QVERIFY(store.appendVectors({makeRow(record)}, kNow));
        const QByteArray after = readAll(indexOf(kNow));
        const auto rows = Index::decode(after);
        QVERIFY(rows);
        QCOMPARE(rows->size(), rowsAfter);
        // The appended row has to be last, which also shows that it was not written over an
        // earlier one.
        QCOMPARE(rows->last().captureID, record.id);
        // The kept part must be unchanged byte for byte, not merely decode to equal rows. With
        // three rows afterwards that is the first 2120 bytes.
        if (headerKept)
            QCOMPARE(after.first(8 + (rowsAfter - 1) * Index::kRowSize),
                     existing.first(8 + (rowsAfter - 1) * Index::kRowSize));
        // Having nothing to append counts as success.
        QVERIFY(store.appendVectors({}, kNow));
    }

    void killedMidAppend()
    {
        LocalWorkMemoryStore store;
        QVERIFY(store.appendVectors({makeRow(makeRecord(kNow, "first"))}, kNow));
        // One row makes this 8 + 1056 = 1064 bytes. The wait below asks for more than 48 rows
        // beyond that, which a single batch of the child cannot reach, so the child is already
        // past its first append when it is killed.
        const qint64 before = QFileInfo(indexOf(kNow)).size();
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child must never leave this block. If it returned, it would carry on with the
        // remaining tests as a second copy of the program; the endless loop leaves the signal as
        // its only way out.
        if (child == 0) {
            // Appends a capture's 48 rows at a time until it is killed.
            QList<Index::Row> rows;
            const auto record = makeRecord(kNow, "child");
            for (int i = 0; i < 48; ++i)
                rows.append(makeRow(record, i));
            for (;;) {
                store.appendVectors(rows, kNow);
                ::usleep(1000);
            }
        }
        // Killed once it has appended, in the midst of its appends.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(indexOf(kNow)).size() > before + 48 * Index::kRowSize, 10'000);
        ::kill(child, SIGKILL);
        // Waiting collects the child and makes sure that it no longer writes when the file is
        // read. The status must show death by a signal, not an ordinary exit.
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        // Whatever the kill cut, the whole rows stay readable and the next
        // append leaves a well-formed file.
        const QByteArray killed = readAll(indexOf(kNow));
        // decodeWholeRows accepts a torn tail, which decode would refuse. At least the parent's
        // own first row has to be there.
        const auto whole = Index::decodeWholeRows(killed);
        QVERIFY(whole && whole->size() >= 1);
        const auto next = makeRecord(kNow, "after");
        QVERIFY(store.appendVectors({makeRow(next)}, kNow));
        const auto rows = Index::decode(readAll(indexOf(kNow)));
        QVERIFY(rows);
        // Exactly one more than before: the torn bytes are gone, and no whole row was given up to
        // remove them.
        QCOMPARE(rows->size(), whole->size() + 1);
        QCOMPARE(rows->last().captureID, next.id);
    }

    void deleteRecords()
    {
        LocalWorkMemoryStore store;
        // The 640 milliseconds make the record read back differ from the one written, which the
        // removal below has to cope with.
        const auto record = makeRecord(kNow.addMSecs(640), "to delete");
        const auto other = makeRecord(kNow.addSecs(5), "to keep");
        QVERIFY(store.write(record) && store.write(other));
        QVERIFY(store.appendVectors({makeRow(record), makeRow(record, 5), makeRow(other)}, kNow));
        // Read back from its file the record lost its milliseconds.
        const auto decoded = store.records(10, kNow, kNow.addSecs(1));
        QCOMPARE(decoded.size(), 1);
        // The record passed in has a time of whole seconds, while its file was named for .640, so
        // the store cannot rely on rebuilding the name from the record alone.
        QVERIFY(store.remove(decoded.first()));
        QCOMPARE(store.recordCount(), 1);
        auto rows = Index::decode(readAll(indexOf(kNow)));
        QVERIFY(rows);
        // Both rows of the deleted capture go, start 0 and start 5, and the row of the other
        // capture in the same file stays.
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().captureID, other.id);

        // A record whose file is gone: false, and its rows still go.
        QVERIFY(QFile::remove(dayPath(kNow) + "/" + recordFileName(other)));
        QVERIFY(!store.remove(other));
        // Its last row gone, the index file is removed and not left as a bare header.
        QVERIFY(!QFile::exists(indexOf(kNow)));
    }

    void removeByIds()
    {
        LocalWorkMemoryStore store;
        const auto kept = makeRecord(kNow, "kept");
        const auto gone = makeRecord(kNow.addSecs(1), "gone");
        // Has vectors but no record file, and lies on another day, so its index is a file of its
        // own.
        const auto orphan = makeRecord(kNow.addDays(-1), "orphan");
        QVERIFY(store.write(kept) && store.write(gone));
        QVERIFY(store.appendVectors({makeRow(kept), makeRow(gone)}, kNow));
        QVERIFY(store.appendVectors({makeRow(orphan)}, orphan.capturedAt));
        // The result counts deleted records, not index rows: 0 here, although the orphan's row is
        // removed and its index file with it.
        QCOMPARE(store.removeRecordsWithIds({orphan.id}), 0);
        QVERIFY(!QFile::exists(indexOf(orphan.capturedAt)));
        QCOMPARE(store.removeRecordsWithIds({gone.id}), 1);
        QCOMPARE(store.records(10).size(), 1);
        QCOMPARE(Index::decode(readAll(indexOf(kNow)))->size(), 1);
        // One header and one row, 8 + 1056 = 1064 bytes, over all days: the orphan's index no
        // longer adds anything.
        QVERIFY(store.indexByteCount() == 8 + Index::kRowSize);
        QVERIFY(store.recordsByteCount() > 0);
    }

    void removeAllThenWrite()
    {
        LocalWorkMemoryStore store;
        QVERIFY(store.write(makeRecord(kNow, "a")) && store.write(makeRecord(kNow.addDays(-3), "b")));
        QCOMPARE(store.removeAll(), 2);
        QVERIFY(!QDir(m_root).exists());
        // The same store object goes on after its root is gone, so the root has to be made again
        // on writing, and again with private modes.
        QVERIFY(store.write(makeRecord(kNow, "c")));
        QCOMPARE(modeOf(m_root), 0700);
        QCOMPARE(store.recordCount(), 1);
    }

    void pruneBoundaries()
    {
        LocalWorkMemoryStore store;
        // 30 * 86400 seconds. A record at exactly this time is kept; only a strictly older one
        // goes.
        const QDateTime cutoff = kNow.addSecs(-2592000);
        const auto exactly = makeRecord(cutoff, "exactly thirty days");
        // The single millisecond is lost in the file's content, so the decision has to come from
        // the time in the file name.
        const auto older = makeRecord(cutoff.addMSecs(-1), "a millisecond older");
        QVERIFY(store.write(exactly) && store.write(older));
        QCOMPARE(store.prune(kNow), 1);
        const auto left = store.records(10);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().text, exactly.text);
    }

    void pruneTakesWholeDays()
    {
        LocalWorkMemoryStore store;
        const QDateTime old = kNow.addDays(-40);
        const auto a = makeRecord(old, "a");
        const auto b = makeRecord(old.addSecs(10), "b");
        const auto fresh = makeRecord(kNow, "fresh");
        QVERIFY(store.write(a) && store.write(b) && store.write(fresh));
        QVERIFY(store.appendVectors({makeRow(a), makeRow(b)}, old));
        QVERIFY(store.appendVectors({makeRow(fresh)}, kNow));
        QCOMPARE(store.prune(kNow), 2);
        // With every record of the day gone, the index goes too and then the folder. Today's index
        // is untouched.
        QVERIFY(!QDir(dayPath(old)).exists());
        QVERIFY(QFile::exists(indexOf(kNow)));
        QCOMPARE(store.recordCount(), 1);
    }

    void pruneManyFilesAcrossDays()
    {
        // Enough files that the unlinks run on several threads: each old one
        // goes once and is counted once; what is fresh, not a record, or only
        // reached through a link stays, also in the day the cutoff splits,
        // whose files alternate between old and kept.
        LocalWorkMemoryStore store;
        const QDateTime old = kNow.addDays(-40);
        QList<Index::Row> rows;
        for (int day = 0; day < 4; ++day) {
            for (int i = 0; i < 150; ++i) {
                const auto record = makeRecord(old.addDays(-day).addSecs(i), "x");
                // The content is not a record at all: the prune judges by the name and must not
                // need to decode what it deletes.
                writeRaw(dayPath(record.capturedAt) + "/" + recordFileName(record), "{}");
                if (day == 0)
                    rows.append(makeRow(record));
            }
        }
        const QDateTime cutoff = kNow.addSecs(-2592000);
        QStringList kept;
        for (int i = 1; i <= 100; ++i) {
            // Each pass makes one file to delete and one to keep. For i = 1 they are 1 ms before
            // the cutoff and exactly at it, for i = 100 they are 100 ms before and 99 ms after.
            for (const QDateTime &at : {cutoff.addMSecs(-i), cutoff.addMSecs(i - 1)}) {
                const auto record = makeRecord(at, "split");
                writeRaw(dayPath(at) + "/" + recordFileName(record), "{}");
                if (at >= cutoff)
                    kept.append(dayPath(at) + "/" + recordFileName(record));
            }
        }
        const auto fresh = makeRecord(kNow, "fresh");
        QVERIFY(store.write(fresh));
        kept.append(dayPath(kNow) + "/" + recordFileName(fresh));
        // The fresh row is put into the old day's index on purpose. Rows are judged by their own
        // time, not by the folder they lie in, so it has to outlive the 150 beside it.
        QVERIFY(store.appendVectors(rows + QList<Index::Row> {makeRow(fresh)}, old));
        // Not a record, so it stays, and its folder has to stay with it although all 150 records
        // in there go.
        writeRaw(dayPath(old.addDays(-1)) + "/notes.txt", "kept");
        QTemporaryDir outside;
        const auto foreign = makeRecord(old, "outside");
        writeRaw(outside.path() + "/" + recordFileName(foreign), "{}");
        // The link is named like an old day and leads to an old record. Following it would delete
        // a file outside the store's root.
        QVERIFY(QFile::link(outside.path(), m_root + "/2024-01-01"));

        // 4 days of 150 files are 600, and the 100 on the old side of the cutoff make 700. The
        // linked file would make it 701.
        QCOMPARE(store.prune(kNow), 700);
        QStringList remaining = store.recordFiles();
        remaining.sort();
        kept.sort();
        QCOMPARE(remaining, kept);
        QVERIFY(!QDir(dayPath(old.addDays(-2))).exists());
        QVERIFY(QFile::exists(dayPath(old.addDays(-1)) + "/notes.txt"));
        QVERIFY(QFile::exists(outside.path() + "/" + recordFileName(foreign)));
        // The old day's index keeps the one row that is not old.
        const auto left = Index::decode(readAll(indexOf(old)));
        QVERIFY(left);
        // The expected row also goes through encoding and decoding, so that both sides have the
        // same stored form.
        QCOMPARE(*left,
                 QList<Index::Row> {Index::decode(Index::header() + Index::encodeRows({makeRow(fresh)}))->first()});
        // A second run finds nothing left to delete, so the first missed none.
        QCOMPARE(store.prune(kNow), 0);
    }

    void rangeDeletionIsInclusive()
    {
        LocalWorkMemoryStore store;
        const QDateTime from = kNow.addSecs(-3600);
        QVERIFY(store.write(makeRecord(from, "an hour ago")) && store.write(makeRecord(from.addMSecs(-1), "before")));
        // The caller's test decides on the record's time, and here it includes both ends. The
        // record one millisecond earlier falls outside.
        QCOMPARE(store.removeRecords([&](const QDateTime &date) { return date >= from && date <= kNow; }), 1);
        QCOMPARE(store.records(10).first().text, "before");
    }

    void failedRemovalsAreNotCounted()
    {
        LocalWorkMemoryStore store;
        const auto old = makeRecord(kNow.addDays(-40), "old");
        QVERIFY(store.write(old));
        {
            // Deleting a file needs write permission on its folder, so the unlink fails while this
            // object lives. The inner scope ends that before the second prune, which then
            // succeeds.
            ph::test::ReadOnlyFolder readOnly(dayPath(old.capturedAt));
            QCOMPARE(store.prune(kNow), 0);
        }
        QCOMPARE(store.recordCount(), 1);
        QCOMPARE(store.prune(kNow), 1);
    }

    void retentionAtStartAndDaily()
    {
        LocalWorkMemoryStore store;
        ph::ManualClock clock(kNow);
        QVERIFY(store.write(makeRecord(kNow.addDays(-31), "past retention")));
        // 29.5 days old: kept by the prune at start, and 30.5 days old after the clock has moved
        // on a day, so only the daily run can take it.
        QVERIFY(store.write(makeRecord(kNow.addDays(-29).addSecs(-43200), "twenty-nine and a half days")));
        QVERIFY(store.write(makeRecord(kNow, "today")));

        // The prune runs at start (whether capture is on or not: nothing here
        // reads the switch) and off the calling thread.
        WorkMemoryRetention retention(store, &clock);
        // Set up before start(), so that the first signal cannot be missed.
        QSignalSpy pruned(&retention, &WorkMemoryRetention::pruned);
        retention.start();
        // Still running when start() has returned, so the caller is not held up. The result
        // arrives later through the event loop, which wait() runs.
        QVERIFY(retention.isPruning());
        QVERIFY(pruned.wait());
        // takeFirst empties the spy again, so that each later check reads the result of its own
        // run.
        QCOMPARE(pruned.takeFirst().at(0).value<qsizetype>(), 1);
        QCOMPARE(store.recordCount(), 2);

        // A day of running later, without a restart.
        clock.advance(std::chrono::hours(24));
        QVERIFY(pruned.wait());
        QCOMPARE(pruned.takeFirst().at(0).value<qsizetype>(), 1);
        QCOMPARE(store.records(10).first().text, "today");

        // The clock moved back a year: nothing is lost early, nothing comes back.
        clock.setNow(kNow.addYears(-1));
        retention.pruneNow();
        QVERIFY(pruned.wait());
        QCOMPARE(pruned.takeFirst().at(0).value<qsizetype>(), 0);
        QCOMPARE(store.recordCount(), 1);
    }
};

// No display is needed, but the retention test does need the event loop that this main function's
// application object provides.
QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_localstore.moc"
