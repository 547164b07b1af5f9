/*
 * Works out which part of a panel's window is drawn and sets that as the window's mask.
 * prepareWindow comes first and picks the Kind, which is then given to the constructor so that
 * window colour and shape agree. From then on signals drive update(), which takes either the
 * bounds of the content's children or the outlines gathered by walking the item tree. The last
 * outlines and region are kept, so an unchanged picture costs no new mask.
 */
#include "design/PanelShape.h"

#include <QColor>
#include <QPainterPath>
#include <QPolygon>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace ph::design {
namespace {

// Below this the item is taken as not drawn.
constexpr qreal kClear = 0.01;

// Asks by class name, which also matches types derived from Rectangle and needs no private Qt
// Quick header.
bool isRectangle(const QQuickItem *item)
{
    return item->inherits("QQuickRectangle");
}

// A rectangle that paints nothing of its own: clear fill and no border.
bool paintsNothing(const QQuickItem *item)
{
    const QColor fill = item->property("color").value<QColor>();
    QObject *border = item->property("border").value<QObject *>();
    const qreal borderWidth = border ? border->property("width").toReal() : 0;
    const QColor borderColour = border ? border->property("color").value<QColor>() : QColor();
    return fill.alpha() == 0 && (borderWidth <= 0 || borderColour.alpha() == 0);
}

// Walks depth first. `opacity` is the product of the ancestors' opacities and `clip` the area they
// leave visible, in window coordinates.
void collect(QQuickItem *item, qreal opacity, const QRect &clip, QList<PanelShape::Outline> &out)
{
    if (!item->isVisible())
        return;
    opacity *= item->opacity();
    // An item's opacity is at most 1, so nothing below can become more visible again and the whole
    // subtree is skipped: 0.1 inside 0.05 gives 0.005, under the limit.
    if (opacity < kClear)
        return;
    // Rounds outwards to whole pixels, so an edge at a fraction of a pixel is not cut off.
    const QRect bounds = item->mapRectToScene(item->boundingRect()).toAlignedRect();
    QRect childClip = clip;
    if (item->clip())
        childClip = clip.intersected(bounds);
    if (item->flags().testFlag(QQuickItem::ItemHasContents) && bounds.isValid()) {
        const QRect drawn = bounds.intersected(clip);
        if (isRectangle(item)) {
            if (!paintsNothing(item) && !drawn.isEmpty()) {
                // The radius is in the item's own units and the bounds are in the window's. An
                // item 100 wide shown 150 wide has scale 1.5, so a radius of 8 becomes 12. The
                // lower limit of 1 avoids dividing by zero.
                const qreal scale = bounds.width() / std::max<qreal>(item->width(), 1);
                const int radius = int(std::lround(item->property("radius").toReal() * scale));
                // A rectangle cut by a clip has straight edges where it was cut, so it gets square
                // corners.
                out.append({drawn, drawn == bounds ? radius : 0});
                // What an opaque surface holds inside its own bounds adds nothing.
                const QColor fill = item->property("color").value<QColor>();
                // The walk may stop here only if no child reaches outside; an overhanging child of
                // an item that does not clip needs an outline of its own.
                const QRectF held = item->childrenRect();
                if (fill.alpha() == 255 && opacity >= 1 - kClear
                    && (item->clip() || item->boundingRect().contains(held) || held.isEmpty()))
                    return;
            }
        } else if (!drawn.isEmpty()) {
            out.append({drawn, 0});
        }
    }
    // Reached also for items that draw nothing themselves, since a plain container can hold drawn
    // children.
    for (QQuickItem *child : item->childItems())
        collect(child, opacity, childClip, out);
}

} // namespace

PanelShape::PanelShape(QQuickWindow *window, QQuickItem *content, Kind kind)
    : QObject(window)
    , m_window(window)
    , m_content(content)
    , m_kind(kind)
{
    // With a threaded render loop frameSwapped is emitted on the render thread. The queued
    // connection brings update() back to this object's thread, where the items may be read.
    if (kind == Kind::Bounds) {
        connect(content, &QQuickItem::childrenRectChanged, this, &PanelShape::update);
    } else {
        // Outlines move with animations and layout: read after each frame.
        connect(window, &QQuickWindow::frameSwapped, this, &PanelShape::update, Qt::QueuedConnection);
        connect(content, &QQuickItem::childrenRectChanged, this, &PanelShape::update);
    }
    // Sets a first shape at once instead of waiting for a signal.
    update();
}

PanelShape::Kind PanelShape::prepareWindow(QQuickWindow *window, bool compositing, const QColor &background)
{
    // A clear colour with any transparency asks for an alpha buffer, so a
    // 32-bit visual; an opaque one for none.
    QColor opaque = background;
    // The alpha of `background` is dropped, as a translucent colour would ask for the alpha buffer
    // this case must do without.
    opaque.setAlpha(255);
    window->setColor(compositing ? QColor(Qt::transparent) : opaque);
    return compositing ? Kind::Bounds : Kind::Drawn;
}

QList<PanelShape::Outline> PanelShape::outlinesOf(QQuickItem *item)
{
    QList<Outline> out;
    if (!item || !item->window())
        return out;
    // Starting from the window's own rectangle keeps outlines from reaching past its edges.
    const QRect window(QPoint(), item->window()->size());
    collect(item, 1.0, window, out);
    return out;
}

QRegion PanelShape::roundedRegion(const QRect &rect, int radius)
{
    // Limits the arcs to half the shorter side: 100 by 20 with radius 16 gives 10.
    radius = std::min({radius, rect.width() / 2, rect.height() / 2});
    if (radius <= 0)
        return QRegion(rect);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon()).intersected(rect);
}

void PanelShape::update()
{
    // Either pointer turns null when its object is destroyed, which can happen before a queued
    // call arrives.
    if (!m_window || !m_content)
        return;
    QRegion region;
    if (m_kind == Kind::Bounds) {
        // childrenRect is in the coordinates of the content item and is not mapped, so this relies
        // on that item sitting at the window's origin.
        const QRect drawn = m_content->childrenRect().toAlignedRect().intersected(QRect(QPoint(), m_window->size()));
        region = drawn.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(drawn);
    } else {
        QList<Outline> outlines = outlinesOf(m_content);
        // The stored list starts empty, so without m_first a panel that draws nothing at first
        // would match it and never get its mask.
        if (!m_first && outlines == m_outlines)
            return;
        m_outlines = std::move(outlines);
        for (const Outline &outline : std::as_const(m_outlines))
            region += roundedRegion(outline.rect, outline.radius);
        // An empty shape would be no shape at all (the whole window).
        if (region.isEmpty())
            region = QRegion(0, 0, 1, 1);
    }
    m_first = false;
    // Different outlines can cover the same region, for instance when an item moves within a
    // larger one. On the first run m_region is empty and `region` never is, so the mask is always
    // set then.
    if (region == m_region)
        return;
    m_region = region;
    m_window->setMask(region);
}

} // namespace ph::design

#include "moc_PanelShape.cpp"
