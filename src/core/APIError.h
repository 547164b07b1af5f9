#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QString>

#include <utility>

namespace ph {

// The one error of the backend REST client. Every case has a fixed sentence
// the screens show as it is; callers that need more inspect the case and its
// payload (the status and raw body of an HTTP failure).
class APIError
{
public:
    enum class Kind {
        HttpError, // the backend answered outside 200-299
        DecodingError, // a 2xx reply did not decode as the expected record
        NetworkError, // the transfer failed (no connection, time-out, TLS, cancellation)
        InvalidURL, // the endpoint path did not form a URL against the base
        SessionExpired, // the tokens could not be renewed; the session has been ended
        RefreshFailed, // never raised by the REST client
        NoTokenAvailable, // a call that needs the bearer token had none; nothing was sent
        SecureStorageUnavailable, // the Secret Service did not store the session's tokens
    };

    static APIError httpError(int statusCode, QByteArray data)
    {
        return APIError(Kind::HttpError, statusCode, std::move(data));
    }
    static APIError decodingError(QString underlying)
    {
        return APIError(Kind::DecodingError, {}, {}, std::move(underlying));
    }
    static APIError networkError(QString underlying)
    {
        return APIError(Kind::NetworkError, {}, {}, std::move(underlying));
    }
    // A transfer cut for time: past its deadline, or silent too long.
    static APIError timedOut()
    {
        APIError error(Kind::NetworkError, {}, {}, QStringLiteral("The request timed out."));
        error.m_timedOut = true;
        return error;
    }
    static APIError invalidURL() { return APIError(Kind::InvalidURL); }
    static APIError sessionExpired() { return APIError(Kind::SessionExpired); }
    static APIError refreshFailed() { return APIError(Kind::RefreshFailed); }
    static APIError noTokenAvailable() { return APIError(Kind::NoTokenAvailable); }
    static APIError secureStorageUnavailable(QString underlying = {})
    {
        return APIError(Kind::SecureStorageUnavailable, {}, {}, std::move(underlying));
    }

    Kind kind() const { return m_kind; }
    bool isHttpError(int status) const { return m_kind == Kind::HttpError && m_statusCode == status; }
    int statusCode() const { return m_statusCode; } // HttpError only; 0 otherwise
    bool isTimedOut() const { return m_timedOut; } // a NetworkError of time
    const QByteArray &data() const { return m_data; } // HttpError only: the raw reply body
    // The underlying failure, for diagnostics only: never shown to the user.
    const QString &underlying() const { return m_underlying; }

    // The fixed user-facing sentence. It never holds the status, the body or
    // the underlying error's text.
    QString description() const;

    bool operator==(const APIError &other) const
    {
        return m_kind == other.m_kind && m_statusCode == other.m_statusCode && m_data == other.m_data
            && m_timedOut == other.m_timedOut;
    }

private:
    explicit APIError(Kind kind, int statusCode = 0, QByteArray data = {}, QString underlying = {})
        : m_kind(kind)
        , m_statusCode(statusCode)
        , m_data(std::move(data))
        , m_underlying(std::move(underlying))
    { }

    Kind m_kind;
    int m_statusCode = 0;
    QByteArray m_data;
    QString m_underlying;
    bool m_timedOut = false;
};

// A decoded reply or the REST client's error.
template<typename T> using APIResult = Expected<T, APIError>;

} // namespace ph
