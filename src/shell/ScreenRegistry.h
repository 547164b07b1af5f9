#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

class QJSEngine;
class QQmlEngine;

namespace ph::shell {

// Where a screen shows.
namespace Placements {
Q_NAMESPACE
QML_NAMED_ELEMENT(Placement)
enum Placement {
    Route, // the whole main window for one route of the root router ("main", "onboarding", ...)
    Tab, // the dashboard's detail pane for one sidebar tab ("calls", "ask", ...)
    SettingsPage, // the settings tab's page for one sub-page key ("widget", ...; "" the main page)
    Detail, // a screen over the detail pane (a selected brief: "brief")
    Sheet, // a sheet over the main window ("sign-in")
    Panel, // the face of a floating panel ("recorder": the recorder's widget)
};
Q_ENUM_NS(Placement)
} // namespace Placements
using Placement = Placements::Placement;

// One screen a feature offers: its id (for logs and tests), where it shows,
// the slot it fills there (a route, tab or settings-page name) and the QML
// file that draws it.
struct Screen
{
    QString id;
    Placement placement = Placement::Tab;
    QString slot;
    QUrl url;
};

// The screens the features registered at start. A ScreenHost (QML) shows what
// the registry holds for its place and falls back to a named placeholder where
// no feature registered one. A later registration for the same place replaces
// the earlier one, also in the hosts already showing. Main thread only.
class ScreenRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static ScreenRegistry &instance();
    static ScreenRegistry *create(QQmlEngine *, QJSEngine *);

    void add(Screen screen);
    // Removes every screen (tests).
    void clear();

    const QList<Screen> &screens() const { return m_screens; }
    const Screen *find(Placement placement, const QString &slot) const;

    // The QML file of the screen for a place; empty when none is registered.
    Q_INVOKABLE QUrl urlFor(ph::shell::Placements::Placement placement, const QString &slot) const;
    Q_INVOKABLE QString idFor(ph::shell::Placements::Placement placement, const QString &slot) const;

signals:
    void screensChanged();

private:
    explicit ScreenRegistry(QObject *parent = nullptr);

    QList<Screen> m_screens;
};

} // namespace ph::shell
