#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QIcon;
class QAction;
class QMenu;
class QMessageBox;
class QSystemTrayIcon;

namespace ph {
class SoftwareUpdater;
}
namespace ph::platform {
struct UpdateCheckResult;
}

namespace ph::recorderui {
class OrvoMenuModel;
class OrvoMenuPopup;
} // namespace ph::recorderui

namespace ph::app {

// The tray icon (a StatusNotifierItem on current desktops) and its menu.
// Features add their own entries to menu(); "Quit Parleyhound" stays last.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    // The menu's "Check for Updates…" drives SoftwareUpdater::shared(), or
    // `updater` (tests). The update window that shows each check's result
    // belongs to the icon too, since it is there for the whole run.
    explicit TrayIcon(QObject *parent = nullptr);
    explicit TrayIcon(SoftwareUpdater &updater, QObject *parent = nullptr);
    ~TrayIcon() override;

    QMenu *menu() const { return m_menu; }
    bool isSystemTrayAvailable() const;
    void show();
    // The next meeting with a company met before, first in the menu; an empty
    // text hides the entry.
    void setNextMeeting(const QString &text);
    // The picture and the hover text (the tray shows no text beside the icon).
    void setIcon(const QIcon &icon);
    void setToolTip(const QString &text);
    // A desktop notification from the icon (where the desktop shows them).
    void notify(const QString &title, const QString &text);
    // From now on a click drops the recorder's menu, and the icon and its
    // hover text follow the recording, the upcoming meetings and the session.
    void followRecorderMenu();
    // The desktop's icon (the menu-bar probe reads its place).
    QSystemTrayIcon *systemTrayIcon() const { return m_icon; }
    // The menu's window, once a click built it.
    recorderui::OrvoMenuPopup *recorderMenu() const { return m_recorderMenu.get(); }
    // The window of the last update check's result while it is open.
    QMessageBox *updateWindow() const;

signals:
    void quitRequested();
    void toggleWidgetRequested();
    void toggleLiveCanvasRequested();
    void activated();
    // A click on the icon, at the pointer: the tray menu drops there.
    void clicked(QPoint at);

private:
    void showUpdateResult(const platform::UpdateCheckResult &result);

    QMenu *m_menu;
    QAction *m_nextMeeting;
    QSystemTrayIcon *m_icon;
    std::unique_ptr<recorderui::OrvoMenuModel> m_recorderModel;
    std::unique_ptr<recorderui::OrvoMenuPopup> m_recorderMenu;
    QPointer<QMessageBox> m_updateWindow;
};

} // namespace ph::app
