#pragma once

// Puts a dictation's text into the window it was dictated for, through the
// clipboard: the clipboard's content is kept (every format it holds, or its
// emptiness), the text is offered in its place, the dictation's window is
// brought forward if the focus moved, Ctrl+V (Ctrl+Shift+V in a terminal) is
// typed into it, and once that window has fetched the text (or after 2 s at
// most) the user's clipboard is put back. An owner of the clipboard that does
// not answer within 2 s is given up: its content is not kept. Pastes queue: each starts after the
// previous one restored the clipboard, so what is kept is always the
// user's. When the window is gone the text stays on the clipboard and the
// user is told. Main thread only.

#include "dictation/DictationInterfaces.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QClipboard;
class QMimeData;

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::platform::x11 {
class ActiveWindow;
class KeyInjector;
} // namespace ph::platform::x11

namespace ph::dictation {

class ClipboardInserter
    : public QObject
    , public TextInserter
    , public FrontWindowProbe
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFetchLimit {2000};
    static constexpr std::chrono::milliseconds kActivationLimit {1000};
    static constexpr std::chrono::milliseconds kPollInterval {10};

    struct Dependencies
    {
        platform::x11::KeyInjector *keys = nullptr; // required
        platform::x11::ActiveWindow *windows = nullptr; // required
        QClipboard *clipboard = nullptr; // the application's when none
        Clock *clock = nullptr; // the shared clock when none
        // Whether the clipboard's owner (another application) answers
        // within 2 s; none: always read.
        std::function<bool()> ownerAnswers;
        // Shows a short message to the user (the heads-up display's error
        // line); none: logged only.
        std::function<void(const QString &message)> notify;
    };

    explicit ClipboardInserter(Dependencies dependencies, QObject *parent = nullptr);
    ~ClipboardInserter() override;

    // TextInserter
    bool canInsert() const override;
    void insert(const QString &text, const DictationTarget &target) override;
    // FrontWindowProbe: the active window, with its WM_CLASS as the
    // application id.
    DictationTarget frontWindow() const override;

    // A paste under way or waiting.
    bool isBusy() const { return m_current != nullptr || !m_queue.empty(); }
    // A window class that pastes with Ctrl+Shift+V.
    static bool isTerminal(const QString &windowClass);

signals:
    // One paste ended: pasted into its window, or left on the clipboard.
    void finished(bool pasted);

private:
    struct Paste;
    class OfferedText;

    void next();
    void waitForActivation();
    void paste();
    void restore();
    void leaveOnClipboard(const QString &message);
    void end(bool pasted);

    Dependencies m_deps;
    std::deque<std::unique_ptr<Paste>> m_queue;
    std::unique_ptr<Paste> m_current;
    std::unique_ptr<Timer> m_timer;
    quint64 m_lastId = 0;
};

} // namespace ph::dictation
