#include "app/TrayIcon.h"

#include "core/SoftwareUpdater.h"
#include "recorderui/OrvoMenuModel.h"
#include "recorderui/OrvoMenuPopup.h"
#include "recorderui/OrvoTrayArt.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace ph::app {

TrayIcon::TrayIcon(QObject *parent)
    : TrayIcon(SoftwareUpdater::shared(), parent)
{ }

TrayIcon::TrayIcon(SoftwareUpdater &updater, QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu)
    , m_icon(new QSystemTrayIcon(QIcon(QStringLiteral(":/Parleyhound/App/resources/parleyhound.svg")), this))
{
    // The upcoming-meeting brief, when there is one; opens the main window.
    m_nextMeeting = m_menu->addAction(QString());
    m_nextMeeting->setObjectName(QStringLiteral("nextMeetingAction"));
    m_nextMeeting->setVisible(false);
    connect(m_nextMeeting, &QAction::triggered, this, &TrayIcon::activated);

    // Disabled while a check runs.
    QAction *check = m_menu->addAction(SoftwareUpdater::checkForUpdatesTitle());
    check->setObjectName(QStringLiteral("checkForUpdatesAction"));
    check->setEnabled(updater.canCheckForUpdates());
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
            emit clicked(placed.isEmpty() ? QCursor::pos() : placed.center());
        } else if (reason == QSystemTrayIcon::DoubleClick) {
            emit activated();
        }
    });
}

TrayIcon::~TrayIcon()
{
    m_recorderMenu.reset();
    delete m_updateWindow;
    delete m_menu;
}

// A check the user asked for shows its result whatever it is; a scheduled
// one only a newer release. One window at a time: a new result replaces it.
void TrayIcon::showUpdateResult(const platform::UpdateCheckResult &result)
{
    using Kind = platform::UpdateCheckResult::Kind;
    if (!result.userInitiated && result.kind != Kind::Available)
        return;
    delete m_updateWindow;
    auto *window = new QMessageBox(result.kind == Kind::Failed ? QMessageBox::Warning : QMessageBox::Information,
                                   QStringLiteral("Software Update"), result.headline);
    m_updateWindow = window;
    window->setObjectName(QStringLiteral("updateWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setTextFormat(Qt::PlainText);
    // The notes come from outside: escaped, so they show as the text they are.
    const auto paragraph = [](const QString &text) {
        return QStringLiteral("<p>") + text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))
            + QStringLiteral("</p>");
    };
    window->setInformativeText(paragraph(result.message)
                               + (result.releaseNotes.isEmpty() ? QString() : paragraph(result.releaseNotes)));
    if (result.kind == Kind::Available) {
        QPushButton *download = window->addButton(tr("Open Download Page"), QMessageBox::AcceptRole);
        download->setObjectName(QStringLiteral("downloadButton"));
        window->addButton(tr("Later"), QMessageBox::RejectRole);
        const QUrl page = result.downloadPage;
        connect(download, &QPushButton::clicked, this, [page] { QDesktopServices::openUrl(page); });
    } else {
        window->addButton(QMessageBox::Ok);
    }
    window->open();
}

QMessageBox *TrayIcon::updateWindow() const
{
    return m_updateWindow.data();
}

void TrayIcon::followRecorderMenu()
{
    if (m_recorderModel)
        return;
    m_recorderModel = std::make_unique<recorderui::OrvoMenuModel>();
    const auto paint = [this] {
        setIcon(recorderui::OrvoTrayArt::icon({m_recorderModel->showsBadge(), m_recorderModel->showsRecordingDot()}));
        setToolTip(m_recorderModel->toolTip());
    };
    // A recording's clock ticks each second: the hover text follows it.
    connect(m_recorderModel.get(), &recorderui::OrvoMenuModel::changed, this, paint);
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
    m_nextMeeting->setVisible(!text.isEmpty());
}

void TrayIcon::setIcon(const QIcon &icon)
{
    m_icon->setIcon(icon);
}

void TrayIcon::setToolTip(const QString &text)
{
    if (m_icon->toolTip() != text)
        m_icon->setToolTip(text);
}

void TrayIcon::show()
{
    m_icon->show();
}

void TrayIcon::notify(const QString &title, const QString &text)
{
    if (m_icon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(title, text, QSystemTrayIcon::Information);
}

} // namespace ph::app

#include "moc_TrayIcon.cpp"
