// The class of a screen surface: a page by the longest listed domain it ends
// with at a label boundary, a window without one by its application, and the
// classes' texts and labels.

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
        QTest::newRow("Google Meet over Google")
            << Domain("meet.google.com") << "Chrome" << WorkMemorySurfaceClass::Conversation;
        QTest::newRow("Google search") << Domain("www.google.com") << "Chrome" << WorkMemorySurfaceClass::Learning;
        QTest::newRow("another Google site")
            << Domain("docs.google.com") << "Chrome" << WorkMemorySurfaceClass::Learning;
        QTest::newRow("Apple Music over Apple")
            << Domain("music.apple.com") << "Firefox" << WorkMemorySurfaceClass::Ambient;
        QTest::newRow("another Apple page")
            << Domain("www.apple.com") << "Firefox" << WorkMemorySurfaceClass::Unclassified;
        QTest::newRow("a listed domain inside another label")
            << Domain("google.com.acme.example") << "Chrome" << WorkMemorySurfaceClass::Unclassified;
        QTest::newRow("a listed domain ending a longer label")
            << Domain("notgoogle.com") << "Chrome" << WorkMemorySurfaceClass::Unclassified;
        QTest::newRow("spaces and capitals")
            << Domain("  MEET.Google.COM ") << "Chrome" << WorkMemorySurfaceClass::Conversation;
        QTest::newRow("an unlisted site in a listed application")
            << Domain("acme.example") << "Slack" << WorkMemorySurfaceClass::Unclassified;
        QTest::newRow("a known domain, the photo library")
            << Domain("www.youtube.com") << "Photos" << WorkMemorySurfaceClass::Ambient;
        QTest::newRow("newtab: the application") << Domain("newtab") << "SLACK" << WorkMemorySurfaceClass::Conversation;
        QTest::newRow("empty domain, padded application")
            << Domain("  ") << "  Spotify " << WorkMemorySurfaceClass::Ambient;
        QTest::newRow("no domain, the Zoom client") << Domain() << "zoom.us" << WorkMemorySurfaceClass::Conversation;
        QTest::newRow("no domain, unlisted application") << Domain() << "Files" << WorkMemorySurfaceClass::Unclassified;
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
        QCOMPARE(surfaceLabel(WorkMemorySurfaceClass::DealEvidence), std::optional<QString>(u"deal evidence"_qs));
        QCOMPARE(surfaceLabel(WorkMemorySurfaceClass::Unclassified), std::nullopt);
        QCOMPARE(domainClass(u"eu.salesforce-sites.com"), std::optional(WorkMemorySurfaceClass::DealEvidence));
        QCOMPARE(domainClass(u"acme.example"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSurfaceClass)
#include "tst_surfaceclass.moc"
