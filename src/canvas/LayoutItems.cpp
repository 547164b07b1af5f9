#include "canvas/LayoutItems.h"

#include "canvas/FlowArrangement.h"

#include <limits>

namespace ph::canvas {

// ---- ChildWatchingItem -------------------------------------------------------

ChildWatchingItem::ChildWatchingItem(QQuickItem *parent)
    : QQuickItem(parent)
{ }

void ChildWatchingItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = data.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &ChildWatchingItem::relayout);
        connect(child, &QQuickItem::implicitHeightChanged, this, &ChildWatchingItem::relayout);
        connect(child, &QQuickItem::visibleChanged, this, &ChildWatchingItem::relayout);
        relayout();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        relayout();
    }
    QQuickItem::itemChange(change, data);
}

void ChildWatchingItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

QList<QQuickItem *> ChildWatchingItem::placedChildren() const
{
    QList<QQuickItem *> children;
    for (QQuickItem *child : childItems())
        if (child->isVisible())
            children << child;
    return children;
}

void ChildWatchingItem::relayout()
{
    if (!m_layingOut)
        polish();
}

// ---- MasonryLayout -----------------------------------------------------------

MasonryLayout::MasonryLayout(QQuickItem *parent)
    : ChildWatchingItem(parent)
{ }

void MasonryLayout::setColumnWidth(double width)
{
    if (qFuzzyCompare(m_columnWidth, width))
        return;
    m_columnWidth = width;
    emit columnWidthChanged();
    relayout();
}

void MasonryLayout::setSpacing(double spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    relayout();
}

void MasonryLayout::setPinned(const QStringList &pinned)
{
    if (m_pinned == pinned)
        return;
    m_pinned = pinned;
    emit pinnedChanged();
    relayout();
}

int MasonryLayout::forget(const QString &prefix)
{
    return MasonryPlacementCore::forget(m_assignment, prefix);
}

void MasonryLayout::updatePolish()
{
    m_layingOut = true;
    const MasonryPlacementCore core(m_columnWidth, m_spacing);
    const double w = widthValid() ? width() : m_columnWidth;
    const double columnWidth = core.actualColumnWidth(w);
    const QList<QQuickItem *> children = placedChildren();
    QList<MasonryPlacementCore::Item> items;
    items.reserve(children.size());
    for (QQuickItem *child : children) {
        // Measured at the column's width: the child's height follows it.
        child->setWidth(columnWidth);
        const QVariant id = child->property("cardId");
        const QString key = id.isValid() && !id.toString().isEmpty() ? id.toString() : MasonryPlacementCore::unkeyed();
        items << MasonryPlacementCore::Item {key, child->implicitHeight()};
    }
    const QSet<QString> pinned(m_pinned.begin(), m_pinned.end());
    const auto result = core.place(items, pinned, m_assignment, w);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const auto &p = result.placements[i];
        children[i]->setPosition(QPointF(p.x, p.y));
        children[i]->setHeight(p.height);
    }
    setImplicitWidth(w);
    setImplicitHeight(result.height);
    m_columnCount = core.columnCount(w);
    m_layingOut = false;
    emit laidOut();
}

// ---- FlowLayout --------------------------------------------------------------

FlowLayout::FlowLayout(QQuickItem *parent)
    : ChildWatchingItem(parent)
{ }

void FlowLayout::setSpacing(double spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    relayout();
}

void FlowLayout::updatePolish()
{
    m_layingOut = true;
    const QList<QQuickItem *> children = placedChildren();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem *child : children)
        sizes << QSizeF(child->implicitWidth(), child->implicitHeight());
    const double w = widthValid() ? width() : std::numeric_limits<double>::infinity();
    const FlowArrangement arrangement = FlowArrangement::arrange(sizes, w, m_spacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(arrangement.positions[i]);
        children[i]->setSize(sizes[i]);
    }
    setImplicitWidth(arrangement.size.width());
    setImplicitHeight(arrangement.size.height());
    m_layingOut = false;
}

} // namespace ph::canvas
