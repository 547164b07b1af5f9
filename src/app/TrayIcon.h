#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace ph::app {

// The tray icon (a StatusNotifierItem on current desktops) and its menu.
// Features add their own entries to menu(); "Quit Parleyhound" stays last.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    QMenu *menu() const { return m_menu; }
    bool isSystemTrayAvailable() const;
    void show();
    // The next meeting with a company met before, first in the menu; an empty
    // text hides the entry.
    void setNextMeeting(const QString &text);

signals:
    void quitRequested();
    void toggleWidgetRequested();
    void toggleLiveCanvasRequested();
    void activated();

private:
    QMenu *m_menu;
    QAction *m_nextMeeting;
    QSystemTrayIcon *m_icon;
};

} // namespace ph::app
