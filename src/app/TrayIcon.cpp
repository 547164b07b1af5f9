/*
 * Puts the application in the system tray and holds the alerts shown in its window. Menu actions
 * and icon clicks leave as signals, while update results go to UpdateAlert and notices to the
 * desktop or NoticeAlert. followRecorderMenu() ties the icon, hover text and click popup to a
 * recorder model it creates. offerMenuInWindow() turns on the in-window way to the menus and must
 * run before its one-time notice can be due.
 */
#include "app/TrayIcon.h"

#include "core/SoftwareUpdater.h"
#include "platform/SoftwareUpdates.h"
#include "platform/UserDefaults.h"
#include "recorderui/OrvoMenuModel.h"
#include "recorderui/OrvoMenuPopup.h"
#include "recorderui/OrvoTrayArt.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

namespace ph::app {

TrayIcon::TrayIcon(QObject *parent)
    : TrayIcon(SoftwareUpdater::shared(), parent)
{ }

TrayIcon::TrayIcon(SoftwareUpdater &updater, QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu)
    , m_icon(new QSystemTrayIcon(QIcon(QStringLiteral(":/Parleyhound/App/resources/parleyhound.svg")), this))
    , m_updateAlert(new UpdateAlert(this))
    , m_noticeAlert(new NoticeAlert(this))
{
    // The upcoming-meeting brief, when there is one; opens the main window.
    m_nextMeeting = m_menu->addAction(QString());
    m_nextMeeting->setObjectName(QStringLiteral("nextMeetingAction"));
    m_nextMeeting->setVisible(false);
    // Raises the same signal as a double-click on the icon.
    connect(m_nextMeeting, &QAction::triggered, this, &TrayIcon::activated);

    // Disabled while a check runs.
    QAction *check = m_menu->addAction(SoftwareUpdater::checkForUpdatesTitle());
    check->setObjectName(QStringLiteral("checkForUpdatesAction"));
    check->setEnabled(updater.canCheckForUpdates());
    // The action is the connection's context, so the link ends when the menu deletes it and the
    // lambda cannot touch a dead action.
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, check,
            [check, &updater] { check->setEnabled(updater.canCheckForUpdates()); });
    connect(check, &QAction::triggered, &updater, &SoftwareUpdater::checkForUpdates);
    connect(&updater, &SoftwareUpdater::checkFinished, this, &TrayIcon::showUpdateResult);
    m_menu->addSeparator();

    // The live coach's floating windows.
    QAction *widget = m_menu->addAction(tr("Toggle Widget"));
    widget->setObjectName(QStringLiteral("toggleWidgetAction"));
    widget->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+W")));
    connect(widget, &QAction::triggered, this, &TrayIcon::toggleWidgetRequested);
    QAction *canvas = m_menu->addAction(tr("Toggle Live Canvas"));
    canvas->setObjectName(QStringLiteral("toggleLiveCanvasAction"));
    canvas->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    connect(canvas, &QAction::triggered, this, &TrayIcon::toggleLiveCanvasRequested);
    m_menu->addSeparator();

    QAction *quit = m_menu->addAction(tr("Quit Parleyhound"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);

    m_icon->setToolTip(QStringLiteral("Parleyhound"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            const QRect placed = m_icon->geometry(); // empty on StatusNotifierItem hosts
            // Without a known icon position the cursor stands in for it, as the click has just
            // happened there.
            emit clicked(placed.isEmpty() ? QCursor::pos() : placed.center());
        } else if (reason == QSystemTrayIcon::DoubleClick) {
            emit activated();
        }
    });
}

TrayIcon::~TrayIcon()
{
    // The popup was given a plain pointer to the recorder model, so it goes first, while the model
    // still exists. The menu has no parent and is deleted by hand.
    m_recorderMenu.reset();
    delete m_menu;
}

// A check the user asked for shows its result whatever it is; a scheduled
// one only a newer release.
void TrayIcon::showUpdateResult(const platform::UpdateCheckResult &result)
{
    using Kind = platform::UpdateCheckResult::Kind;
    if (!result.userInitiated && result.kind != Kind::Available)
        return;
    m_updateAlert->show(result);
}

UpdateAlert *TrayIcon::updateWindow() const
{
    // Null while the alert is closed, though the object itself lives as long as the tray icon.
    return m_updateAlert->isOpen() ? m_updateAlert : nullptr;
}

void UpdateAlert::show(const platform::UpdateCheckResult &result)
{
    const bool available = result.kind == platform::UpdateCheckResult::Kind::Available;
    m_title = result.headline;
    QStringList paragraphs;
    // Blank parts are left out, so no stray gap appears: a message with release notes of only
    // spaces gives the message alone, while two filled parts are joined by an empty line.
    for (const QString &text : {result.message, available ? result.releaseNotes : QString()}) {
        if (!text.trimmed().isEmpty())
            paragraphs.append(text.trimmed());
    }
    m_message = paragraphs.join(QStringLiteral("\n\n"));
    // The page also selects the buttons. When it is empty, acceptText() gives "OK", rejectText()
    // gives nothing and accept() opens no page; this also holds for an available release that came
    // without a page.
    m_downloadPage = available ? result.downloadPage : QUrl();
    m_open = true;
    emit changed();
    emit shown(result.userInitiated);
}

QString UpdateAlert::acceptText() const
{
    return m_downloadPage.isEmpty() ? tr("OK") : tr("Open Download Page");
}

QString UpdateAlert::rejectText() const
{
    return m_downloadPage.isEmpty() ? QString() : tr("Later");
}

void UpdateAlert::accept()
{
    // Opens the page only; the alert stays open until close() is called.
    if (m_open && !m_downloadPage.isEmpty())
        QDesktopServices::openUrl(m_downloadPage);
}

void UpdateAlert::close()
{
    if (!m_open)
        return;
    m_open = false;
    emit changed();
}

void TrayIcon::offerMenuInWindow(platform::UserDefaults &defaults)
{
    // Only the address is kept, so the defaults must outlive their use here. It is stored before
    // the early return, so a second call still replaces it.
    m_defaults = &defaults;
    if (m_menuInWindow)
        return;
    m_menuInWindow = true;
    emit menuInWindowChanged();
}

bool TrayIcon::windowMenuNoticeDue() const
{
    return m_menuInWindow && m_defaults && !m_defaults->boolValue(QString::fromLatin1(kWindowMenuNoticeKey));
}

void TrayIcon::dismissWindowMenuNotice()
{
    if (!windowMenuNoticeDue())
        return;
    // Saved before the signal, so a listener that asks windowMenuNoticeDue() again gets false.
    m_defaults->set(QString::fromLatin1(kWindowMenuNoticeKey), true);
    emit menuInWindowChanged();
}

void TrayIcon::openRecorderMenu(QPointF globalAt)
{
    // Takes the same path as a click on the icon, so the popup opens only once
    // followRecorderMenu() has connected it.
    emit clicked(globalAt.toPoint());
}

void TrayIcon::openMenu(QPointF globalAt)
{
    m_menu->popup(globalAt.toPoint());
}

QObject *TrayIcon::recorderModelObject() const
{
    return m_recorderModel.get();
}

void TrayIcon::followRecorderMenu()
{
    // A second connection to clicked would toggle the popup twice per click, opening and closing
    // it at once.
    if (m_recorderModel)
        return;
    m_recorderModel = std::make_unique<recorderui::OrvoMenuModel>();
    // The model exists before this signal, so a listener can already fetch it through
    // recorderModelObject().
    emit menuInWindowChanged();
    const auto paint = [this] {
        setIcon(recorderui::OrvoTrayArt::icon({m_recorderModel->showsBadge(), m_recorderModel->showsRecordingDot()}));
        setToolTip(m_recorderModel->toolTip());
    };
    // A recording's clock ticks each second: the hover text follows it.
    connect(m_recorderModel.get(), &recorderui::OrvoMenuModel::changed, this, paint);
    // Paints the current state at once; otherwise the icon would keep its start-up look until the
    // model's first change.
    paint();
    // The window and its QML load at the first click, not at start.
    connect(this, &TrayIcon::clicked, this, [this](QPoint at) {
        if (!m_recorderMenu)
            m_recorderMenu = std::make_unique<recorderui::OrvoMenuPopup>(m_recorderModel.get());
        m_recorderMenu->toggleAt(at);
    });
}

bool TrayIcon::isSystemTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setNextMeeting(const QString &text)
{
    m_nextMeeting->setText(text);
    // Empty text hides the entry rather than leaving a blank line in the menu.
    m_nextMeeting->setVisible(!text.isEmpty());
}

void TrayIcon::setIcon(const QIcon &icon)
{
    m_icon->setIcon(icon);
}

void TrayIcon::setToolTip(const QString &text)
{
    // The model's change signal can come without new text, so an equal one is not sent to the tray
    // again.
    if (m_icon->toolTip() != text)
        m_icon->setToolTip(text);
}

void TrayIcon::show()
{
    m_icon->show();
}

void TrayIcon::notify(const QString &title, const QString &text)
{
    // A hidden icon or a desktop without tray messages would lose the notice, so it goes to the
    // in-window alert instead.
    if (m_icon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(title, text, QSystemTrayIcon::Information);
    else
        m_noticeAlert->tell(title, text);
}

void TrayIcon::tellInWindow(const QString &title, const QString &text)
{
    m_noticeAlert->tell(title, text);
}

void NoticeAlert::tell(const QString &title, const QString &message)
{
    // The first entry is the notice on show and the rest wait behind it. Only going from none to
    // one changes what is shown: with A open, adding B makes the size 2 and emits nothing.
    m_waiting.append({title, message});
    if (m_waiting.size() == 1)
        emit changed();
}

void NoticeAlert::close()
{
    // During the short gap between two notices the first entry is one not yet shown; a second
    // close() would discard it unseen, so it is ignored.
    if (m_waiting.isEmpty() || m_closing)
        return;
    m_waiting.removeFirst();
    if (m_waiting.isEmpty()) {
        emit changed();
        return;
    }
    // The alert closes before it opens again with the next: it is still
    // closing as it tells this.
    m_closing = true;
    emit changed();
    // A zero delay returns to the event loop first, so the closed state can take effect before the
    // next notice opens. With A and B waiting, close() removes A and signals, then this signals
    // again for B. The timer is bound to this object and does not fire after its destruction.
    QTimer::singleShot(0, this, [this] {
        m_closing = false;
        emit changed();
    });
}

} // namespace ph::app

#include "moc_TrayIcon.cpp"
