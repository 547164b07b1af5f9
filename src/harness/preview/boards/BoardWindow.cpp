/*
 * Loads one board's QML into a new view that the caller then owns, not yet shown; null when
 * loading fails.
 */
#include "harness/preview/boards/BoardWindow.h"

#include "core/BoundedNetwork.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

namespace ph::harness {

Q_LOGGING_CATEGORY(lcBoardWindow, "com.Tarnwick.Mirel.harness.BoardWindow", QtInfoMsg)

std::unique_ptr<QQuickView> BoardWindow::make(const QString &type)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    // The engine is set up before setSource, because that call starts the loading.
    installBoundedNetworkAccess(*view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Preview/%1.qml").arg(type)));
    // Anything short of Ready counts as failure, Loading included, and the view is destroyed on
    // return.
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qCWarning(lcBoardWindow) << error.toString();
        return nullptr;
    }
    return view;
}

} // namespace ph::harness
