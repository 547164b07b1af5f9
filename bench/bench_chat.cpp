// The chat's hot paths. The local context of one question: the selection
// input built from 500 stored meetings (summaries and people), 200
// commitments, 60 calendar events and about 300 people, then the blocks
// chosen and packed for it; budget 50 ms. A streamed answer of 10,000 delta
// frames: each frame read, its text appended and released by the 50 ms
// ticks, then flushed; budget 20 ms. A 5,000-character answer split again for
// one streamed update (blocks, stable prefix, the block rows); budget 1 ms.
// A streamed delta from the socket to the swapped frame that shows it, over
// 200 deltas: p95 within one release tick plus one frame (70 ms). A run over
// budget is reported as an error.

#include "chat/ChatContext.h"
#include "chat/ChatSelectionInput.h"
#include "chat/ChatStreamService.h"
#include "chat/MarkdownBlockModel.h"
#include "chat/StreamingMarkdownBuffer.h"
#include "core/AppConfig.h"
#include "design/Theme.h"
#include "devserver/ChatRoutes.h"
#include "records/Chat.h"

#include "BenchTiming.h"
#include "OffscreenBenchmarkMain.h"
#include "ThreadedDevServer.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeZone>

#include <chrono>

using namespace ph;
using namespace ph::chat;

namespace {

// Four benchmarks feed generated data to the chat code and measure it in three ways. The context
// and delta runs take their own steady-clock readings and hand them over as manual iteration
// times, the resplit leaves its timing to a shared helper, and the on-screen run collects one
// latency per delta while a real socket, service and window work together. Setup such as building
// the stores, the frames and the long answer stays outside the measured part. The stored meetings,
// the calendar events and the context builder share the fixed clock below, so ages and "upcoming"
// do not shift with the day of the run.
const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());

// 300 names: 30 first names, ten family names each.
QString personName(int index)
{
    // The index must stay within 0 to 299: the remainder picks the first name and the quotient the
    // family name, so 300 would read past the family table. Index 34 gives first[4] and family[1],
    // "Eli Okafor"; no two indices share a full name.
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
        // Meetings run backwards from the fixed clock in five-hour steps: number 0 began 5 hours
        // before it, number 499 began 2,500 hours before, about 104 days.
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
        // The 1,500 places walk through the 300 names five times, so a name returns every 100
        // meetings, usually at another company. Because 300 is a multiple of 3, a name keeps its
        // position p on each return and so its side: index 213, "Dana Kim", is p = 0 of meeting 71
        // and of meeting 171, on our side in both.
        for (int p = 0; p < 3; ++p)
            people.append(
                {personName((i * 3 + p) % 300), QStringLiteral("VP Sales"),
                 p == 0 ? recorder::OrvoSummary::Person::Side::Ours : recorder::OrvoSummary::Person::Side::Theirs,
                 std::nullopt});
        summary.people = people;
        // Eighty companies share the meetings, and the commitments below use the same keys, so the
        // two can be matched: account1.example has seven meetings (1, 81, up to 481) and three
        // threads (1, 81, 161).
        const QString company = QStringLiteral("account%1.example").arg(i % 80);
        QList<recorder::TranscriptLine> lines;
        // Only the newest meeting carries a transcript; the other 499 have an empty line list and
        // just their summary.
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
        // Events lie four hours apart around the fixed clock, from 120 hours before it to 116
        // hours after. Number 30 starts exactly at the clock and is filed as upcoming, so the
        // split at 30 below has to move together with this offset.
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
        // The input is rebuilt from the stores in every iteration, inside the measured span, so
        // the budget covers building it as well as choosing the blocks.
        ChatSelectionInput input = ChatSelectionInput::buildLocal(stores);
        people = input.people.size();
        qsizetype blocks = 0;
        const QString &question = questions.at(qsizetype(state.iterations()) % questions.size());
        const ChatIntent intent = Intent::classify(question, input.companies);
        blocks += ContextBlocks::build(question, intent, input, ContextBlocks::kBudget, kNow, QTimeZone::utc()).size();
        benchmark::DoNotOptimize(blocks);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // SetIterationTime takes seconds, while the budget is compared in milliseconds. The check
        // applies to single iterations, so one slow pass is an error even when the mean is well
        // below the budget.
        state.SetIterationTime(ms / 1000.0);
        if (ms > 50)
            state.SkipWithError("over the 50 ms budget");
    }
    state.counters["people"] = double(people);
}
// With manual time the reported figure is the one set in the loop, not the library's own clock.
BENCHMARK(BM_ContextBuilt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DeltasReleased(benchmark::State &state)
{
    // Frames are made before the timing and are complete JSON objects: number 5 carries the text
    // "word 5" followed by an accented letter and an emoji with a skin tone, so parsing also has
    // to decode multi-byte UTF-8.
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
            // Both results are dereferenced unchecked, which relies on every frame generated above
            // parsing as a delta. A frame of another type added to the list would need a branch
            // here.
            accumulator.pendingText += frame->as<records::ChatStreamFrame::Delta>()->text;
            // The first release follows frame 19 and the last follows frame 9,999, 500 in all.
            // Twenty frames per 50 ms tick stand for a stream of 400 frames a second.
            if (i % 20 == 19) // a tick every twenty frames
                updates += accumulator.release() ? 1 : 0;
        }
        // One release need not empty the accumulator, so it is called until it reports nothing
        // more; this final flush is part of the measured time.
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

// A long answer as it streams: paragraphs with markup, lists and a code
// block, cut at a point inside its last paragraph.
QString longAnswer(int length)
{
    QString text;
    int part = 0;
    // Whole pieces are added until the text is long enough, then the surplus is cut off, so the
    // result has exactly the requested number of UTF-16 units and may end in the middle of a
    // piece.
    while (text.size() < length) {
        switch (part++ % 4) {
        case 0:
            text += u"Revenue grew **12%** last quarter, see [the notes](https://crm.example.com/n/1).\n\n"_qs;
            break;
        case 1: text += u"- Pricing came up twice\n- Legal wants a `review` first\n\n"_qs; break;
        case 2: text += u"```text\nrenewal = 2026\nseats = 40\n```\n"_qs; break;
        default: text += u"They asked about the _rollout_ plan and the onboarding of new reps.\n\n"_qs; break;
        }
    }
    return text.left(length);
}

void BM_LongAnswerResplit(benchmark::State &state)
{
    const QString full = longAnswer(5000);
    MarkdownBlockModel model;
    model.setStreaming(true);
    // Most of the answer is split before the timing starts, so the measured calls are updates to a
    // long text and not its first parse.
    model.setText(full.left(4990));
    // The cut goes 4992, 4994 and so on to 5000, then back to 4990. The text therefore differs at
    // every call, and one call in six shortens it instead of extending it.
    qsizetype cut = 4990;
    bench::timedAgainstBudget(
        state,
        [&] {
            // One streamed update: a few more characters, split again.
            cut = cut >= full.size() ? 4990 : cut + 2;
            model.setText(full.left(cut));
            return model.rowCount();
        },
        1.0);
    state.counters["blocks"] = double(model.rowCount());
}
BENCHMARK(BM_LongAnswerResplit)->Unit(benchmark::kMillisecond)->Iterations(500);

// The answer view over the stream: each delta that arrives on the socket, to
// the frame that draws it.
void BM_DeltaOnScreen(benchmark::State &state)
{
    constexpr int kDeltas = 200;
    bench::ThreadedDevServer server([](devserver::DevServer &, devserver::Backend &backend) {
        QList<devserver::ChatRoutes::Step> script;
        for (int i = 0; i < kDeltas; ++i) {
            // The number is padded to three digits so that no word is the start of another:
            // without it, "word1" would be found as soon as "word10" was on screen.
            script << devserver::ChatRoutes::Step::send(
                {{"type", "delta"}, {"text", QStringLiteral("word%1 ").arg(i, 3, 10, QLatin1Char('0')).toStdString()}});
            // The pause is longer than the 70 ms budget, so deltas within budget are drawn before
            // the next one is sent. It also makes a stream last at least 18 seconds (200 times 90
            // ms).
            script << devserver::ChatRoutes::Step::wait(std::chrono::milliseconds(90));
        }
        script << devserver::ChatRoutes::Step::send({{"type", "complete"}, {"citations", Json::array()}});
        for (int round = 0; round < 4; ++round)
            backend.chat().enqueue(script);
    });
    if (!server.listening()) {
        state.SkipWithError("the development backend could not listen");
        return;
    }
    QString token;
    server.run(
        [&] { token = server.backend().issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail)).access; });
    // The address is known only once the server listens, and it has to be in place before the
    // service starts its request. The setting outlives this function unless reset, which is why
    // the loop below is left with break and not with return.
    AppConfig::setInfoDictionary({{"API_BASE_URL", server.baseUrl().toString().toStdString()}});

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Answer.qml"));
    {
        // The inner scope closes the file, and so flushes it, before the view loads it.
        QFile qml(file);
        qml.open(QIODevice::WriteOnly);
        qml.write(
            "import QtQuick\nimport Parleyhound.Chat\nRectangle {\n    width: 520; height: 900; color: \"white\"\n"
            "    property alias text: blocks.text\n"
            "    ChatAnswerBlocks { id: blocks; width: 500; streaming: true }\n}\n");
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setSource(QUrl::fromLocalFile(file));
        view.show();
        QObject *root = view.rootObject();
        ChatStreamService service;
        std::vector<std::chrono::steady_clock::time_point> arrived;
        QString shownText;
        int shown = 0;
        // Arrival is stamped on the raw socket message, so parsing and the wait for a release tick
        // count towards the latency. The closing "complete" frame does not match and adds no
        // entry.
        QObject::connect(&service.socket(), &WebSocketClient::messageReceived, &service,
                         [&](const WebSocketClient::Message &message) {
                             const auto *text = std::get_if<QString>(&message);
                             if (text && text->contains(QLatin1String("\"delta\"")))
                                 arrived.push_back(std::chrono::steady_clock::now());
                         });
        QObject::connect(&service, &ChatStreamService::textUpdated, root, [&](const QString &text) {
            root->setProperty("text", text);
            shownText = text;
        });
        // A threaded render loop emits this signal from the render thread. Naming the view as
        // context runs the lambda in the view's own thread, where the lists and counters it shares
        // with the other handlers need no lock.
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            // Every delta whose word the frame now shows.
            const auto now = std::chrono::steady_clock::now();
            // Deltas are matched to arrivals by position, so they must come in order. A frame can
            // settle several: if words 12 and 13 arrived at 1,000 and 1,090 ms and a frame at
            // 1,120 ms shows both, it records 120 and 30 ms and moves on to 14.
            while (shown < int(arrived.size())
                   && shownText.contains(QStringLiteral("word%1").arg(shown, 3, 10, QLatin1Char('0')))) {
                latencies.push_back(std::chrono::duration<double, std::milli>(now - arrived[size_t(shown)]).count());
                ++shown;
            }
        });
        QEventLoop loop;
        QObject::connect(&service, &ChatStreamService::frameReceived, &loop,
                         [&](const records::ChatStreamFrame &frame) {
                             // The loop runs on for 200 ms after the terminal frame so that the
                             // last text can still be released and drawn.
                             if (frame.isTerminal())
                                 QTimer::singleShot(200, &loop, &QEventLoop::quit);
                         });
        // Ends the wait if no terminal frame comes; the limit has to stay well above the script's
        // 18 seconds.
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        service.start(records::ChatRequest {}, token);
        loop.exec();
        // Deltas never drawn leave no latency behind, so without this check the percentiles would
        // look good on an incomplete run.
        if (shown < kDeltas) {
            state.SkipWithError("not every delta reached the screen");
            break;
        }
    }
    AppConfig::resetInfoDictionary();
    bench::reportPercentiles(state, latencies, 70);
    std::sort(latencies.begin(), latencies.end());
    // With 200 latencies this reads index 190 of the sorted list, so nine may exceed 70 ms and the
    // tenth is an error. The emptiness test keeps the index valid when nothing was drawn.
    if (!latencies.empty() && latencies[size_t(0.95 * double(latencies.size()))] > 70)
        state.SkipWithError("p95 over the 70 ms budget");
}
// The library's own time for this run is the length of the whole stream; the latency figures come
// from the percentiles reported above.
BENCHMARK(BM_DeltaOnScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The fonts are passed as a prepare step because no Qt application object exists yet at this
    // point.
    return ph::bench::runOffscreenBenchmarks(argc, argv, {.prepare = [] {
                                                 ph::design::registerBundledFonts();
                                             }});
}
