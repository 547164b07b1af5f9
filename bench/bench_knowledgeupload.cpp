// A knowledge file at the size limit (25,000,000 bytes, a PDF) uploaded with
// KnowledgeUploader against the development backend on loopback: the record's
// creation, the multipart post to the storage route and the upload mark. The
// backend runs on a thread of its own, its storage route counting the body's
// bytes and dropping them, so what is measured is this process's own side of
// the upload. Measured per round:
// - the longest gap between the ticks of a 1 ms timer on the main thread
//   (budget 16 ms: no frame missed while a file goes up);
// - the growth of the resident memory's high-water mark over the resident
//   size before the upload (budget 5 MB: the file is streamed from disk).

#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/Json.h"
#include "core/NetworkClient.h"
#include "devserver/KnowledgeRoutes.h"
#include "knowledge/KnowledgeUploader.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include "ThreadedDevServer.h"
#include "TickGap.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

using namespace ph;

constexpr double kStallBudgetMs = 16;
constexpr double kGrowthBudgetMb = 5;

double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts the resident high-water mark over from what the process holds now.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A PDF of `size` bytes: a header the type check recognises, then filler
// written a megabyte at a time.
bool writePdf(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    block.resize(1024 * 1024, 'x');
    for (qint64 written = 0; written < size;) {
        const qint64 n = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), n) != n)
            return false;
        written += n;
        block.fill('y');
    }
    return true;
}

// The development backend on its own thread and a signed-in session.
struct UploadRig
{
    bench::ThreadedDevServer server {[](devserver::DevServer &, devserver::Backend &backend) {
        backend.knowledge().discardStorageBodies();
    }};
    std::unique_ptr<platform::MemoryKeychain> keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> auth;
    bool ready = false;

    UploadRig()
    {
        if (!server.listening())
            return;
        const std::string base = server.baseUrl().toString().toStdString();
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base}, {"DEVELOPMENT_BACKEND_URL", base}});
        auth = std::make_unique<AuthManager>(AuthManager::defaultService(), *keychain, defaults);
        devserver::Backend::Tokens tokens;
        server.run([&] { tokens = server.backend().issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail)); });
        QEventLoop loop;
        auth->saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                               [&](const APIResult<void> &) {
                                   ready = true;
                                   loop.quit();
                               });
        if (!ready)
            loop.exec();
    }
    ~UploadRig() { AppConfig::resetInfoDictionary(); }

    knowledge::KnowledgeUploader::Result upload(const QString &path)
    {
        std::optional<knowledge::KnowledgeUploader::Result> result;
        QEventLoop loop;
        QObject context;
        knowledge::KnowledgeUploader::upload(NetworkClient(*auth), path, &context,
                                             [&](const knowledge::KnowledgeUploader::Result &r) {
                                                 result = r;
                                                 loop.quit();
                                             });
        if (!result)
            loop.exec();
        return *result;
    }
};

void BM_KnowledgeUploadAtTheLimit(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("Warm-up.pdf"));
    const QString large = dir.filePath(QStringLiteral("Preisliste 2026.pdf"));
    if (!writePdf(small, 4096) || !writePdf(large, knowledge::KnowledgeUploader::kMaxBytes)) {
        state.SkipWithError("cannot write the files");
        return;
    }
    UploadRig rig;
    if (!rig.ready) {
        state.SkipWithError("the development backend did not start");
        return;
    }
    // The first upload loads what every later one uses (the type database,
    // the network stack, the connection).
    if (!rig.upload(small).ok()) {
        state.SkipWithError("the warm-up upload failed");
        return;
    }

    // The same timer with nothing to do: what the machine's load alone costs.
    const double idleStallMs = bench::longestTickGap([] {
        QEventLoop idle;
        QTimer::singleShot(200, &idle, &QEventLoop::quit);
        idle.exec();
    });

    double longestStallMs = 0;
    double largestGrowthMb = 0;
    double seconds = 0;
    qint64 storedBytes = 0;
    for (auto _ : state) {
        const qint64 storedBefore = rig.server.backend().knowledge().discardedStorageBytes();
        resetPeakResident();
        const double residentBefore = statusMegabytes("VmRSS");
        QElapsedTimer clock;
        clock.start();
        std::optional<knowledge::KnowledgeUploader::Result> result;
        const double stallMs = bench::longestTickGap([&] { result = rig.upload(large); });
        seconds += double(clock.nsecsElapsed()) / 1e9;
        if (!result->ok()) {
            state.SkipWithError(qPrintable(QStringLiteral("the upload failed: ") + result->error()));
            return;
        }
        longestStallMs = std::max(longestStallMs, stallMs);
        largestGrowthMb = std::max(largestGrowthMb, statusMegabytes("VmHWM") - residentBefore);
        storedBytes = rig.server.backend().knowledge().discardedStorageBytes() - storedBefore;
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["budget_stall_ms"] = kStallBudgetMs;
    state.counters["idle_stall_ms"] = idleStallMs;
    state.counters["rss_growth_mb"] = largestGrowthMb;
    state.counters["budget_growth_mb"] = kGrowthBudgetMb;
    state.counters["stored_mb"] = double(storedBytes) / 1e6;
    state.counters["mb_per_s"]
        = double(state.iterations()) * double(knowledge::KnowledgeUploader::kMaxBytes) / 1e6 / seconds;
    if (storedBytes < knowledge::KnowledgeUploader::kMaxBytes)
        state.SkipWithError("the storage route received less than the file");
    else if (longestStallMs > kStallBudgetMs)
        state.SkipWithError(("main thread stalled " + std::to_string(longestStallMs) + " ms").c_str());
    else if (largestGrowthMb > kGrowthBudgetMb)
        state.SkipWithError(("resident memory grew " + std::to_string(largestGrowthMb) + " MB").c_str());
}
BENCHMARK(BM_KnowledgeUploadAtTheLimit)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
