// Dictation on the X server of the test services: from a hotkey press (XTest
// from the benchmark's own connection) to the start of a recording, and from
// the end of a take to its text in the fixture application's field (the
// recognizer's own time left out: the text is handed over as it would come
// back).

#include "BenchTiming.h"
#include "dictation/ClipboardInserter.h"
#include "dictation/HotkeyManager.h"
#include "dictation/HotkeyNames.h"
#include "dictation/PasteFixture.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/KeyInjector.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace ph::dictation;

namespace {

// The X keysym of F5. It has to be the key that kDefaultKeyCode registers, or the press starts
// nothing. X11's keysym header defines a macro of the same name, which would break this
// declaration if included above it.
constexpr quint32 XK_F5 = 0xffc2;

// Tests the condition before it processes any events, so one that already holds returns at once.
// False means the time ran out.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_HotkeyPressToRecordingStart(benchmark::State &state)
{
    std::unique_ptr<HotkeyManager> manager = HotkeyManager::create();
    auto keys = ph::platform::x11::KeyInjector::create();
    bool recording = false;
    // Push to talk: the press brings StartRecording and the release StopRecording, so the flag
    // follows the key.
    if (!manager->registerHotkey(hotkeys::kDefaultKeyCode, 0, HotkeyMode::PushToTalk, [&](HotkeyAction action) {
            if (action == HotkeyAction::StartRecording)
                recording = true;
            else if (action == HotkeyAction::StopRecording)
                recording = false;
        })) {
        state.SkipWithError("F5 could not be installed");
        return;
    }
    std::vector<double> rounds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        keys->sendKey(XK_F5, true);
        if (!spinUntil([&] { return recording; })) {
            state.SkipWithError("no start");
            return;
        }
        // Taken before the release, so the sample covers only the way from the press to the start,
        // in milliseconds.
        rounds.push_back(double(timer.nsecsElapsed()) / 1e6);
        keys->sendKey(XK_F5, false);
        // The flag must be down again before the next press; left up, it would satisfy the next
        // round's wait at once. This wait is outside the sample but inside the library's own
        // iteration time.
        spinUntil([&] { return !recording; });
    }
    ph::bench::reportPercentiles(state, rounds, 30);
}
BENCHMARK(BM_HotkeyPressToRecordingStart)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_TakeEndToTextInFixture(benchmark::State &state)
{
    PasteFixture field({});
    auto windows = ph::platform::x11::ActiveWindow::create();
    const quint32 window = field.window();
    // The target is read from the front window just below, so the fixture has to be the active one
    // by then.
    if (!spinUntil([&] {
            const auto active = windows->active();
            return active && active->id == window;
        })) {
        state.SkipWithError("the fixture never became active");
        return;
    }
    auto keys = ph::platform::x11::KeyInjector::create();
    // The inserter gets plain pointers; the injector and the window source stay owned here and,
    // declared earlier, outlive it.
    ClipboardInserter inserter({keys.get(), windows.get(), nullptr, nullptr, nullptr, nullptr});
    const DictationTarget target = inserter.frontWindow();
    QString expected;
    std::vector<double> rounds;
    int round = 0;
    for (auto _ : state) {
        // Each round adds a different word, so after two the field must read "word0 word1 ".
        // Comparing the whole text catches a lost, doubled or misplaced insertion.
        const QString text = QStringLiteral("word%1 ").arg(round++);
        expected += text;
        QElapsedTimer timer;
        timer.start();
        inserter.insert(text, target);
        if (!spinUntil([&] { return field.text() == expected; })) {
            state.SkipWithError("the text did not arrive");
            return;
        }
        rounds.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The inserter can still be busy after the text has arrived. Waiting keeps one round's
        // remaining work out of the next sample.
        spinUntil([&] { return !inserter.isBusy(); });
    }
    ph::bench::reportPercentiles(state, rounds, 150);
}
BENCHMARK(BM_TakeEndToTextInFixture)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is built, so it must be set first. It replaces any
    // value from the environment.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
