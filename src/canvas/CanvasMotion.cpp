/*
 * Scales animation times by one factor shared by all CanvasMotionObject instances, which register
 * themselves so that a change through any of them notifies the bindings of each.
 */
#include "canvas/CanvasMotion.h"

#include <QList>

#include <cmath>

namespace ph::canvas {

namespace {

double g_timeScale = 1.0;

QList<CanvasMotionObject *> &instances()
{
    static QList<CanvasMotionObject *> list;
    return list;
}

} // namespace

CanvasMotionObject::CanvasMotionObject(QObject *parent)
    : QObject(parent)
{
    instances().append(this);
}

CanvasMotionObject::~CanvasMotionObject()
{
    instances().removeOne(this);
}

double CanvasMotionObject::sharedTimeScale()
{
    return g_timeScale;
}

void CanvasMotionObject::setSharedTimeScale(double scale)
{
    const double s = scale > 0 ? scale : 0.0; // NaN fails the test too
    if (s == g_timeScale)
        return;
    g_timeScale = s;
    for (CanvasMotionObject *motion : instances())
        emit motion->timeScaleChanged();
}

int CanvasMotionObject::scaled(int ms)
{
    // At factor 0.5, 180 ms gives 90. The cap keeps the cast within int when the factor is huge or
    // infinite.
    const double v = std::round(ms * g_timeScale);
    return v < 1e9 ? static_cast<int>(v) : 1'000'000'000;
}

} // namespace ph::canvas

#include "moc_CanvasMotion.cpp"
