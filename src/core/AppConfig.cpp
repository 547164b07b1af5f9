/*
 * Resolves addresses and switches from one process-wide JSON dictionary, loaded on first use and
 * held behind a mutex. Readers take a shared snapshot of it, then look up a key and fall back to a
 * default when the value is missing or of the wrong type. Addresses have a middle step, the
 * development backend. The socket functions build on the chosen backend address and add the path
 * and token.
 */
#include "core/AppConfig.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <nlohmann/json.hpp>

#include <memory>

namespace ph {
namespace {

std::shared_ptr<const nlohmann::json> loadBuiltIn()
{
    QFile file(QStringLiteral(":/parleyhound/Info.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::make_shared<const nlohmann::json>(nlohmann::json::object());
    const QByteArray bytes = file.readAll();
    // With exceptions off, malformed input gives a discarded value, which is not an object. It
    // becomes an empty one, as does a resource that cannot be opened, and lookups then give their
    // defaults.
    nlohmann::json parsed = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!parsed.is_object())
        parsed = nlohmann::json::object();
    return std::make_shared<const nlohmann::json>(std::move(parsed));
}

// The mutex guards the pointer, not the JSON: that is const, so a snapshot can be read without the
// lock.
struct Dictionary
{
    QMutex mutex;
    std::shared_ptr<const nlohmann::json> current;
};

Dictionary &dictionaryStore()
{
    // A local static is built on the first call, and the language makes that initialisation
    // thread-safe.
    static Dictionary store;
    return store;
}

std::shared_ptr<const nlohmann::json> dictionary()
{
    Dictionary &store = dictionaryStore();
    QMutexLocker lock(&store.mutex);
    // Null means not loaded yet. Loading under the lock keeps two threads from both doing it;
    // loadBuiltIn() does not take this mutex, so it cannot deadlock.
    if (!store.current)
        store.current = loadBuiltIn();
    return store.current;
}

// A missing key, a non-string, an empty string and a malformed URL all count as not set. Relative
// URLs pass, so callers that need a host check for them.
std::optional<QUrl> readOptionalURL(const nlohmann::json &info, const char *key)
{
    const auto it = info.find(key);
    if (it != info.end() && it->is_string()) {
        const QString text = QString::fromStdString(it->get<std::string>());
        const QUrl url(text, QUrl::StrictMode);
        if (!text.isEmpty() && url.isValid())
            return url;
    }
    return std::nullopt;
}

// The address of `key`: its own value, else the development backend's
// address `developmentPath` when one is set, else the built-in default.
QUrl readURL(const char *key, const char *builtInDefault, const char *developmentPath = "")
{
    // One snapshot serves both lookups, so a replacement in between cannot mix two dictionaries.
    const auto info = dictionary();
    if (auto url = readOptionalURL(*info, key))
        return *url;
    if (auto development = readOptionalURL(*info, "DEVELOPMENT_BACKEND_URL");
        development && !development->isRelative()) {
        QString path = development->path();
        // The slash joins the paths: "/dev" with "groq/" gives "/dev/groq/", and an empty path
        // with "logos" gives "/logos".
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        development->setPath(path + QString::fromLatin1(developmentPath));
        development->setQuery(QString());
        development->setFragment(QString());
        return *development;
    }
    return QUrl(QString::fromUtf8(builtInDefault));
}

// Only a JSON boolean counts; the string "true" or the number 1 gives the fallback.
bool readSwitch(const char *key, bool fallback)
{
    const auto info = dictionary();
    const auto it = info->find(key);
    if (it != info->end() && it->is_boolean())
        return it->get<bool>();
    return fallback;
}

} // namespace

QUrl AppConfig::apiBaseURL()
{
    return readURL("API_BASE_URL", PH_DEFAULT_API_BASE_URL);
}

QUrl AppConfig::liveCoachBaseURL()
{
    return readURL("LIVE_COACH_BASE_URL", PH_DEFAULT_LIVE_COACH_BASE_URL);
}

QUrl AppConfig::legacySocketBaseURL()
{
    // A configured value is converted too; one already in ws or wss passes unchanged.
    QUrl url = readURL("LEGACY_SOCKET_BASE_URL", PH_DEFAULT_LEGACY_SOCKET_BASE_URL);
    // The development backend answers sockets on its HTTP port.
    if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else if (url.scheme() == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    return url;
}

QUrl AppConfig::logoServiceURL()
{
    return readURL("LOGO_SERVICE_URL", PH_DEFAULT_LOGO_SERVICE_URL, "logos");
}

QUrl AppConfig::faviconServiceURL()
{
    return readURL("FAVICON_SERVICE_URL", PH_DEFAULT_FAVICON_SERVICE_URL);
}

QUrl AppConfig::calendarLogoURL()
{
    return readURL("CALENDAR_LOGO_URL", PH_DEFAULT_CALENDAR_LOGO_URL);
}

QUrl AppConfig::groqAPIURL()
{
    return readURL("GROQ_API_URL", PH_DEFAULT_GROQ_API_URL, "groq/");
}

QUrl AppConfig::openAIAPIURL()
{
    return readURL("OPENAI_API_URL", PH_DEFAULT_OPENAI_API_URL, "openai/");
}

QUrl AppConfig::releaseFeedURL()
{
    return readURL("RELEASE_FEED_URL", PH_DEFAULT_RELEASE_FEED_URL, "releases/linux.json");
}

std::optional<QUrl> AppConfig::developmentBackendURL()
{
    auto url = readOptionalURL(*dictionary(), "DEVELOPMENT_BACKEND_URL");
    // The same test as in readURL(), so both agree on when a development backend is set.
    if (url && url->isRelative())
        return std::nullopt;
    return url;
}

QUrl AppConfig::backendBaseURL()
{
    return useLiveCoachBackend() ? liveCoachBaseURL() : apiBaseURL();
}

bool AppConfig::useLiveCoachBackend()
{
    return readSwitch("USE_LIVE_COACH_BACKEND", false);
}
bool AppConfig::useChatStreaming()
{
    return readSwitch("USE_CHAT_STREAMING", true);
}
bool AppConfig::useLiveCoachV2()
{
    return readSwitch("USE_LIVE_COACH_V2", true);
}

QString AppConfig::webSocketScheme()
{
    return backendBaseURL().scheme().toLower() == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss");
}

std::optional<QUrl> AppConfig::tokenSocketURL(const QUrl &base, const QString &scheme, const QString &encodedPath,
                                              const QString &accessToken)
{
    if (base.host().isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(scheme);
    url.setHost(base.host());
    // -1 means the base names no port; the new scheme's default then applies.
    if (base.port() != -1)
        url.setPort(base.port());
    // Strict mode takes the path as already encoded: "%2F" stays as it is, and an illegal
    // character makes the URL invalid, which returns nothing below.
    url.setPath(encodedPath, QUrl::StrictMode);
    // Everything but the unreserved characters is encoded, so no token can add
    // query items of its own; the signed-in tokens' form stands unchanged.
    url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(accessToken)),
                 QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> AppConfig::chatSocketURL(const QString &accessToken)
{
    return tokenSocketURL(backendBaseURL(), webSocketScheme(), QStringLiteral("/ws/chat/"), accessToken);
}

std::optional<QUrl> AppConfig::liveCoachSocketURL(const QString &callId, const QString &accessToken)
{
    // The id is one path segment: a "/" or "?" in it cannot reach another path.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(callId));
    // The id "a/b" gives the path "/ws/coach/a%2Fb/".
    return tokenSocketURL(backendBaseURL(), webSocketScheme(),
                          QStringLiteral("/ws/coach/") + segment + QLatin1Char('/'), accessToken);
}

// A value that is not an object is replaced by an empty one, because lookups expect an object.
// Snapshots already handed out keep the old dictionary alive and unchanged.
void AppConfig::setInfoDictionary(const nlohmann::json &dictionary)
{
    Dictionary &store = dictionaryStore();
    QMutexLocker lock(&store.mutex);
    store.current
        = std::make_shared<const nlohmann::json>(dictionary.is_object() ? dictionary : nlohmann::json::object());
}

void AppConfig::resetInfoDictionary()
{
    Dictionary &store = dictionaryStore();
    QMutexLocker lock(&store.mutex);
    // Reads the resource again at once instead of leaving null for the next reader.
    store.current = loadBuiltIn();
}

} // namespace ph
