/*
 * Finds the focused application's caret by pairing the active X11 window with a read over the
 * accessibility bus. locate takes the window's pid and title on the calling thread, a pool of one
 * thread does the read, and the answer is queued back to the locator's own thread.
 */
#include "dictation/CaretLocator.h"

#include "platform/accessibility/Accessibility.h"
#include "platform/x11/ActiveWindow.h"

#include <QThreadPool>

namespace ph::dictation {

namespace ax = platform::accessibility;

CaretLocator::CaretLocator(std::unique_ptr<ax::Accessibility> accessibility, platform::x11::ActiveWindow &windows,
                           QObject *parent)
    : QObject(parent)
    , m_accessibility(std::move(accessibility))
    , m_windows(windows)
    , m_reads(std::make_unique<QThreadPool>())
{
    Q_ASSERT(m_accessibility);
    // One read at a time, in the order asked.
    m_reads->setMaxThreadCount(1);
}

CaretLocator::~CaretLocator()
{
    // Reads not yet begun are dropped and their callers get no answer. The running one is waited
    // for, because it still uses m_accessibility and this.
    m_reads->clear();
    m_reads->waitForDone();
}

void CaretLocator::locate(Answer done)
{
    const std::optional<platform::x11::WindowInfo> front = m_windows.active();
    if (!front || front->pid <= 0) {
        done(std::nullopt);
        return;
    }
    // Pid and title are copied here so that the job does not touch m_windows from the pool's
    // thread.
    const qint32 pid = qint32(front->pid);
    const QString title = front->title;
    ax::Accessibility *accessibility = m_accessibility.get();
    m_reads->start([this, accessibility, pid, title, done = std::move(done)] {
        std::optional<QRect> caret;
        accessibility->read([&](ax::Reader &reader) {
            reader.setMessagingTimeout(kRequestTimeout);
            if (const ax::ElementPtr window = reader.focusedWindow(pid, title))
                caret = reader.focusedCaret(window, kMaxElements);
        });
        // The locator waits for this job before it goes; an answer it
        // leaves behind goes with it, untaken.
        QMetaObject::invokeMethod(
            this, [done, caret] { done(caret); }, Qt::QueuedConnection);
    });
}

} // namespace ph::dictation

#include "moc_CaretLocator.cpp"
