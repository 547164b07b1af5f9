/*
 * Keeps one child item in step with the registry entry for a placement and slot. A change of
 * either, the registry's signal and the end of component setup lead to resolve(), which compares
 * the registered URL with the current one and, when they differ, drops the old child before
 * building the new one. A failed build leaves no item and sets m_failed, so the URL is not tried
 * again until resolve() sees a different one.
 */
#include "shell/ScreenLoader.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>

namespace ph::shell {
namespace {

Q_LOGGING_CATEGORY(lcScreens, "com.Tarnwick.Mirel.shell.ScreenLoader", QtInfoMsg)

// The values of `properties` that `object` declares.
QVariantMap declared(const QObject *object, const QVariantMap &properties)
{
    QVariantMap out;
    const QMetaObject *meta = object->metaObject();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        // Inherited properties count too: a key "visible" passes for any QQuickItem root, while an
        // unknown key is dropped here and never reaches the screen.
        if (meta->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            out.insert(it.key(), it.value());
    }
    return out;
}

} // namespace

ScreenLoader::ScreenLoader(QQuickItem *parent)
    : QQuickItem(parent)
{
    connect(&ScreenRegistry::instance(), &ScreenRegistry::screensChanged, this, &ScreenLoader::resolve);
}

ScreenLoader::~ScreenLoader() = default;

void ScreenLoader::setPlacement(Placement placement)
{
    if (m_placement == placement)
        return;
    m_placement = placement;
    emit placementChanged();
    resolve();
}

void ScreenLoader::setSlot(const QString &slot)
{
    if (m_slot == slot)
        return;
    m_slot = slot;
    emit slotChanged();
    resolve();
}

void ScreenLoader::setProperties(const QVariantMap &properties)
{
    if (m_properties == properties)
        return;
    m_properties = properties;
    emit propertiesChanged();
    if (!m_item)
        return;
    // Only keys in the new map are written; a property whose key has left the map keeps its last
    // value.
    const QVariantMap values = declared(m_item, m_properties);
    for (auto it = values.begin(); it != values.end(); ++it)
        QQmlProperty::write(m_item, it.key(), it.value());
}

void ScreenLoader::componentComplete()
{
    QQuickItem::componentComplete();
    resolve();
    // A URL found before completion is unchanged now, so resolve() returned early and the screen
    // is still to be made. If resolve() has just tried a new URL, m_item or m_failed is set and
    // this is skipped.
    if (!m_url.isEmpty() && !m_item && !m_failed) {
        create();
        emit screenChanged();
    }
}

void ScreenLoader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_item)
        m_item->setSize(newGeometry.size());
}

void ScreenLoader::resolve()
{
    const Screen *screen = ScreenRegistry::instance().find(m_placement, m_slot);
    const QUrl url = screen ? screen->url : QUrl();
    const QString id = screen ? screen->id : QString();
    // The same file under a new id keeps the live item and its state; only the id is announced.
    if (url == m_url) {
        if (id != m_screenId) {
            m_screenId = id;
            emit screenChanged();
        }
        return;
    }
    release();
    m_url = url;
    m_screenId = id;
    m_failed = false;
    // Before completion the properties may still be on their way: the screen
    // is created once they are all set.
    if (!m_url.isEmpty() && isComponentComplete())
        create();
    emit screenChanged();
}

void ScreenLoader::create()
{
    QQmlContext *context = qmlContext(this);
    QQmlEngine *engine = context ? context->engine() : nullptr;
    if (!engine) {
        qCWarning(lcScreens, "No QML engine to create screen %s with", qPrintable(m_screenId));
        m_failed = true;
        return;
    }
    // Nothing waits for a later status change, so a component that is not ready at once counts as
    // failed.
    QQmlComponent component(engine, m_url, QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        qCWarning(lcScreens, "Screen %s did not load: %s", qPrintable(m_screenId), qPrintable(component.errorString()));
        m_failed = true;
        return;
    }
    QObject *object = component.beginCreate(context);
    if (!object) {
        qCWarning(lcScreens, "Screen %s could not be created: %s", qPrintable(m_screenId),
                  qPrintable(component.errorString()));
        m_failed = true;
        return;
    }
    // Initial values, parents and size go in between beginCreate() and completeCreate(), so the
    // screen's bindings and completion handlers already see them.
    component.setInitialProperties(object, declared(object, m_properties));
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item) {
        item->setParent(this);
        item->setParentItem(this);
        item->setSize(size());
    }
    component.completeCreate();
    // A required property left unset shows up as an error only after completeCreate().
    if (!item || component.isError()) {
        qCWarning(lcScreens, "Screen %s is no item or misses a property: %s", qPrintable(m_screenId),
                  qPrintable(component.errorString()));
        delete object;
        m_failed = true;
        return;
    }
    m_item = item;
}

void ScreenLoader::release()
{
    if (!m_item)
        return;
    // The screen may be the sender of what asked for the change (a button of
    // it): it goes once the event loop comes back.
    QQuickItem *item = m_item;
    // Cleared first, so that create() can store the successor while the old item still awaits
    // deletion. The loader stays its QObject parent and deletes it if the loader goes first.
    m_item = nullptr;
    item->setVisible(false);
    item->setParentItem(nullptr);
    item->deleteLater();
}

} // namespace ph::shell

#include "moc_ScreenLoader.cpp"
