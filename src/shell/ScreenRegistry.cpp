/*
 * Holds a flat list with at most one screen for each pair of placement and slot, searched from the
 * front. Each add or clear emits screensChanged, on which the loaders look their place up again.
 */
#include "shell/ScreenRegistry.h"

#include <QQmlEngine>

namespace ph::shell {

ScreenRegistry::ScreenRegistry(QObject *parent)
    : QObject(parent)
{ }

ScreenRegistry &ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

ScreenRegistry *ScreenRegistry::create(QQmlEngine *, QJSEngine *)
{
    // The instance is a function-local static, so the QML engine must not take ownership and
    // delete it.
    ScreenRegistry *registry = &instance();
    QQmlEngine::setObjectOwnership(registry, QQmlEngine::CppOwnership);
    return registry;
}

void ScreenRegistry::add(Screen screen)
{
    for (Screen &existing : m_screens) {
        if (existing.placement == screen.placement && existing.slot == screen.slot) {
            // Overwrites the entry where it stands, so the list neither grows nor changes order.
            existing = std::move(screen);
            emit screensChanged();
            return;
        }
    }
    m_screens.append(std::move(screen));
    emit screensChanged();
}

void ScreenRegistry::clear()
{
    m_screens.clear();
    emit screensChanged();
}

// The pointer leads into the list: use it at once and don't keep it past the next add() or
// clear().
const Screen *ScreenRegistry::find(Placement placement, const QString &slot) const
{
    for (const Screen &screen : m_screens) {
        if (screen.placement == placement && screen.slot == slot)
            return &screen;
    }
    return nullptr;
}

QUrl ScreenRegistry::urlFor(Placement placement, const QString &slot) const
{
    const Screen *screen = find(placement, slot);
    return screen ? screen->url : QUrl();
}

QString ScreenRegistry::idFor(Placement placement, const QString &slot) const
{
    const Screen *screen = find(placement, slot);
    return screen ? screen->id : QString();
}

} // namespace ph::shell

#include "moc_ScreenRegistry.cpp"
