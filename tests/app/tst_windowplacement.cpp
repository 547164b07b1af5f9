#include "app/WindowPlacement.h"

#include <QTest>

using ph::app::initialWindowGeometry;

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void insideTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // A 1080p screen with a 40 px panel at the bottom.
        QTest::newRow("1080p") << QRect(0, 0, 1920, 1040) << QRect(410, 150, 1100, 740);
        // The same screen at a scale factor of 2: the title bar stays on screen.
        QTest::newRow("1080p at scale 2") << QRect(0, 0, 960, 520) << QRect(0, 0, 1100, 740);
        // A second screen right of the first, with a top panel.
        QTest::newRow("second screen") << QRect(1920, 32, 1280, 768) << QRect(2010, 46, 1100, 740);
        QTest::newRow("a screen just too small") << QRect(100, 24, 1000, 700) << QRect(100, 24, 1100, 740);
        QTest::newRow("no screen") << QRect() << QRect(0, 0, 1100, 740);
    }

    void insideTheAvailableArea()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(initialWindowGeometry(available, QSize(1100, 740)), expected);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
