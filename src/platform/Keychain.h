#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace ph::platform {

// Secret storage: opaque byte values addressed by a service and an account.
//
// The real store is the desktop's Secret Service (gnome-keyring, KWallet's
// Secret Service) reached through QtKeychain; nothing is ever written in the
// clear when it does not answer (the operation fails with Unavailable). Tests
// use the in-memory double (MemoryKeychain.h).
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
};

} // namespace ph::platform
