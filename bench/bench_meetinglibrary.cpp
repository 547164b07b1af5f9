// A stored meeting's detail (offscreen, software renderer): a 2,000-line
// meeting from the screen's creation to its first full frame (budget
// 150 ms), in a new window of the application's engine, whose imports are
// loaded (the first opening, which also loads the screen's types, is
// reported beside it); a word correction relabelling the visible turns through to the
// next frame (16 ms); the waveform peaks of a one-hour m4a (2 s), with the
// longest gap between GUI frames while they decode (16 ms) and the growth of
// the resident memory meanwhile (32 MB: the file is read a chunk at a time).

#include "BenchTiming.h"
#include "design/Theme.h"
#include "meetinglibrary/OrvoAudioPlayer.h"
#include "meetinglibrary/OrvoMeetingDetail.h"
#include "OffscreenBenchmarkMain.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "speech/AudioFiles.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <cstring>
#include <ctime>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_MeetingLibraryPlugin)

using namespace ph;

namespace {

const QUuid kId = QUuid::fromString(QStringLiteral("7d3c2b1a-0f9e-4d8c-9b7a-6f5e4d3c2b1a"));

recorder::OrvoMeeting longMeeting(int lines)
{
    using recorder::TranscriptLine;
    const QDateTime start(QDate(2026, 3, 12), QTime(14, 0), Qt::UTC);
    QList<TranscriptLine> transcript;
    for (int i = 0; i < lines; ++i) {
        const bool me = i % 3 == 0;
        transcript.append(TranscriptLine::make(
            me ? TranscriptLine::Speaker::Me : TranscriptLine::Speaker::Them,
            QStringLiteral("Line %1 about the sales force rollout and the pricing of the second phase.").arg(i),
            start.addSecs(i * 50), std::nullopt, std::nullopt,
            me ? std::nullopt : std::optional(QStringLiteral("S%1").arg(i % 2))));
    }
    recorder::OrvoSummary summary;
    summary.headline = QStringLiteral("Rollout review");
    summary.bullets = {QStringLiteral("Phase two is priced"), QStringLiteral("Training in May")};
    summary.actionItems = {
        recorder::OrvoSummary::ActionItem::make(QStringLiteral("Send the deck"), QStringLiteral("you"), std::nullopt)};
    summary.source = QStringLiteral("on-device AI");
    return recorder::OrvoMeeting::make(kId, start, start.addSecs(lines * 50), lines * 50, QStringLiteral("Zoom"),
                                       transcript, summary);
}

struct Rig
{
    QTemporaryDir dir;
    recorder::OrvoHistoryStore history {dir.filePath(QStringLiteral("Meetings"))};
    recorder::OrvoDecisionStore decisions {dir.filePath(QStringLiteral("Decisions"))};
    recorder::OrvoDictionaryStore dictionary {dir.filePath(QStringLiteral("Dictionary"))};
    recorder::OrvoThreadStore threads {dir.filePath(QStringLiteral("Memory"))};

    Rig()
    {
        history.save(longMeeting(2000));
        meetinglibrary::OrvoMeetingDetail::Services services;
        services.history = &history;
        services.decisions = &decisions;
        services.dictionary = &dictionary;
        services.threads = &threads;
        meetinglibrary::OrvoMeetingDetail::setDefaultServices(services);
    }
    ~Rig() { meetinglibrary::OrvoMeetingDetail::setDefaultServices({}); }
};

// The application's one QML engine: its imports (the design system, the
// controls) and, after the first opening, the screen's compiled type stay
// loaded, as they do in the running application.
QQmlEngine &appEngine()
{
    static QQmlEngine *engine = [] {
        auto *made = new QQmlEngine;
        made->addImportPath(QStringLiteral("qrc:/"));
        return made;
    }();
    return *engine;
}

// Shows the screen in a new window; returns once its first frame is drawn.
std::unique_ptr<QQuickView> showDetail()
{
    auto view = std::make_unique<QQuickView>(&appEngine(), nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(900, 800);
    view->setInitialProperties({{QStringLiteral("meetingId"), kId.toString()}});
    bool swapped = false;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] { swapped = true; });
    view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/MeetingLibrary/OrvoMeetingDetailView.qml")));
    view->show();
    while (!swapped)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return view;
}

// Lets the window system and the engine's background work (rows built
// after the first frame) settle, as they do before the user opens another
// meeting.
void settle()
{
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 150) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void BM_FirstFrame(benchmark::State &state)
{
    design::registerBundledFonts();
    Rig rig;
    // The first opening also loads the screen's types; reported beside.
    QElapsedTimer first;
    first.start();
    std::unique_ptr<QQuickView> shown = showDetail();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shown.reset();
        settle();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        shown = showDetail();
        totalMs += double(timer.nsecsElapsed()) / 1e6;
    }
    const double meanMs = totalMs / double(state.iterations());
    state.counters["mean_ms"] = meanMs;
    state.counters["first_opening_ms"] = firstMs;
    if (!shown || !shown->rootObject())
        state.SkipWithError("the screen did not load");
    else if (meanMs > 150)
        state.SkipWithError(("over budget: " + std::to_string(meanMs) + " ms").c_str());
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CorrectionRelabel(benchmark::State &state)
{
    design::registerBundledFonts();
    Rig rig;
    auto view = showDetail();
    auto *detail = view->rootObject()->property("detail").value<meetinglibrary::OrvoMeetingDetail *>();
    if (!detail) {
        state.SkipWithError("no detail");
        return;
    }
    bool swapped = false;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] { swapped = true; });
    int round = 0;
    bench::timedAgainstBudget(
        state,
        [&] {
            swapped = false;
            detail->addCorrection(QStringLiteral("force"), QStringLiteral("Force%1").arg(++round));
            while (!swapped)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            return round;
        },
        16.0);
}
BENCHMARK(BM_CorrectionRelabel)->Unit(benchmark::kMillisecond)->Iterations(30);

// One hour of speech-like sound at 16 kHz, written once and kept in the cache folder.
QString oneHourFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("bench-one-hour.m4a"));
    if (QFileInfo(path).size() > 0)
        return path;
    auto writer = speech::AudioFileWriter::create(path, speech::AudioFileWriter::Format::Aac, 16'000);
    std::vector<float> second(16'000);
    for (int s = 0; s < 3600; ++s) {
        for (size_t i = 0; i < second.size(); ++i)
            second[i] = 0.3f * float(std::sin(2 * M_PI * (150 + s % 50) * double(i) / 16'000))
                * float(0.5 + 0.5 * std::sin(double(s) / 7.0));
        writer->write(second.data(), second.size());
    }
    writer->close();
    return path;
}

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Starts the process's resident high-water mark over from what it holds now.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_PeaksOneHour(benchmark::State &state)
{
    const QString path = oneHourFile();
    QQuickView view;
    view.resize(400, 100);
    view.setColor(Qt::white);
    // The window's own first frame comes before: the gaps are the frames
    // drawn while the peaks decode.
    bool drawn = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { drawn = true; });
    view.show();
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double longestGapMs = 0;
    double totalMs = 0;
    double cpuMs = 0;
    double peakGrowthMb = 0;
    for (auto _ : state) {
        meetinglibrary::OrvoAudioPlayer::clearPeakCache();
        resetPeakResident();
        const double residentBefore = statusMegabytes("VmRSS:");
        const std::clock_t cpuBefore = std::clock();
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        QObject context;
        meetinglibrary::OrvoAudioPlayer::peaks(path, 160, &context, [&](const QList<float> &peaks) {
            done = true;
            benchmark::DoNotOptimize(peaks.size());
        });
        // The GUI keeps drawing meanwhile: the longest gap between frames.
        QElapsedTimer frame;
        frame.start();
        while (!done) {
            view.update();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longestGapMs = std::max(longestGapMs, double(frame.nsecsElapsed()) / 1e6);
            frame.restart();
        }
        totalMs += double(timer.nsecsElapsed()) / 1e6;
        cpuMs += double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
        peakGrowthMb = std::max(peakGrowthMb, statusMegabytes("VmHWM:") - residentBefore);
    }
    const double meanMs = totalMs / double(state.iterations());
    state.counters["mean_ms"] = meanMs;
    state.counters["longest_gui_gap_ms"] = longestGapMs;
    // Processor time of the whole process (decoding, reduction, the GUI loop).
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
    // The whole hour decoded at once would be 230 MB of samples.
    state.counters["peak_memory_growth_mb"] = peakGrowthMb;
    if (meanMs > 2000 || longestGapMs > 16 || peakGrowthMb > 32)
        state.SkipWithError(("over budget: " + std::to_string(meanMs) + " ms, gap " + std::to_string(longestGapMs)
                             + " ms, memory +" + std::to_string(peakGrowthMb) + " MB")
                                .c_str());
}
BENCHMARK(BM_PeaksOneHour)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv);
}
