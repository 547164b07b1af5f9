/*
 * Holds the latest request to show a meeting or call in one process-wide object, announces it,
 * then asks for the main window.
 */
#include "calls/MeetingsRouter.h"

#include "shell/AppEvents.h"

#include <QQmlEngine>

namespace ph::calls {

MeetingsRouter::MeetingsRouter(QObject *parent)
    : QObject(parent)
{ }

MeetingsRouter &MeetingsRouter::instance()
{
    static auto *router = new MeetingsRouter;
    return *router;
}

MeetingsRouter *MeetingsRouter::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the singleton it gets here and delete it with itself.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void MeetingsRouter::open(const QUuid &meetingId)
{
    // Stored before the signal, so a slot that calls request() already sees the new value.
    m_request = MeetingRequest {QUuid::createUuid(), meetingId};
    emit requested(*m_request);
    shell::AppEvents::instance().post(shell::AppEvents::openMainWindow);
}

void MeetingsRouter::openCall(qint64 callId)
{
    m_request = MeetingRequest {QUuid::createUuid(), std::nullopt, callId};
    emit requested(*m_request);
    shell::AppEvents::instance().post(shell::AppEvents::openMainWindow);
}

bool MeetingsRouter::take(const MeetingRequest &request)
{
    if (m_used.contains(request.token))
        return false;
    m_used.insert(request.token);
    return true;
}

} // namespace ph::calls

#include "moc_MeetingsRouter.cpp"
