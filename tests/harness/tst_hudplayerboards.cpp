// The dictation HUD and call player boards drawn offscreen at their sizes from
// the one board table, pictured into build/screenshots/boards with no QML
// warning; the pills stay centred in a larger window, and the call player's
// controls act on the board's own state as a recorded call's detail would.

#include "design/Theme.h"
#include "harness/preview/boards/BoardWindow.h"
#include "harness/preview/boards/CallPlayerBoardState.h"
#include "harness/preview/PreviewBoards.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_PreviewPlugin)

using namespace ph;
using namespace ph::harness;

namespace {

std::unique_ptr<QQuickView> shownBoard(const QString &name)
{
    std::unique_ptr<QQuickView> view = PreviewBoards::open(name);
    if (!view)
        return nullptr;
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

QPointF centreInWindow(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// Within a step of the expected colour on each channel (the gradient's
// first and last pixels are not exactly its stops).
bool near(const QColor &seen, const char *expected)
{
    const QColor want(QString::fromLatin1(expected));
    return std::abs(seen.red() - want.red()) <= 4 && std::abs(seen.green() - want.green()) <= 4
        && std::abs(seen.blue() - want.blue()) <= 4;
}

void click(QQuickWindow &window, QQuickItem *item)
{
    QVERIFY(item);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreInWindow(item).toPoint());
}

} // namespace

class HudPlayerBoardsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { design::registerBundledFonts(); }
    void init() { test::QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n'))); }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("dictation") << "dictation" << QSize(420, 300);
        QTest::newRow("callplayer") << "callplayer" << QSize(760, 720);
    }

    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        std::unique_ptr<QQuickView> view = shownBoard(name);
        QVERIFY(view);
        QTest::qWait(150);
        const QImage picture = view->grabWindow();
        QCOMPARE(picture.size(), size);
        QVERIFY(test::hasContent(picture));
        const QString folder = test::screenshotDir() + QStringLiteral("/boards");
        QDir().mkpath(folder);
        QVERIFY(picture.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

    // The three pills in order, the first with its mode and meter, the last
    // with the refusal's text; in a window larger than the board they stay
    // centred and the backdrop fills it all.
    void dictationPillsStayCentred()
    {
        std::unique_ptr<QQuickView> view = BoardWindow::make(QStringLiteral("DictationHUDPreview"));
        QVERIFY(view);
        view->resize(900, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem *root = view->rootObject();
        QCOMPARE(root->size(), QSizeF(900, 700));
        QQuickItem *pills = test::findItem(root, QStringLiteral("dictationPills"));
        QVERIFY(pills);
        QCOMPARE(pills->size(), QSizeF(260, 192));
        QCOMPARE(centreInWindow(pills), QPointF(450, 350));
        QQuickItem *recording = test::findItem(root, QStringLiteral("recordingRow"));
        QQuickItem *transcribing = test::findItem(root, QStringLiteral("transcribingRow"));
        QQuickItem *error = test::findItem(root, QStringLiteral("errorRow"));
        QVERIFY(recording && transcribing && error);
        QVERIFY(recording->y() < transcribing->y() && transcribing->y() < error->y());
        QCOMPARE(test::findVisibleItem(recording, QStringLiteral("modeText"))->property("text").toString(),
                 QStringLiteral("Email"));
        QCOMPARE(test::findVisibleItem(recording, QStringLiteral("levelMeter"))->property("level").toDouble(), 0.62);
        QVERIFY(test::findVisibleItem(transcribing, QStringLiteral("transcribingText")));
        QCOMPARE(test::findVisibleItem(error, QStringLiteral("errorText"))->property("text").toString(),
                 QStringLiteral("Enable Accessibility to paste"));
        // The backdrop's corners are its two colours, top left and bottom right.
        const QImage picture = view->grabWindow();
        QVERIFY2(near(picture.pixelColor(1, 1), "#6E6B64"), qPrintable(picture.pixelColor(1, 1).name()));
        QVERIFY2(near(picture.pixelColor(898, 698), "#4A4842"), qPrintable(picture.pixelColor(898, 698).name()));
    }

    void speedCycle_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("next");
        QTest::newRow("1.0") << 1.0 << 1.5;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.0") << 2.0 << 1.0;
        QTest::newRow("any other") << 1.25 << 1.5;
    }

    void speedCycle()
    {
        QFETCH(double, rate);
        QFETCH(double, next);
        QCOMPARE(CallPlayerBoardState::nextRate(rate), next);
    }

    // The live player's buttons, clicked: it opens 252 s into the call,
    // playing at 1.0; skip back never goes below 0; three speed presses
    // come back to 1.0; toggle flips playing only; a section row of the
    // outline seeks the player. The lower players act on nothing.
    void callPlayerClickThrough()
    {
        std::unique_ptr<QQuickView> view = shownBoard(QStringLiteral("callplayer"));
        QVERIFY(view);
        QQuickItem *root = view->rootObject();
        auto *state = root->property("player").value<CallPlayerBoardState *>();
        QVERIFY(state);
        QAbstractItemModelTester tester(state->sections(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(state->sections()->rowCount(), 4);
        QCOMPARE(state->peaks().size(), 160);
        QCOMPARE(state->position(), 252.0);
        QVERIFY(state->playing());
        QCOMPARE(state->rate(), 1.0);

        QQuickItem *live = test::findItem(root, QStringLiteral("livePlayer"));
        QVERIFY(live);
        QCOMPARE(live->property("position").toDouble(), 252.0);
        click(*view, test::findItem(live, QStringLiteral("skipBack")));
        QCOMPARE(state->position(), 237.0);
        state->seek(10);
        click(*view, test::findItem(live, QStringLiteral("skipBack")));
        QCOMPARE(state->position(), 0.0);

        QList<double> rates;
        for (int i = 0; i < 3; ++i) {
            click(*view, test::findItem(live, QStringLiteral("speed")));
            rates << state->rate();
        }
        QCOMPARE(rates, (QList<double> {1.5, 2.0, 1.0}));

        click(*view, test::findItem(live, QStringLiteral("playPause")));
        QVERIFY(!state->playing());
        QCOMPARE(state->position(), 0.0);
        QTest::qWait(300);
        QCOMPARE(state->position(), 0.0); // nothing plays

        // The third section of the outline: 1180 s, in the player too.
        QQuickItem *outline = test::findItem(root, QStringLiteral("sectionOutline"));
        QVERIFY(outline);
        QQuickItem *row = test::findVisibleItem(outline, QStringLiteral("Compliance: where the recordings are stored"),
                                                "accessibleName");
        click(*view, row);
        QCOMPARE(state->position(), 1180.0);
        QCOMPARE(live->property("position").toDouble(), 1180.0);
        QCOMPARE(outline->property("activeIndex").toInt(), 2);

        for (const char *inert : {"decodingPlayer", "silentPlayer"}) {
            QQuickItem *player = test::findItem(root, QString::fromLatin1(inert));
            QVERIFY(player);
            // Below the window's first screen: their controls' signals, as a click sends them.
            for (const char *control : {"toggle", "skipBack", "speed"})
                QVERIFY(QMetaObject::invokeMethod(player, control));
            QVERIFY(QMetaObject::invokeMethod(player, "seek", Q_ARG(double, 42.0)));
        }
        QCOMPARE(state->position(), 1180.0);
        QCOMPARE(state->rate(), 1.0);
        QVERIFY(!state->playing());
    }
};

QTEST_MAIN(HudPlayerBoardsTest)
#include "tst_hudplayerboards.moc"
