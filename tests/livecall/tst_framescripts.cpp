#include "devserver/DevServer.h"
#include "devserver/FrameScript.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using ph::devserver::DevServer;
using ph::devserver::FrameScript;

class TestFrameScripts : public QObject
{
    Q_OBJECT

private slots:
    void bundledScriptsLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lastCheckpoint");
        QTest::newRow("normal call") << "normal-call"
                                     << "ended";
        QTest::newRow("cue storm") << "cue-storm"
                                   << "urgent-cleared";
        QTest::newRow("canvas-heavy call") << "canvas-heavy"
                                           << "second-pass";
    }
    void bundledScriptsLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, lastCheckpoint);
        const auto script = FrameScript::named(name);
        QVERIFY2(script, qPrintable(script ? QString() : script.error()));
        QVERIFY(!script->title().isEmpty());
        QCOMPARE(script->checkpoint(lastCheckpoint), script->frames().size());
        QVERIFY(script->checkpoint(QStringLiteral("no such checkpoint")) < 0);
    }

    void malformedScriptsNameTheLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("no time") << QByteArray("# c\n{\"type\":\"pong\"}\n")
                                 << "line 2: expected a time in seconds, then a JSON frame";
        QTest::newRow("backwards") << QByteArray("2 {\"type\":\"a\"}\n1 {\"type\":\"b\"}\n")
                                   << "line 2: the time goes backwards";
        QTest::newRow("not an object") << QByteArray("0 [1]\n") << "line 1: the frame is not one JSON object";
        QTest::newRow("twice named") << QByteArray("== a\n== a\n") << "line 2: checkpoint \"a\" is named twice";
        QTest::newRow("negative time") << QByteArray("-1 {}\n")
                                       << "line 1: expected a time in seconds, then a JSON frame";
    }
    void malformedScriptsNameTheLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const auto parsed = FrameScript::parse(text);
        QVERIFY(!parsed);
        QCOMPARE(parsed.error(), error);
        const auto missing = FrameScript::named(QStringLiteral("missing"));
        QVERIFY(!missing);
        QVERIFY(missing.error().contains(QStringLiteral("missing.frames")));
    }

    void playsOverTheDevserversSocket()
    {
        const auto script = FrameScript::named(QStringLiteral("cue-storm"));
        QVERIFY(script);
        DevServer server;
        server.onWebSocket(QStringLiteral("/ws/coach/"),
                           [&](QWebSocket *socket, const QUrl &) { script->play(socket, 100.0); });
        QVERIFY(server.listen());

        QWebSocket client;
        QStringList received;
        connect(&client, &QWebSocket::textMessageReceived, this, [&](const QString &text) { received << text; });
        QUrl url = server.baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/ws/coach/812/"));
        client.open(url);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), script->frames().size(), 10000);
        QCOMPARE(received.first().toUtf8(), script->frames().first().json);
        QCOMPARE(received.last().toUtf8(), script->frames().last().json);
    }
};

QTEST_GUILESS_MAIN(TestFrameScripts)
#include "tst_framescripts.moc"
