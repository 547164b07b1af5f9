// The chat and meeting fixture routes in the test process, offscreen: the
// boards' fixed states, the fixture conversations and meeting, each route's
// window (title, size, a picture into build/screenshots/harness), and the
// user's chat folder, which neither a route nor a rename, a saved answer
// or a deletion in a seeded route changes.

#include "chat/ChatHistoryStore.h"
#include "chat/ChatThreadListModel.h"
#include "harness/preview/ChatRoutes.h"
#include "harness/preview/FixtureRouteHost.h"
#include "platform/Folders.h"
#include "recorder/StoreFiles.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

using namespace ph;
using namespace ph::harness;
using Phase = chat::ChatStreamingTurn::Phase;

namespace {

// Every file under the folder with its bytes.
QMap<QString, QByteArray> folderContents(const QString &path)
{
    // The map is keyed by path relative to the folder, so two snapshots compare equal exactly when
    // the same names hold the same bytes, in whatever order the iterator met them. A file that
    // cannot be opened is left out and so looks like a missing one.
    QMap<QString, QByteArray> files;
    // Hidden files count too, so a leftover dot file would show up as a change. Folders are not
    // listed, which means an added empty subfolder goes unnoticed.
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(path).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

// Null has two meanings here: no visible window carries the title, or the first one that does is
// not a QQuickView and the cast fails. Callers check the pointer before they use the window.
QQuickView *windowTitled(const QString &title)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->title() == title && window->isVisible())
            return qobject_cast<QQuickView *>(window);
    }
    return nullptr;
}

// Both variables are process-wide and stay set after the test; the next call overwrites the route.
// The preview switch is set along with the route because a route name alone does not count as a
// fixture route in Env.
void openRoute(const QString &route)
{
    qputenv("PH_SURFACE_PREVIEW", "1");
    qputenv("PH_SURFACE_PREVIEW_FIXTURE", route.toUtf8());
    FixtureRouteHost::show();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and this class depends on it: the tests
// that expect the shared chat store to be empty come before the last slot, which leaves seeded
// threads in it.
class HarnessRoutesTest : public QObject
{
    Q_OBJECT

    test::QmlWarnings m_warnings;
    QString m_chatFolder;
    // Taken once in initTestCase and compared in the last slot, so that one comparison also covers
    // the routes opened by the slots in between.
    QMap<QString, QByteArray> m_before;

private slots:
    // The thread gives the later checks something to catch: with an empty chat folder, an empty
    // shared store would prove nothing about whether a route had loaded the user's threads.
    void initTestCase()
    {
        // One saved conversation of the user's, written before any route runs.
        m_chatFolder = chat::ChatHistoryStore::defaultDirectory();
        // A store object of its own writes the thread, not ChatHistoryStore::shared(), so the
        // shared store holds no copy of it in memory through this step.
        chat::ChatHistoryStore users(m_chatFolder);
        records::ChatThread thread = records::ChatThread::blank(QDateTime::currentDateTimeUtc());
        thread.title = QStringLiteral("The user's own thread");
        QVERIFY(users.save(thread));
        m_before = folderContents(m_chatFolder);
        // One saved thread makes one file and no index beside it. The count also proves that the
        // save reached this folder, without which the final comparison would be of two empty maps.
        QCOMPARE(m_before.size(), 1);
    }

    // Each row names a board and the state it must have: how many settled turns, whether a
    // question is waiting, and what is arriving. A waiting question and an arriving answer are
    // separate states: chat-thinking has isAsking true and phase -1.
    void boards_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("isAsking");
        QTest::addColumn<int>("phase"); // -1: no answer arriving
        QTest::addColumn<QString>("textEnd"); // how the arriving text ends
        QTest::newRow("chat") << "chat" << 8 << false << -1 << "";
        QTest::newRow("chat-content") << "chat-content" << 7 << false << -1 << "";
        QTest::newRow("chat-thinking") << "chat-thinking" << 3 << true << -1 << "";
        QTest::newRow("chat-reading") << "chat-reading" << 2 << false << -1 << "";
        QTest::newRow("chat-reading-narrow") << "chat-reading-narrow" << 2 << false << -1 << "";
        QTest::newRow("chat-settled-fence") << "chat-settled-fence" << 2 << false << -1 << "";
        // The text stops in the middle of a word inside a code block that is still open, and the
        // next row stops inside unclosed bold, so both pin the half-finished markup the boards
        // exist to show.
        QTest::newRow("chat-streaming-fence")
            << "chat-streaming-fence" << 1 << false << int(Phase::Streaming) << "return \"send the si";
        QTest::newRow("chat-streaming-openbold")
            << "chat-streaming-openbold" << 1 << false << int(Phase::Streaming) << "Lead with the **compliance ang";
        QTest::newRow("chat-streaming-status") << "chat-streaming-status" << 1 << false << int(Phase::Status) << "";
    }

    void boards()
    {
        QFETCH(QString, route);
        const std::optional<ChatBoardState> board = ChatRouteFixtures::board(route, QDateTime::currentDateTimeUtc());
        QVERIFY(board);
        QFETCH(int, turns);
        QCOMPARE(board->turns.size(), turns);
        QFETCH(bool, isAsking);
        QCOMPARE(board->isAsking, isAsking);
        QFETCH(int, phase);
        // A phase of -1 stands for no arriving answer, so one comparison checks both directions:
        // -1 demands an empty optional, and 0 or more demands a filled one.
        QCOMPARE(board->streaming.has_value(), phase >= 0);
        if (board->streaming) {
            QCOMPARE(int(board->streaming->phase), phase);
            QFETCH(QString, textEnd);
            // An empty ending needs its own branch because endsWith("") is true of any string.
            // Without it the status row, which must have no text yet, would pass with any text.
            QVERIFY(textEnd.isEmpty() ? board->streaming->accumulatedText.isEmpty()
                                      : board->streaming->accumulatedText.endsWith(textEnd));
            QVERIFY(board->streaming->citations.isEmpty());
            QVERIFY(!board->streaming->grounded);
        }
    }

    // Answers built from local context cite its blocks; the fixed answers cite
    // nothing. The calendar question asks about "this week" while its event is
    // six days ahead, so whether it cites depends on the day of the week.
    void fixtureConversations()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QList<chat::ChatTurn> turns = ChatRouteFixtures::board(QStringLiteral("chat"), now)->turns;
        for (qsizetype i = 0; i < turns.size(); ++i) {
            // User turns sit at even positions and answers at odd ones. A failed QCOMPARE leaves
            // the function, so the lines below reach turns.at(i - 1) only from i = 1 on.
            QCOMPARE(turns.at(i).isUser(), i % 2 == 0);
            if (!turns.at(i).isUser() && !turns.at(i - 1).text().contains(u"calendar"))
                QVERIFY2(!std::get<records::ChatAnswer>(turns.at(i).kind).citations.isEmpty(),
                         qPrintable(turns.at(i - 1).text()));
        }
        const QList<chat::ChatTurn> rich = ChatRouteFixtures::richTurns();
        QVERIFY(rich.last().isUser());
        int declines = 0;
        for (const chat::ChatTurn &turn : rich) {
            if (turn.isUser())
                continue;
            const auto &answer = std::get<records::ChatAnswer>(turn.kind);
            QVERIFY(answer.citations.isEmpty());
            declines += answer.isDecline ? 1 : 0;
        }
        // Exactly one of the fixed answers is a decline, so the board shows that form once among
        // ordinary answers.
        QCOMPARE(declines, 1);
        // Exact names only.
        QVERIFY(!ChatRouteFixtures::board(QStringLiteral("Chat"), now));
        // This name and orvo-detail do open windows in routeWindows, yet they have no board state.
        // An empty result therefore means "not a fixed chat board", not "no such route".
        QVERIFY(!ChatRouteFixtures::board(QStringLiteral("chat-empty"), now));
        QVERIFY(!ChatRouteFixtures::board(QStringLiteral("orvo-detail"), now));
    }

    void fixtureMeeting()
    {
        const recorder::OrvoMeeting meeting = ChatRouteFixtures::meeting();
        // The id is fixed because meetingDetailShowsTheFixtureMeeting looks for a stored file
        // named after it.
        QCOMPARE(meeting.id, QUuid::fromString(QStringLiteral("0DEC1DED-0000-4000-8000-000000000001")));
        QCOMPARE(meeting.startedAt.toSecsSinceEpoch(), 1755850000);
        QCOMPARE(meeting.durationSeconds, 2640);
        QCOMPARE(meeting.source, QStringLiteral("Zoom"));
        QCOMPARE(meeting.lines.size(), 5);
        // The third line falls 19 s after the start (1755850019 - 1755850000). The times are
        // constants, so unlike the boards this fixture does not move with the clock.
        QCOMPARE(meeting.lines.at(2).at.toSecsSinceEpoch(), 1755850019);
        QVERIFY(meeting.summary);
        QCOMPARE(meeting.summary->actionItems.size(), 4);
        QCOMPARE(meeting.summary->topics->size(), 3);
        QVERIFY(!meeting.audioFileName);
    }

    // The chat board asks nothing: what is typed into its composer is not
    // kept, and Ask stays disabled.
    void chatBoardComposerStaysEmpty()
    {
        openRoute(QStringLiteral("chat"));
        QQuickView *view = windowTitled(QStringLiteral("Chat (chat)"));
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QQuickItem *field = test::findVisibleItem(view->contentItem(), QStringLiteral("chatPreviewField"));
        QQuickItem *ask = test::findVisibleItem(view->contentItem(), QStringLiteral("chatPreviewAsk"));
        QVERIFY(field && ask);
        field->forceActiveFocus();
        // The keys go to the window, which passes them to the item with focus. That is why the
        // window is exposed and the field focused first; otherwise the field would be empty for
        // the wrong reason.
        for (const char key : QByteArrayLiteral("Pricing"))
            QTest::keyClick(view, key);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!ask->property("enabled").toBool()); // a mouse area: its own "enabled"
        // Return after the text must not have started a thread either.
        QVERIFY(chat::ChatHistoryStore::shared().threads().isEmpty());
    }

    // The last column names an object that must be visible, which tells apart windows with similar
    // titles: chat-empty shows the chat view itself, while the fixed boards show the preview board
    // or its status line.
    void routeWindows_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("shown"); // an object the window shows
        QTest::newRow("chat") << "chat"
                              << "Chat (chat)" << QSize(900, 980) << "chatPreviewBoard";
        QTest::newRow("chat-content") << "chat-content"
                                      << "Chat (chat-content)" << QSize(900, 950) << "chatPreviewBoard";
        QTest::newRow("chat-thinking") << "chat-thinking"
                                       << "Chat (chat-thinking)" << QSize(900, 480) << "chatStatusLine";
        QTest::newRow("chat-streaming-fence") << "chat-streaming-fence"
                                              << "Chat (chat-streaming-fence)" << QSize(900, 620) << "chatPreviewBoard";
        QTest::newRow("chat-streaming-status") << "chat-streaming-status"
                                               << "Chat (chat-streaming-status)" << QSize(900, 300) << "chatStatusLine";
        QTest::newRow("chat-empty") << "chat-empty"
                                    << "Chat (chat-empty)" << QSize(1200, 760) << "chatView";
        QTest::newRow("orvo-detail") << "orvo-detail"
                                     << "Chat (orvo-detail)" << QSize(900, 900) << "meetingDetail";
    }

    void routeWindows()
    {
        QFETCH(QString, route);
        openRoute(route);
        QFETCH(QString, title);
        QQuickView *view = windowTitled(title);
        QVERIFY2(view, qPrintable(title));
        QFETCH(QSize, size);
        QCOMPARE(view->size(), size);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QFETCH(QString, shown);
        QVERIFY(test::findVisibleItem(view->contentItem(), shown));
        // No thread of the user's is in memory either.
        QVERIFY(chat::ChatHistoryStore::shared().threads().isEmpty());
        // The pause lets the event loop run and the scene draw before it is grabbed. It is a fixed
        // time and waits for no particular item.
        QTest::qWait(200);
        const QImage picture = view->grabWindow();
        QVERIFY(test::hasContent(picture));
        const QString dir = test::screenshotDir() + QStringLiteral("/harness");
        QDir().mkpath(dir);
        QVERIFY(picture.save(dir + QStringLiteral("/route-") + route + QStringLiteral(".png")));
        // Checked last, so that warnings raised while the window was exposed and painted are
        // counted as well.
        QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n')));
    }

    // The meeting is shown without being stored.
    void meetingDetailShowsTheFixtureMeeting()
    {
        openRoute(QStringLiteral("orvo-detail"));
        QQuickView *view = windowTitled(QStringLiteral("Chat (orvo-detail)"));
        QVERIFY(view);
        QObject *detail = view->rootObject()->property("detail").value<QObject *>();
        QVERIFY(detail);
        QVERIFY(detail->property("hasMeeting").toBool());
        QVERIFY(detail->property("hasSummary").toBool());
        // The path uses the fixture id in upper case and without braces, so it must be kept in
        // step with the id checked in fixtureMeeting.
        QVERIFY(!QDir(recorder::storeDirectory(QStringLiteral("Meetings")))
                     .exists(QStringLiteral("0DEC1DED-0000-4000-8000-000000000001.json")));
    }

    // A rename in the recent chats of a seeded route (through the thread
    // list the recents panel renames with), a saved answer and a deletion
    // stay in memory.
    void chatFolderUnchangedAfterARename()
    {
        // Dashboard routes are titled by the size of the shell and not by the route name, hence
        // the different title on the next line.
        openRoute(QStringLiteral("dashboard-chat-recents"));
        QVERIFY(windowTitled(QStringLiteral("Full Shell 1200x760")));
        chat::ChatHistoryStore &store = chat::ChatHistoryStore::shared();
        // The five threads are the seeded ones; the user's own saved thread is not among them.
        QCOMPARE(store.threads().size(), 5);
        chat::ChatThreadListModel threads(store);
        // The model works on the same store object, so a rename made through it is visible in
        // store.threads() at once.
        const QUuid first = store.threads().first().id;
        threads.rename(records::ChatThread::idText(first), QStringLiteral("Renamed in the preview"));
        QCOMPARE(store.threads().first().title, QStringLiteral("Renamed in the preview"));
        store.saveActiveThread({records::ChatStoredTurn {}}, QStringLiteral("a draft"));
        store.deleteThread(store.threads().last().id);
        // File names and bytes are compared with the snapshot from the start of the run, so an
        // added, removed or rewritten file would each be found.
        QCOMPARE(folderContents(m_chatFolder), m_before);
        QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n')));
    }
};

PH_OWN_FOLDERS_TEST_MAIN(HarnessRoutesTest)
#include "tst_harnessroutes.moc"
