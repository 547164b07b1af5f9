/*
 * Checks the layers a settings lookup passes through: a volatile overlay first, then the stored
 * values, then the registered defaults. The changed signal is counted along the way, since it must
 * follow the value a reader sees and not the mere call of a setter. Tests of the lookup alone use
 * the memory store. Those about bytes on disk, types, permissions and damaged files use a file
 * store in a temporary folder and often open a second UserDefaults on the same path, as a
 * restarted application would.
 */
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using ph::platform::UserDefaults;

class TestUserDefaults : public QObject
{
    Q_OBJECT

private slots:
    // Follows one key from its default to a set value and back, counting signals: setting the
    // default's own value gives 0, setting false gives 1, and removing it gives 2 because the
    // default true shows again.
    void registeredDefaultsAnswerUntilSet()
    {
        UserDefaults defaults(UserDefaults::memoryStore());
        defaults.registerDefaults({{"orvoAutoStart", true}, {"hotkey.keyCode", 61}});
        QVERIFY(defaults.boolValue(QStringLiteral("orvoAutoStart")));
        // contains() looks past registered defaults, so a key can have a readable value and still
        // not count as set.
        QVERIFY(!defaults.contains(QStringLiteral("orvoAutoStart")));
        QCOMPARE(defaults.integer(QStringLiteral("hotkey.keyCode")), 61);
        QCOMPARE(defaults.object(QStringLiteral("missing")), QVariant());
        QCOMPARE(defaults.string(QStringLiteral("missing")), QString());

        QSignalSpy changed(&defaults, &UserDefaults::changed);
        defaults.set(QStringLiteral("orvoAutoStart"), true); // same as the default: no change
        QCOMPARE(changed.size(), 0);
        defaults.set(QStringLiteral("orvoAutoStart"), false);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("orvoAutoStart"));
        QVERIFY(!defaults.boolValue(QStringLiteral("orvoAutoStart")));
        defaults.remove(QStringLiteral("orvoAutoStart"));
        QCOMPARE(changed.size(), 2);
        QVERIFY(defaults.boolValue(QStringLiteral("orvoAutoStart")));
    }

    // The overlay answers first and is never written: the file keeps its
    // bytes through reads, writes and removals of the overlaid key.
    void overlayIsNeverWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QByteArray before;
        {
            UserDefaults defaults(UserDefaults::fileStore(path));
            defaults.set(QStringLiteral("workMemoryEnabled"), false);
            defaults.set(QStringLiteral("other"), 3);
            // Forces the write now, so that the snapshot below reads a complete file.
            defaults.sync();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        }
        {
            UserDefaults defaults(UserDefaults::fileStore(path));
            defaults.registerDefaults({{"workMemoryEnabled", false}});
            QSignalSpy changed(&defaults, &UserDefaults::changed);
            defaults.setVolatileOverlay({{"workMemoryEnabled", true}});
            QCOMPARE(changed.size(), 1);
            QVERIFY(defaults.boolValue(QStringLiteral("workMemoryEnabled")));
            QVERIFY(defaults.contains(QStringLiteral("workMemoryEnabled")));
            // A key outside the overlay is still answered from the file.
            QCOMPARE(defaults.integer(QStringLiteral("other")), 3);

            defaults.set(QStringLiteral("workMemoryEnabled"), false); // the overlay's key: the overlay changes
            QVERIFY(!defaults.boolValue(QStringLiteral("workMemoryEnabled")));
            defaults.set(QStringLiteral("workMemoryEnabled"), true);
            defaults.remove(QStringLiteral("workMemoryEnabled")); // reads the default, not the file
            // The file still holds this key, so false here shows that removing an overlaid key
            // hides the stored entry too, instead of uncovering it.
            QVERIFY(!defaults.contains(QStringLiteral("workMemoryEnabled")));
            QCOMPARE(defaults.object(QStringLiteral("workMemoryEnabled")), QVariant(false));
            // Put back so that the sync below runs with an overlay in force, the moment at which
            // it could leak into the file.
            defaults.setVolatileOverlay({{"workMemoryEnabled", true}});
            // One signal for each change of the visible value: overlay true, set false, set true,
            // remove (back to the default false), overlay true again.
            QCOMPARE(changed.size(), 5);
            defaults.sync();
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);

        // Dropping the overlay reads the store again, and says so.
        UserDefaults defaults(UserDefaults::memoryStore());
        defaults.set(QStringLiteral("a"), 1);
        defaults.setVolatileOverlay({{"a", 2}});
        // Created after the overlay is set, so the one signal counted is the visible value going
        // from 2 back to the stored 1.
        QSignalSpy changed(&defaults, &UserDefaults::changed);
        defaults.setVolatileOverlay({});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(defaults.integer(QStringLiteral("a")), 1);
    }

    // Writes one value of each kind, lets the object go and reads the file through a new one. JSON
    // has few types of its own, so the checks are on the type as well as the value.
    void typesSurviveARestart()
    {
        QTemporaryDir dir;
        // The subfolder does not exist yet; the store has to create it.
        const QString path = dir.filePath(QStringLiteral("Parleyhound/settings.json"));
        const QByteArray bytes("\x00\x01\xff", 3);
        {
            // There is no sync() in this scope and no event loop runs after it, so the values must
            // be on disk once the object is destroyed.
            UserDefaults defaults(UserDefaults::fileStore(path));
            defaults.set(QStringLiteral("flag"), true);
            defaults.set(QStringLiteral("count"), 1);
            defaults.set(QStringLiteral("ratio"), 1.0);
            defaults.set(QStringLiteral("name"), QStringLiteral("42"));
            defaults.set(QStringLiteral("list"), QStringList {"a", "b"});
            defaults.set(QStringLiteral("blob"), bytes);
        }
        UserDefaults reread(UserDefaults::fileStore(path));
        QCOMPARE(reread.object(QStringLiteral("flag")).typeId(), QMetaType::Bool);
        const int countType = reread.object(QStringLiteral("count")).typeId();
        // Either integer type will do, as a whole number read from JSON may come back as 64 bits;
        // what matters is that it is neither a bool nor a double.
        QVERIFY(countType == QMetaType::Int || countType == QMetaType::LongLong);
        // 1.0 must not collapse into the integer 1, although both are the same number in JSON.
        QCOMPARE(reread.object(QStringLiteral("ratio")).typeId(), QMetaType::Double);
        QCOMPARE(reread.object(QStringLiteral("name")).typeId(), QMetaType::QString);
        QCOMPARE(reread.stringList(QStringLiteral("list")), QStringList({"a", "b"}));
        QCOMPARE(reread.data(QStringLiteral("blob")), bytes);
        // The text "42" stays a string in the file, and integer() converts it when asked.
        QCOMPARE(reread.integer(QStringLiteral("name")), 42);
        // In Qt's permission flags the lowest hex digit is for others and the next one for the
        // group, so 0x0077 selects every right of both; the result must be empty.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
    }

    // A file that cannot be read (damaged, nested far past any setting,
    // which once overflowed the stack, or far larger than any settings, read
    // whole it once took 300 MB) is kept aside, the log says why, and the
    // settings start from their defaults; the next write makes a fresh file
    // for the owner alone, without waiting for an explicit sync.
    void unreadableFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("told");
        const QString unreadable = QStringLiteral("^The settings file could not be read; it was kept as ");
        QTest::newRow("not json") << QByteArray("not json") << unreadable;
        QTest::newRow("not an object") << QByteArray("[1, 2]") << unreadable;
        QTest::newRow("nested 100,000 deep")
            << "{\"a\": " + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}" << unreadable;
        // Valid JSON, so its size alone sets it aside: 5,242,880 letters and 9 bytes around them,
        // against a limit of 4,194,304 bytes.
        QTest::newRow("a valid object of 5 MiB") << "{\"a\": \"" + QByteArray(5 * 1024 * 1024, 'x')
                + "\"}" << QStringLiteral("^The settings file is larger than 4 MiB \\(\\d+ bytes\\); it was kept as ");
    }

    void unreadableFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        // Must come before the store opens the file. Qt Test fails the row if no warning matches,
        // so this also checks that the log gives the reason.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(told));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content, so the store meets the whole file.
        file.close();
        {
            UserDefaults defaults(UserDefaults::fileStore(path));
            defaults.registerDefaults({{"liveCoachAutoStart", true}});
            QVERIFY(defaults.boolValue(QStringLiteral("liveCoachAutoStart")));
            // "a" is the key inside the nested and the oversized content: nothing is salvaged from
            // a file that was set aside.
            QVERIFY(!defaults.contains(QStringLiteral("a")));
            // The end of the name varies, so the copy is found by pattern; exactly one may exist.
            const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")});
            QCOMPARE(aside.size(), 1);
            QFile kept(dir.filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
            QCOMPARE(kept.permissions() & 0x0077, QFileDevice::Permissions());
            // Told to the user once, with where the file went.
            const std::optional<QString> notice = UserDefaults::takeUnreadableFileNotice();
            // Taking the notice also clears it, which is why the second call returns nothing. It
            // is asked of the class, not of an object.
            QVERIFY(notice && notice->contains(dir.filePath(aside.first())));
            QVERIFY(!UserDefaults::takeUnreadableFileNotice());

            defaults.set(QStringLiteral("name"), QStringLiteral("Ada"));
            // The damaged file was moved away, so the path stays free until the deferred save
            // runs; QTRY_VERIFY processes events until it does.
            QTRY_VERIFY(QFile::exists(path)); // written by the store's own deferred save
            QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        }
        UserDefaults reread(UserDefaults::fileStore(path));
        QCOMPARE(reread.string(QStringLiteral("name")), QStringLiteral("Ada"));
    }

    // A file left readable by others by an earlier version is closed at once.
    void anExistingFileBecomesPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"name\": \"Ada\"}");
        file.close();
        QVERIFY(QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup));
        UserDefaults defaults(UserDefaults::fileStore(path));
        QCOMPARE(defaults.string(QStringLiteral("name")), QStringLiteral("Ada"));
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
    }

    // The plain case without a message pattern: the default answers although the file holds no
    // JSON.
    void unreadableFileStartsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not json");
        file.close();
        UserDefaults defaults(UserDefaults::fileStore(path));
        defaults.registerDefaults({{"liveCoachAutoStart", true}});
        QVERIFY(defaults.boolValue(QStringLiteral("liveCoachAutoStart")));
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
