#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ph {

// Leaves a trace of every way the process can die, for the next launch to
// find in the "CrashReports" folder:
//   - a marker file, opened at start (mode 0600), that a fatal signal fills
//     with a header and the stack trace (the handler runs on an alternate
//     signal stack and only writes to the pre-opened descriptor);
//   - a JSON report for an uncaught C++ exception (std::set_terminate) and for
//     an exception that escaped an event handler (reportDispatchedException);
//   - a JSON report per crash diagnostic handed to writeDiagnosticReports.
// The next start removes markers that stayed empty and logs what is left, and
// has one sentence for the user about reports no earlier start told of.
// Nothing is sent anywhere.
class CrashReporter
{
public:
    // Reports in `directory` (created when missing).
    explicit CrashReporter(QString directory);
    // The application's reporter: $XDG_DATA_HOME/Parleyhound/CrashReports.
    static CrashReporter &shared();

    // Installs the handlers of fatal signals and uncaught exceptions and
    // touches no file: the first launch step, before this start knows whether
    // it stays or hands its arguments to a running copy (whose marker must
    // survive). Until start() a fatal signal leaves no marker.
    void installHandlers();
    // Sweeps earlier launches, prepares this launch's marker and installs the
    // handlers when that was not done. Once per process, on the main thread,
    // by the copy that stays (after the single-instance check). In
    // developer builds PH_FORCE_CRASH then forces a failure: "exception" (an
    // uncaught exception), "dispatch" (an exception reported by the event
    // guard; the launch goes on) or any other value (SIGSEGV).
    void start();
    // The process ends of its own accord (after the application's own
    // tear-down): this launch's marker, still empty, goes, so a clean run
    // leaves nothing behind. A fatal signal after this leaves no marker.
    void endCleanly();

    // The application's event guard calls this for an exception that escaped
    // an event handler; the reason is kept to 1000 characters.
    void reportDispatchedException(const QString &name, const QString &reason);

    // The event guard of the application's event dispatch: runs `dispatch`;
    // an exception that escapes it is reported and the event counts as not
    // handled, so the application keeps running.
    template<typename Dispatch> static bool guardEvent(Dispatch &&dispatch) noexcept
    {
        try {
            return dispatch();
        } catch (...) {
            shared().reportCurrentException();
            return false;
        }
    }
    // Inside a catch block: reports the exception being handled as a
    // dispatched one.
    void reportCurrentException() noexcept;

    // The uncaught-exception path (std::terminate) writes this report.
    void writeExceptionReport(const QString &name, const QString &reason);

    // Entry point of a system crash-diagnostic feed (Linux has none): a JSON
    // array of payloads, each {"crashDiagnostics": [{"exceptionType": n,
    // "signal": n, "terminationReason": text}]}; one report per diagnostic.
    void writeDiagnosticReports(const Json &payloads);

    // After start(): the sentence telling the user that an earlier run ended
    // in a crash, when start() found markers of runs that died which no
    // earlier start has told of (reports of exceptions a run lived through
    // are not told);
    // given once, after which those reports count as told (the names are
    // kept in the folder's ".told" file, so a later start stays quiet).
    std::optional<QString> takeCrashNotice();

    const QString &directory() const { return m_directory; }
    // "<version> (<build>)", "?" for either when unknown.
    static QString appVersion();

private:
    void reportPendingMarkers();
    void prepareSignalMarker();
    void runForcedCrashHarness();
    void writeReport(Json report);

    QString m_directory;
    QString m_markerPath; // this launch's marker
    QStringList m_pending; // names of the reports start() found
    QStringList m_untold; // those no earlier start told of
};

} // namespace ph
