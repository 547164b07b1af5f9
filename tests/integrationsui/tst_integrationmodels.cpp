// The integrations pane's models over an integration manager on the
// development backend, each under QAbstractItemModelTester: the seventeen
// connectors whatever the status list names, the category proxy, the summary
// counts, the status pills, the switch's rules, and the letter tile's
// gradient from an unsigned hash.

#include "integrations/CalendarFixture.h"

#include "design/BrandLogo.h"
#include "integrationsui/ConnectorCategoryProxy.h"
#include "integrationsui/ConnectorStatusModel.h"
#include "integrationsui/IntegrationCatalogue.h"
#include "integrationsui/IntegrationCategoryModel.h"
#include "integrationsui/IntegrationsPane.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace ph;
using namespace ph::integrationsui;
using records::IntegrationProvider;

class TestIntegrationModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::CalendarFixture> m_fx;
    std::unique_ptr<integrations::IntegrationManager> m_manager;
    std::unique_ptr<IntegrationsPane> m_pane;

    test::CalendarFixture &fx() { return *m_fx; }
    ConnectorStatusModel &connectors() { return *m_pane->connectors(); }

    QVariant role(int row, const QByteArray &name)
    {
        return connectors().index(row).data(connectors().roleNames().key(name));
    }
    QVariant roleOf(IntegrationProvider provider, const QByteArray &name)
    {
        return role(connectors().rowOf(provider), name);
    }
    QStringList summaries()
    {
        QStringList texts;
        IntegrationCategoryModel &categories = *m_pane->categories();
        for (int row = 0; row < categories.rowCount(); ++row)
            texts.append(categories.index(row).data(IntegrationCategoryModel::SummaryRole).toString());
        return texts;
    }
    bool fetch()
    {
        return fx().run([&](auto done) { m_manager->fetchStatuses(done); });
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<test::CalendarFixture>();
        QVERIFY(fx().start());
        m_manager = fx().manager();
        m_pane = std::make_unique<IntegrationsPane>();
        m_pane->setManager(m_manager.get());
    }
    void cleanup()
    {
        m_pane.reset();
        m_manager.reset();
        m_fx.reset();
    }

    // Before any status: 0 of 17, every category at 0, the five that link
    // from here not connected, the twelve others coming soon.
    void beforeAnyStatus()
    {
        QAbstractItemModelTester tester(&connectors(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(connectors().rowCount(), 17);
        QCOMPARE(m_pane->subtitle(), QStringLiteral("0 of 17 connected"));
        QCOMPARE(summaries(),
                 (QStringList {QStringLiteral("Calendars: 0/2"), QStringLiteral("CRM: 0/3"),
                               QStringLiteral("Communication: 0/4"), QStringLiteral("Sales Engagement: 0/3"),
                               QStringLiteral("Data & Enrichment: 0/2"), QStringLiteral("Productivity: 0/3")}));
        int available = 0;
        for (int row = 0; row < 17; ++row) {
            const bool canLink = role(row, "available").toBool();
            available += canLink ? 1 : 0;
            QCOMPARE(role(row, "pill").toString(),
                     canLink ? QStringLiteral("notConnected") : QStringLiteral("comingSoon"));
            QCOMPARE(role(row, "pillLabel").toString(),
                     canLink ? QStringLiteral("Not connected") : QStringLiteral("Coming Soon"));
        }
        QCOMPARE(available, 5);
        QCOMPARE(roleOf(IntegrationProvider::Zoominfo, "category").toString(), QStringLiteral("Data & Enrichment"));
        QCOMPARE(roleOf(IntegrationProvider::GoogleCalendar, "logoSource").toString(), QStringLiteral("calendar"));
        QCOMPARE(roleOf(IntegrationProvider::OutlookCalendar, "logoSource").toString(), QStringLiteral("drawn"));
        QCOMPARE(roleOf(IntegrationProvider::Hubspot, "logoSource").toString(), QStringLiteral("favicon"));
        QCOMPARE(roleOf(IntegrationProvider::Hubspot, "letter").toString(), QStringLiteral("H"));
    }

    // Statuses from the backend: unknown types add nothing; a connected
    // connector outside the available set counts yet stays coming soon; an
    // expired one shows "Error". Each change is a dataChanged of its row.
    void statusesFromTheBackend()
    {
        QAbstractItemModelTester tester(&connectors(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester categoryTester(m_pane->categories(),
                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&connectors(), &QAbstractItemModel::dataChanged);
        QSignalSpy counts(m_pane.get(), &IntegrationsPane::countsChanged);
        for (const char *type : {"salesforce", "hubspot", "mystery_crm", "GOOGLE_CALENDAR"})
            fx().routes().setConnected(QString::fromLatin1(type), true);
        QVERIFY(fetch());
        QCOMPARE(connectors().rowCount(), 17);
        QCOMPARE(m_pane->subtitle(), QStringLiteral("2 of 17 connected"));
        QCOMPARE(summaries().at(1), QStringLiteral("CRM: 2/3"));
        QCOMPARE(summaries().at(0), QStringLiteral("Calendars: 0/2"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(counts.size(), 1);
        QVERIFY(roleOf(IntegrationProvider::Salesforce, "connected").toBool());
        QCOMPARE(roleOf(IntegrationProvider::Salesforce, "pill").toString(), QStringLiteral("comingSoon"));
        QCOMPARE(roleOf(IntegrationProvider::Hubspot, "pillLabel").toString(), QStringLiteral("Connected"));

        // An expired integration: the error pill, not connected.
        records::ConnectedIntegration expired;
        expired.provider = IntegrationProvider::Hubspot;
        expired.status = records::IntegrationConnectionStatus::Error;
        QCOMPARE(statusPill(true, expired.status), StatusPill::Error);
        QCOMPARE(pillLabel(statusPill(true, records::IntegrationConnectionStatus::Connecting)),
                 QStringLiteral("Not connected"));
        QCOMPARE(pillLabel(statusPill(false, records::IntegrationConnectionStatus::Error)),
                 QStringLiteral("Coming Soon"));

        // A fetch that changes nothing signals nothing.
        changed.clear();
        QVERIFY(fetch());
        QCOMPARE(changed.size(), 0);
    }

    // Each category's proxy holds its connectors in catalogue order.
    void categoryProxy()
    {
        ConnectorCategoryProxy proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&connectors());
        QStringList all;
        for (int category = 0; category < 6; ++category) {
            proxy.setCategory(category);
            for (int row = 0; row < proxy.rowCount(); ++row)
                all.append(proxy.index(row, 0).data(ConnectorStatusModel::ProviderIdRole).toString());
        }
        QStringList catalogue;
        for (const IntegrationProvider provider : records::kAllIntegrationProviders)
            catalogue.append(records::rawValue(provider));
        QCOMPARE(all, catalogue);
        proxy.setCategory(2);
        QCOMPARE(proxy.rowCount(), 4);
        // A status change stays in place.
        fx().routes().setConnected(QStringLiteral("zoom"), true);
        QVERIFY(fetch());
        QCOMPARE(proxy.rowCount(), 4);
        QVERIFY(proxy.index(1, 0).data(ConnectorStatusModel::ConnectedRole).toBool());
    }

    // The switch: off links through the hosted connector, on removes; a
    // coming-soon connector and one being linked do nothing.
    void switchRules()
    {
        fx().routes().setConnected(QStringLiteral("hubspot"), true);
        QVERIFY(fetch());
        m_pane->toggle(QStringLiteral("salesforce"));
        m_pane->toggle(QStringLiteral("nonsense"));
        QVERIFY(!m_manager->connectorProvider());

        m_pane->toggle(QStringLiteral("googleCalendar"));
        QCOMPARE(m_manager->connectorProvider(), std::optional(IntegrationProvider::GoogleCalendar));
        QVERIFY(roleOf(IntegrationProvider::GoogleCalendar, "connecting").toBool());
        QTRY_COMPARE(m_manager->connectorState(), integrations::IntegrationManager::ConnectorState::Connecting);
        const qsizetype links = fx().routes().linkRequests();
        m_pane->toggle(QStringLiteral("googleCalendar"));
        QTest::qWait(100);
        QCOMPARE(fx().routes().linkRequests(), links);
        m_manager->cancelConnector();
        QVERIFY(!roleOf(IntegrationProvider::GoogleCalendar, "connecting").toBool());

        m_pane->toggle(QStringLiteral("hubspot"));
        QVERIFY(roleOf(IntegrationProvider::Hubspot, "connecting").toBool());
        QTRY_COMPARE(fx().routes().removals(), QStringList {QStringLiteral("hubspot")});
        QTRY_VERIFY(!roleOf(IntegrationProvider::Hubspot, "connected").toBool());
        QTRY_VERIFY(!roleOf(IntegrationProvider::Hubspot, "connecting").toBool());
        QCOMPARE(m_pane->subtitle(), QStringLiteral("0 of 17 connected"));
    }

    // The letter tile's gradient: always one of the four, the same for the
    // same connector, from an unsigned hash (no absolute value to overflow).
    void badgeIndexIsUnsigned()
    {
        for (const IntegrationProvider provider : records::kAllIntegrationProviders) {
            const int index = badgeIndex(provider);
            QVERIFY(index >= 0 && index < 4);
            QCOMPARE(badgeIndex(provider), index);
            QCOMPARE(roleOf(provider, "badgeIndex").toInt(), index);
        }
        // Keys whose signed hash is the smallest value stay within the list.
        for (const QString &key : {QStringLiteral("zoominfo"), QString(64, QChar(0xffff)), QString()})
            QVERIFY(design::logo::badgeIndex(key, 4) >= 0);
    }
};

QTEST_MAIN(TestIntegrationModels)
#include "tst_integrationmodels.moc"
