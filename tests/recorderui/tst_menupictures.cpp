// The tray menu drawn offscreen in its states (idle, waiting for speech,
// recording, with a next meeting and owed items), in its own popup window,
// the preview board of "What matters now" and the tray icon's pictures, into
// build/screenshots/recorderui. A blank picture or any QML warning fails.

#include "MenuFixture.h"

#include "design/Theme.h"
#include "recorderui/OrvoMenuModel.h"
#include "recorderui/OrvoMenuPopup.h"
#include "recorderui/OrvoTrayArt.h"
#include "support/WindowPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked statically. Without these imports nothing would refer to their
// plugins, the linker could leave them out, and the QML files would fail to load their imports.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_PreviewPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WorkMemoryUIPlugin)

using namespace ph;
using namespace ph::recorderui;
using ph::test::hasContent;
using ph::test::QmlWarnings;

// The menu tests share one order: build the rig, bring it into the wanted state, then open the
// view, since the menu reads its services from RecorderUi. The view is declared after the rig and
// is therefore destroyed before the objects it shows.
class TestMenuPictures : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;

    static QString folder()
    {
        const QString dir = test::screenshotDir() + QStringLiteral("/recorderui");
        QDir().mkpath(dir);
        return dir;
    }

    // Returns null when the QML does not load or the window is never exposed, so callers check the
    // pointer before they use it.
    std::unique_ptr<QQuickView> showMenu()
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // The window takes its size from the menu's root item, which is why idle() can check the
        // content's width on the window.
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/RecorderUI/OrvoMenuContent.qml")));
        if (view->status() != QQuickView::Ready)
            return nullptr;
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // The drawn items of that name, in the item tree (a Repeater's rows are
    // not the QObject children of anything).
    static QList<QQuickItem *> findAll(QQuickItem *root, const char *name)
    {
        // Depth first, each parent before its descendants, so the result follows the order of the
        // item tree. The root itself is not tested, and the search goes on inside a match.
        QList<QQuickItem *> found;
        const auto childItems = root->childItems();
        for (QQuickItem *child : childItems) {
            if (child->objectName() == QLatin1String(name))
                found.append(child);
            found.append(findAll(child, name));
        }
        return found;
    }

    // The first match in findAll()'s order, or null when there is none.
    static QQuickItem *find(QQuickWindow &window, const char *name)
    {
        const auto found = findAll(window.contentItem(), name);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Pixels of the recording dot's red.
    static int redPixels(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // fromRgba() keeps the alpha value, which the plain QColor(QRgb) constructor would
                // drop. The alpha test then leaves out the faint pixels at the dot's smoothed
                // edge.
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                // The condition adds 1 or 0. A pixel of (230, 70, 60) at full alpha counts; a
                // light grey of (230, 230, 230) does not, since its green and blue are too high.
                count += c.alpha() > 200 && c.red() > 200 && c.green() < 130 && c.blue() < 130;
            }
        return count;
    }

    static QString textOf(QQuickWindow &window, const char *name)
    {
        QQuickItem *item = find(window, name);
        // A missing item gives a text that names it, so the comparison fails with a readable
        // message instead of a null pointer being followed.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

    // A failed check in here returns from this function alone: the test is marked as failed, but
    // its caller carries on.
    void picture(QQuickWindow &window, const QString &name)
    {
        QTest::qWait(200); // the switches' short animations
        const QImage image = window.grabWindow();
        QVERIFY2(hasContent(image), qPrintable(name));
        QVERIFY(image.save(QStringLiteral("%1/%2.png").arg(folder(), name)));
        // The list holds the warnings since the test began, so those from loading the QML count as
        // well as those from drawing it.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

private slots:
    void initTestCase()
    {
        // Done once before the tests, so that the first menu is already laid out in the bundled
        // fonts.
        design::registerBundledFonts();
        // Registering the type lets queued signals carry a recording as an argument.
        qRegisterMetaType<std::shared_ptr<recorder::OrvoRecording>>();
    }

    // Runs after each test, so that warnings from one do not fail the pictures of the next.
    void cleanup() { QmlWarnings::seen().clear(); }

    // Idle with nothing upcoming: header, record button, divider, "Open
    // meetings", the two switches and the captions; no upper blocks.
    void idle()
    {
        test::MenuRig rig;
        QVERIFY(rig.signIn());
        auto view = showMenu();
        QVERIFY(view);
        QCOMPARE(view->width(), 300);
        QCOMPARE(textOf(*view, "menuStatusLine"), QStringLiteral("Local meeting transcription"));
        // The button's colour tells the states apart: "ink" while idle, "fillHover" while
        // recording.
        QCOMPARE(find(*view, "menuRecordButton")->property("color").value<QColor>(), design::namedColor(u"ink"));
        // Hidden blocks stay in the item tree, so find() still returns them and their visibility
        // can be asked for.
        QVERIFY(!find(*view, "aideNowSection")->isVisible());
        QVERIFY(!find(*view, "nextMeetingSection")->isVisible());
        picture(*view, QStringLiteral("menu-idle"));
    }

    void signedOut()
    {
        // signIn() is left out on purpose: the session of a new rig is signed out.
        test::MenuRig rig;
        auto view = showMenu();
        QVERIFY(view);
        QQuickItem *button = find(*view, "menuRecordButton");
        // The label is the button's first child item. A change to the button's structure in QML
        // has to keep that or change this line.
        QCOMPARE(button->childItems().first()->property("text").toString(), QStringLiteral("Sign in to record"));
        picture(*view, QStringLiteral("menu-signed-out"));
    }

    void waitingForSpeech()
    {
        test::MenuRig rig;
        QVERIFY(rig.signIn());
        // With `true` the coordinator waits for speech, so the status line speaks of the call and
        // shows no elapsed time.
        QVERIFY(rig.startRecording(true));
        auto view = showMenu();
        QVERIFY(view);
        QCOMPARE(textOf(*view, "menuStatusLine"), QStringLiteral("Waiting for the call · tiny.en"));
        picture(*view, QStringLiteral("menu-waiting"));
        rig.coordinator->stop();
    }

    void recording()
    {
        test::MenuRig rig;
        QVERIFY(rig.signIn());
        QVERIFY(rig.startRecording(false));
        // 725 seconds are 12 minutes and 5 seconds, shown as 12:05. Setting the value directly
        // spares the test a real wait.
        rig.coordinator->setElapsedSeconds(725);
        auto view = showMenu();
        QVERIFY(view);
        QCOMPARE(textOf(*view, "menuStatusLine"), QStringLiteral("Recording · 12:05 · tiny.en"));
        QCOMPARE(find(*view, "menuRecordButton")->property("color").value<QColor>(), design::namedColor(u"fillHover"));
        picture(*view, QStringLiteral("menu-recording"));
        rig.coordinator->stop();
    }

    // Offline without a speech model: the failed download says what
    // happened in a plain sentence with Retry, and behind "Details" which
    // file goes into which folder; a recording meanwhile names no model.
    void offlineWithoutAModel()
    {
        test::MenuRig rig;
        QVERIFY(rig.signIn());
        QTcpServer closed;
        // Listening makes the system hand out a free local port. Once the server is closed again
        // nobody answers there, so the download fails without a network.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        speech::OrvoModelManager::Settings settings;
        // This file does not exist, and the models folder lies in the rig's temporary directory,
        // so no model can be found in either place.
        settings.resourceModelPath = rig.dir.filePath(QStringLiteral("absent.bin"));
        settings.modelsFolder = rig.dir.filePath(QStringLiteral("Models"));
        // The port has to be read before close(), because a closed server reports port 0.
        settings.baseModelUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/ggml-base.en.bin").arg(closed.serverPort()));
        // 64 characters, the length of a SHA-256 in hex. No file arrives to be compared with it;
        // the value serves below to check that the message does not show it.
        settings.baseModelSha256 = QByteArray(64, 'a');
        // The local address is plain http, which the manager has to be told to accept.
        settings.requireHttps = false;
        closed.close();
        speech::OrvoModelManager offline(settings);
        rig.install(&offline);
        QSignalSpy finished(&offline, &speech::OrvoModelManager::upgradeFinished);
        // Expects the critical message as well as silencing it: Qt Test fails the test if the
        // message never comes.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        offline.upgradeToBase();
        QVERIFY(finished.wait(30'000));
        QVERIFY(!offline.hasModel());

        auto view = showMenu();
        QVERIFY(view);
        QQuickItem *error = find(*view, "menuModelError");
        QVERIFY(error && error->isVisible());
        // As with the record button, the text is the block's first child item.
        const QString sentence = error->childItems().first()->property("text").toString();
        // A plain sentence: no address, checksum or folder in it, and no
        // "broke off" where no download began.
        QVERIFY2(sentence.startsWith(QStringLiteral("The speech model could not be downloaded: the download server "
                                                    "could not be reached.")),
                 qPrintable(sentence));
        QVERIFY2(sentence.contains(QStringLiteral("Recordings are kept")), qPrintable(sentence));
        // The folder is compared in the platform's own spelling, with backslashes on Windows,
        // because that is how the details text below shows it.
        QVERIFY2(!sentence.contains(QStringLiteral("127.0.0.1")) && !sentence.contains(QString(64, u'a'))
                     && !sentence.contains(QDir::toNativeSeparators(settings.modelsFolder)),
                 qPrintable(sentence));
        QCOMPARE(textOf(*view, "menuStatusLine"), QStringLiteral("Local meeting transcription"));
        picture(*view, QStringLiteral("menu-offline-no-model"));
        // The file and the folder to set the model up by hand, one click away.
        QQuickItem *details = find(*view, "menuModelDetailsToggle");
        QVERIFY(details && details->isVisible());
        QVERIFY(!find(*view, "menuModelDetailsText")->isVisible());
        // The click goes to the window, so the toggle's centre is first mapped from the item's own
        // coordinates to the scene's.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          details->mapToScene(details->boundingRect().center()).toPoint());
        QTRY_VERIFY(find(*view, "menuModelDetailsText")->isVisible());
        const QString particulars = textOf(*view, "menuModelDetailsText");
        QVERIFY2(particulars.contains(QStringLiteral("ggml-base.en.bin"))
                     && particulars.contains(QDir::toNativeSeparators(settings.modelsFolder)),
                 qPrintable(particulars));
        picture(*view, QStringLiteral("menu-offline-no-model-details"));

        QVERIFY(rig.startRecording(false));
        rig.coordinator->setElapsedSeconds(13);
        // The menu was already open when the recording began, so this also shows that the line
        // changes in place. With no model, the part after the time is missing.
        QTRY_COMPARE(textOf(*view, "menuStatusLine"), QStringLiteral("Recording · 0:13"));
        picture(*view, QStringLiteral("menu-recording-no-model"));
        rig.coordinator->stop();
        // `offline` is declared after the rig and is destroyed before it, so the services go back
        // to the rig's own models while it still exists.
        rig.install();
    }

    // The next meeting 14 min away with three open threads (two show) and
    // its recap, under two owed items.
    void nudgeAndRanked()
    {
        test::MenuRig rig;
        QVERIFY(rig.signIn());
        // 14 minutes and 30 seconds remain until 9:30, and the header is expected to say 14, so
        // the rest is cut off and not rounded up. The clock is set before publish(), whose refresh
        // reads it.
        rig.clock.setNow(test::menuUtc(6, 9, 15, 30)); // Acme at 9:30
        recorder::OrvoBrief brief;
        brief.meetingOrdinal = 3;
        using State = recorder::OrvoThread::State;
        // The resolved thread comes first so that a menu which simply took the first two would
        // fail. The two open ones after it are expected, in this order, and the last stays out.
        brief.openThreads = {
            test::menuThread(QStringLiteral("Already sent the deck"), State::Resolved),
            test::menuThread(QStringLiteral("Send the revised proposal with the multi-year discount"), State::Open),
            test::menuThread(QStringLiteral("Introduce Dana to the implementation lead"), State::Open),
            test::menuThread(QStringLiteral("A third open thread that stays out"), State::Open),
        };
        brief.lastRecap = {QStringLiteral("Budget approved for a pilot in Q2, pending the security review"),
                           QStringLiteral("A second recap line that stays out")};
        // These lines are fixed text that the menu shows as given. The "14 min" in the first one
        // is not worked out from the clock.
        QVERIFY(rig.publish(brief,
                            {{QStringLiteral("Send the revised proposal with the multi-year discount"),
                              QStringLiteral("you owe Acme, and you meet them in 14 min")},
                             {QStringLiteral("Confirm the pilot budget with finance"),
                              QStringLiteral("Initech owes you, open 12 days")}}));
        auto view = showMenu();
        QVERIFY(view);
        QVERIFY(find(*view, "aideNowSection")->isVisible());
        QVERIFY(find(*view, "nextMeetingSection")->isVisible());
        QCOMPARE(textOf(*view, "nextMeetingHeader"), QStringLiteral("Next: Acme in 14 min"));
        QCOMPARE(textOf(*view, "nextMeetingCount"), QStringLiteral("3rd meeting"));
        QStringList threads;
        // A Repeater makes these rows, so they are looked up in the item tree; each one found is a
        // thread the menu shows.
        for (QQuickItem *item : findAll(view->contentItem(), "nextMeetingThread"))
            threads.append(item->property("text").toString());
        QCOMPARE(threads,
                 QStringList({QStringLiteral("Send the revised proposal with the multi-year discount"),
                              QStringLiteral("Introduce Dana to the implementation lead")}));
        picture(*view, QStringLiteral("menu-nudge-ranked"));
    }

    // The popup window loads the content on first show, sizes itself to it
    // and goes on Escape.
    void popupWindow()
    {
        test::MenuRig rig;
        QVERIFY(rig.signIn());
        OrvoMenuPopup popup;
        // Constructing the popup loads no QML; showAt() does that on its first call.
        QVERIFY(!popup.rootObject());
        popup.showAt(QPoint(960, 10));
        QVERIFY(popup.rootObject());
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(popup.width(), OrvoMenuPopup::kWidth);
        // The content's height can be a fraction while a window's cannot. Rounding up, say from
        // 400.2 to 401, keeps the last row of pixels from being cut off.
        QCOMPARE(popup.height(), qCeil(popup.rootObject()->implicitHeight()));
        picture(popup, QStringLiteral("menu-popup"));
        QTest::keyClick(&popup, Qt::Key_Escape);
        QVERIFY(!popup.isVisible());
        // After Escape the popup is hidden, so the first toggle shows it again and the second
        // hides it.
        popup.toggleAt(QPoint(960, 10));
        QVERIFY(popup.isVisible());
        popup.toggleAt(QPoint(960, 10));
        QVERIFY(!popup.isVisible());
    }

    void previewBoard()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // The opposite of showMenu(): here the board is stretched to the window, so the size set
        // below decides the layout.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Preview/OrvoAidePreviewBoard.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.resize(1360, 460);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto cards = findAll(view.contentItem(), "aidePreviewCard");
        QCOMPARE(cards.size(), 4);
        QList<int> rows;
        for (QQuickItem *card : cards) {
            QCOMPARE(card->width(), 284.0); // the list's 260 and the padding, long texts or not
            // The search starts at the card, so rows of the other cards are not counted.
            rows.append(int(findAll(card, "aideItemText").size()));
        }
        // The counts follow the cards' order in the item tree. The last card has no rows and shows
        // the empty state.
        QCOMPARE(rows, QList<int>({1, 3, 1, 0}));
        picture(view, QStringLiteral("aide-preview-board"));
    }

    // The tray icon in its three forms at the hosts' sizes, on a light and a
    // dark panel.
    void trayIcon()
    {
        const QList<std::pair<QString, OrvoTrayIconState>> states {
            {QStringLiteral("idle"), {}},
            {QStringLiteral("badge"), {true, false}},
            {QStringLiteral("recording"), {false, true}},
        };
        const QList<int> sizes {16, 22, 44};
        // One column of 90 pixels per form and one band of 70 per panel, with 20 pixels of margin
        // on both sides: 310 by 140 in all.
        QImage sheet(40 + 3 * 90, 2 * 70, QImage::Format_ARGB32);
        sheet.fill(QColor(0xF2, 0xF0, 0xEA));
        QPainter painter(&sheet);
        // The lower band is the dark panel; the upper one keeps the light fill.
        painter.fillRect(0, 70, sheet.width(), 70, QColor(0x23, 0x23, 0x26));
        for (int s = 0; s < states.size(); ++s) {
            for (int panel = 0; panel < 2; ++panel) {
                int x = 20 + s * 90;
                for (int size : sizes) {
                    const QImage icon = OrvoTrayArt::draw(states.at(s).second, size);
                    QCOMPARE(icon.size(), QSize(size, size));
                    // Scaled to 64 by 64, so that the three sizes are judged on the same number of
                    // pixels.
                    QVERIFY2(hasContent(icon.scaled(64, 64)), qPrintable(states.at(s).first));
                    // Centres the icon in its band: at 44 pixels on the dark panel, the top is 70
                    // + 35 - 22 = 83.
                    painter.drawImage(x, panel * 70 + 35 - size / 2, icon);
                    // 16, 22 and 44 pixels with two gaps of 4 come to 90, so the three icons just
                    // fill their column.
                    x += size + 4;
                }
            }
        }
        // The painter has to let go of the sheet before the picture is saved below.
        painter.end();
        // The forms differ by their dot: the red one only while recording.
        const QImage idle = OrvoTrayArt::draw({}, 44);
        const QImage badge = OrvoTrayArt::draw({true, false}, 44);
        const QImage recording = OrvoTrayArt::draw({false, true}, 44);
        QVERIFY(badge != idle);
        QCOMPARE(redPixels(idle), 0);
        // The badge differs from the idle icon but must not look like a recording, so it may hold
        // no red at all.
        QCOMPARE(redPixels(badge), 0);
        // A lower bound and not an exact count, since smoothing at the dot's edge decides how many
        // pixels pass the colour test.
        QVERIFY(redPixels(recording) > 20);
        QVERIFY(sheet.save(QStringLiteral("%1/tray-icon.png").arg(folder())));
    }
};

// These tests open windows and draw text, so they need the full main with a GUI application,
// unlike tests that get by with an event loop alone.
QTEST_MAIN(TestMenuPictures)
#include "tst_menupictures.moc"
