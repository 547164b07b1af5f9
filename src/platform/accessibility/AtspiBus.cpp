#include "platform/accessibility/AtspiBus.h"

namespace ph::platform::accessibility::atspi {

QString takeText(gchar *text)
{
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

AtspiAccessible *objectOf(const ElementPtr &element)
{
    const auto *atspi = dynamic_cast<const AtspiElement *>(element.get());
    return atspi ? atspi->object : nullptr;
}

Address addressOf(const ElementPtr &element)
{
    if (const auto *bus = dynamic_cast<const BusElement *>(element.get()))
        return {bus->connection, bus->busName.constData(), bus->path.constData()};
    if (AtspiAccessible *object = objectOf(element)) {
        const AtspiObject *base = ATSPI_OBJECT(object);
        if (base->app && base->app->bus && base->app->bus_name && base->path)
            return {base->app->bus, base->app->bus_name, base->path};
    }
    return {};
}

void appendString(DBusMessageIter &iter, const char *text)
{
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &text);
}

std::function<void(DBusMessageIter &)> propertyOf(const char *interface, const char *property)
{
    return [interface, property](DBusMessageIter &iter) {
        appendString(iter, interface);
        appendString(iter, property);
    };
}

std::optional<DBusMessageIter> firstArgument(DBusMessage *reply)
{
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply, &iter))
        return std::nullopt;
    if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&iter, &inner);
        return inner;
    }
    return iter;
}

std::optional<QString> stringReply(DBusMessage *reply)
{
    auto iter = firstArgument(reply);
    if (!iter || dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_STRING)
        return std::nullopt;
    const char *text = nullptr;
    dbus_message_iter_get_basic(&*iter, &text);
    return QString::fromUtf8(text);
}

std::optional<QSet<QByteArray>> interfacesReply(DBusMessage *reply)
{
    auto iter = firstArgument(reply);
    if (!iter || dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_ARRAY)
        return std::nullopt;
    QSet<QByteArray> names;
    DBusMessageIter item;
    dbus_message_iter_recurse(&*iter, &item);
    while (dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_STRING) {
        const char *name = nullptr;
        dbus_message_iter_get_basic(&item, &name);
        names.insert(QByteArray(name));
        dbus_message_iter_next(&item);
    }
    return names;
}

std::optional<std::pair<QByteArray, QByteArray>> referenceAt(DBusMessageIter &iter)
{
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT)
        return std::nullopt;
    DBusMessageIter field;
    dbus_message_iter_recurse(&iter, &field);
    if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING)
        return std::nullopt;
    const char *busName = nullptr;
    dbus_message_iter_get_basic(&field, &busName);
    dbus_message_iter_next(&field);
    if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_OBJECT_PATH)
        return std::nullopt;
    const char *path = nullptr;
    dbus_message_iter_get_basic(&field, &path);
    return std::pair {QByteArray(busName), QByteArray(path)};
}

std::optional<bool> stateReply(DBusMessage *reply, AtspiStateType state)
{
    auto iter = firstArgument(reply);
    if (!iter || dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_ARRAY)
        return std::nullopt;
    DBusMessageIter item;
    dbus_message_iter_recurse(&*iter, &item);
    const int word = int(state) / 32;
    for (int i = 0; dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_UINT32; ++i) {
        dbus_uint32_t bits = 0;
        dbus_message_iter_get_basic(&item, &bits);
        if (i == word)
            return (bits >> (int(state) % 32)) & 1u;
        dbus_message_iter_next(&item);
    }
    return false;
}

ElementPtr childElement(const Address &parent, const QByteArray &busName, const QByteArray &path)
{
    // A null reference ("/org/a11y/atspi/null") names no element.
    if (path.isEmpty() || path.endsWith("/null"))
        return nullptr;
    DBusConnection *connection = busName == parent.busName ? parent.connection : atspi_get_a11y_bus();
    if (!connection)
        return nullptr;
    return std::make_shared<BusElement>(connection, busName, path);
}

} // namespace ph::platform::accessibility::atspi
