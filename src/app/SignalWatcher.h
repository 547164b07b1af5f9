#pragma once

#include <QObject>

class QSocketNotifier;

namespace ph::app {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread, so the
// application ends through its normal quit path (self-pipe; the handler only
// writes one byte).
class SignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

signals:
    void terminateRequested(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace ph::app
