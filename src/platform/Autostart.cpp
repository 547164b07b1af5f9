/*
 * Turns launch at login on or off by writing or deleting one desktop entry file, with an in-memory
 * variant that can refuse changes. The file is the only state the XDG variant has: setEnabled and
 * isEnabled both go to entryPath, so an edit made elsewhere shows at the next isEnabled. The text
 * comes from entryFor, which passes the executable through execArgument.
 */
#include "platform/Autostart.h"

#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace ph::platform {
namespace {

// One argument of an Exec key: quoted, with the characters the Desktop Entry
// rules reserve inside quotes escaped, then escaped once more as a string value.
QString execArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // This doubles the backslashes added above too, so it must follow the quoting: a$b becomes
    // "a\$b" there and "a\\$b" here.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // "%" starts a field code: a literal one is doubled.
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

class XdgAutostart final : public Autostart
{
public:
    Expected<void, QString> setEnabled(bool enabled) override
    {
        const QString path = entryPath();
        // Off means no file at all, and an entry that is already absent counts as success.
        if (!enabled) {
            if (QFile::exists(path) && !QFile::remove(path))
                return QStringLiteral("cannot remove %1").arg(path);
            return {};
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return QStringLiteral("cannot create the folder of %1").arg(path);
        // The text reaches the path only at commit, so a failed write leaves an earlier entry
        // intact.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(entryFor(QCoreApplication::applicationFilePath())) < 0
            || !file.commit())
            return file.errorString();
        return {};
    }

    bool isEnabled() const override
    {
        const QString path = entryPath();
        if (!QFileInfo(path).isFile())
            return false;
        QSettings entry(path, QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        // A missing key reads as an empty string, so an entry with neither key counts as enabled;
        // Hidden=true or X-GNOME-Autostart-enabled=false turns it off though the file exists.
        return entry.value(QStringLiteral("Hidden")).toString() != u"true"
            && entry.value(QStringLiteral("X-GNOME-Autostart-enabled")).toString() != u"false";
    }
};

class MemoryAutostart final : public Autostart
{
public:
    explicit MemoryAutostart(bool refuse)
        : m_refuse(refuse)
    { }

    Expected<void, QString> setEnabled(bool enabled) override
    {
        // A refusal leaves m_enabled as it was.
        if (m_refuse)
            return QStringLiteral("refused");
        m_enabled = enabled;
        return {};
    }
    bool isEnabled() const override { return m_enabled; }

private:
    bool m_refuse;
    bool m_enabled = false;
};

} // namespace

QString Autostart::entryPath()
{
    return Folders::configuration() + QStringLiteral("/autostart/parleyhound.desktop");
}

QByteArray Autostart::entryFor(const QString &executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Parleyhound\n"
                          "Comment=Start Parleyhound when you log in\n"
                          "Exec=%1\n"
                          "Icon=parleyhound\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(executable))
        .toUtf8();
}

Autostart &Autostart::xdg()
{
    static XdgAutostart autostart;
    return autostart;
}

std::unique_ptr<Autostart> Autostart::memory(bool refuseChanges)
{
    return std::make_unique<MemoryAutostart>(refuseChanges);
}

} // namespace ph::platform
