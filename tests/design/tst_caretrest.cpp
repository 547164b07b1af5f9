// A focused field's caret blinks for a while after the last input, then rests
// drawn steadily, so a window nobody types into draws nothing.

#include "core/Clock.h"
#include "design/CaretRest.h"
#include "SnippetView.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

using namespace std::chrono_literals;
using ph::design::CaretRest;

namespace {

const QByteArray kField = R"(
Rectangle {
    color: "white"
    TextInput {
        objectName: "field"
        width: 200; height: 30
        text: "a question"
        focus: true
    }
}
)";

// The frames the window draws over `wait` of real time: the blink is Qt's own
// timer, so only real time shows whether it runs.
int framesOver(QQuickWindow &window, std::chrono::milliseconds wait)
{
    int frames = 0;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    QTest::qWait(int(wait.count()));
    QObject::disconnect(connection);
    return frames;
}

// The caret blinks: the window draws frame after frame by itself, however
// late a loaded machine lets the blink's timer fire (the bound only stops a
// hang).
bool blinks(QQuickWindow &window)
{
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    return QTest::qWaitFor([&] { return frames.size() >= 3; }, 30'000);
}

} // namespace

class TestCaretRest : public QObject
{
    Q_OBJECT

private slots:
    void restsAfterBlinkingAndWakesOnInput()
    {
        const int desktopFlashTime = QGuiApplication::styleHints()->cursorFlashTime();
        QVERIFY(desktopFlashTime > 0);
        ph::ManualClock clock;
        {
            CaretRest rest(*qGuiApp, &clock);
            auto view = ph::test::snippetView({}, kField, {240, 60});
            QVERIFY(view);
            auto *field = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("field"));
            QVERIFY(field);
            view->requestActivate();
            QTRY_VERIFY(field->hasActiveFocus());

            QVERIFY(blinks(*view));

            clock.advance(CaretRest::kBlinkFor - 1ms);
            QVERIFY(!rest.isResting());
            clock.advance(1ms);
            QVERIFY(rest.isResting());
            QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
            // The caret is drawn once more, steady, then nothing.
            QVERIFY(ph::test::drawAskedFrames(*view));
            QCOMPARE(framesOver(*view, 3 * std::chrono::milliseconds(desktopFlashTime) / 2), 0);

            // A key wakes it, and it blinks again for the whole stretch.
            QTest::keyClick(view.get(), Qt::Key_End);
            QVERIFY(!rest.isResting());
            QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), desktopFlashTime);
            QVERIFY(blinks(*view));
            clock.advance(CaretRest::kBlinkFor - 1ms);
            QVERIFY(!rest.isResting());

            // A click wakes it as well.
            clock.advance(1ms);
            QVERIFY(rest.isResting());
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(20, 15));
            QVERIFY(!rest.isResting());
            clock.advance(CaretRest::kBlinkFor);
            QVERIFY(rest.isResting());
        }
        // Gone, it leaves the desktop's value behind.
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), desktopFlashTime);
    }
};

QTEST_MAIN(TestCaretRest)
#include "tst_caretrest.moc"
