// The recorder widget's expanded card over a long meeting (offscreen): one
// tick of the recording (a second more on the clock and a new input level)
// through the card's bindings, layout and drawn frame, with a transcript of
// 2,000 lines. Budget: 2 ms a tick.

#include "BenchTiming.h"
#include "design/Theme.h"
#include "OffscreenBenchmarkMain.h"
#include "recorderui/FakeRecording.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)

using namespace ph;

namespace {

const QByteArray kHost = R"(
import QtQuick
import Parleyhound.RecorderUI

Rectangle {
    id: host
    property var recording: null
    width: 480
    height: widgetRoot.implicitHeight + 40
    OrvoWidgetRoot {
        id: widgetRoot
        x: 20
        y: 20
        coordinator: host.recording
    }
}
)";

void BM_ExpandedCardTick(benchmark::State &state)
{
    design::registerBundledFonts();
    test::FakeRecording recording;
    recording.addLines(2000);
    recording.youPct = 42;
    recording.hasTalkSignal = true;
    recorderui::OrvoWidgetController controller;
    recorderui::RecorderUi::Services services;
    services.controller = &controller;
    recorderui::RecorderUi::instance().install(services);
    controller.setMode(recorder::OrvoWidgetMode::of(recorder::OrvoWidgetMode::Kind::Expanded), false);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(view.engine());
    component.setData(kHost, QUrl(QStringLiteral("file:bench.qml")));
    QObject *root = component.createWithInitialProperties(
        {{QStringLiteral("recording"), QVariant::fromValue<QObject *>(&recording)}});
    if (!root) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    view.setContent(QUrl(), &component, root);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the window did not show");
        return;
    }
    QTest::qWait(500); // the entrances end

    if (state.range(0) == 0) {
        // The card's bindings alone: what a tick changes, before any frame.
        qint64 second = 0;
        bench::timedAgainstBudget(
            state,
            [&] {
                recording.elapsedSeconds = ++second;
                recording.publish();
                emit controller.levelsChanged();
                return second;
            },
            2.0);
        recorderui::RecorderUi::instance().install({});
        return;
    }
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    qint64 second = 0;
    const auto tick = [&] {
        swapped = false;
        recording.elapsedSeconds = ++second;
        recording.publish();
        emit controller.levelsChanged();
        view.update();
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return second;
    };
    // The whole frame, drawn by the software renderer.
    bench::timedAgainstBudget(state, tick, 8.0);
    recorderui::RecorderUi::instance().install({});
}
BENCHMARK(BM_ExpandedCardTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    return ph::bench::runOffscreenBenchmarks(argc, argv);
}
