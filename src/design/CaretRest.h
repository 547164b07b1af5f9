#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QGuiApplication;

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::design {

// The text caret blinks for a while after the user's last key, click or
// focus change, then rests, drawn steadily, as desktops do: a window left
// with a focused field draws nothing while nobody types. It works through
// the style hint every text item reads (QStyleHints::cursorFlashTime), which
// it sets to 0 at rest and back to the desktop's value on the next input.
class CaretRest : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kBlinkFor {10'000};

    // Watches every input event of the application (an event filter).
    explicit CaretRest(QGuiApplication &application, Clock *clock = nullptr,
                       std::chrono::milliseconds blinkFor = kBlinkFor);
    ~CaretRest() override;

    bool isResting() const { return m_resting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wake();
    void rest();

    std::unique_ptr<Timer> m_timer;
    std::chrono::milliseconds m_blinkFor;
    int m_flashTime = 0;
    bool m_resting = false;
};

} // namespace ph::design
