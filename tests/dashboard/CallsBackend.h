#pragma once

// The backend's call list on the development backend, for the tests of the
// dashboard's calls: pages of `total` calls titled after the search text.

#include "dashboard/AppFixture.h"
#include "dashboard/CallListModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <functional>

namespace ph::test {

// A page as the backend sends it, a bare list: the calls numbered in `bad`
// come with a textual "id", which the page leaves out.
inline QByteArray callPage(int total, const devserver::Request &request, const QList<int> &bad = {})
{
    const QUrlQuery query(request.query);
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    const QString search = query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
    Json calls = Json::array();
    for (int i = (page - 1) * limit; i < std::min(total, page * limit); ++i) {
        const Json id = bad.contains(i + 1) ? Json(std::to_string(i + 1)) : Json(i + 1);
        calls.push_back(
            {{"id", id}, {"call_title", (search.isEmpty() ? QStringLiteral("call") : search).toStdString()}});
    }
    return json::dump(calls);
}

// The page the backend sends for a query ("limit=20&page=2").
inline devserver::Reply callPageReply(int total, const QString &query, int delayMs = 0)
{
    devserver::Request request;
    request.query = query;
    return devserver::Reply {200, callPage(total, request), {}, std::chrono::milliseconds(delayMs)};
}

struct CallsBackend : AppFixture
{
    int total = 45;
    QList<int> bad;

    CallsBackend()
    {
        server.route("GET", QStringLiteral("/api/calls/"), [this](const devserver::Request &request) {
            return devserver::Reply::json(200, callPage(total, request, bad));
        });
        signIn();
    }

    QStringList queries() const
    {
        QStringList out;
        for (const devserver::Request &request : server.requestsTo(QStringLiteral("/api/calls/")))
            out.append(request.query);
        return out;
    }

    // Runs `action` and waits for the newest load to end.
    static bool load(dashboard::CallListModel &calls, const std::function<void()> &action)
    {
        QSignalSpy finished(&calls, &dashboard::CallListModel::loadFinished);
        action();
        return finished.wait(10000);
    }
};

} // namespace ph::test
