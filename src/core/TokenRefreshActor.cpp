#include "core/TokenRefreshActor.h"

namespace ph {

TokenRefreshActor &TokenRefreshActor::shared()
{
    static auto *actor = new TokenRefreshActor; // lives for the process
    return *actor;
}

void TokenRefreshActor::refresh(const QString &refreshToken, const Operation &operation, Done done)
{
    m_waiting.push_back(std::move(done));
    if (m_running)
        return;
    m_running = true;
    operation(refreshToken, [this](const Result &result) {
        m_running = false;
        const std::vector<Done> waiting = std::exchange(m_waiting, {});
        for (const Done &callback : waiting)
            callback(result);
    });
}

} // namespace ph

#include "moc_TokenRefreshActor.cpp"
