#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

#include <memory>
#include <utility>

class QIcon;
class QAction;
class QMenu;
class QSystemTrayIcon;

namespace ph {
class SoftwareUpdater;
}
namespace ph::platform {
struct UpdateCheckResult;
class UserDefaults;
} // namespace ph::platform

namespace ph::recorderui {
class OrvoMenuModel;
class OrvoMenuPopup;
} // namespace ph::recorderui

namespace ph::app {

// The result of an update check as the main window's alert shows it: the
// headline as its title, the message and any release notes (text from
// outside, shown as plain text) as its message, and "Open Download Page" /
// "Later" for a newer release, else "OK". A newer result replaces the one
// shown.
class UpdateAlert : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tray icon shows the update results.")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ text NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString acceptText READ acceptText NOTIFY changed)
    Q_PROPERTY(QString rejectText READ rejectText NOTIFY changed)
public:
    using QObject::QObject;

    void show(const platform::UpdateCheckResult &result);
    bool isOpen() const { return m_open; }
    QString text() const { return m_title; }
    QString message() const { return m_message; }
    QString acceptText() const;
    QString rejectText() const;
    QUrl downloadPage() const { return m_downloadPage; }

    // The accept button: opens the download page when there is one.
    Q_INVOKABLE void accept();
    // The alert closed, however.
    Q_INVOKABLE void close();

signals:
    void changed();
    // A result is to be seen; `asked` when the user started the check (its
    // window then comes forward; a scheduled check's result waits for the user).
    void shown(bool asked);

private:
    bool m_open = false;
    QString m_title;
    QString m_message;
    QUrl m_downloadPage;
};

// What the application has to tell that the desktop cannot show as a
// notification (no tray, or a tray that shows no messages), and what must be
// read whatever the desktop: shown one at a time by the main window's alert,
// in the order told, each until it is closed.
class NoticeAlert : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tray icon tells the notices.")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
public:
    using QObject::QObject;

    void tell(const QString &title, const QString &message);
    bool isOpen() const { return !m_waiting.isEmpty() && !m_closing; }
    QString title() const { return isOpen() ? m_waiting.first().first : QString(); }
    QString message() const { return isOpen() ? m_waiting.first().second : QString(); }
    // The one shown was closed: the next, if any, follows.
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    QList<std::pair<QString, QString>> m_waiting;
    bool m_closing = false;
};

// The tray icon (a StatusNotifierItem on current desktops) and its menu.
// Features add their own entries to menu(); "Quit Parleyhound" stays last.
// Where no tray answers, the main window offers the same two menus (the
// recorder's and this one) from its corner, and says so once.
class TrayIcon : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(ph::app::UpdateAlert *updateAlert READ updateAlert CONSTANT)
    Q_PROPERTY(ph::app::NoticeAlert *noticeAlert READ noticeAlert CONSTANT)
    // The menus are offered in the main window (no tray on this desktop).
    Q_PROPERTY(bool menuInWindow READ menuInWindow NOTIFY menuInWindowChanged)
    // The one-time note that the menus moved into the window is still due.
    Q_PROPERTY(bool windowMenuNoticeDue READ windowMenuNoticeDue NOTIFY menuInWindowChanged)
    // The recorder's menu model (its hover text and recording dot), once
    // followed.
    Q_PROPERTY(QObject *recorderModel READ recorderModelObject NOTIFY menuInWindowChanged)
public:
    // UserDefaults key: the note about the menus in the window was read.
    static constexpr char kWindowMenuNoticeKey[] = "windowMenuNoticeShown";

    // The menu's "Check for Updates…" drives SoftwareUpdater::shared(), or
    // `updater` (tests). The alert that shows each check's result belongs to
    // the icon too, since it is there for the whole run.
    explicit TrayIcon(QObject *parent = nullptr);
    explicit TrayIcon(SoftwareUpdater &updater, QObject *parent = nullptr);
    ~TrayIcon() override;

    QMenu *menu() const { return m_menu; }
    bool isSystemTrayAvailable() const;
    void show();
    // No tray answers: the menus are offered in the main window instead.
    // `defaults` keeps whether the one-time note was read.
    void offerMenuInWindow(platform::UserDefaults &defaults);
    bool menuInWindow() const { return m_menuInWindow; }
    bool windowMenuNoticeDue() const;
    Q_INVOKABLE void dismissWindowMenuNotice();
    // The window's buttons: the recorder's menu below `globalAt` (as a click
    // on the icon drops it), and this menu there.
    Q_INVOKABLE void openRecorderMenu(QPointF globalAt);
    Q_INVOKABLE void openMenu(QPointF globalAt);
    // The next meeting with a company met before, first in the menu; an empty
    // text hides the entry.
    void setNextMeeting(const QString &text);
    // The picture and the hover text (the tray shows no text beside the icon).
    void setIcon(const QIcon &icon);
    void setToolTip(const QString &text);
    // A desktop notification from the icon; where the desktop shows none,
    // the main window's alert.
    void notify(const QString &title, const QString &text);
    // Told in the main window's alert whatever the desktop: what the user
    // must read before going on.
    void tellInWindow(const QString &title, const QString &text);
    // From now on a click drops the recorder's menu, and the icon and its
    // hover text follow the recording, the upcoming meetings and the session.
    void followRecorderMenu();
    // The desktop's icon (the menu-bar probe reads its place).
    QSystemTrayIcon *systemTrayIcon() const { return m_icon; }
    // The menu's window, once a click built it.
    recorderui::OrvoMenuPopup *recorderMenu() const { return m_recorderMenu.get(); }
    UpdateAlert *updateAlert() const { return m_updateAlert; }
    NoticeAlert *noticeAlert() const { return m_noticeAlert; }
    // The last update check's result while its alert is open.
    UpdateAlert *updateWindow() const;

signals:
    void quitRequested();
    void toggleWidgetRequested();
    void toggleLiveCanvasRequested();
    void activated();
    // A click on the icon, at the pointer: the tray menu drops there.
    void clicked(QPoint at);
    void menuInWindowChanged();

private:
    void showUpdateResult(const platform::UpdateCheckResult &result);
    QObject *recorderModelObject() const;

    QMenu *m_menu;
    QAction *m_nextMeeting;
    QSystemTrayIcon *m_icon;
    UpdateAlert *m_updateAlert;
    NoticeAlert *m_noticeAlert;
    std::unique_ptr<recorderui::OrvoMenuModel> m_recorderModel;
    std::unique_ptr<recorderui::OrvoMenuPopup> m_recorderMenu;
    bool m_menuInWindow = false;
    platform::UserDefaults *m_defaults = nullptr;
};

} // namespace ph::app
