#pragma once

// "PH_ORVO_LIVESHOT=<folder>": the recorder's floating widget photographed
// through one real recording. The drive taps record on the application's
// widget controller, expands the widget, stops the recording on the
// recording coordinator and pictures the widget panel four times
// ("01-recording", "02-expanded", "03-processing", "04-summary"), each with a
// report line; then "done", and the process ends with status 0. The recording
// lasts about 12 s, under the recorder's 20 s floor, so it is discarded: the
// last two pictures show the widget as that rule leaves it.
//
// Lines go to standard output with the tag "LIVESHOT " and, bare, to
// "liveshot.log" in the folder (extended, never cleared; rewritten whole and
// atomically). The folder is not created; a write that fails is ignored.

#include "recorder/RecorderWidget.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <functional>

class QQuickWindow;

namespace ph {
class Clock;
}
namespace ph::recorder {
class OrvoTranscriptionCoordinator;
}
namespace ph::recorderui {
class OrvoWidgetController;
}

namespace ph::harness {

class Liveshot
{
public:
    Liveshot() = delete;

    struct Services
    {
        recorderui::OrvoWidgetController *controller = nullptr;
        recorder::OrvoTranscriptionCoordinator *coordinator = nullptr;
        // The widget panel, none while it was never built.
        std::function<QQuickWindow *()> panel;
        Clock *clock = nullptr; // Clock::shared()
        // After "done" (the process ends at once unless a test says otherwise).
        std::function<void()> finished;
    };

    // The waits of the drive: before the record tap, before each of the
    // first two pictures, after the stop and before the last picture.
    static constexpr std::chrono::milliseconds kBeforeRecord {3000};
    static constexpr std::chrono::milliseconds kRecordingShown {6000};
    static constexpr std::chrono::milliseconds kExpandedShown {6000};
    static constexpr std::chrono::milliseconds kAfterStop {600};
    static constexpr std::chrono::milliseconds kBeforeSummary {3000};

    // With "PH_ORVO_LIVESHOT" present (any value, the empty one included):
    // shows the floating widget and starts the drive over the application's
    // recorder. Returns at once.
    static void startIfRequested();
    // Starts the drive into `folder`; returns at once.
    static void start(Services services, const QString &folder);

    // One picture of the panel and its report line (or the reason there is none).
    static void capture(const Services &services, const QString &name, const QString &folder);
    // "LIVESHOT <message>" on standard output; the message appended to the log.
    static void log(const QString &message, const QString &folder);

    // The mode as the report writes it: the case name, a payload in parentheses.
    static QString modeText(const recorder::OrvoWidgetMode &mode);
    // "(0.0, 0.0, 500.0, 516.0)".
    static QString boundsText(const QRectF &bounds);
    static QString reportLine(const QString &name, const Services &services, QSizeF panelSize);
};

} // namespace ph::harness
