#pragma once

// A window over a snippet of QML that imports the design module, for the
// design tests.

#include <QByteArray>
#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QSize>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace ph::test {

// `imports` go after QtQuick and before the design module; `prepare` may set
// context properties before the snippet is made. None when the snippet does
// not build or the window is never exposed.
inline std::unique_ptr<QQuickView> snippetView(const QByteArray &imports, const QByteArray &qml, QSize size,
                                               const std::function<void(QQmlContext &)> &prepare = {})
{
    auto v = std::make_unique<QQuickView>();
    v->engine()->addImportPath(QStringLiteral("qrc:/"));
    if (prepare)
        prepare(*v->rootContext());
    QQmlComponent component(v->engine());
    component.setData("import QtQuick\n" + imports + "import Parleyhound.Design\n" + qml,
                      QUrl(QStringLiteral("file:snippet.qml")));
    if (!component.isReady()) {
        qWarning() << component.errors();
        return nullptr;
    }
    v->setContent(QUrl(), &component, component.create());
    v->resize(size);
    v->show();
    if (!QTest::qWaitForWindowExposed(v.get()))
        return nullptr;
    return v;
}

// Asks the window for a frame and returns once it is drawn: the frames asked
// for before are one request with it until drawn, so whatever the window
// draws after is its own doing. False if no frame came (a hang).
inline bool drawAskedFrames(QQuickWindow &window)
{
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    window.update();
    return frames.wait(30'000);
}

} // namespace ph::test
