#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ph::platform {

// The user's settings: one key-value store with registered defaults.
//
// Values keep their exact type across restarts (a boolean reads back as a
// boolean, 1 and 1.0 stay apart). Reads fall back to the registered default of
// the key. Every write or removal that changes what a key reads emits
// changed(key), so screens can react to a setting changing.
class UserDefaults : public QObject
{
    Q_OBJECT
public:
    // Where the values live. The real store is a JSON file managed through
    // QSettings; tests use the in-memory store.
    class Store
    {
    public:
        virtual ~Store() = default;
        virtual std::optional<QVariant> value(const QString &key) const = 0;
        virtual void setValue(const QString &key, const QVariant &value) = 0;
        virtual void remove(const QString &key) = 0;
        virtual QStringList keys() const = 0;
        virtual void sync() { }
    };

    explicit UserDefaults(std::unique_ptr<Store> store, QObject *parent = nullptr);
    ~UserDefaults() override;

    // The application's settings, in $XDG_CONFIG_HOME/Parleyhound/settings.json,
    // created on first use.
    static UserDefaults &standard();

    // Stores backed by a settings file at `path`, or by memory only.
    static std::unique_ptr<Store> fileStore(const QString &path);
    // Once: what a file store found when its file could not be read and the
    // settings started from their defaults (where the file was kept), for
    // the user to be told.
    static std::optional<QString> takeUnreadableFileNotice();
    static std::unique_ptr<Store> memoryStore();

    // Defaults answer reads of keys that hold no stored value; they are never
    // written to the store. Registering again replaces a key's default.
    void registerDefaults(const QVariantMap &defaults);

    // Values for this process only, never written: they answer reads before
    // the stored values, and a write or removal of one of their keys changes
    // the overlay, not the store (a removed key reads its default). Setting
    // an overlay replaces the earlier one; keys it no longer holds read the
    // store again. A developer preview switches settings on this way without
    // touching the user's file.
    void setVolatileOverlay(const QVariantMap &values);
    QVariantMap volatileOverlay() const { return m_overlay; }

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant object(const QString &key) const;
    bool contains(const QString &key) const; // a stored (or overlay) value, not a default

    bool boolValue(const QString &key) const; // false when absent or not convertible
    qint64 integer(const QString &key) const; // 0 when absent or not convertible
    double doubleValue(const QString &key) const; // 0 when absent or not convertible
    QString string(const QString &key) const; // empty when absent; numbers as text
    QStringList stringList(const QString &key) const;
    QByteArray data(const QString &key) const;

    void set(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void sync();

signals:
    void changed(const QString &key);

private:
    std::unique_ptr<Store> m_store;
    QVariantMap m_defaults;
    // An invalid value stands for a key removed for this process.
    QVariantMap m_overlay;
};

} // namespace ph::platform
