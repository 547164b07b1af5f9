#include "platform/UserDefaults.h"

#include "platform/Folders.h"

#include "core/JsonDepth.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <nlohmann/json.hpp>

#include <utility>

Q_LOGGING_CATEGORY(lcDefaults, "com.Tarnwick.Mirel.platform.UserDefaults", QtInfoMsg)

namespace ph::platform {
namespace {

// What the settings file's store found at its start, until the user is told.
QMutex &unreadableNoticeMutex()
{
    static QMutex mutex;
    return mutex;
}
std::optional<QString> &unreadableNotice()
{
    static std::optional<QString> notice;
    return notice;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Far beyond any settings this application writes (a few kilobytes); a
// larger file is not read at all.
constexpr qint64 kMaxSettingsBytes = qint64(4) * 1024 * 1024;

using nlohmann::json;

// QSettings' own file formats turn numbers and booleans into text. This format
// keeps them apart by writing JSON: booleans, integers and floating numbers as
// themselves; byte arrays and times as tagged objects.
json toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QByteArray: return json {{"@bytes", value.toByteArray().toBase64().toStdString()}};
    case QMetaType::QDateTime: return json {{"@date", value.toDateTime().toString(Qt::ISODateWithMs).toStdString()}};
    case QMetaType::QStringList: {
        json array = json::array();
        for (const QString &s : value.toStringList())
            array.push_back(s.toStdString());
        return array;
    }
    case QMetaType::QVariantList: {
        json array = json::array();
        for (const QVariant &v : value.toList())
            array.push_back(toJson(v));
        return array;
    }
    case QMetaType::QVariantMap: {
        json object = json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toStdString()] = toJson(it.value());
        return object;
    }
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return nullptr;
    default: return value.toString().toStdString();
    }
}

QVariant fromJson(const json &value)
{
    switch (value.type()) {
    case json::value_t::boolean: return value.get<bool>();
    case json::value_t::number_integer: return QVariant::fromValue<qint64>(value.get<qint64>());
    case json::value_t::number_unsigned: {
        const auto u = value.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(u));
        return QVariant::fromValue<quint64>(u);
    }
    case json::value_t::number_float: return value.get<double>();
    case json::value_t::string: return QString::fromStdString(value.get<std::string>());
    case json::value_t::array: {
        QVariantList list;
        bool allStrings = true;
        for (const json &element : value) {
            allStrings = allStrings && element.is_string();
            list.append(fromJson(element));
        }
        if (allStrings && !list.isEmpty()) {
            QStringList strings;
            for (const QVariant &v : list)
                strings.append(v.toString());
            return strings;
        }
        return list;
    }
    case json::value_t::object: {
        if (value.size() == 1 && value.contains("@bytes") && value["@bytes"].is_string())
            return QByteArray::fromBase64(QByteArray::fromStdString(value["@bytes"].get<std::string>()));
        if (value.size() == 1 && value.contains("@date") && value["@date"].is_string())
            return QDateTime::fromString(QString::fromStdString(value["@date"].get<std::string>()), Qt::ISODateWithMs);
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        return map;
    }
    default: return {};
    }
}

bool readJsonSettings(QIODevice &device, QSettings::SettingsMap &map)
{
    if (!device.isSequential() && device.size() > kMaxSettingsBytes)
        return false;
    const QByteArray bytes = device.read(kMaxSettingsBytes + 1);
    if (bytes.size() > kMaxSettingsBytes)
        return false;
    if (bytes.trimmed().isEmpty())
        return true;
    if (ph::json::nestsDeeperThan(bytes))
        return false;
    const json document = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!document.is_object())
        return false;
    for (auto it = document.begin(); it != document.end(); ++it)
        map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
    return true;
}

bool writeJsonSettings(QIODevice &device, const QSettings::SettingsMap &map)
{
    // The settings are the user's alone, from the first byte on.
    if (auto *file = qobject_cast<QFileDevice *>(&device); file && !file->setPermissions(kOwnerOnly))
        return false;
    json document = json::object(); // keys come out sorted
    for (auto it = map.begin(); it != map.end(); ++it)
        document[it.key().toStdString()] = toJson(it.value());
    const std::string text = document.dump(2) + "\n";
    return device.write(text.data(), qint64(text.size())) == qint64(text.size());
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readJsonSettings, writeJsonSettings);
    return format;
}

class FileStore final : public UserDefaults::Store
{
public:
    explicit FileStore(const QString &path)
    {
        Folders::ensurePrivateDirectory(QFileInfo(path).absolutePath());
        setAsideIfUnreadable(path);
        if (QFile::exists(path))
            QFile::setPermissions(path, kOwnerOnly);
        m_settings = std::make_unique<QSettings>(path, jsonFormat());
    }
    std::optional<QVariant> value(const QString &key) const override
    {
        if (!m_settings->contains(key))
            return std::nullopt;
        return m_settings->value(key);
    }
    void setValue(const QString &key, const QVariant &value) override { m_settings->setValue(key, value); }
    void remove(const QString &key) override { m_settings->remove(key); }
    QStringList keys() const override { return m_settings->allKeys(); }
    void sync() override { m_settings->sync(); }

private:
    // A file that cannot be read (larger than its bound, damaged, not an
    // object, nested past the bound) would be replaced by the first write:
    // it is kept beside, as
    // "settings.json.unreadable-<time>", and the settings start from their
    // defaults.
    static void setAsideIfUnreadable(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const bool tooLarge = file.size() > kMaxSettingsBytes;
        QSettings::SettingsMap ignored;
        if (!tooLarge && readJsonSettings(file, ignored))
            return;
        file.close();
        const QString why = tooLarge ? QStringLiteral("The settings file is larger than %1 MiB (%2 bytes)")
                                           .arg(kMaxSettingsBytes / (1024 * 1024))
                                           .arg(QFileInfo(path).size())
                                     : QStringLiteral("The settings file could not be read");
        const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'");
        QString aside = path + QStringLiteral(".unreadable-") + stamp;
        for (int n = 2; QFile::exists(aside); ++n)
            aside = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
        const bool setAside = QFile::rename(path, aside);
        if (setAside)
            QFile::setPermissions(aside, kOwnerOnly); // what it holds stays the user's alone
        if (setAside)
            qCWarning(lcDefaults).noquote() << why + QStringLiteral("; it was kept as") << QFileInfo(aside).fileName()
                                            << "and the settings start from their defaults.";
        else
            qCWarning(lcDefaults).noquote()
                << why + QStringLiteral(" and could not be set aside; the settings start from their defaults.");
        const QString told = setAside ? why
                + QStringLiteral(", so Parleyhound started with its default settings. The file is kept, "
                                 "untouched, as %1.")
                      .arg(aside)
                                      : why
                + QStringLiteral(" and could not be moved aside, so Parleyhound started with its default "
                                 "settings. The file stays as it was at %1 until a setting is changed.")
                      .arg(path);
        const QMutexLocker lock(&unreadableNoticeMutex());
        unreadableNotice() = told;
    }

    std::unique_ptr<QSettings> m_settings;
};

class MemoryStore final : public UserDefaults::Store
{
public:
    std::optional<QVariant> value(const QString &key) const override
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }
    QStringList keys() const override { return m_values.keys(); }

private:
    QVariantMap m_values;
};

} // namespace

UserDefaults::UserDefaults(std::unique_ptr<Store> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{ }

UserDefaults::~UserDefaults()
{
    m_store->sync();
}

UserDefaults &UserDefaults::standard()
{
    static UserDefaults *instance
        = new UserDefaults(fileStore(Folders::configuration() + QStringLiteral("/Parleyhound/settings.json")));
    return *instance;
}

std::unique_ptr<UserDefaults::Store> UserDefaults::fileStore(const QString &path)
{
    return std::make_unique<FileStore>(path);
}

std::optional<QString> UserDefaults::takeUnreadableFileNotice()
{
    const QMutexLocker lock(&unreadableNoticeMutex());
    return std::exchange(unreadableNotice(), std::nullopt);
}

std::unique_ptr<UserDefaults::Store> UserDefaults::memoryStore()
{
    return std::make_unique<MemoryStore>();
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        const QVariant before = object(it.key());
        m_defaults.insert(it.key(), it.value());
        if (object(it.key()) != before)
            emit changed(it.key());
    }
}

void UserDefaults::setVolatileOverlay(const QVariantMap &values)
{
    QSet<QString> keys(m_overlay.keyBegin(), m_overlay.keyEnd());
    for (auto it = values.keyBegin(); it != values.keyEnd(); ++it)
        keys.insert(*it);
    QHash<QString, QVariant> before;
    for (const QString &key : keys)
        before.insert(key, object(key));
    m_overlay = values;
    for (const QString &key : keys) {
        const QVariant now = object(key);
        if (now != before.value(key) || now.typeId() != before.value(key).typeId())
            emit changed(key);
    }
}

QVariant UserDefaults::object(const QString &key) const
{
    if (const auto overlaid = m_overlay.constFind(key); overlaid != m_overlay.constEnd())
        return overlaid->isValid() ? *overlaid : m_defaults.value(key);
    if (auto stored = m_store->value(key))
        return *stored;
    return m_defaults.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    if (const auto overlaid = m_overlay.constFind(key); overlaid != m_overlay.constEnd())
        return overlaid->isValid();
    return m_store->value(key).has_value();
}

bool UserDefaults::boolValue(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s.toLongLong() != 0;
    }
    return v.toBool();
}

qint64 UserDefaults::integer(const QString &key) const
{
    const QVariant v = object(key);
    bool ok = false;
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    return qint64(v.toString().toDouble());
}

double UserDefaults::doubleValue(const QString &key) const
{
    return object(key).toDouble();
}

QString UserDefaults::string(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList
        || v.typeId() == QMetaType::QVariantMap)
        return {};
    return v.toString();
}

QStringList UserDefaults::stringList(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant &element : v.toList()) {
            if (element.typeId() != QMetaType::QString)
                return {};
            out.append(element.toString());
        }
        return out;
    }
    return {};
}

QByteArray UserDefaults::data(const QString &key) const
{
    const QVariant v = object(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

void UserDefaults::set(const QString &key, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        remove(key);
        return;
    }
    const QVariant before = object(key);
    if (m_overlay.contains(key))
        m_overlay.insert(key, value);
    else
        m_store->setValue(key, value);
    if (before != value || before.typeId() != value.typeId())
        emit changed(key);
}

void UserDefaults::remove(const QString &key)
{
    if (!contains(key))
        return;
    const QVariant before = object(key);
    if (m_overlay.contains(key))
        m_overlay.insert(key, QVariant());
    else
        m_store->remove(key);
    if (object(key) != before)
        emit changed(key);
}

void UserDefaults::sync()
{
    m_store->sync();
}

} // namespace ph::platform

#include "moc_UserDefaults.cpp"
