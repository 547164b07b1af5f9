// Meeting sync. Budget on the development machine, a mean over budget is
// reported as an error:
// - the pending computation over 500 stored meetings of 400 lines each
//   (every payload built, encoded and hashed, none yet delivered): 250 ms,
//   measured on its own and as the uploader runs it, on its worker thread
//   with the result applied on the owner's thread. 66 ms and 68 ms on the
//   development machine (eight cores).

#include "core/Clock.h"
#include "intelligence/MeetingSyncUploader.h"
#include "platform/UserDefaults.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>

using namespace ph;
using namespace ph::intelligence;
using ph::recorder::OrvoMeeting;
using ph::recorder::OrvoSummary;
using ph::recorder::TranscriptLine;

namespace {

QList<OrvoMeeting> storedMeetings(int count, int lineCount)
{
    static const QStringList phrases {
        QStringLiteral("We agreed the budget for the pilot is $1.5 million and I'll send the contract by Friday."),
        QStringLiteral("Our security review usually takes two weeks, so the launch could slip into next month."),
        QStringLiteral("Right now we run Trackly for tickets and Nimbly CRM for the sales team."),
        QStringLiteral("Can you share the pricing for version 2.0 before our planning meeting?"),
    };
    const QDateTime epoch(QDate(2025, 1, 6), QTime(9, 0), QTimeZone::utc());
    QList<OrvoMeeting> meetings;
    for (int m = 0; m < count; ++m) {
        const QDateTime start = epoch.addSecs(qint64(m) * 7200);
        QList<TranscriptLine> lines;
        lines.reserve(lineCount);
        for (int i = 0; i < lineCount; ++i) {
            const bool far = i % 2 == 1;
            lines.append(TranscriptLine::make(far ? TranscriptLine::Speaker::Them : TranscriptLine::Speaker::Me,
                                              phrases[i % phrases.size()], start.addSecs(i * 5), qint64(i) * 5000,
                                              qint64(i) * 5000 + 4800,
                                              far ? std::optional<QString>(QStringLiteral("S1")) : std::nullopt));
        }
        OrvoSummary summary;
        summary.headline = QStringLiteral("Pilot budget and security review");
        summary.bullets = {QStringLiteral("Budget agreed"), QStringLiteral("Security review takes two weeks")};
        summary.actionItems
            = {{QStringLiteral("Send the contract"), QStringLiteral("Robin"), QStringLiteral("Friday")}};
        summary.source = QStringLiteral("on-device AI");
        meetings.append(OrvoMeeting::make(QUuid::createUuid(), start, start.addSecs(2000), 2000, QStringLiteral("Zoom"),
                                          lines, summary));
    }
    return meetings;
}

void BM_PendingPayloads500x400(benchmark::State &state)
{
    const QList<OrvoMeeting> meetings = storedMeetings(500, 400);
    ph::bench::timedAgainstBudget(
        state, [&] { return pendingSyncPayloads(meetings, {}).pending.size(); }, 250.0);
}
BENCHMARK(BM_PendingPayloads500x400)->Unit(benchmark::kMillisecond);

// The uploader's recount: the worker computes, the owner's thread applies
// (with the uploader's construction, which reads no state file here).
void BM_UploaderRecount500x400(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.Tarnwick.Mirel.intelligence.*=false"));
    const QList<OrvoMeeting> meetings = storedMeetings(500, 400);
    QTemporaryDir dir;
    platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
    ManualClock clock;
    MeetingSyncUploader::Dependencies dependencies;
    dependencies.stateDirectory = dir.path();
    dependencies.clock = &clock;
    dependencies.defaults = &defaults;
    dependencies.meetings = [&meetings] {
        return meetings;
    };
    ph::bench::timedAgainstBudget(
        state,
        [&] {
            // A fresh uploader each time: its count moves from 0 once.
            MeetingSyncUploader uploader(dependencies);
            QEventLoop loop;
            QObject::connect(&uploader, &MeetingSyncUploader::pendingCountChanged, &loop, &QEventLoop::quit);
            uploader.refreshPendingCount();
            loop.exec();
            return uploader.pendingCount();
        },
        250.0);
}
BENCHMARK(BM_UploaderRecount500x400)->Unit(benchmark::kMillisecond);

} // namespace
