/*
 * Works through a fixed list of timed steps that operate the recorder's widget and photograph its
 * panel. startIfRequested gathers the controller, the coordinator and a panel lookup into a
 * Services value, and start turns that value into closures which a self-deleting Drive runs one at
 * a time. Each picture goes through capture, which adds a reportLine built from the controller's
 * and coordinator's state at that moment. Every text line passes through log. Null services are
 * tolerated, so a drive without a recorder still reaches its end.
 */
#include "harness/Liveshot.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "harness/Env.h"
#include "harness/HarnessOutput.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "recorder/OrvoSpeechRules.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ph::harness {

namespace {

using Kind = recorder::OrvoWidgetMode::Kind;

// A length as the report writes it: always with a fraction ("500.0", "12.5").
QString decimal(qreal value)
{
    // Whole numbers need this branch because 'g' would print 500 as "500". Infinity and NaN fail
    // the test and take the other one.
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', 15);
}

// The drive's steps, one after the other on the clock; each waits its time,
// acts, and hands over to the next. Nothing it does looks at the outcome of
// an earlier step.
class Drive final : public QObject
{
public:
    // The wait counts from the end of the preceding action, not from the start of the drive, so a
    // slow action pushes back all that follows.
    struct Step
    {
        std::chrono::milliseconds wait;
        std::function<void()> action;
    };

    // The application object is the parent and the drive deletes itself after the last step, so
    // the creator need not keep the pointer. The clock is held by reference and must outlive the
    // drive.
    Drive(Clock &clock, QList<Step> steps)
        : QObject(QCoreApplication::instance())
        , m_clock(clock)
        , m_steps(std::move(steps))
    { }

    void runNext()
    {
        if (m_next >= m_steps.size()) {
            // Deferred, because after the last step this runs inside the drive's own timer
            // callback, and an immediate delete would destroy the object under it.
            deleteLater();
            return;
        }
        // The callback gets its own copy of the step, and m_next already points past it when the
        // action runs.
        const Step step = m_steps.at(m_next++);
        m_clock.singleShot(step.wait, this, [this, step] {
            step.action();
            runNext();
        });
    }

private:
    Clock &m_clock;
    QList<Step> m_steps;
    qsizetype m_next = 0;
};

// The record tap, and a line when the recorder refuses it (signed out, a
// live-coached call, no microphone): at once, or when the start settles.
void recordTap(const Liveshot::Services &services, const QString &folder)
{
    // Both are needed: the controller takes the tap, the coordinator tells whether it worked.
    if (!services.controller || !services.coordinator) {
        Liveshot::log(QStringLiteral("record refused: the recorder is not running in this launch"), folder);
        return;
    }
    services.controller->record();
    // Captures by value, since it may run after recordTap has returned.
    const auto reportRefusal = [services, folder] {
        if (services.coordinator->isRunning())
            return;
        // In error mode the widget's message gives the reason, otherwise the coordinator's status
        // does; the fixed text stands in when the chosen one is empty.
        const recorder::OrvoWidgetMode mode = services.controller->mode();
        const QString reason = mode.kind == Kind::Error ? mode.message : services.coordinator->status();
        Liveshot::log(QStringLiteral("record refused: ")
                          + (reason.isEmpty() ? QStringLiteral("the recording did not start") : reason),
                      folder);
    };
    // No start in progress after the tap means the outcome is already known.
    if (!services.coordinator->isStarting()) {
        reportRefusal();
        return;
    }
    // The start is still settling, so the check waits for the flag to change. The controller is
    // the context object: if it is destroyed first, the connection goes with it.
    QObject::connect(
        services.coordinator, &recorder::OrvoTranscriptionCoordinator::startingChanged, services.controller,
        [coordinator = services.coordinator, reportRefusal] {
            if (!coordinator->isStarting())
                reportRefusal();
        },
        Qt::SingleShotConnection);
}

} // namespace

void Liveshot::startIfRequested()
{
    const std::optional<QString> folder = Env::value("PH_ORVO_LIVESHOT");
    if (!folder)
        return;
    // Queued, so the launch's remaining steps run first.
    QTimer::singleShot(0, QCoreApplication::instance(), [folder = *folder] {
        if (livecoachwindows::WindowManager *manager = livecoachwindows::windowManager())
            manager->showWidget();
        recorderui::RecorderUi &recorder = recorderui::RecorderUi::instance();
        Services services;
        services.controller = recorder.controller();
        services.coordinator = recorder.coordinator();
        // Looked up again for every picture, so the panel photographed is the one that exists at
        // that moment.
        services.panel = []() -> QQuickWindow * {
            livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager();
            return manager ? manager->widgetPanel() : nullptr;
        };
        start(std::move(services), folder);
    });
}

void Liveshot::start(Services services, const QString &folder)
{
    // Filled in before services is copied into the steps below, so the last step can call finished
    // without testing it.
    if (!services.finished)
        services.finished = [] {
            HarnessOutput::exitNow(0);
        };
    Clock &clock = services.clock ? *services.clock : Clock::shared();
    // Makes the action for one picture. The name is kept as a bare pointer until the step runs, so
    // it has to be a string literal or live as long.
    const auto shot = [services, folder](const char *name) {
        return [services, folder, name] {
            capture(services, QString::fromLatin1(name), folder);
        };
    };
    using namespace std::chrono_literals;
    // The waits add up, leaving aside the time the actions take: record at 3 s, first picture at 9
    // s, expand at once, second picture at 15 s, stop at once, third at 15.6 s, fourth at 18.6 s.
    // The recording therefore spans 3 s to 15 s; changing either 6 s wait changes its length.
    auto *drive = new Drive(clock,
                            {
                                {kBeforeRecord,
                                 [services, folder] {
                                     recordTap(services, folder);
                                 }},
                                {kRecordingShown, shot("01-recording")},
                                // The widget's own expand control: the preference flips and the
                                // recording form follows it, animated.
                                {0ms,
                                 [services] {
                                     if (services.controller)
                                         services.controller->toggleExpanded();
                                 }},
                                {kExpandedShown, shot("02-expanded")},
                                // The stop reaches the widget through the coordinator's running flag.
                                {0ms,
                                 [services] {
                                     if (services.coordinator)
                                         services.coordinator->stop();
                                 }},
                                {kAfterStop, shot("03-processing")},
                                {kBeforeSummary, shot("04-summary")},
                                {0ms,
                                 [services, folder] {
                                     log(QStringLiteral("done"), folder);
                                     services.finished();
                                 }},
                            });
    drive->runNext();
}

void Liveshot::capture(const Services &services, const QString &name, const QString &folder)
{
    QQuickWindow *panel = services.panel ? services.panel() : nullptr;
    QQuickItem *content = panel ? panel->contentItem() : nullptr;
    if (!content) {
        log(name + QStringLiteral(": NO WIDGET PANEL"), folder);
        return;
    }
    // Logical units: on a scaled display the PNG can have more pixels than the reported size.
    const QRectF bounds(content->position(), content->size());
    // A panel one unit or less in either direction is not grabbed. That leaves a null image, as a
    // failed grab does, so both cases end in the same line.
    const QImage image = bounds.width() > 1 && bounds.height() > 1 ? panel->grabWindow() : QImage();
    if (image.isNull()) {
        log(name + QStringLiteral(": empty panel bounds ") + boundsText(bounds), folder);
        return;
    }
    // Encoded in memory first, so an older picture of the same name is truncated only once a
    // complete PNG is ready.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        return;
    QFile file(QDir(folder).filePath(name + QStringLiteral(".png")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(png);
    file.close();
    log(reportLine(name, services, bounds.size()), folder);
}

void Liveshot::log(const QString &message, const QString &folder)
{
    // Standard output comes first and does not depend on the folder being writable.
    HarnessOutput::line(QStringLiteral("LIVESHOT ") + message);
    const QString path = QDir(folder).filePath(QStringLiteral("liveshot.log"));
    // QSaveFile replaces the whole file, so the earlier text is read in and written back with the
    // new line. A missing log starts empty.
    QByteArray text;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly))
        text = existing.readAll();
    text += message.toUtf8() + '\n';
    QSaveFile file(path);
    // Without commit, QSaveFile drops its temporary file and the old log stays, so a short write
    // does not leave half a log.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}

QString Liveshot::modeText(const recorder::OrvoWidgetMode &mode)
{
    // No default case, so a compiler can warn when a new kind has no text. The return after the
    // switch covers a value outside the listed kinds.
    switch (mode.kind) {
    case Kind::Off: return QStringLiteral("off");
    case Kind::Armed: return QStringLiteral("armed(%1)").arg(mode.label);
    case Kind::Error: return QStringLiteral("error(%1)").arg(mode.message);
    case Kind::Recording: return QStringLiteral("recording");
    case Kind::Expanded: return QStringLiteral("expanded");
    case Kind::Processing: return QStringLiteral("processing");
    case Kind::SummaryReady: return QStringLiteral("summaryReady");
    case Kind::ShareHidden: return QStringLiteral("shareHidden");
    }
    return QStringLiteral("off");
}

QString Liveshot::boundsText(const QRectF &bounds)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(decimal(bounds.x()), decimal(bounds.y()), decimal(bounds.width()), decimal(bounds.height()));
}

QString Liveshot::reportLine(const QString &name, const Services &services, QSizeF panelSize)
{
    const recorder::OrvoTranscriptionCoordinator *coordinator = services.coordinator;
    const QList<qreal> levels = services.controller ? services.controller->levels() : QList<qreal>();
    // max_element on an empty list returns the end iterator, which must not be dereferenced; no
    // levels count as a peak of 0.
    const qreal peak = levels.isEmpty() ? 0 : *std::max_element(levels.cbegin(), levels.cend());
    const recorder::OrvoWidgetMode mode
        = services.controller ? services.controller->mode() : recorder::OrvoWidgetMode();
    // The first arg call fills %1 to %5 together and each later call fills the lowest marker left,
    // so a new field needs its marker and its argument at the same place in the order. A level of
    // 0.5 prints as "0.500", a peak of 0.25 as "0.25", and a width of 500.8 as 500.
    return QStringLiteral("%1: mode=%2 running=%3 awaitingSpeech=%4 elapsed=%5 lines=%6 youPct=%7 level=%8 "
                          "peakBar=%9 micDead=%10 size=%11x%12")
        .arg(name, modeText(mode), Log::flag(coordinator && coordinator->isRunning()),
             Log::flag(coordinator && coordinator->awaitingSpeech()),
             recorder::formatElapsed(coordinator ? coordinator->elapsedSeconds() : 0))
        .arg(coordinator ? coordinator->lineCount() : 0)
        .arg(coordinator ? coordinator->youPct() : 0)
        .arg(coordinator ? coordinator->level() : 0.0, 0, 'f', 3)
        .arg(peak, 0, 'f', 2)
        .arg(Log::flag(coordinator && coordinator->micLikelyDead()))
        .arg(int(panelSize.width()))
        .arg(int(panelSize.height()));
}

} // namespace ph::harness
