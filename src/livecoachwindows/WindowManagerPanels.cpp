// The window manager's floating panels: the widget and the live canvas built
// from their QML, shown, hidden and placed inside the screens' available
// areas, and the widget's saved place.

#include "livecoachwindows/WindowManager.h"

#include "addcontext/AddContextViewModel.h"
#include "core/BoundedNetwork.h"
#include "design/PanelShape.h"
#include "design/Theme.h"
#include "integrations/CalendarViewModel.h"
#include "livecall/CanvasStore.h"
#include "livecall/LiveCallState.h"
#include "livecall/PreCallState.h"
#include "livecoachwindows/Recorder.h"
#include "platform/UserDefaults.h"
#include "platform/x11/WindowStates.h"
#include "shell/PanelPlacement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcWindowManager)

namespace ph::livecoachwindows {

namespace {

using Mode = WidgetViewModel::WidgetMode;

// Hides the canvas on Escape.
class EscapeFilter final : public QObject
{
public:
    EscapeFilter(QObject *parent, std::function<void()> onCancel)
        : QObject(parent)
        , m_onCancel(std::move(onCancel))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_onCancel();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onCancel;
};

QList<QRectF> availableAreas()
{
    QList<QRectF> areas;
    for (QScreen *screen : QGuiApplication::screens())
        areas << QRectF(screen->availableGeometry());
    return areas;
}

} // namespace

QQuickWindow *WindowManager::createPanel(const QUrl &url, const QVariantMap &properties)
{
    if (!m_qml) {
        m_qml = std::make_unique<QQmlEngine>();
        m_qml->addImportPath(QStringLiteral(":/"));
        installBoundedNetworkAccess(*m_qml);
    }
    auto *window = new QQuickWindow();
    QQmlComponent component(m_qml.get());
    component.loadUrl(url);
    QObject *object = component.createWithInitialProperties(properties);
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        item->setParentItem(window->contentItem());
        item->setParent(window);
        const auto fill = [window, item] {
            item->setSize(window->size());
        };
        connect(window, &QWindow::widthChanged, item, fill);
        connect(window, &QWindow::heightChanged, item, fill);
    } else {
        qCWarning(lcWindowManager) << "A panel's view could not be built:" << component.errorString();
        delete object;
    }
    return window;
}

void WindowManager::buildWidgetPanel()
{
    QQuickWindow *panel = createPanel(QUrl(QStringLiteral("qrc:/Parleyhound/LiveCoachWindows/WidgetPanel.qml")),
                                      {{QStringLiteral("manager"), QVariant::fromValue(this)},
                                       {QStringLiteral("widget"), QVariant::fromValue(m_widget.get())},
                                       {QStringLiteral("liveCallState"), QVariant::fromValue(m_liveCallState.get())},
                                       {QStringLiteral("addContext"), QVariant::fromValue(m_addContext.get())},
                                       {QStringLiteral("calendar"), QVariant::fromValue<QObject *>(m_calendar.get())},
                                       {QStringLiteral("recorder"), QVariant::fromValue(m_recorder.get())}});
    panel->setObjectName(QStringLiteral("liveCoachWidget"));
    panel->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The window is larger than what it draws: its shape follows the drawn
    // content, so the rest lets clicks through to the windows below. Without
    // a compositor the window is opaque and its shape is the drawn surfaces'
    // own outlines (rounded corners included), so only they show.
    const bool compositing = !m_options.windowStates || m_options.windowStates->isCompositing();
    const design::PanelShape::Kind shape
        = design::PanelShape::prepareWindow(panel, compositing, design::namedColor(u"phShellCard"));
    panel->resize(kWidgetSize);
    // Shown without taking the focus from the user's meeting; its fields still
    // take it when clicked.
    panel->setProperty("_q_showWithoutActivating", true);
    // X11 cannot keep a window out of screen captures: the setting is kept
    // for the desktops that can, and nothing is applied here.
    qCDebug(lcWindowManager) << "Hide from screen sharing:"
                             << m_defaults.boolValue(QString::fromLatin1(kHideFromShareKey));

    QPointF origin;
    const QList<QRectF> areas = availableAreas();
    const auto saved = loadSavedWidgetOrigin();
    if (saved && isPointOnAnyScreen(*saved, areas)) {
        // Kept on the screen it was saved on, whole (a screen that shrank or
        // a drag past its edge would leave it partly off).
        const auto onArea = std::find_if(areas.cbegin(), areas.cend(), [&saved](const QRectF &area) {
            return area.adjusted(-40, -40, 40, 40).contains(*saved);
        });
        origin = clampedOrigin(*saved, QSizeF(kWidgetSize), *onArea);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        origin = defaultWidgetOrigin(QRectF(screen->availableGeometry()), QSizeF(kWidgetSize));
    }
    panel->setPosition(origin.toPoint());
    const auto save = [this, panel] {
        m_defaults.set(QString::fromLatin1(kWidgetOriginKey), formatOrigin(QPointF(panel->position())));
    };
    connect(panel, &QWindow::xChanged, this, save);
    connect(panel, &QWindow::yChanged, this, save);
    if (auto *view = panel->findChild<QQuickItem *>(QStringLiteral("widgetView"))) {
        qCDebug(lcWindowManager) << "Widget panel shape:" << (compositing ? "bounds" : "drawn outlines");
        new design::PanelShape(panel, view, shape);
    }
    // The Ask overlay opens beside it, not over it.
    panel->setProperty(shell::kKeepClearProperty, true);
    m_widgetPanel = panel;
}

void WindowManager::showWidget()
{
    // A running or starting call keeps its face.
    if (!m_starting && m_widget->widgetMode() != Mode::ActiveCall && m_widget->widgetMode() != Mode::Preparing)
        m_widget->setWidgetMode(Mode::Idle);
    if (!m_widgetPanel)
        buildWidgetPanel();
    if (m_options.windowStates && !m_widgetPanel->isVisible()) {
        // The window manager hears the request only once the window is
        // mapped, which its first frame after showing tells.
        QPointer<QQuickWindow> panel(m_widgetPanel);
        platform::x11::WindowStates *states = m_options.windowStates;
        connect(
            m_widgetPanel, &QQuickWindow::frameSwapped, this,
            [panel, states] {
                if (panel)
                    states->keepAboveOnAllDesktops(quint32(panel->winId()));
            },
            Qt::SingleShotConnection);
    }
    m_widgetPanel->show();
    if (!m_isWidgetVisible) {
        m_isWidgetVisible = true;
        emit isWidgetVisibleChanged(true);
    }
}

void WindowManager::hideWidget()
{
    if (m_widgetPanel)
        m_widgetPanel->hide();
    if (m_isWidgetVisible) {
        m_isWidgetVisible = false;
        emit isWidgetVisibleChanged(false);
    }
    m_widget->setContextOpen(false);
}

void WindowManager::toggleWidget()
{
    if (m_isWidgetVisible)
        hideWidget();
    else
        showWidget();
}

void WindowManager::buildCanvasPanel()
{
    QQuickWindow *panel = createPanel(QUrl(QStringLiteral("qrc:/Parleyhound/Canvas/CanvasView.qml")),
                                      {{QStringLiteral("canvas"), QVariant::fromValue(m_liveCallState->canvas())},
                                       {QStringLiteral("contentWidth"), 1120.0},
                                       {QStringLiteral("magnification"), 1.0}});
    panel->setObjectName(QStringLiteral("liveCanvas"));
    panel->setTitle(QStringLiteral("Live Canvas"));
    panel->setFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    panel->setMinimumSize(kCanvasMinimumSize);
    const QStringList saved = m_defaults.string(QString::fromLatin1(kCanvasGeometryKey)).split(QLatin1Char(' '));
    std::optional<QRect> restored;
    if (saved.size() == 4) {
        const QRect geometry(saved[0].toInt(), saved[1].toInt(), saved[2].toInt(), saved[3].toInt());
        if (geometry.width() >= kCanvasMinimumSize.width() && geometry.height() >= kCanvasMinimumSize.height())
            restored = geometry;
    }
    panel->setGeometry(restored.value_or(QRect(QPoint(), kCanvasSize)));
    placeCanvasBesideWidget(panel, restored);
    const auto save = [this, panel] {
        const QRect g = panel->geometry();
        m_defaults.set(QString::fromLatin1(kCanvasGeometryKey),
                       QStringLiteral("%1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    };
    connect(panel, &QWindow::xChanged, this, save);
    connect(panel, &QWindow::yChanged, this, save);
    connect(panel, &QWindow::widthChanged, this, save);
    connect(panel, &QWindow::heightChanged, this, save);
    QPointer<QQuickWindow> weak(panel);
    panel->installEventFilter(new EscapeFilter(panel, [weak] {
        if (weak)
            weak->hide();
    }));
    m_canvasPanel = panel;
}

void WindowManager::placeCanvasBesideWidget(QQuickWindow *canvas, std::optional<QRect> restored)
{
    QScreen *screen = nullptr;
    if (m_widgetPanel && m_widgetPanel->isVisible())
        screen = m_widgetPanel->screen();
    else if (restored)
        screen = QGuiApplication::screenAt(restored->center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is known once the window was shown (until then no room is
    // kept for it, and keepCanvasOnScreen makes up for it).
    const QRect area = screen->availableGeometry().marginsRemoved(canvas->frameMargins());
    const QRect widget
        = m_widgetPanel && m_widgetPanel->isVisible() ? m_widgetPanel->geometry() : QRect(area.topLeft(), QSize(0, 0));
    canvas->setGeometry(
        canvasPlacement(area, widget, restored ? restored->size() : kCanvasSize, kCanvasMinimumSize, restored));
}

void WindowManager::keepCanvasOnScreen()
{
    QScreen *screen = m_canvasPanel ? m_canvasPanel->screen() : nullptr;
    if (!screen || !m_canvasPanel->isVisible())
        return;
    const QMargins frame = m_canvasPanel->frameMargins();
    if (!frame.isNull()) {
        // Framed: later moves are the user's own.
        for (const QMetaObject::Connection &framing : std::as_const(m_canvasFraming))
            disconnect(framing);
        m_canvasFraming.clear();
    }
    const QRect geometry = m_canvasPanel->geometry();
    const QRect kept = keptInside(geometry, frame, screen->availableGeometry());
    if (kept != geometry)
        m_canvasPanel->setGeometry(kept);
}

void WindowManager::showLiveCanvas()
{
    if (m_canvasPanel && m_canvasPanel->isVisible()) {
        m_canvasPanel->hide();
        return;
    }
    if (!m_canvasPanel)
        buildCanvasPanel();
    else if (m_widgetPanel && m_widgetPanel->isVisible()
             && m_canvasPanel->frameGeometry().intersects(m_widgetPanel->geometry()))
        placeCanvasBesideWidget(m_canvasPanel, m_canvasPanel->geometry());
    m_canvasPanel->setOpacity(1.0);
    // Once framed: its frames and the moves the window manager makes when it
    // puts its title bar above it, until the frame is known (the frame's
    // extents may come after the first frame and the first move, and the
    // title bar would then push the window past the bottom), and once more a
    // moment after it shows.
    QQuickWindow *canvas = m_canvasPanel.data();
    for (const QMetaObject::Connection &earlier : std::as_const(m_canvasFraming))
        disconnect(earlier);
    m_canvasFraming = {
        connect(canvas, &QQuickWindow::frameSwapped, this, &WindowManager::keepCanvasOnScreen),
        connect(canvas, &QWindow::xChanged, this, &WindowManager::keepCanvasOnScreen),
        connect(canvas, &QWindow::yChanged, this, &WindowManager::keepCanvasOnScreen),
    };
    QTimer::singleShot(kCanvasFramingCheck, canvas, [this] { keepCanvasOnScreen(); });
    m_canvasPanel->show();
    m_canvasPanel->raise();
    m_canvasPanel->requestActivate();
}

void WindowManager::hideCanvasPanelAnimated()
{
    if (!m_canvasPanel || !m_canvasPanel->isVisible())
        return;
    auto *fade = new QPropertyAnimation(m_canvasPanel.data(), "opacity", m_canvasPanel.data());
    fade->setDuration(250);
    fade->setEndValue(0.0);
    QPointer<QQuickWindow> panel(m_canvasPanel);
    connect(fade, &QPropertyAnimation::finished, this, [panel] {
        if (!panel)
            return;
        panel->hide();
        panel->setOpacity(1.0);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

std::optional<QPointF> WindowManager::loadSavedWidgetOrigin() const
{
    const QString key = QString::fromLatin1(kWidgetOriginKey);
    if (!m_defaults.contains(key))
        return std::nullopt;
    return parseOrigin(m_defaults.string(key)).value_or(QPointF(0, 0));
}

bool WindowManager::isPointOnAnyScreen(QPointF point, const QList<QRectF> &areas)
{
    for (const QRectF &area : areas) {
        if (area.adjusted(-40, -40, 40, 40).contains(point))
            return true;
    }
    return false;
}

QPointF WindowManager::defaultWidgetOrigin(const QRectF &area, QSizeF panelSize)
{
    return {area.center().x() - panelSize.width() / 2, area.top() + 10};
}

QPointF WindowManager::clampedOrigin(QPointF origin, QSizeF panelSize, const QRectF &area)
{
    const qreal x = std::max(area.left(), std::min(origin.x(), area.left() + area.width() - panelSize.width()));
    const qreal y = std::max(area.top(), std::min(origin.y(), area.top() + area.height() - panelSize.height()));
    return {x, y};
}

QRect WindowManager::keptInside(QRect geometry, QMargins frame, const QRect &area)
{
    const QRect room = area.marginsRemoved(frame);
    geometry.setSize(geometry.size().boundedTo(room.size()));
    geometry.moveLeft(std::max(room.left(), std::min(geometry.left(), room.right() + 1 - geometry.width())));
    geometry.moveTop(std::max(room.top(), std::min(geometry.top(), room.bottom() + 1 - geometry.height())));
    return geometry;
}

QRect WindowManager::canvasPlacement(const QRect &area, const QRect &widget, QSize wanted, QSize minimum,
                                     std::optional<QRect> restored)
{
    const QRect keepOff
        = widget.isEmpty() ? QRect() : widget.adjusted(-kCanvasGap, -kCanvasGap, kCanvasGap, kCanvasGap);
    if (restored && area.contains(*restored) && (keepOff.isNull() || !restored->intersects(keepOff)))
        return *restored;
    const auto clampInto = [](const QRect &rect, const QRect &room) {
        return keptInside(rect, {}, room);
    };
    if (keepOff.isNull()) {
        QRect centred(QPoint(), wanted);
        centred.moveCenter(area.center());
        return clampInto(centred, area);
    }
    // The free band on each side of the widget, in the order they are tried.
    const QRect sides[] = {
        QRect(QPoint(keepOff.right() + 1, area.top()), area.bottomRight()),
        QRect(area.topLeft(), QPoint(keepOff.left() - 1, area.bottom())),
        QRect(QPoint(area.left(), keepOff.bottom() + 1), area.bottomRight()),
        QRect(area.topLeft(), QPoint(area.right(), keepOff.top() - 1)),
    };
    const auto placedIn = [&](const QRect &room) {
        // Level with the widget where the room allows, against its side.
        QRect rect(QPoint(), wanted);
        if (room.left() > widget.right() || room.right() < widget.left()) // right or left
            rect.moveTo(room.left() > widget.right() ? room.left() : room.right() + 1 - wanted.width(), widget.top());
        else // below or above
            rect.moveTo(widget.center().x() - wanted.width() / 2,
                        room.top() > widget.bottom() ? room.top() : room.bottom() + 1 - wanted.height());
        return clampInto(rect, room);
    };
    const QRect *roomiest = nullptr;
    for (const QRect &room : sides) {
        if (!room.isValid())
            continue;
        if (room.width() >= wanted.width() && room.height() >= wanted.height())
            return placedIn(room);
        const auto fits = [&minimum](const QRect &r) {
            return r.width() >= minimum.width() && r.height() >= minimum.height();
        };
        const auto areaOf = [&wanted](const QRect &r) {
            return qint64(std::min(r.width(), wanted.width())) * std::min(r.height(), wanted.height());
        };
        if (fits(room) && (!roomiest || areaOf(room) > areaOf(*roomiest)))
            roomiest = &room;
    }
    if (roomiest)
        return placedIn(*roomiest);
    // No side holds even the smallest canvas (a small screen): centred.
    QRect centred(QPoint(), wanted);
    centred.moveCenter(area.center());
    return clampInto(centred, area);
}

std::optional<QPointF> WindowManager::parseOrigin(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\{\s*(-?[0-9.]+)\s*,\s*(-?[0-9.]+)\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QPointF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

QString WindowManager::formatOrigin(QPointF origin)
{
    return QStringLiteral("{%1, %2}").arg(origin.x()).arg(origin.y());
}

} // namespace ph::livecoachwindows
