// The recorder widget's boards as the preview opens them by name: the window
// is titled for the widget and is the board's own size, so no part of a
// fixed-size board is cut off.

#include "harness/preview/PreviewBoards.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

using namespace ph;
using ph::test::QmlWarnings;

class TestRecorderBoardWindows : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;

private slots:
    void init() { QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    void windowTakesTheBoardsSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("orvo") << QStringLiteral("orvo");
        QTest::newRow("motion") << QStringLiteral("motion");
    }
    void windowTakesTheBoardsSize()
    {
        QFETCH(QString, name);
        const std::unique_ptr<QQuickView> view = harness::PreviewBoards::open(name);
        QVERIFY(view);
        QQuickItem *board = view->rootObject();
        QVERIFY(board);
        QCOMPARE(view->title(), QStringLiteral("ORVO Widget States"));
        QCOMPARE(view->size(), QSize(int(board->implicitWidth()), int(board->implicitHeight())));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QCOMPARE(view->grabWindow().size(), view->size() * view->devicePixelRatio());
    }
};

PH_OWN_FOLDERS_TEST_MAIN(TestRecorderBoardWindows)
#include "tst_recorderboardwindows.moc"
