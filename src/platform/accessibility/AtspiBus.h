#pragma once

// What a read request of the AT-SPI layer is made of (AtspiAccessibility.cpp
// only): the two kinds of element, an element's address on the bus, method
// calls sent without waiting, and the readers of their replies. Everything
// here runs on the one libatspi thread.

#include "platform/accessibility/Accessibility.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <atspi/atspi.h>
#include <dbus/dbus.h>

namespace ph::platform::accessibility::atspi {

// The text libatspi handed over, freed.
QString takeText(gchar *text);

// An element as libatspi hands it out, holding a reference to its object.
class AtspiElement final : public Element
{
public:
    explicit AtspiElement(AtspiAccessible *object)
        : object(object)
    { }
    ~AtspiElement() override { g_object_unref(object); }
    AtspiElement(const AtspiElement &) = delete;
    AtspiElement &operator=(const AtspiElement &) = delete;

    AtspiAccessible *object;
};

// The libatspi object of an element of this layer; null for any other.
AtspiAccessible *objectOf(const ElementPtr &element);

// An element known by its address on the bus only, as a parent's list of
// children names it: its application's bus name, its object path and the
// connection that reaches that application.
class BusElement final : public Element
{
public:
    BusElement(DBusConnection *connection, QByteArray busName, QByteArray path)
        : connection(dbus_connection_ref(connection))
        , busName(std::move(busName))
        , path(std::move(path))
    { }
    ~BusElement() override { dbus_connection_unref(connection); }
    BusElement(const BusElement &) = delete;
    BusElement &operator=(const BusElement &) = delete;

    DBusConnection *connection;
    QByteArray busName;
    QByteArray path;
};

// Where an element is on the bus; nothing for an element of another layer.
struct Address
{
    DBusConnection *connection = nullptr;
    const char *busName = nullptr;
    const char *path = nullptr;
};

Address addressOf(const ElementPtr &element);

inline constexpr char kAccessibleInterface[] = "org.a11y.atspi.Accessible";
inline constexpr char kTextInterface[] = "org.a11y.atspi.Text";
inline constexpr char kValueInterface[] = "org.a11y.atspi.Value";
inline constexpr char kEditableTextInterface[] = "org.a11y.atspi.EditableText";
inline constexpr char kDocumentInterface[] = "org.a11y.atspi.Document";
inline constexpr char kDBusProperties[] = "org.freedesktop.DBus.Properties";

// A method call sent without waiting; its reply is taken (or the call
// cancelled) later.
class PendingCall
{
public:
    PendingCall() = default;
    PendingCall(const Address &to, const char *interface, const char *method,
                const std::function<void(DBusMessageIter &)> &arguments, int timeoutMs)
    {
        DBusMessage *message = dbus_message_new_method_call(to.busName, to.path, interface, method);
        if (!message)
            return;
        if (arguments) {
            DBusMessageIter iter;
            dbus_message_iter_init_append(message, &iter);
            arguments(iter);
        }
        if (!dbus_connection_send_with_reply(to.connection, message, &m_call, timeoutMs))
            m_call = nullptr;
        dbus_message_unref(message);
    }
    ~PendingCall() { reset(); }
    PendingCall(PendingCall &&other) noexcept
        : m_call(std::exchange(other.m_call, nullptr))
        , m_reply(std::exchange(other.m_reply, nullptr))
    { }
    PendingCall &operator=(PendingCall &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_call = std::exchange(other.m_call, nullptr);
            m_reply = std::exchange(other.m_reply, nullptr);
        }
        return *this;
    }

    // The reply, waited for; null on an error or a timeout.
    DBusMessage *reply()
    {
        if (m_call) {
            dbus_pending_call_block(m_call);
            m_reply = dbus_pending_call_steal_reply(m_call);
            dbus_pending_call_unref(m_call);
            m_call = nullptr;
        }
        if (!m_reply || dbus_message_get_type(m_reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN)
            return nullptr;
        return m_reply;
    }

    // Whether the reply (or the error) is in, so taking it will not wait.
    bool isCompleted() const { return !m_call || dbus_pending_call_get_completed(m_call); }

    // The error's name when the reply was an error.
    QByteArrayView errorName()
    {
        reply();
        if (!m_reply || dbus_message_get_type(m_reply) != DBUS_MESSAGE_TYPE_ERROR)
            return {};
        return QByteArrayView(dbus_message_get_error_name(m_reply));
    }

private:
    void reset()
    {
        if (m_call) {
            dbus_pending_call_cancel(m_call);
            dbus_pending_call_unref(m_call);
            m_call = nullptr;
        }
        if (m_reply) {
            dbus_message_unref(m_reply);
            m_reply = nullptr;
        }
    }

    DBusPendingCall *m_call = nullptr;
    DBusMessage *m_reply = nullptr;
};

void appendString(DBusMessageIter &iter, const char *text);

std::function<void(DBusMessageIter &)> propertyOf(const char *interface, const char *property);

// The reply's first argument, entered when it is a variant.
std::optional<DBusMessageIter> firstArgument(DBusMessage *reply);

std::optional<QString> stringReply(DBusMessage *reply);

template<typename Number, int Type> std::optional<Number> numberReply(DBusMessage *reply)
{
    auto iter = firstArgument(reply);
    if (!iter || dbus_message_iter_get_arg_type(&*iter) != Type)
        return std::nullopt;
    Number value {};
    dbus_message_iter_get_basic(&*iter, &value);
    return value;
}

std::optional<QSet<QByteArray>> interfacesReply(DBusMessage *reply);

// One object reference, "(so)": the application's bus name and the path.
std::optional<std::pair<QByteArray, QByteArray>> referenceAt(DBusMessageIter &iter);

// The state set, "au" of two words: whether one state is in it.
std::optional<bool> stateReply(DBusMessage *reply, AtspiStateType state);

// A reference in a list of children: on the parent's connection when it is
// of the same application, else through the accessibility bus.
ElementPtr childElement(const Address &parent, const QByteArray &busName, const QByteArray &path);

// Keeps the error of one call; a failed call fails the whole request.
struct CallError
{
    GError *error = nullptr;
    ~CallError() { clear(); }
    GError **operator&() { return &error; }
    explicit operator bool() const { return error != nullptr; }
    void clear()
    {
        if (error)
            g_error_free(error);
        error = nullptr;
    }
};

} // namespace ph::platform::accessibility::atspi
