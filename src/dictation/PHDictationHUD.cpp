#include "dictation/PHDictationHUD.h"

#include "core/BoundedNetwork.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "design/PanelShape.h"
#include "design/Theme.h"
#include "dictation/DictationMode.h"
#include "platform/x11/GlobalKeyGrab.h"
#include "platform/x11/WindowStates.h"
#include "shell/PanelPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>
#include <QScreen>

namespace ph::dictation {

namespace {

QString kindName(DictationFeedbackState::Kind kind)
{
    switch (kind) {
    case DictationFeedbackState::Kind::Recording: return QStringLiteral("recording");
    case DictationFeedbackState::Kind::Transcribing: return QStringLiteral("transcribing");
    case DictationFeedbackState::Kind::Error: return QStringLiteral("error");
    }
    return QStringLiteral("transcribing");
}

// The pill's own outline inside the window (236 × 36, corner radius 12).
QRegion pillRegion()
{
    const QSize pill(236, 36);
    return design::PanelShape::roundedRegion(
        QRect(QPoint((PHDictationHUD::kWidth - pill.width()) / 2, (PHDictationHUD::kHeight - pill.height()) / 2), pill),
        12);
}

} // namespace

PHDictationHUD::PHDictationHUD(QObject *parent)
    : PHDictationHUD(Dependencies(), parent)
{ }

PHDictationHUD::PHDictationHUD(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (!m_deps.pointer)
        m_deps.pointer = [] {
            return QPointF(QCursor::pos());
        };
    m_errorTimer = m_deps.clock->createTimer();
    m_errorTimer->setSingleShot(true);
    connect(m_errorTimer.get(), &Timer::timeout, this, [this] {
        // Only an error still on show goes; a later state keeps the pill.
        if (m_state.kind == DictationFeedbackState::Kind::Error && m_view)
            m_view->hide();
    });
}

PHDictationHUD::~PHDictationHUD() = default;

bool PHDictationHUD::isShown() const
{
    return m_view && m_view->isVisible();
}

void PHDictationHUD::show(const DictationFeedbackState &state)
{
    m_state = state;
    redraw();
    bringOnScreen();
}

void PHDictationHUD::update(const DictationFeedbackState &state)
{
    m_state = state;
    redraw();
}

void PHDictationHUD::setLevel(float level)
{
    m_peak = level;
    if (m_state.kind == DictationFeedbackState::Kind::Recording)
        redraw();
}

void PHDictationHUD::setMode(const QString &name)
{
    m_mode = name;
    redraw();
}

void PHDictationHUD::showError(const QString &message)
{
    const bool errorShowing = m_state.kind == DictationFeedbackState::Kind::Error && m_errorTimer->isActive();
    m_state = DictationFeedbackState::error(message);
    redraw();
    bringOnScreen();
    // A second error within the first one's time goes with the first.
    if (!errorShowing)
        m_errorTimer->start(kErrorDuration);
}

void PHDictationHUD::hide()
{
    if (m_view)
        m_view->hide();
    holdArrowKeys(false);
}

void PHDictationHUD::ensureWindow()
{
    if (m_view)
        return;
    m_view = std::make_unique<QQuickView>();
    m_view->setObjectName(QStringLiteral("dictationHud"));
    m_view->setTitle(QStringLiteral("Dictation"));
    // Outside the window manager's care: a reparenting window manager's frame
    // would take the clicks the pill lets through. The ABOVE and STICKY
    // states are still set for desktops that read them.
    m_view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                     | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    m_view->setProperty("_q_showWithoutActivating", true);
    m_view->setResizeMode(QQuickView::SizeViewToRootObject);
    // Without a compositor the window is opaque and takes the pill's own
    // shape, so only the pill shows.
    const bool compositing = !m_deps.windowStates || m_deps.windowStates->isCompositing();
    design::PanelShape::prepareWindow(m_view.get(), compositing, design::namedColor(u"card"));
    m_view->engine()->addImportPath(QStringLiteral(":/"));
    installBoundedNetworkAccess(*m_view->engine());
    m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dictation/DictationPill.qml")));
    if (!m_view->errors().isEmpty())
        Log::dictation().error(QStringLiteral("The dictation display could not be loaded"));
    m_view->resize(kWidth, kHeight);
    if (QQuickItem *root = m_view->rootObject(); root && m_deps.scroller) {
        connect(root, SIGNAL(wheelTurned(double, bool)), this, SLOT(onWheel(double, bool)));
        connect(root, SIGNAL(middleClicked()), this, SLOT(onMiddleClick()));
        connect(root, SIGNAL(pointerOverChanged()), this, SLOT(onPointerOverChanged()));
    }
    if (!compositing)
        m_view->setMask(pillRegion());
}

void PHDictationHUD::redraw()
{
    ensureWindow();
    QQuickItem *root = m_view->rootObject();
    if (!root)
        return;
    root->setProperty("kind", kindName(m_state.kind));
    root->setProperty("mode", m_mode);
    root->setProperty("message", m_state.message);
    root->setProperty("peak", double(m_peak));
    updateInput();
}

bool PHDictationHUD::takesInput() const
{
    return m_deps.scroller && m_state.kind == DictationFeedbackState::Kind::Recording;
}

void PHDictationHUD::updateInput()
{
    // Input only while the modes can change: otherwise every click goes
    // through to the window below.
    const bool input = takesInput();
    if (m_view->flags().testFlag(Qt::WindowTransparentForInput) == input)
        m_view->setFlag(Qt::WindowTransparentForInput, !input);
    onPointerOverChanged();
}

void PHDictationHUD::onPointerOverChanged()
{
    const QQuickItem *root = m_view ? m_view->rootObject() : nullptr;
    holdArrowKeys(takesInput() && isShown() && root && root->property("pointerOver").toBool());
}

void PHDictationHUD::holdArrowKeys(bool hold)
{
    if (hold == m_arrowsHeld)
        return;
    // The window never has the focus, so the keys come by a grab on the
    // whole screen: of these two keys alone, unmodified, and only for as
    // long as the pointer rests on the pill during a take.
    constexpr quint32 kKeysyms[2] = {0xff51, 0xff53}; // Left, Right
    constexpr int kSteps[2] = {-1, 1}; // Left goes back a mode, Right forward
    m_arrowsHeld = hold;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<platform::x11::GlobalKeyGrab> &grab = m_arrowKeys[i];
        if (!hold) {
            if (grab)
                grab->ungrab();
            continue;
        }
        if (!grab) {
            grab = m_deps.makeKeyGrab ? m_deps.makeKeyGrab() : platform::x11::GlobalKeyGrab::create();
            connect(grab.get(), &platform::x11::GlobalKeyGrab::pressed, this, [this, step = kSteps[i]] {
                if (m_deps.scroller)
                    m_deps.scroller->step(step);
            });
        }
        // Another application holding the key keeps it: the wheel still works.
        if (grab->grab(kKeysyms[i], 0) != platform::x11::GlobalKeyGrab::Result::Grabbed)
            Log::dictation().debug(QStringLiteral("The pill could not hold an arrow key"));
    }
}

void PHDictationHUD::onWheel(double lines, bool continuous)
{
    if (m_deps.scroller)
        m_deps.scroller->scroll(lines, continuous);
}

void PHDictationHUD::onMiddleClick()
{
    if (m_deps.scroller)
        m_deps.scroller->resetDefault();
}

void PHDictationHUD::placeByThePointer()
{
    const QPointF point = m_deps.pointer();
    QScreen *screen = QGuiApplication::screenAt(point.toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // left where it is
    if (m_view->size() != QSize(kWidth, kHeight))
        m_view->resize(kWidth, kHeight);
    const QPointF origin
        = shell::placePanelNearCaret(point, QSizeF(kWidth, kHeight), QRectF(screen->availableGeometry()));
    m_view->setPosition(origin.toPoint());
    Log::dictation().debug(QStringLiteral("HUD placed: cursor=(%1,%2) origin=(%3,%4) frame=(%3,%4 %5x%6)")
                               .arg(qRound(point.x()))
                               .arg(qRound(point.y()))
                               .arg(qRound(origin.x()))
                               .arg(qRound(origin.y()))
                               .arg(kWidth)
                               .arg(kHeight));
}

void PHDictationHUD::bringOnScreen()
{
    ensureWindow();
    placeByThePointer();
    if (m_deps.windowStates && !m_statesAsked) {
        // The window manager hears the request once the window is mapped.
        m_statesAsked = true;
        QPointer<QQuickView> view(m_view.get());
        platform::x11::WindowStates *states = m_deps.windowStates;
        connect(
            m_view.get(), &QQuickWindow::frameSwapped, this,
            [view, states] {
                if (view)
                    states->keepAboveOnAllDesktops(quint32(view->winId()));
            },
            Qt::SingleShotConnection);
    }
    m_view->show();
}

} // namespace ph::dictation

#include "moc_PHDictationHUD.cpp"
