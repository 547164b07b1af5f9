// The recorder widget's boards, offscreen at their sizes: the states board
// (sixteen rows of the widget's real views, the four summary cards) and the
// motion board with the three transitions worked out from their progress.

#include "design/Theme.h"
#include "harness/preview/boards/BoardWindow.h"
#include "harness/preview/boards/MotionFrame.h"
#include "harness/preview/boards/SampleLevels.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace ph;
using harness::MotionFrame;
using ph::test::findItem;
using ph::test::QmlWarnings;
using Kind = MotionFrame::Kind;

namespace {

// The named items under `from`, depth first in child order.
QList<QQuickItem *> itemsNamed(QQuickItem *from, const QString &name)
{
    // The search starts at the children, so `from` itself is never in the list, and it must not be
    // null because it is read at once.
    QList<QQuickItem *> found;
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        // The walk goes on below a match too, so a matching item nested inside another one is
        // listed right after it and counts towards the sizes the tests compare.
        found.append(itemsNamed(child, name));
    }
    return found;
}

// The same walk as itemsNamed, with the name tested against a pattern. A match anywhere in the
// name is enough, so a caller that means the whole name has to anchor the pattern with ^ and $.
QList<QQuickItem *> itemsNamedLike(QQuickItem *from, const QRegularExpression &pattern)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : from->childItems()) {
        if (pattern.match(child->objectName()).hasMatch())
            found.append(child);
        found.append(itemsNamedLike(child, pattern));
    }
    return found;
}

QString textOf(QQuickItem *item)
{
    // A null item reads as an empty text. The tests pass `itemsNamed(...).value(0)`, which is null
    // for an empty list, so a missing item shows up as a text mismatch and not as a crash.
    return item ? item->property("text").toString() : QString();
}

} // namespace

// The frames, meters and labels tests work on MotionFrame values alone and open no window. The
// others go through openBoard, which puts a fresh window in m_view, and then look up items by
// object name in the board's tree. QtTest calls init and cleanup around each test function and
// each data row, so warnings and windows never carry over from one row to the next.
class TestRecorderBoards : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // Owns the window and with it the board's items. The item pointers a test collects are good
    // only until cleanup or the next openBoard replaces the window.
    std::unique_ptr<QQuickView> m_view;

    // The board's window at the board's own size, shown offscreen and drawn once.
    QQuickItem *openBoard(const QString &type)
    {
        // An unknown type or a board that fails to load ends in a null return, which the callers
        // turn into a failure with QVERIFY before they touch the board.
        m_view = harness::BoardWindow::make(type);
        if (!m_view || !m_view->rootObject())
            return nullptr;
        QQuickItem *board = m_view->rootObject();
        // The window follows the board's implicit size, so this step cannot notice a board of the
        // wrong size. The boards test holds that size against fixed numbers.
        m_view->resize(int(board->implicitWidth()), int(board->implicitHeight()));
        m_view->show();
        // The wait runs the event loop until the window is exposed. Without it a test could grab
        // or inspect a board that was not yet on screen.
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return nullptr;
        return board;
    }

private slots:
    // Runs once, ahead of the other tests. If no bundled font is registered the check fails and
    // QtTest skips the rest, since texts would be laid out in some other font.
    void initTestCase() { QVERIFY(design::registerBundledFonts() > 0); }
    void init() { QmlWarnings::seen().clear(); }
    void cleanup()
    {
        // The window goes first, so that warnings raised while the QML is torn down are still in
        // the list when the next line reads it.
        m_view.reset();
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // Every frame value at the board's moments and between them.
    void frames_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("property");
        // A variant lets one table hold numbers, colours, texts and flags. The type stored here,
        // not the type of the frame's value, picks the comparison in frames().
        QTest::addColumn<QVariant>("expected");
        // Expected numbers are written as doubles, 0.0 and not 0: a variant made from an int would
        // miss the tolerance branch in frames() and go to the plain QCOMPARE.
        const auto row = [](const char *tag, Kind kind, double t, const char *property, const QVariant &expected) {
            QTest::newRow(tag) << kind << t << QString::fromLatin1(property) << expected;
        };
        // Record tap: purple thin ring, no glow, timer dim, stop button hidden
        // and small at the start; the overshoot at 0.85; at rest at the end.
        row("tap 0 ring width", Kind::RecordTap, 0, "ringWidth", 1.5);
        row("tap 0 ring colour", Kind::RecordTap, 0, "ringColor", QColor::fromRgbF(0.451f, 0.384f, 0.914f));
        row("tap 0 glow", Kind::RecordTap, 0, "glow", 0.0);
        row("tap 0 timer", Kind::RecordTap, 0, "timerText", QStringLiteral("00:00"));
        row("tap 0 timer opacity", Kind::RecordTap, 0, "timerOpacity", 0.4);
        row("tap 0 stop opacity", Kind::RecordTap, 0, "stopOpacity", 0.0);
        row("tap 0 stop scale", Kind::RecordTap, 0, "stopScale", 0.6);
        row("tap 0.35 timer", Kind::RecordTap, 0.35, "timerText", QStringLiteral("00:00"));
        // The expected scales 0.6, 0.8 and 1.0 at 0, 0.35 and 0.7 lie on one line, 0.6 + 0.4 × t /
        // 0.7; at 0.35 that is 0.6 + 0.4 × 0.5 = 0.8.
        row("tap 0.35 stop scale", Kind::RecordTap, 0.35, "stopScale", 0.8);
        // A cubic ease-out, 1 - (1 - t)³: 0.65³ is 0.274625, so at 0.35 the eased progress is
        // already 0.725375.
        row("tap 0.35 eased", Kind::RecordTap, 0.35, "eased", 1 - std::pow(0.65, 3));
        row("tap 0.4 stop opacity", Kind::RecordTap, 0.4, "stopOpacity", 1.0);
        row("tap 0.7 stop scale", Kind::RecordTap, 0.7, "stopScale", 1.0);
        row("tap 0.7 no shadow", Kind::RecordTap, 0.7, "stopShadow", 0.0);
        // 0.85 is the middle of the stretch from 0.7 to 1. The scale is 1.0 at both of its ends,
        // so the 1.24 here is a bump that has to come back down.
        row("tap 0.85 stop scale", Kind::RecordTap, 0.85, "stopScale", 1.24);
        row("tap 0.85 shadow", Kind::RecordTap, 0.85, "stopShadow", 0.9);
        row("tap 0.85 timer", Kind::RecordTap, 0.85, "timerText", QStringLiteral("00:01"));
        // The eased progress at 0.85 is 1 - 0.003375 = 0.996625, and 1.08 times that is about
        // 1.0764. The glow may therefore pass 1 before it settles at exactly 1, and code that
        // reads it must not assume a range of 0 to 1.
        row("tap 0.85 glow swells", Kind::RecordTap, 0.85, "glow", (1 - std::pow(0.15, 3)) * 1.08);
        row("tap 1 ring width", Kind::RecordTap, 1, "ringWidth", 2.0);
        row("tap 1 ring colour", Kind::RecordTap, 1, "ringColor", QColor::fromRgbF(1.0f, 0.361f, 0.361f));
        row("tap 1 glow", Kind::RecordTap, 1, "glow", 1.0);
        row("tap 1 stop scale", Kind::RecordTap, 1, "stopScale", 1.0);
        row("tap 1 no shadow", Kind::RecordTap, 1, "stopShadow", 0.0);
        // Retract: wide card with its body, then the pill alone.
        row("retract 0 width", Kind::Retract, 0, "cardWidth", 300.0);
        row("retract 0 corner", Kind::Retract, 0, "cornerRadius", 18.0);
        row("retract 0 body", Kind::Retract, 0, "bodyHeight", 120.0);
        row("retract 0 body opacity", Kind::Retract, 0, "bodyOpacity", 1.0);
        // The body fades out over the first 0.4 of the transition: 1 - 0.35 / 0.4 = 0.125. The
        // rows at 0.4 and 0.7 check that it reaches zero and does not go below it.
        row("retract 0.35 body opacity", Kind::Retract, 0.35, "bodyOpacity", 0.125);
        row("retract 0.4 body gone", Kind::Retract, 0.4, "bodyOpacity", 0.0);
        row("retract 0.7 body gone", Kind::Retract, 0.7, "bodyOpacity", 0.0);
        // The width runs from 300 to 200 on the same ease-out: 300 - 100 × 0.996625 = 200.3375, so
        // nearly the whole way is done at 0.85.
        row("retract 0.85 width", Kind::Retract, 0.85, "cardWidth", 300 - 100 * (1 - std::pow(0.15, 3)));
        row("retract 1 width", Kind::Retract, 1, "cardWidth", 200.0);
        row("retract 1 corner", Kind::Retract, 1, "cornerRadius", 24.0);
        row("retract 1 padding", Kind::Retract, 1, "pillPadding", 6.0);
        row("retract 1 body", Kind::Retract, 1, "bodyHeight", 0.0);
        row("retract ring", Kind::Retract, 0.35, "ringWidth", 2.0);
        // Stop: the arc grows red to purple to green; the badge only after 0.72.
        row("stop 0 arc", Kind::StopDone, 0, "arcProgress", 0.0);
        row("stop 0 title", Kind::StopDone, 0, "title", QStringLiteral("Stopping…"));
        row("stop 0 subtitle", Kind::StopDone, 0, "subtitle", QStringLiteral("A few seconds"));
        row("stop 0 no badge", Kind::StopDone, 0, "done", false);
        // Up to 0.4 the arc grows at 1.5 × t, which gives 0.525 here and 0.6 in the next row. The
        // same rate would pass a full circle at 0.7, where 0.85 is expected, so the growth has to
        // slow down after 0.4.
        row("stop 0.35 arc", Kind::StopDone, 0.35, "arcProgress", 0.525);
        row("stop 0.4 arc", Kind::StopDone, 0.4, "arcProgress", 0.6);
        row("stop 0.7 arc", Kind::StopDone, 0.7, "arcProgress", 0.85);
        row("stop 0.7 title", Kind::StopDone, 0.7, "title", QStringLiteral("Transcribing…"));
        row("stop 0.7 no badge", Kind::StopDone, 0.7, "done", false);
        row("stop 0.85 badge", Kind::StopDone, 0.85, "done", true);
        row("stop 0.85 badge opacity", Kind::StopDone, 0.85, "badgeOpacity", 0.91);
        // The badge's own progress starts at 0.72: (0.85 - 0.72) / (1 - 0.72) = 0.13 / 0.28, about
        // 0.464. The half sine wave is close to its top there, which makes the scale about 1.258;
        // at t = 1 the sine is back at zero and the scale at 1.
        row("stop 0.85 badge scale", Kind::StopDone, 0.85, "badgeScale", 1 + 0.26 * std::sin(M_PI * 0.13 / 0.28));
        row("stop 0.85 pop", Kind::StopDone, 0.85, "pop", 1.035);
        row("stop 1 arc", Kind::StopDone, 1, "arcProgress", 1.0);
        row("stop 1 green", Kind::StopDone, 1, "arcColor", QColor::fromRgbF(0.239f, 0.863f, 0.478f));
        row("stop 1 badge scale", Kind::StopDone, 1, "badgeScale", 1.0);
        row("stop 1 badge opacity", Kind::StopDone, 1, "badgeOpacity", 1.0);
        row("stop 1 title", Kind::StopDone, 1, "title", QStringLiteral("Ready to generate"));
        row("stop 1 subtitle", Kind::StopDone, 1, "subtitle", QStringLiteral("13 min · both sides"));
        // Moments outside the transition are its ends.
        row("tap below 0", Kind::RecordTap, -0.5, "stopScale", 0.6);
        row("stop above 1", Kind::StopDone, 1.7, "title", QStringLiteral("Ready to generate"));
        // Not-a-number fails both comparisons of an ordinary clamp and would slip through into the
        // sums, so it has its own row. It is to count as the start, where the card is 300 wide.
        row("retract not a number", Kind::Retract, std::numeric_limits<double>::quiet_NaN(), "cardWidth", 300.0);
    }
    void frames()
    {
        QFETCH(Kind, kind);
        QFETCH(double, t);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        const MotionFrame frame(kind, t);
        // The value is read by name through the meta-object. A misspelt name compiles and gives an
        // invalid variant, which the next line reports together with the name.
        const QVariant value = frame.property(property.toLatin1().constData());
        QVERIFY2(value.isValid(), qPrintable(property));
        if (expected.typeId() == QMetaType::Double) {
            // An absolute tolerance, because many expected values are 0, where the relative
            // comparison QCOMPARE uses for doubles accepts next to nothing but an exact zero.
            QVERIFY2(
                std::abs(value.toDouble() - expected.toDouble()) < 1e-6,
                qPrintable(
                    QStringLiteral("%1 is %2, not %3").arg(property).arg(value.toDouble()).arg(expected.toDouble())));
        } else if (expected.typeId() == QMetaType::QColor) {
            // QColor keeps its channels as integers, so floats do not come back exactly. The
            // tolerance of 0.001 is still finer than one step of an 8-bit channel, about 0.004.
            const QColor got = value.value<QColor>();
            const QColor want = expected.value<QColor>();
            QVERIFY2(std::abs(got.redF() - want.redF()) < 1e-3 && std::abs(got.greenF() - want.greenF()) < 1e-3
                         && std::abs(got.blueF() - want.blueF()) < 1e-3,
                     qPrintable(got.name() + QStringLiteral(" against ") + want.name()));
        } else {
            QCOMPARE(value, expected);
        }
    }

    // The record tap's meter rises from the left: at the start every bar at
    // its floor, at the end the first two full and the last at 0.3 of its
    // height; the retract's meter is the sample shape.
    void meters()
    {
        for (double bar : MotionFrame(Kind::RecordTap, 0).barHeights())
            QCOMPARE(bar, 0.0);
        const QList<double> end = MotionFrame(Kind::RecordTap, 1).barHeights();
        // The size is settled before the list is indexed. A failed QCOMPARE leaves the function,
        // so end[10] is never read from a shorter list.
        QCOMPARE(end.size(), 11);
        QCOMPARE(end[0], 0.35);
        QCOMPARE(end[1], 0.7);
        // The last bar's sample level is 0.4, and 0.3 of it is 0.12. The product is compared with
        // a tolerance because it is a rounded double.
        QVERIFY(std::abs(end[10] - 0.3 * 0.4) < 1e-9);
        const QList<double> half = MotionFrame(Kind::RecordTap, 0.35).barHeights();
        // Dividing by the sample level takes the shape out of a bar and leaves the share of its
        // height it has reached. That share must not grow from one bar to the next on its right;
        // equal shares are allowed. The loop starts at 1 because each bar is held against its left
        // neighbour.
        for (int bar = 1; bar < 11; ++bar)
            QVERIFY(half[bar] / harness::SampleLevels::kLevels[size_t(bar)]
                    <= half[bar - 1] / harness::SampleLevels::kLevels[size_t(bar - 1)]);
        const QList<double> steady = MotionFrame(Kind::Retract, 0.35).barHeights();
        QCOMPARE(steady, harness::SampleLevels::levels());
    }

    void labels_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0.0 << QStringLiteral("t=0.0");
        // A second digit of 5 goes down, here to 0.3 and for 0.85 to 0.8. Both numbers are stored
        // as doubles slightly below the decimal they are written as, so rounding to one decimal
        // gives these texts too.
        QTest::newRow("0.35") << 0.35 << QStringLiteral("t=0.3");
        QTest::newRow("0.4") << 0.4 << QStringLiteral("t=0.4");
        QTest::newRow("0.7") << 0.7 << QStringLiteral("t=0.7");
        QTest::newRow("0.85") << 0.85 << QStringLiteral("t=0.8");
        QTest::newRow("1") << 1.0 << QStringLiteral("t=1.0");
        // The label shows the moment after it is limited to the transition, not the 1.4 passed in.
        QTest::newRow("clamped") << 1.4 << QStringLiteral("t=1.0");
    }
    void labels()
    {
        QFETCH(double, t);
        QFETCH(QString, label);
        QCOMPARE(MotionFrame(Kind::StopDone, t).label(), label);
    }

    // Each board at its size: the picture is of that size and shows something.
    void boards_data()
    {
        // `type` is the name the board is made by, while `name` only names the picture file.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("orvo") << QStringLiteral("OrvoWidgetPreviewBoard") << QStringLiteral("orvo")
                              << QSize(1120, 1620);
        QTest::newRow("motion") << QStringLiteral("OrvoMotionBoard") << QStringLiteral("motion") << QSize(1360, 720);
    }
    void boards()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QQuickItem *board = openBoard(type);
        QVERIFY(board);
        // openBoard sizes the window from these same implicit sizes, so only this comparison with
        // fixed numbers can catch a board whose size has changed.
        QCOMPARE(QSize(int(board->implicitWidth()), int(board->implicitHeight())), size);
        const QImage image = m_view->grabWindow();
        // A grabbed picture is counted in device pixels: at a ratio of 2 the 1360 × 720 board
        // gives 2720 × 1440.
        QCOMPARE(image.size(), size * m_view->devicePixelRatio());
        QVERIFY(test::hasContent(image));
        // QImage::save does not create folders, so the folder has to be there first.
        QDir(test::screenshotDir()).mkpath(QStringLiteral("boards"));
        QVERIFY(image.save(test::screenshotDir() + QStringLiteral("/boards/") + name + QStringLiteral(".png")));
    }

    // Sixteen numbered rows in the two columns' order, each holding a view.
    void statesRows()
    {
        QQuickItem *board = openBoard(QStringLiteral("OrvoWidgetPreviewBoard"));
        QVERIFY(board);
        // A digit must follow "row", which keeps the rows' own "rowCaption" items out, and the
        // optional last letter lets in names such as "row2b".
        const QList<QQuickItem *> rows = itemsNamedLike(board, QRegularExpression(QStringLiteral("^row[0-9]+[a-z]?$")));
        QStringList names;
        for (QQuickItem *row : rows)
            names << row->objectName();
        // The order is that of the item tree, not of the numbers: row7c to row7e come between
        // row4b and row5. Comparing the whole list also checks the count and catches a doubled
        // row.
        QCOMPARE(names,
                 QStringList({"row1", "row2", "row2b", "row3", "row4", "row4b", "row7c", "row7d", "row7e", "row5",
                              "row5b", "row6", "row7", "row8", "row9", "row9b"}));
        for (QQuickItem *row : rows) {
            // Invisible children count as well, so a helper item added to a row breaks this. The
            // check also makes sure that at(1) on the next line exists.
            QVERIFY2(row->childItems().size() == 2, qPrintable(row->objectName()));
            QVERIFY2(row->childItems().at(1)->height() > 0, qPrintable(row->objectName()));
        }
        QCOMPARE(textOf(itemsNamed(findItem(board, QStringLiteral("row7")), QStringLiteral("rowCaption")).value(0)),
                 QStringLiteral("7 · Summary (the transient card — headline + top 2 + \"+N more\")"));
        // The twin rows differ only where they should.
        QCOMPARE(findItem(board, QStringLiteral("shieldRecording"))->property("awaitingSpeech"), false);
        // A property that does not exist reads as an invalid variant, which equals neither true
        // nor false, so a renamed property fails in these comparisons and cannot pass as false.
        QCOMPARE(findItem(board, QStringLiteral("shieldWaiting"))->property("awaitingSpeech"), true);
        QCOMPARE(findItem(board, QStringLiteral("detectedExternal"))->property("isInternal"), false);
        QCOMPARE(findItem(board, QStringLiteral("detectedInternal"))->property("isInternal"), true);
        QCOMPARE(findItem(board, QStringLiteral("shareHidden"))->property("awaitingSpeech"), false);
        QCOMPARE(findItem(board, QStringLiteral("shareWaiting"))->property("awaitingSpeech"), true);
        QQuickItem *sample = findItem(board, QStringLiteral("expandedSample"));
        QQuickItem *waiting = findItem(board, QStringLiteral("expandedWaiting"));
        QCOMPARE(sample->property("hasTalkSignal"), true);
        QCOMPARE(waiting->property("hasTalkSignal"), false);
        // The placeholder is present in both views and differs in its visibility alone, so the
        // item is looked up first and then asked whether it shows.
        QCOMPARE(itemsNamed(sample, QStringLiteral("transcriptPlaceholder")).value(0)->isVisible(), false);
        QCOMPARE(itemsNamed(waiting, QStringLiteral("transcriptPlaceholder")).value(0)->isVisible(), true);
    }

    // The four summary cards through the card's reader: two actions and one
    // more; one action and none; the long action first; an honest empty card.
    void summaries_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QString>("firstAction");
        // `firstAction` is only the beginning of the expected text, and an empty `more` means that
        // the count must be hidden.
        QTest::addColumn<QString>("more");
        QTest::newRow("S1") << QStringLiteral("summaryS1") << 2
                            << QStringLiteral("You: Send the migration one-pager (due Friday)")
                            << QStringLiteral("+1 more");
        QTest::newRow("S2") << QStringLiteral("summaryS2") << 1
                            << QStringLiteral("You: Send the revised order form (due Tuesday)") << QString();
        QTest::newRow("S3") << QStringLiteral("summaryS3") << 2
                            << QStringLiteral("You: Send the completed SOC 2 questionnaire")
                            << QStringLiteral("+1 more");
        QTest::newRow("S4") << QStringLiteral("summaryS4") << 0 << QString() << QString();
    }
    void summaries()
    {
        QFETCH(QString, card);
        QFETCH(int, actions);
        QFETCH(QString, firstAction);
        QFETCH(QString, more);
        QQuickItem *board = openBoard(QStringLiteral("OrvoWidgetPreviewBoard"));
        QVERIFY(board);
        QQuickItem *view = findItem(board, card);
        QVERIFY(view);
        // Hidden items are listed as well, so the comparison below counts the action items that
        // exist and not those that can be seen.
        const QList<QQuickItem *> shown = itemsNamed(view, QStringLiteral("action"));
        QCOMPARE(shown.size(), actions);
        if (actions > 0)
            QVERIFY(textOf(shown.first()).startsWith(firstAction));
        QQuickItem *moreCount = itemsNamed(view, QStringLiteral("moreCount")).value(0);
        // The item has to exist even when there is nothing more to count, as in S2 and S4; it is
        // then hidden, not left out.
        QCOMPARE(moreCount->isVisible(), !more.isEmpty());
        if (!more.isEmpty())
            QCOMPARE(textOf(moreCount), more);
        QCOMPARE(itemsNamed(view, QStringLiteral("nothingCaptured")).value(0)->isVisible(), actions == 0);
    }

    // The shield's glow along the record tap: none at rest, then its
    // opacity follows the frame's glow. Under the software renderer (no
    // shaders) the blur is not made and the circle shows as it is.
    void shieldGlow()
    {
        QQuickItem *board = openBoard(QStringLiteral("OrvoMotionBoard"));
        QVERIFY(board);
        // Only the record tap strip is searched, so a glow's index is also the index of its cell
        // and of its moment in the list below.
        const QList<QQuickItem *> glows
            = itemsNamed(findItem(board, QStringLiteral("recordTapStrip")), QStringLiteral("shieldGlow"));
        QCOMPARE(glows.size(), 5);
        const QList<double> moments {0.0, 0.35, 0.7, 0.85, 1.0};
        for (qsizetype cell = 0; cell < glows.size(); ++cell) {
            QQuickItem *glow = glows[cell];
            const double expected = MotionFrame(Kind::RecordTap, moments[cell]).property("glow").toDouble();
            // At t = 0 the glow is 0 and the item hidden. The threshold of 0.01 is part of the
            // expected behaviour: a glow at or below it is not shown at all, and the checks
            // further down do not apply to it.
            QCOMPARE(glow->isVisible(), expected > 0.01);
            if (!glow->isVisible())
                continue;
            // A full glow of 1 stands for an opacity of 0.35. At 0.85 the swollen glow of about
            // 1.0764 gives about 0.377, so the swell has to reach the item and not be cut off at
            // 0.35.
            QVERIFY(std::abs(glow->opacity() - expected * 0.35) < 1e-6);
            QVERIFY(!findItem(glow, QStringLiteral("shieldGlowBlur"))->property("active").toBool());
            QVERIFY(findItem(glow, QStringLiteral("shieldGlowCircle"))->isVisible());
        }
    }

    // The motion board: three captions over five cells each, labelled; the
    // check badge first in the fourth cell of the stop strip; with no moments
    // only the captions stay.
    void motionBoard()
    {
        QQuickItem *board = openBoard(QStringLiteral("OrvoMotionBoard"));
        QVERIFY(board);
        QStringList captions;
        for (QQuickItem *caption : itemsNamed(board, QStringLiteral("stripCaption")))
            captions << textOf(caption);
        QCOMPARE(captions,
                 QStringList({"T1 · Record tap → live  (purple ring → red spring · waveform spin-up · timer 00:00)",
                              "T2 · Retract morph  (expanded card → shield pill · shield pinned · body fades/clips)",
                              "T3 · Stop → processing → done  (red ring → purple arc grows → green check)"}));
        QStringList labels;
        for (QQuickItem *label :
             itemsNamed(findItem(board, QStringLiteral("recordTapStrip")), QStringLiteral("cellLabel")))
            labels << textOf(label);
        // These are the labels of the moments 0, 0.35, 0.7, 0.85 and 1, with the second digit
        // dropped as in the labels test.
        QCOMPARE(labels, QStringList({"t=0.0", "t=0.3", "t=0.7", "t=0.8", "t=1.0"}));
        const QList<QQuickItem *> badges
            = itemsNamed(findItem(board, QStringLiteral("stopDoneStrip")), QStringLiteral("checkBadge"));
        QCOMPARE(badges.size(), 5);
        QList<bool> shown;
        for (QQuickItem *badge : badges)
            shown << badge->isVisible();
        // Each cell has its badge from the start, and visibility alone tells them apart. The third
        // cell stands at 0.7 and the fourth at 0.85, on either side of the 0.72 where the badge
        // begins.
        QCOMPARE(shown, QList<bool>({false, false, false, true, true}));

        // The cells are made from this list. They are counted straight after the write with no
        // wait in between, so they have to be gone, and further down remade, by the time
        // setProperty returns.
        board->setProperty("ts", QVariantList());
        QCOMPARE(itemsNamed(board, QStringLiteral("stripCaption")).size(), 3);
        QCOMPARE(itemsNamed(board, QStringLiteral("cell")).size(), 0);
        board->setProperty("ts", QVariantList({0.0, 0.2, 0.4, 0.6, 0.8, 1.0}));
        // Six moments in each of the three strips make 18 cells.
        QCOMPARE(itemsNamed(board, QStringLiteral("cell")).size(), 18);
        // A sixth cell in each strip must not make the board grow.
        QCOMPARE(QSize(int(board->width()), int(board->height())), QSize(1360, 720));
    }
};

// The include below brings in the meta-object code that moc writes for a Q_OBJECT class declared
// in a .cpp file; without it the test would not link.
PH_OWN_FOLDERS_TEST_MAIN(TestRecorderBoards)
#include "tst_recorderboards.moc"
