#pragma once

// The development backend on a thread of its own, as the real backend is in
// a process of its own: its work (building and sending replies) stays off the
// thread the benchmark times.

#include "devserver/Backend.h"
#include "devserver/DevServer.h"

#include <QObject>
#include <QThread>
#include <QUrl>

#include <functional>

namespace ph::bench {

class ThreadedDevServer
{
public:
    // `setup` runs on the server's thread before it listens.
    explicit ThreadedDevServer(const std::function<void(devserver::DevServer &, devserver::Backend &)> &setup = {})
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([&] {
            m_server = new devserver::DevServer;
            m_backend = new devserver::Backend(*m_server, m_server);
            if (setup)
                setup(*m_server, *m_backend);
            m_listening = m_server->listen();
        });
    }

    ~ThreadedDevServer()
    {
        run([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }

    ThreadedDevServer(const ThreadedDevServer &) = delete;
    ThreadedDevServer &operator=(const ThreadedDevServer &) = delete;

    // Runs `work` on the server's thread and waits for it.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }

    bool listening() const { return m_listening; }
    QUrl baseUrl() const { return m_server->baseUrl(); }
    // Only touched through `run`, or before the first request.
    devserver::Backend &backend() { return *m_backend; }

private:
    QThread m_thread;
    QObject m_anchor;
    devserver::DevServer *m_server = nullptr;
    devserver::Backend *m_backend = nullptr;
    bool m_listening = false;
};

} // namespace ph::bench
