/*
 * Builds the live canvas window over fixture data and keeps it open for the rest of the process.
 * open() makes the store, passes it to makeWindow() and shows the result; the route and the
 * expanded switch are read from Env along the way. The window only borrows the store, so the two
 * are kept together in one static holder.
 */
#include "harness/preview/LiveCanvasPreview.h"

#include "core/BoundedNetwork.h"
#include "harness/Env.h"
#include "harness/preview/CanvasFixtures.h"
#include "livecall/CanvasStore.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>

namespace ph::harness {

Q_LOGGING_CATEGORY(lcCanvasPreview, "com.Tarnwick.Mirel.harness.LiveCanvasPreview", QtInfoMsg)

namespace {

bool isLoadFixture()
{
    return Env::fixtureRoute() == QLatin1String("perf40");
}

// The canvas window and its store live as long as the process.
struct OpenCanvas
{
    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the view holds a plain pointer to the store.
    std::unique_ptr<livecall::CanvasStore> store;
    std::unique_ptr<QQuickView> window;
};

OpenCanvas &openCanvas()
{
    static OpenCanvas canvas;
    return canvas;
}

} // namespace

std::unique_ptr<livecall::CanvasStore> LiveCanvasPreview::makeStore()
{
    std::unique_ptr<livecall::CanvasStore> store
        = isLoadFixture() ? CanvasFixtures::perf40Store() : CanvasFixtures::fixtureStore();
    // Applied after the choice, so the switch works on either fixture.
    if (Env::isExpandedPreview())
        CanvasFixtures::expandAll(*store);
    return store;
}

QString LiveCanvasPreview::title()
{
    return isLoadFixture() ? QStringLiteral("Live Canvas (perf40 fixture)") : QStringLiteral("Live Canvas (fixtures)");
}

std::unique_ptr<QQuickView> LiveCanvasPreview::makeWindow(livecall::CanvasStore *store, const QString &title)
{
    auto window = std::make_unique<QQuickView>();
    // The import path, network access and initial properties are all set before setSource(), which
    // creates the root object; later they would miss its creation.
    window->engine()->addImportPath(QStringLiteral("qrc:/"));
    installBoundedNetworkAccess(*window->engine());
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    window->setInitialProperties({{QStringLiteral("canvas"), QVariant::fromValue(store)},
                                  {QStringLiteral("contentWidth"), kContentWidth},
                                  {QStringLiteral("magnification"), 1.0}});
    window->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Canvas/CanvasView.qml")));
    // A qrc source loads synchronously, so the status is already final here. On failure the QML
    // errors are logged and the half-built window is dropped.
    if (window->status() != QQuickView::Ready) {
        for (const QQmlError &error : window->errors())
            qCWarning(lcCanvasPreview) << error.toString();
        return nullptr;
    }
    window->setObjectName(QStringLiteral("previewLiveCanvas"));
    window->setTitle(title);
    window->setFlag(Qt::WindowMinimizeButtonHint, false);
    window->resize(kSize);
    window->setPosition(kOrigin);
    return window;
}

void LiveCanvasPreview::open()
{
    OpenCanvas &canvas = openCanvas();
    // A second call changes nothing. It must not reach the next line with a window open, since
    // replacing the store would leave that window pointing at a deleted one.
    if (canvas.window)
        return;
    canvas.store = makeStore();
    canvas.window = makeWindow(canvas.store.get(), title());
    // After a failed load the store stays but the window is empty, so a later call starts over
    // with a new store.
    if (!canvas.window)
        return;
    canvas.window->show();
    canvas.window->raise();
    canvas.window->requestActivate();
}

} // namespace ph::harness
