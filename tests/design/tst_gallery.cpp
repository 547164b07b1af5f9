// Renders every board of the design gallery offscreen to PNG files and checks
// that each state drew; then drives the interactive components with the mouse
// and keyboard. Logos come from a local devserver: no request leaves the
// machine.

#include "design/KitObject.h"
#include "design/Theme.h"
#include "devserver/DevServer.h"
#include "SnippetView.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <memory>

using ph::devserver::DevServer;
using ph::devserver::Reply;
using ph::devserver::Request;

namespace {

// Draws a stand-alone test logo: an 88-pixel disc on a transparent 96-pixel square with a white
// letter in the middle, returned as PNG bytes. The letter uses the design font, so initTestCase()
// registers the bundled fonts before it calls this.
QByteArray pngOf(const QColor &colour, const QString &letter)
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 88, 88));
    p.setPen(Qt::white);
    QFont font = ph::design::textFont(54, QFont::Bold);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 96, 96), Qt::AlignCenter, letter);
    // Ends painting before the image is encoded; otherwise the painter would stay active on it
    // until the function returns.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Reply image(const QByteArray &png)
{
    Reply reply {200, png, {{"Content-Type", "image/png"}}, {}};
    return reply;
}

// Counts the different pixel values at every second column of every second row, about a quarter of
// the image. A blank area gives 1. Marks one pixel wide on an odd row or column are not seen, so
// the result is a test for "something drew", not an exact count.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class TestGallery : public QObject
{
    Q_OBJECT

private:
    // One server for the whole class, so its log of requests carries over from test to test;
    // logosAskTheServicesForTwiceTheSize() reads what the logo board asked for earlier.
    DevServer m_server;
    // Folder for the board pictures: PH_GALLERY_OUT if set, else ph-gallery in the temporary
    // directory. initTestCase() creates it before any board is saved.
    QString m_out;

    // A view over a snippet of QML that imports the design module.
    std::unique_ptr<QQuickView> view(const QByteArray &qml, QSize size = {480, 320})
    {
        // The layouts import is added for snippets that use attached properties such as
        // Layout.fillWidth, as the chevron's row does.
        return ph::test::snippetView("import QtQuick.Layouts\n", qml, size);
    }

    // Searches the descendants of the root but not the root itself, so a test whose subject is the
    // outermost item takes rootObject() instead. Gives null when no item has the name.
    static QQuickItem *child(QQuickView *v, const char *name)
    {
        return v->rootObject()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

    // Sends a press and a release for each byte, so the text must be plain ASCII. The keys go to
    // whichever item has focus, which is why the callers click the field and wait for isFocused
    // first.
    static void typeText(QWindow *window, const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }

    // Mouse events take window coordinates while an item knows only its place in its parent, so
    // the centre is mapped through the scene and rounded to whole pixels.
    static QPoint centreOf(QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

private slots:
    // A warning from a component of the module is a fault in it.
    void init() { QTest::failOnWarning(QRegularExpression("qrc:/Parleyhound/Design/")); }

    // Runs once before all tests. The fonts come first because the logos are drawn with them, and
    // the server listens before its base address is handed to the logo component.
    void initTestCase()
    {
        QVERIFY(ph::design::registerBundledFonts() > 0);
        QVERIFY(m_server.listen());
        // The routes prepare three outcomes: acme.com has a logo, globex.com has only a favicon,
        // and another domain gets 404 from both services and ends at its initial. The exact path
        // must win over the wildcard below it.
        m_server.route("GET", "/logo/acme.com", image(pngOf(QColor(0x2E, 0x5A, 0x88), "A")));
        m_server.route("GET", "/logo/*", Reply::empty(404));
        const QByteArray favicon = pngOf(QColor(0x8A, 0x6B, 0x3F), "G");
        // The picture is captured by value because the handler is called long after this function
        // has returned.
        m_server.route("GET", "/s2/favicons", [favicon](const Request &request) {
            const QUrlQuery query(request.query);
            return query.queryItemValue("domain") == "globex.com" ? image(favicon) : Reply::empty(404);
        });
        // The two bases differ: a domain is appended straight to the logo base, so that one needs
        // the "logo" segment, while the favicon address brings its own /s2/favicons path.
        ph::design::BrandLogos::setDefaultServices(m_server.baseUrl().resolved(QUrl("logo")), m_server.baseUrl());

        m_out = qEnvironmentVariable("PH_GALLERY_OUT", QDir::temp().filePath("ph-gallery"));
        QVERIFY(QDir().mkpath(m_out));
    }

    // One row per board, so a failure names its board and the others still run. The row text also
    // becomes the name of the picture file.
    void rendersEveryBoard_data()
    {
        QTest::addColumn<QString>("board");
        for (const char *b :
             {"theme", "forms", "auth", "shell", "controls", "small", "player", "charts", "table", "logo"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }

    void rendersEveryBoard()
    {
        QFETCH(QString, board);
        QQuickView v;
        // The import path and the initial properties have to be set before setSource(), which
        // loads the QML and creates the root with its board already chosen.
        v.engine()->addImportPath(QStringLiteral("qrc:/"));
        v.setInitialProperties({{"board", board}});
        v.setSource(QUrl::fromLocalFile(qEnvironmentVariable("PH_TEST_DATA") + "/gallery/Gallery.qml"));
        QCOMPARE(v.status(), QQuickView::Ready);
        QQuickItem *root = v.rootObject();
        // The window takes the board's own size, so the picture covers the whole board.
        v.resize(int(root->width()), int(root->height()));
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));

        // Three failed transfers are expected: globex.com at the logo service, then initech.com at
        // the logo and at the favicon service. An ignored message that never arrives fails the
        // test too, so the number must follow the board's logos.
        if (board == "logo") {
            // Qt's image loader reports each failed transfer; the view falls back.
            for (int i = 0; i < 3; ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error transferring .* Not Found"));
            auto stage = [&](const char *name) {
                return child(&v, name)->property("stage").toString();
            };
            // The stages move on as replies arrive, so these three are waited for. The logo
            // without a name has nothing to load and must show its initial at once.
            QTRY_COMPARE(stage("logoFromService"), QStringLiteral("logo"));
            QTRY_COMPARE(stage("logoFromFavicon"), QStringLiteral("favicon"));
            QTRY_COMPARE(stage("logoInitial"), QStringLiteral("initial"));
            QCOMPARE(stage("logoEmpty"), QStringLiteral("initial"));
        }
        // Let entrances and the section toggle settle.
        QTest::qWait(400);

        const QImage shot = v.grabWindow();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(m_out + "/" + board + ".png"));

        // States are found by object name: a cell's name begins with "state:" and its drawn part
        // is a child called "content". A new state needs both to be checked here.
        const QList<QQuickItem *> items = root->findChildren<QQuickItem *>();
        int cells = 0;
        for (QQuickItem *cell : items) {
            if (!cell->objectName().startsWith(QLatin1String("state:")))
                continue;
            ++cells;
            // Direct children only, so an item deeper inside a component that happens to be called
            // "content" is not measured in its place.
            auto *content = cell->findChild<QQuickItem *>(QStringLiteral("content"), Qt::FindDirectChildrenOnly);
            QVERIFY2(content && content->height() > 0, qPrintable(cell->objectName() + " has no content"));
            // Clipped to the picture because copying beyond an image's edge adds transparent
            // pixels, which would count as one more colour.
            const QRect rect = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()))
                                   .toAlignedRect()
                                   .intersected(shot.rect());
            // More than two colours are required, so a single flat shape on a plain background
            // still counts as nothing drawn.
            QVERIFY2(distinctColours(shot.copy(rect)) > 2, qPrintable(cell->objectName() + " drew nothing"));
        }
        // Without this a board that yields no cells would pass, as the loop above would have
        // checked nothing.
        QVERIFY2(cells > 0, "the board has no states");
    }

    // Reads the requests left in the server's log when rendersEveryBoard() showed the logo board.
    // Qt Test runs the functions in order of declaration, so this one has to stay below it; run
    // alone it finds no sizes and fails.
    void logosAskTheServicesForTwiceTheSize()
    {
        // The gallery shows Acme at 48 and at 32 points.
        QStringList sizes;
        for (const Request &r : m_server.requestsTo(QStringLiteral("/logo/acme.com"))) {
            const QUrlQuery query(r.query);
            sizes << query.queryItemValue("size");
            QCOMPARE(query.queryItemValue("retina"), QStringLiteral("true"));
            QCOMPARE(query.queryItemValue("format"), QStringLiteral("png"));
            QVERIFY(!query.queryItemValue("token").isEmpty());
        }
        // Replies may be asked for in any order and more than once, so only the set of sizes is
        // compared: 32 doubles to 64 and 48 to 96. They are sorted as text, which suits two-digit
        // numbers.
        sizes.sort();
        sizes.removeDuplicates();
        QCOMPARE(sizes, (QStringList {"64", "96"}));

        // The favicon is asked for only after the logo service failed; a name
        // of words that are not noise words, or no name at all, asks nothing.
        QStringList faviconDomains;
        for (const Request &r : m_server.requestsTo(QStringLiteral("/s2/favicons")))
            faviconDomains << QUrlQuery(r.query).queryItemValue("domain");
        QVERIFY(faviconDomains.contains("globex.com"));
        QVERIFY(faviconDomains.contains("initech.com"));
        QVERIFY(!faviconDomains.contains("acme.com"));
        // A missing name would show as a logo path that ends at the slash or as an empty domain in
        // the favicon query. The "&" in the pattern is there because the size follows the domain.
        for (const Request &r : m_server.requests())
            QVERIFY2(r.path != "/logo/" && !r.query.contains("domain=&"), qPrintable(r.url.toString()));
    }

    void codeInputKeepsDigitsOnly()
    {
        auto v = view("PHOTPInput { objectName: 'code'; x: 20; y: 20; maxLength: 6 }");
        QVERIFY(v);
        QQuickItem *code = v->rootObject();
        // Without focus no box is active. With focus the active slot is the number of digits
        // entered, held at the last box: three digits give slot 3, six give 5 because the boxes
        // count from 0.
        QCOMPARE(code->property("activeSlot").toInt(), -1);
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, centreOf(code));
        QTRY_VERIFY(code->property("isFocused").toBool());
        QCOMPARE(code->property("activeSlot").toInt(), 0);
        typeText(v.get(), "12a3");
        QCOMPARE(code->property("value").toString(), QStringLiteral("123"));
        QCOMPARE(code->property("activeSlot").toInt(), 3);
        // Only 4, 5 and 6 still fit; the four digits after them are dropped and do not push out
        // earlier ones.
        typeText(v.get(), "4567890");
        QCOMPARE(code->property("value").toString(), QStringLiteral("123456"));
        QCOMPARE(code->property("activeSlot").toInt(), 5);
        // Removing the sixth digit leaves slot 5 active, since that box is now the empty one to
        // fill next. Only the second Backspace moves the slot back to 4.
        QTest::keyClick(v.get(), Qt::Key_Backspace);
        QCOMPARE(code->property("value").toString(), QStringLiteral("12345"));
        QCOMPARE(code->property("activeSlot").toInt(), 5);
        QTest::keyClick(v.get(), Qt::Key_Backspace);
        QCOMPARE(code->property("activeSlot").toInt(), 4);
    }

    void passwordEyeKeepsThePassword()
    {
        auto v = view("PHPasswordField { x: 20; y: 20; width: 300; label: 'Password'; placeholder: 'Password' }");
        QVERIFY(v);
        QQuickItem *field = v->rootObject();
        // The click gives the field focus; it lands left of the centre, away from the eye, which
        // would flip isVisible.
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, centreOf(field) + QPoint(-60, 0));
        QTRY_VERIFY(field->property("isFocused").toBool());
        typeText(v.get(), "s3cret!");
        QCOMPARE(field->property("text").toString(), QStringLiteral("s3cret!"));
        QVERIFY(!field->property("isVisible").toBool());
        // The text is compared again after the switch, because showing the password must change
        // only how it is drawn.
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, centreOf(child(v.get(), "eye")));
        QVERIFY(field->property("isVisible").toBool());
        QCOMPARE(field->property("text").toString(), QStringLiteral("s3cret!"));
    }

    void glanceSectionTogglesOnItsChevronOnly()
    {
        auto v = view("GlanceSection { x: 10; y: 10; width: 300; title: 'Talk time'; defaultOpen: false;"
                      "  Text { text: 'body' } }");
        QVERIFY(v);
        QQuickItem *section = v->rootObject();
        QVERIFY(!section->property("open").toBool());
        // The title does not react.
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, section->mapToScene(QPointF(150, 15)).toPoint());
        QVERIFY(!section->property("open").toBool());
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, centreOf(child(v.get(), "toggle")));
        QVERIFY(section->property("open").toBool());
        // The button's spoken name tells what the next press does, so an open section offers to
        // collapse.
        QCOMPARE(child(v.get(), "toggle")->property("accessibleName").toString(), QStringLiteral("Collapse Talk time"));
    }

    void playerSeeksWithinItsStrip()
    {
        auto v = view("PHCallPlayer { x: 120; y: 20; width: 228; duration: 100; position: 10 }");
        QVERIFY(v);
        QQuickItem *player = v->rootObject();
        QQuickItem *strip = child(v.get(), "waveform");
        // The positions below rest on this width: a press 50 from the left is a quarter of 200, so
        // 25 of a duration of 100. The player stands at x 120 to leave room in the window for
        // dragging past the strip's left end.
        QCOMPARE(strip->width(), 200.0);
        // The signal is named as text because QQuickItem, the type held here, has no seek member
        // to point to.
        QSignalSpy seeks(player, SIGNAL(seek(double)));
        const QPoint origin = strip->mapToScene(QPointF(0, 24)).toPoint();
        QTest::mousePress(v.get(), Qt::LeftButton, {}, origin + QPoint(50, 0));
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.last().first().toDouble(), 25.0);
        // Dragging past either end seeks to the start or the end.
        QTest::mouseMove(v.get(), origin + QPoint(-80, 0));
        QTRY_COMPARE(seeks.last().first().toDouble(), 0.0);
        QTest::mouseMove(v.get(), origin + QPoint(300, 0));
        QTRY_COMPARE(seeks.last().first().toDouble(), 100.0);
        QTest::mouseRelease(v.get(), Qt::LeftButton, {}, origin + QPoint(300, 0));

        // Without a duration the strip does not seek.
        player->setProperty("duration", 0);
        // The spy still holds the drag's seeks, so the click is judged by whether the count grows,
        // not by an empty list.
        const qsizetype before = seeks.size();
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, origin + QPoint(50, 0));
        QCOMPARE(seeks.size(), before);
    }

    // The outline over a list model: the row holding the position is the
    // active one, also after rows come, go and move their start.
    void sectionsFollowTheirModel()
    {
        // The small functions in the snippet let the test change the list model from C++ through
        // invokeMethod(), so the outline has to notice changes inside the model rather than a new
        // model.
        auto v = view("PHCallSections { width: 400; position: 40;"
                      "  function removeRow(i) { rows.remove(i) }"
                      "  function setStart(i, at) { rows.setProperty(i, 'at', at) }"
                      "  function insertRow(i, at, title) { rows.insert(i, { at: at, title: title }) }"
                      "  sections: ListModel { id: rows;"
                      "    ListElement { at: 0; title: 'A' } ListElement { at: 30; title: 'B'; note: 'n' }"
                      "    ListElement { at: 60; title: 'C' } } }");
        QVERIFY(v);
        QQuickItem *outline = v->rootObject();
        // The starts are 0, 30 and 60 and the position is 40, so B at index 1 holds it. Once A is
        // removed B is still the active row, but its index is 0.
        QCOMPARE(outline->property("activeIndex").toInt(), 1);
        QVERIFY(QMetaObject::invokeMethod(outline, "removeRow", Q_ARG(QVariant, 0)));
        QCOMPARE(outline->property("activeIndex").toInt(), 0);
        // With B moved to 45 the starts are 45 and 60, both after 40, so no row is active.
        QVERIFY(QMetaObject::invokeMethod(outline, "setStart", Q_ARG(QVariant, 0), Q_ARG(QVariant, 45)));
        QCOMPARE(outline->property("activeIndex").toInt(), -1);
        // The new row at 10 goes in front and is the last start not after 40. The starts are then
        // 10, 45 and 60, and position 70 below selects index 2.
        QVERIFY(QMetaObject::invokeMethod(outline, "insertRow", Q_ARG(QVariant, 0), Q_ARG(QVariant, 10),
                                          Q_ARG(QVariant, QStringLiteral("Z"))));
        QCOMPARE(outline->property("activeIndex").toInt(), 0);
        outline->setProperty("position", 70);
        QCOMPARE(outline->property("activeIndex").toInt(), 2);
        QSignalSpy seeks(outline, SIGNAL(seek(double)));
        // Rows are in the item tree, not the object tree.
        QQuickItem *row = nullptr;
        // Held in a std::function so that the lambda can call itself by name. It walks the child
        // items and recognises the row by its spoken name, which is the section's title.
        const std::function<void(QQuickItem *)> find = [&](QQuickItem *at) {
            if (at->property("accessibleName").toString() == u"C")
                row = at;
            for (QQuickItem *child : at->childItems())
                find(child);
        };
        find(outline);
        QVERIFY(row);
        QTest::mouseClick(v.get(), Qt::LeftButton, {}, row->mapToScene(row->boundingRect().center()).toPoint());
        QCOMPARE(seeks.size(), 1);
        // A row seeks to its own start, 60, and not to the current position, 70.
        QCOMPARE(seeks.last().first().toDouble(), 60.0);
    }

    void tableRowsAnswerOnlyWithATapAction()
    {
        // The snippet declares tapped and taps itself, so the test can read what the action did.
        // The %1 marks where a tap action is put in or left out.
        const QByteArray table = "PHDataTable { property string tapped; property int taps; width: 400;"
                                 "  columns: [{ label: 'Name' }]; rows: [{ name: 'a' }, { name: 'b' }];"
                                 "  cellText: (row, column) => row.name; %1 }";
        {
            auto v = view(QByteArray(table).replace("%1", "rowTapAction: row => { tapped = row.name; taps++ }"));
            QVERIFY(v);
            // Header 34, first row 44, hairline 1, second row.
            QTest::mouseClick(v.get(), Qt::LeftButton, {}, QPoint(200, 34 + 44 + 1 + 22));
            QCOMPARE(v->rootObject()->property("tapped").toString(), QStringLiteral("b"));
            QCOMPARE(v->rootObject()->property("taps").toInt(), 1);
        }
        {
            auto v = view(QByteArray(table).replace("%1", ""));
            QVERIFY(v);
            QTest::mouseClick(v.get(), Qt::LeftButton, {}, QPoint(200, 34 + 22));
            QCOMPARE(v->rootObject()->property("taps").toInt(), 0);
        }
    }

    void chevronFollowsItsRowsHover()
    {
        auto v = view("Column { ShellRow { objectName: 'row'; width: 300; rowHeight: 44;"
                      "  Item { Layout.fillWidth: true } ShellChevron { objectName: 'inRow' } }"
                      "  ShellChevron { objectName: 'alone' } }");
        QVERIFY(v);
        QQuickItem *inRow = child(v.get(), "inRow");
        // Parks the pointer below both items first, so the row starts without hover wherever the
        // pointer was before.
        QTest::mouseMove(v.get(), QPoint(40, 200));
        QTRY_VERIFY(!inRow->property("hovering").toBool());
        // Anywhere in the row, its empty part included.
        QTest::mouseMove(v.get(), QPoint(40, 22));
        QTRY_VERIFY(inRow->property("hovering").toBool());
        // This chevron stands outside a row, so the row's hover must not reach it.
        QVERIFY(!child(v.get(), "alone")->property("hovering").toBool());
        QTest::mouseMove(v.get(), QPoint(40, 200));
        QTRY_VERIFY(!inRow->property("hovering").toBool());
    }

    void screenEntranceReplaysWhenItsValueChanges()
    {
        auto v = view("ShellScreenIn { width: 200; height: 50; value: 1; Rectangle { width: 50; height: 20 } }");
        QVERIFY(v);
        QQuickItem *entrance = v->rootObject();
        QTRY_VERIFY(entrance->property("shown").toBool());
        // Nothing runs the event loop between this change and the next check, so shown has to drop
        // within the assignment itself; its return is waited for.
        entrance->setProperty("value", 2);
        // Hidden and 6 pt low at once, then in place again.
        QVERIFY(!entrance->property("shown").toBool());
        QTRY_VERIFY(entrance->property("shown").toBool());
    }

    void unknownSymbolDrawsNothingAndLogsOnce()
    {
        // The first call swallows one such warning and the second turns any further one into a
        // failure. Two icons share the unknown name, so logging per icon instead of per name would
        // fail.
        QTest::ignoreMessage(QtWarningMsg, "No icon for the symbol \"sparkle.magic\"");
        QTest::failOnWarning(QRegularExpression("No icon for the symbol"));
        auto v = view("Row { SymbolIcon { objectName: 'a'; name: 'sparkle.magic' }"
                      "      SymbolIcon { name: 'sparkle.magic' }"
                      "      SymbolIcon { name: 'chevron.down' } }");
        QVERIFY(v);
        const QImage shot = v->grabWindow();
        // The icons are 16 wide and touch, so the first spans x 0 to 16 and the third starts at
        // 32. One colour means only background; finding the chevron at 32 also shows that the
        // unknown icons keep their place.
        QCOMPARE(distinctColours(shot.copy(0, 0, 16, 16)), 1);
        QVERIFY(distinctColours(shot.copy(32, 0, 16, 16)) > 1);
    }
};

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
