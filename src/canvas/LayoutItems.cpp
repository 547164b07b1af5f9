/*
 * Places child items in masonry columns during Qt Quick's polish step. Changes to the children,
 * the width or the properties only request a polish; updatePolish then measures the visible
 * children, has MasonryPlacementCore compute the placements and applies them. While it runs,
 * m_layingOut keeps the children's own size signals from requesting another pass.
 */
#include "canvas/LayoutItems.h"

namespace ph::canvas {

// ---- Shared --------------------------------------------------------------------

void watchChildren(QQuickItem *owner, QQuickItem::ItemChange change, const QQuickItem::ItemChangeData &data,
                   const bool &layingOut)
{
    // The flag is captured by reference, so it must live as long as the connections, which end
    // with the owner, their context object.
    const auto relayout = [owner, &layingOut] {
        if (!layingOut)
            owner->polish();
    };
    if (change == QQuickItem::ItemChildAddedChange) {
        QQuickItem *child = data.item;
        QObject::connect(child, &QQuickItem::implicitWidthChanged, owner, relayout);
        QObject::connect(child, &QQuickItem::implicitHeightChanged, owner, relayout);
        QObject::connect(child, &QQuickItem::visibleChanged, owner, relayout);
        owner->polish();
    } else if (change == QQuickItem::ItemChildRemovedChange) {
        // Otherwise an item moved elsewhere would still trigger layouts here, and adding it back
        // would connect it twice.
        QObject::disconnect(data.item, nullptr, owner, nullptr);
        owner->polish();
    }
}

QList<QQuickItem *> visibleChildren(const QQuickItem *owner)
{
    QList<QQuickItem *> children;
    for (QQuickItem *child : owner->childItems())
        if (child->isVisible())
            children << child;
    return children;
}

// ---- MasonryLayout -----------------------------------------------------------

MasonryLayout::MasonryLayout(QQuickItem *parent)
    : QQuickItem(parent)
{ }

void MasonryLayout::itemChange(ItemChange change, const ItemChangeData &data)
{
    watchChildren(this, change, data, m_layingOut);
    QQuickItem::itemChange(change, data);
}

void MasonryLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A change of height alone is ignored, since updatePolish can cause one itself through the
    // implicit height.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void MasonryLayout::setColumnWidth(double width)
{
    if (qFuzzyCompare(m_columnWidth, width))
        return;
    m_columnWidth = width;
    emit columnWidthChanged();
    polish();
}

void MasonryLayout::setSpacing(double spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void MasonryLayout::setPinned(const QStringList &pinned)
{
    if (m_pinned == pinned)
        return;
    m_pinned = pinned;
    emit pinnedChanged();
    polish();
}

// Changes only the remembered assignment and requests no polish, so cards stay put until the next
// layout.
int MasonryLayout::forget(const QString &prefix)
{
    return MasonryPlacementCore::forget(m_assignment, prefix);
}

void MasonryLayout::updatePolish()
{
    m_layingOut = true;
    const MasonryPlacementCore core(m_columnWidth, m_spacing);
    // Without an explicit width, width() would return the implicit width set by the previous
    // layout, and a new column width would not take effect.
    const double w = widthValid() ? width() : m_columnWidth;
    const double columnWidth = core.actualColumnWidth(w);
    const QList<QQuickItem *> children = visibleChildren(this);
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
    // Placements are matched to children by index, so items must be built in the children's order.
    for (qsizetype i = 0; i < children.size(); ++i) {
        const auto &p = result.placements[i];
        children[i]->setPosition(QPointF(p.x, p.y));
        children[i]->setHeight(p.height);
    }
    setImplicitWidth(w);
    setImplicitHeight(result.height);
    m_columnCount = core.columnCount(w);
    // Cleared before laidOut, so child changes made by a handler can request a layout again.
    m_layingOut = false;
    emit laidOut();
}

} // namespace ph::canvas

#include "moc_LayoutItems.cpp"
