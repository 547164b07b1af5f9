#pragma once

#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace ph {

// The build's configuration, read from the application's information
// dictionary (a JSON resource generated from the build settings). Nothing here
// is cached or can change at run time; every function may be called from any
// thread.
class AppConfig
{
public:
    AppConfig() = delete;

    static QUrl apiBaseURL();
    static QUrl liveCoachBaseURL();
    // liveCoachBaseURL() when useLiveCoachBackend(), else apiBaseURL().
    static QUrl backendBaseURL();

    // The legacy pipeline's socket host (its live-call socket at the root and
    // the progression socket), and the outside company-logo and favicon
    // services.
    static QUrl legacySocketBaseURL();
    static QUrl logoServiceURL();
    static QUrl faviconServiceURL();
    // The host of the calendar logos' images (Google's static-content host;
    // the development backend serves them at its root).
    static QUrl calendarLogoURL();
    // The cloud speech and chat providers dictation may call with the user's
    // own key; the development backend serves them at "groq/" and "openai/".
    static QUrl groqAPIURL();
    static QUrl openAIAPIURL();
    // The release feed the software update reads (a JSON document naming the
    // newest release); the development backend serves one at
    // "releases/linux.json".
    static QUrl releaseFeedURL();

    // A development backend that stands in for every outside address: when
    // the key "DEVELOPMENT_BACKEND_URL" holds one, each address above whose
    // own key is not set takes its place on that backend (the backend, the
    // live coach and the legacy socket host at its root, the logo service at
    // "logos", the favicon service at its root, the release feed at
    // "releases/linux.json") instead of the built-in
    // production default. `make run` and the tests set it.
    static std::optional<QUrl> developmentBackendURL();

    static bool useLiveCoachBackend(); // default false
    static bool useChatStreaming(); // default true
    static bool useLiveCoachV2(); // default true

    // "ws" for an http backend, "wss" for anything else.
    static QString webSocketScheme();

    // The streaming chat socket and one call's live-coach socket on the
    // backend's host and port. Absent when the backend has no host. The URL
    // holds the token in clear: never log it unredacted.
    static std::optional<QUrl> chatSocketURL(const QString &accessToken);
    static std::optional<QUrl> liveCoachSocketURL(const QString &callId, const QString &accessToken);

    // A socket URL on `base`'s host and port: `scheme`, the already encoded
    // `path` and exactly one query item "token" (every reserved character of
    // the token encoded). Absent when `base` has no host. The base's own path
    // and query are not carried over.
    static std::optional<QUrl> tokenSocketURL(const QUrl &base, const QString &scheme, const QString &encodedPath,
                                              const QString &accessToken);

    // Replaces the information dictionary (tests); resetInfoDictionary()
    // returns to the one built into the application.
    static void setInfoDictionary(const nlohmann::json &dictionary);
    static void resetInfoDictionary();
};

} // namespace ph
