// The REST client against the development backend on loopback: 1,000
// sequential signed-in requests, each decoding a page of 50 calls. Reports
// requests per second and the 99th-percentile time per request (budget: 5 ms).
// The backend runs on its own thread, as a real server would.

#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/NetworkClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include "ThreadedDevServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <vector>

namespace {

struct CallItem
{
    qint64 id = 0;
    QString title;
    QString company;
    QString startedAt;
    int durationSeconds = 0;
    bool hasSummary = false;
};

void from_json(const ph::Json &j, CallItem &c)
{
    c.id = j.at("id").get<qint64>();
    c.title = j.at("title").get<QString>();
    c.company = j.at("company").get<QString>();
    c.startedAt = j.at("started_at").get<QString>();
    c.durationSeconds = j.at("duration_seconds").get<int>();
    c.hasSummary = j.at("has_summary").get<bool>();
}

struct CallPage
{
    std::vector<CallItem> calls;
};

void from_json(const ph::Json &j, CallPage &page)
{
    page.calls = j.at("calls").get<std::vector<CallItem>>();
}

QByteArray pageOf50()
{
    ph::Json calls = ph::Json::array();
    for (int i = 0; i < 50; ++i) {
        calls.push_back({{"id", 1000 + i},
                         {"title", "Discovery call with the north star team #" + std::to_string(i)},
                         {"company", "Example Industries"},
                         {"started_at", "2025-03-01T14:05:09Z"},
                         {"duration_seconds", 1800 + i},
                         {"has_summary", i % 2 == 0}});
    }
    return QByteArray::fromStdString(ph::Json {{"calls", calls}, {"count", 50}}.dump());
}

void BM_RestRequests(benchmark::State &state)
{
    ph::devserver::Backend::Tokens tokens;
    ph::bench::ThreadedDevServer server([&](ph::devserver::DevServer &dev, ph::devserver::Backend &backend) {
        tokens = backend.issueTokens(QString::fromLatin1(ph::devserver::Backend::kDemoEmail));
        dev.route("GET", QStringLiteral("/api/calls/"), ph::devserver::Reply::json(200, pageOf50()));
    });

    auto keychain = ph::platform::Keychain::memory();
    ph::platform::UserDefaults defaults(ph::platform::UserDefaults::memoryStore());
    ph::AuthManager auth(ph::AuthManager::defaultService(), *keychain, defaults);
    {
        QEventLoop loop;
        auth.saveAuthResponse({tokens.access, tokens.refresh, std::nullopt}, [&](auto) { loop.quit(); });
        loop.exec();
    }
    const ph::NetworkClient client(auth, server.baseUrl());
    // The call list's first page, as the dashboard asks for it.
    const ph::APIEndpoint firstPage
        = ph::APIEndpoint::get(QStringLiteral("api/calls/"), {{QStringLiteral("limit"), QStringLiteral("50")}});

    std::vector<double> milliseconds;
    size_t decoded = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        client.request<CallPage>(firstPage, nullptr, [&](const ph::APIResult<CallPage> &page) {
            if (page)
                decoded += page->calls.size();
            loop.quit();
        });
        loop.exec();
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (decoded != milliseconds.size() * 50)
        state.SkipWithError("a request failed");

    std::sort(milliseconds.begin(), milliseconds.end());
    const double p99 = milliseconds[std::min(milliseconds.size() - 1, size_t(double(milliseconds.size()) * 0.99))];
    double total = 0;
    for (double ms : milliseconds)
        total += ms;
    state.counters["requests_per_s"] = double(milliseconds.size()) / (total / 1000.0);
    state.counters["p99_ms"] = p99;
    state.counters["budget_p99_ms"] = 5.0;
}

BENCHMARK(BM_RestRequests)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace
