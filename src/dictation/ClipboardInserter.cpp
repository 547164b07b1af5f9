/*
 * Puts dictated text into a window by offering it on the clipboard, sending the paste keys and
 * giving the user's content back once the text is fetched. insert queues a Paste and next takes
 * one at a time: waitForActivation brings the target window forward if the focus moved, paste
 * makes the offer, and restore or leaveOnClipboard finishes through end, which starts the next.
 * m_current is the running paste, and its phase decides what a timeout of the one shared timer
 * means.
 */
#include "dictation/ClipboardInserter.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/ClipboardProbe.h"
#include "platform/x11/KeyInjector.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>

namespace ph::dictation {

using namespace std::chrono_literals;

namespace {

// Copies every format the clipboard holds now; none when it is empty.
std::unique_ptr<QMimeData> copyOf(const QMimeData *source)
{
    // No data and no formats both give null, which the restoring code answers by clearing the
    // clipboard.
    if (!source)
        return nullptr;
    const QStringList formats = source->formats();
    if (formats.isEmpty())
        return nullptr;
    // The bytes are copied now because the source belongs to the clipboard and does not survive
    // the offer that replaces it.
    auto copy = std::make_unique<QMimeData>();
    for (const QString &format : formats)
        copy->setData(format, source->data(format));
    // Qt keeps an image it offers as a QImage: carry it over as one so every
    // image format can be served again.
    if (source->hasImage())
        copy->setImageData(source->imageData());
    return copy;
}

} // namespace

// The text on offer: notes when another window fetches it.
class ClipboardInserter::OfferedText : public QMimeData
{
public:
    explicit OfferedText(std::function<void()> onFetch)
        : m_onFetch(std::move(onFetch))
    { }

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        const QVariant data = QMimeData::retrieveData(format, type);
        // Only text formats count as a fetch, so a request for another format does not end the
        // paste.
        if (m_onFetch && format.startsWith(QLatin1String("text/")))
            m_onFetch();
        return data;
    }

private:
    std::function<void()> m_onFetch;
};

// One insertion from the queue to its end. It stays in Waiting until next has to activate its
// window or paste makes the offer.
struct ClipboardInserter::Paste
{
    enum class Phase { Waiting, Activating, Fetching };
    // Lets a fetch notice that arrives late be told from one for the running paste.
    quint64 id = 0;
    QString text;
    QString typed; // the text with what joins it to the window's last take
    DictationTarget target;
    // 0 when the target names no window: the text then goes to whichever window has the focus.
    quint32 window = 0;
    platform::x11::PasteChord chord = platform::x11::PasteChord::CtrlV;
    QClipboard::Mode mode = QClipboard::Clipboard; // where the text is offered
    Phase phase = Phase::Waiting;
    std::unique_ptr<QMimeData> saved; // the user's clipboard; none when it was empty
    std::chrono::milliseconds phaseStarted {0};
    // restore runs after a fetch and after a timeout alike; this flag tells it which.
    bool fetched = false;
};

ClipboardInserter::ClipboardInserter(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.keys && m_deps.windows);
    if (!m_deps.clipboard)
        m_deps.clipboard = QGuiApplication::clipboard();
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    m_timer = m_deps.clock->createTimer();
    connect(m_timer.get(), &Timer::timeout, this, [this] {
        if (!m_current)
            return;
        // In Fetching a timeout means that no fetch was noted, so restore takes its failure path.
        if (m_current->phase == Paste::Phase::Activating)
            waitForActivation();
        else if (m_current->phase == Paste::Phase::Fetching)
            restore();
    });
}

// Only a paste in Fetching has changed the clipboard. Queued pastes, and one still waiting for its
// window, are dropped without a finished signal.
ClipboardInserter::~ClipboardInserter()
{
    // The user's clipboard comes back even when we go mid-paste.
    if (m_current && m_current->phase == Paste::Phase::Fetching) {
        m_timer->stop();
        // release() because the clipboard takes ownership of the data it is given.
        if (m_current->saved)
            m_deps.clipboard->setMimeData(m_current->saved.release(), m_current->mode);
        else
            m_deps.clipboard->clear(m_current->mode);
    }
}

bool ClipboardInserter::canInsert() const
{
    return m_deps.keys->isAvailable();
}

DictationTarget ClipboardInserter::frontWindow() const
{
    const std::optional<platform::x11::WindowInfo> active = m_deps.windows->active();
    if (!active)
        return {};
    // The id is written in decimal, the form insert reads back with toUInt.
    return {QString::number(active->id), active->className, active->title};
}

bool ClipboardInserter::x11OwnerAnswers(QClipboard::Mode mode)
{
    using platform::x11::SelectionName;
    return platform::x11::clipboardOwnerAnswers(
        kFetchLimit, mode == QClipboard::Selection ? SelectionName::Primary : SelectionName::Clipboard);
}

platform::x11::PasteChord ClipboardInserter::pasteChord(const QString &windowClass)
{
    using platform::x11::PasteChord;
    // They bind Shift+Insert to the PRIMARY selection and have no key for
    // the clipboard.
    static const QSet<QString> primaryTerminals {
        QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("rxvt"),
        QStringLiteral("urxvt"), QStringLiteral("st"),     QStringLiteral("st-256color"),
    };
    // In a terminal Ctrl+V goes to the program running inside, so these get Ctrl+Shift+V.
    static const QSet<QString> terminals {
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("konsole"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("foot"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("terminology"),
        QStringLiteral("sakura"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("ptyxis"),
    };
    // Lower-cased before the lookup, so the names in both sets must be lower case. "Konsole" gives
    // Ctrl+Shift+V; a class in neither set gives Ctrl+V.
    const QString name = windowClass.toLower();
    if (primaryTerminals.contains(name))
        return PasteChord::ShiftInsert;
    return terminals.contains(name) ? PasteChord::CtrlShiftV : PasteChord::CtrlV;
}

// Gives the space that joins two takes, or nothing where one would be wrong. "Hello." and "How"
// get a space, since a full stop matters only at the start of the next take; "(" and "see" get
// none, nor do "word" and ", and".
QString ClipboardInserter::separator(const QString &previous, const QString &next)
{
    if (previous.isEmpty() || next.isEmpty())
        return {};
    const QChar last = previous.back();
    const QChar first = next.front();
    if (last.isSpace() || first.isSpace())
        return {};
    static const QString opening = QStringLiteral("([{\"'«„“‘/-");
    static const QString closing = QStringLiteral(".,;:!?)]}»”’…%");
    if (opening.contains(last) || closing.contains(first))
        return {};
    return QStringLiteral(" ");
}

void ClipboardInserter::insert(const QString &text, const DictationTarget &target)
{
    if (text.isEmpty())
        return; // nothing touched, nothing typed
    auto paste = std::make_unique<Paste>();
    paste->id = ++m_lastId;
    paste->text = text;
    paste->target = target;
    bool ok = false;
    // Text that is no 32-bit number is treated as no window at all.
    paste->window = target.windowId.toUInt(&ok);
    if (!ok)
        paste->window = 0;
    m_queue.push_back(std::move(paste));
    // While another paste runs, this one waits in the queue until end calls next.
    if (!m_current)
        next();
}

void ClipboardInserter::next()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    Paste &current = *m_current;
    if (current.window != 0) {
        if (!m_deps.windows->isShown(current.window))
            return leaveOnClipboard(QStringLiteral("Text copied - the window was closed"));
        const auto active = m_deps.windows->active();
        if (!active || active->id != current.window) {
            Log::dictation().info(QStringLiteral("The focus moved during the dictation: bringing its window back"));
            m_deps.windows->requestActivation(current.window);
            current.phase = Paste::Phase::Activating;
            // Set before the call below, which measures the time limit from it.
            current.phaseStarted = m_deps.clock->elapsed();
            return waitForActivation();
        }
    }
    paste();
}

// Runs once straight from next and then on each timeout. A pass pastes, gives up or arms the timer
// for one more look.
void ClipboardInserter::waitForActivation()
{
    Paste &current = *m_current;
    if (!m_deps.windows->isShown(current.window))
        return leaveOnClipboard(QStringLiteral("Text copied - the window was closed"));
    const auto active = m_deps.windows->active();
    if (active && active->id == current.window)
        return paste();
    // Checked once per pass, so the wait can exceed the limit by about one poll interval.
    if (m_deps.clock->elapsed() - current.phaseStarted >= kActivationLimit)
        return leaveOnClipboard(QStringLiteral("Text copied - the window could not be brought forward"));
    m_timer->setSingleShot(true);
    m_timer->start(kPollInterval);
}

void ClipboardInserter::paste()
{
    using platform::x11::PasteChord;
    Paste &current = *m_current;
    current.chord = pasteChord(current.target.applicationId);
    // Shift+Insert needs the PRIMARY selection. Where the platform has none, the mode stays
    // Clipboard and the chord changes with it, so that the keys match the place of the offer.
    if (current.chord == PasteChord::ShiftInsert) {
        if (m_deps.clipboard->supportsSelection())
            current.mode = QClipboard::Selection;
        else
            current.chord = PasteChord::CtrlShiftV;
    }
    const bool primary = current.mode == QClipboard::Selection;
    const bool ours = primary ? m_deps.clipboard->ownsSelection() : m_deps.clipboard->ownsClipboard();
    // Copying waits on the owner, so a foreign owner is first asked whether it answers. When this
    // process is the owner it would be asking itself, hence the earlier test. Without an
    // ownerAnswers function the copy is made unasked. After a refusal saved stays null, and
    // restore clears the clipboard.
    if (ours || !m_deps.ownerAnswers || m_deps.ownerAnswers(current.mode))
        current.saved = copyOf(m_deps.clipboard->mimeData(current.mode));
    else
        Log::dictation().error(
            QStringLiteral("The clipboard's owner did not answer within 2 s; its content is not kept"));
    // Joined only to a take pasted into the same window: after "Hello." the text "How are you" is
    // typed as " How are you".
    const bool follows = current.window != 0 && current.window == m_lastWindow;
    current.typed = (follows ? separator(m_lastText, current.text) : QString()) + current.text;
    QPointer<ClipboardInserter> self(this);
    // The clipboard owns the offer, which can outlive the inserter, hence the guarded pointer.
    auto *offer = new OfferedText([self, id = current.id] {
        if (!self)
            return;
        // Answer the window first, then put the clipboard back.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                // A window may fetch twice and queue two notices. The first restores and ends the
                // paste; the second then finds another id, another phase or no paste, and does
                // nothing.
                if (self && self->m_current && self->m_current->id == id
                    && self->m_current->phase == Paste::Phase::Fetching) {
                    self->m_current->fetched = true;
                    self->restore();
                }
            },
            Qt::QueuedConnection);
    });
    offer->setText(current.typed);
    // The offer must stand before the keys are sent, as the window asks for the content on
    // receiving them.
    m_deps.clipboard->setMimeData(offer, current.mode);
    current.phase = Paste::Phase::Fetching;
    current.phaseStarted = m_deps.clock->elapsed();
    if (!m_deps.keys->sendPaste(current.chord))
        return leaveWhereOffered(); // nothing was typed
    m_timer->setSingleShot(true);
    m_timer->start(kFetchLimit);
}

void ClipboardInserter::restore()
{
    if (!m_current)
        return;
    m_timer->stop();
    Paste &current = *m_current;
    if (!current.fetched) {
        Log::dictation().error(QStringLiteral("The window did not fetch the text within 2 s"));
        return leaveWhereOffered();
    }
    if (current.saved)
        m_deps.clipboard->setMimeData(current.saved.release(), current.mode);
    else
        m_deps.clipboard->clear(current.mode);
    // Remembered only after a confirmed fetch, so that the next take is not joined to text that
    // may not have arrived.
    m_lastWindow = current.window;
    m_lastText = current.text;
    end(true);
}

void ClipboardInserter::leaveWhereOffered()
{
    using platform::x11::PasteChord;
    // The paste is not confirmed: the text stays on offer (the user's own
    // content is given up for it) and the user is told which keys paste it.
    QString keys = QStringLiteral("Ctrl+V");
    if (m_current->chord == PasteChord::CtrlShiftV)
        keys = QStringLiteral("Ctrl+Shift+V");
    else if (m_current->chord == PasteChord::ShiftInsert)
        keys = QStringLiteral("Shift+Insert");
    m_current->saved.reset();
    leaveOnClipboard(QStringLiteral("Text copied - paste it with ") + keys, m_current->mode);
}

void ClipboardInserter::leaveOnClipboard(const QString &message, QClipboard::Mode mode)
{
    m_timer->stop();
    // Plain data replaces any OfferedText, so a later paste by the user sets off no restore. It
    // holds text, not typed: the joining space is left out, as the user may paste elsewhere.
    auto *data = new QMimeData;
    data->setText(m_current->text);
    m_deps.clipboard->setMimeData(data, mode);
    Log::dictation().info(
        QStringLiteral("Text left on the clipboard (%1 chars): %2").arg(m_current->text.size()).arg(message));
    if (m_deps.notify)
        m_deps.notify(message);
    // 0 matches no window in paste, so the next take gets no joining space.
    m_lastWindow = 0;
    end(false);
}

void ClipboardInserter::end(bool pasted)
{
    // Cleared before the signal: a slot that calls insert can then start a paste at once, and the
    // next() below returns because m_current is set. References to the old paste dangle from here,
    // so callers must return straight after end.
    m_current.reset();
    emit finished(pasted);
    next();
}

} // namespace ph::dictation

#include "moc_ClipboardInserter.cpp"
