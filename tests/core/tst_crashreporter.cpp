/*
 * Makes this test program run itself as a child that dies in a chosen way, then reads the files
 * the child left behind. main() looks at PH_CRASH_CHILD first: when it is set the process acts as
 * the child, otherwise it runs the tests. The slots share one temporary folder and mostly keep to
 * subfolders of their own. The order still matters: initTestCase() redirects the state and data
 * folders first, and nextStartSweeps() needs the marker left by signalFillsTheMarker().
 */
#include "core/CrashReporter.h"
#include "core/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace ph;

namespace {

// Started as a child with PH_CRASH_CHILD=<folder>: starts a reporter there
// (PH_FORCE_CRASH decides how it dies) and exits normally if it survives.
int runChild(int argc, char **argv)
{
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore); // the test crashes on purpose: no core file
    QCoreApplication app(argc, argv);
    // Ends up in the marker's header line as app=2.3.0, which signalFillsTheMarker() compares, so
    // the two must change together.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.0"));
    CrashReporter reporter(qEnvironmentVariable("PH_CRASH_CHILD"));
    reporter.start();
    return 0;
}

// A folder that does not exist gives an empty list, so a child that wrote nothing shows up as a
// wrong count.
QStringList filesIn(const QString &directory, const QString &pattern)
{
    return QDir(directory).entryList({pattern}, QDir::Files, QDir::Name);
}

// A file that cannot be opened reads the same as an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCrashReporter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Starts this same executable with the two variables that turn it into a child, and waits up
    // to 30 s. CrashExit means a signal ended the child, NormalExit that it returned by itself;
    // the exit code has a meaning only in the second case.
    QProcess::ExitStatus runChild(const QString &directory, const QString &force, int *exitCode = nullptr)
    {
        QProcess child;
        // Copies this process's environment as it is now, so the variables set in initTestCase()
        // reach the child too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PH_CRASH_CHILD"), directory);
        env.insert(QStringLiteral("PH_FORCE_CRASH"), force);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(30000))
            qWarning("the child did not finish");
        if (exitCode)
            *exitCode = child.exitCode();
        return child.exitStatus();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before the first child starts and before this process asks for the shared reporter,
        // so state and data folders taken from these variables lie inside the temporary folder.
        qputenv("XDG_STATE_HOME", m_dir.filePath(QStringLiteral("state")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("PH_ORVO_DIAGNOSTICS", "1");
    }

    void signalFillsTheMarker()
    {
        const QString directory = m_dir.filePath(QStringLiteral("segv"));
        QCOMPARE(runChild(directory, QStringLiteral("segv")), QProcess::CrashExit);
        const QStringList markers = filesIn(directory, QStringLiteral("signal-*.crashmarker"));
        QCOMPARE(markers.size(), 1);
        const QString path = directory + u'/' + markers.first();
        const QByteArray marker = contents(path);
        QVERIFY2(marker.startsWith("PHCRASH v1 app=2.3.0 (?) kind=signal\nframes:\n"), marker.constData());
        // The header compared above holds two of the newlines, so more than three means at least
        // two further lines below "frames:".
        QVERIFY(marker.count('\n') > 3); // the stack trace follows
        struct stat info
        { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits; what is left must let the owner read and write and
        // give nobody else access.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }

    // An uncaught exception ends the child through a signal as well, so this run leaves two files:
    // the JSON report with the exception's name and text, and a filled marker.
    void uncaughtExceptionLeavesReportAndMarker()
    {
        const QString directory = m_dir.filePath(QStringLiteral("exception"));
        QCOMPARE(runChild(directory, QStringLiteral("exception")), QProcess::CrashExit);
        const QStringList reports = filesIn(directory, QStringLiteral("exception-*.json"));
        QCOMPARE(reports.size(), 1);
        const Json report = *json::parse(contents(directory + u'/' + reports.first()));
        QCOMPARE(report["kind"].get<std::string>(), "exception");
        QCOMPARE(report["name"].get<std::string>(), "std::runtime_error");
        QCOMPARE(report["reason"].get<std::string>(), "PH_FORCE_CRASH harness (exception)");
        QVERIFY(report["frames"].is_array() && !report["frames"].empty());
        const QStringList markers = filesIn(directory, QStringLiteral("signal-*.crashmarker"));
        QCOMPARE(markers.size(), 1);
        QVERIFY(contents(directory + u'/' + markers.first()).startsWith("PHCRASH v1 app="));
    }

    void dispatchedExceptionKeepsRunning()
    {
        const QString directory = m_dir.filePath(QStringLiteral("dispatch"));
        // Starts at -1 so that the 0 compared below can only come from the child.
        int exitCode = -1;
        QCOMPARE(runChild(directory, QStringLiteral("dispatch"), &exitCode), QProcess::NormalExit);
        QCOMPARE(exitCode, 0);
        const QStringList reports = filesIn(directory, QStringLiteral("exception-*.json"));
        QCOMPARE(reports.size(), 1);
        // The same file name pattern serves both sorts of report; the kind alone tells an
        // exception the program survived from one that ended it.
        QCOMPARE((*json::parse(contents(directory + u'/' + reports.first())))["kind"].get<std::string>(),
                 "event-exception");
        // The marker of a clean run stays empty.
        QCOMPARE(QFileInfo(directory + u'/' + filesIn(directory, QStringLiteral("*.crashmarker")).first()).size(), 0);
    }

    // Cannot run alone: the filled marker comes from the child that signalFillsTheMarker()
    // started. The sweep must remove the empty files that carry the reporter's names, keep the
    // filled marker and leave foreign files as they are.
    void nextStartSweeps()
    {
        const QString directory = m_dir.filePath(QStringLiteral("segv")); // holds the filled marker
        QFile(directory + QStringLiteral("/signal-1.crashmarker")).open(QIODevice::WriteOnly); // empty: cleared
        QFile(directory + QStringLiteral("/exception-2.json")).open(QIODevice::WriteOnly); // empty: cleared
        QFile(directory + QStringLiteral("/other.JSON")).open(QIODevice::WriteOnly); // not ours: kept
        QFile(directory + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly); // not ours: kept

        // Routine clearing is a debug line; a pending marker is news.
        QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.core.CrashReporter.debug=true"));
        // An expected message that never arrives fails the test, so these lines check the output
        // as well as hiding it. They have to be registered before start(), and the debug line
        // would not be printed at all without the filter rule above.
        QTest::ignoreMessage(QtDebugMsg, "[CrashReporter] cleared 2 empty marker(s) from prior launches");
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("^\\[CrashReporter\\] 1 pending crash marker")));
        QTest::ignoreMessage(
            QtInfoMsg,
            QRegularExpression(QStringLiteral("^\\[CrashReporter\\] marker signal-\\d+\\.crashmarker:\nPHCRASH")));
        CrashReporter reporter(directory);
        reporter.start(); // also this process's marker, which stays empty
        // Filter rules hold for the whole process; clearing them keeps the debug output out of the
        // later slots.
        QLoggingCategory::setFilterRules({});
        QVERIFY(!QFile::exists(directory + QStringLiteral("/signal-1.crashmarker")));
        QVERIFY(!QFile::exists(directory + QStringLiteral("/exception-2.json")));
        QVERIFY(QFile::exists(directory + QStringLiteral("/other.JSON")));
        QVERIFY(QFile::exists(directory + QStringLiteral("/notes.txt")));
        // The two are the child's filled marker, still pending, and the empty one this process has
        // just opened for itself.
        QCOMPARE(filesIn(directory, QStringLiteral("*.crashmarker")).size(), 2);
        // Flushed before reading, so that the line about the pending marker is in the file by the
        // time it is looked for.
        flushOrvoDiagnosticsLog();
        QVERIFY(contents(orvoDiagnosticsLogPath()).contains("[crash] pending marker signal-"));
    }

    // A start after a crash has one sentence for the user, once: a later
    // start that finds the same reports stays quiet, an exception the run
    // lived through is no crash, new crashes are told.
    void aCrashIsToldOnce()
    {
        const QString directory = m_dir.filePath(QStringLiteral("told"));
        QCOMPARE(runChild(directory, QStringLiteral("segv")), QProcess::CrashExit);
        // Each call stands for one more launch in the same folder. Where the result is not kept,
        // the reporter is gone again at the end of the statement.
        const auto startIn = [&] {
            auto reporter = std::make_unique<CrashReporter>(directory);
            reporter->start();
            return reporter;
        };
        const auto first = startIn();
        const std::optional<QString> notice = first->takeCrashNotice();
        QVERIFY(notice);
        QCOMPARE(*notice,
                 QStringLiteral("Parleyhound quit unexpectedly the last time it ran. A report of what happened was "
                                "kept on this computer, in %1; nothing was sent.")
                     .arg(directory));
        // Taking the notice uses it up, for this reporter and, as the next line shows, for a later
        // one in the same folder.
        QVERIFY(!first->takeCrashNotice());
        QVERIFY(!startIn()->takeCrashNotice());

        QCOMPARE(runChild(directory, QStringLiteral("dispatch")), QProcess::NormalExit); // lived through
        QVERIFY(!startIn()->takeCrashNotice());
        QCOMPARE(runChild(directory, QStringLiteral("exception")), QProcess::CrashExit);
        QCOMPARE(runChild(directory, QStringLiteral("segv")), QProcess::CrashExit);
        // Counts crashes, not files: the exception run leaves a report and a marker but is one
        // crash, the segv run is the second. The first segv was told already and the dispatch run
        // was survived, so neither is added.
        const std::optional<QString> again = startIn()->takeCrashNotice();
        QVERIFY(again);
        QVERIFY2(again->startsWith(QStringLiteral("Parleyhound quit unexpectedly 2 times")), qPrintable(*again));
        QVERIFY(!startIn()->takeCrashNotice());
    }

    void eventGuardReportsAndContinues()
    {
        // Nothing in this process starts the shared reporter, so the folder for the report is made
        // by hand.
        QDir().mkpath(CrashReporter::shared().directory());
        QVERIFY(CrashReporter::guardEvent([] { return true; }));
        // guardEvent() hands back what the callable returns; when it throws, the exception stops
        // there, a report is written and the result is false.
        const bool handled = CrashReporter::guardEvent([]() -> bool { throw std::out_of_range("index 7"); });
        QVERIFY(!handled);
        const QStringList reports = filesIn(CrashReporter::shared().directory(), QStringLiteral("exception-*.json"));
        QCOMPARE(reports.size(), 1);
        const Json report = *json::parse(contents(CrashReporter::shared().directory() + u'/' + reports.first()));
        QCOMPARE(report["name"].get<std::string>(), "std::out_of_range");
        QCOMPARE(report["reason"].get<std::string>(), "index 7");
    }

    void reasonsAndDiagnostics()
    {
        const QString directory = m_dir.filePath(QStringLiteral("reports"));
        QDir().mkpath(directory);
        CrashReporter reporter(directory);
        // The two calls treat a long reason differently: the dispatched one is cut to 1000
        // characters, the other keeps all 5000, as the last two checks show.
        reporter.reportDispatchedException(QStringLiteral("std::logic_error"), QString(5000, u'x'));
        reporter.writeExceptionReport(QStringLiteral("std::runtime_error"), QString(5000, u'y'));
        QTest::ignoreMessage(QtInfoMsg, "[CrashReporter] diagnostic payload delivered — crashDiagnostics=0");
        QTest::ignoreMessage(QtInfoMsg, "[CrashReporter] diagnostic payload delivered — crashDiagnostics=2");
        // Two payloads, one log line each: the empty object counts 0 diagnostics, the second
        // counts 2. Each diagnostic gets its own file, so with the two exceptions above the folder
        // holds four reports.
        reporter.writeDiagnosticReports(Json::array(
            {Json::object(), Json {{"crashDiagnostics", Json::array({Json {{"signal", 11}}, Json::object()})}}}));
        QStringList reasons, kinds;
        for (const QString &name : filesIn(directory, QStringLiteral("exception-*.json"))) {
            const Json report = *json::parse(contents(directory + u'/' + name));
            kinds << QString::fromStdString(report["kind"].get<std::string>());
            if (report.contains("reason"))
                reasons << QString::fromStdString(report["reason"].get<std::string>());
            // The signal went in as the number 11 and is stored as text; a termination reason that
            // was not given reads "?".
            if (report["kind"] == "diagnostic" && report["signal"] == "11")
                QCOMPARE(report["terminationReason"].get<std::string>(), "?");
        }
        // Sorted so that the comparison does not depend on how the files are named.
        kinds.sort();
        QCOMPARE(kinds, QStringList({"diagnostic", "diagnostic", "event-exception", "exception"}));
        QCOMPARE(reasons.size(), 2);
        QVERIFY(reasons.contains(QString(1000, u'x')));
        QVERIFY(reasons.contains(QString(5000, u'y')));
    }
};

int main(int argc, char **argv)
{
    // Decided before anything of Qt is set up: a child that went on to the tests would start
    // children of its own, and runChild() creates its own application object, of which a process
    // may have only one.
    if (qEnvironmentVariableIsSet("PH_CRASH_CHILD"))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestCrashReporter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashreporter.moc"
