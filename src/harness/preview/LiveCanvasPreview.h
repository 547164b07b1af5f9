#pragma once

// The live canvas window of a board preview: the real canvas over the
// fixture store ("Live Canvas (fixtures)"), or over the load fixture when
// "PH_SURFACE_PREVIEW_FIXTURE" is "perf40" ("Live Canvas (perf40 fixture)"),
// every listed card open when "PH_SURFACE_PREVIEW_EXPANDED" is "1". It opens
// beside the board, in front of it, and is never pictured.

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

class QQuickView;

namespace ph::livecall {
class CanvasStore;
}

namespace ph::harness {

class LiveCanvasPreview
{
public:
    LiveCanvasPreview() = delete;

    static constexpr QPoint kOrigin {120, 60};
    static constexpr QSize kSize {1180, 900};
    static constexpr double kContentWidth = 1120;

    // The switches' store: the load fixture for "perf40", else the fixture
    // store; expanded as the switch asks.
    static std::unique_ptr<livecall::CanvasStore> makeStore();
    static QString title();
    // The window over `store` (which must outlive it), built and not shown;
    // none when the canvas view does not load.
    static std::unique_ptr<QQuickView> makeWindow(livecall::CanvasStore *store, const QString &title);
    // The launch step: builds the store and shows its window for the rest
    // of the process.
    static void open();
};

} // namespace ph::harness
