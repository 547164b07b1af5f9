/*
 * Checks how AppConfig turns a JSON dictionary into service addresses, switches and socket URLs.
 * Each test installs a dictionary with setInfoDictionary() and then reads the static getters, so
 * the dictionary is state that the tests share. Table-driven tests take their rows from the
 * function of the same name ending in _data. The expected defaults are the PH_TEST_DEFAULT_
 * macros, which must be string literals.
 */
#include "core/AppConfig.h"
#include "core/Json.h"

#include <QTest>
#include <QUrlQuery>

using ph::AppConfig;
using ph::Json;

class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, failed ones included, so no
    // dictionary carries over into the next run.
    void cleanup() { AppConfig::resetInfoDictionary(); }

    void defaultsWhenNothingIsSet()
    {
        AppConfig::setInfoDictionary(Json::object());
        QCOMPARE(AppConfig::apiBaseURL(), QUrl(QStringLiteral(PH_TEST_DEFAULT_API)));
        QCOMPARE(AppConfig::liveCoachBaseURL(), QUrl(QStringLiteral(PH_TEST_DEFAULT_LIVE_COACH)));
        QVERIFY(!AppConfig::useLiveCoachBackend());
        QVERIFY(AppConfig::useChatStreaming());
        QVERIFY(AppConfig::useLiveCoachV2());
        // The two addresses agree because the live coach switch is off here.
        QCOMPARE(AppConfig::backendBaseURL(), AppConfig::apiBaseURL());
        QCOMPARE(AppConfig::webSocketScheme(), QStringLiteral("wss"));
    }

    // Each row sets only the keys it tests. Switches are not converted from other types: the text
    // "true" leaves USE_LIVE_COACH_BACKEND at false, and 0 leaves USE_CHAT_STREAMING at true,
    // where a loose conversion would have flipped both.
    void valuesOfTheWrongTypeFallBack_data()
    {
        QTest::addColumn<QByteArray>("dictionary");
        QTest::addColumn<bool>("apiIsDefault");
        QTest::addColumn<bool>("liveCoachBackend");
        QTest::addColumn<bool>("chatStreaming");

        QTest::newRow("empty url") << QByteArray("{\"API_BASE_URL\":\"\"}") << true << false << true;
        QTest::newRow("number url") << QByteArray("{\"API_BASE_URL\":42}") << true << false << true;
        QTest::newRow("string switch") << QByteArray("{\"USE_LIVE_COACH_BACKEND\":\"true\"}") << true << false << true;
        QTest::newRow("number switch") << QByteArray("{\"USE_CHAT_STREAMING\":0}") << true << false << true;
        QTest::newRow("boolean switches")
            << QByteArray("{\"USE_LIVE_COACH_BACKEND\":true,\"USE_CHAT_STREAMING\":false}") << true << true << false;
        QTest::newRow("custom url") << QByteArray("{\"API_BASE_URL\":\"http://h:1/\"}") << false << false << true;
    }

    void valuesOfTheWrongTypeFallBack()
    {
        QFETCH(QByteArray, dictionary);
        QFETCH(bool, apiIsDefault);
        QFETCH(bool, liveCoachBackend);
        QFETCH(bool, chatStreaming);
        // The parse result is dereferenced unchecked, so every row must hold valid JSON.
        AppConfig::setInfoDictionary(*ph::json::parse(dictionary));
        QCOMPARE(AppConfig::apiBaseURL() == QUrl(QStringLiteral(PH_TEST_DEFAULT_API)), apiIsDefault);
        QCOMPARE(AppConfig::useLiveCoachBackend(), liveCoachBackend);
        QCOMPARE(AppConfig::useChatStreaming(), chatStreaming);
        QCOMPARE(AppConfig::backendBaseURL(),
                 liveCoachBackend ? AppConfig::liveCoachBaseURL() : AppConfig::apiBaseURL());
    }

    // Every outside address: its own key, else the development backend's
    // address when one is set, else the built-in default.
    void outsideAddresses_data()
    {
        QTest::addColumn<QByteArray>("dictionary");
        // api, live coach, legacy sockets, logos, favicons, release feed
        QTest::addColumn<QStringList>("expected");
        const QStringList defaults {PH_TEST_DEFAULT_API,   PH_TEST_DEFAULT_LIVE_COACH, PH_TEST_DEFAULT_LEGACY_SOCKETS,
                                    PH_TEST_DEFAULT_LOGOS, PH_TEST_DEFAULT_FAVICONS,   PH_TEST_DEFAULT_RELEASE_FEED};
        QTest::newRow("nothing set") << QByteArray("{}") << defaults;
        // One key moves all six addresses. The http scheme becomes ws for the sockets, while logos
        // and the release feed get their own paths below the base.
        QTest::newRow("development backend")
            << QByteArray("{\"DEVELOPMENT_BACKEND_URL\":\"http://127.0.0.1:18080/\"}")
            << QStringList {"http://127.0.0.1:18080/", "http://127.0.0.1:18080/",
                            "ws://127.0.0.1:18080/",   "http://127.0.0.1:18080/logos",
                            "http://127.0.0.1:18080/", "http://127.0.0.1:18080/releases/linux.json"};
        // The base loses its query and gains a closing slash, so base?x=1 becomes base/, and https
        // gives wss. Addresses with their own key are taken as written: the logo address gets no
        // slash.
        QTest::newRow("development backend with a path, own keys win")
            << QByteArray(
                   "{\"DEVELOPMENT_BACKEND_URL\":\"https://dev.test/base?x=1\",\"API_BASE_URL\":\"http://api.test/\","
                   "\"LOGO_SERVICE_URL\":\"https://logos.test\",\"RELEASE_FEED_URL\":\"https://feed.test/f.json\"}")
            << QStringList {"http://api.test/",   "https://dev.test/base/", "wss://dev.test/base/",
                            "https://logos.test", "https://dev.test/base/", "https://feed.test/f.json"};
        // "here" has neither scheme nor host, so it counts as not set.
        QTest::newRow("relative development backend")
            << QByteArray("{\"DEVELOPMENT_BACKEND_URL\":\"here\"}") << defaults;
        QTest::newRow("empty development backend") << QByteArray("{\"DEVELOPMENT_BACKEND_URL\":\"\"}") << defaults;
    }

    void outsideAddresses()
    {
        QFETCH(QByteArray, dictionary);
        QFETCH(QStringList, expected);
        AppConfig::setInfoDictionary(*ph::json::parse(dictionary));
        // The order must match the "expected" column, since the lists are compared position by
        // position.
        const QStringList actual {AppConfig::apiBaseURL().toString(),          AppConfig::liveCoachBaseURL().toString(),
                                  AppConfig::legacySocketBaseURL().toString(), AppConfig::logoServiceURL().toString(),
                                  AppConfig::faviconServiceURL().toString(),   AppConfig::releaseFeedURL().toString()};
        QCOMPARE(actual, expected);
    }

    void socketURLs_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("coach");

        // The scheme is matched whatever its case, and the port is kept.
        QTest::newRow("capital HTTP with port") << "HTTP://h.example:8000/"
                                                << "ws://h.example:8000/ws/chat/?token=abc.DEF-1_2"
                                                << "ws://h.example:8000/ws/coach/42/?token=abc.DEF-1_2";
        // The socket path replaces the base's own path and query: /api/ and x=1 are both gone.
        QTest::newRow("https with own path, no port") << "https://api.example/api/?x=1"
                                                      << "wss://api.example/ws/chat/?token=abc.DEF-1_2"
                                                      << "wss://api.example/ws/coach/42/?token=abc.DEF-1_2";
        // An empty expectation stands for no URL at all.
        QTest::newRow("no host") << "mailto:someone" << QString() << QString();
    }

    void socketURLs()
    {
        QFETCH(QString, base);
        QFETCH(QString, chat);
        QFETCH(QString, coach);
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", base.toStdString()}});
        const QString token = QStringLiteral("abc.DEF-1_2");
        const auto chatUrl = AppConfig::chatSocketURL(token);
        const auto coachUrl = AppConfig::liveCoachSocketURL(QStringLiteral("42"), token);
        QCOMPARE(chatUrl.has_value(), !chat.isEmpty());
        QCOMPARE(coachUrl.has_value(), !coach.isEmpty());
        // Testing chatUrl alone is enough to read coachUrl too, because each row fills both
        // expectations or neither.
        if (chatUrl) {
            QCOMPARE(chatUrl->toString(QUrl::FullyEncoded), chat);
            QCOMPARE(coachUrl->toString(QUrl::FullyEncoded), coach);
        }
    }

    void socketParametersCannotEscapeTheirPlace()
    {
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", "http://h/"}});
        // The id must stay a single path segment, so its slashes and question mark are
        // percent-encoded; otherwise "1/../admin?x" would change the path and start a query.
        const auto url = AppConfig::liveCoachSocketURL(QStringLiteral("1/../admin?x"), QStringLiteral("a&admin=1+b"));
        QVERIFY(url);
        QCOMPARE(url->path(QUrl::FullyEncoded), QStringLiteral("/ws/coach/1%2F..%2Fadmin%3Fx/"));
        // Splitting the query again shows that the token stayed one value: an unencoded "&" would
        // give two items, token=a and admin=1+b.
        const QUrlQuery query(*url);
        QCOMPARE(query.queryItems().size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("a&admin=1+b"));
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
