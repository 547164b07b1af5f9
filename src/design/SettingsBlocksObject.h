#pragma once

#include <QColor>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

namespace ph::design {

// The functions of SettingsBlocks.h as the settings components see them.
class SettingsBlocksObject : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsBlocks)
    QML_SINGLETON
    Q_PROPERTY(int bulletListRows READ bulletListRows CONSTANT FINAL)

public:
    explicit SettingsBlocksObject(QObject *parent = nullptr);

    int bulletListRows() const;

    Q_INVOKABLE QUrl companyLogoUrl(const QUrl &faviconBase, const QString &url) const;
    Q_INVOKABLE QUrl competitorIconUrl(const QUrl &faviconBase, const QString &name) const;
    Q_INVOKABLE QColor badgeColor(const QString &name) const;
    Q_INVOKABLE QColor gradientStart(int index) const;
    Q_INVOKABLE QColor gradientEnd(int index) const;
    Q_INVOKABLE int visibleCount(int count, int limit, bool expanded) const;
    Q_INVOKABLE int hiddenCount(int count, int limit, bool expanded) const;
};

// Children in lines, left to right, each at its implicit size; a new line
// starts when the next child would pass the right edge, and a child wider
// than the whole width stands alone on its line. `spacing` separates both
// children and lines. The lines use the layout's width (none set: everything
// stays on one line); the layout's implicit size is that of its lines, and a
// repeater among the children takes no place. Laid out again whenever a child's implicit
// size or visibility, the set of children or the width changes.
class FlowLayoutItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PHFlowLayout)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)

public:
    explicit FlowLayoutItem(QQuickItem *parent = nullptr);
    ~FlowLayoutItem() override;

    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

signals:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void watch(QQuickItem *child);

    bool m_layingOut = false;
    double m_spacing = 8;
};

} // namespace ph::design
