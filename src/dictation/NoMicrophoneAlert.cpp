/*
 * Finds and starts a sound settings program, and runs the window that offers it. show() builds the
 * window on first use; close() only hides it, so the loaded QML and its connections serve the next
 * show(). openSoundSettings() takes its choice from soundSettings(), starts it through the launch
 * dependency, then either closes the window or writes a message into the QML root's "status"
 * property.
 */
#include "dictation/NoMicrophoneAlert.h"

#include "core/BoundedNetwork.h"
#include "core/Log.h"

#include <QFileInfo>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>

namespace ph::dictation {

namespace {

struct DesktopSettings
{
    const char *desktop; // one name of $XDG_CURRENT_DESKTOP
    NoMicrophoneAlert::Command command;
};

QList<DesktopSettings> desktopSettings()
{
    using Command = NoMicrophoneAlert::Command;
    return {
        {"GNOME", Command {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}}},
        {"KDE", Command {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}}},
        {"X-Cinnamon", Command {QStringLiteral("cinnamon-settings"), {QStringLiteral("sound")}}},
        {"MATE", Command {QStringLiteral("mate-volume-control"), {}}},
        {"LXQt", Command {QStringLiteral("pavucontrol-qt"), {}}},
        {"XFCE", Command {QStringLiteral("pavucontrol"), {}}},
    };
}

} // namespace

NoMicrophoneAlert::NoMicrophoneAlert(QObject *parent)
    : NoMicrophoneAlert(Dependencies(), parent)
{ }

NoMicrophoneAlert::NoMicrophoneAlert(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // A detached process outlives this application; the result says only whether it started.
    if (!m_deps.launch)
        m_deps.launch = [](const Command &command) {
            return QProcess::startDetached(command.program, command.arguments);
        };
}

NoMicrophoneAlert::~NoMicrophoneAlert() = default;

std::optional<NoMicrophoneAlert::Command> NoMicrophoneAlert::soundSettings(const QString &desktop)
{
    QList<Command> candidates;
    // "ubuntu:GNOME" gives "ubuntu", which matches no row, and "GNOME", which does. An empty value
    // gives no names and leaves only the fallbacks below.
    const QStringList names = desktop.split(u':', Qt::SkipEmptyParts);
    // The table's order wins over the variable's: "KDE:GNOME" still tries GNOME's program first.
    for (const DesktopSettings &entry : desktopSettings())
        if (names.contains(QLatin1String(entry.desktop), Qt::CaseInsensitive))
            candidates << entry.command;
    // On GNOME this repeats a candidate, which is looked up again only when the first lookup found
    // nothing.
    candidates << Command {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}}
               << Command {QStringLiteral("pavucontrol"), {}};
    for (const Command &command : std::as_const(candidates))
        if (const QString path = QStandardPaths::findExecutable(command.program); !path.isEmpty())
            return Command {path, command.arguments};
    return std::nullopt;
}

bool NoMicrophoneAlert::openSoundSettings()
{
    // A desktop that is set but empty counts as given, and the environment's value is not used.
    const QString desktop = m_deps.desktop.value_or(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    const std::optional<Command> command = soundSettings(desktop);
    // Finding no program and failing to start one end the same way below; no further candidate is
    // tried after a failed start.
    if (command && m_deps.launch(*command)) {
        Log::audio().info(QStringLiteral("Sound settings opened: ") + QFileInfo(command->program).fileName());
        close();
        return true;
    }
    Log::audio().error(QStringLiteral("No sound settings could be opened on this desktop"));
    if (m_view && m_view->rootObject())
        m_view->rootObject()->setProperty("status", tr("No sound settings were found on this desktop."));
    return false;
}

void NoMicrophoneAlert::ensureWindow()
{
    if (m_view)
        return;
    m_view = std::make_unique<QQuickView>();
    m_view->setObjectName(QStringLiteral("noMicrophoneAlert"));
    m_view->setTitle(tr("No microphone found"));
    m_view->setFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    m_view->setResizeMode(QQuickView::SizeViewToRootObject);
    // The import path and the network limits must be on the engine before setSource(), which loads
    // the QML.
    m_view->engine()->addImportPath(QStringLiteral(":/"));
    installBoundedNetworkAccess(*m_view->engine());
    m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Dictation/NoMicrophoneAlert.qml")));
    QQuickItem *root = m_view->rootObject();
    // m_view stays set after a failed load, so the other methods test rootObject() before using
    // it.
    if (!root) {
        Log::dictation().error(QStringLiteral("The microphone alert could not be loaded"));
        return;
    }
    // These signals are declared in QML and have no C++ member to point at, so they are connected
    // by name; the names and the empty argument lists must match the QML.
    connect(root, SIGNAL(openSettingsClicked()), this, SLOT(onOpenSettings()));
    connect(root, SIGNAL(okClicked()), this, SLOT(onOk()));
}

void NoMicrophoneAlert::show()
{
    ensureWindow();
    // Clears a message left by an earlier failed attempt, since the window is reused.
    if (QQuickItem *root = m_view->rootObject())
        root->setProperty("status", QString());
    m_view->show();
    m_view->raise();
    m_view->requestActivate();
}

void NoMicrophoneAlert::close()
{
    if (m_view)
        m_view->hide();
}

bool NoMicrophoneAlert::isShown() const
{
    return m_view && m_view->isVisible();
}

} // namespace ph::dictation

#include "moc_NoMicrophoneAlert.cpp"
