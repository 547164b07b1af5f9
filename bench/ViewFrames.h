#pragma once

// Showing a QML screen in a benchmark's window and waiting for the frame that
// shows what the benchmark measures.

#include <QEventLoop>
#include <QObject>
#include <QQuickView>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace ph::bench {

// Loads `source` into `view`, shows it and returns once `drawn` holds at a
// swapped frame; false when the file does not load or no such frame comes
// within `timeoutMs`.
inline bool showUntilDrawn(QQuickView &view, const QUrl &source, const std::function<bool()> &drawn,
                           int timeoutMs = 10'000)
{
    bool done = false;
    QEventLoop loop;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, [&] {
        if (!done && drawn()) {
            done = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    view.setSource(source);
    if (!view.rootObject())
        return false;
    view.show();
    if (!done)
        loop.exec();
    return done;
}

} // namespace ph::bench
