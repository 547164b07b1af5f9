#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace ph::app {

// One running Parleyhound per user session. The first start listens on a local
// socket in the runtime folder; a later start hands its arguments (a
// parleyhound:// URL among them) to the first one and quits. Developer harness
// launches may run beside a normal copy.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role { Primary, Secondary };

    // `socketPath` is where the first start listens (see defaultSocketPath()).
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Primary: this process now listens and will receive later starts'
    // arguments. Secondary: another copy runs and has received `arguments`.
    // Blocks for at most a few seconds (only at start, before any window).
    Role claim(const QStringList &arguments);

    QString socketPath() const { return m_socketPath; }

    // "$XDG_RUNTIME_DIR/parleyhound.socket" (the temporary folder when the
    // session has no runtime folder).
    static QString defaultSocketPath();

signals:
    // A later start's arguments (its program name left out).
    void argumentsReceived(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments);
    bool listen();
    void acceptConnection();

    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace ph::app
