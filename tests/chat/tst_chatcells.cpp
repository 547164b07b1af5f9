// The answer views offscreen: a finished answer (blocks, code, list, a web
// link, a link of another scheme as text, citations, the ungrounded warning),
// a decline, a stopped answer, the streaming cell in each phase, and a row
// keeping its item while the streamed text grows. Pictures go to
// build/screenshots/chat; a blank picture or a QML warning fails.

#include "chat/MarkdownBlockModel.h"
#include "design/SnippetView.h"
#include "design/Theme.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include <QQuickItem>
#include <QTest>

using namespace ph;
using ph::test::QmlWarnings;

namespace {

// Both cells sit in one scene and stay alive in every test. The properties on the root are their
// only inputs from C++, and citations feeds both cells. A property that a test needs has to be
// declared here and bound in a cell; setting it from C++ alone changes nothing on screen.
const QByteArray kCells = R"(
Rectangle {
    id: root
    width: 560; height: 900; color: "white"
    property string answer
    property string streamText
    property string phase: "status"
    property string message
    property bool decline: false
    property bool stopped: false
    property string grounded
    property var citations: []
    Column {
        x: 20; y: 20; width: 520; spacing: 24
        ChatAnswerCell {
            objectName: "answer"
            width: 500
            text: root.answer
            citations: root.citations
            isDecline: root.decline
            isStopped: root.stopped
            grounded: root.grounded
        }
        ChatStreamingCell {
            objectName: "streaming"
            width: 500
            text: root.streamText
            phase: root.phase
            message: root.message
            citations: root.citations
        }
    }
}
)";

} // namespace

// One view serves all the tests, so property values carry over from one test to the next in the
// order the slots are declared. That is why declineAndStopped empties citations first, and
// streamingPhases resets answer and stopped.
class TestChatCells : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<QQuickView> m_view;
    QObject *root() const { return m_view->rootObject(); }
    // The tests read a null result as "not shown", so the negative checks cover a hidden item as
    // well as a missing one.
    QQuickItem *item(const QString &name) const { return test::findVisibleItem(m_view->contentItem(), name); }

    // A failed QVERIFY in here returns from this helper only: the test is marked as failed, but
    // its later steps still run.
    void snapshot(const QString &name)
    {
        // The wait runs the event loop, so that changed bindings, layout and a new frame are done
        // before the window is grabbed.
        QTest::qWait(100);
        const QImage image = m_view->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/chat");
        // QImage::save doesn't create folders and would return false without this one.
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/cell-") + name + QStringLiteral(".png")));
    }
    // The name must match a property declared in kCells. For an unknown name, setProperty adds a
    // dynamic property to the object, and no cell reacts.
    void set(const char *property, const QVariant &value) { root()->setProperty(property, value); }

private slots:
    void initTestCase()
    {
        QVERIFY(design::registerBundledFonts() > 0);
        m_view = test::snippetView("import Parleyhound.Chat\n", kCells, QSize(560, 900));
        // When initTestCase fails, Qt Test runs none of the tests, so root() and item() can rely
        // on m_view.
        QVERIFY(m_view);
    }
    // Cleared before each test, so that cleanup blames a warning on the test that raised it.
    void init() { QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    void finishedAnswer()
    {
        set("answer",
            QStringLiteral("Revenue grew **12%** last quarter, see [the notes](https://crm.example.com/n/1) "
                           "and [this file](file:///etc/passwd) <b>not bold</b>.\n\n- Pricing came up twice\n"
                           "- Legal wants a `review`\n\n```sql\nselect * from deals;\n```\nDone."));
        set("citations",
            QStringList {QStringLiteral("Acme pricing call"),
                         QStringLiteral("A very long citation "
                                        "title that goes on and on past the width of one chip")});
        set("grounded", QStringLiteral("no"));
        QVERIFY(item(QStringLiteral("chatUngroundedWarning")));
        QVERIFY(item(QStringLiteral("answerBlockCode")));
        QVERIFY(item(QStringLiteral("citationChip")));
        snapshot(QStringLiteral("answer"));
        set("grounded", QString());
        // The same cell must drop the warning when only grounded changes, with no new answer text.
        QVERIFY(!item(QStringLiteral("chatUngroundedWarning")));
    }

    void declineAndStopped()
    {
        set("citations", QStringList {});
        set("answer", QStringLiteral("I can tell you about each company separately."));
        set("decline", true);
        set("grounded", QStringLiteral("no"));
        QVERIFY(item(QStringLiteral("chatDeclineRow")));
        // grounded is "no" here, which alone would show the warning, so this proves that a decline
        // suppresses it.
        QVERIFY(!item(QStringLiteral("chatUngroundedWarning")));
        snapshot(QStringLiteral("decline"));
        set("decline", false);
        set("stopped", true);
        set("answer", QStringLiteral("Part of an answer"));
        snapshot(QStringLiteral("stopped"));
    }

    // Walks one streaming cell through its phases. The answer is emptied first, so the blocks
    // looked up below can only belong to the streaming cell.
    void streamingPhases()
    {
        set("answer", QString());
        set("stopped", false);
        set("phase", QStringLiteral("status"));
        set("message", QStringLiteral("Connecting"));
        QVERIFY(item(QStringLiteral("chatStatusLine")));
        snapshot(QStringLiteral("streaming-status"));

        // Markup held back until it closes; the caret after the last block.
        set("phase", QStringLiteral("streaming"));
        set("message", QString());
        set("streamText", QStringLiteral("First paragraph.\n\n- one\n- two **thr"));
        QVERIFY(!item(QStringLiteral("chatStatusLine")));
        QVERIFY(item(QStringLiteral("streamingCaret")));
        // Kept to compare the address after the text has grown.
        QQuickItem *first = item(QStringLiteral("answerBlock_0"));
        QVERIFY(first);
        snapshot(QStringLiteral("streaming-text"));
        set("streamText", QStringLiteral("First paragraph.\n\n- one\n- two **three**\n\n```js\nlet a = 1"));
        // The same object means the row was updated in place; a rebuilt list would give a new
        // item.
        QCOMPARE(item(QStringLiteral("answerBlock_0")), first);
        // Each list item is a block of its own: paragraph 0, items 1 and 2, and the still unclosed
        // code fence 3.
        QVERIFY(item(QStringLiteral("answerBlock_3")));
        snapshot(QStringLiteral("streaming-code"));

        set("phase", QStringLiteral("failed"));
        set("message", QStringLiteral("Couldn't reach Parleyhound. The answer above is incomplete."));
        QVERIFY(item(QStringLiteral("chatStreamFailedRow")));
        QVERIFY(!item(QStringLiteral("streamingCaret")));
        snapshot(QStringLiteral("streaming-failed"));

        set("phase", QStringLiteral("stopped"));
        set("message", QString());
        QVERIFY(!item(QStringLiteral("chatStreamFailedRow")));
        snapshot(QStringLiteral("streaming-stopped"));

        set("streamText", QString());
        set("phase", QStringLiteral("failed"));
        set("message", QStringLiteral("Something went wrong."));
        // The failure row must show even when no text ever arrived.
        QVERIFY(item(QStringLiteral("chatStreamFailedRow")));
        snapshot(QStringLiteral("streaming-failed-empty"));
    }
};

// Creates a GUI application object, which the QQuickView needs.
QTEST_MAIN(TestChatCells)
#include "tst_chatcells.moc"
