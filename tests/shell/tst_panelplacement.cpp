#include "shell/PanelPlacement.h"

#include <QTest>

using ph::shell::placeClearOf;
using ph::shell::placePanelNearCaret;
using ph::shell::placePanelNearCaretYUp;

class TestPanelPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placement_data()
    {
        // All in y-up coordinates: frame origin is its bottom-left corner.
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QPointF>("caret");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("origin");
        const QRectF laptop(0, 0, 1440, 875);
        const QSizeF hud(260, 52);
        QTest::newRow("centred and raised") << laptop << QPointF(720, 400) << hud << QPointF(590, 404);
        QTest::newRow("top-right corner") << laptop << QPointF(1435, 870) << hud << QPointF(1176, 819);
        QTest::newRow("bottom-left, raise keeps it up") << laptop << QPointF(2, 3) << hud << QPointF(4, 7);
        QTest::newRow("below the frame") << laptop << QPointF(2, -20) << hud << QPointF(4, 4);
        QTest::newRow("second screen") << QRectF(1440, 0, 1920, 1055) << QPointF(1500, 500) << hud
                                       << QPointF(1444, 504);
        QTest::newRow("too wide: left margin wins")
            << QRectF(0, 0, 200, 875) << QPointF(150, 400) << hud << QPointF(4, 404);
        QTest::newRow("too tall: bottom margin wins")
            << QRectF(0, 0, 1440, 40) << QPointF(720, 30) << hud << QPointF(590, 4);
    }

    void placement()
    {
        QFETCH(QRectF, frame);
        QFETCH(QPointF, caret);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, origin);
        QCOMPARE(placePanelNearCaretYUp(caret, size, frame), origin);

        // The same case in the desktop's y-down coordinates: turn the caret and
        // the expected bottom-left corner over within the frame.
        const double mirror = frame.top() + frame.bottom();
        const QPointF topLeft = placePanelNearCaret({caret.x(), mirror - caret.y()}, size, frame);
        QCOMPARE(topLeft, QPointF(origin.x(), mirror - origin.y() - size.height()));
    }

    void yDownOnAScreenBelowThePrimary()
    {
        // A screen stacked under a 1080-high primary, its usable area starting
        // 28 px down (a top panel). The pointer near its top edge: the panel
        // stays 4 px inside the usable area, above the pointer otherwise.
        const QRectF screen(0, 1080 + 28, 1920, 1052);
        QCOMPARE(placePanelNearCaret({960, 1110}, {260, 52}, screen), QPointF(830, 1112));
        QCOMPARE(placePanelNearCaret({960, 1600}, {260, 52}, screen), QPointF(830, 1600 - 26 - 30));
    }

    // A panel kept 16 px clear of the windows it must not cover: where it
    // wanted to be when it covers none, else the nearest free place beside
    // one of them inside the area.
    void keptClear_data()
    {
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<QRect>("placed");
        const QRect wanted(650, 80, 620, 300);
        QTest::newRow("nothing to keep clear") << QList<QRect>() << wanted;
        QTest::newRow("a widget elsewhere") << QList<QRect> {QRect(1500, 800, 300, 100)} << wanted;
        QTest::newRow("a widget at the top: below it")
            << QList<QRect> {QRect(810, 40, 300, 60)} << QRect(650, 116, 620, 300);
        QTest::newRow("a tall widget at its right: beside it")
            << QList<QRect> {QRect(1200, 200, 200, 400)} << QRect(564, 80, 620, 300);
        QTest::newRow("no free place: where it wanted") << QList<QRect> {QRect(0, 0, 1920, 1000)} << wanted;
    }
    void keptClear()
    {
        QFETCH(QList<QRect>, keepClear);
        QFETCH(QRect, placed);
        QCOMPARE(placeClearOf(QRect(650, 80, 620, 300), keepClear, QRect(0, 0, 1920, 1000), 16), placed);
    }
};

QTEST_APPLESS_MAIN(TestPanelPlacement)
#include "tst_panelplacement.moc"
