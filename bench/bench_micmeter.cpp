// From sound reaching the microphone to the permissions step's bars moving:
// a burst of tone is played into the test services' microphone feed (their
// fake microphone records its monitor), the onboarding's microphone meter
// hears it through its own capture, and the bar meter drawn from the meter's
// level grows. Each round waits for silence (bars at rest) first. Reports
// the median and the 95th percentile; the budget is a p95 under 150 ms,
// and over budget is reported as an error.
// Runs inside tools/test-services (make bench), which provides PulseAudio.

#include "onboarding/OnboardingMicMeter.h"
#include "onboarding/OnboardingPermissionsModel.h"
#include "onboarding/SetupServices.h"
#include "platform/audio/AudioServer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>

Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_OnboardingPlugin)

namespace {

const QByteArray kBars = R"(
import QtQuick
import Parleyhound.Onboarding
ChannelWaveform {
    required property OnboardingPermissionsModel model
    width: 200
    height: 26
    isLive: true
    level: model.meter.level
    rules: model
}
)";

std::vector<float> tone(double seconds, float amplitude)
{
    const int frames = int(seconds * ph::platform::audio::AudioServer::kSampleRate);
    std::vector<float> samples(size_t(frames), 0.0f);
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)]
            = amplitude * float(std::sin(2 * M_PI * 440.0 * i / ph::platform::audio::AudioServer::kSampleRate));
    return samples;
}

QQuickItem *findBar(QQuickItem *item)
{
    if (item->objectName() == QLatin1String("bar3"))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findBar(child))
            return found;
    }
    return nullptr;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size())) - 1));
    return values[at];
}

void BM_SoundToMovingBars(benchmark::State &state)
{
    auto &server = ph::platform::audio::AudioServer::shared();
    ph::onboarding::OnboardingPermissionsModel model;
    ph::onboarding::OnboardingMicMeter &meter = *model.meter();
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(view.engine());
    component.setData(kBars, QUrl(QStringLiteral("file:bars.qml")));
    QObject *root = component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
    if (!root) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    view.setContent(QUrl(), &component, root);
    view.resize(200, 26);
    view.show();
    QQuickItem *bar = findBar(view.rootObject());
    meter.start();
    if (!bar || !QTest::qWaitFor([&] { return meter.isRunning(); }, 10'000)) {
        state.SkipWithError("the microphone meter did not start (run inside tools/test-services)");
        return;
    }
    const double resting = model.barHeightAt(true, 0, 3, 26);

    std::vector<double> millis;
    for (auto _ : state) {
        // Silence first: the bars rest.
        if (!QTest::qWaitFor([&] { return meter.level() < 0.05 && bar->height() <= resting + 0.5; }, 10'000)) {
            state.SkipWithError("the bars never came to rest");
            return;
        }
        bool played = false;
        QElapsedTimer clock;
        clock.start();
        server.play(QStringLiteral("ph_mic_feed"), tone(0.25, 0.5), &view, [&](const auto &) { played = true; });
        if (!QTest::qWaitFor([&] { return bar->height() > resting * 3; }, 5'000)) {
            state.SkipWithError("the bars did not move");
            return;
        }
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000.0);
        millis.push_back(elapsed);
        static_cast<void>(QTest::qWaitFor([&] { return played; }, 5'000));
    }
    meter.stop();
    const double p95 = percentile(millis, 0.95);
    state.counters["median_ms"] = percentile(millis, 0.5);
    state.counters["p95_ms"] = p95;
    state.counters["budget_p95_ms"] = 150;
    if (p95 >= 150)
        state.SkipWithError(("over budget: p95 " + std::to_string(p95) + " ms").c_str());
}
BENCHMARK(BM_SoundToMovingBars)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
