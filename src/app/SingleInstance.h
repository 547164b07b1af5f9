#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

namespace ph::app {

// One running Parleyhound per user session. A lock file beside the socket
// decides which start is the running copy, before anything listens: the copy
// that holds it listens on a local socket in the runtime folder for as long as
// it runs; any later start hands its arguments (a parleyhound:// URL among
// them) to that copy and quits, waiting for it while it is still coming up. A
// start never removes a socket that the lock's holder may be using. Developer
// harness launches may run beside a normal copy.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role { Primary, Secondary };

    // How long a later start keeps trying to reach the running copy.
    static constexpr std::chrono::milliseconds kHandOverDeadline {10'000};
    // A connection has this long to deliver its arguments, and the running
    // copy holds at most this many at once: idle or slow ones cannot pile up.
    // A message longer than the hand-over takes is answered "error" at once.
    static constexpr std::chrono::milliseconds kConnectionTimeout {3'000};
    static constexpr int kMaxConnections = 16;

    // `socketPath` is where the running copy listens (see defaultSocketPath());
    // its lock is the same path with ".lock" added.
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Primary: this process holds the lock, listens and will receive later
    // starts' arguments. Secondary: another copy runs and has received
    // `arguments` (or did not answer in kHandOverDeadline, which the log says).
    // Blocks for at most kHandOverDeadline and a little more (only at start,
    // before any window).
    Role claim(const QStringList &arguments);

    // After a Secondary claim: whether the running copy took the arguments
    // (false when it refused them or did not answer).
    bool handedOver() const { return m_handedOver; }
    QString socketPath() const { return m_socketPath; }
    // The hand-over connections held open now.
    int connectionCount() const { return m_connections; }

    // "$XDG_RUNTIME_DIR/parleyhound.socket" (the temporary folder when the
    // session has no runtime folder).
    static QString defaultSocketPath();

signals:
    // A later start's arguments (its program name left out).
    void argumentsReceived(const QStringList &arguments);

private:
    enum class HandOver { Delivered, Refused, NoAnswer };
    HandOver handOver(const QStringList &arguments, std::chrono::milliseconds timeout);
    bool listen();
    void acceptConnection();

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock; // held while this copy runs
    std::unique_ptr<QLocalServer> m_server;
    int m_connections = 0;
    bool m_handedOver = false;
};

} // namespace ph::app
