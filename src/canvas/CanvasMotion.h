#pragma once

// The timings of the canvas and cue views' motion (the singleton
// CanvasMotion): durations in milliseconds and the two curves, as QML
// animations take them:
//   NumberAnimation { duration: CanvasMotion.tileDuration
//                     easing.type: Easing.BezierSpline
//                     easing.bezierCurve: CanvasMotion.easeOut }
// The durations are scaled by one process-wide factor, so a test or a
// reduced-motion setting makes every transition of these views instant
// (factor 0) without touching the views.

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace ph::canvas {

class CanvasMotionObject : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CanvasMotion)
    QML_SINGLETON

    // A tile's expansion, the zoom, the latest-cue bar, the dismiss fade.
    Q_PROPERTY(int tileDuration READ tileDuration NOTIFY timeScaleChanged)
    // The cue views' way in and out (cueShift points plus a fade).
    Q_PROPERTY(int cueDuration READ cueDuration NOTIFY timeScaleChanged)
    // A switch between tabs or sub-tabs; a chip's detail.
    Q_PROPERTY(int tabDuration READ tabDuration NOTIFY timeScaleChanged)
    // A list row opening or closing (earlier cues, checklist evidence).
    Q_PROPERTY(int rowDuration READ rowDuration NOTIFY timeScaleChanged)
    // The progression's term accordions.
    Q_PROPERTY(int accordionDuration READ accordionDuration NOTIFY timeScaleChanged)
    // A quick tip's panel leaving the widget when its time is up.
    Q_PROPERTY(int tipRemovalDuration READ tipRemovalDuration NOTIFY timeScaleChanged)
    Q_PROPERTY(double cueShift READ cueShift CONSTANT)
    Q_PROPERTY(QVariantList easeOut READ easeOut CONSTANT)
    Q_PROPERTY(QVariantList easeInOut READ easeInOut CONSTANT)
    Q_PROPERTY(double timeScale READ timeScale WRITE setTimeScale NOTIFY timeScaleChanged)

public:
    static constexpr int kTileMs = 180;
    static constexpr int kCueMs = 180;
    static constexpr int kTabMs = 150;
    static constexpr int kRowMs = 150;
    static constexpr int kAccordionMs = 200;
    static constexpr int kTipRemovalMs = 300;
    static constexpr double kCueShift = 4;

    explicit CanvasMotionObject(QObject *parent = nullptr);
    ~CanvasMotionObject() override;

    int tileDuration() const { return scaled(kTileMs); }
    int cueDuration() const { return scaled(kCueMs); }
    int tabDuration() const { return scaled(kTabMs); }
    int rowDuration() const { return scaled(kRowMs); }
    int accordionDuration() const { return scaled(kAccordionMs); }
    int tipRemovalDuration() const { return scaled(kTipRemovalMs); }
    double cueShift() const { return kCueShift; }
    // Cubic Bézier control points with the end point, for Easing.BezierSpline.
    QVariantList easeOut() const { return {0.0, 0.0, 0.58, 1.0, 1.0, 1.0}; }
    QVariantList easeInOut() const { return {0.42, 0.0, 0.58, 1.0, 1.0, 1.0}; }

    double timeScale() const { return sharedTimeScale(); }
    void setTimeScale(double scale) { setSharedTimeScale(scale); }

    // 1 by default; 0 makes every duration 0. Negative and NaN count as 0.
    static double sharedTimeScale();
    static void setSharedTimeScale(double scale);

    // Milliseconds scaled by the shared factor, rounded.
    static int scaled(int ms);

signals:
    void timeScaleChanged();
};

} // namespace ph::canvas
