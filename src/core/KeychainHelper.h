#pragma once

#include "core/Expected.h"
#include "platform/Keychain.h"

#include <QString>

#include <functional>
#include <optional>

namespace ph {

// The session's items in the Secret Service under one service name. Texts are
// stored as UTF-8; bytes that are not valid UTF-8 read back as no value.
class KeychainHelper
{
public:
    // Success, or the store's diagnostic text (never the secret).
    using Result = Expected<void, QString>;
    using Done = std::function<void(const Result &result)>;
    using TextLoaded = std::function<void(const std::optional<QString> &text)>;

    KeychainHelper(platform::Keychain &keychain, QString service)
        : m_keychain(&keychain)
        , m_service(std::move(service))
    { }

    const QString &service() const { return m_service; }
    platform::Keychain &keychain() const { return *m_keychain; }

    void save(const QString &account, const QByteArray &data, QObject *context, Done done = {}) const;
    void saveText(const QString &account, const QString &text, QObject *context, Done done = {}) const
    {
        save(account, text.toUtf8(), context, std::move(done));
    }
    // Absent when missing, unreadable or not UTF-8.
    void loadText(const QString &account, QObject *context, TextLoaded done) const;
    void remove(const QString &account, QObject *context, Done done = {}) const;

private:
    platform::Keychain *m_keychain;
    QString m_service;
};

} // namespace ph
