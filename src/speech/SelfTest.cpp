/*
 * The microphone choice is run on a pool thread and its completion reported through a future,
 * while failure messages gather in one process-wide list handed out by reference.
 */
#include "speech/SelfTest.h"

#include "capture/InputDeviceSelection.h"
#include "capture/MicUsers.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace ph::speech {

QStringList &orvoSelfTestFailures()
{
    static QStringList failures;
    return failures;
}

bool runMicSelectionProbe(platform::audio::AudioServer &server)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread());
    const QString saved
        = platform::UserDefaults::standard().string(QLatin1String(capture::InputDeviceSelection::kSelectedInputKey));
    const auto device
        = capture::InputDeviceSelection::preferredInputDevice(server.state(), capture::micUserDeviceUID(), saved);
    // The chosen device does not matter, only that the call returns: a step that blocks leaves the
    // future unfinished and never yields false.
    Q_UNUSED(device);
    {
        std::lock_guard guard(capture::micUserDeviceLock());
    }
    return true;
}

QFuture<bool> dispatchMicSelectionProbe(platform::audio::AudioServer &server)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    // QPromise cannot be copied, hence the shared pointer; the server is captured by reference and
    // must outlive the task.
    QThreadPool::globalInstance()->start([promise, &server] {
        promise->addResult(runMicSelectionProbe(server));
        promise->finish();
    });
    return future;
}

} // namespace ph::speech
