#pragma once

// Runs blocking work on another thread while this one turns its event loop,
// so servers that live on this thread (the fake model server) can answer it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <future>

namespace ph::test {

template<typename Work> auto offThread(Work work, std::chrono::milliseconds bound = std::chrono::minutes(1))
{
    auto future = std::async(std::launch::async, std::move(work));
    QElapsedTimer timer;
    timer.start();
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timer.elapsed() > bound.count())
            qFatal("work on the worker thread did not end");
    }
    return future.get();
}

} // namespace ph::test
