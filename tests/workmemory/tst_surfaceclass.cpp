// The class of a screen surface: the domain table first, then the
// application table, and the classes' text values.

#include "workmemory/WorkMemorySurfaceClass.h"

#include <QTest>

using namespace ph::workmemory;
using Domain = std::optional<QString>;

class TestSurfaceClass : public QObject
{
    Q_OBJECT

private slots:
    void classify_data()
    {
        QTest::addColumn<Domain>("domain");
        QTest::addColumn<QString>("app");
        QTest::addColumn<WorkMemorySurfaceClass>("surface");
        QTest::newRow("domain, trimmed and lower-cased")
            << Domain(" App.HubSpot.com\t") << "Firefox" << WorkMemorySurfaceClass::DealEvidence;
        QTest::newRow("domain wins over the application")
            << Domain("www.youtube.com") << "Slack" << WorkMemorySurfaceClass::Personal;
        QTest::newRow("unknown domain: the application")
            << Domain("acme.example") << "Thunderbird" << WorkMemorySurfaceClass::Conversation;
        QTest::newRow("newtab is not looked up") << Domain("newtab") << "Zotero" << WorkMemorySurfaceClass::Learning;
        QTest::newRow("empty domain") << Domain("  ") << "Files" << WorkMemorySurfaceClass::Ambient;
        QTest::newRow("no domain, application any case") << Domain() << "SPOTIFY" << WorkMemorySurfaceClass::Personal;
        QTest::newRow("neither") << Domain("acme.example") << "Firefox" << WorkMemorySurfaceClass::Unclassified;
    }

    void classify()
    {
        QFETCH(Domain, domain);
        QFETCH(QString, app);
        QFETCH(WorkMemorySurfaceClass, surface);
        QCOMPARE(classifySurface(domain, app), surface);
    }

    void texts()
    {
        const QList<std::pair<WorkMemorySurfaceClass, QString>> texts {
            {WorkMemorySurfaceClass::DealEvidence, "deal evidence"},
            {WorkMemorySurfaceClass::Conversation, "conversation"},
            {WorkMemorySurfaceClass::Learning, "learning"},
            {WorkMemorySurfaceClass::Personal, "personal"},
            {WorkMemorySurfaceClass::Ambient, "ambient"},
            {WorkMemorySurfaceClass::Unclassified, "unclassified"},
        };
        for (const auto &[surface, text] : texts) {
            QCOMPARE(surfaceClassText(surface), text);
            QCOMPARE(surfaceClassFromText(text), std::optional(surface));
        }
        QCOMPARE(surfaceClassFromText(u"Learning"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSurfaceClass)
#include "tst_surfaceclass.moc"
