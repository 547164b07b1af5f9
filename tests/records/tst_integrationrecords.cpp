// The integration vocabulary: providers, tiers and link states read only
// their exact raw values; each tier lists its providers in provider order;
// a linked provider's record decodes strictly and writes only what it has.

#include "Fixtures.h"
#include "records/Integrations.h"

#include <QSet>
#include <QTimeZone>

using namespace ph::records;
using ph::Json;

class TestIntegrationRecords : public QObject
{
    Q_OBJECT

private slots:
    void rawValuesMatchExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("provider");
        QTest::newRow("exact") << "googleCalendar" << true;
        QTest::newRow("digits") << "microsoft365" << true;
        QTest::newRow("other case") << "GoogleCalendar" << false;
        QTest::newRow("lower case") << "linkedinsalesnav" << false;
        QTest::newRow("backend's snake_case") << "google_calendar" << false;
        QTest::newRow("display name") << "HubSpot" << false;
        QTest::newRow("padded") << " zoom" << false;
        QTest::newRow("empty") << "" << false;
    }

    void rawValuesMatchExactly()
    {
        QFETCH(QString, text);
        QFETCH(bool, provider);
        QCOMPARE(parseIntegrationProvider(text).has_value(), provider);
        Json record = Json::parse(R"({"status":"connected","scopes":[],"displayName":"x"})");
        record["provider"] = text.toStdString();
        QCOMPARE(decode<ConnectedIntegration>(record).ok(), provider);
    }

    // Every raw value reads back as its own case, and the per-case texts.
    void everyCaseRoundTrips()
    {
        QSet<QString> names;
        for (IntegrationProvider provider : kAllIntegrationProviders) {
            QCOMPARE(parseIntegrationProvider(rawValue(provider)), provider);
            QVERIFY(!systemImage(provider).isEmpty());
            const QString host = domain(provider);
            QVERIFY2(host.contains(u'.') && !host.contains(u'/') && !host.contains(u':'), qPrintable(host));
            names.insert(displayName(provider));
        }
        QCOMPARE(names.size(), qsizetype(kAllIntegrationProviders.size()));
        for (IntegrationTier tier : kAllIntegrationTiers)
            QCOMPARE(parseIntegrationTier(rawValue(tier)), tier);
        for (auto status : {IntegrationConnectionStatus::NotConnected, IntegrationConnectionStatus::Connecting,
                            IntegrationConnectionStatus::Connected, IntegrationConnectionStatus::Error})
            QCOMPARE(parseIntegrationConnectionStatus(rawValue(status)), status);
        QVERIFY(!parseIntegrationConnectionStatus(u"not_connected"));
        QVERIFY(!parseIntegrationTier(u"CRM"));

        QCOMPARE(displayName(IntegrationProvider::Hubspot), QStringLiteral("HubSpot"));
        QCOMPARE(systemImage(IntegrationProvider::OutlookCalendar), QStringLiteral("calendar.badge.clock"));
        QCOMPARE(rawValue(IntegrationProvider::LinkedinSalesNav), QStringLiteral("linkedinSalesNav"));
        QCOMPARE(displayName(IntegrationTier::DataEnrichment), QStringLiteral("Data & Enrichment"));
        QCOMPARE(rawValue(IntegrationConnectionStatus::NotConnected), QStringLiteral("notConnected"));
    }

    void tiersListTheirProviders()
    {
        using P = IntegrationProvider;
        QCOMPARE(providers(IntegrationTier::Communication),
                 QList<P>({P::GotoConnect, P::Zoom, P::Ringcentral, P::Dialpad}));
        QCOMPARE(providers(IntegrationTier::Calendars), QList<P>({P::GoogleCalendar, P::OutlookCalendar}));
        QCOMPARE(providers(IntegrationTier::Productivity), QList<P>({P::GoogleWorkspace, P::Microsoft365, P::Slack}));
        // Together, in tier order, the tiers list every provider once, in order.
        QList<P> all;
        for (IntegrationTier each : kAllIntegrationTiers) {
            for (P provider : providers(each)) {
                QCOMPARE(tier(provider), each);
                all.append(provider);
            }
        }
        QCOMPARE(all, QList<P>(kAllIntegrationProviders.begin(), kAllIntegrationProviders.end()));
    }

    void linkedProvider_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error"); // the member named by the failure; empty: decodes

        const QByteArray whole = R"({"provider":"hubspot","status":"error","connectedAt":"2025-03-01T10:00:00.000Z",
            "scopes":["crm.read"],"displayName":"Acme HubSpot","lastSyncAt":"2025-03-02T08:30:00.125Z",
            "errorMessage":"token revoked","extra":1})";
        QTest::newRow("whole") << whole << "";
        QTest::newRow("required only") << QByteArray(R"({"provider":"zoom","status":"connected","scopes":[],
            "displayName":"Zoom"})") << "";
        QTest::newRow("optional nulls") << QByteArray(R"({"provider":"zoom","status":"connecting","scopes":[],
            "displayName":"Zoom","connectedAt":null,"lastSyncAt":null,"errorMessage":null})")
                                        << "";
        QTest::newRow("no scopes") << QByteArray(R"({"provider":"zoom","status":"connected","displayName":"Zoom"})")
                                   << "scopes";
        QTest::newRow("no display name") << QByteArray(R"({"provider":"zoom","status":"connected","scopes":[]})")
                                         << "displayName";
        QTest::newRow("no status") << QByteArray(R"({"provider":"zoom","scopes":[],"displayName":"Zoom"})") << "status";
        QTest::newRow("unknown status") << QByteArray(R"({"provider":"zoom","status":"Connected","scopes":[],
            "displayName":"Zoom"})") << "status";
        QTest::newRow("null provider") << QByteArray(R"({"provider":null,"status":"connected","scopes":[],
            "displayName":"Zoom"})") << "provider";
        QTest::newRow("snake_case keys") << QByteArray(R"({"provider":"zoom","status":"connected","scopes":[],
            "display_name":"Zoom"})") << "displayName";
        QTest::newRow("scope not text") << QByteArray(R"({"provider":"zoom","status":"connected","scopes":[1],
            "displayName":"Zoom"})") << "scopes";
        QTest::newRow("date not a date") << QByteArray(R"({"provider":"zoom","status":"connected","scopes":[],
            "displayName":"Zoom","lastSyncAt":"yesterday"})")
                                         << "lastSyncAt";
        QTest::newRow("message not text") << QByteArray(R"({"provider":"zoom","status":"error","scopes":[],
            "displayName":"Zoom","errorMessage":false})")
                                          << "errorMessage";
        QTest::newRow("not an object") << QByteArray(R"(["zoom"])") << "connected integration";
    }

    // Strict: a missing, null or mistyped required member fails the record
    // with an error that names it; what decodes writes itself back whole.
    void linkedProvider()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const auto record = decode<ConnectedIntegration>(QByteArrayView(json));
        QCOMPARE(record.ok(), error.isEmpty());
        if (!record) {
            QVERIFY2(record.error().contains(u'"' + error + u'"'), qPrintable(record.error()));
            return;
        }
        QCOMPARE(ConnectedIntegration::fromJson(record->toJson()), *record);
    }

    void linkedProviderWritesOnlyWhatItHas()
    {
        ConnectedIntegration record;
        record.provider = IntegrationProvider::Salesforce;
        record.status = IntegrationConnectionStatus::Connected;
        record.displayName = QStringLiteral("Salesforce");
        record.connectedAt = QDateTime(QDate(2025, 3, 1), QTime(11, 0), QTimeZone(3600));
        PH_COMPARE_JSON(record.toJson(), Json::parse(R"({"provider":"salesforce","status":"connected",
            "connectedAt":"2025-03-01T10:00:00.000Z","scopes":[],"displayName":"Salesforce"})"));

        // One identity per provider, whatever the state.
        ConnectedIntegration failed = record;
        failed.status = IntegrationConnectionStatus::Error;
        failed.errorMessage = QStringLiteral("expired");
        QCOMPARE(failed.id(), record.id());
        QCOMPARE(record.id(), QStringLiteral("salesforce"));
    }
};

QTEST_GUILESS_MAIN(TestIntegrationRecords)
#include "tst_integrationrecords.moc"
