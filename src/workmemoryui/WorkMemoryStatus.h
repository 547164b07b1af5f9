#pragma once

// What work memory is doing now, as the settings pane and the tray menu show
// it: the switch (the setting "workMemoryEnabled", which attaches or
// detaches the application's coordinator), the capture state with its status
// line, the counts since launch, the pause and the way to the desktop's
// accessibility permission. Follows the coordinator installed with
// WorkMemoryCoordinator::setShared; without one, capture reads off and the
// actions do nothing but write the setting. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ph::platform {
class UserDefaults;
}
namespace ph::workmemory {
class WorkMemoryCoordinator;
}

namespace ph::workmemoryui {

class WorkMemoryStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool captureEnabled READ captureEnabled WRITE setCaptureEnabled NOTIFY captureEnabledChanged)
    Q_PROPERTY(bool isOff READ isOff NOTIFY stateChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY stateChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY stateChanged)
    Q_PROPERTY(bool needsPermission READ needsPermission NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(int capturedThisSession READ capturedThisSession NOTIFY countsChanged)
    Q_PROPERTY(int refusedThisSession READ refusedThisSession NOTIFY countsChanged)
    // A request for the permission under way.
    Q_PROPERTY(bool isGranting READ isGranting NOTIFY grantChanged)
    // What to do after the last request for the permission failed; empty otherwise.
    Q_PROPERTY(QString grantError READ grantError NOTIFY grantChanged)
public:
    static inline const QString kEnabledKey = QStringLiteral("workMemoryEnabled");

    // Asks the desktop to let this process read other windows (on this
    // desktop: to turn its accessibility on); `done` gets whether it could,
    // on the main thread.
    using GrantAccessibility = std::function<void(std::function<void(bool granted)> done)>;

    // What "Grant Accessibility permission" and "Open settings" call, after
    // the user's click; the application installs the desktop's request.
    // Without one, or when it fails, they say what the user can do instead.
    static void setAccessibilityRequest(GrantAccessibility request);
    // The settings the switch writes; the standard settings unless set.
    static void setDefaults(platform::UserDefaults *defaults);

    explicit WorkMemoryStatus(QObject *parent = nullptr);

    bool captureEnabled() const;
    // Writes the setting, then attaches (on) or detaches (off) the
    // coordinator. Turning it off deletes nothing.
    void setCaptureEnabled(bool on);
    bool isOff() const;
    bool isRunning() const;
    bool isPaused() const;
    bool needsPermission() const;
    QString statusText() const;
    int capturedThisSession() const; // a session's counts stay well within int
    int refusedThisSession() const;
    bool isGranting() const { return m_granting; }
    QString grantError() const { return m_grantError; }

    // 0 five minutes, 1 one hour, 2 until the application quits.
    Q_INVOKABLE void pause(int duration);
    Q_INVOKABLE void resume();
    Q_INVOKABLE void grantAccessibility();
    // Reads the state again (a timed pause's minutes left).
    Q_INVOKABLE void refresh();

signals:
    void captureEnabledChanged();
    void stateChanged();
    void countsChanged();
    void grantChanged();

private:
    QPointer<workmemory::WorkMemoryCoordinator> m_coordinator;
    bool m_granting = false;
    QString m_grantError;
};

} // namespace ph::workmemoryui
