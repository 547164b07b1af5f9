#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace ph {

class WebSocketClient;

// What became of a live stream's frames on its socket (the live frames of
// WebSocketClient): it counts those let go, and says the link is too slow
// for the stream from the first frame let go while the link (or the server)
// was behind until a run of kWholeRunToRecover frames has gone out whole. A
// frame let go because this process fell behind (its thread busy) is counted
// and logged, and says nothing of the link. Main thread only.
class LiveLinkWatch : public QObject
{
    Q_OBJECT
public:
    // Frames in a row (a tenth of a second or so each) that must go out
    // whole before the link counts as fast enough again.
    static constexpr int kWholeRunToRecover = 25;

    // `name` names the stream in the log ("Gladia audio chunks").
    LiveLinkWatch(QString name, WebSocketClient &socket, QObject *parent = nullptr);

    // Frames let go since the last restart().
    int letGo() const { return m_letGo; }
    bool isTooSlow() const { return m_tooSlow; }

    // A new session: nothing let go yet, and the link not known to be slow.
    void restart();
    // The connection ended: the next one is not known to be slow.
    void connectionEnded() { setTooSlow(false); }

    // The owner's log of the link turning too slow and fast enough again
    // (its protocol steps); unset, the client's log has it.
    std::function<void(const QString &line, bool warning)> log;

signals:
    void tooSlowChanged(bool tooSlow);

private:
    void handled(bool sent, bool linkBehind);
    void setTooSlow(bool tooSlow);
    void note(const QString &line, bool warning) const;

    const QString m_name;
    const WebSocketClient &m_socket;
    int m_letGo = 0;
    int m_wholeRun = 0; // frames sent whole since the last one let go
    bool m_tooSlow = false;
};

} // namespace ph
