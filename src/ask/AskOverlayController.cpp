#include "ask/AskOverlayController.h"

#include "ask/AskFrontApp.h"
#include "ask/AskOverlaySession.h"
#include "ask/AskWindowContext.h"
#include "chat/AskSummonHint.h"
#include "core/AuthManager.h"
#include "core/BoundedNetwork.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/NetworkClient.h"
#include "design/PanelShape.h"
#include "design/Theme.h"
#include "dictation/HotkeyNames.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/RawKeyMonitor.h"
#include "platform/x11/WindowStates.h"
#include "shell/PanelPlacement.h"
#include "workmemory/WorkMemoryWindowSource.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace ph::ask {

namespace {

AskOverlayController *g_shared = nullptr;

// Keysyms of the keys the double tap looks at.
constexpr quint32 kAltL = 0xffe9, kAltR = 0xffea, kLevel3Shift = 0xfe03;
constexpr quint32 kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4;
constexpr quint32 kSuperL = 0xffeb, kSuperR = 0xffec, kHyperL = 0xffed, kHyperR = 0xffee, kMetaL = 0xffe7,
                  kMetaR = 0xffe8;
// Lock keys change no held modifier: Caps Lock, Shift Lock, Num Lock.
constexpr quint32 kCapsLock = 0xffe5, kShiftLock = 0xffe6, kNumLock = 0xff7f;

} // namespace

AskOverlayController::AskOverlayController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_session(std::make_unique<AskOverlaySession>())
    , m_front(std::make_unique<AskFrontAppTracker>(*m_deps.windows,
                                                   m_deps.ownPid ? m_deps.ownPid : QCoreApplication::applicationPid()))
    , m_frontPoll((m_deps.clock ? *m_deps.clock : Clock::shared()).createTimer())
{
    if (m_deps.windowSource)
        m_reader = std::make_unique<AskWindowReader>(*m_deps.windowSource, m_deps.domains);
    connect(m_deps.keys.get(), &platform::x11::RawKeyMonitor::keyPressed, this, &AskOverlayController::keyPressed);
    connect(m_deps.keys.get(), &platform::x11::RawKeyMonitor::keyReleased, this, &AskOverlayController::keyReleased);
    connect(m_deps.keys.get(), &platform::x11::RawKeyMonitor::buttonPressed, this,
            &AskOverlayController::buttonPressed);
    // The panel has the focus while it is up: a window of another
    // application that becomes active meanwhile is the new front application.
    connect(m_frontPoll.get(), &Timer::timeout, this, [this] { m_front->notePoll(); });
}

AskOverlayController::~AskOverlayController()
{
    if (g_shared == this)
        g_shared = nullptr;
    disconnect(m_rearm);
    m_deps.keys->stop();
    // The view goes before the state it shows.
    m_panel.reset();
}

AskOverlayController *AskOverlayController::shared()
{
    return g_shared;
}

void AskOverlayController::setShared(AskOverlayController *controller)
{
    g_shared = controller;
}

bool AskOverlayController::isTrusted() const
{
    return m_deps.windowSource && m_deps.windowSource->isTrusted();
}

void AskOverlayController::arm(AuthManager *auth)
{
    m_auth = auth;
    if (m_armed)
        return;
    if (isTrusted()) {
        mapModifiers();
        m_armed = m_deps.keys->start();
        if (m_armed) {
            chat::AskSummonHint::shared().setText(QString());
            disconnect(m_rearm);
            // The panel and its view are made a little after arming, so that
            // the first double tap only shows them.
            QTimer::singleShot(kPrebuildDelay, this, [this] { buildPanel(); });
            return;
        }
        Log::hotkey().error(QStringLiteral("Ask overlay: global monitor refused despite Accessibility trust."));
        chat::AskSummonHint::shared().setText(
            tr("Double Alt can't summon Ask: the desktop did not let Parleyhound watch the keyboard."));
    } else {
        chat::AskSummonHint::shared().setText(
            tr("Double Alt summons Ask over any window once the desktop's accessibility is on: "
               "switch on Settings > Work memory, then Open settings."));
        // At start the desktop's answer is still on its way: the log says
        // it is missing only when no answer has armed the overlay by then.
        QTimer::singleShot(kTrustAnswerWait, this, [this] {
            if (m_armed || isTrusted())
                return;
            Log::hotkey().info(QStringLiteral(
                "Ask overlay: double Alt is off while the desktop's accessibility is off. To use it, turn the "
                "accessibility on (Settings > Work memory > Open settings, or the tray menu's Grant "
                "Accessibility permission)."));
        });
    }
    installRearm();
}

void AskOverlayController::installRearm()
{
    if (m_rearm || !m_auth || !m_deps.windowSource)
        return;
    // The desktop's answer arrives shortly after start and changes when the
    // user turns accessibility on: each change tries once more.
    m_rearm
        = connect(m_deps.windowSource, &workmemory::WorkMemoryWindowSource::trustChanged, this, [this, auth = m_auth] {
              if (m_armed)
                  return;
              disconnect(m_rearm);
              m_rearm = {};
              arm(auth);
          });
}

void AskOverlayController::mapModifiers()
{
    m_modifierOf.clear();
    const auto map = [this](std::initializer_list<quint32> keysyms, quint32 bit) {
        for (const quint32 keysym : keysyms)
            for (const quint32 code : m_deps.keys->keycodesForKeysym(keysym))
                if (!m_modifierOf.contains(code))
                    m_modifierOf.insert(code, bit);
    };
    map({kAltL, kAltR, kLevel3Shift}, dictation::hotkeys::kOption);
    map({kShiftL, kShiftR}, dictation::hotkeys::kShift);
    map({kControlL, kControlR}, dictation::hotkeys::kControl);
    map({kSuperL, kSuperR, kHyperL, kHyperR, kMetaL, kMetaR}, dictation::hotkeys::kCommand);
    map({kCapsLock, kShiftLock, kNumLock}, 0);
}

quint32 AskOverlayController::heldModifiers() const
{
    quint32 mask = 0;
    for (const quint32 bit : m_held)
        mask |= bit;
    return mask;
}

void AskOverlayController::keyPressed(quint32 keycode, quint32 time)
{
    const auto modifier = m_modifierOf.constFind(keycode);
    if (modifier == m_modifierOf.cend()) {
        m_detector.handle(true, 0, double(time) / 1000.0);
        return;
    }
    if (*modifier == 0)
        return; // a lock key
    m_held.insert(keycode, *modifier);
    m_detector.handle(false, heldModifiers(), double(time) / 1000.0);
}

void AskOverlayController::keyReleased(quint32 keycode, quint32 time)
{
    const auto modifier = m_modifierOf.constFind(keycode);
    if (modifier == m_modifierOf.cend() || *modifier == 0)
        return;
    m_held.remove(keycode);
    if (m_detector.handle(false, heldModifiers(), double(time) / 1000.0))
        toggle();
}

void AskOverlayController::buttonPressed()
{
    if (!m_outsideClicks || !m_panel)
        return;
    const QPoint at = m_deps.pointer ? m_deps.pointer() : QCursor::pos();
    if (m_panel->geometry().contains(at))
        return;
    QMetaObject::invokeMethod(this, &AskOverlayController::handleOutsideClick, Qt::QueuedConnection);
}

void AskOverlayController::handleOutsideClick()
{
    if (!isVisible() || m_session->isBusy())
        return;
    hide();
}

bool AskOverlayController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

void AskOverlayController::toggle()
{
    if (isVisible())
        hide();
    else
        show();
}

void AskOverlayController::hide()
{
    m_outsideClicks = false;
    m_frontPoll->stop();
    m_session->runTearDown();
    if (m_panel)
        m_panel->hide();
    emit hidden();
}

QRect AskOverlayController::placement(const QRect &available, const QList<QRect> &keepClear)
{
    // Centred; the lower edge at 62 % of the height, counted from the bottom.
    const int x = available.x() + available.width() / 2 - kWidth / 2;
    const int bottom = available.y() + available.height() - qRound(0.62 * available.height());
    const QRect centred(x, std::max(available.y(), bottom - kHeight), kWidth, kHeight);
    return shell::placeClearOf(centred, keepClear, available, kKeepClearGap);
}

void AskOverlayController::show()
{
    // Before the panel takes the focus: the application it is summoned over.
    m_front->noteSummon();
    if (!m_panel)
        buildPanel();
    if (m_panel)
        if (QScreen *screen = QGuiApplication::primaryScreen())
            m_panel->setGeometry(placement(screen->availableGeometry(), shell::windowsToKeepClear()));
    m_session->renewShowToken();
    m_session->setBusy(false);
    if (!m_panel)
        return;
    m_state->appear();
    if (m_deps.states) {
        // The window manager hears the request once the window is mapped.
        QPointer<QQuickView> view(m_panel.get());
        platform::x11::WindowStates *states = m_deps.states;
        connect(
            m_panel.get(), &QQuickWindow::frameSwapped, this,
            [view, states] {
                if (view)
                    states->keepAboveOnAllDesktops(quint32(view->winId()));
            },
            Qt::SingleShotConnection);
    }
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
    m_frontPoll->start(kFrontPollInterval);
    m_outsideClicks = true;
    emit shown();
}

void AskOverlayController::buildPanel()
{
    if (m_panel || !m_auth)
        return;
    AskOverlayState::Dependencies deps;
    deps.service.emplace(NetworkClient(*m_auth));
    deps.auth = m_auth;
    AskWindowReader *reader = m_reader.get();
    AskFrontAppTracker *front = m_front.get();
    if (reader)
        deps.currentWindow = [reader, front](const AskFrontApp &app, AskOverlayState::WindowDone done) {
            reader->read(app, app.pid ? front->windowTitle(*app.pid) : std::nullopt, std::move(done));
        };
    deps.frontApp = [front] {
        return front->current();
    };
    deps.frontmostPid = [front] {
        return front->frontmostPid();
    };
    deps.localInput = m_deps.localInput;
    deps.workMemory = m_deps.workMemory;
    deps.useStreaming = m_deps.useStreaming;
    deps.clock = m_deps.clock;
    m_state = std::make_unique<AskOverlayState>(std::move(deps), m_session.get());
    connect(m_state.get(), &AskOverlayState::cancelRequested, this, &AskOverlayController::hide);

    m_panel = std::make_unique<QQuickView>();
    m_panel->setObjectName(QStringLiteral("askOverlay"));
    m_panel->setTitle(QStringLiteral("Ask"));
    m_panel->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without a compositor the window is opaque and its shape follows what it
    // draws, so only that shows.
    const bool compositing = !m_deps.states || m_deps.states->isCompositing();
    const design::PanelShape::Kind shape
        = design::PanelShape::prepareWindow(m_panel.get(), compositing, design::namedColor(u"phShellCard"));
    m_panel->setResizeMode(QQuickView::SizeRootObjectToView);
    m_panel->setMinimumSize(QSize(kWidth, kHeight));
    m_panel->setMaximumSize(QSize(kWidth, kHeight));
    m_panel->resize(kWidth, kHeight);
    m_panel->engine()->addImportPath(QStringLiteral(":/"));
    installBoundedNetworkAccess(*m_panel->engine());
    installAppIcons(*m_panel->engine());
    m_panel->setInitialProperties({{QStringLiteral("overlay"), QVariant::fromValue(m_state.get())}});
    m_panel->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Ask/AskOverlay.qml")));
    if (!m_panel->errors().isEmpty()) {
        Log::chat().error(QStringLiteral("The Ask overlay could not be loaded"));
        return;
    }
    new design::PanelShape(m_panel.get(), m_panel->rootObject(), shape);
}

} // namespace ph::ask

#include "moc_AskOverlayController.cpp"
