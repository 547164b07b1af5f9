#include "harness/preview/PreviewLaunch.h"

#include "design/Theme.h"
#include "harness/Env.h"
#include "harness/preview/FixtureRouteHost.h"
#include "harness/preview/LiveCanvasPreview.h"
#include "harness/preview/PreviewBoards.h"
#include "harness/preview/PreviewShot.h"
#include "harness/preview/WorkMemoryFixture.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickView>
#include <QStringList>

#include <memory>
#include <vector>

namespace ph::harness {

Q_LOGGING_CATEGORY(lcPreview, "com.Tarnwick.Mirel.harness.PreviewLaunch", QtInfoMsg)

namespace {

// The preview's windows live as long as the process.
std::vector<std::unique_ptr<QQuickView>> &openBoards()
{
    static std::vector<std::unique_ptr<QQuickView>> windows;
    return windows;
}

} // namespace

void PreviewLaunch::launchIfRequested()
{
    if (!Env::isPreviewEnabled())
        return;
    // First of all, before any window reads a store: a "-workmemory" route
    // moves the stores to a fixture folder.
    WorkMemoryFixture::installIfRequested();
    if (Env::isFixtureRoute()) {
        FixtureRouteHost::show();
        return;
    }
    const QString name = Env::previewName();
    std::unique_ptr<QQuickView> board = PreviewBoards::open(name);
    if (!board) {
        qCWarning(lcPreview, "The preview board \"%s\" is not in this build", qPrintable(name));
        LiveCanvasPreview::open();
        return;
    }
    board->show();
    board->raise();
    board->requestActivate();
    // The live canvas over fixtures opens in front of the board.
    LiveCanvasPreview::open();
    PreviewShot::scheduleIfRequested(board.get());
    openBoards().push_back(std::move(board));
}

int PreviewLaunch::runNamed(const QString &name)
{
    design::registerBundledFonts();
    std::unique_ptr<QQuickView> board = PreviewBoards::open(name);
    if (!PreviewBoards::find(name)) {
        QStringList known;
        for (const PreviewBoard &entry : PreviewBoards::all())
            known.append(entry.name);
        qCCritical(lcPreview, "No preview board named \"%s\" (known: %s)", qPrintable(name),
                   qPrintable(known.join(QStringLiteral(", "))));
        return 2;
    }
    if (!board)
        return 1;
    board->show();
    PreviewShot::scheduleIfRequested(board.get());
    return QGuiApplication::exec();
}

} // namespace ph::harness
