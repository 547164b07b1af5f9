#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace ph::platform {

// Secret storage: opaque byte values addressed by a service and an account.
//
// The real store is the desktop's Secret Service (gnome-keyring, KWallet's
// Secret Service) reached through QtKeychain; nothing is ever written in the
// clear when it does not answer (the operation fails with Unavailable). Tests
// use memory().
//
// Operations run asynchronously and complete in the order they were started;
// the callback runs on the thread that owns the keychain (the main thread),
// never inside the call, and not at all when `context` is gone by then.
class Keychain : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        NotFound, // load only: no such item
        Unavailable, // no Secret Service answered, or it refused the operation
    };

    struct Error
    {
        Status status = Status::Unavailable;
        QString text; // a diagnostic text; never holds the secret
    };
    // A save or removal, and a load with its bytes.
    using Changed = Expected<void, Error>;
    using Loaded = Expected<QByteArray, Error>;
    using ChangeDone = std::function<void(const Changed &)>;
    using LoadDone = std::function<void(const Loaded &)>;

    using QObject::QObject;

    // Writes the bytes, creating the item when missing.
    virtual void save(const QString &service, const QString &account, const QByteArray &data, QObject *context,
                      ChangeDone done)
        = 0;
    virtual void load(const QString &service, const QString &account, QObject *context, LoadDone done) = 0;
    // Removes the item; removing a missing item succeeds.
    virtual void remove(const QString &service, const QString &account, QObject *context, ChangeDone done) = 0;

    // The Secret Service store of the process, created on first use.
    static Keychain &secretService();
    static std::unique_ptr<class MemoryKeychain> memory();
};

// An in-memory keychain for tests; it can play an unavailable store, and a
// store that holds operations unanswered (a locked keyring) until the test
// answers them.
class MemoryKeychain final : public Keychain
{
    Q_OBJECT
public:
    using Keychain::Keychain;

    void save(const QString &service, const QString &account, const QByteArray &data, QObject *context,
              ChangeDone done) override;
    void load(const QString &service, const QString &account, QObject *context, LoadDone done) override;
    void remove(const QString &service, const QString &account, QObject *context, ChangeDone done) override;

    void setAvailable(bool available) { m_available = available; }
    bool contains(const QString &service, const QString &account) const;
    QByteArray value(const QString &service, const QString &account) const;
    void setValue(const QString &service, const QString &account, const QByteArray &data);
    int loadCount() const { return m_loads; }

    // While holding, an operation neither takes effect nor completes until
    // answer() lets it; operations keep their order.
    void setHolding(bool holding) { m_holding = holding; }
    qsizetype heldCount() const { return m_held.size(); }
    // Runs the first `count` held operations (every one when negative).
    void answer(qsizetype count = -1);

private:
    template<typename Result>
    void finish(const QPointer<QObject> &guard, bool hasContext, std::function<void(const Result &)> done,
                Result result);
    // Runs `operation` now, or later when holding.
    void run(std::function<void()> operation);

    QHash<QString, QByteArray> m_items; // "service\naccount" -> bytes
    bool m_available = true;
    bool m_holding = false;
    int m_loads = 0;
    QList<std::function<void()>> m_held;
};

} // namespace ph::platform
