/*
 * Shows the tray menu as a small frameless window and keeps it sized and placed to its content. A
 * tray click enters through toggleAt, which hides a shown menu, swallows a click that has just
 * closed it, or goes on to showAt. There the QML content is built once, the model is read again,
 * and the window is sized, placed and activated. Later height changes come back through
 * fitToContent, which reuses the remembered anchor.
 */
#include "recorderui/OrvoMenuPopup.h"

#include "core/BoundedNetwork.h"
#include "recorderui/OrvoMenuModel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QtMath>

#include <algorithm>

namespace ph::recorderui {

Q_LOGGING_CATEGORY(lcMenuPopup, "com.Tarnwick.Mirel.recorderui.MenuPopup", QtInfoMsg)

namespace {

// A click on the tray icon while the menu shows first takes the focus (which
// hides the menu), then arrives as a click: within this time it only closes.
constexpr qint64 kReopenGuardMs = 400;

} // namespace

OrvoMenuPopup::OrvoMenuPopup(OrvoMenuModel *model, QWindow *parent)
    : QQuickView(parent)
    , m_model(model ? model : new OrvoMenuModel(this))
{
    setObjectName(QStringLiteral("orvoMenuPopup"));
    setTitle(QStringLiteral("Parleyhound"));
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setResizeMode(QQuickView::SizeViewToRootObject);
    engine()->addImportPath(QStringLiteral("qrc:/"));
    installBoundedNetworkAccess(*engine());
    // The timer starts only when focus goes while the window is still shown, so a close by Escape
    // or toggleAt does not make the next click be ignored.
    connect(this, &QWindow::activeChanged, this, [this] {
        if (!isActive() && isVisible()) {
            m_hiddenByFocusLoss.start();
            hide();
        }
    });
}

OrvoMenuPopup::~OrvoMenuPopup() = default;

// With 1920x1040 available from 0,0, a 300x400 window and a click at (1900, 1030), x is 1750 cut
// to 1620, and y is 1030 - 6 - 400 = 624.
QPoint OrvoMenuPopup::placement(const QRect &available, const QSize &size, const QPoint &anchor)
{
    const int gap = 6;
    int x = anchor.x() - size.width() / 2;
    int y = anchor.y() < available.center().y() ? anchor.y() + gap : anchor.y() - gap - size.height();
    // QRect::right() is left + width - 1, hence the + 1. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires; a window too large for the screen
    // then sits at its left or top edge.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

bool OrvoMenuPopup::ensureContent()
{
    if (rootObject())
        return true;
    auto *component
        = new QQmlComponent(engine(), QUrl(QStringLiteral("qrc:/Parleyhound/RecorderUI/OrvoMenuContent.qml")), this);
    QObject *object = component->createWithInitialProperties({{QStringLiteral("menu"), QVariant::fromValue(m_model)}},
                                                             engine()->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    // A failed build leaves no root object, so the next showAt tries again from the start.
    if (!item) {
        qCWarning(lcMenuPopup) << "The tray menu could not be built:" << component->errorString();
        delete object;
        delete component;
        return false;
    }
    setContent(component->url(), component, item);
    connect(item, &QQuickItem::implicitHeightChanged, this, &OrvoMenuPopup::fitToContent);
    return true;
}

void OrvoMenuPopup::fitToContent()
{
    QQuickItem *item = rootObject();
    if (!item)
        return;
    const QSize size(kWidth, qMax(1, qCeil(item->implicitHeight())));
    item->setSize(size);
    resize(size);
    if (isVisible()) {
        QScreen *target = QGuiApplication::screenAt(m_anchor);
        if (!target)
            target = screen();
        if (target)
            setPosition(placement(target->availableGeometry(), size, m_anchor));
    }
}

void OrvoMenuPopup::showAt(const QPoint &anchor)
{
    if (!ensureContent())
        return;
    // Set before fitToContent, which places an already visible window by it.
    m_anchor = anchor;
    m_model->refresh();
    fitToContent();
    QScreen *target = QGuiApplication::screenAt(anchor);
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (target) {
        setScreen(target);
        setPosition(placement(target->availableGeometry(), size(), anchor));
    }
    show();
    raise();
    requestActivate();
}

void OrvoMenuPopup::toggleAt(const QPoint &anchor)
{
    if (isVisible()) {
        hide();
        return;
    }
    if (m_hiddenByFocusLoss.isValid() && m_hiddenByFocusLoss.elapsed() < kReopenGuardMs) {
        // Spent on one click, so a second quick click opens the menu.
        m_hiddenByFocusLoss.invalidate();
        return;
    }
    showAt(anchor);
}

void OrvoMenuPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QQuickView::keyPressEvent(event);
}

} // namespace ph::recorderui

#include "moc_OrvoMenuPopup.cpp"
