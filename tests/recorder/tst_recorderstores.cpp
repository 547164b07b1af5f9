/*
 * Exercises the recorder's on-disk stores (meetings, decisions, threads, dictionary) against real
 * files in a temporary home folder that is emptied and refilled with fixture meetings before a
 * test runs. Most tests follow one path: prepare files, open a store, change something, then check
 * three views of the result, namely the store in memory, the bytes on disk and a second store that
 * reads the folder anew. Failures are made for real, with read-only folders, a full disk, planted
 * links or a folder standing where a file should go, so that the checks cover what stays as it was
 * as well as what is reported.
 */
#include "core/Clock.h"
#include "platform/Folders.h"
#include "recorder/MeetingDate.h"
#include "recorder/MeetingIntelligence.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/StoreFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using ph::test::fileMode;
using ph::test::readAll;
using ph::test::writeAll;
using namespace ph;
using namespace ph::recorder;

namespace {

const QUuid kAcme = QUuid::fromString(QStringLiteral("11111111-1111-4111-8111-111111111111"));
// Its fixture holds one transcript line and one action item that cannot be read, which is why
// tests about partial loading and kept originals use this meeting.
const QUuid kPartial = QUuid::fromString(QStringLiteral("22222222-2222-4222-8222-222222222222"));
// Its fixture ends in ".JSON", and the extension is matched by case, so this meeting is expected
// to be absent from the list.
const QUuid kUpperCase = QUuid::fromString(QStringLiteral("33333333-3333-4333-8333-333333333333"));
const QUuid kHidden = QUuid::fromString(QStringLiteral("44444444-4444-4444-8444-444444444444"));
// Stored in exported-meeting.json, so its path cannot be worked out from its id; deleting it shows
// that the store remembers which file a meeting was read from.
const QUuid kOtherName = QUuid::fromString(QStringLiteral("55555555-5555-4555-8555-555555555555"));

// Keeps the store's order, so comparing the result checks the sorting as well as which meetings
// are present.
QList<QUuid> ids(const QList<OrvoMeeting> &meetings)
{
    QList<QUuid> list;
    for (const OrvoMeeting &meeting : meetings)
        list.append(meeting.id);
    return list;
}

// Returns bare file names, not paths. Dot files are included so that a hidden temporary file left
// behind by a write is found too, and a folder that does not exist gives an empty list.
QStringList filesMatching(const QString &dir, const QString &pattern)
{
    return QDir(dir).entryList({pattern}, QDir::Files | QDir::Hidden);
}

// A new random id is made on each call, so a built meeting does not replace a fixture or an
// earlier built one, even with the same start time. The end and the duration agree: 120 seconds
// after the start.
OrvoMeeting builtMeeting(const QDateTime &start)
{
    return OrvoMeeting::make(QUuid::createUuid(), start, start.addSecs(120), 120, QStringLiteral("Zoom"),
                             {TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("Hello"),
                                                   start.addSecs(3), 0, 2500, QStringLiteral("S1"))});
}

} // namespace

// Qt Test treats the private slots as tests, runs init() before a test function and again before
// each of its data rows, and takes the rows from the slot of the same name ending in _data. One
// object serves the whole run, so whatever is kept in members or environment variables has to be
// reset in init().
class TestRecorderStores : public QObject
{
    Q_OBJECT

private:
    // The path stays the same for the whole run; init() empties the folder rather than making a
    // new one.
    QTemporaryDir m_home;
    // Set by init() after the environment is prepared, since the path depends on XDG_DATA_HOME.
    QString m_meetings;

    // An empty name gives the fixtures folder itself, which is how init() lists it. PH_TEST_DATA
    // has to point at the test data folder before the program starts.
    QString fixture(const QString &name) const
    {
        return QDir(qEnvironmentVariable("PH_TEST_DATA")).filePath(QStringLiteral("fixtures/Meetings/") + name);
    }

private slots:
    void init()
    {
        // The order matters: the old contents go first, then the variables are set, and only then
        // is storeDirectory() asked, because its answer follows them. A test that stops halfway
        // therefore leaves neither files nor a changed store root to the next one.
        QVERIFY(m_home.isValid());
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/data")));
        // storeRoot() sets this variable and clears it on its last line, which a failed check
        // would skip.
        qunsetenv("PH_UITEST_STORE_ROOT");
        m_meetings = storeDirectory(QStringLiteral("Meetings"));
        QDir().mkpath(m_meetings);
        const QDir fixtures(fixture(QString()));
        // Works on copies, so tests may rewrite and delete meetings without touching the fixtures.
        // Hidden files are asked for by name because entryList() leaves them out otherwise.
        for (const QString &name : fixtures.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::copy(fixtures.filePath(name), QDir(m_meetings).filePath(name)));
    }

    // The override moves a store's folder as a whole: with the root at <home>/ui, the meetings go
    // to <home>/ui/Meetings and the application data folder plays no part.
    void storeRoot()
    {
        QCOMPARE(storeDirectory(QStringLiteral("Meetings")),
                 platform::Folders::appData() + QStringLiteral("/Meetings"));
        qputenv("PH_UITEST_STORE_ROOT", "");
        QCOMPARE(storeDirectory(QStringLiteral("Memory")), platform::Folders::appData() + QStringLiteral("/Memory"));
        qputenv("PH_UITEST_STORE_ROOT", QFile::encodeName(m_home.path() + QStringLiteral("/ui")));
        QCOMPARE(storeDirectory(QStringLiteral("Meetings")), m_home.path() + QStringLiteral("/ui/Meetings"));
        OrvoHistoryStore store;
        QCOMPARE(store.directory(), m_home.path() + QStringLiteral("/ui/Meetings"));
        // Nothing was copied to the overridden root, so an empty list proves that the store really
        // reads there and not from the fixtures in the usual place.
        QVERIFY(store.meetings().isEmpty());
        // The dictionary never follows the test root.
        QCOMPARE(OrvoDictionaryStore().filePath(), platform::Folders::appData() + QStringLiteral("/Dictionary.json"));
        qunsetenv("PH_UITEST_STORE_ROOT");
    }

    void loadsEveryReadableMeeting()
    {
        // Taken before a store is opened, so the comparison at the end shows that loading leaves a
        // file that is no meeting byte for byte as it was.
        const QByteArray notes = readAll(QDir(m_meetings).filePath(QStringLiteral("notes.json")));
        OrvoHistoryStore store;
        // Newest first; the ".JSON" file and the file that is no meeting are not listed.
        QCOMPARE(ids(store.meetings()), QList<QUuid>({kOtherName, kAcme, kPartial, kHidden}));
        QVERIFY(!store.meeting(kUpperCase));
        // The bad line and the action item without a task are left out; the rest stays.
        QCOMPARE(store.droppedAtLoad(), qint64(2));
        // Said to the user: the meeting read in part, not the files that are no meeting.
        QCOMPARE(
            store.loadNotice(),
            QStringLiteral("Parts of a meeting could not be read and are not shown; the files are kept as they were."));
        const OrvoMeeting partial = *store.meeting(kPartial);
        QCOMPARE(partial.lines.size(), 1);
        QCOMPARE(partial.lines.first().text, QStringLiteral("Kept line"));
        QCOMPARE(partial.summary->actionItems,
                 QList<OrvoSummary::ActionItem>({{QStringLiteral("Call the vendor"), std::nullopt, std::nullopt}}));
        QCOMPARE(store.meetingsForCompany(QStringLiteral("acme.com")).size(), 1);
        // The company key is compared exactly, so a capital letter finds nothing.
        QVERIFY(store.meetingsForCompany(QStringLiteral("Acme.com")).isEmpty());
        QCOMPARE(readAll(QDir(m_meetings).filePath(QStringLiteral("notes.json"))), notes);
    }

    // Loading the partial meeting drops two items, so the first rewrite would lose them for good.
    // The store therefore copies the file to <name>.json.orig before it writes.
    void firstRewriteKeepsTheOriginal()
    {
        const QString path = QDir(m_meetings).filePath(uuidText(kPartial) + QStringLiteral(".json"));
        const QByteArray original = readAll(path);
        {
            OrvoHistoryStore store;
            QVERIFY(store.setSpeakerName(kPartial, QStringLiteral("S1"), QStringLiteral("Dana")));
            QCOMPARE(readAll(path + QStringLiteral(".orig")), original);
            // The second rewrite starts from a file that is already reduced. Were the copy taken
            // again, it would replace the only complete version.
            QVERIFY(store.setSpeakerName(kPartial, QStringLiteral("S1"), QStringLiteral("Dana Lee")));
            QCOMPARE(readAll(path + QStringLiteral(".orig")), original);
        }
        OrvoHistoryStore reread;
        // Still four meetings: the .orig file beside the rewritten one is not listed as a fifth.
        QCOMPARE(reread.meetings().size(), 4);
        // The rewritten file holds only what could be read, so a new load has nothing left to
        // drop.
        QCOMPARE(reread.droppedAtLoad(), qint64(0));
        QCOMPARE(reread.meeting(kPartial)->speakerNames->value(QStringLiteral("S1")), QStringLiteral("Dana Lee"));
    }

    // Start times that could come back changed from a save: one with milliseconds, one from a
    // clock finer than milliseconds, and one in local time. QDateTime compares instants, so the
    // local one may be read back in another time zone and still be equal.
    void savedMeetingsReadBack_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::newRow("milliseconds") << QDateTime::fromMSecsSinceEpoch(1'741'000'000'123, Qt::UTC);
        // The clock value has 456789 nanoseconds beyond the millisecond. It goes through
        // normalizeMeetingDate() first, and the meeting built from the result has to equal the one
        // read back. The expression needs a system_clock that ticks in nanoseconds, as in
        // libstdc++; a coarser one would call for a duration_cast.
        QTest::newRow("sub-millisecond") << normalizeMeetingDate(
            std::chrono::system_clock::time_point(std::chrono::nanoseconds(1'741'000'000'123'456'789LL)));
        QTest::newRow("local time") << QDateTime(QDate(2025, 3, 5), QTime(9, 30, 1, 7), Qt::LocalTime);
    }
    void savedMeetingsReadBack()
    {
        QFETCH(QDateTime, start);
        const OrvoMeeting meeting = builtMeeting(start);
        {
            OrvoHistoryStore store;
            QSignalSpy changed(&store, &OrvoHistoryStore::meetingsChanged);
            QVERIFY(store.save(meeting));
            // Saving the same meeting again replaces it: the signal comes a second time, but the
            // list still holds the id once.
            QVERIFY(store.save(meeting));
            QCOMPARE(changed.count(), 2);
            QCOMPARE(ids(store.meetings()).count(meeting.id), 1);
        }
        // The trailing wildcard also matches names such as <id>.json.orig, so a count of one means
        // that the second save left neither a copy nor a temporary file behind.
        QCOMPARE(filesMatching(m_meetings, uuidText(meeting.id) + QStringLiteral("*")).size(), 1);
        QCOMPARE(*OrvoHistoryStore().meeting(meeting.id), meeting);
        // Only the owner may enter the folder or read the file, since meetings hold private
        // conversations.
        QCOMPARE(fileMode(m_meetings), 0700);
        QCOMPARE(fileMode(QDir(m_meetings).filePath(uuidText(meeting.id) + QStringLiteral(".json"))), 0600);
    }

    void equalStartTimesPutTheSavedOneFirst()
    {
        OrvoHistoryStore store;
        const OrvoMeeting listed = *store.meeting(kAcme);
        OrvoMeeting twin = builtMeeting(listed.startedAt);
        QVERIFY(store.save(twin));
        // The whole order is kOtherName, twin, kAcme, kPartial, kHidden, so the two entries from
        // index 1 are the pair with the same start. The one just saved comes ahead of the one
        // already listed.
        QCOMPARE(ids(store.meetings()).mid(1, 2), QList<QUuid>({twin.id, kAcme}));
    }

    void deleteRemovesEveryFileOfTheMeeting()
    {
        // Declared outside the block so that it outlives the history store it follows.
        OrvoDecisionStore decisions;
        {
            OrvoHistoryStore store;
            // Has to come before the first removal: the decision store learns of a deleted meeting
            // through this link and then drops its own file and its entry in memory.
            decisions.followDeletions(store);
            decisions.record(kAcme, QStringLiteral("Send the deck"), OrvoCommitmentVerdict::Accept);
            OrvoMeeting withAudio = *store.meeting(kAcme);
            writeAll(store.audioFilePath(kAcme), "audio");
            writeAll(store.analysisAudioFilePath(kAcme), "analysis");
            withAudio.audioFileName = QStringLiteral("%1.m4a").arg(uuidText(kAcme));
            QVERIFY(store.save(withAudio));
            // Counts the 5 bytes of "audio" and leaves out the 8 bytes of "analysis"; counting
            // both would give 13.
            QCOMPARE(store.totalAudioBytes(), qint64(5));
            QCOMPARE(store.audioPath(withAudio), std::optional(store.audioFilePath(kAcme)));

            QVERIFY(store.remove(kAcme));
            QVERIFY(store.remove(kOtherName));
            QVERIFY(!store.meeting(kAcme) && !store.meeting(kOtherName));
            // Covers the meeting file, the audio and the analysis audio at once, because all their
            // names begin with the id.
            QVERIFY(filesMatching(m_meetings, uuidText(kAcme) + QStringLiteral("*")).isEmpty());
            QVERIFY(!QFile::exists(QDir(m_meetings).filePath(QStringLiteral("exported-meeting.json"))));
            QVERIFY(!QFile::exists(decisions.filePath(kAcme)));
            QVERIFY(decisions.byMeeting().isEmpty());

            // An id that is not listed loses its meeting file, never its audio.
            const QUuid stray = QUuid::createUuid();
            writeAll(store.meetingFilePath(stray), "{}");
            writeAll(store.audioFilePath(stray), "audio");
            QVERIFY(store.remove(stray));
            QVERIFY(!QFile::exists(store.meetingFilePath(stray)));
            QVERIFY(QFile::exists(store.audioFilePath(stray)));
        }
        OrvoHistoryStore reread;
        QCOMPARE(ids(reread.meetings()), QList<QUuid>({kPartial, kHidden}));
    }

    // The audio a meeting names goes with it when it lies in the meetings
    // folder; a name leading anywhere else leaves that file alone.
    void deleteRemovesTheAudioTheMeetingNames_data()
    {
        QTest::addColumn<QString>("audioName"); // "<outside>" stands for the outside folder
        QTest::addColumn<QString>("audioFile"); // relative to the meetings folder, or under <outside>
        QTest::addColumn<bool>("audioRemoved");

        QTest::newRow("its own name") << QStringLiteral("%1.m4a").arg(uuidText(kAcme))
                                      << QStringLiteral("%1.m4a").arg(uuidText(kAcme)) << true;
        // Plain string literals are enough here, because Qt Test stores a const char * in a row as
        // a QString, the type of the column.
        QTest::newRow("another name") << "Call with Acme.m4a"
                                      << "Call with Acme.m4a" << true;
        QTest::newRow("in a folder inside") << "kept/acme.m4a"
                                            << "kept/acme.m4a" << true;
        QTest::newRow("up and out") << "../outside.m4a"
                                    << "../outside.m4a" << false;
        // Followed step by step, "kept/.." is the meetings folder, the next ".." is its parent,
        // "Meetings" goes back in and the last ".." leaves again. The path ends beside the folder,
        // although a part of it names the folder itself.
        QTest::newRow("up, out and back in") << "kept/../../Meetings/../outside.m4a"
                                             << "../outside.m4a" << false;
        QTest::newRow("absolute path") << "<outside>/audio.m4a"
                                       << "<outside>/audio.m4a" << false;
        // The name has no ".." and looks local. Only following the "linked" folder shows that the
        // file lies outside, so a check on the text alone would let the delete go through.
        QTest::newRow("through a link to a folder outside") << "linked/audio.m4a"
                                                            << "<outside>/audio.m4a" << false;
    }

    void deleteRemovesTheAudioTheMeetingNames()
    {
        QFETCH(QString, audioName);
        QFETCH(QString, audioFile);
        QFETCH(bool, audioRemoved);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        // Made for every row, though one row uses it, so the layout on disk is the same
        // throughout.
        QVERIFY(QFile::link(outside.path(), QDir(m_meetings).filePath(QStringLiteral("linked"))));
        audioName.replace(QStringLiteral("<outside>"), outside.path());
        // Works out where the audio really lies, apart from the name the meeting gives it. For
        // "../outside.m4a" the cleaned path is a file next to the meetings folder.
        const QString audioPath = audioFile.startsWith(u"<outside>")
            ? QString(audioFile).replace(QStringLiteral("<outside>"), outside.path())
            : QDir::cleanPath(QDir(m_meetings).filePath(audioFile));
        writeAll(audioPath, "audio");
        // The file the store names itself stays unless the meeting names it.
        const QString ownName = QStringLiteral("%1.m4a").arg(uuidText(kAcme));
        // In the first row the two names are the same and the file is already there; writing it
        // again would only replace its contents.
        if (audioFile != ownName)
            writeAll(QDir(m_meetings).filePath(ownName), "own");

        OrvoHistoryStore store;
        OrvoMeeting withAudio = *store.meeting(kAcme);
        withAudio.audioFileName = audioName;
        QVERIFY(store.save(withAudio));
        // Checked before the removal, while the file still exists, so an empty result comes from
        // where the file lies and not from its absence.
        QCOMPARE(store.audioPath(withAudio).has_value(), audioRemoved);
        QSignalSpy removed(&store, &OrvoHistoryStore::removed);

        QVERIFY(store.remove(kAcme));
        QVERIFY(!store.meeting(kAcme));
        QVERIFY(!QFile::exists(store.meetingFilePath(kAcme)));
        // One signal for one meeting, however many files went with it.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(QFile::exists(audioPath), !audioRemoved);
        // The file named after the id goes only in the first row, where the meeting names it. In
        // the others it has to stay, which shows that the delete goes by the name in the record
        // and does not guess.
        QCOMPARE(QFile::exists(QDir(m_meetings).filePath(ownName)), audioFile != ownName);
    }

    // A link planted in the meetings folder under the audio's own name (to a
    // file of the user's, or a hard link to it) is never followed: the
    // meeting has no audio to play or count, and deleting the meeting takes
    // the link away, never the file it leads to.
    void aLinkInPlaceOfTheAudioIsNotFollowed_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("symbolic link") << true;
        QTest::newRow("hard link") << false;
    }
    void aLinkInPlaceOfTheAudioIsNotFollowed()
    {
        QFETCH(bool, symbolic);
        // Placed inside the home folder so that it shares a file system with the meetings: a hard
        // link cannot cross from one file system to another.
        QTemporaryDir outside(m_home.filePath(QStringLiteral("outside-XXXXXX")));
        QVERIFY(outside.isValid());
        const QString victim = outside.filePath(QStringLiteral("interview.m4a"));
        writeAll(victim, "the user's own recording");
        OrvoHistoryStore store;
        OrvoMeeting withAudio = *store.meeting(kAcme);
        withAudio.audioFileName = QStringLiteral("%1.m4a").arg(uuidText(kAcme));
        // Saved before the link is planted, so the record names an audio file that does not exist
        // yet and the link then takes its place.
        QVERIFY(store.save(withAudio));
        const QByteArray planted = QFile::encodeName(store.audioFilePath(kAcme));
        // The two kinds need different checks. A symbolic link can be told by its type, while a
        // hard link is a regular file like any other and gives itself away only by its link count.
        QCOMPARE(symbolic ? ::symlink(QFile::encodeName(victim).constData(), planted.constData())
                          : ::link(QFile::encodeName(victim).constData(), planted.constData()),
                 0);

        QVERIFY(!store.audioPath(withAudio));
        QCOMPARE(store.totalAudioBytes(), qint64(0));
        QVERIFY(store.remove(kAcme));
        // QFileInfo::exists() follows links and returns false for one whose target is gone, so the
        // second check is needed to show that the link itself was taken away.
        QVERIFY(!QFileInfo::exists(store.audioFilePath(kAcme)) && !QFileInfo(store.audioFilePath(kAcme)).isSymLink());
        QCOMPARE(readAll(victim), QByteArray("the user's own recording"));
    }

    // When a file of the meeting cannot be removed, the meeting stays listed
    // and on disk, and the error names the file.
    void failedDeleteKeepsTheMeeting()
    {
        OrvoHistoryStore store;
        OrvoMeeting withAudio = *store.meeting(kAcme);
        withAudio.audioFileName = QStringLiteral("%1.m4a").arg(uuidText(kAcme));
        QVERIFY(store.save(withAudio));
        // The meeting has to own two files here, so that a delete stopped partway would show as
        // one of them missing.
        writeAll(store.audioFilePath(kAcme), "audio");
        QSignalSpy changed(&store, &OrvoHistoryStore::meetingsChanged);
        QSignalSpy removed(&store, &OrvoHistoryStore::removed);
        {
            // Confined to this block: the folder gets its permissions back when the guard goes out
            // of scope, which the retry below depends on.
            const test::ReadOnlyFolder readOnly(m_meetings);
            const Expected<void, QString> result = store.remove(kAcme);
            QVERIFY(!result);
            QVERIFY2(result.error().contains(uuidText(kAcme)), qPrintable(result.error()));
            // The first letter is left out so that both "Permission denied" and "permission
            // denied" match.
            QVERIFY2(result.error().contains(QStringLiteral("ermission")), qPrintable(result.error()));
        }
        QVERIFY(store.meeting(kAcme));
        // No signal may go out for a failed removal, or listeners such as the decision store would
        // drop their data for a meeting that is still there.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(removed.count(), 0);
        QVERIFY(QFile::exists(store.meetingFilePath(kAcme)));
        QVERIFY(QFile::exists(store.audioFilePath(kAcme)));
        // A new store reads the folder itself, so this shows that the file is still a complete
        // meeting and not merely present.
        QVERIFY(OrvoHistoryStore().meeting(kAcme));
        // Once the folder is writable again the same call removes it.
        QVERIFY(store.remove(kAcme));
        QVERIFY(!store.meeting(kAcme));
    }

    void attachAudioFromAnotherFileSystem()
    {
        // /dev/shm is a memory file system on Linux. A rename into a folder on another file system
        // fails, so the store has to copy the audio and then delete the source.
        QTemporaryDir shm(QStringLiteral("/dev/shm/ph-recorder-XXXXXX"));
        QVERIFY(shm.isValid());
        OrvoHistoryStore store;
        const QString first = shm.filePath(QStringLiteral("first.m4a"));
        writeAll(first, "first take");
        // The result is the bare file name, the form that a meeting keeps in audioFileName, and
        // not a path.
        QCOMPARE(store.attachAudio(first, kAcme), std::optional(uuidText(kAcme) + QStringLiteral(".m4a")));
        QVERIFY(!QFile::exists(first));
        QCOMPARE(readAll(store.audioFilePath(kAcme)), QByteArray("first take"));
        // The audio is private like the meeting file, whatever mode the source had.
        QCOMPARE(fileMode(store.audioFilePath(kAcme)), 0600);

        const QString second = shm.filePath(QStringLiteral("second.m4a"));
        writeAll(second, "second take");
        // Attaching again replaces the earlier audio under the same name.
        QVERIFY(store.attachAudio(second, kAcme));
        QCOMPARE(readAll(store.audioFilePath(kAcme)), QByteArray("second take"));

        // A move that fails leaves the audio that was there.
        QCOMPARE(store.attachAudio(shm.filePath(QStringLiteral("missing.m4a")), kAcme), std::nullopt);
        QCOMPARE(readAll(store.audioFilePath(kAcme)), QByteArray("second take"));
        // A copy in progress carries the .part ending; none may remain, neither after the two
        // moves that worked nor after the one that failed.
        QCOMPARE(filesMatching(m_meetings, QStringLiteral("*.part")), QStringList());
    }

    // A disk that fills up: a meeting that cannot be written whole is not
    // written at all (never an empty or cut-short file), the earlier file
    // stays, the store says the disk is full; audio that cannot be copied in
    // stays where it was.
    void fullDiskFailsTheWriteAndKeepsWhatWasThere()
    {
        const QString disk = m_home.path() + QStringLiteral("/small");
        QDir().mkpath(disk);
        // A small file system of its own makes the disk full for this test alone. Mounting needs
        // the right to do so. QProcess::execute() returns the exit code, so anything but 0 ends
        // the test here, before the unmount guard exists.
        QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                    QStringLiteral("size=256k"), QStringLiteral("tmpfs"), disk}),
                 0);
        // Created before the store and so run after the store is destroyed. The -l option detaches
        // the file system even if something on it is still in use.
        const auto unmount = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disk});
        });
        OrvoHistoryStore store(disk + QStringLiteral("/Meetings"));
        OrvoMeeting meeting = builtMeeting(QDateTime(QDate(2025, 3, 3), QTime(9, 0), Qt::UTC));
        QVERIFY(store.save(meeting));
        const QByteArray saved = readAll(store.meetingFilePath(meeting.id));
        QVERIFY(!saved.isEmpty());
        // Kept off the small disk: the source must not take up its space, and it has to survive
        // the failed copy.
        const QString source = QDir::temp().filePath(QStringLiteral("ph-full-disk-audio.m4a"));
        // 96 KiB fits into the 256 KiB disk once the filler is gone, so the same call can fail
        // first and succeed later.
        const QByteArray audio(96 * 1024, 'a');
        writeAll(source, audio);
        const auto removeSource = qScopeGuard([&] { QFile::remove(source); });

        // Full to the last byte.
        {
            QFile filler(disk + QStringLiteral("/filler"));
            // Without buffering, a write reports what the disk took. With it, QFile would accept
            // bytes into memory and the loop would run past the point where the disk is full.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024, 'x');
            // Whole blocks go in until one is cut short or refused; single bytes then fill
            // whatever is left, down to the last one.
            while (filler.write(block) == block.size()) { }
            while (filler.write("x", 1) == 1) { }
        }
        // Makes the new version differ from the saved one: two lines against one. The check on the
        // store's copy below can then tell whether the failed save leaked into memory.
        meeting.lines.append(meeting.lines.first());
        QVERIFY(!store.save(meeting));
        QVERIFY(store.lastWrite().diskFull);
        QCOMPARE(store.lastWrite().error, QStringLiteral("the disk is full"));
        QCOMPARE(readAll(store.meetingFilePath(meeting.id)), saved);
        QCOMPARE(store.meeting(meeting.id)->lines.size(), 1);
        QCOMPARE(store.attachAudio(source, meeting.id), std::nullopt);
        QCOMPARE(readAll(source), audio);
        // The wildcard after .m4a also catches a partial copy with a further ending.
        QCOMPARE(filesMatching(store.directory(), QStringLiteral("*.m4a*")), QStringList());
        // A full disk may still let a file be created and only refuse its contents, which would
        // leave an empty file under a valid name.
        for (const QString &name : filesMatching(store.directory(), QStringLiteral("*")))
            QVERIFY2(QFileInfo(store.directory() + u'/' + name).size() > 0, qPrintable(name));

        // With room again, both go through.
        QVERIFY(QFile::remove(disk + QStringLiteral("/filler")));
        QVERIFY(store.save(meeting));
        QCOMPARE(store.attachAudio(source, meeting.id), std::optional(uuidText(meeting.id) + QStringLiteral(".m4a")));
        QCOMPARE(readAll(store.audioFilePath(meeting.id)), audio);
        QVERIFY(!QFile::exists(source));
    }

    // Whether a path read back from a file lies inside a folder of the
    // application's: links are followed, names that climb out and folders
    // that merely share a prefix are not inside.
    void pathsInsideAFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("a file in it") << QStringLiteral("in/audio.m4a") << true;
        QTest::newRow("a file not written yet") << QStringLiteral("in/later.m4a") << true;
        QTest::newRow("in a subfolder") << QStringLiteral("in/sub/audio.wav") << true;
        QTest::newRow("the folder itself") << QStringLiteral("in") << false;
        QTest::newRow("climbing out") << QStringLiteral("in/../out/secret.txt") << false;
        QTest::newRow("a folder sharing the prefix") << QStringLiteral("in2/audio.m4a") << false;
        QTest::newRow("outside") << QStringLiteral("out/secret.txt") << false;
        QTest::newRow("a link leading out") << QStringLiteral("in/link.m4a") << false;
        // Differs from the file not written yet, although following either path finds nothing:
        // here an entry exists and leads out of the folder, so writing to it would create a file
        // elsewhere.
        QTest::newRow("a link to nowhere") << QStringLiteral("in/dangling.m4a") << false;
        QTest::newRow("a folder link leading out") << QStringLiteral("in/outlink/secret.txt") << false;
        QTest::newRow("relative") << QStringLiteral("relative") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void pathsInsideAFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        const QDir root(m_home.path());
        for (const char *folder : {"in/sub", "in2", "out"})
            root.mkpath(QString::fromLatin1(folder));
        writeAll(root.filePath(QStringLiteral("in/audio.m4a")), "a");
        writeAll(root.filePath(QStringLiteral("in/sub/audio.wav")), "a");
        writeAll(root.filePath(QStringLiteral("in2/audio.m4a")), "a");
        writeAll(root.filePath(QStringLiteral("out/secret.txt")), "s");
        // QFile::link() takes the target first and the link's name second.
        QFile::link(root.filePath(QStringLiteral("out/secret.txt")), root.filePath(QStringLiteral("in/link.m4a")));
        QFile::link(root.filePath(QStringLiteral("out/gone.txt")), root.filePath(QStringLiteral("in/dangling.m4a")));
        QFile::link(root.filePath(QStringLiteral("out")), root.filePath(QStringLiteral("in/outlink")));
        // The empty and the relative path are handed over as they are. Joined to the root they
        // would become absolute, and the rows would no longer test what they are named for.
        const QString full = path.isEmpty() || path == u"relative" ? path : root.filePath(path);
        QCOMPARE(isInsideFolder(full, root.filePath(QStringLiteral("in"))), inside);
    }

    // What a record may name: a plain file with one name directly in the
    // folder. Links (to a file inside or out, or to nothing), files in a
    // subfolder, a second name of a file and folders are refused; a name with
    // nothing there is missing. Store files are read without following a
    // link, refused past their bound, and never written through a link.
    void plainFilesOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected"); // PlainFile
        const int plain = int(PlainFile::Plain), missing = int(PlainFile::Missing), refused = int(PlainFile::Refused);
        QTest::newRow("a file in it") << QStringLiteral("in/audio.m4a") << plain;
        QTest::newRow("nothing there yet") << QStringLiteral("in/later.m4a") << missing;
        QTest::newRow("in a subfolder") << QStringLiteral("in/sub/audio.wav") << refused;
        QTest::newRow("climbing out") << QStringLiteral("in/../out/secret.txt") << refused;
        QTest::newRow("a link leading out") << QStringLiteral("in/link.m4a") << refused;
        QTest::newRow("a link inside") << QStringLiteral("in/inner.m4a") << refused;
        QTest::newRow("a link to nowhere") << QStringLiteral("in/dangling.m4a") << refused;
        QTest::newRow("a second name of a file outside") << QStringLiteral("in/hard.m4a") << refused;
        QTest::newRow("a folder") << QStringLiteral("in/sub") << refused;
        QTest::newRow("relative") << QStringLiteral("relative") << refused;
    }
    // Builds the same small tree for each row, with in/ as the folder under test and out/ as the
    // user's own files. The row for a second name depends on the hard link really being made;
    // without it the path would count as missing and the row would fail.
    void plainFilesOnly()
    {
        QFETCH(QString, path);
        QFETCH(int, expected);
        const QDir root(m_home.path());
        for (const char *folder : {"in/sub", "out"})
            root.mkpath(QString::fromLatin1(folder));
        writeAll(root.filePath(QStringLiteral("in/audio.m4a")), "a");
        writeAll(root.filePath(QStringLiteral("in/sub/audio.wav")), "a");
        // The content is valid JSON on purpose: when reading through the link fails further down,
        // the reason is the link and not the text.
        writeAll(root.filePath(QStringLiteral("out/secret.txt")), "[\"the user's own\"]");
        QFile::link(root.filePath(QStringLiteral("out/secret.txt")), root.filePath(QStringLiteral("in/link.m4a")));
        QFile::link(root.filePath(QStringLiteral("in/audio.m4a")), root.filePath(QStringLiteral("in/inner.m4a")));
        QFile::link(root.filePath(QStringLiteral("out/gone.txt")), root.filePath(QStringLiteral("in/dangling.m4a")));
        ::link(QFile::encodeName(root.filePath(QStringLiteral("out/secret.txt"))).constData(),
               QFile::encodeName(root.filePath(QStringLiteral("in/hard.m4a"))).constData());
        const QString full = path == u"relative" ? path : root.filePath(path);
        QCOMPARE(int(plainFileIn(full, root.filePath(QStringLiteral("in")))), expected);

        // The remaining steps need a link to a file that exists, so they run in that one row and
        // the others end here.
        if (path != u"in/link.m4a")
            return;
        // A link in a store file's place: not read, not written through.
        const StoreFileRead read = readJsonFile(full);
        QCOMPARE(read.status, StoreFileRead::Status::Unreadable);
        // The checked write refuses and leaves the link in place, as the next lines confirm, while
        // writeOwnStoreFile() moves it away and puts a regular file there.
        QVERIFY(!writeStoreFileChecked(full, "[]"));
        QCOMPARE(readAll(root.filePath(QStringLiteral("out/secret.txt"))), QByteArray("[\"the user's own\"]"));
        QVERIFY(QFileInfo(full).isSymLink());
        // A file of the application's own in that place is written afresh,
        // the link set aside.
        QVERIFY(writeOwnStoreFile(full, "[]"));
        QVERIFY(!QFileInfo(full).isSymLink());
        QCOMPARE(readAll(full), QByteArray("[]"));
        QCOMPARE(readAll(root.filePath(QStringLiteral("out/secret.txt"))), QByteArray("[\"the user's own\"]"));
        // The link is renamed and not deleted, so exactly one set-aside entry remains.
        // QDir::System is added because entryList() counts links that lead nowhere as system
        // files.
        QCOMPARE(QDir(root.filePath(QStringLiteral("in")))
                     .entryList({QStringLiteral("link.m4a.unreadable-*")}, QDir::System | QDir::Files)
                     .size(),
                 1);
    }

    // A meeting file larger than any a day of recording makes is not read:
    // kept aside under another name, the others listed.
    void oversizedMeetingFileIsKeptAside()
    {
        // The name is a well-formed id with the usual ending, so the size is the only thing that
        // can keep this file from being read as a meeting.
        const QString big
            = QDir(m_meetings)
                  .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"));
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over the bound, the smallest size that is refused. Resizing sets the length
            // without writing the contents.
            QVERIFY(file.resize(kLargestStoreFile + 1));
        }
        const StoreFileRead read = readJsonFile(big);
        QVERIFY(read.tooLarge);
        OrvoHistoryStore store;
        QCOMPARE(ids(store.meetings()), QList<QUuid>({kOtherName, kAcme, kPartial, kHidden}));
        QVERIFY(!QFile::exists(big));
        const QStringList aside
            = QDir(m_meetings).entryList({QFileInfo(big).fileName() + QStringLiteral(".unreadable-*")});
        QCOMPARE(aside.size(), 1);
        // The user is told where it went.
        QVERIFY2(store.loadNotice().startsWith(QStringLiteral(
                     "A meeting file could not be read (67 MB, larger than any file the application writes), so its "
                     "meeting is not listed. It is kept, untouched, as ")),
                 qPrintable(store.loadNotice()));
        // The notice gives the full path of the renamed file, so the user can find it.
        QVERIFY(store.loadNotice().contains(QDir(m_meetings).filePath(aside.first())));
    }

    void speakerNames()
    {
        OrvoHistoryStore store;
        // One far-end voice and a company: the voice gets the company's name.
        const auto resolved = store.applyResolvedSpeakerNames(kAcme);
        QCOMPARE(resolved->speakerNames, std::optional(QMap<QString, QString>({{"S1", "Acme"}})));
        const QByteArray saved = readAll(store.meetingFilePath(kAcme));
        // Applying the names again changes nothing: the result is equal and the file keeps the
        // same bytes.
        QCOMPARE(store.applyResolvedSpeakerNames(kAcme), resolved);
        QCOMPARE(readAll(store.meetingFilePath(kAcme)), saved);
        // A blank name removes the entry; no entry left stores no map.
        const auto cleared = store.setSpeakerName(kAcme, QStringLiteral("S1"), QStringLiteral(" \n"));
        QCOMPARE(cleared->speakerNames, std::nullopt);
        QVERIFY(!readAll(store.meetingFilePath(kAcme)).contains("speakerNames"));
        // An id that is not listed gives no meeting back, which is how a caller tells it from a
        // change that was made.
        QCOMPARE(store.setSpeakerName(QUuid::createUuid(), QStringLiteral("S1"), QStringLiteral("x")), std::nullopt);
    }

    void accountAssignment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("companyKey"); // "": the meeting keeps no company
        QTest::addColumn<QString>("threadKey");
        QTest::newRow("web address") << "https://www.globex.com/about"
                                     << "globex.com"
                                     << "globex.com";
        QTest::newRow("name of a known domain company") << "ACME!"
                                                        << "acme.com"
                                                        << "acme.com";
        QTest::newRow("unknown name") << "Initech"
                                      << ""
                                      << "initech";
    }
    void accountAssignment()
    {
        QFETCH(QString, text);
        QFETCH(QString, companyKey);
        QFETCH(QString, threadKey);
        OrvoHistoryStore history;
        OrvoThreadStore threads;
        // A bare-name company of the same name is passed over for the domain one.
        OrvoMeeting bare = *history.meeting(kHidden);
        // Now two companies are called Acme, with the keys "acme" and "acme.com". The second row
        // passes only if the one with the domain is chosen.
        bare.company = OrvoCompany {QStringLiteral("acme"), QStringLiteral("Acme")};
        QVERIFY(history.save(bare));
        const auto updated = assignMeetingAccount(text, kPartial, history, threads);
        QVERIFY(updated);
        QCOMPARE(updated->company ? updated->company->key : QString(), companyKey);
        // The returned meeting and the stored one have to agree, so a caller can show the result
        // without asking the store again.
        QCOMPARE(*history.meeting(kPartial), *updated);
        // Only spaces and punctuation: no name is left, so nothing is assigned. The next line does
        // the same for a meeting that is not listed.
        QCOMPARE(assignMeetingAccount(QStringLiteral(" ,. "), kPartial, history, threads), std::nullopt);
        QCOMPARE(assignMeetingAccount(text, QUuid::createUuid(), history, threads), std::nullopt);

        // A meeting of the acme.com company yields one commitment under the chosen key.
        QVERIFY(assignMeetingAccount(text, kAcme, history, threads));
        QCOMPARE(threads.openThreads(threadKey).size(), 1);
        QCOMPARE(threads.openThreads(threadKey).first().text, QStringLiteral("I'll send you the pricing sheet."));
    }

    void failedAssignmentChangesNothing()
    {
        // Opened while the folder still exists, so the meetings are in memory and the failure
        // comes from saving, not from a meeting that was not found.
        OrvoHistoryStore history;
        OrvoThreadStore threads;
        // The Meetings folder is gone and a file stands in its place: every save fails.
        QVERIFY(QDir(m_meetings).removeRecursively());
        writeAll(m_meetings, "not a folder");
        QCOMPARE(assignMeetingAccount(QStringLiteral("globex.com"), kAcme, history, threads), std::nullopt);
        // The threads depend on the meeting being saved. Had they been written regardless,
        // commitments would be filed under a company that the meeting does not carry.
        QVERIFY(threads.threads().isEmpty());
        QVERIFY(!QFile::exists(threads.filePath()));
        QCOMPARE(history.meeting(kAcme)->company->key, QStringLiteral("acme.com"));
    }

    // ---- threads, decisions and corrections

    void unreadableFilesAreSetAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kept"); // readable records that must survive the save
        QTest::newRow("threads: not JSON") << "threads" << QByteArray("[{\"id\": ") << 0;
        QTest::newRow("threads: one bad record")
            << "threads"
            << QByteArray(R"([{"id":"acme|you|send it.","companyKey":"acme","text":"Send it.","owner":"you",
                "sourceMeetingId":"11111111-1111-4111-8111-111111111111","state":"open","updatedAt":700000000.5},
                {"id":"acme|you|x","companyKey":"acme","text":"x","owner":"you",
                "sourceMeetingId":"11111111-1111-4111-8111-111111111111","state":"open"}])")
            << 1;
        QTest::newRow("dictionary: not a list") << "dictionary" << QByteArray(R"({"from":"a"})") << 0;
        QTest::newRow("dictionary: one bad entry")
            << "dictionary" << QByteArray(R"([{"from":"acne","to":"Acme","caseInsensitive":true},{"from":"x"}])") << 1;
        QTest::newRow("decisions: not JSON") << "decisions" << QByteArray("{\"send") << 0;
        QTest::newRow("decisions: one bad entry")
            << "decisions" << QByteArray(R"({"send the deck.":["accept"],"call":"complete"})") << 1;
    }
    // Opening the store reads what it can; the first change then rewrites the file. Before that
    // rewrite the damaged file has to be set aside, or the unreadable part would be lost.
    void unreadableFilesAreSetAside()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(int, kept);
        const QString data = platform::Folders::appData();
        const QString path = kind == u"threads" ? data + QStringLiteral("/Memory/threads.json")
            : kind == u"dictionary"             ? data + QStringLiteral("/Dictionary.json")
                                    : data + QStringLiteral("/Decisions/") + uuidText(kAcme) + QStringLiteral(".json");
        writeAll(path, content);
        int after = 0;
        if (kind == u"threads") {
            OrvoThreadStore store;
            QCOMPARE(store.threads().size(), kept);
            store.merge({OrvoThread {QStringLiteral("acme|them|new."), QStringLiteral("acme"), QStringLiteral("New."),
                                     OrvoThread::Owner::Them, kAcme, OrvoThread::State::Open,
                                     QDateTime::fromSecsSinceEpoch(1'741'000'000, Qt::UTC)}});
            // Read by a new store and so from the disk. The one record just added is subtracted,
            // which leaves the number of old records that survived; the other two branches count
            // the same way.
            after = int(OrvoThreadStore().threads().size()) - 1;
        } else if (kind == u"dictionary") {
            OrvoDictionaryStore store;
            QCOMPARE(store.entries().size(), kept);
            QVERIFY(store.add(QStringLiteral("parlay"), QStringLiteral("Parley"), false));
            after = int(OrvoDictionaryStore().entries().size()) - 1;
        } else {
            OrvoDecisionStore store;
            QCOMPARE(store.byMeeting().value(kAcme).size(), kept);
            store.record(kAcme, QStringLiteral("Book the room"), OrvoCommitmentVerdict::Accept);
            after = int(OrvoDecisionStore().byMeeting().value(kAcme).size()) - 1;
        }
        QCOMPARE(after, kept);
        const QStringList aside = filesMatching(QFileInfo(path).absolutePath(),
                                                QFileInfo(path).fileName() + QStringLiteral(".unreadable-*"));
        QCOMPARE(aside.size(), 1);
        // The set-aside file is the original byte for byte, including the records that could be
        // read.
        QCOMPARE(readAll(QFileInfo(path).absolutePath() + u'/' + aside.first()), content);
        QCOMPARE(fileMode(path), 0600);
        QCOMPARE(fileMode(QFileInfo(path).absolutePath()), 0700);
    }

    void threadStore()
    {
        ManualClock clock(QDateTime(QDate(2025, 3, 6), QTime(12, 0), Qt::UTC));
        // The store takes its time from the shared clock, so a change can be compared with an
        // exact moment instead of a range.
        Clock::setShared(&clock);
        // The 250 milliseconds are there for the comparison with a new store at the end, which
        // would fail if the file kept whole seconds only.
        const QDateTime earlier(QDate(2025, 3, 1), QTime(9, 0, 0, 250), Qt::UTC);
        const auto thread = [&](const QString &text, const QString &company, int minutes) {
            // The id is made from company, text and owner. The meeting and the time are not part
            // of it, so the same commitment heard again meets its earlier record.
            return OrvoThread {OrvoThread::makeId(company, text, OrvoThread::Owner::You),
                               company,
                               text,
                               OrvoThread::Owner::You,
                               kAcme,
                               OrvoThread::State::Open,
                               earlier.addSecs(minutes * 60)};
        };
        const QList<OrvoThread> batch {thread(QStringLiteral("Send the deck."), QStringLiteral("acme"), 0),
                                       thread(QStringLiteral("Book a review."), QStringLiteral("acme"), 5),
                                       thread(QStringLiteral("Call back."), QStringLiteral("globex"), 1)};
        OrvoThreadStore store;
        store.merge(batch);
        // With the file gone, the second merge shows that a merge writes even when it brings
        // nothing new; otherwise a lost file would stay lost.
        QFile::remove(store.filePath());
        store.merge(batch); // nothing new, written all the same
        QVERIFY(QFile::exists(store.filePath()));
        QCOMPARE(store.threads().size(), 3);

        const QString deck = batch.first().id;
        store.setState(deck, OrvoThread::State::Resolved);
        QCOMPARE(store.threads().value(deck).updatedAt, clock.now());
        // The same id from a later meeting and still marked open. Merging leaves the known thread
        // alone, so a commitment the user has resolved does not open again because it was
        // mentioned once more.
        OrvoThread heardAgain = batch.first();
        heardAgain.sourceMeetingId = kPartial;
        store.merge({heardAgain});
        QCOMPARE(store.threads().value(deck).state, OrvoThread::State::Resolved);
        QCOMPARE(store.threads().value(deck).sourceMeetingId, kAcme);

        const QByteArray saved = readAll(store.filePath());
        store.setState(QStringLiteral("unknown"), OrvoThread::State::Resolved);
        QCOMPARE(readAll(store.filePath()), saved);

        // One of three is left: the deck is resolved and the call belongs to globex.
        QCOMPARE(store.openThreads(QStringLiteral("acme")), QList<OrvoThread>({batch.at(1)}));
        store.setState(deck, OrvoThread::State::Open);
        // Reopening stamps the thread with the clock's 6 March, 12:00, which is later than the 1
        // March, 09:05 of the other one, so it now comes first.
        QCOMPARE(store.openThreads(QStringLiteral("acme")).first().id, deck); // renewed: newest
        QVERIFY(store.openThreads(QStringLiteral("initech")).isEmpty());

        // A new store reads the same threads, states and times.
        QCOMPARE(OrvoThreadStore().threads(), store.threads());
        Clock::setShared(nullptr);
    }

    // A state change that cannot reach the disk is not kept: the thread stays
    // as the file has it, and the caller hears of it.
    void aThreadStateThatCannotBeSaved()
    {
        QTemporaryDir memory;
        const OrvoThread open {
            OrvoThread::makeId(QStringLiteral("acme.com"), QStringLiteral("Send the deck."), OrvoThread::Owner::You),
            QStringLiteral("acme.com"),
            QStringLiteral("Send the deck."),
            OrvoThread::Owner::You,
            kAcme,
            OrvoThread::State::Open,
            QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC)};
        OrvoThreadStore store(memory.path());
        store.merge({open});
        const QByteArray saved = readAll(store.filePath());
        QSignalSpy changed(&store, &OrvoThreadStore::threadsChanged);
        {
            const test::ReadOnlyFolder readOnly(memory.path());
            QVERIFY(!store.setState(open.id, OrvoThread::State::Resolved));
        }
        // Compares the whole thread, so the old updatedAt has to be back as well as the old state.
        QCOMPARE(store.threads().value(open.id), open);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(readAll(store.filePath()), saved);
        QCOMPARE(OrvoThreadStore(memory.path()).threads().value(open.id).state, OrvoThread::State::Open);

        QVERIFY(store.setState(open.id, OrvoThread::State::Resolved));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(OrvoThreadStore(memory.path()).threads().value(open.id).state, OrvoThread::State::Resolved);
        // An unknown id leaves nothing to save, so the answer is true; false is kept for a change
        // that did not reach the disk.
        QVERIFY(store.setState(QStringLiteral("unknown"), OrvoThread::State::Resolved));
    }

    void threadFileShapes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("threads");
        const QByteArray record = R"({"id":"a|you|x.","companyKey":"a","text":"x.","owner":"you",
            "sourceMeetingId":"11111111-1111-4111-8111-111111111111","state":"open","updatedAt":1.5})";
        QTest::newRow("empty list") << QByteArray("[]") << 0;
        // The second record replaces or repeats the first under their shared id, so one thread
        // remains.
        QTest::newRow("same id twice") << "[" + record + "," + record + "]" << 1;
        // Works on a copy, because replace(), prepend() and append() change the array they are
        // called on and the other rows use the same record. An owner other than the known ones
        // drops the record.
        QTest::newRow("unknown owner") << QByteArray(record).replace("\"you\"", "\"me\"").prepend('[').append(']') << 0;
    }
    void threadFileShapes()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, threads);
        writeAll(storeDirectory(QStringLiteral("Memory")) + QStringLiteral("/threads.json"), content);
        QCOMPARE(OrvoThreadStore().threads().size(), threads);
    }

    void decisionStore()
    {
        OrvoDecisionStore store;
        QVERIFY(store.verdicts(kAcme, QStringLiteral("Send the deck.")).isEmpty());
        // Asking for verdicts creates no file; only recording one does.
        QVERIFY(!QFile::exists(store.filePath(kAcme)));
        QCOMPARE(store.record(kAcme, QStringLiteral("Send the deck."), OrvoCommitmentVerdict::Accept),
                 std::optional(OrvoCommitmentState::Open));
        QVERIFY(Json::parse(readAll(store.filePath(kAcme)).toStdString())
                == Json::parse(R"({"send the deck.":["accept"]})"));
        // Case and runs of spaces are evened out, so this text meets the earlier entry "send the
        // deck.", and completing it moves the state from Open to Handled.
        QCOMPARE(store.record(kAcme, QStringLiteral("send  the DECK."), OrvoCommitmentVerdict::Complete),
                 std::optional(OrvoCommitmentState::Handled));
        // Undo takes back the latest step only: the completion goes, the acceptance stays, and the
        // state returns to Open.
        QCOMPARE(store.record(kAcme, QStringLiteral("Send the deck."), OrvoCommitmentVerdict::Undo),
                 std::optional(OrvoCommitmentState::Open));
        // Without the full stop this is another commitment with no verdicts of its own. An undo
        // has nothing to take back there, and the state is Candidate.
        QCOMPARE(store.record(kAcme, QStringLiteral("Send the deck"), OrvoCommitmentVerdict::Undo),
                 std::optional(OrvoCommitmentState::Candidate));
        // The file keeps the history and not just the result: undo is added to the list and
        // removes nothing from it.
        QVERIFY(Json::parse(readAll(store.filePath(kAcme)).toStdString())
                == Json::parse(R"({"send the deck.":["accept","complete","undo"],"send the deck":["undo"]})"));

        // Misnamed and undecodable files are ignored without stopping the rest.
        writeAll(store.directory() + QStringLiteral("/not-a-uuid.json"), R"({"x":["accept"]})");
        // A valid id as a name and valid JSON inside, but a list where an object is expected.
        writeAll(store.directory() + u'/' + uuidText(kPartial).toLower() + QStringLiteral(".json"), "[1]");
        OrvoDecisionStore reread;
        QCOMPARE(reread.byMeeting().keys(), QList<QUuid>({kAcme}));
        QCOMPARE(reread.verdicts(kAcme, QStringLiteral("SEND THE DECK.")),
                 QList<OrvoCommitmentVerdict>(
                     {OrvoCommitmentVerdict::Accept, OrvoCommitmentVerdict::Complete, OrvoCommitmentVerdict::Undo}));
    }

    void dictionaryStore()
    {
        OrvoDictionaryStore store;
        // Surrounding white space is trimmed from both sides, so this is stored as "acne" to
        // "Acme" and the fourth call below meets it again.
        QVERIFY(store.add(QStringLiteral(" acne\n"), QStringLiteral("Acme "), true));
        QVERIFY(store.add(QStringLiteral("acne"), QStringLiteral("Acne Corp"), true));
        QVERIFY(store.add(QStringLiteral("Acne"), QStringLiteral("Acme"), true));
        // An entry is the same only if both texts match, including case. The list was Acne to
        // Acme, acne to Acne Corp, acne to Acme; the last one moves to the front, which gives the
        // terms Acme, Acme, Acne Corp.
        QVERIFY(store.add(QStringLiteral("acne"), QStringLiteral("Acme"), true)); // moves up
        QVERIFY(!store.add(QStringLiteral("  "), QStringLiteral("Acme"), true));
        QCOMPARE(store.correctedTerms(), QStringList({"Acme", "Acme", "Acne Corp"}));
        QCOMPARE(store.entries().first().from, QStringLiteral("acne"));
        OrvoDictionaryStore reread;
        QCOMPARE(reread.correctedTerms(), store.correctedTerms());
        // Ids are not written to the file and are made anew on loading, so an id is good only for
        // the store it came from.
        QVERIFY(reread.entries().first().id != store.entries().first().id);
        // Fixes the layout of the file: keys in alphabetical order and two spaces for each level.
        QVERIFY(readAll(store.filePath()).contains("\n    \"caseInsensitive\": true,\n    \"from\": \"acne\""));
    }

    // A correction that could not be written is not kept: the user was told
    // it was not saved, so transcripts must not apply it. Neither a new entry
    // nor one moved up changes the list until a write goes through.
    void failedDictionaryWriteChangesNothing()
    {
        OrvoDictionaryStore store;
        QVERIFY(store.add(QStringLiteral("acne"), QStringLiteral("Acme"), true));
        QVERIFY(store.add(QStringLiteral("gong lee"), QStringLiteral("Gongly"), false));
        const QStringList before = store.correctedTerms();
        QSignalSpy changed(&store, &OrvoDictionaryStore::entriesChanged);
        // A folder stands where the file goes: every write fails.
        QVERIFY(QFile::remove(store.filePath()));
        // The folder inside keeps it from being empty, so a plain rmdir could not clear the way
        // for the file.
        QVERIFY(QDir().mkpath(store.filePath() + QStringLiteral("/held")));
        QVERIFY(!store.add(QStringLiteral("clary"), QStringLiteral("Clari"), true));
        // This pair is already in the list, so the call would only move it to the front. The check
        // that "gong lee" is still first shows that the move was taken back too.
        QVERIFY(!store.add(QStringLiteral("acne"), QStringLiteral("Acme"), true));
        QCOMPARE(store.correctedTerms(), before);
        QCOMPARE(store.entries().first().from, QStringLiteral("gong lee"));
        QCOMPARE(changed.count(), 0);
        // Once the file can be written the same call keeps it.
        QVERIFY(QDir(store.filePath()).removeRecursively());
        QVERIFY(store.add(QStringLiteral("clary"), QStringLiteral("Clari"), true));
        QCOMPARE(store.correctedTerms(), QStringList({"Clari", "Gongly", "Acme"}));
        // The two failed calls sent no signal; this one comes from the write that went through.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(OrvoDictionaryStore().correctedTerms(), store.correctedTerms());
    }

    // Corrections written in the background show at once and land in the
    // order they were made; a failed write puts back what the file holds,
    // unless a later write that holds the change goes through; a write on
    // the calling thread waits for them and is never overtaken.
    void dictionaryBackgroundWrites()
    {
        OrvoDictionaryStore store;
        QSignalSpy changed(&store, &OrvoDictionaryStore::entriesChanged);
        QList<bool> outcomes;
        const auto note = [&outcomes](bool written) {
            outcomes.append(written);
        };
        for (int i = 0; i < 20; ++i)
            QVERIFY(store.addInBackground(QStringLiteral("w%1").arg(i), QStringLiteral("W%1").arg(i), true, note));
        // Refused at once for its blank text, so no write is queued and note is not called; the
        // exact count of outcomes below would show an extra one.
        QVERIFY(!store.addInBackground(QStringLiteral(" "), QStringLiteral("X"), true, note));
        QCOMPARE(store.entries().size(), 20);
        QCOMPARE(store.correctedTerms().first(), QStringLiteral("W19"));
        // One signal for each accepted change, sent when the list changes and not when the file is
        // written.
        QCOMPARE(changed.count(), 20);
        // QTRY_COMPARE keeps the event loop running while it waits, so that outcomes delivered
        // through it can arrive.
        QTRY_COMPARE(outcomes, QList<bool>(20, true));
        QCOMPARE(OrvoDictionaryStore().correctedTerms(), store.correctedTerms());
        const QStringList held = store.correctedTerms();

        // A folder stands where the file goes: the write fails.
        QVERIFY(QFile::remove(store.filePath()));
        QVERIFY(QDir().mkpath(store.filePath() + QStringLiteral("/held")));
        QVERIFY(store.addInBackground(QStringLiteral("clary"), QStringLiteral("Clari"), true, note));
        QCOMPARE(store.correctedTerms().first(), QStringLiteral("Clari"));
        QTRY_COMPARE(outcomes.size(), 21);
        QVERIFY(!outcomes.last());
        QCOMPARE(store.correctedTerms(), held);
        // Twenty from the first round, one when "clary" appeared and one when the failed write
        // took it away again.
        QCOMPARE(changed.count(), 22);

        // An earlier write fails, a later one holding the same change does not.
        QVERIFY(store.addInBackground(QStringLiteral("gong lee"), QStringLiteral("Gongly"), false, note));
        // Waits until the write has been tried and has failed while the folder is still in the
        // way. Nothing runs the event loop between here and the next correction, so the failure is
        // dealt with only after a later write has been queued.
        store.waitForWrites();
        QVERIFY(QDir(store.filePath()).removeRecursively());
        QVERIFY(store.addInBackground(QStringLiteral("acne"), QStringLiteral("Acme"), true, note));
        QTRY_COMPARE(outcomes.size(), 23);
        QCOMPARE(outcomes.mid(21), QList<bool>({false, true}));
        // "gong lee" survives its own failed write, because the write for "acne" holds the whole
        // list and succeeded.
        QCOMPARE(store.correctedTerms().mid(0, 2), QStringList({"Acme", "Gongly"}));
        QCOMPARE(OrvoDictionaryStore().correctedTerms(), store.correctedTerms());

        // A removal on this thread comes after the write begun before it.
        QVERIFY(store.addInBackground(QStringLiteral("late"), QStringLiteral("Late"), true, note));
        // New entries go to the front, so the last one is the oldest, "w0". The removal writes on
        // this thread and first waits for the "late" write; otherwise that older list could land
        // on top of it.
        QVERIFY(store.remove(store.entries().last().id));
        const QStringList now = store.correctedTerms();
        // Read before the outcome of "late" is awaited: the file already holds both changes when
        // remove() returns.
        QCOMPARE(OrvoDictionaryStore().correctedTerms(), now);
        QTRY_COMPARE(outcomes.size(), 24);
        // The outcome that arrives late must not bring back the list as it was before the removal.
        QCOMPARE(store.correctedTerms(), now);
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop that the background writes
// need without a display. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecorderStores)
#include "tst_recorderstores.moc"
