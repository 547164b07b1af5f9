#pragma once

#include "shell/ScreenRegistry.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <QVariantMap>

namespace ph::shell {

// Creates the screen registered for one place (ScreenRegistry) as its child,
// filling it. The screen gets those of `properties` that its root declares,
// by name, as initial values (so required ones are met) and later as updates;
// the others are left out. Another place, or a new registration for this one,
// replaces the screen; the screen stays while its file stays the same.
//
// ScreenHost (QML) puts a named placeholder beside it for the places without
// a screen, or whose screen did not load.
class ScreenLoader : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::shell::Placements::Placement placement READ placement WRITE setPlacement NOTIFY placementChanged)
    Q_PROPERTY(QString slot READ slot WRITE setSlot NOTIFY slotChanged)
    Q_PROPERTY(QVariantMap properties READ properties WRITE setProperties NOTIFY propertiesChanged)
    // A screen is registered for the place and did not fail to load.
    Q_PROPERTY(bool hasScreen READ hasScreen NOTIFY screenChanged)
    Q_PROPERTY(QString screenId READ screenId NOTIFY screenChanged)
    Q_PROPERTY(QQuickItem *item READ item NOTIFY screenChanged)
public:
    explicit ScreenLoader(QQuickItem *parent = nullptr);
    ~ScreenLoader() override;

    Placement placement() const { return m_placement; }
    void setPlacement(Placement placement);
    QString slot() const { return m_slot; }
    void setSlot(const QString &slot);
    QVariantMap properties() const { return m_properties; }
    void setProperties(const QVariantMap &properties);

    bool hasScreen() const { return !m_url.isEmpty() && !m_failed; }
    QString screenId() const { return hasScreen() ? m_screenId : QString(); }
    QQuickItem *item() const { return m_item; }

signals:
    void placementChanged();
    void slotChanged();
    void propertiesChanged();
    void screenChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Looks the place up again and replaces the screen when its file changed.
    void resolve();
    void create();
    void release();

    Placement m_placement = Placement::Tab;
    QString m_slot;
    QVariantMap m_properties;
    QUrl m_url; // the registered file of the place; empty for none
    QString m_screenId;
    QPointer<QQuickItem> m_item;
    bool m_failed = false; // m_url did not load
};

} // namespace ph::shell
