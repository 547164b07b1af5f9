/*
 * Maps an error's kind, and for HTTP failures its status, to one fixed sentence. The stored body
 * and underlying text are not consulted, so neither can reach the screen through this method.
 */
#include "core/APIError.h"

namespace ph {

QString APIError::description() const
{
    static const QString somethingWrong = QStringLiteral("Something went wrong. Please try again.");
    static const QString expired = QStringLiteral("Your session has expired. Please sign in again.");
    switch (m_kind) {
    case Kind::HttpError:
        // The whole 5xx range is answered before the single codes: 503 gets the server sentence,
        // while an unlisted 418 falls to the general one.
        if (m_statusCode >= 500 && m_statusCode <= 599)
            return QStringLiteral("Our servers are having trouble. Please try again in a moment.");
        switch (m_statusCode) {
        case 400: return QStringLiteral("That request couldn't be processed. Please check your input and try again.");
        case 401: return expired;
        case 403: return QStringLiteral("You don't have permission to do that.");
        case 404: return QStringLiteral("We couldn't find what you're looking for.");
        case 429: return QStringLiteral("Too many attempts. Please wait a moment and try again.");
        default: return somethingWrong;
        }
    case Kind::DecodingError: return QStringLiteral("We couldn't read the server's response. Please try again.");
    case Kind::NetworkError:
        // A time-out shares the NetworkError kind and differs by its flag alone.
        if (m_timedOut)
            return QStringLiteral("The server is taking too long to answer. Please try again.");
        return QStringLiteral("Couldn't reach the server. Check your internet connection and try again.");
    case Kind::InvalidURL: return somethingWrong;
    case Kind::SessionExpired:
    case Kind::RefreshFailed: return expired;
    case Kind::NoTokenAvailable: return QStringLiteral("Please sign in first.");
    case Kind::SecureStorageUnavailable:
        return QStringLiteral("Secure storage is unavailable, so you can't stay signed in. Make sure a keyring "
                              "(Secret Service) is running and unlocked, then try again.");
    }
    // Each case above returns, so this is reached just for a value outside the enumeration.
    return somethingWrong;
}

} // namespace ph
