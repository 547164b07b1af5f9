// The recorder's diagnostics log (which switch values turn it on, its lines,
// rotation at 2 MiB) and the self-test's microphone-selection probe, which
// waits for the microphone users' lock while another thread holds it.

#include "capture/MicUsers.h"
#include "core/Diagnostics.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "speech/SelfTest.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace ph;

namespace {

// A file that is missing or cannot be opened reads as empty, so callers can't tell it from an
// empty one; comparing with non-empty expected text still fails in both cases.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSpeechDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first init(). The order matters because init() already
    // removes a setting and log files, and a failed check here keeps the tests from running at
    // all.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_STATE_HOME", m_dir.filePath(QStringLiteral("state")).toUtf8());
    }
    // Runs before every test function and every data row. Environment variables belong to the
    // whole process, so a "1" left by one row would turn the log on in the next, and a leftover
    // file would break the check that an off row creates none.
    void init()
    {
        qunsetenv("PH_ORVO_DIAGNOSTICS");
        qunsetenv("PH_ORVO_AUTOSTART");
        platform::UserDefaults::standard().remove(QStringLiteral("orvoDiagnostics"));
        QFile::remove(orvoDiagnosticsLogPath());
        QFile::remove(orvoDiagnosticsPreviousLogPath());
    }

    // Each row sets at most one switch. Only the exact value "1" counts for either variable:
    // "true", "yes" and "0" leave the log off. The "setting" row names a variable but has an empty
    // value, so the stored setting alone turns the log on.
    void onSwitch_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value"); // empty: unset
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << QByteArray("PH_ORVO_DIAGNOSTICS") << QByteArray() << false << false;
        QTest::newRow("diagnostics true") << QByteArray("PH_ORVO_DIAGNOSTICS") << QByteArray("true") << false << false;
        QTest::newRow("diagnostics 0") << QByteArray("PH_ORVO_DIAGNOSTICS") << QByteArray("0") << false << false;
        QTest::newRow("diagnostics 1") << QByteArray("PH_ORVO_DIAGNOSTICS") << QByteArray("1") << false << true;
        QTest::newRow("autostart yes") << QByteArray("PH_ORVO_AUTOSTART") << QByteArray("yes") << false << false;
        QTest::newRow("autostart 1") << QByteArray("PH_ORVO_AUTOSTART") << QByteArray("1") << false << true;
        QTest::newRow("setting") << QByteArray("PH_ORVO_DIAGNOSTICS") << QByteArray() << true << true;
    }
    void onSwitch()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, setting);
        QFETCH(bool, on);
        if (!value.isEmpty())
            qputenv(variable.constData(), value);
        if (setting)
            platform::UserDefaults::standard().set(QStringLiteral("orvoDiagnostics"), true);
        QCOMPARE(orvoDiagnosticsEnabled(), on);
        // The return value tells whether the line was accepted, and it must agree with the enabled
        // state in off rows too.
        QCOMPARE(orvoDiagnosticsLog(QStringLiteral("capture"), QStringLiteral("first\nsecond")), on);
        // The file is looked at only after a flush, so the check does not depend on when the line
        // gets written.
        flushOrvoDiagnosticsLog();
        QCOMPARE(QFileInfo::exists(orvoDiagnosticsLogPath()), on);
        if (!on)
            return;
        orvoDiagnosticsLog(QStringLiteral("save"), QStringLiteral("again"));
        flushOrvoDiagnosticsLog();
        const QList<QByteArray> lines = contents(orvoDiagnosticsLogPath()).split('\n');
        // A wrong count returns from the test here, which keeps the indexing below in range.
        QCOMPARE(lines.size(), 4); // two lines, one of them with a line feed inside, and the final empty piece
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[capture\] first$)")
                    .match(QString::fromUtf8(lines[0]))
                    .hasMatch());
        // Only the first line of a message carries the time and the category; its continuation is
        // written bare.
        QCOMPARE(lines[1], QByteArray("second"));
        QVERIFY(lines[2].endsWith(" [save] again"));
    }

    // Exactly 2 MiB stays; one byte more and the next line moves the file to
    // the previous one (replacing an older one) and starts a new file.
    void rotation_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotates");
        QTest::newRow("2097152 bytes") << qint64(2'097'152) << false;
        QTest::newRow("2097153 bytes") << qint64(2'097'153) << true;
    }
    void rotation()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotates);
        qputenv("PH_ORVO_DIAGNOSTICS", "1");
        // Logging once creates the folder that the direct write below needs; that write then
        // replaces this line with the filler.
        orvoDiagnosticsLog(QStringLiteral("capture"), QStringLiteral("make the folder"));
        flushOrvoDiagnosticsLog();
        // The filler has no line feed, so after a rotation the single one counted in the new file
        // must come from the new line.
        const QByteArray big(size, 'x');
        QVERIFY(platform::Folders::writePrivateFile(orvoDiagnosticsLogPath(), big));
        QFile older(orvoDiagnosticsPreviousLogPath());
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older generation\n");
        older.close();

        // The limit applies to the size before the write: at 2097152 bytes the line is still
        // appended, although the file then exceeds 2 MiB.
        orvoDiagnosticsLog(QStringLiteral("capture"), QStringLiteral("next line"));
        flushOrvoDiagnosticsLog();
        const QByteArray current = contents(orvoDiagnosticsLogPath());
        if (rotates) {
            QCOMPARE(contents(orvoDiagnosticsPreviousLogPath()), big);
            QVERIFY(current.endsWith(" [capture] next line\n"));
            QCOMPARE(current.count('\n'), 1);
        } else {
            QCOMPARE(contents(orvoDiagnosticsPreviousLogPath()), QByteArray("older generation\n"));
            QVERIFY(current.startsWith(big));
            QVERIFY(current.endsWith(" [capture] next line\n"));
        }
    }

    void probeWaitsForTheLock()
    {
        platform::audio::FakeAudioServer server;
        // Held through a pointer so that the lock can be released in the middle of the test, by
        // the delete.
        auto *held = new std::unique_lock<std::mutex>(capture::micUserDeviceLock());
        // Must return while this thread still holds the lock; a dispatch that waited here itself
        // would never reach the delete.
        QFuture<bool> probe = speech::dispatchMicSelectionProbe(server);
        QTest::qWait(300);
        QVERIFY(!probe.isFinished());
        delete held;
        // The 30 seconds are only an upper bound, since the wait ends as soon as the probe
        // finishes.
        QVERIFY(QTest::qWaitFor([&] { return probe.isFinished(); }, 30'000));
        QCOMPARE(probe.result(), true);
        QVERIFY(speech::orvoSelfTestFailures().isEmpty());
    }

    void probeWithoutDevices()
    {
        // The fake server has no microphone: the choice finds none and the
        // probe still succeeds.
        platform::audio::FakeAudioServer server;
        QFuture<bool> probe = speech::dispatchMicSelectionProbe(server);
        QVERIFY(QTest::qWaitFor([&] { return probe.isFinished(); }, 30'000));
        QCOMPARE(probe.result(), true);
    }

private:
    // Created with the test object and deleted with it, so the redirected folders last through all
    // the tests.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestSpeechDiagnostics)
#include "tst_speechdiagnostics.moc"
