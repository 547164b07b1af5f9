#pragma once

// Stand-ins the recorder's tests drive: a recording that only counts what it
// was asked to do, a recorder widget that only keeps its state, and a
// live-coach start the test answers.

#include "recorder/RecorderWidget.h"
#include "recorder/RecordingControl.h"

#include <functional>

namespace ph::test {

class FakeRecording final : public recorder::RecordingControl
{
public:
    bool running = false;
    bool allowed = true;
    int starts = 0;
    int stops = 0;
    int prewarms = 0;
    bool lastAwaitSpeech = false;
    QString sessionApp;

    bool isRunning() const override { return running; }
    bool recordAllowed() const override { return allowed; }
    void start(bool awaitSpeech) override
    {
        ++starts;
        lastAwaitSpeech = awaitSpeech;
        setRunning(true);
    }
    void stop() override
    {
        ++stops;
        end();
    }
    void prewarm() override { ++prewarms; }
    void setSessionApp(const QString &app) override { sessionApp = app; }

    // The user's own start and stop (the widget, the menu): not counted.
    void userStarts() { setRunning(true); }
    void userStops() { end(); }

private:
    void setRunning(bool value)
    {
        if (running == value)
            return;
        running = value;
        emit isRunningChanged();
    }
    void end()
    {
        if (!running)
            return;
        setRunning(false);
        emit sessionEnded();
    }
};

// The widget as the engine sees it, in memory: the chip only from Off, the
// summary and whether the last change of mode asked for the animation.
class FakeRecorderWidget final : public recorder::RecorderWidget
{
public:
    using RecorderWidget::RecorderWidget;

    recorder::OrvoWidgetMode mode() const override { return m_mode; }
    std::optional<recorder::OrvoSummary> summary() const override { return m_summary; }
    bool lastChangeAnimated() const { return m_animated; }
    int cardsCleared = 0;

    void showDetected(const QString &label, const std::optional<recorder::OrvoBrief> &brief) override
    {
        if (m_mode.kind == recorder::OrvoWidgetMode::Kind::Off)
            setMode(recorder::OrvoWidgetMode::armed(label, brief), true);
    }
    void collapse(bool animated) override { setMode(recorder::OrvoWidgetMode::off(), animated); }
    void setSummary(std::optional<recorder::OrvoSummary> summary) override
    {
        if (m_summary == summary)
            return;
        m_summary = std::move(summary);
        emit summaryChanged();
    }
    void clearCard() override { ++cardsCleared; }

private:
    void setMode(const recorder::OrvoWidgetMode &mode, bool animated)
    {
        if (m_mode == mode)
            return;
        m_mode = mode;
        m_animated = animated;
        emit modeChanged();
    }

    recorder::OrvoWidgetMode m_mode;
    std::optional<recorder::OrvoSummary> m_summary;
    bool m_animated = false;
};

// The live-coach start: answers at once when `answer` is set, else keeps the
// completion for the test to call.
struct FakeGuidance
{
    int starts = 0;
    int stops = 0;
    std::optional<bool> answer;
    std::function<void(bool)> pending;

    std::function<void(std::function<void(bool)>)> startHook()
    {
        return [this](std::function<void(bool)> done) {
            ++starts;
            if (answer)
                done(*answer);
            else
                pending = std::move(done);
        };
    }
    std::function<void()> stopHook()
    {
        return [this] {
            ++stops;
        };
    }
};

} // namespace ph::test
