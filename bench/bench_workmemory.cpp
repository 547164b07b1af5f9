// Work memory's store and filters. Budgets on the development machine, a
// mean over budget is reported as an error:
// - redacting a 20,000-character capture: 5 ms;
// - the 2,000 newest records over 30 days of 500 captures a day: 150 ms;
// - the retention prune of 15,000 record files, on its worker thread: 1 s;
// - a host against a one-million-line adult list (with the shipped banking
//   and health lists): 5 µs, measured over 1,000 hosts;
// - one tick of the capture coordinator while capture runs: 20 µs;
// - 10,000 captures of a window whose text and title change: resident memory
//   after the 10,000th within 2 MiB of that after the 1,000th.

#include "core/Clock.h"
#include "platform/UserDefaults.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SecretRedactor.h"
#include "workmemory/WorkMemoryCoordinator.h"
#include "workmemory/WorkMemoryDoubles.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryRetention.h"

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>

using namespace ph::workmemory;

namespace {

const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);

// A window's text: prose, code, a table, and a handful of secrets.
QString captureText(qsizetype length)
{
    const QStringList parts {
        "Pipeline review for Q3: the Acme renewal moves to negotiation, pending legal sign-off on the DPA.\n",
        "if (deal.stage == Stage::Negotiation && deal.amount > 50'000) { notify(owner); }\n",
        "| Account | Stage | Amount | Close |\n| Initech | Proposal | 42,000 | 2025-09-30 |\n",
        "Reply from Dana: thanks, I will send the revised order form by Friday.\n",
        "curl -H 'Authorization: Bearer abcdefghijklmnopqrstuvwxyz012345' https://api.example.com/v1/deals\n",
        "OPENAI_API_KEY=sk-proj-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG\n",
        "Card on file 4111 1111 1111 1111, expires 09/27.\n",
    };
    QString text;
    for (qsizetype i = 0; text.size() < length; ++i)
        text += parts[i % parts.size()];
    text.truncate(length);
    return text;
}

WorkMemoryRecord makeRecord(const QDateTime &at, int n)
{
    WorkMemoryRecord record;
    record.id = QUuid::createUuid();
    record.capturedAt = at;
    record.bundleId = "org.mozilla.firefox";
    record.appName = "Firefox";
    record.windowTitle = QString("Deal %1 - CRM").arg(n);
    record.domain = "crm.example";
    record.text = captureText(1200) + QString::number(n);
    record.redactions = {{"Bearer Token", 1}};
    record.nodes = 120;
    record.trigger = "quiet";
    record.contentHash = sha256Hex(record.text);
    record.representedCount = 1;
    return record;
}

// 30 days of 500 captures a day, ending at kNow.
void seedMonth(LocalWorkMemoryStore &store, int days, int perDay)
{
    for (int day = 0; day < days; ++day)
        for (int i = 0; i < perDay; ++i)
            store.write(makeRecord(kNow.addDays(-day).addSecs(-qint64(i) * 97), day * perDay + i));
}

void BM_RedactCapture(benchmark::State &state)
{
    const QString text = captureText(20000);
    ph::bench::timedAgainstBudget(
        state, [&] { return redactSecrets(text).redactions.size(); }, 5.0);
}
BENCHMARK(BM_RedactCapture)->Unit(benchmark::kMillisecond);

void BM_RecordsOverAMonth(benchmark::State &state)
{
    QTemporaryDir dir;
    LocalWorkMemoryStore store(dir.path());
    seedMonth(store, 30, 500);
    ph::bench::timedAgainstBudget(
        state, [&] { return store.records(2000).size(); }, 150.0);
}
BENCHMARK(BM_RecordsOverAMonth)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PruneFifteenThousand(benchmark::State &state)
{
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        LocalWorkMemoryStore store(dir.path());
        seedMonth(store, 30, 500);
        state.ResumeTiming();
        // Every file is past retention a year later; the prune runs on the
        // retention's worker while this thread waits in its event loop.
        const auto start = std::chrono::steady_clock::now();
        ph::ManualClock clock(kNow.addYears(1));
        WorkMemoryRetention retention(store, &clock);
        QEventLoop loop;
        qsizetype removed = 0;
        QObject::connect(&retention, &WorkMemoryRetention::pruned, &loop, [&](qsizetype count) {
            removed = count;
            loop.quit();
        });
        retention.pruneNow();
        loop.exec();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (removed != 15000)
            state.SkipWithError("not every file was pruned");
    }
    const double meanMs = totalMs / double(state.iterations());
    state.counters["mean_ms"] = meanMs;
    if (meanMs > 1000.0)
        state.SkipWithError(("over budget: " + std::to_string(meanMs) + " ms").c_str());
}
BENCHMARK(BM_PruneFifteenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

// A coordinator switched on, trusted and attached, over in-memory windows.
struct RunningCoordinator
{
    RunningCoordinator()
        : store(dir.path())
    {
        defaults.set(QStringLiteral("workMemoryEnabled"), true);
        front.setFront(FrontApplication {QStringLiteral("org.gnome.TextEditor"), 4100, 1, QStringLiteral("Editor"),
                                         QStringLiteral("Notes")});
        WorkMemoryCoordinator::Services services;
        services.store = &store;
        services.windows = &windows;
        services.front = &front;
        services.defaults = &defaults;
        services.clock = &clock;
        coordinator = std::make_unique<WorkMemoryCoordinator>(services);
        coordinator->attach();
    }

    // One capture: the window changes, goes still for half a second and is
    // read and stored.
    void capture()
    {
        clock.advance(std::chrono::milliseconds(100)); // after the last capture ended
        windows.sendEvent();
        for (int i = 0; i < 6 && !coordinator->isCapturing(); ++i)
            clock.advance(std::chrono::milliseconds(100));
        while (coordinator->isCapturing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    QTemporaryDir dir;
    LocalWorkMemoryStore store;
    ph::platform::UserDefaults defaults {ph::platform::UserDefaults::memoryStore()};
    ph::ManualClock clock {kNow};
    FakeWindowSource windows;
    MemoryFrontApplication front;
    std::unique_ptr<WorkMemoryCoordinator> coordinator;
};

void BM_CoordinatorTick(benchmark::State &state)
{
    RunningCoordinator running;
    ph::bench::timedAgainstBudget(
        state,
        [&] {
            running.clock.advance(WorkMemoryCoordinator::kTickInterval);
            return running.coordinator->isCapturing();
        },
        0.020);
}
BENCHMARK(BM_CoordinatorTick)->Unit(benchmark::kMicrosecond)->Iterations(100000);

void BM_TenThousandCaptures(benchmark::State &state)
{
    for (auto _ : state) {
        RunningCoordinator running;
        std::atomic<int> serial = 0;
        running.windows.setReader([&serial](const FrontApplication &) {
            // A window whose text and title change with every reading (an
            // unread count, a clock), as a busy mail or chat window does.
            const int n = ++serial;
            WorkMemoryAXReader::Reading reading;
            const QString text = QStringLiteral("Inbox (%1): reply to Dana about the Acme renewal, message %2 of the "
                                                "thread, sent at %3")
                                     .arg(n)
                                     .arg(n * 7)
                                     .arg(n * 13);
            reading.nodes.append(CapturedNode {QStringLiteral("AXStaticText"), std::nullopt, text});
            reading.stats = WalkStats {40, text.size(), false};
            reading.windowTitle
                = QStringLiteral("Inbox (%1) - dana@acme.example - Acme renewal: revised order form and DPA - Mail")
                      .arg(n);
            return std::optional(reading);
        });
        long afterThousand = 0;
        for (int i = 1; i <= 10000; ++i) {
            running.capture();
            if (i == 1000)
                afterThousand = ph::bench::statusKilobytes("VmRSS");
        }
        const long afterTenThousand = ph::bench::statusKilobytes("VmRSS");
        const double growthMiB = double(afterTenThousand - afterThousand) / 1024.0;
        state.counters["rss_growth_MiB"] = growthMiB;
        state.counters["captured"] = double(running.coordinator->capturedThisSession());
        if (running.coordinator->capturedThisSession() != 10000)
            state.SkipWithError("not every capture was stored");
        else if (growthMiB > 2.0)
            state.SkipWithError(("resident memory grew by " + std::to_string(growthMiB) + " MiB").c_str());
    }
}
BENCHMARK(BM_TenThousandCaptures)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HostAgainstMillionLines(benchmark::State &state)
{
    // A synthetic list: one million distinct names, byte-sorted.
    std::vector<std::string> names;
    names.reserve(1000000);
    QRandomGenerator random(7);
    const char *tlds[] = {"com", "net", "org", "xxx", "io"};
    for (int i = 0; i < 1000000; ++i) {
        std::string name;
        const int length = 6 + int(random.bounded(12));
        for (int c = 0; c < length; ++c)
            name += char('a' + random.bounded(26));
        name += std::to_string(i % 997) + "." + tlds[i % 5];
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QTemporaryDir dir;
    {
        QFile file(dir.filePath("domains-adult.txt"));
        file.open(QIODevice::WriteOnly);
        std::string bytes;
        for (const auto &name : names)
            bytes += name + "\n";
        file.write(bytes.data(), qint64(bytes.size()));
    }
    DomainCategoryIndex index = DomainCategoryIndex::shared();
    index.adult = SortedDomainFile::load(dir.filePath("domains-adult.txt"));
    if (!index.adult || index.adult->lineCount() != qsizetype(names.size())) {
        state.SkipWithError("the list did not load");
        return;
    }
    // Hosts of three and four labels: listed ones, subdomains of listed ones, and unknown ones.
    QStringList hosts;
    for (int i = 0; i < 1000; ++i) {
        const std::string &listed = names[size_t(random.bounded(int(names.size())))];
        switch (i % 3) {
        case 0: hosts.append("www." + QString::fromStdString(listed)); break;
        case 1: hosts.append("cdn.www." + QString::fromStdString(listed)); break;
        default: hosts.append(QString("mail.site%1.example.com").arg(i));
        }
    }
    ph::bench::timedAgainstBudget(
        state,
        [&] {
            int found = 0;
            for (const QString &host : hosts)
                found += index.category(host).has_value();
            return found;
        },
        5.0);
    state.counters["us_per_host"] = state.counters["mean_ms"] * 1000.0 / double(hosts.size());
}
BENCHMARK(BM_HostAgainstMillionLines)->Unit(benchmark::kMillisecond);

} // namespace
