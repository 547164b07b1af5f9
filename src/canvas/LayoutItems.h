#pragma once

// The canvas's layout container (chips in lines are the design system's
// PHFlowLayout). It places its visible children by their implicit sizes,
// again whenever a child's implicit size, visibility or the container's width
// changes.
//
//   MasonryLayout  cards in equal columns through MasonryPlacementCore; a
//                  child's `cardId` property is its identity ("__unkeyed__"
//                  without one); the column assignment lives as long as the
//                  container.

#include "canvas/MasonryPlacementCore.h"

#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ph::canvas {

// Relays out `owner` (by polish) when a child's implicit size or visibility
// changes, or a child comes or goes; `layingOut` silences it during a layout.
void watchChildren(QQuickItem *owner, QQuickItem::ItemChange change, const QQuickItem::ItemChangeData &data,
                   const bool &layingOut);
QList<QQuickItem *> visibleChildren(const QQuickItem *owner);

class MasonryLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double columnWidth READ columnWidth WRITE setColumnWidth NOTIFY columnWidthChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(QStringList pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY laidOut)

public:
    explicit MasonryLayout(QQuickItem *parent = nullptr);

    double columnWidth() const { return m_columnWidth; }
    void setColumnWidth(double width);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    QStringList pinned() const { return m_pinned; }
    void setPinned(const QStringList &pinned);
    int columnCount() const { return m_columnCount; }

    // The column remembered for a card; -1 when none.
    Q_INVOKABLE int assignedColumn(const QString &cardId) const { return m_assignment.value(cardId, -1); }
    // Forgets the columns of the cards whose id starts with `prefix`.
    Q_INVOKABLE int forget(const QString &prefix);

signals:
    void columnWidthChanged();
    void spacingChanged();
    void pinnedChanged();
    void laidOut();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    bool m_layingOut = false;
    double m_columnWidth = 340;
    double m_spacing = 16;
    QStringList m_pinned;
    int m_columnCount = 1;
    MasonryPlacementCore::Assignment m_assignment;
};

} // namespace ph::canvas
