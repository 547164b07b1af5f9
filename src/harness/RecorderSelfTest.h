#pragma once

// The recorder's launch self-test ("PH_ORVO_SELFTEST" = "1"): fixed checks of
// the recorder's logic (elapsed labels, the extractive summary, the widget's
// live modes, the competitor and pricing chips, voice-enrolment matching, the
// record gate, the microphone choice off the GUI thread), one verdict on
// standard output, exit status 0 (all held) or 1. It runs in place of the
// normal start and opens no window.

#include <QStringList>

namespace ph::platform::audio {
class AudioServer;
}

namespace ph::harness {

class RecorderSelfTest
{
public:
    RecorderSelfTest() = delete;

    // The groups, each appending one line per failed check, in check order.
    static void checkElapsedLabels(QStringList &failures);
    static void checkExtractiveSummary(QStringList &failures);
    static void checkWidgetModes(QStringList &failures);
    static void checkSignals(QStringList &failures);
    static void checkEnrollmentMatching(QStringList &failures);
    // Waits (in a local event loop) for a gated start of a coordinator of its own.
    static void checkRecordGate(QStringList &failures);
    // Waits for the microphone choice made on a pool thread.
    static bool micSelectionIsSafeOffTheGuiThread(platform::audio::AudioServer &server);

    // Runs every group in order and returns the failures.
    static QStringList runChecks(platform::audio::AudioServer &server);
    // The verdict lines: "PH_ORVO_SELFTEST: PASS", or the FAIL line with the
    // count and one "  ✗ " line per failure.
    static QStringList report(const QStringList &failures);
    // Runs the checks, prints the verdict and answers the exit status.
    static int run();

    // Appends `name: expected "…", got "…"` when the texts differ.
    static void expect(QStringList &failures, const QString &actual, const QString &expected, const QString &name);
};

} // namespace ph::harness
