#pragma once

// The desktop's accessibility switch, as a screen reader or the desktop's
// settings flip it: the "IsEnabled" property of the accessibility bus's
// status, set over the session bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

namespace ph::test {

// Turns the desktop's accessibility on or off; false when the bus refused or
// is missing, its error in `error` when one is given.
inline bool setAccessibilityEnabled(bool enabled, QString *error = nullptr)
{
    QDBusMessage set
        = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(enabled));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(set);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (error)
        *error = reply.errorMessage();
    return false;
}

} // namespace ph::test
