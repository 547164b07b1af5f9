/*
 * Writes logs into temporary folders and reads them back to check the line format, order, access
 * rights, rotation by size and masking of tokens. Slots that write call flush() before they open
 * the file, so that the lines just written are there to be read. The last slot goes through Qt's
 * message handler into the shared log; it changes the environment and the handler for the whole
 * process, and both stay in force for anything that runs after it.
 */
#include "core/Log.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using ph::FileLog;

namespace {

// A file that cannot be opened counts as having no lines.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Splitting text that ends in a newline leaves an empty last piece: "a\n" gives "a" and "".
    // Without it the size is the number of lines written, and 0 for an empty file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Sets the length without writing any data, so the 50 MB files below take little time and, where
// the file system supports holes, little disk space.
void makeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

} // namespace

class TestFileLog : public QObject
{
    Q_OBJECT

private slots:
    void firstMessageCreatesFolderAndOneLine()
    {
        QTemporaryDir dir;
        // Does not exist yet: the log has to create this folder itself, with the rights checked at
        // the end.
        const QString folder = dir.path() + QStringLiteral("/Mirel");
        FileLog log(folder);
        log.write(QStringLiteral("WARN"), QStringLiteral("audio"),
                  QStringLiteral("Recording started (engine running)."));
        log.flush();
        const QStringList lines = linesOf(log.filePath());
        QCOMPARE(lines.size(), 1);
        static const QRegularExpression shape(QStringLiteral(
            R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[WARN\] \[audio\] Recording started \(engine running\)\.$)"));
        QVERIFY2(shape.match(lines.first()).hasMatch(), qPrintable(lines.first()));
        // Qt keeps the rights of owner, user, group and others in separate hex digits, so 0x0077
        // picks out group and others; both must be empty for the folder and the file.
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(log.filePath()) & 0x0077, QFileDevice::Permissions());
    }

    void linesKeepTheirOrderAcrossThreads()
    {
        QTemporaryDir dir;
        FileLog log(dir.path());
        for (int i = 0; i < 200; ++i)
            log.write(QStringLiteral("DEBUG"), QStringLiteral("chat"), QString::number(i));
        log.flush();
        const QStringList lines = linesOf(log.filePath());
        QCOMPARE(lines.size(), 200);
        for (int i = 0; i < 200; ++i)
            QVERIFY(lines.at(i).endsWith(QStringLiteral("[DEBUG] [chat] ") + QString::number(i)));
    }

    void rotatesOnlyAboveTheCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotates");
        // The cap is 50,000,000 bytes when the constructor is given none. A file of exactly that
        // size is still appended to; one byte more makes the next write rotate first.
        QTest::newRow("at the cap") << qint64(50'000'000) << false;
        QTest::newRow("one byte over") << qint64(50'000'001) << true;
    }

    void rotatesOnlyAboveTheCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotates);
        QTemporaryDir dir;
        FileLog log(dir.path());
        makeSparseFile(log.filePath(), size);
        // Ten bytes mark the earlier old file: after a rotation its place is taken by the big
        // file, without one it still measures 10.
        makeSparseFile(log.oldFilePath(), 10);
        log.write(QStringLiteral("INFO"), QStringLiteral("network"), QStringLiteral("after"));
        log.flush();
        if (rotates) {
            QCOMPARE(QFileInfo(log.oldFilePath()).size(), size);
            QCOMPARE(linesOf(log.filePath()).size(), 1);
        } else {
            QCOMPARE(QFileInfo(log.oldFilePath()).size(), qint64(10));
            QVERIFY(QFileInfo(log.filePath()).size() > size);
        }
    }

    void failedRotationNeverGrowsTheFile()
    {
        QTemporaryDir dir;
        // The second argument is the cap in bytes. With 101 bytes already in the file, a rotation
        // is due from the first write on.
        FileLog log(dir.path(), 100);
        makeSparseFile(log.filePath(), 101);
        // A folder in the old file's place makes the rotation fail.
        QVERIFY(QDir().mkpath(log.oldFilePath() + QStringLiteral("/blocker")));
        for (int i = 0; i < 5; ++i)
            log.write(QStringLiteral("INFO"), QStringLiteral("audio"), QStringLiteral("line"));
        log.flush();
        // All five lines are dropped rather than appended, so a log that cannot rotate stops
        // growing.
        QCOMPARE(QFileInfo(log.filePath()).size(), qint64(101));
    }

    void existingFileIsAppendedToNeverTruncated()
    {
        QTemporaryDir dir;
        {
            // The inner block closes this file, and so writes out its buffer, before the log
            // appends to it.
            QFile earlier(dir.filePath(QStringLiteral("Mirel.log")));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("from an earlier run\n");
        }
        FileLog log(dir.path());
        log.write(QStringLiteral("INFO"), QStringLiteral("audio"), QStringLiteral("now"));
        log.flush();
        const QStringList lines = linesOf(log.filePath());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), QStringLiteral("from an earlier run"));
        QVERIFY(lines.last().endsWith(QStringLiteral("now")));
    }

    void tokensAreMaskedInMessages_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The value is masked whole, with its dots, dashes and underscores, up to the space; the
        // name "token=" stays readable.
        QTest::newRow("query") << "connect wss://h/ws/coach/1/?token=eyJ.abc-1_2 now"
                               << "connect wss://h/ws/coach/1/?token=<REDACTED> now";
        // Here the mask has to end at the "&", so that the items after the token survive.
        QTest::newRow("among items") << "u?a=1&token=abc&b=2"
                                     << "u?a=1&token=<REDACTED>&b=2";
        QTest::newRow("bearer") << "Authorization: Bearer abc.def"
                                << "Authorization: Bearer <REDACTED>";
        QTest::newRow("nothing") << "plain text"
                                 << "plain text";
    }

    void tokensAreMaskedInMessages()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ph::Log::maskTokens(input), expected);
    }

    // With the application's message handler, every category's messages
    // reach the shared file (tokens masked), the shared categories once.
    void everyCategoryReachesTheSharedFile()
    {
        QTemporaryDir state;
        // Has to come before the first use of FileLog::shared(), whose folder follows this
        // variable, as the directory check below confirms.
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        // What the application's handler passes on to the terminal.
        static QStringList terminal;
        // Installed first, so that the application's handler finds it as the previous one and
        // passes messages on to it. A handler is a plain function pointer, so the lambda can
        // capture nothing, and the list it fills is static.
        qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { terminal.append(message); });
        ph::Log::installMessageHandler();
        QCOMPARE(FileLog::shared().directory(), state.path() + QStringLiteral("/Mirel"));

        // Enabled from info upwards, so the debug message below is dropped before it reaches a
        // handler.
        const QLoggingCategory listen("com.Tarnwick.Mirel.listen.ListenOrchestrator", QtInfoMsg);
        const QLoggingCategory qtInternal("qt.test.somewhere");
        qCInfo(listen, "Live call started: 2 sides");
        qCWarning(qtInternal, "wss://h/prod?token=secret-1 dropped");
        qCDebug(listen, "filtered out: debug is off for this category");
        ph::Log::audio().info(QStringLiteral("Recording started"));
        // A picture the server does not have is an ordinary answer, kept in
        // the file only; any other failed picture still warns.
        qWarning("qrc:/Parleyhound/Design/CalendarLogoView.qml:79:9: QML QQuickImage: Error transferring "
                 "http://h/calendar_17_2x.png - server replied: Not Found");
        qWarning("qrc:/Parleyhound/Design/BrandLogoView.qml:47:5: QML QQuickImage: Error transferring "
                 "http://h/logos/a.example - server replied: Internal Server Error");
        FileLog::shared().flush();

        const QStringList lines = linesOf(FileLog::shared().filePath());
        // No message sent above says "Started": the log opens with that line by itself.
        QVERIFY2(!lines.isEmpty() && lines.first().contains(QLatin1String("[INFO] [app] Started")),
                 qPrintable(lines.join(u'\n')));
        const auto count = [&](QLatin1String text) {
            return std::count_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(text); });
        };
        // The file shows this category without its leading application part, while a foreign
        // category keeps its full name and a plain qWarning() is listed as "default".
        QCOMPARE(count(QLatin1String("[INFO] [listen.ListenOrchestrator] Live call started: 2 sides")), 1);
        QCOMPARE(count(QLatin1String("[WARN] [qt.test.somewhere] wss://h/prod?token=<REDACTED> dropped")), 1);
        QCOMPARE(count(QLatin1String("secret-1")), 0);
        QCOMPARE(count(QLatin1String("filtered out")), 0);
        // Exactly one: this message is written through the shared category, and must not come in a
        // second time by way of the handler.
        QCOMPARE(count(QLatin1String("Recording started")), 1);
        QCOMPARE(count(QLatin1String("[INFO] [default] qrc:/Parleyhound/Design/CalendarLogoView.qml")), 1);
        QCOMPARE(count(QLatin1String("[WARN] [default] qrc:/Parleyhound/Design/BrandLogoView.qml")), 1);
        QVERIFY(!terminal.join(u'\n').contains(QLatin1String("calendar_17_2x.png")));
        QVERIFY(terminal.join(u'\n').contains(QLatin1String("Internal Server Error")));
    }
};

QTEST_GUILESS_MAIN(TestFileLog)
#include "tst_filelog.moc"
