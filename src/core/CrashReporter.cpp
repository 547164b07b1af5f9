/*
 * Records crashes and exceptions as files in one private folder and tells the user about them on a
 * later run. start() sweeps up what earlier runs left, opens an empty marker for this run, and
 * then installs the handlers, which rely on that open marker. A fatal signal fills the marker,
 * while exceptions get JSON reports of their own; a marker still empty at a later sweep therefore
 * means no crash was recorded. takeCrashNotice() reads lists that the sweep fills, so it has to
 * follow start(). endCleanly() removes the marker at a normal exit.
 */
#include "core/CrashReporter.h"

#include "core/BuildKind.h"
#include "core/Diagnostics.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace ph {
namespace {

Q_LOGGING_CATEGORY(lcCrash, "com.Tarnwick.Mirel.core.CrashReporter", QtInfoMsg)

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGILL, SIGBUS, SIGFPE, SIGTRAP};
constexpr int kMaxFrames = 64;

// Everything the signal handler touches, prepared before it is installed.
volatile sig_atomic_t g_signalFD = -1;
// Built ahead of time in a fixed buffer, because allocating or formatting text inside a signal
// handler could deadlock or crash again.
char g_header[512] = {};
size_t g_headerLength = 0;
std::array<char, 64 * 1024> g_alternateStack;
// Also tells start() whether this reporter's handlers are already in place.
CrashReporter *g_reporter = nullptr;

// Writes the prepared header and the stack straight to the open descriptor, using the backtrace
// call that does not allocate. The default action is then restored and the signal raised again, so
// the process still ends by the original signal and its parent sees the true cause. Without a
// marker the writing is skipped, but the process ends the same way.
void crashSignalHandler(int signalNumber)
{
    const int fd = g_signalFD;
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, g_header, g_headerLength);
        void *frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Works only while an exception is being handled; otherwise the runtime has no current type and
// the result is "unknown". A mangled "St13runtime_error" becomes "std::runtime_error", and a name
// that cannot be demangled is used as it is.
QString exceptionTypeName()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
    // The demangler allocates with malloc, so the result is freed here; after a failure it is
    // null, which free() accepts.
    std::free(demangled);
    return name;
}

Json stackFrames()
{
    void *frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    Json list = Json::array();
    // Addresses are written as decimal text, which keeps all 64 bits even for JSON readers that
    // turn numbers into doubles.
    for (int i = 0; i < count; ++i)
        list.push_back(std::to_string(reinterpret_cast<quintptr>(frames[i])));
    return list;
}

// Runs for an uncaught exception, but also when std::terminate is called with none active; the
// report then has the name "unknown" and an empty reason. The abort at the end goes through the
// signal handler, so one such death leaves both a JSON report and a filled marker.
// takeCrashNotice() counts only the marker, and so counts the death once.
void terminateHandler()
{
    QString name = QStringLiteral("unknown");
    QString reason;
    if (std::exception_ptr current = std::current_exception()) {
        name = exceptionTypeName();
        try {
            // Throwing it again is the way to reach what() from an exception_ptr; an exception not
            // derived from std::exception keeps an empty reason.
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            reason = QString::fromUtf8(e.what());
        } catch (...) { }
    }
    if (g_reporter)
        g_reporter->writeExceptionReport(name, reason);
    std::abort(); // the SIGABRT marker follows
}

// The first `count` user-perceived characters of `text`.
QString firstCharacters(const QString &text, int count)
{
    // Counts graphemes, not QChars, so a cut never parts a letter from its accent. For "n",
    // combining tilde, "b" and a count of 1, the first boundary is at 2 and both code units of the
    // accented letter are kept.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    return seen < count ? text : text.left(finder.position());
}

QString secondsNow()
{
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

// Creates `<prefix><seconds>[-n].<extension>` exclusively (mode 0600), so an
// earlier file of the same second is never overwritten.
int createUnique(const QString &directory, const QString &prefix, const QString &extension, QString *pathOut = nullptr)
{
    const QString stem = directory + u'/' + prefix + secondsNow();
    // The first file of a second is "signal-1700000000.crashmarker", the next
    // "signal-1700000000-2.crashmarker". After 999 taken names the result is -1.
    for (int n = 1; n < 1000; ++n) {
        const QString path = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + u'.' + extension;
        // Close-on-exec matters for the marker's lock: a child program that inherited the
        // descriptor would keep the lock after this process had died.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Any error other than an existing file ends the search, since another number would not
        // help. The path is handed out even then, so callers must judge by the descriptor.
        if (fd >= 0 || errno != EEXIST) {
            if (pathOut)
                *pathOut = path;
            return fd;
        }
    }
    return -1;
}

Json baseReport(const char *kind)
{
    return Json {{"schema", 1},
                 {"kind", kind},
                 {"app_version", CrashReporter::appVersion()},
                 {"ts", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
}

} // namespace

CrashReporter::CrashReporter(QString directory)
    : m_directory(std::move(directory))
{ }

CrashReporter &CrashReporter::shared()
{
    // Never deleted, so the terminate handler can still use it while static objects are being
    // destroyed at exit.
    static auto *reporter = new CrashReporter(platform::Folders::appData() + QStringLiteral("/CrashReports"));
    return *reporter;
}

QString CrashReporter::appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    const QString build = QStringLiteral(PH_BUILD_NUMBER);
    return (version.isEmpty() ? QStringLiteral("?") : version) + QStringLiteral(" (")
        + (build.isEmpty() ? QStringLiteral("?") : build) + u')';
}

void CrashReporter::start()
{
    // The folder has to exist before the marker can be created in it.
    platform::Folders::ensurePrivateDirectory(m_directory);
    reportPendingMarkers();
    prepareSignalMarker();
    if (g_reporter != this)
        installHandlers();
    // Comes last, so that a forced crash meets the marker and handlers of a normal run.
    runForcedCrashHarness();
}

void CrashReporter::installHandlers()
{
    // The handler must run even when the stack overflowed.
    stack_t stack {};
    // The alternate stack applies only to the thread that makes this call. The array is static
    // because the kernel goes on using its address.
    stack.ss_sp = g_alternateStack.data();
    stack.ss_size = g_alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    void *warmUp[1];
    ::backtrace(warmUp, 1); // loads the unwinder now, not inside the handler

    struct sigaction action
    { };
    action.sa_handler = crashSignalHandler;
    // Without this flag the handler would run on the overflowed stack and fault again at once.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);

    // Set before the terminate handler is installed, which skips its report while this is null.
    g_reporter = this;
    std::set_terminate(terminateHandler);
}

namespace {

// The names of the reports an earlier start already told the user about.
QStringList toldReports(const QString &directory)
{
    QFile file(directory + QStringLiteral("/.told"));
    // With no readable list, every pending report counts as not yet told.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256 * 1024)).split(u'\n', Qt::SkipEmptyParts);
}

// A running copy holds a lock on its own marker for as long as it lives (a
// developer harness may run beside it and sweep the same folder).
bool isHeldByARunningCopy(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A non-blocking lock fails with EWOULDBLOCK when another open of the file holds it. This also
    // recognises a marker held by this same process, since each open() has a lock of its own.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // releases a lock taken just now
    return held;
}

} // namespace

void CrashReporter::reportPendingMarkers()
{
    QDir directory(m_directory);
    if (!directory.exists())
        return;
    QStringList pending;
    int cleared = 0;
    m_pending.clear();
    m_untold.clear();
    for (const QFileInfo &entry : directory.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString suffix = entry.suffix();
        if (suffix != u"crashmarker" && suffix != u"json")
            continue;
        // Any content means a crash or a report, and such files stay in the folder. Empty ones are
        // removed unless a running copy still holds them.
        if (entry.size() > 0) {
            pending << entry.filePath();
            m_pending << entry.fileName();
        } else if (!isHeldByARunningCopy(entry.filePath())) {
            QFile::remove(entry.filePath());
            ++cleared;
        }
    }
    // Every clean run leaves its empty marker: clearing them is routine.
    if (cleared > 0)
        qCDebug(lcCrash, "%s",
                qUtf8Printable(
                    QStringLiteral("[CrashReporter] cleared %1 empty marker(s) from prior launches").arg(cleared)));
    if (pending.isEmpty())
        return;
    const QStringList told = toldReports(m_directory);
    // Filled files are found again at each start, so the stored list is what keeps the same crash
    // from being announced twice.
    for (const QString &name : std::as_const(m_pending)) {
        if (!told.contains(name))
            m_untold << name;
    }
    qCInfo(
        lcCrash, "%s",
        qUtf8Printable(QStringLiteral("[CrashReporter] %1 pending crash marker(s) from a prior session. "
                                      "Opt-in submission to the telemetry endpoint would fire here; queued until then.")
                           .arg(pending.size())));
    for (const QString &path : pending) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto text = decodeUtf8(file.readAll());
        // Text that does not decode is left out of the logs, but its name is already in the
        // pending list and still counts for the notice.
        if (!text)
            continue;
        const QString name = QFileInfo(path).fileName();
        qCInfo(lcCrash, "%s",
               qUtf8Printable(QStringLiteral("[CrashReporter] marker ") + name + QStringLiteral(":\n")
                              + firstCharacters(*text, 400)));
        orvoDiagnosticsLog(QStringLiteral("crash"),
                           QStringLiteral("pending marker ") + name + QStringLiteral(": ")
                               + firstCharacters(*text, 1000));
    }
}

// Gives the notice at most once per sweep, because the untold list is emptied first. If the told
// list cannot be saved, the notice is still given now and comes again after the next start.
std::optional<QString> CrashReporter::takeCrashNotice()
{
    if (m_untold.isEmpty())
        return std::nullopt;
    // A run that died leaves a filled marker; a report alone is an exception
    // the run lived through.
    const qsizetype crashes = std::count_if(m_untold.cbegin(), m_untold.cend(), [](const QString &name) {
        return name.endsWith(QLatin1String(".crashmarker"));
    });
    m_untold.clear();
    // Only the reports still there are kept: the list never grows past them.
    QSaveFile file(m_directory + QStringLiteral("/.told"));
    // The whole pending list is written, not just the new names, because the file is replaced and
    // earlier reports would otherwise be announced again. QSaveFile swaps it in only at commit, so
    // a failed write leaves the old list intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_pending.join(u'\n').toUtf8() + '\n') < 0 || !file.commit())
        qCWarning(lcCrash, "[CrashReporter] the reports told of could not be noted: %s",
                  qUtf8Printable(file.errorString()));
    const QString folder = QDir::toNativeSeparators(m_directory);
    // Reports of exceptions alone have been noted as told by now, but give no message.
    if (crashes == 0)
        return std::nullopt;
    if (crashes == 1)
        return QStringLiteral("Parleyhound quit unexpectedly the last time it ran. A report of what happened was "
                              "kept on this computer, in %1; nothing was sent.")
            .arg(folder);
    // The folder is filled in last, so a percent sign and digit in its path are not taken for a
    // placeholder.
    return QStringLiteral("Parleyhound quit unexpectedly %1 times since you last saw this message. Reports of what "
                          "happened were kept on this computer, in %2; nothing was sent.")
        .arg(crashes)
        .arg(folder);
}

void CrashReporter::prepareSignalMarker()
{
    const QByteArray header = "PHCRASH v1 app=" + appVersion().toUtf8() + " kind=signal\nframes:\n";
    // A longer header is cut to 511 bytes, which leaves room for the closing zero.
    g_headerLength = std::min(size_t(header.size()), sizeof(g_header) - 1);
    std::memcpy(g_header, header.constData(), g_headerLength);
    g_header[g_headerLength] = '\0';
    // On failure this is -1: the handler then writes nothing, and the cleared path makes
    // endCleanly() do nothing.
    g_signalFD = createUnique(m_directory, QStringLiteral("signal-"), QStringLiteral("crashmarker"), &m_markerPath);
    if (g_signalFD >= 0)
        ::flock(g_signalFD, LOCK_EX | LOCK_NB); // this copy lives: the marker is not to be swept
    else
        m_markerPath.clear();
}

void CrashReporter::endCleanly()
{
    const int fd = g_signalFD;
    if (fd < 0 || m_markerPath.isEmpty())
        return;
    // Cleared before the descriptor is closed; otherwise a late signal could write into whichever
    // file was given the same number next. A crash after this point leaves no marker.
    g_signalFD = -1;
    // Removed while still held, so no sweep of another copy sees it half gone.
    ::unlink(QFile::encodeName(m_markerPath).constData());
    ::close(fd);
    m_markerPath.clear();
}

void CrashReporter::writeReport(Json report)
{
    QString path;
    const int fd = createUnique(m_directory, QStringLiteral("exception-"), QStringLiteral("json"), &path);
    if (fd < 0)
        return;
    const QByteArray bytes = json::dumpPretty(report);
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::fsync(fd);
    ::close(fd);
}

void CrashReporter::writeExceptionReport(const QString &name, const QString &reason)
{
    Json report = baseReport("exception");
    report["name"] = name;
    report["reason"] = reason; // kept whole
    report["frames"] = stackFrames();
    writeReport(std::move(report));
}

// For exceptions the application survives: the reason is cut to 1000 characters and also goes to
// the diagnostics log, which writeExceptionReport() does not do.
void CrashReporter::reportDispatchedException(const QString &name, const QString &reason)
{
    const QString cut = firstCharacters(reason, 1000);
    Json report = baseReport("event-exception");
    report["name"] = name;
    report["reason"] = cut;
    report["frames"] = stackFrames();
    writeReport(std::move(report));
    orvoDiagnosticsLog(QStringLiteral("crash"), QStringLiteral("Event exception ") + name + QStringLiteral(": ") + cut);
}

// To be called from inside a catch block: the bare throw below ends the process when no exception
// is being handled. The frames recorded are those of the place that caught the exception, since
// the stack below it is already unwound.
void CrashReporter::reportCurrentException() noexcept
{
    try {
        const QString name = exceptionTypeName();
        QString reason;
        try {
            throw;
        } catch (const std::exception &e) {
            reason = QString::fromUtf8(e.what());
        } catch (...) { }
        reportDispatchedException(name, reason);
    } catch (...) {
        // Reporting must never take the application down.
    }
}

// Writes one report for each entry of each payload's list; payloads of another shape are logged
// with a count of 0 and skipped. The files are JSON reports, so takeCrashNotice() does not count
// them as crashes.
void CrashReporter::writeDiagnosticReports(const Json &payloads)
{
    if (!payloads.is_array())
        return;
    for (const Json &payload : payloads) {
        const auto list = payload.is_object() ? payload.find("crashDiagnostics") : payload.end();
        const bool hasList = payload.is_object() && list != payload.end() && list->is_array();
        qCInfo(lcCrash, "%s",
               qUtf8Printable(QStringLiteral("[CrashReporter] diagnostic payload delivered — crashDiagnostics=%1")
                                  .arg(hasList ? list->size() : 0)));
        if (!hasList)
            continue;
        for (const Json &diagnostic : *list) {
            // A member without a value is reported as "?", so an incomplete diagnostic still gives
            // a report.
            auto number = [&](const char *key) {
                const auto value = json::optionalMember<qint64>(diagnostic, key);
                return value ? QString::number(*value) : QStringLiteral("?");
            };
            Json report = baseReport("diagnostic");
            report["exceptionType"] = number("exceptionType");
            report["signal"] = number("signal");
            report["terminationReason"]
                = json::optionalMember<QString>(diagnostic, "terminationReason").value_or(QStringLiteral("?"));
            writeReport(std::move(report));
        }
    }
}

void CrashReporter::runForcedCrashHarness()
{
    if (!developerBuild())
        return;
    const QString value = qEnvironmentVariable("PH_FORCE_CRASH");
    if (value.isEmpty())
        return;
    qCWarning(lcCrash, "%s",
              qUtf8Printable(QStringLiteral("[CrashReporter] PH_FORCE_CRASH=") + value
                             + QStringLiteral(" — forcing a crash to exercise the handler path.")));
    // Nothing here catches this, so it leaves start() and reaches the terminate handler unless a
    // caller catches it.
    if (value == u"exception")
        throw std::runtime_error("PH_FORCE_CRASH harness (exception)");
    if (value == u"dispatch") {
        reportDispatchedException(QStringLiteral("std::logic_error"),
                                  QStringLiteral("PH_FORCE_CRASH harness (dispatch) — if you can read this reason in a "
                                                 "report, the hook works"));
        qCWarning(lcCrash,
                  "[CrashReporter] PH_FORCE_CRASH=dispatch — the report was written; app still alive by design.");
        return;
    }
    // Any other non-empty value ends here. Being volatile, the address is not known to the
    // compiler, which could otherwise drop or change an invalid write.
    volatile quintptr unmapped = 8;
    *reinterpret_cast<volatile int *>(quintptr(unmapped)) = 1; // an invalid write: SIGSEGV
}

} // namespace ph
