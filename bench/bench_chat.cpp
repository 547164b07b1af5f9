// The chat's two hot paths. The local context of one question: the selection
// input built from 500 stored meetings (summaries and people), 200
// commitments, 60 calendar events and about 300 people, then the blocks
// chosen and packed for it; budget 50 ms. A streamed answer of 10,000 delta
// frames: each frame read, its text appended and released by the 50 ms
// ticks, then flushed; budget 20 ms. A run over budget is reported as an
// error.

#include "chat/ChatContext.h"
#include "chat/ChatSelectionInput.h"
#include "chat/ChatStreamService.h"
#include "records/Chat.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

#include <chrono>

using namespace ph;
using namespace ph::chat;

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());

// 300 names: 30 first names, ten family names each.
QString personName(int index)
{
    static const char *const first[]
        = {"Ana",  "Bo",   "Cyril", "Dana", "Eli",  "Farah", "Gus",   "Hana", "Ivo",  "Jun",
           "Kai",  "Lena", "Mo",    "Nia",  "Omar", "Pia",   "Quinn", "Rosa", "Sam",  "Tess",
           "Umar", "Vera", "Wes",   "Xena", "Yuri", "Zoe",   "Abel",  "Bea",  "Cole", "Dina"};
    static const char *const family[]
        = {"Smith", "Okafor", "Ng", "Garcia", "Ivanova", "Berg", "Haddad", "Kim", "Rossi", "Dubois"};
    return QLatin1StringView(first[index % 30]) + u' ' + QLatin1StringView(family[index / 30]);
}

ChatSelectionInput::Sources sources()
{
    ChatSelectionInput::Sources sources;
    for (int i = 0; i < 500; ++i) {
        const QDateTime start = kNow.addSecs(-3600LL * (i + 1) * 5);
        recorder::OrvoSummary summary;
        summary.headline = QStringLiteral("Discovery call %1 about reporting and renewal").arg(i);
        summary.bullets = {QStringLiteral("They want reporting automated before the third quarter."),
                           QStringLiteral("Budget owner unknown; legal review needed."),
                           QStringLiteral("Current tool is slow to onboard new reps.")};
        summary.actionItems
            = {{QStringLiteral("Send the security review"), QStringLiteral("Sam"), QStringLiteral("Friday")}};
        summary.systems = QStringList {QStringLiteral("Salesforce"), QStringLiteral("Gong")};
        QList<recorder::OrvoSummary::Person> people;
        for (int p = 0; p < 3; ++p)
            people.append(
                {personName((i * 3 + p) % 300), QStringLiteral("VP Sales"),
                 p == 0 ? recorder::OrvoSummary::Person::Side::Ours : recorder::OrvoSummary::Person::Side::Theirs,
                 std::nullopt});
        summary.people = people;
        const QString company = QStringLiteral("account%1.example").arg(i % 80);
        QList<recorder::TranscriptLine> lines;
        if (i == 0) {
            for (int l = 0; l < 40; ++l)
                lines.append(recorder::TranscriptLine::make(recorder::TranscriptLine::Speaker::Them,
                                                            QStringLiteral("We spoke about the rollout plan."), start));
        }
        QList<records::MeetingAttendee> attendees {
            {QStringLiteral("ana@") + company, QStringLiteral("Ana %1").arg(i), std::nullopt, false},
            {QStringLiteral("me@own.example"), QStringLiteral("Me"), std::nullopt, true}};
        sources.meetings.append(recorder::OrvoMeeting::make(
            QUuid::createUuid(), start, start.addSecs(1800), 1800, QStringLiteral("Zoom"), lines, summary, i % 3, {},
            recorder::OrvoCompany {company, QStringLiteral("Account %1").arg(i % 80)}, attendees));
    }
    for (int i = 0; i < 200; ++i) {
        recorder::OrvoThread thread;
        thread.id = QStringLiteral("thread-%1").arg(i);
        thread.companyKey = QStringLiteral("account%1.example").arg(i % 80);
        thread.text = QStringLiteral("We will send the pricing sheet and the security answers by Friday.");
        sources.threads.append(thread);
    }
    for (int i = 0; i < 60; ++i) {
        records::PredictedMeetingData event;
        event.eventId = QStringLiteral("event-%1").arg(i);
        event.title = QStringLiteral("Pipeline review %1").arg(i);
        event.startTime = kNow.addSecs(3600LL * (i - 30) * 4).toString(Qt::ISODate);
        event.attendees = QList<records::MeetingAttendee> {
            {QStringLiteral("ana@account1.example"), QStringLiteral("Ana"), std::nullopt, false}};
        (i < 30 ? sources.pastEvents : sources.upcomingEvents).append(event);
    }
    sources.ownDomains = {QStringLiteral("own.example")};
    return sources;
}

void BM_ContextBuilt(benchmark::State &state)
{
    const ChatSelectionInput::Sources stores = sources();
    const QStringList questions {QStringLiteral("What did account1 say about pricing?"),
                                 QStringLiteral("What is on my calendar this week?"),
                                 QStringLiteral("Who is Dana Kim?"), QStringLiteral("What happened on our last call?")};
    qsizetype people = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ChatSelectionInput input = ChatSelectionInput::buildLocal(stores);
        people = input.people.size();
        qsizetype blocks = 0;
        const QString &question = questions.at(qsizetype(state.iterations()) % questions.size());
        const ChatIntent intent = Intent::classify(question, input.companies);
        blocks += ContextBlocks::build(question, intent, input, ContextBlocks::kBudget, kNow, QTimeZone::utc()).size();
        benchmark::DoNotOptimize(blocks);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        if (ms > 50)
            state.SkipWithError("over the 50 ms budget");
    }
    state.counters["people"] = double(people);
}
BENCHMARK(BM_ContextBuilt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DeltasReleased(benchmark::State &state)
{
    QList<QByteArray> frames;
    for (int i = 0; i < 10'000; ++i)
        frames.append(QByteArrayLiteral(R"({"type":"delta","text":"word )") + QByteArray::number(i % 97)
                      + QByteArrayLiteral(R"( é👍🏽 "})"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ChatStreamAccumulator accumulator;
        int updates = 0;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const auto frame = records::ChatStreamFrame::parse(frames.at(i));
            accumulator.pendingText += frame->as<records::ChatStreamFrame::Delta>()->text;
            if (i % 20 == 19) // a tick every twenty frames
                updates += accumulator.release() ? 1 : 0;
        }
        while (accumulator.release())
            ++updates;
        benchmark::DoNotOptimize(updates);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        if (ms > 20)
            state.SkipWithError("over the 20 ms budget");
    }
}
BENCHMARK(BM_DeltasReleased)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
