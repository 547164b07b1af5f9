// The guidance review board and the backgrounds board drawn offscreen at
// their sizes, pictured into the screenshots' "boards" folder with no QML
// warning; their layout and forced states, the fixture call behind each call
// panel, and the timed and tapped states of their real views.

#include "core/Clock.h"
#include "design/Theme.h"
#include "harness/preview/boards/BoardWindow.h"
#include "harness/preview/boards/GuidanceBoardData.h"
#include "harness/preview/boards/GuidanceFixtures.h"
#include "livecall/LiveCallState.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>

// Each board test opens one board type in a window of its own, finds items in its tree by object
// name and compares their properties and geometry with literal values; the fixture tests read the
// boards' data directly, without a window. The setup around each test installs a hand-driven clock
// as the shared one and empties the list of QML warnings; the teardown fails the test if a warning
// was collected, then withdraws the clock. The window is local to its test function, so it is
// destroyed before that teardown runs.
Q_IMPORT_QML_PLUGIN(Parleyhound_PreviewPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_CanvasPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_RecorderUIPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_MeetingLibraryPlugin)

using namespace std::chrono_literals;
using namespace ph;
using ph::test::findItem;

namespace {

// The caller owns the window. A board that can't be made comes back as null instead of failing
// here, because the QtTest checks expand to a bare return and can't stand in a function with a
// result; so each test checks the pointer before using it.
std::unique_ptr<QQuickView> openBoard(const char *type, QSize size)
{
    std::unique_ptr<QQuickView> view = harness::BoardWindow::make(QString::fromLatin1(type));
    if (!view)
        return nullptr;
    view->resize(size);
    view->show();
    return view;
}

// Pictured into boards/<name>.png: the window's exact size, not one colour.
void picture(QQuickView &view, const QString &name, QSize size)
{
    // A failed check in this helper returns from the helper alone and the calling test would carry
    // on, so the board tests call it as their last step.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Runs the event loop a little longer after the first exposure, so that pending layout and
    // redraws can land before the grab.
    QTest::qWait(100);
    const QImage image = view.grabWindow();
    // The grab is measured in device pixels, so this equality also relies on a device pixel ratio
    // of 1.
    QCOMPARE(image.size(), size);
    QVERIFY(ph::test::hasContent(image));
    const QString folder = ph::test::screenshotDir() + QStringLiteral("/boards");
    // Saving an image doesn't create missing folders; making a path that already exists succeeds,
    // so the second picture passes here too.
    QDir().mkpath(folder);
    QVERIFY(image.save(folder + u'/' + name + QStringLiteral(".png")));
}

// Maps the item's own rectangle through all its parents, so nested items can be compared in board
// coordinates whatever their x and y are relative to.
QRectF boardRect(QQuickItem *item, QQuickItem *board)
{
    return item->mapRectToItem(board, QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class GuidanceBoardsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { design::registerBundledFonts(); }

    void init()
    {
        // Installed before the test opens its board, so the views find this clock from the start.
        // The same clock serves the whole run and is not reset: time advanced by one test stays
        // advanced for the next, so tests should rely on differences, not on absolute times.
        ph::Clock::setShared(&m_clock);
        ph::test::QmlWarnings::seen().clear();
    }
    void cleanup()
    {
        // Runs after a failed test as well, and lists the collected warnings one per line in the
        // failure message.
        QVERIFY2(ph::test::QmlWarnings::seen().isEmpty(), qPrintable(ph::test::QmlWarnings::seen().join(u'\n')));
        ph::Clock::setShared(nullptr);
    }

    // The reader must hand out the same object at each call: the addresses are compared, not just
    // the contents.
    void fixturesReadOnce()
    {
        using namespace harness::BoardFixtures;
        const auto &attendees = guidanceAttendees();
        QVERIFY(attendees);
        QCOMPARE(attendees->size(), 5);
        QSet<QString> names;
        for (const records::MeetingAttendee &attendee : *attendees) {
            QVERIFY(attendee.name);
            names.insert(*attendee.name);
            QVERIFY(attendee.email.endsWith(QStringLiteral("@halvardo.example")));
            QVERIFY(!attendee.responseStatus && !attendee.isSelf);
        }
        // Five names in a set of five means that no two attendees share one.
        QCOMPARE(names.size(), 5);
        QVERIFY(attendees->at(4).name->front().isDigit());
        QCOMPARE(&guidanceAttendees(), &attendees);

        QVERIFY(guidanceStage());
        QCOMPARE(guidanceStage()->checklist.size(), 3);
        // An absent strength is expected here, which is different from an empty or zero one.
        QCOMPARE(guidanceStage()->checklist[2].strength, std::nullopt);
        QVERIFY(guidanceDirector());
        // Sizes count UTF-16 units, so these numbers catch a changed or wrongly decoded text
        // without repeating it.
        QCOMPARE(guidanceDirector()->liveSummary->size(), 88);
        QCOMPARE(guidanceCompetitorCue().pill->size(), 22);
        QCOMPARE(guidanceCompetitorCue().evidence->size(), 50);
        QCOMPARE(guidanceCallOpener().size(), 77);
    }

    // A list that does not read gives none, not an empty list.
    void attendeesThatDoNotRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Here -1 stands for no list at all, which keeps it apart from 0, a list that was read and
        // is empty.
        QTest::addColumn<int>("count");
        QTest::newRow("empty array") << QByteArray("[]") << 0;
        QTest::newRow("one") << QByteArray(R"([{"email":"a@b.example","name":"A"}])") << 1;
        QTest::newRow("not json") << QByteArray("[{") << -1;
        QTest::newRow("an object") << QByteArray(R"({"email":"a@b.example"})") << -1;
        // One bad entry discards the whole list: the first entry is good, yet the result is -1 and
        // not 1.
        QTest::newRow("one without its address") << QByteArray(R"([{"email":"a@b.example"},{"name":"B"}])") << -1;
    }
    void attendeesThatDoNotRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        const auto attendees = harness::BoardFixtures::decodeAttendees(json);
        QCOMPARE(attendees ? int(attendees->size()) : -1, count);
    }

    void reviewBoard()
    {
        const QSize size(1580, 1500);
        auto view = openBoard("PaperCReviewBoard", size);
        QVERIFY(view);
        QQuickItem *board = view->rootObject();
        QCOMPARE(QSizeF(board->width(), board->height()), QSizeF(size));
        // An invalid value means the board has no such property at all, not that it is false or
        // empty.
        QVERIFY(!board->property("keywordNav").isValid());

        // Three columns 380, 490 and 500 wide, 34 apart and from the top.
        const char *columns[] = {"columnA", "columnB", "columnC"};
        const qreal widths[] = {380, 490, 500};
        // Holds the right edge of the previous column, with -1 for none yet. A column ending at
        // 414, for example, needs the next to start at 448.
        qreal left = -1;
        for (int i = 0; i < 3; ++i) {
            QQuickItem *column = findItem(board, QString::fromLatin1(columns[i]));
            QVERIFY(column);
            const QRectF rect = boardRect(column, board);
            QCOMPARE(rect.width(), widths[i]);
            QCOMPARE(rect.top(), 34.0);
            if (left >= 0)
                QCOMPARE(rect.left() - left, 34.0);
            left = rect.right();
        }
        // Column A: its heading, then A1 to A5.
        const QList<QQuickItem *> rowsA = findItem(board, QStringLiteral("columnA"))->childItems();
        // The rows must be direct children in this order; index 0 is the heading, so the loop
        // starts at 1.
        QCOMPARE(rowsA.size(), 6);
        for (int i = 1; i < 6; ++i)
            QCOMPARE(rowsA[i]->objectName(), QStringLiteral("rowA%1").arg(i));

        // B1: the first attendee alone, organizer, 1 of 3, its tooltip open.
        QQuickItem *hover = findItem(board, QStringLiteral("hoverAvatar"));
        QVERIFY(hover);
        QCOMPARE(hover->property("isOrganizer").toBool(), true);
        QCOMPARE(hover->property("position").toInt(), 1);
        QCOMPARE(hover->property("totalCount").toInt(), 3);
        QCOMPARE(hover->property("isHovered").toBool(), true);
        // B2: five avatars, the first the only organizer, each its index of 5.
        QSet<QString> initials;
        for (int i = 0; i < 5; ++i) {
            QQuickItem *avatar = findItem(board, QStringLiteral("hashAvatar%1").arg(i));
            QVERIFY(avatar);
            QCOMPARE(avatar->property("isOrganizer").toBool(), i == 0);
            QCOMPARE(avatar->property("position").toInt(), i);
            QCOMPARE(avatar->property("totalCount").toInt(), 5);
            QCOMPARE(avatar->property("isHovered").toBool(), false);
            initials.insert(avatar->property("initial").toString());
        }
        QCOMPARE(initials.size(), 5);
        QVERIFY(!findItem(board, QStringLiteral("hashAvatar5")));
        // B3: the first chip selected.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(findItem(board, QStringLiteral("chip%1").arg(i))->property("selected").toBool(), i == 0);
        // B4: Q&A selected, nothing typed, so nothing can be sent.
        QQuickItem *qa = findItem(board, QStringLiteral("qaTab"));
        QCOMPARE(qa->property("selectedSubTab").toString(), QStringLiteral("Q&A"));
        QCOMPARE(qa->property("messageText").toString(), QString());
        QCOMPARE(qa->property("canSend").toBool(), false);
        // B6: an error toast, then an info toast.
        QCOMPARE(findItem(board, QStringLiteral("errorToast"))->property("isError").toBool(), true);
        QCOMPARE(findItem(board, QStringLiteral("infoToast"))->property("isError").toBool(), false);

        // Each call panel row observes a live call of its own, holding the
        // board's call.
        QSet<QObject *> calls;
        // The set collects the address of each panel's state. Two panels sharing one state would
        // leave fewer than four entries, even though every value compared in the loop still
        // matched.
        for (const char *name : {"qaTab", "progressionTab", "callPanelTab", "panelView"}) {
            QQuickItem *panel = findItem(board, QString::fromLatin1(name));
            QVERIFY2(panel, name);
            auto *state = panel->property("liveCallState").value<livecall::LiveCallState *>();
            QVERIFY2(state, name);
            calls.insert(state);
            QCOMPARE(state->currentCallStage(), QStringLiteral("discovery"));
            QCOMPARE(state->stageUpdate(), harness::BoardFixtures::guidanceStage());
            QCOMPARE(state->directorUpdate()->stageFit, QStringLiteral("on_track"));
            QCOMPARE(state->activeCuePill()->frame.id, QStringLiteral("c1"));
            QVERIFY(state->activeCuePill()->expanded);
            // The newest-looking position, index 0, holds c2, while c1 is both the active pill and
            // still part of the history.
            QCOMPARE(state->cueHistory().size(), 2);
            QCOMPARE(state->cueHistory()[0].id, QStringLiteral("c2"));
            QCOMPARE(state->cueHistory()[1].id, QStringLiteral("c1"));
        }
        QCOMPARE(calls.size(), 4);

        picture(*view, QStringLiteral("paperc"), size);
    }

    // The urgent pill offers its dismiss after its 5 s grace; the first pill
    // never does; the detail card shows the vote already cast.
    void urgentPillDismissAfterGrace()
    {
        auto view = openBoard("PaperCReviewBoard", {1580, 1500});
        QVERIFY(view);
        QQuickItem *board = view->rootObject();
        QQuickItem *urgent = findItem(board, QStringLiteral("urgentPill"));
        QQuickItem *first = findItem(board, QStringLiteral("competitorPill"));
        QVERIFY(urgent && first);
        QCOMPARE(findItem(board, QStringLiteral("competitorCard"))->property("voted").toBool(), true);
        QCOMPARE(urgent->property("showsDismiss").toBool(), false);
        // 4900 ms is just short of the grace and the next 100 ms reach exactly 5000, so the limit
        // itself counts as elapsed. The properties are read straight after each advance, with no
        // event loop between, so the change must arrive synchronously.
        m_clock.advance(4900ms);
        QCOMPARE(urgent->property("showsDismiss").toBool(), false);
        m_clock.advance(100ms);
        QCOMPARE(urgent->property("showsDismiss").toBool(), true);
        // Its grace has elapsed too, so the missing dismiss can't be put down to time.
        QCOMPARE(first->property("graceElapsed").toBool(), true);
        QCOMPARE(first->property("showsDismiss").toBool(), false);
    }

    // A tap on an earlier cue of the call panel opens it, a second closes it.
    void cueHistoryExpandsOnTap()
    {
        auto view = openBoard("PaperCReviewBoard", {1580, 1500});
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem *panel = findItem(view->rootObject(), QStringLiteral("callPanelTab"));
        // Searched under this one panel, so an item of the same name elsewhere on the board can't
        // be taken instead.
        QQuickItem *history = ph::test::findVisibleItem(panel, QStringLiteral("cueHistory"));
        QVERIFY(history);
        QQuickItem *row = ph::test::findVisibleItem(history, QStringLiteral("historyRow0"));
        QVERIFY(row);
        QCOMPARE(row->property("expanded").toBool(), false);
        // Taken 12 below the row's top instead of at half its height, and reused for the second
        // click: it still hits the open row as long as the row's top stays in place.
        const QPointF centre = row->mapToScene(QPointF(row->width() / 2, 12));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
        // Waits for the row to open before the second click, which would otherwise test nothing
        // about closing.
        QTRY_COMPARE(row->property("expanded").toBool(), true);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(row->property("expanded").toBool(), false);
    }

    void groundsBoard()
    {
        const QSize size(1140, 660);
        auto view = openBoard("PaperCGroundsBoard", size);
        QVERIFY(view);
        QQuickItem *board = view->rootObject();
        QCOMPARE(QSizeF(board->width(), board->height()), QSizeF(size));
        // Three panels 380 wide with no gap; the same four surfaces on each.
        for (int i = 0; i < 3; ++i) {
            QQuickItem *panel = findItem(board, QStringLiteral("panel%1").arg(i));
            QVERIFY(panel);
            // The third panel spans 760 to 1140, which completes the board's width.
            QCOMPARE(boardRect(panel, board), QRectF(380.0 * i, 0, 380, 660));
            QQuickItem *card = findItem(panel, QStringLiteral("summaryCard"));
            QVERIFY(card);
            QCOMPARE(card->property("moreCount").toInt(), 0);
            // The item may exist but be hidden at a count of 0, hence the search among visible
            // items.
            QVERIFY(!ph::test::findVisibleItem(card, QStringLiteral("moreCount")));
            QCOMPARE(card->property("actions").value<QObject *>()->property("count").toInt(), 1);
            QCOMPARE(card->property("headline").toString().size(), 24);
            QCOMPARE(findItem(panel, QStringLiteral("errorBar"))->property("message").toString(),
                     QStringLiteral("Check microphone access"));
            QCOMPARE(findItem(panel, QStringLiteral("shieldRecording"))->property("elapsed").toString(),
                     QStringLiteral("12:04"));
            // The idle bar is framed to its panel, not its usual 460 points.
            const QRectF idle = boardRect(findItem(panel, QStringLiteral("idleBar")), board);
            // Touching the panel's edges is allowed; for the middle panel the bar must lie within
            // 380 to 760.
            QVERIFY2(idle.left() >= 380.0 * i && idle.right() <= 380.0 * (i + 1), qPrintable(QString::number(i)));
        }
        // Nothing clips the photograph: circles 6 and 17 reach over the dark
        // panel, 11 past the board's right edge; all stay within its height.
        for (int i = 0; i < 26; ++i) {
            QQuickItem *circle = findItem(board, QStringLiteral("circle%1").arg(i));
            QVERIFY(circle);
            const QRectF rect = boardRect(circle, board);
            QVERIFY2(rect.top() >= 0 && rect.bottom() <= 660, qPrintable(QString::number(i)));
            // Checked both ways: circles 6 and 17 must start left of 760, where the third panel
            // begins, and every other circle must not.
            QCOMPARE(rect.left() < 760, i == 6 || i == 17);
            QCOMPARE(rect.right() > 1140, i == 11);
        }
        picture(*view, QStringLiteral("grounds"), size);
    }

private:
    // Moves only when a test advances it. As a member it outlives the windows, which are local to
    // the tests.
    ph::ManualClock m_clock;
};

QTEST_MAIN(GuidanceBoardsTest)
#include "tst_guidanceboards.moc"
