#pragma once

// What the canvas view tests share: a QML snippet shown offscreen (or on the
// X server) with initial properties, items found by object name, pictures
// that must show something, and the QML warnings that fail a test.

#include "design/Theme.h"
#include "support/WindowPictures.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace ph::test {

inline std::unique_ptr<QQuickView> showQml(const QByteArray &qml, const QVariantMap &properties, QSize size)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl(QStringLiteral("file:canvashost.qml")));
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    if (!root) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    view->setContent(QUrl(), &component, root.release());
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// The item of that name under `item` in the visual tree (a repeater's
// delegates are its parent's items, not its QObject children).
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

inline QQuickItem *find(QQuickView &view, const QString &name)
{
    return findItem(view.rootObject(), name);
}

// Visible all the way up.
inline bool shown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    return item != nullptr;
}

// Waits for the next drawn frame, so every layout pending is done (before a
// click lands on what a change has just moved).
inline bool settle(QQuickWindow &window)
{
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window.update();
    const bool done = QTest::qWaitFor([&] { return swapped; }, 10'000);
    QObject::disconnect(connection);
    return done;
}

// The centre of `item` in the window, once the window's layouts are done.
inline QPoint centreOf(QQuickItem *item)
{
    if (item->window())
        settle(*item->window());
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Saves build/screenshots/canvas-<name>.png; a blank picture fails.
inline bool snapshot(QQuickView &view, const QString &name)
{
    QTest::qWait(250); // let the fades end
    const QImage image = view.grabWindow();
    if (image.isNull() || !hasContent(image)) {
        qWarning("%s is blank", qPrintable(name));
        return false;
    }
    return image.save(screenshotDir() + QStringLiteral("/canvas-") + name + QStringLiteral(".png"));
}

} // namespace ph::test
