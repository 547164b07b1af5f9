/*
 * Exercises the folder helpers on the real file system, steering them through the XDG variables
 * and TMPDIR towards temporary folders. The tests cover where each folder lies, that files and
 * folders are closed to group and others, and that a failed write leaves the old content alone.
 * Variables are process-wide, so a value left by one test is seen by the next unless it is set
 * again, unset or restored.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace Folders = ph::platform::Folders;

class TestFolders : public QObject
{
    Q_OBJECT

private slots:
    void mapsToTheXdgFolders()
    {
        QTemporaryDir dir;
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
        // The XDG rules accept only absolute paths, so this value counts as unset and the cache
        // folder falls back to the one under home.
        qputenv("XDG_CACHE_HOME", QByteArray("relative/ignored"));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(Folders::applicationSupport(), dir.filePath(QStringLiteral("data")));
        QCOMPARE(Folders::appData(), dir.filePath(QStringLiteral("data/Parleyhound")));
        QCOMPARE(Folders::logs(), dir.filePath(QStringLiteral("state")));
        QCOMPARE(Folders::caches(), QDir::homePath() + QStringLiteral("/.cache"));
        QCOMPARE(Folders::configuration(), QDir::homePath() + QStringLiteral("/.config"));
    }

    void privateFilesAndFolders()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/meeting.json"));
        // Neither a nor b exists yet, so the write has to create both. The second write must
        // replace the content, not add to it.
        QVERIFY(Folders::writePrivateFile(path, "first"));
        QVERIFY(Folders::writePrivateFile(path, "second"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second"));
        // In Qt's flags the last two hex digits are group and others; masking with 0x0077 must
        // leave nothing.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(dir.filePath(QStringLiteral("a/b"))) & 0x0077, QFileDevice::Permissions());
        // Only the final name may remain, with no working file beside it.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files), QStringList {"meeting.json"});
    }

    // A disk that fills up: a file that cannot be written whole is not
    // written at all (never empty, never cut short), the earlier file stays,
    // and the write says the disk is full.
    void fullDiskFailsTheWriteAndKeepsTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("small"));
        QDir().mkpath(disk);
        // Mounting needs the privilege to do so; without it the command returns nonzero and the
        // test fails here.
        QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), disk}),
                 0);
        // A failed check returns early, so the unmount sits in a guard. Declared after dir, it
        // runs before the temporary folder is removed.
        const auto unmount = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disk});
        });
        const QString path = disk + QStringLiteral("/history.json");
        QVERIFY(Folders::writePrivateFile(path, "the earlier history"));
        {
            QFile filler(disk + QStringLiteral("/filler"));
            // Unbuffered, so a write reports the full disk at once. Blocks of 1 KiB go first, then
            // single bytes take up what is left.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024, 'x');
            while (filler.write(block) == block.size()) { }
            while (filler.write("x", 1) == 1) { }
        }
        const QByteArray longer(8 * 1024, 'h');
        QVERIFY(!Folders::writePrivateFile(path, longer));
        const Folders::FileWrite written = Folders::writePrivateFileChecked(path, longer);
        QVERIFY(!written);
        QVERIFY(written.diskFull);
        QCOMPARE(written.error, QStringLiteral("the disk is full"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the earlier history"));
        // Hidden files are listed too, so a half-written leftover would show up here.
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList {"filler", "history.json"}));

        // With the space back, the same write succeeds: the earlier failure leaves nothing that
        // blocks a retry.
        QVERIFY(QFile::remove(disk + QStringLiteral("/filler")));
        QVERIFY(Folders::writePrivateFileChecked(path, longer));
    }

    // Every folder the application makes is private, from its own root folder
    // down (and a missing XDG folder with it); folders that were there stay
    // as they were.
    void everyCreatedFolderIsPrivate()
    {
        QTemporaryDir dir;
        // 0x7755 lets group and others read and enter the parent, so the later comparison would
        // reveal any tightening of a folder that already existed.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
        const QFileDevice::Permissions before = QFile::permissions(dir.path());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(Folders::ensurePrivateDirectory(Folders::appData() + QStringLiteral("/Meetings/2025")));
        for (const QString &folder :
             {QStringLiteral("data"), QStringLiteral("data/Parleyhound"), QStringLiteral("data/Parleyhound/Meetings"),
              QStringLiteral("data/Parleyhound/Meetings/2025")})
            QCOMPARE(QFile::permissions(dir.filePath(folder)) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(dir.path()), before);
        QVERIFY(Folders::ensurePrivateDirectory(Folders::appData())); // already there
        // No folder can be made under /proc, so this takes the failing path.
        QVERIFY(!Folders::ensurePrivateDirectory(QStringLiteral("/proc/parleyhound-cannot-be-here")));
        qunsetenv("XDG_DATA_HOME");
    }

    // A session without a runtime folder gets a private one of its own in
    // the temporary folder; one that is a link, or open to others, is not
    // used. A session's own folder is left as it is.
    void runtimeFolderOfASessionWithoutOne()
    {
        // Remembers whether the variable was set as well as its value, since qgetenv returns empty
        // bytes for an unset one too. The guards need names, or they would restore at once.
        const auto keep = [](const char *name) {
            return qScopeGuard([name, value = qgetenv(name), was = qEnvironmentVariableIsSet(name)] {
                was ? qputenv(name, value) : qunsetenv(name);
            });
        };
        const auto keepRuntime = keep("XDG_RUNTIME_DIR");
        const auto keepTemporary = keep("TMPDIR");
        QTemporaryDir dir;
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        // The fallback's name carries the user id, so users sharing one temporary folder get
        // different paths.
        const QString expected = dir.filePath(QStringLiteral("runtime-%1").arg(::getuid()));
        bool made = false;

        // A value that is already set comes back as it is, and nothing is reported as made.
        qputenv("XDG_RUNTIME_DIR", "/run/user/elsewhere");
        QCOMPARE(Folders::ensureRuntimeFolder(&made), QStringLiteral("/run/user/elsewhere"));
        QVERIFY(!made);

        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(Folders::ensureRuntimeFolder(&made), expected);
        QVERIFY(made);
        // The new folder is also exported, so later readers of the variable find it.
        QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), expected);
        QCOMPARE(QFile::permissions(expected) & 0x0077, QFileDevice::Permissions());

        // Open to others: refused, and the variable stays unset.
        qunsetenv("XDG_RUNTIME_DIR");
        // Reuses the folder made above with only its permissions widened, so these alone cause the
        // refusal.
        QVERIFY(QFile::setPermissions(expected, QFileDevice::Permissions(0x7755)));
        QCOMPARE(Folders::ensureRuntimeFolder(&made), QString());
        QVERIFY(!made && !qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));

        // A link to a private folder: refused too.
        QVERIFY(QDir(expected).removeRecursively());
        QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("target"))));
        // The target is private, so the link is the only reason left to refuse.
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("target")), QFileDevice::Permissions(0x7700)));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), expected));
        QCOMPARE(Folders::ensureRuntimeFolder(&made), QString());
        QVERIFY(!made && !qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
    }
};

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
