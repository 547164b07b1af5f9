#pragma once

#include "core/APIError.h"
#include "core/AuthRecords.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace ph {

// At most one token refresh in flight in the whole process: a call made while
// a refresh runs joins it and receives the same result or error; the token and
// operation it passes are not used. Afterwards the next call starts afresh.
// Main thread only.
class TokenRefreshActor : public QObject
{
    Q_OBJECT
public:
    using Result = APIResult<RefreshResponse>;
    using Done = std::function<void(const Result &)>;
    using Operation = std::function<void(const QString &refreshToken, Done done)>;

    using QObject::QObject;

    static TokenRefreshActor &shared();

    void refresh(const QString &refreshToken, const Operation &operation, Done done);
    bool isRefreshing() const { return m_running; }

private:
    bool m_running = false;
    std::vector<Done> m_waiting;
};

} // namespace ph
