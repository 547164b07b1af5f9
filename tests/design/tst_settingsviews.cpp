// The settings building blocks as views, offscreen: each one made without a
// QML warning, the collapsible list's button, the bullet list's five rows,
// the switch row's signal, the flow layout's lines, and the favicon requests
// of logos and pills at a local devserver (one request per logo, none for
// an empty address). A small board of all of them goes to
// screenshots/settings.

#include "design/KitObject.h"
#include "design/TextRowsModel.h"
#include "design/Theme.h"
#include "devserver/DevServer.h"
#include "SnippetView.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using ph::devserver::DevServer;
using ph::devserver::Reply;
using ph::devserver::Request;
using ph::test::findItem;

namespace {

// Draws a coloured square of 64 pixels with a white one of 32 in its middle and returns it encoded
// as PNG, so the server needs no picture file.
QByteArray squarePng(const QColor &colour)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(QRect(16, 16, 32, 32), Qt::white);
    // Painting has to end before the image is saved, while the painter is still in scope.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes the result of a lookup as it is: an item that was not found counts as not shown.
// isVisible() also covers the parents, so an item in a hidden parent is not shown either.
bool shown(QQuickItem *item)
{
    return item && item->isVisible();
}

// Walks the visual tree through childItems() and counts the start item too. A hidden item ends its
// branch at once, so five cards of which two are hidden give 3.
int visibleNamed(QQuickItem *from, const QString &name)
{
    if (!from || !from->isVisible())
        return 0;
    int n = from->objectName() == name ? 1 : 0;
    for (QQuickItem *child : from->childItems())
        n += visibleNamed(child, name);
    return n;
}

} // namespace

// One server and one model serve the whole run, while views are local to each test. init() empties
// what a test may have left behind and cleanup() fails the test on any QML warning that is not
// expected, so a new test needs no warning check of its own.
class TestSettingsViews : public QObject
{
    Q_OBJECT

private:
    DevServer m_server;
    // Made anew in init() and dropped in cleanup(), so warnings are gathered test by test.
    std::unique_ptr<ph::test::QmlWarnings> m_warnings;
    ph::design::TextRowsModel m_rows;
    // Declared after m_rows, so it is destroyed before the model it watches.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // A view over a snippet of QML that imports the design module; `rows`
    // is the context property "rows".
    std::unique_ptr<QQuickView> view(const QByteArray &qml, QSize size = {420, 320})
    {
        // The context holds only a pointer and does not own the model. m_rows has to outlive every
        // view, which holds as long as views stay local to the tests.
        return ph::test::snippetView({}, qml, size, [this](QQmlContext &context) {
            context.setContextProperty(QStringLiteral("rows"), &m_rows);
        });
    }

    static QQuickItem *find(QQuickView &v, const char *name)
    {
        return findItem(v.rootObject(), QString::fromLatin1(name));
    }

    // Gives one entry per request and keeps repeats, so comparing the list also checks how many
    // requests were made.
    QStringList faviconDomains() const
    {
        QStringList domains;
        for (const Request &request : m_server.requestsTo(QStringLiteral("/s2/favicons")))
            domains << QUrlQuery(request.query).queryItemValue(QStringLiteral("domain"), QUrl::FullyDecoded);
        return domains;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(ph::design::registerBundledFonts() > 0);
        QVERIFY(m_server.listen());
        const QByteArray acme = squarePng(QColor(0x2E, 0x5A, 0x88));
        // The picture is captured by value because the handler runs long after this method has
        // returned.
        m_server.route("GET", "/s2/favicons", [acme](const Request &request) {
            const QUrlQuery query(request.query);
            const QString domain = query.queryItemValue(QStringLiteral("domain"), QUrl::FullyDecoded);
            if (domain == QLatin1String("acme.com"))
                return Reply {200, acme, {{"Content-Type", "image/png"}}, {}};
            return Reply::empty(404);
        });
        // Set before the first view is made, so that logos ask the local server from the start.
        ph::design::BrandLogos::setDefaultServices(m_server.baseUrl().resolved(QUrl(QStringLiteral("logo"))),
                                                   m_server.baseUrl());
        // In this mode a broken model rule is reported as a failure of the test that is running at
        // that moment.
        m_tester = std::make_unique<QAbstractItemModelTester>(&m_rows,
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void init()
    {
        // Requests are recorded across the whole run; without this the logo tests would count
        // those of earlier tests.
        m_server.clearRequests();
        m_rows.setTexts({});
        ph::test::QmlWarnings::seen().clear();
        m_warnings = std::make_unique<ph::test::QmlWarnings>();
    }

    void cleanup()
    {
        // The list of warnings is static, so it can still be read after the collector is gone.
        m_warnings.reset();
        // An icon the service does not have is the fallback's case, not a fault.
        QStringList warnings = ph::test::QmlWarnings::seen();
        // Works on a copy and drops just this one message, which a 404 from the server causes. Any
        // other warning still fails the test.
        warnings.removeIf([](const QString &w) { return w.contains(QLatin1String("QML Image: Error transferring")); });
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void collapsibleListShowsTheRestOnce()
    {
        m_rows.setTexts({"one", "two", "three", "four", "five"});
        auto v = view(R"(
            PHCollapsibleList {
                width: 300
                items: rows
                initialLimit: 3
                card: Rectangle {
                    required property string text
                    objectName: "card"
                    width: 200
                    height: 24
                    color: Theme.fill
                }
            })");
        QVERIFY(v);
        QCOMPARE(visibleNamed(v->rootObject(), "card"), 3);
        QQuickItem *more = find(*v, "showMore");
        QVERIFY(shown(more));
        // Five texts with a limit of 3 leave 2 for the button.
        QCOMPARE(more->property("accessibleName").toString(), QStringLiteral("Show 2 more"));
        // mouseClick takes window coordinates, so a point inside the button is mapped to the scene
        // first.
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, more->mapToScene({10, 5}).toPoint());
        QCOMPARE(visibleNamed(v->rootObject(), "card"), 5);
        // The button is hidden, not destroyed; the pointer is used again further down.
        QVERIFY(!more->isVisible());
        // Cards are centred in the column.
        QCOMPARE(find(*v, "card")->x(), 50.0);
        // An item more later shows at once; the button stays gone.
        m_rows.setTexts({"one", "two", "three", "four", "five", "six"});
        // The list stays expanded when the model grows, so the sixth card appears without another
        // click.
        QCOMPARE(visibleNamed(v->rootObject(), "card"), 6);
        QVERIFY(!more->isVisible());
    }

    void collapsibleListAtTheLimitHasNoButton()
    {
        m_rows.setTexts({"one", "two", "three"});
        // The cards here are plain Items that paint nothing. Visibility is a property and not a
        // matter of pixels, so they are counted all the same.
        auto v = view("PHCollapsibleList { width: 300; items: rows; initialLimit: 3\n"
                      "card: Item { required property string text; objectName: \"card\"; width: 20; height: 20 } }");
        QVERIFY(v);
        QCOMPARE(visibleNamed(v->rootObject(), "card"), 3);
        // Passes both when the button is hidden and when it was never made.
        QVERIFY(!shown(find(*v, "showMore")));
        // One more brings the button with the count 1.
        m_rows.setTexts({"one", "two", "three", "four"});
        // The button may appear only after events have run, so this waits for it instead of
        // checking once.
        QTRY_VERIFY(shown(find(*v, "showMore")));
        QCOMPARE(find(*v, "showMore")->property("accessibleName").toString(), QStringLiteral("Show 1 more"));
        QCOMPARE(visibleNamed(v->rootObject(), "card"), 3);
    }

    void bulletListShowsFiveRows()
    {
        m_rows.setTexts({"a", "b", "c", "d", "e", "f", "g"});
        auto v = view("BulletList { width: 300; label: \"Pains\"; items: rows }");
        QVERIFY(v);
        QCOMPARE(visibleNamed(v->rootObject(), "bulletRow"), 5);
    }

    void flowLayoutWrapsItsChildren()
    {
        // At width 100 the first line takes 40 + 6 + 50 = 96. The chip of 30 would need 132 and
        // wraps, and the chip of 120 is wider than the layout and stands alone.
        auto v = view(R"(
            PHFlowLayout {
                width: 100
                spacing: 6
                Repeater {
                    model: [40, 50, 30, 120]
                    Rectangle { required property int modelData; objectName: "chip" + modelData
                                implicitWidth: modelData; implicitHeight: 10 }
                }
            })");
        QVERIFY(v);
        QTRY_COMPARE(v->rootObject()->implicitHeight(), 10.0 * 3 + 6 * 2);
        QCOMPARE(find(*v, "chip40")->position(), QPointF(0, 0));
        QCOMPARE(find(*v, "chip50")->position(), QPointF(46, 0));
        QCOMPARE(find(*v, "chip30")->position(), QPointF(0, 16));
        QCOMPARE(find(*v, "chip120")->position(), QPointF(0, 32));
        // A wider layout takes the third chip onto the first line.
        v->rootObject()->setWidth(140);
        // 40 + 6 + 50 + 6 = 102 is the new x, and 102 + 30 = 132 fits into 140.
        QTRY_COMPARE(find(*v, "chip30")->position(), QPointF(102, 0));
    }

    void switchRowAsksAndLeavesTheValue()
    {
        auto v = view("SyncToggleRow { width: 400; title: \"Sync meetings\"; caption: \"Caption\"; isOn: false }");
        QVERIFY(v);
        // The root is known here only as a QQuickItem, so the signal is looked up by its signature
        // as text.
        QSignalSpy toggled(v->rootObject(), SIGNAL(toggled(bool)));
        QQuickItem *toggle = find(*v, "switch");
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, toggle->mapToScene({10, 10}).toPoint());
        QCOMPARE(toggled.size(), 1);
        // The signal carries the wanted value, the opposite of isOn, not the present one.
        QCOMPARE(toggled.first().first().toBool(), true);
        // The row only asks; its owner has to set isOn. If the row wrote the property itself, it
        // would break a binding the owner has put on it.
        QCOMPARE(v->rootObject()->property("isOn").toBool(), false);
    }

    // One favicon request per company logo, with the host of the address;
    // none for an empty one.
    void companyLogoRequests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("domains");
        // True just for the rows whose host comes out as acme.com, the one domain the server has a
        // picture for.
        QTest::addColumn<bool>("image");

        QTest::newRow("empty") << "" << QStringList {} << false;
        QTest::newRow("no scheme") << "acme.com" << QStringList {"acme.com"} << true;
        QTest::newRow("capitals") << "HTTP://WWW.ACME.COM" << QStringList {"acme.com"} << true;
        QTest::newRow("www. in the path") << "www.acme.com/www.team" << QStringList {"acme.com"} << true;
        // The request is made here as well; the 404 that answers it leads to the fallback.
        QTest::newRow("unknown site") << "https://globex.example" << QStringList {"globex.example"} << false;
    }

    void companyLogoRequests()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, domains);
        QFETCH(bool, image);
        // The address is pasted into a QML string literal, so a row must not hold a quote or a
        // backslash.
        auto v
            = view("CompanyLogo { size: 40; cornerRadius: 8; fallbackLetter: \"A\"; url: \"" + url.toUtf8() + "\" }");
        QVERIFY(v);
        // Waits for the outcome each row expects: the picture, or the error after a 404. The empty
        // address starts no load, so there is nothing to wait for.
        if (image)
            QTRY_VERIFY(v->rootObject()->property("showsImage").toBool());
        else if (!domains.isEmpty())
            QTRY_COMPARE(findItem(v->rootObject(), "logoImage")->property("status").toInt(), 3 /* Error */);
        // Leaves time for a second, unwanted request to arrive, which the comparison of the
        // domains would then show.
        QTest::qWait(50);
        QCOMPARE(faviconDomains(), domains);
        QCOMPARE(shown(find(*v, "fallbackAvatar")), !image);
    }

    // The guessed domain reaches the service whole, however it reads.
    void competitorPillRequests()
    {
        auto v = view("Row { spacing: 6; CompetitorPill { name: \"A&B Partners\" } CompetitorPill { name: \"#\" }\n"
                      "CompetitorPill { name: \"Acme Corp\" } }");
        QVERIFY(v);
        QTRY_COMPARE(faviconDomains().size(), 3);
        QStringList domains = faviconDomains();
        // The three pills load independently, so their requests may arrive in any order. Sorting
        // puts # and & before the letters.
        domains.sort();
        QCOMPARE(domains, (QStringList {"#.com", "a&b.com", "acme.com"}));
        // Only acme.com gets a picture; the other two pills fall back to their letter.
        QTRY_COMPARE(visibleNamed(v->rootObject(), "letterBadge"), 2);
    }

    void boardOfAllBlocks()
    {
        // Six texts go past both limits on the board, the five rows of the bullet list and the 2
        // of the collapsible list.
        m_rows.setTexts({"Long sales cycles with several approvers", "Data spread over tools", "Manual reporting",
                         "Onboarding takes weeks", "Forecasts drift", "Sixth, not shown"});
        // The one model feeds the bullet list, the tag list and the collapsible list at the same
        // time.
        auto v = view(R"(
            Rectangle {
                color: Theme.page
                Column {
                    x: 20; y: 20; width: 520; spacing: 16
                    PHSection {
                        width: parent.width
                        title: "Account"
                        icon: "person.circle.fill"
                        PHElevatedCard {
                            width: parent.width
                            backdrop: Theme.page
                            Row {
                                spacing: 12
                                GradientAvatar { letter: "M"; size: 40; index: 5; cornerRadius: 999 }
                                GradientAvatar { letter: ""; size: 40; index: 2; cornerRadius: 10 }
                                CompanyLogo { url: "WWW.Acme.com/about"; fallbackLetter: "A"; size: 40 }
                                CompanyLogo { url: ""; fallbackLetter: "G"; size: 40; cornerRadius: 999 }
                            }
                            StatusRow { width: parent.width; label: "Status"; value: "Up to date" }
                        }
                    }
                    PHSubLabel { width: parent.width; text: "Seller profile"; icon: "building.2" }
                    Row {
                        spacing: 24
                        SummaryField { width: 150; label: "Industry"; PHLabel { text: "Software"; color: Theme.phAccent } }
                        BulletList { width: 330; label: "Pains"; items: rows }
                    }
                    PHFlowTagList { width: parent.width; items: rows; foreground: Theme.phShellBright; background: Theme.fill }
                    PHFlowLayout {
                        width: parent.width; spacing: 6
                        CompetitorPill { name: "Acme Corp" }
                        CompetitorPill { name: "Globex" }
                        CompetitorPill { name: "Initech Ltd" }
                    }
                    PHCollapsibleList {
                        width: parent.width; items: rows; initialLimit: 2
                        card: PHElevatedCard { id: tip; required property string text; width: 300; backdrop: Theme.page
                                               PHLabel { text: tip.text } }
                    }
                    ShellCard { width: parent.width; flush: true; backdrop: Theme.page
                        SyncToggleRow { width: parent.width; title: "Sync meetings"; isOn: true
                                        caption: "Transcripts, summaries and people go to your account." } }
                }
            })",
                      {560, 900});
        QVERIFY(v);
        // Status 1 is Image.Ready. Grabbing earlier could catch the board before the logo has
        // loaded.
        QTRY_VERIFY(findItem(v->rootObject(), "logoImage")->property("status").toInt() == 1);
        // The wait above follows one logo only; this pause gives the pills time for their own
        // answers.
        QTest::qWait(100);
        const QImage picture = v->grabWindow();
        // The picture is only checked for having content, not compared with a stored one, so a
        // change of style does not fail here.
        QVERIFY(ph::test::hasContent(picture));
        const QString dir = ph::test::screenshotDir() + QStringLiteral("/settings");
        // mkpath() also succeeds when the folder is already there, so repeated runs work.
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(picture.save(dir + QStringLiteral("/building-blocks.png")));
    }
};

QTEST_MAIN(TestSettingsViews)
#include "tst_settingsviews.moc"
