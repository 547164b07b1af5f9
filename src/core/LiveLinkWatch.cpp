#include "core/LiveLinkWatch.h"

#include "core/WebSocketClient.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLiveLink, "com.Tarnwick.Mirel.core.LiveLink", QtInfoMsg)

namespace ph {

LiveLinkWatch::LiveLinkWatch(QString name, WebSocketClient &socket, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_socket(socket)
{
    connect(&socket, &WebSocketClient::liveFrameHandled, this, &LiveLinkWatch::handled);
}

void LiveLinkWatch::restart()
{
    m_letGo = 0;
    setTooSlow(false);
}

// Fresh frames are worth more to a live stream than frames many seconds
// late: those the client let go are counted here.
void LiveLinkWatch::handled(bool sent, bool linkBehind)
{
    if (sent) {
        if (m_tooSlow && ++m_wholeRun >= kWholeRunToRecover) {
            note(QStringLiteral("%1 go out whole again (%2 let go in this session)").arg(m_name).arg(m_letGo), false);
            setTooSlow(false);
        }
        return;
    }
    m_wholeRun = 0;
    const int letGo = ++m_letGo;
    if (!linkBehind) {
        // This process fell behind (its thread busy), not the link.
        if (letGo == 1 || letGo % 50 == 0)
            qCInfo(lcLiveLink).noquote() << QStringLiteral(
                                                "%1 let go: late when their turn came (%2 let go in this session)")
                                                .arg(m_name)
                                                .arg(letGo);
        return;
    }
    if (!m_tooSlow)
        note(QStringLiteral("The connection is too slow for the %1: more than %2 bytes wait to be sent; letting "
                            "them go (%3 let go in this session)")
                 .arg(m_name)
                 .arg(m_socket.maxLiveBacklogBytes)
                 .arg(letGo),
             true);
    else if (letGo % 50 == 0)
        qCInfo(lcLiveLink).noquote() << QStringLiteral("%1 let go in this session: %2").arg(m_name).arg(letGo);
    setTooSlow(true);
}

void LiveLinkWatch::setTooSlow(bool tooSlow)
{
    m_wholeRun = 0;
    if (m_tooSlow == tooSlow)
        return;
    m_tooSlow = tooSlow;
    emit tooSlowChanged(tooSlow);
}

void LiveLinkWatch::note(const QString &line, bool warning) const
{
    if (log)
        log(line, warning);
    else if (warning)
        qCWarning(lcLiveLink).noquote() << line;
    else
        qCInfo(lcLiveLink).noquote() << line;
}

} // namespace ph

#include "moc_LiveLinkWatch.cpp"
