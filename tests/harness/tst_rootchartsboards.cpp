// The root and charts preview boards in-process, offscreen, at their sizes,
// opened through the board table: their pictures, their captions and views in
// order, the earlier cues opening on a tap, and the objections table's columns.

#include "design/ThemeObject.h"
#include "harness/preview/boards/CanvasFrameFixtures.h"
#include "harness/preview/boards/SurfacePreviewRootData.h"
#include "harness/preview/PreviewBoards.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include <QColor>
#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>

using namespace ph;
using namespace ph::harness;

namespace {

// Every item named `name` below `from`, in the item tree's order.
void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &found)
{
    // A null start adds nothing. An item that was not found and is passed on here gives an empty
    // list, which the callers' comparisons then report.
    if (!from)
        return;
    // The starting item is tested too, and a parent is added before its children, so matches come
    // out in the order the tree is read from the top.
    if (from->objectName() == name)
        found.append(from);
    for (QQuickItem *child : from->childItems())
        collect(child, name, found);
}

QList<QQuickItem *> itemsNamed(QQuickItem *from, const QString &name)
{
    // The list is passed down through the recursion by reference, which saves joining a list at
    // each level.
    QList<QQuickItem *> found;
    collect(from, name, found);
    return found;
}

} // namespace

// Tests that need a board open their own window through openBoard and hold it in a local pointer,
// so it is destroyed when the test function ends, also when a check fails early. The fixture test
// reads the sample data directly and opens no window.
class RootChartsBoardsTest : public QObject
{
    Q_OBJECT

    // Opens the board as the preview launch does, shows it and saves its
    // picture; fails on any QML warning.
    std::unique_ptr<QQuickView> openBoard(const QString &name, QSize size, const QString &picture)
    {
        // The list is emptied before the board is loaded, so warnings from loading belong to this
        // board and earlier ones do not.
        test::QmlWarnings::seen().clear();
        std::unique_ptr<QQuickView> view = PreviewBoards::open(name);
        if (!view)
            return nullptr;
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        // Being exposed does not mean that the content has settled. This lets the event loop run a
        // little longer before the picture is taken.
        QTest::qWait(150);
        const QImage image = view->grabWindow();
        const QString folder = test::screenshotDir() + QStringLiteral("/boards");
        QDir().mkpath(folder);
        // The picture is saved before it is judged, so one of the wrong size can still be looked
        // at after the failure.
        image.save(folder + u'/' + picture + QStringLiteral(".png"));
        // The picture's size is in device pixels and is compared without scaling, so the expected
        // sizes hold at a device pixel ratio of 1.
        if (image.size() != size || !test::hasContent(image)) {
            // A null return tells the caller nothing but that the board failed, so the size that
            // was found is logged here.
            qWarning() << "picture" << picture << image.size();
            return nullptr;
        }
        return view;
    }

    // Looks at the warnings gathered since openBoard emptied the list, so it belongs after the
    // clicks it is to cover. QVERIFY returns from this helper only: the test is marked as failed,
    // but its remaining lines still run.
    static void noWarnings()
    {
        QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n')));
    }

private slots:
    void rootBoardShowsElevenCaptionsInOrder()
    {
        auto view = openBoard(QStringLiteral("1"), {460, 3050}, QStringLiteral("root"));
        QVERIFY(view);
        QCOMPARE(view->title(), QStringLiteral("Surface Preview (fixtures)"));
        noWarnings();

        const QStringList expected {
            QStringLiteral("DirectorCanvasView \u2014 drifting + unasked question"),
            QStringLiteral("CueHistoryList \u2014 4 earlier cues, one expanded by tap"),
            QStringLiteral("OrvoSummaryCard \u2014 TRAVEN synthesis recap (headline + top 2 + \"+N more\")"),
            QStringLiteral("BusinessCaseCard \u2014 collecting"),
            QStringLiteral("BusinessCaseCard \u2014 needs_confirm (suspect slot)"),
            QStringLiteral("BusinessCaseCard \u2014 ready (say line prominent)"),
            QStringLiteral("DealRiskCard \u2014 unknown (quiet warm-up)"),
            QStringLiteral("DealRiskCard \u2014 watch"),
            QStringLiteral("DealRiskCard \u2014 at_risk (calm, badge exclusive)"),
            QStringLiteral("TalkDynamicsCard \u2014 empty meter (null shares)"),
            QStringLiteral("TalkDynamicsCard \u2014 active two-horizon meter"),
        };
        QQuickItem *column = test::findItem(view->rootObject(), QStringLiteral("rootBoardColumn"));
        QVERIFY(column);
        QCOMPARE(column->width(), 420.0);
        // Caption, view, caption, view...: each caption right above its own
        // view, 24 pt between every pair of neighbours.
        const QList<QQuickItem *> children = column->childItems();
        // Eleven captions and eleven views. Any further child item, even one without a size, would
        // break the count and the pairing by odd and even index below.
        QCOMPARE(children.size(), 22);
        QStringList captions;
        for (int i = 0; i < children.size(); ++i) {
            QQuickItem *child = children.at(i);
            // Even places must hold captions and odd places must not, so two captions in a row
            // fail as surely as a missing one.
            QCOMPARE(child->objectName() == QLatin1String("boardCaption"), i % 2 == 0);
            if (i % 2 == 0)
                captions << child->property("text").toString();
            if (i > 0) {
                QQuickItem *above = children.at(i - 1);
                // For example, a caption at y = 0 that is 16 high puts its view at 0 + 16 + 24 =
                // 40.
                QCOMPARE(child->y(), above->y() + above->height() + 24);
            }
        }
        QCOMPARE(captions, expected);
        // Comparing the pointers ties the first and the last view to their places, under the first
        // and the eleventh caption. The texts alone would not show views that had been swapped.
        QCOMPARE(test::findItem(column, QStringLiteral("directorView")), children.at(1));
        QCOMPARE(test::findItem(column, QStringLiteral("talkDynamicsT2")), children.at(21));
    }

    void rootBoardCueHistoryOpensTheTappedCue()
    {
        auto view = openBoard(QStringLiteral("1"), {460, 3050}, QStringLiteral("root"));
        QVERIFY(view);
        QQuickItem *history = test::findItem(view->rootObject(), QStringLiteral("cueHistory"));
        QVERIFY(history);
        // No cue is active, so all four fixture cues are earlier ones.
        QCOMPARE(history->property("entries").toList().size(), 4);
        QList<QQuickItem *> rows;
        for (int row = 0; row < 4; ++row) {
            QQuickItem *item = test::findVisibleItem(history, QStringLiteral("historyRow%1").arg(row));
            QVERIFY(item);
            // The rows have to start closed; otherwise the click below would prove nothing about
            // what opens them.
            QVERIFY(!item->property("expanded").toBool());
            rows << item;
        }
        // Read while the row is still closed, as the measure for its growth after the tap.
        const qreal closedHeight = rows.at(2)->height();
        // The point lies 20 across and 12 down in the row's own coordinates, near its top left
        // corner, so it falls on the part of the row that is there while it is closed. mapToScene
        // turns it into the window coordinates that mouseClick takes.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, rows.at(2)->mapToScene({20, 12}).toPoint());
        // QTRY_VERIFY keeps the event loop running and asks again until the row has opened or the
        // time is up, so the change need not happen within the click.
        QTRY_VERIFY(rows.at(2)->property("expanded").toBool());
        QTRY_VERIFY(rows.at(2)->height() > closedHeight);
        for (int row : {0, 1, 3})
            QVERIFY(!rows.at(row)->property("expanded").toBool());
        // Another row takes over; the first closes.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, rows.at(0)->mapToScene({20, 12}).toPoint());
        QTRY_VERIFY(rows.at(0)->property("expanded").toBool());
        // One row at most is open at a time, and the row that was open closes without a tap of its
        // own.
        QTRY_VERIFY(!rows.at(2)->property("expanded").toBool());
        // The summary card's Close does nothing: the card stays.
        QQuickItem *card = test::findVisibleItem(view->rootObject(), QStringLiteral("summaryCard"));
        QVERIFY(card);
        QQuickItem *close = test::findVisibleItem(card, QStringLiteral("closeButton"));
        QVERIFY(close);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, close->mapToScene(close->boundingRect().center()).toPoint());
        QVERIFY(card->isVisible());
        noWarnings();
    }

    void rootBoardFixturesReadAsTheServiceSendsThem()
    {
        // The expected values follow the boards' captions: collecting, needs_confirm and ready, in
        // that order.
        const auto &cases = BoardFixtures::businessCases();
        QCOMPARE(cases.size(), 3);
        QCOMPARE(cases.at(0).status, QStringLiteral("collecting"));
        QCOMPARE(cases.at(0).missing, QStringList {QStringLiteral("contract_remaining_months")});
        // With the remaining months missing there is no total. It has to be absent, not zero.
        QVERIFY(!cases.at(0).sunkTotal);
        const auto suspect = cases.at(1).inputs.value(QStringLiteral("monthly_spend"));
        QCOMPARE(cases.at(1).suspect, QStringList {QStringLiteral("monthly_spend")});
        // Compared with a filled optional, so that a value that was never set fails. A plain test
        // for "not true" would let an absent one pass.
        QVERIFY(suspect.inBounds == std::optional<bool>(false));
        QVERIFY(suspect.ambiguous == std::optional<bool>(true));
        // 4200 a month over 14 months is 58800.
        QVERIFY(cases.at(2).sunkTotal == std::optional<double>(4200.0 * 14));

        const auto &risks = BoardFixtures::dealRisks();
        QCOMPARE(risks.size(), 3);
        QVERIFY(risks.at(0).predictors.isEmpty() && risks.at(0).evidencedGaps.isEmpty());
        QCOMPARE(risks.at(1).predictors.size(), 4);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of the macro's arguments.
        QCOMPARE(risks.at(2).evidencedGaps,
                 (QStringList {QStringLiteral("decision_maker"), QStringLiteral("timeline")}));

        const auto &talk = BoardFixtures::talkDynamics();
        QCOMPARE(talk.size(), 2);
        // No talk yet means shares that are absent, while the word count beside them is present
        // and zero. The meter is to show as empty, which differs from a share of 0.
        QVERIFY(!talk.at(0).repShareTotal && !talk.at(0).repShareWindow);
        QVERIFY(talk.at(0).words.rep == std::optional<qint64>(0));
        QVERIFY(talk.at(1).repShareWindow == std::optional<double>(0.72));

        // The summary reads although it carries a "sessionId" and no
        // commitments: the first finding is the headline, the one next step
        // the only action, and nothing more.
        const records::CallSummary &summary = BoardFixtures::previewCallSummary();
        // Checked first, because the lines below read through the optional.
        QVERIFY(summary.callContext);
        QVERIFY(summary.callContext->commitments.isEmpty());
        SurfacePreviewRootData data;
        // The data object is given no input here, yet it must arrive at the same summary that the
        // fixture returns.
        QCOMPARE(data.summaryHeadline(), summary.callContext->keyFindings.first());
        QCOMPARE(data.summaryMoreCount(), 0);
        QVERIFY(BoardFixtures::directorUpdate().stageFit == std::optional<QString>(QStringLiteral("drifting")));
    }

    void chartsBoardLaysOutItsComponents()
    {
        auto view = openBoard(QStringLiteral("charts"), {1000, 780}, QStringLiteral("charts"));
        QVERIFY(view);
        noWarnings();
        QQuickItem *root = view->rootObject();

        // Only the first two cards pass trend points; "Open loops" has no change.
        QQuickItem *loops = test::findItem(root, QStringLiteral("kpiOpenLoops"));
        QVERIFY(loops);
        // An undefined value in QML reads as an invalid variant. A change of 0 would be valid and
        // would fail here, since "no change known" and "no change" are different things.
        QVERIFY(!loops->property("change").isValid());
        QVERIFY(!test::findVisibleItem(loops, QStringLiteral("sparkline")));
        QVERIFY(!test::findVisibleItem(test::findItem(root, QStringLiteral("kpiAccountsTouched")),
                                       QStringLiteral("sparkline")));
        // The one positive case also guards the two negative ones: if the sparkline were renamed
        // they would still pass, but this would fail.
        QVERIFY(test::findVisibleItem(test::findItem(root, QStringLiteral("kpiCallsCaptured")),
                                      QStringLiteral("sparkline")));

        // The bars keep 320 pt; the trend takes what is left of the 952.
        QCOMPARE(test::findItem(root, QStringLiteral("barsColumn"))->width(), 320.0);
        // 952 - 18 - 320 leaves 614 for the trend, with 18 as the gap between the two columns.
        QCOMPARE(test::findItem(root, QStringLiteral("trendColumn"))->width(), 952.0 - 18 - 320);
    }

    void chartsBoardTableColumns()
    {
        auto view = openBoard(QStringLiteral("charts"), {1000, 780}, QStringLiteral("charts"));
        QVERIFY(view);
        QQuickItem *table = test::findItem(view->rootObject(), QStringLiteral("objectionsTable"));
        QVERIFY(table);
        design::ThemeObject theme;
        const QColor body = theme.property("phShellBody").value<QColor>();
        const QColor dim = theme.property("phShellDim").value<QColor>();
        // If the two colours were the same, the comparisons below could not tell a quiet column
        // from an ordinary one.
        QVERIFY(body != dim);

        struct Column
        {
            // Also the number at the end of the cells' object name, "objectionCell0" to
            // "objectionCell3".
            int index;
            bool figure; // tabular, trailing
            QColor colour;
        };
        const Column columns[] = {{0, false, body}, {1, true, body}, {2, true, body}, {3, false, dim}};
        for (const Column &column : columns) {
            const QList<QQuickItem *> cells = itemsNamed(table, QStringLiteral("objectionCell%1").arg(column.index));
            // One cell for each of the four rows. Without this check an empty list would skip the
            // loop below and pass.
            QCOMPARE(cells.size(), 4);
            for (QQuickItem *cell : cells) {
                QQuickItem *text = test::findVisibleItem(
                    cell, column.figure ? QStringLiteral("objectionCellFigure") : QStringLiteral("objectionCellText"));
                QVERIFY2(text, qPrintable(QString::number(column.index)));
                QCOMPARE(text->property("color").value<QColor>(), column.colour);
                if (column.figure) {
                    // Trailing: the figure ends at the cell's trailing edge.
                    QCOMPARE(text->x() + text->width(), cell->width());
                    // An empty text could also end at the trailing edge, so the position alone is
                    // not enough.
                    QVERIFY(!text->property("text").toString().isEmpty());
                } else {
                    QCOMPARE(text->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
                }
            }
        }
        // One badge a row, at its ideal size; three of the four levels
        // (agreed twice), failed never.
        const QList<QQuickItem *> badges = itemsNamed(table, QStringLiteral("objectionBadge"));
        QStringList labels;
        for (QQuickItem *badge : badges) {
            // Hidden badges are passed over, so the list compared below holds only what can be
            // seen, in row order.
            if (!badge->isVisible())
                continue;
            labels << badge->property("text").toString();
            // A badge stretched to its column or squeezed by it would differ from its implicit
            // width.
            QCOMPARE(badge->width(), badge->implicitWidth());
        }
        QCOMPARE(labels,
                 (QStringList {QStringLiteral("Answered"), QStringLiteral("Thin answer"), QStringLiteral("Answered"),
                               QStringLiteral("No answer yet")}));
        // "Last heard" is the only quiet column.
        const QVariantList described = table->property("columns").toList();
        QCOMPARE(described.size(), 5);
        // A column that does not set "quiet" reads as false, so only the one at index 3 has to
        // carry it. It is the same column whose cells were expected in the dim colour above.
        for (int i = 0; i < described.size(); ++i)
            QCOMPARE(described.at(i).toMap().value(QStringLiteral("quiet")).toBool(), i == 3);
        // A row tap does nothing, and the table is unchanged by it.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          itemsNamed(table, QStringLiteral("objectionCell0")).first()->mapToScene({10, 10}).toPoint());
        // Comes after the click, so a warning raised by the tap is counted as well.
        noWarnings();
    }
};

// QTEST_MAIN picks the application object by the Qt modules that are linked in; the windows opened
// here need at least a QGuiApplication.
QTEST_MAIN(RootChartsBoardsTest)
#include "tst_rootchartsboards.moc"
