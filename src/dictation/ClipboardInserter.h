#pragma once

// Puts a dictation's text into the window it was dictated for, through the
// clipboard: the clipboard's content is kept (every format it holds, or its
// emptiness), the text is offered in its place, the dictation's window is
// brought forward if the focus moved, and the window's own paste keys are
// typed into it: Ctrl+V, Ctrl+Shift+V in most terminals, Shift+Insert in
// xterm and its relatives, which paste the PRIMARY selection (that one is
// then offered and kept instead, and the clipboard is not touched). Once the
// window has fetched the text the user's content is put back. A window that
// does not fetch it within 2 s leaves the text where it was offered, and the
// user is told how to paste it; so does a window that was closed. An owner
// of the clipboard that does not answer within 2 s is given up: its content
// is not kept. Pastes queue: each starts after the previous one ended, so
// what is kept is always the user's. Main thread only.

#include "dictation/DictationInterfaces.h"

#include "platform/x11/KeyInjector.h"

#include <QClipboard>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QMimeData;

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::platform::x11 {
class ActiveWindow;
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
        // Whether the owner of the clipboard (or of the PRIMARY selection)
        // answers within 2 s; none: always read.
        std::function<bool(QClipboard::Mode)> ownerAnswers;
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
    // Whether the X server's owner of that clipboard answers within 2 s.
    static bool x11OwnerAnswers(QClipboard::Mode mode);
    // The keys that paste in windows of this class (WM_CLASS class).
    static platform::x11::PasteChord pasteChord(const QString &windowClass);
    // What goes before a take typed right after `previous` in the same
    // window: a blank after a word or a sentence's end, nothing after a
    // blank, a line break or an opening bracket, nor before punctuation.
    static QString separator(const QString &previous, const QString &next);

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
    void leaveOnClipboard(const QString &message, QClipboard::Mode mode = QClipboard::Clipboard);
    void leaveWhereOffered();
    void end(bool pasted);

    Dependencies m_deps;
    std::deque<std::unique_ptr<Paste>> m_queue;
    std::unique_ptr<Paste> m_current;
    std::unique_ptr<Timer> m_timer;
    quint64 m_lastId = 0;
    // The last text a window fetched, so that the next take into that
    // window is joined to it.
    quint32 m_lastWindow = 0;
    QString m_lastText;
};

} // namespace ph::dictation
