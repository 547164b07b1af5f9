#pragma once

// Where the text caret of the focused application is, so the dictation's
// pill can stand beside the text being written. The caret is read over the
// desktop's accessibility bus (the focused element's caret offset and that
// character's box) on a thread of its own; the answer comes back on the main
// thread. Only where the caret stands is read, never the text. GTK
// applications report their caret whether or not the desktop's accessibility
// is on, Qt ones only while it is; an application that reports no caret (a
// terminal, a drawing surface) gives nothing: the pill then stays by the
// pointer. Main thread only.

#include <QObject>
#include <QRect>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace ph::platform::accessibility {
class Accessibility;
}
namespace ph::platform::x11 {
class ActiveWindow;
}

namespace ph::dictation {

class CaretLocator : public QObject
{
    Q_OBJECT
public:
    // How long one request may wait for the application, and how many of
    // its window's elements are searched for the focus.
    static constexpr std::chrono::milliseconds kRequestTimeout {250};
    static constexpr qsizetype kMaxElements = 2000;

    using Answer = std::function<void(std::optional<QRect>)>;

    // `windows` names the focused application; it must outlive the locator.
    CaretLocator(std::unique_ptr<platform::accessibility::Accessibility> accessibility,
                 platform::x11::ActiveWindow &windows, QObject *parent = nullptr);
    ~CaretLocator() override;

    // The caret's box in screen pixels, given to `done` on the main thread:
    // at once (nothing) when no window is active, else when the read is done
    // (nothing when the accessibility bus cannot be reached). A locator gone meanwhile
    // answers nothing.
    void locate(Answer done);

    platform::accessibility::Accessibility &accessibility() const { return *m_accessibility; }

private:
    std::unique_ptr<platform::accessibility::Accessibility> m_accessibility;
    platform::x11::ActiveWindow &m_windows;
    // Last: going first, it waits for a read still running.
    std::unique_ptr<QThreadPool> m_reads;
};

} // namespace ph::dictation
