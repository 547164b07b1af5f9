#include "app/TrayIcon.h"

#include "core/SoftwareUpdater.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace ph::app {

TrayIcon::TrayIcon(QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu)
    , m_icon(new QSystemTrayIcon(QIcon(QStringLiteral(":/Parleyhound/App/resources/parleyhound.svg")), this))
{
    // The upcoming-meeting brief, when there is one; opens the main window.
    m_nextMeeting = m_menu->addAction(QString());
    m_nextMeeting->setObjectName(QStringLiteral("nextMeetingAction"));
    m_nextMeeting->setVisible(false);
    connect(m_nextMeeting, &QAction::triggered, this, &TrayIcon::activated);

    // Disabled while no update check can start (always, when the package
    // manager updates the application).
    SoftwareUpdater &updater = SoftwareUpdater::shared();
    QAction *check = m_menu->addAction(SoftwareUpdater::checkForUpdatesTitle());
    check->setObjectName(QStringLiteral("checkForUpdatesAction"));
    check->setEnabled(updater.canCheckForUpdates());
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, check,
            [check, &updater] { check->setEnabled(updater.canCheckForUpdates()); });
    connect(check, &QAction::triggered, &updater, &SoftwareUpdater::checkForUpdates);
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
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit activated();
    });
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

bool TrayIcon::isSystemTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setNextMeeting(const QString &text)
{
    m_nextMeeting->setText(text);
    m_nextMeeting->setVisible(!text.isEmpty());
}

void TrayIcon::show()
{
    m_icon->show();
}

} // namespace ph::app
