/*
 * Photographs a window into a PNG after a delay and then ends the process. scheduleIfRequested()
 * reads the path and delay from the environment and starts a timer; when it fires, write() grabs,
 * encodes and saves the picture and returns one line that tells the outcome.
 */
#include "harness/preview/PreviewShot.h"

#include "harness/Env.h"
#include "harness/HarnessOutput.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <charconv>
#include <cmath>

namespace ph::harness {

// Seconds as text to milliseconds: "1.5" gives 1500, "-2" is raised to 0, and larger values stop
// at 86400 seconds. Missing, empty or unreadable text gives 800.
std::chrono::milliseconds PreviewShot::delay(const std::optional<QString> &value)
{
    constexpr std::chrono::milliseconds fallback {800};
    if (!value || value->isEmpty())
        return fallback;
    const std::string text = value->toStdString();
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text has to be a number, so "2s" falls back. from_chars also accepts "inf" and
    // "nan", hence the finite test before rounding.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds))
        return fallback;
    return std::chrono::milliseconds(std::llround(std::clamp(seconds, 0.0, 86400.0) * 1000.0));
}

void PreviewShot::scheduleIfRequested(QQuickWindow *window)
{
    const std::optional<QString> path = Env::value("PH_SURFACE_SHOT");
    if (!path || !window)
        return;
    // The window is the timer's context: if it is destroyed first, nothing is written and the
    // process is not ended from here.
    QTimer::singleShot(delay(Env::value("PH_SURFACE_SHOT_DELAY")), window,
                       [window = QPointer<QQuickWindow>(window), path = *path] {
                           HarnessOutput::errorLine(write(window, path));
                           // The exit code is 0 whatever write() returned; success or failure
                           // shows only in the line before.
                           HarnessOutput::exitNow(0);
                       });
}

QString PreviewShot::write(QQuickWindow *window, const QString &path)
{
    const QImage image = window ? window->grabWindow() : QImage();
    if (image.isNull())
        return QStringLiteral("PH_SURFACE_SHOT: could not allocate bitmap");
    // Encoded in memory first, so a failed encode never touches the target file. The format is PNG
    // whatever extension the path has.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        return QStringLiteral("PH_SURFACE_SHOT: PNG encode failed");
    // A plain write at exactly this path: no folder is made, no name changed,
    // no link followed.
    if (const std::optional<QString> problem = HarnessOutput::writeFile(path, png))
        return QStringLiteral("PH_SURFACE_SHOT: write failed \u2014 ") + *problem;
    // The size is the image's, in pixels: on a screen with scale factor 2 a 900 by 620 window
    // reports 1800x1240.
    return QStringLiteral("PH_SURFACE_SHOT: wrote %1 (%2x%3)").arg(path).arg(image.width()).arg(image.height());
}

} // namespace ph::harness
