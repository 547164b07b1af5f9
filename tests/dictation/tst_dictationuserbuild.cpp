// Linked as a user build (the application's kind): where dictation's cloud
// routes may go. The development backend on this computer answers over plain
// http (make run); any other host needs HTTPS.

#include "core/BuildKind.h"
#include "dictation/CloudExchange.h"

#include <QTest>

using ph::dictation::CloudHosts::allowed;

class TestDictationUserBuild : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!ph::developerBuild()); }

    void hostsNeedHttpsOffThisComputer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://api.groq.com/openai/v1/" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:18080/api/dictation/" << true;
        QTest::newRow("http localhost") << "http://localhost:18080/groq/" << true;
        QTest::newRow("http loopback, IPv6") << "http://[::1]:18080/openai/" << true;
        QTest::newRow("http elsewhere") << "http://api.example.com/api/dictation/" << false;
        QTest::newRow("http to a name that starts like loopback") << "http://127.0.0.1.example.com/groq/" << false;
        QTest::newRow("http on the local network") << "http://192.168.1.20:18080/groq/" << false;
        QTest::newRow("ftp loopback") << "ftp://127.0.0.1/groq/" << false;
        QTest::newRow("no host") << "http:///groq/" << false;
    }
    void hostsNeedHttpsOffThisComputer()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(::allowed(QUrl(url)), allowed);
    }
};

QTEST_GUILESS_MAIN(TestDictationUserBuild)
#include "tst_dictationuserbuild.moc"
