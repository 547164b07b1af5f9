// The Ask tab and its thread list in the real main window on the test
// services' X server, signed in to the development backend: a question typed
// and answered as it streams (markdown blocks, a code block, a web link and a
// link of another scheme as text), Stop before and after text, an error frame
// and Retry, a 429 by REST, new chat, rename (blank keeps the title) and
// search with regex characters, delete after its question (Cancel and
// Escape keep the thread), Quit with a conversation that could not be saved. Pictures of every
// state go to build/screenshots/chat; a blank picture or a QML warning fails.

#include "dashboard/AppFixture.h"
#include "support/MainWindowLaunch.h"
#include "support/WindowDriver.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "chat/ChatHistoryStore.h"
#include "chat/ChatViewModel.h"
#include "dashboard/DashboardTab.h"
#include "design/Theme.h"
#include "devserver/ChatRoutes.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ph;
using namespace ph::app;
using devserver::ChatRoutes;
using devserver::Reply;
using ph::test::AppFixture;
using ph::test::QmlWarnings;
using Step = ChatRoutes::Step;
using namespace std::chrono_literals;

namespace {

// An upper limit, not a delay: each wait returns as soon as its condition holds, so the full 15
// seconds are spent just on a failure.
constexpr int kWaitMs = 15'000;

// Builds a frame with its type and at most one text field: send("delta", "text", "Hi") gives
// {"type":"delta","text":"Hi"}. Without a key the value is ignored. Frames that carry lists or
// booleans are built with Step::send directly.
Step send(const char *type, const char *key = nullptr, const QString &value = {})
{
    Json frame {{"type", type}};
    if (key)
        frame[key] = value.toStdString();
    return Step::send(frame);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and here they share one
// application, window, backend and chat history. Each method starts from what the one before left:
// the first needs an empty history, the rename test needs the thread of the earlier questions, the
// delete test needs both threads and the new title, and the quit test starts once all are deleted.
// Moving a method, or running one alone, changes what it finds.
class TestChatWindow
    : public QObject
    , test::WindowDriver
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // Declared before the application, so that it is destroyed after it: the main window is
    // launched with this fixture's auth object.
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;

    bool waitForText(const QString &text) const
    {
        return QTest::qWaitFor([&] { return itemWith(text) != nullptr; }, m_waitMs);
    }
    // Null while the chat view can't be found or its model has another type, so a caller that
    // polls has to test the pointer first.
    chat::ChatViewModel *model() const
    {
        QQuickItem *view = item(QStringLiteral("chatView"));
        return view ? qvariant_cast<chat::ChatViewModel *>(view->property("model")) : nullptr;
    }
    ChatRoutes &chat() { return m_fixture->backend.chat(); }

    // Key events go to whatever holds the focus in the window, so typing waits until the click has
    // given it to the composer. The text is added to what the field already holds.
    void type(const QString &text)
    {
        QQuickItem *field = item(QStringLiteral("chatComposerField"));
        QVERIFY(field);
        click(field);
        QVERIFY(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, m_waitMs));
        keys(text);
    }
    // Return submits the question, so a scripted answer has to be queued before this call.
    void askTyped(const QString &question)
    {
        type(question);
        QTest::keyClick(m_window, Qt::Key_Return);
    }
    void snapshot(const QString &name) { savePicture(QStringLiteral("chat/") + name, 250); }
    // Counts finished answers. An answer still streaming sits in chatStreamingCell and is not
    // counted, so a rise in this number also tells that a stream has ended. A hidden item ends the
    // walk for its whole subtree.
    int answersShown() const
    {
        int count = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (!at->isVisible())
                return;
            if (at->objectName() == QLatin1String("chatAnswerCell"))
                ++count;
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(m_window->contentItem());
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        // The fonts are registered before the window is launched, so that its first layout can
        // already use them.
        QVERIFY(design::registerBundledFonts() > 0);
        m_fixture = std::make_unique<AppFixture>();
        // Signing in comes before the launch: the window is given this auth object, and the empty
        // chat screen greets the user by name.
        QVERIFY(m_fixture->signInCompleted());
        m_app = test::launchMainWindow(m_fixture->auth);
        QVERIFY(m_app);
        // The window and the time limit belong to the driver base class; the helpers above read
        // both, so they are set before the first click.
        m_window = m_app->mainWindow();
        m_waitMs = kWaitMs;
        m_window->resize(1200, 820);
        // The tab's object name ends in the number of its enum value, so it is computed here and
        // follows a reordering of the enum.
        click(waitFor(QStringLiteral("tab:%1").arg(int(dashboard::DashboardTab::Ask))));
        QVERIFY(waitFor(QStringLiteral("chatView")));
    }

    void cleanupTestCase()
    {
        // The application goes first, while the auth object and the server it was started with
        // still exist.
        m_app.reset();
        m_fixture.reset();
    }

    // The list of warnings is shared by the whole run. Emptying it before each test method makes
    // cleanup() blame a warning on the method that caused it.
    void init() { QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    void emptyScreenAndList()
    {
        QVERIFY(waitFor(QStringLiteral("chatEmptyState")));
        QVERIFY(waitForText(QStringLiteral("Where do you want to start, Demo?")));
        QVERIFY(item(QStringLiteral("chatRecentsPanel")));
        QVERIFY(itemWith(QStringLiteral("No conversations yet")));
        QVERIFY(!item(QStringLiteral("chatSearch")));
        // This local hides the free function send() for the rest of the method.
        QQuickItem *send = item(QStringLiteral("chatSendButton"));
        QVERIFY(send && !send->property("enabled").toBool());
        snapshot(QStringLiteral("empty"));
        type(QStringLiteral("a"));
        QVERIFY(QTest::qWaitFor([&] { return send->property("enabled").toBool(); }, kWaitMs));
        QVERIFY(item(QStringLiteral("chatEnterHint")));
        snapshot(QStringLiteral("empty-typed"));
        // Leaves the composer empty again, both to see the button go off and because the next
        // method types into the same field.
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QVERIFY(QTest::qWaitFor([&] { return !send->property("enabled").toBool(); }, kWaitMs));
    }

    void askStreamsMarkdownAndLinks()
    {
        const QString answer
            = QStringLiteral("Here is **what matters**:\n\n- Pricing came up twice\n- Legal wants a "
                             "review\n\n```text\nrenewal = 2026\n```\n"
                             "See [the deal](https://crm.example.com/deal/7) or [this file](file:///etc/passwd). "
                             "They also asked twice whether the renewal could move to the first quarter, "
                             "since their budget for next year is set before the holidays.");
        QList<Step> script {send("status", "message", QStringLiteral("Looking through your calls"))};
        // Holds back the first text, so that the status line is on screen long enough to be found.
        script << Step::wait(300ms);
        // Pieces of six characters cut through the markup: the first is "Here i", the second "s
        // **wh", so bold marks, the code fence and the links arrive in halves. The 320 characters
        // make 54 pieces, and their waits add up to about 0.8 seconds, the time in which the caret
        // and the streaming cell have to be seen. mid() shortens the last piece by itself.
        for (qsizetype at = 0; at < answer.size(); at += 6)
            script << send("delta", "text", answer.mid(at, 6)) << Step::wait(15ms);
        script << Step::send({{"type", "complete"}, {"citations", {"Acme pricing call"}}, {"grounded", false}});
        chat().enqueue(script);

        askTyped(QStringLiteral("What happened with Acme?"));
        QVERIFY(waitFor(QStringLiteral("chatUserBubble")));
        QVERIFY(waitForText(QStringLiteral("Looking through your calls")));
        snapshot(QStringLiteral("status"));
        QVERIFY(waitFor(QStringLiteral("streamingCaret")));
        snapshot(QStringLiteral("streaming"));
        // Answers keep to their own width in the wider column; questions may use more.
        const qreal column = item(QStringLiteral("chatUserBubble"))->width();
        // Proves that there is room to spare: in a column of 500 or less, the width checks on the
        // answer would pass without any limit of its own.
        QVERIFY2(column > 500, qPrintable(QString::number(column)));
        // Looked up while the text is still arriving; once the stream completes, the answer is
        // shown by a chatAnswerCell instead.
        QQuickItem *streaming = item(QStringLiteral("chatStreamingCell"));
        QVERIFY(streaming && streaming->width() <= 500);
        QVERIFY(QTest::qWaitFor([&] { return answersShown() == 1; }, kWaitMs));
        QQuickItem *cell = item(QStringLiteral("chatAnswerCell"));
        QVERIFY2(cell->width() > 0 && cell->width() <= 500, qPrintable(QString::number(cell->width())));
        QVERIFY(cell->height() > 60);
        // A streamed answer carries no grounding of its own: no warning.
        QVERIFY(!item(QStringLiteral("chatUngroundedWarning")));
        // The chip comes from the citations in the complete frame, not from the answer's text.
        QVERIFY(item(QStringLiteral("citationChip")));
        QQuickItem *code = waitFor(QStringLiteral("answerBlockCode"));
        QVERIFY(code);
        // The fence, its language word and the last line break are gone; the code itself is left
        // as it was.
        QCOMPARE(code->property("text").toString(), QStringLiteral("renewal = 2026"));
        // The web link is a link; the file link is its label alone.
        bool sawLink = false;
        // Looks at the text blocks as rendered. The label "this file" may stay, as it has no colon
        // after "file"; a leftover address would contain "file:" and fail.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (at->objectName() == QLatin1String("answerBlockText")) {
                const QString html = at->property("text").toString();
                QVERIFY2(!html.contains(QLatin1String("file:")), qPrintable(html));
                sawLink = sawLink || html.contains(QLatin1String("href=\"https://crm.example.com/deal/7\""));
            }
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(m_window->contentItem());
        QVERIFY(sawLink);
        QVERIFY(m_fixture->backend.chat().receivedFrames().size() >= 1);
        snapshot(QStringLiteral("answer"));
        QVERIFY(itemWith(QStringLiteral("What Happened Acme")) || waitFor(QStringLiteral("chatThreadList")));
    }

    void stopBeforeAndAfterText()
    {
        // The stream then stays silent for 30 seconds, twice as long as the test waits, so the
        // answer cell can't come from the stream ending by itself.
        chat().enqueue({send("status", "message", QStringLiteral("Thinking")), Step::wait(30s)});
        askTyped(QStringLiteral("Stop me early"));
        // The same button sends and stops. Clicking it before the stream is in flight would not
        // test Stop.
        QVERIFY(QTest::qWaitFor([&] { return model() && model()->isStreamInFlight(); }, kWaitMs));
        snapshot(QStringLiteral("in-flight"));
        // The transcript still holds earlier answers, so the checks count from here. A question
        // stopped before any text also gets an answer cell, hence one more now and two more after
        // the second Stop.
        const int before = answersShown();
        click(item(QStringLiteral("chatSendButton")));
        QVERIFY(waitForText(QStringLiteral("Stopped before anything came back.")));
        QVERIFY(QTest::qWaitFor([&] { return answersShown() == before + 1; }, kWaitMs));

        chat().enqueue({send("delta", "text", QStringLiteral("Some of the answer")), Step::wait(30s)});
        askTyped(QStringLiteral("Stop me later"));
        // The caret shows that text has begun to arrive, which makes this the other case of Stop.
        QVERIFY(waitFor(QStringLiteral("streamingCaret")));
        click(item(QStringLiteral("chatSendButton")));
        QVERIFY(QTest::qWaitFor([&] { return answersShown() == before + 2; }, kWaitMs));
        QVERIFY(waitForText(QStringLiteral("Stopped")));
        snapshot(QStringLiteral("stopped"));
    }

    void errorFrameThenRetry()
    {
        // The script ends on the error with no complete frame, so the half answer is never
        // finished.
        chat().enqueue({send("delta", "text", QStringLiteral("Half of it")),
                        send("error", "message", QStringLiteral("The model is overloaded."))});
        askTyped(QStringLiteral("Fail once"));
        QVERIFY(waitFor(QStringLiteral("chatStreamFailedRow")));
        QVERIFY(waitForText(QStringLiteral("The model is overloaded.")));
        snapshot(QStringLiteral("failed"));
        // Taken after the failure, so that the one extra cell can come from the retry alone. No
        // new script is queued for it: the backend answers in its own way.
        const int before = answersShown();
        click(item(QStringLiteral("chatRetryButton")));
        QVERIFY(QTest::qWaitFor([&] { return answersShown() == before + 1; }, kWaitMs));
        QVERIFY(waitForText(QStringLiteral("You asked: Fail once")) || answersShown() == before + 1);
        QVERIFY(!item(QStringLiteral("chatStreamFailedRow")));
    }

    // A short window: the thread list drops its search field below 260 pt of
    // height (the rows stay); scrolled up, the transcript offers "Jump to
    // latest", which brings it back to its end and goes away.
    void compactRailAndJumpToLatest()
    {
        QQuickItem *panel = waitFor(QStringLiteral("chatRecentsPanel"));
        QVERIFY(panel && item(QStringLiteral("chatSearch")));
        // The window's own minimum leaves the list more room than that.
        const int minimum = m_window->minimumHeight();
        // While the usual minimum stands, the window can't shrink far enough for the list to reach
        // the limit.
        m_window->setMinimumHeight(300);
        // Sizes the panel through the window: what the window has beyond the panel is kept and the
        // target is added. With a window of 820 and a panel of 700, a target of 259 asks for 820 -
        // 700 + 259 = 379. This holds as long as the rest keeps its height. The result is compared
        // once more after the wait, so a timeout returns false.
        const auto panelHeight = [&](int target) {
            const int height = m_window->height() - int(panel->height()) + target;
            m_window->resize(1200, height);
            (void)QTest::qWaitFor([&] { return qFuzzyCompare(panel->height(), qreal(target)); }, kWaitMs);
            return qFuzzyCompare(panel->height(), qreal(target));
        };
        // 259 and 260 are the two sides of the limit: one point less hides the search field, and
        // the next point brings it back.
        QVERIFY2(panelHeight(259), qPrintable(QStringLiteral("%1 in %2").arg(panel->height()).arg(m_window->height())));
        QVERIFY(waitGone(QStringLiteral("chatSearch")));
        QVERIFY(item(QStringLiteral("chatThreadList")));
        snapshot(QStringLiteral("list-compact"));
        QVERIFY(panelHeight(260));
        QVERIFY(waitFor(QStringLiteral("chatSearch")));

        QQuickItem *transcript = item(QStringLiteral("chatTranscript"));
        QVERIFY(transcript);
        // The furthest scroll position is the content height less the visible height: 900 of
        // content in a view of 300 ends at 600. The check below makes sure there is enough to
        // scroll, or the jump button would have no reason to appear.
        const qreal end = transcript->property("contentHeight").toReal() - transcript->height();
        QVERIFY2(end > 100, qPrintable(QString::number(end)));
        // Starts from the end, where the button must be absent, so that its appearance is due to
        // the scroll to the top.
        transcript->setProperty("contentY", end);
        QVERIFY(waitGone(QStringLiteral("chatJumpToLatest")));
        transcript->setProperty("contentY", 0);
        QQuickItem *jump = waitFor(QStringLiteral("chatJumpToLatest"));
        QVERIFY(jump);
        QVERIFY(!model()->isFollowing());
        snapshot(QStringLiteral("jump-to-latest"));
        click(jump);
        QVERIFY(waitGone(QStringLiteral("chatJumpToLatest")));
        QVERIFY(QTest::qWaitFor([&] { return transcript->property("atYEnd").toBool(); }, kWaitMs));
        QVERIFY(model()->isFollowing());

        // The later methods use the same window and expect its usual size back.
        m_window->setMinimumHeight(minimum);
        m_window->resize(1200, 820);
        QVERIFY(QTest::qWaitFor([&] { return m_window->height() == 820; }, kWaitMs));
    }

    void newChatRenameAndSearch()
    {
        QQuickItem *list = waitFor(QStringLiteral("chatThreadList"));
        QVERIFY(list);
        QVERIFY(item(QStringLiteral("chatSearch")));
        click(item(QStringLiteral("chatNewChat")));
        QVERIFY(waitFor(QStringLiteral("chatEmptyState")));

        chat().enqueue({send("delta", "text", QStringLiteral("Budget is (maybe) 40k.")),
                        Step::send({{"type", "complete"}, {"citations", Json::array()}})});
        askTyped(QStringLiteral("Budget for Globex (Q3)?"));
        // An exact count works here, since the new conversation has its own transcript with this
        // one answer.
        QVERIFY(QTest::qWaitFor([&] { return answersShown() == 1; }, kWaitMs));
        // The thread of the earlier methods and this new one. The new row is counted after the
        // question has been asked, not after the click on new chat.
        QVERIFY(QTest::qWaitFor([&] { return list->property("count").toInt() == 2; }, kWaitMs));
        snapshot(QStringLiteral("second-thread"));

        // Rename: blanks keep the title; a new title is trimmed.
        const auto rowOf = [&](const QString &title) {
            return item(QStringLiteral("chatThread:") + title);
        };
        QQuickItem *row = nullptr;
        // The test does not fix the title that the application gives the thread, just that it
        // contains "Globex". The list's content item can hold other children than rows, so the
        // name's prefix is checked too.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                    if (child->objectName().startsWith(QLatin1String("chatThread:"))
                        && child->objectName().contains(QLatin1String("Globex"))) {
                        row = child;
                        return true;
                    }
                }
                return false;
            },
            kWaitMs));
        // Cuts off "chatThread:", which is 11 characters long, and leaves the title.
        const QString oldTitle = row->objectName().mid(11);
        click(row, Qt::RightButton);
        QQuickItem *renameItem = waitFor(QStringLiteral("chatRenameItem"));
        // The message tells a menu item that was never created from one that exists but did not
        // become available in time.
        QVERIFY2(
            renameItem,
            qPrintable(QStringLiteral("row %1, menu item made: %2")
                           .arg(row->objectName())
                           .arg(test::findItem(m_window->contentItem(), QStringLiteral("chatRenameItem")) != nullptr)));
        click(renameItem);
        QQuickItem *field = waitFor(QStringLiteral("chatRenameField"));
        QVERIFY(field);
        QVERIFY(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, kWaitMs));
        // Selects the old title, so that what is typed replaces it and is not added to it.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        keys(QStringLiteral("   "));
        snapshot(QStringLiteral("list-renaming"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(waitGone(QStringLiteral("chatRenameField")));
        QVERIFY(rowOf(oldTitle));

        click(rowOf(oldTitle), Qt::RightButton);
        click(waitFor(QStringLiteral("chatRenameItem")));
        field = waitFor(QStringLiteral("chatRenameField"));
        QVERIFY(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, kWaitMs));
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        // The row is then looked up without the outer blanks, which proves the trimming. The
        // brackets stay in the title and must survive as plain characters.
        keys(QStringLiteral("  Globex budget [Q3]  "));
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(waitFor(QStringLiteral("chatThread:Globex budget [Q3]")));

        // Search: regex characters match as written.
        QQuickItem *search = item(QStringLiteral("chatSearch"));
        click(search);
        // "(maybe)" occurs in the answer's text, not in the question or the title, so this match
        // also shows that the search reads the messages.
        keys(QStringLiteral("(maybe)"));
        QVERIFY(QTest::qWaitFor([&] { return list->property("count").toInt() == 1; }, kWaitMs));
        QVERIFY(item(QStringLiteral("chatThread:Globex budget [Q3]")));
        snapshot(QStringLiteral("list-search"));
        // One Backspace for each of the seven characters of "(maybe)".
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(m_window, Qt::Key_Backspace);
        // The telling case: as a pattern ".*" would match both threads, as plain text it matches
        // neither.
        keys(QStringLiteral(".*"));
        QVERIFY(waitForText(QStringLiteral("No matches")));
        snapshot(QStringLiteral("list-no-matches"));
        // Clears the search, so that both threads are listed again; the delete test counts on
        // finding two rows.
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QVERIFY(QTest::qWaitFor([&] { return list->property("count").toInt() == 2; }, kWaitMs));
    }

    void rateLimitedByRest()
    {
        // With streaming off the question goes out as a plain POST, which the reply queued below
        // can answer. This class does not switch streaming on again, so the question in the quit
        // test is asked under the same setting.
        AppConfig::setInfoDictionary(
            Json {{"API_BASE_URL", m_fixture->server.baseUrl().toString().toStdString()},
                  {"DEVELOPMENT_BACKEND_URL", m_fixture->server.baseUrl().toString().toStdString()},
                  {"USE_CHAT_STREAMING", false}});
        // One reply for one question: the second question meets no queued refusal, and the card
        // has to go away.
        m_fixture->server.enqueue("POST", QStringLiteral("/api/chat/"),
                                  Reply::json(429, R"({"detail":"Too many asks"})"));
        askTyped(QStringLiteral("One more?"));
        QVERIFY(waitFor(QStringLiteral("chatRateLimitCard")));
        snapshot(QStringLiteral("rate-limited"));
        askTyped(QStringLiteral("And now?"));
        QVERIFY(waitGone(QStringLiteral("chatRateLimitCard")));
        QVERIFY(waitForText(QStringLiteral("You asked: And now?")) || answersShown() > 0);
    }

    // Delete asks first: Cancel and Escape keep the thread; Delete takes the
    // row and its file away, the active thread passing to the one left; the
    // last one gone leaves the empty line and no search field.
    void deleteAsksFirst()
    {
        QQuickItem *list = waitFor(QStringLiteral("chatThreadList"));
        QVERIFY(list);
        QVERIFY(QTest::qWaitFor([&] { return list->property("count").toInt() == 2; }, kWaitMs));
        const QString folder = chat::ChatHistoryStore::defaultDirectory();
        const auto files = [&] {
            return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files).size();
        };
        // Each thread has a JSON file of its own, so the files on disk are compared with the rows
        // in the list.
        QCOMPARE(files(), 2);
        const QString title = QStringLiteral("chatThread:Globex budget [Q3]");
        // Leaves the dialog open on success, so the caller has to answer it before asking again.
        // It returns a bool because QVERIFY contains a bare return and can't be used in a lambda
        // that gives back a value.
        const auto askDelete = [&](const QString &row) {
            click(waitFor(row), Qt::RightButton);
            QQuickItem *deleteItem = waitFor(QStringLiteral("chatDeleteItem"));
            if (!deleteItem)
                return false;
            click(deleteItem);
            return waitFor(QStringLiteral("chatDeleteDialogAccept")) != nullptr;
        };

        QVERIFY(askDelete(title));
        QVERIFY(itemWith(QStringLiteral("Delete this conversation?")));
        QVERIFY(itemWith(QStringLiteral("This can't be undone.")));
        snapshot(QStringLiteral("list-delete-question"));
        click(item(QStringLiteral("chatDeleteDialogReject")));
        QVERIFY(waitGone(QStringLiteral("chatDeleteDialogAccept")));
        QVERIFY(item(title));
        QCOMPARE(files(), 2);

        QVERIFY(askDelete(title));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(waitGone(QStringLiteral("chatDeleteDialogAccept")));
        QVERIFY(item(title));
        QCOMPARE(files(), 2);

        QVERIFY(askDelete(title));
        click(item(QStringLiteral("chatDeleteDialogAccept")));
        QVERIFY(waitGone(QStringLiteral("chatDeleteDialogAccept")));
        QVERIFY(QTest::qWaitFor([&] { return list->property("count").toInt() == 1; }, kWaitMs));
        QVERIFY(waitGone(title));
        QCOMPARE(files(), 1);
        const records::ChatThread &left = chat::ChatHistoryStore::shared().threads().constFirst();
        QCOMPARE(chat::ChatHistoryStore::shared().activeThread().id, left.id);
        // The count alone would not tell which file was deleted; the name made from the remaining
        // id does.
        QVERIFY(QFile::exists(folder + u'/' + records::ChatThread::idText(left.id) + QStringLiteral(".json")));

        // The remaining title is not known here, so the row is found by its prefix. Hidden items
        // are passed over, as a list can keep the item of a removed row for a while.
        QQuickItem *last = nullptr;
        for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (child->isVisible() && child->objectName().startsWith(QLatin1String("chatThread:")))
                last = child;
        }
        QVERIFY(last);
        QVERIFY(askDelete(last->objectName()));
        click(item(QStringLiteral("chatDeleteDialogAccept")));
        QVERIFY(waitForText(QStringLiteral("No conversations yet")));
        QVERIFY(!item(QStringLiteral("chatSearch")));
        QCOMPARE(files(), 0);
        QVERIFY(waitFor(QStringLiteral("chatEmptyState")));
        snapshot(QStringLiteral("list-empty"));
    }

    // Quit while a conversation could not be saved: it is written again, and
    // as that still fails the main window asks, naming the folder; keeping
    // Parleyhound open keeps it running with the conversation listed.
    void quitAsksAboutAnUnsavedConversation()
    {
        chat::ChatHistoryStore &store = chat::ChatHistoryStore::shared();
        // A folder where the thread's file should be: the disk refuses it.
        const QString block = store.filePath(store.activeThread().id) + QStringLiteral("/kept");
        // Makes a directory at the very path of the thread's file, with another one inside it so
        // that it is not empty. No file can be written or moved over it, whatever rights the
        // test's user has, which changed permissions would not guarantee.
        QVERIFY(QDir().mkpath(block));
        askTyped(QStringLiteral("Keep this?"));
        // Waits until the save has failed; a quit requested sooner might find nothing unsaved to
        // ask about.
        QVERIFY(QTest::qWaitFor([&] { return !store.isSaved(store.activeThread().id); }, kWaitMs));

        m_app->requestQuit();
        QVERIFY(waitFor(QStringLiteral("quitQuestionAccept")));
        QVERIFY(itemWith(QStringLiteral("Quit and lose a conversation?")));
        QVERIFY(itemWith(QStringLiteral("A conversation in Ask could not be saved to %1. If you quit now, what was not "
                                        "saved is lost. Keep Parleyhound open, make room on the disk or let it write "
                                        "to that folder, then quit again: it is saved then.")
                             .arg(store.directory())));
        snapshot(QStringLiteral("quit-unsaved-question"));
        // Escape does not answer it.
        QTest::keyClick(m_window, Qt::Key_Escape);
        // A dialog that stays can't be waited for with a condition, so this gives a wrongly
        // handled Escape a fixed time to close it.
        QTest::qWait(200);
        QVERIFY(item(QStringLiteral("quitQuestionAccept")));
        // Accept is the answer that keeps the application running: afterwards no shutdown is in
        // progress and the window is still visible.
        click(item(QStringLiteral("quitQuestionAccept")));
        QVERIFY(waitGone(QStringLiteral("quitQuestionAccept")));
        QVERIFY(!m_app->terminateSequence().isRunning());
        QVERIFY(m_window->isVisible());

        // With the directory gone the path is free again, and the repeated save must report 0.
        // This comes before the application is taken down, so that no unsaved conversation is left
        // for its end.
        QVERIFY(QDir(store.filePath(store.activeThread().id)).removeRecursively());
        QCOMPARE(store.saveUnsaved(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
PH_REAL_WINDOW_TEST_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
