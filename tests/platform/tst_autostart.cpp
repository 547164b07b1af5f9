/*
 * Checks the autostart entry against a temporary configuration folder. One test switches the entry
 * on, reads the written file, marks it hidden and switches it off again; the other feeds awkward
 * paths to the text builder alone. The folder is put into the environment before either runs.
 */
#include "platform/Autostart.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ph::platform::Autostart;

class TestAutostart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void entryUnderConfigHome()
    {
        Autostart &autostart = Autostart::xdg();
        const QString path = m_config.filePath(QStringLiteral("autostart/parleyhound.desktop"));
        QCOMPARE(Autostart::entryPath(), path);
        QVERIFY(!autostart.isEnabled());
        QVERIFY(autostart.setEnabled(true));
        QVERIFY(autostart.isEnabled());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The path in Exec is quoted and must be the running test program's own.
        const QByteArray entry = file.readAll();
        QVERIFY(entry.startsWith("[Desktop Entry]\nType=Application\n"));
        QVERIFY(entry.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
        file.close();

        // An entry the user switched off in the session settings reads as off.
        QVERIFY(file.open(QIODevice::Append));
        file.write("Hidden=true\n");
        file.close();
        QVERIFY(!autostart.isEnabled());

        QVERIFY(autostart.setEnabled(false));
        QVERIFY(!QFile::exists(path));
        QVERIFY(autostart.setEnabled(false)); // already off
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QByteArray>("exec");
        QTest::newRow("plain") << "/usr/bin/parleyhound" << QByteArray("Exec=\"/usr/bin/parleyhound\"");
        QTest::newRow("space") << "/opt/Parley Hound/bin/ph" << QByteArray("Exec=\"/opt/Parley Hound/bin/ph\"");
        // Quoting puts a backslash before the quote, dollar, backtick and backslash, then the
        // entry's string escaping doubles each backslash. So a quote gets two in front and one
        // backslash becomes four. The percent sign is doubled, or %u would be read as a field
        // code.
        QTest::newRow("reserved") << "/a/\"$x`\\b%u" << QByteArray("Exec=\"/a/\\\\\"\\\\$x\\\\`\\\\\\\\b%%u\"");
    }

    void execQuoting()
    {
        QFETCH(QString, executable);
        QFETCH(QByteArray, exec);
        QVERIFY2(Autostart::entryFor(executable).contains("\n" + exec + "\n"),
                 Autostart::entryFor(executable).constData());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
