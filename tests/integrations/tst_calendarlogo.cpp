// The calendar logos: Google Calendar's day logo from its image host (here
// the development backend, as `make run` configures it), asked for once and
// not again on later draws; Outlook Calendar drawn without the network; the
// letter tile when the host cannot be reached.

#include "../dashboard/AppFixture.h"

#include "design/BrandLogo.h"
#include "design/KitObject.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTcpServer>

using namespace ph;

// Loads the logo view in a real window against the fixture's server, then reads the outcome from
// two sides: QML properties of the root object and its named children, and the list of requests
// the server received. init() builds a new AppFixture for each test function and cleanup()
// destroys it, so request counts do not carry over. The views are locals of the test functions, so
// they are gone before cleanup() takes the fixture and its server away.
class TestCalendarLogo : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::AppFixture> m_app;

    // Matches on the path prefix, so an image for any day counts while other traffic to the same
    // server does not.
    qsizetype logoRequests() const
    {
        qsizetype count = 0;
        for (const auto &request : m_app->server.requests())
            count += request.path.startsWith(QLatin1String("/calendar/images/")) ? 1 : 0;
        return count;
    }

    // An empty host leaves the fixture's configuration in place. The caller owns the returned view
    // and has to keep it alive while it uses items found in it.
    std::unique_ptr<QQuickView> show(const QString &provider, const QUrl &host = {})
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // The image host is a setting, read when the view's engine makes
        // its BrandLogos.
        if (!host.isEmpty())
            AppConfig::setInfoDictionary(Json {{"CALENDAR_LOGO_URL", host.toString().toStdString()}});
        // setSource() creates the root object, so the initial properties have to be in place
        // before it.
        view->setInitialProperties({{QStringLiteral("provider"), provider}, {QStringLiteral("size"), 40}});
        view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Design/CalendarLogoView.qml")));
        // Load errors are only logged, and the view is returned all the same.
        if (view->status() != QQuickView::Ready)
            qWarning() << view->errors();
        view->show();
        return view;
    }

private slots:
    void init() { m_app = std::make_unique<test::AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void urlAndBadge()
    {
        const QUrl base(QStringLiteral("https://images.example"));
        QCOMPARE(design::logo::calendarLogoUrl(base, 7).toString(),
                 QStringLiteral("https://images.example/calendar/images/dynamiclogo_2020q4/calendar_7_2x.png"));
        QCOMPARE(design::logo::calendarLogoUrl(base, 31).path().section(u'/', -1),
                 QStringLiteral("calendar_31_2x.png"));
        // Days run from 1 to 31. A day outside that range, or an empty base, gives an invalid URL
        // instead of an address that cannot exist.
        QVERIFY(!design::logo::calendarLogoUrl(base, 0).isValid());
        QVERIFY(!design::logo::calendarLogoUrl(base, 32).isValid());
        QVERIFY(!design::logo::calendarLogoUrl(QUrl(), 7).isValid());
        // Always within the list, the same for the same key.
        for (const char *key : {"google", "microsoft", "", "a", "\xff\xff"}) {
            // fromLatin1() turns the last key into two U+00FF characters, so a non-ASCII key is
            // covered as well as the empty one.
            const int index = design::logo::badgeIndex(QString::fromLatin1(key), 4);
            QVERIFY(index >= 0 && index < 4);
            QCOMPARE(design::logo::badgeIndex(QString::fromLatin1(key), 4), index);
        }
        // With a count of 0 there is no valid index, and the result is fixed as 0.
        QCOMPARE(design::logo::badgeIndex(QStringLiteral("google"), 0), 0);
    }

    void googleLogoOncePerDay()
    {
        auto view = show(QStringLiteral("google"));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem *root = view->rootObject();
        QVERIFY(root);
        // The image arrives asynchronously, so the stage is polled until it changes.
        QTRY_COMPARE(root->property("stage").toString(), QStringLiteral("logo"));
        const QUrl url = root->property("logoUrl").toUrl();
        QCOMPARE(
            url.path(),
            QStringLiteral("/calendar/images/dynamiclogo_2020q4/calendar_%1_2x.png").arg(QDate::currentDate().day()));
        // Grabbing forces a new draw, and the short wait runs the event loop so that a repeated
        // request would reach the server before the count is taken.
        for (int i = 0; i < 5; ++i) {
            view->grabWindow();
            QTest::qWait(20);
        }
        QCOMPARE(logoRequests(), 1);
        auto *tile = root->findChild<QQuickItem *>(QStringLiteral("logoTile"));
        // For size 40 the corner radius is 10, a quarter of the size, and the logo is 40 * 0.56 =
        // 22.4 wide.
        QCOMPARE(tile->property("radius").toDouble(), 10.0);
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("calendarLogo"))->width(), 40 * 0.56);
    }

    void outlookIsDrawn()
    {
        auto view = show(QStringLiteral("microsoft"));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QCOMPARE(view->rootObject()->property("stage").toString(), QStringLiteral("drawn"));
        QVERIFY(view->rootObject()->findChild<QQuickItem *>(QStringLiteral("outlookDrawing"))->isVisible());
        // A request would go out asynchronously, so a count taken at once could miss it.
        QTest::qWait(100);
        QCOMPARE(logoRequests(), 0);
    }

    // No host: the letter tile, of the same size and corners, never blank.
    void letterWithoutNetwork()
    {
        // Listening without a port number lets the system pick a free one. Closing the server
        // again leaves an address on this computer where nothing answers, so the load fails
        // without leaving the machine.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl host(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        auto view = show(QStringLiteral("google"), host);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem *root = view->rootObject();
        // Waiting for the error status first ties the letter stage checked below to a failed load,
        // not to one still under way.
        QTRY_COMPARE(root->findChild<QQuickItem *>(QStringLiteral("calendarLogo"))->property("status").toInt(),
                     int(3)); // Image.Error
        QCOMPARE(root->property("stage").toString(), QStringLiteral("letter"));
        auto *tile = root->findChild<QQuickItem *>(QStringLiteral("letterTile"));
        QVERIFY(tile->isVisible());
        QCOMPARE(tile->width(), 40.0);
        QCOMPARE(tile->property("radius").toDouble(), 10.0);
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("letter"))->property("text").toString(),
                 QStringLiteral("G"));
    }
};

QTEST_MAIN(TestCalendarLogo)
#include "tst_calendarlogo.moc"
