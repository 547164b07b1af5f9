#include "design/SettingsBlocksObject.h"

#include <limits>

#include "design/FlowArrangement.h"
#include "design/SettingsBlocks.h"

namespace ph::design {

SettingsBlocksObject::SettingsBlocksObject(QObject *parent)
    : QObject(parent)
{ }

int SettingsBlocksObject::bulletListRows() const
{
    return blocks::kBulletListRows;
}

QUrl SettingsBlocksObject::companyLogoUrl(const QUrl &faviconBase, const QString &url) const
{
    return blocks::companyLogoUrl(faviconBase, url);
}

QUrl SettingsBlocksObject::competitorIconUrl(const QUrl &faviconBase, const QString &name) const
{
    return blocks::competitorIconUrl(faviconBase, name);
}

QColor SettingsBlocksObject::badgeColor(const QString &name) const
{
    return blocks::badgeColor(blocks::badgeIndex(name));
}

QColor SettingsBlocksObject::gradientStart(int index) const
{
    return blocks::gradient(index)[0];
}

QColor SettingsBlocksObject::gradientEnd(int index) const
{
    return blocks::gradient(index)[1];
}

int SettingsBlocksObject::visibleCount(int count, int limit, bool expanded) const
{
    return blocks::visibleCount(count, limit, expanded);
}

int SettingsBlocksObject::hiddenCount(int count, int limit, bool expanded) const
{
    return blocks::hiddenCount(count, limit, expanded);
}

// ---- FlowLayoutItem -----------------------------------------------------------

FlowLayoutItem::FlowLayoutItem(QQuickItem *parent)
    : QQuickItem(parent)
{ }

// The children outlive this part of the item (QQuickItem's destructor lets
// them go, and they signal as they do): they must no longer reach it.
FlowLayoutItem::~FlowLayoutItem()
{
    for (QQuickItem *child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

void FlowLayoutItem::setSpacing(double spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void FlowLayoutItem::watch(QQuickItem *child)
{
    const auto relayout = [this] {
        if (!m_layingOut)
            polish();
    };
    connect(child, &QQuickItem::implicitWidthChanged, this, relayout);
    connect(child, &QQuickItem::implicitHeightChanged, this, relayout);
    connect(child, &QQuickItem::visibleChanged, this, relayout);
}

void FlowLayoutItem::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowLayoutItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayoutItem::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

void FlowLayoutItem::updatePolish()
{
    m_layingOut = true;
    QList<QQuickItem *> children;
    QList<QSizeF> sizes;
    for (QQuickItem *child : childItems()) {
        // A repeater stands among the children it makes but takes no place.
        if (!child->isVisible() || child->inherits("QQuickRepeater"))
            continue;
        children << child;
        sizes << QSizeF(child->implicitWidth(), child->implicitHeight());
    }
    const double lineWidth = widthValid() ? width() : std::numeric_limits<double>::infinity();
    const FlowArrangement arrangement = FlowArrangement::arrange(sizes, lineWidth, m_spacing);
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i]->setPosition(arrangement.positions[i]);
        children[i]->setSize(sizes[i]);
    }
    setImplicitWidth(arrangement.size.width());
    setImplicitHeight(arrangement.size.height());
    m_layingOut = false;
}

} // namespace ph::design

#include "moc_SettingsBlocksObject.cpp"
