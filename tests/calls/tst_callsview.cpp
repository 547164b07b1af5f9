// The Calls tab as drawn: every state photographed (failing on a blank
// picture or a QML warning), and the list driven by keys, clicks and menus
// against the development backend's generated calls.

#include "calls/BackendCallDetail.h"
#include "calls/CallsViewState.h"
#include "calls/MemoryMeetingSource.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/NetworkClient.h"
#include "dashboard/AppShell.h"
#include "dashboard/CallListModel.h"
#include "dashboard/DashboardState.h"
#include "design/Theme.h"
#include "devserver/Backend.h"
#include "devserver/CallsRoutes.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QtQuickTest/quicktest.h>

using namespace ph;
using namespace ph::calls;
using devserver::CallsRoutes;
using ph::test::QmlWarnings;

namespace {

// Fixed ids let one test find the row of a meeting that another test stored: searchFromTheKeyboard
// puts both into the source, and storedMeetingMenu builds its row id from kMeetingA.
const QUuid kMeetingA = QUuid::fromString(QStringLiteral("8f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b"));
const QUuid kMeetingB = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));

// Builds one entry for the in-memory source: the meeting, its transcript and its summary, in that
// order. The transcript is the same fixed line for both meetings, and storedMeetingMenu expects it
// at the start of the clipboard. hasSummary is set by hand and has to agree with the summary text
// in the last line.
MemoryMeetingSource::Entry stored(const QUuid &id, const QString &title, const QDateTime &at)
{
    LocalMeeting m;
    m.id = id;
    m.startedAt = at;
    m.title = title;
    m.durationText = QStringLiteral("12m 03s");
    m.actionItemCount = 2;
    m.hasSummary = true;
    m.companyName = QStringLiteral("Ruvu");
    m.searchTexts = {QStringLiteral("zoom"), QStringLiteral("budget talk")};
    return {m, QStringLiteral("[0:00] You: hello"), QStringLiteral("Summary - ") + title};
}

// A backend on 127.0.0.1 that answers the calls list badly: headers then a
// byte every 100 ms without end, a body cut off before its announced length,
// or a page that is not JSON; `Shape::Good` answers one call.
class BadCallsServer : public QObject
{
public:
    enum class Shape { Dripping, Cut, NotJson, Good };

    // Read when a request is answered, not when the server starts, so a test can change it on a
    // running server and the next request gets the new behaviour.
    Shape shape = Shape::Dripping;

    BadCallsServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces, so bytes are gathered until the blank line
                    // that ends the HTTP header. Neither path nor method is looked at: the answer
                    // depends on the shape alone.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    // Emptied before the answer, because the old blank line would otherwise make
                    // the next request count as complete at its first byte.
                    m_request.clear();
                    answer(socket);
                });
            }
        });
    }

    // No port is given, so the system picks a free one. baseUrl() gives a usable address once this
    // has returned true.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    void answer(QTcpSocket *socket)
    {
        switch (shape) {
        case Shape::Dripping: {
            // Without a Content-Length the body lasts until the connection closes, which this
            // branch does not do. The bracket opens a JSON array and the blanks that follow are
            // legal whitespace, so the reply neither ends nor turns invalid; the client has to
            // give up by itself.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[");
            // The timer is a child of the socket and dies with it, so it cannot write to a deleted
            // socket.
            auto *drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            drip->start(100);
            return;
        }
        case Shape::Cut:
            // Announces 4000 bytes but sends 30 and stops inside a string, so what arrives is too
            // short and also unreadable as JSON.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n"
                          "[{\"id\": 1, \"call_title\": \"Acme");
            socket->flush();
            socket->disconnectFromHost();
            return;
        // The status is 200 on purpose for the case: the failure has to come from reading the
        // body, not from the status line.
        case Shape::NotJson: reply(socket, "text/html", "<html><body>Bad gateway</body></html>"); return;
        case Shape::Good: reply(socket, "application/json", R"([{"id": 7, "call_title": "Recovered call"}])"); return;
        }
    }

    static void reply(QTcpSocket *socket, const QByteArray &type, const QByteArray &body)
    {
        // The length is taken from the body, so this reply is complete, unlike the cut one.
        // disconnectFromHost() still sends what was written before it closes, and "Connection:
        // close" tells the client not to reuse the connection.
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: " + type
                      + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_request;
};

} // namespace

// Lets the enum travel in a QVariant as a column of the test's data table. The macro belongs at
// global scope, hence its place after the namespace.
Q_DECLARE_METATYPE(BadCallsServer::Shape)

class CallsViewTest : public QObject
{
    Q_OBJECT

    devserver::DevServer m_server;
    // Members are destroyed from last to first, so the order matters: the view goes before the
    // shell it shows, the shell before the AuthManager, that one before its keychain and defaults,
    // and the routes before the server they were made with.
    std::unique_ptr<devserver::Backend> m_backend;
    std::unique_ptr<CallsRoutes> m_calls;
    std::unique_ptr<platform::MemoryKeychain> m_keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults m_defaults {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> m_auth;
    // Shared by the whole run: initTestCase registers its address as the default source, and
    // entries set by one test stay for the following ones until they are replaced or deleted.
    MemoryMeetingSource m_meetings;
    std::unique_ptr<dashboard::AppShell> m_shell;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QmlWarnings> m_warnings;

    // Reads the state object from the QML root, so the tests act on the very object the view is
    // bound to. It needs a loaded view, and the pointer is not to be kept across show(), which
    // replaces that view.
    CallsViewState *state() const { return m_view->rootObject()->property("viewState").value<CallsViewState *>(); }

    QQuickItem *item(const QString &name) const
    {
        // Two searches, because an item can hang in the window's visual tree or be reachable just
        // as a QObject child of the root. The result is null if neither knows the name.
        if (QQuickItem *found = ph::test::findItem(m_view->contentItem(), name))
            return found;
        return m_view->rootObject()->findChild<QQuickItem *>(name);
    }

    bool shows(const QString &name) const
    {
        // False for a missing item as well as for a hidden one, so a check with "!shows" passes in
        // both cases. isVisible() also takes hidden parents into account, but not whether the item
        // is scrolled out of sight.
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }

    bool show(bool signedIn)
    {
        // The old view goes first, since its QML still refers to the old shell, which the next
        // statement destroys.
        m_view.reset();
        m_shell = std::make_unique<dashboard::AppShell>(signedIn, signedIn ? m_auth.get() : nullptr,
                                                        shell::MonitoringHooks {});
        m_shell->appeared();
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // Initial properties are applied while the root object is created, so they have to be set
        // before setSource().
        m_view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_shell.get())}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1100, 720);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Calls/CallsView.qml")));
        // A QML file that fails to load leaves no root object; returning false here makes the
        // caller's QVERIFY fail instead of letting state() dereference null.
        if (!m_view->rootObject())
            return false;
        m_view->show();
        // Waits until the window is exposed, because grabbing a picture and sending input rely on
        // a window that is really on screen.
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    void snapshot(const QString &name)
    {
        // A QVERIFY that fails in this helper marks the test as failed but returns from the helper
        // alone; the calling test runs on.
        QTest::qWait(350); // fades and the first frame of a new page
        const QImage image = m_view->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(ph::test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        QVERIFY(image.save(ph::test::screenshotDir() + QStringLiteral("/calls-") + name + QStringLiteral(".png")));
    }

    bool openDetail(qint64 callId)
    {
        // Selecting the row has to create the detail at once, without a turn of the event loop.
        // The check below also refuses a detail left from an earlier call.
        state()->select(QStringLiteral("backend-%1").arg(callId));
        BackendCallDetail *detail = state()->backendDetail();
        if (!detail || detail->callId() != callId)
            return false;
        // Waits for the call itself. The end of loading says nothing about the transcript, for
        // which detailStates waits separately.
        return QTest::qWaitFor([&] { return !detail->isLoading(); }, 10000);
    }

    void type(const QString &text)
    {
        // Keys go to the window and from there to the focused item, so the caller sets the focus
        // first. toLatin1() yields 0 for characters outside Latin-1, so plain text is expected.
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
    }

    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(target);
        // The press goes through the window at the item's middle, as a real one would, so an item
        // lying above would receive it instead. Targets in a list have to be scrolled into view
        // first.
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_view.get(), button, {}, at);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(design::registerBundledFonts() > 0);
        QVERIFY(m_server.listen());
        m_backend = std::make_unique<devserver::Backend>(m_server);
        // The count of 40 calls returns in pagesLoadOnScroll, where 40 generated calls and 2
        // stored meetings make 42 rows. Call 8 gets 400 transcript lines so that detailStates can
        // jump to one beyond the first page.
        m_calls = std::make_unique<CallsRoutes>(m_server, 40);
        m_calls->setTranscriptLength(8, 400);
        // Set before the AuthManager and the first shell are made, so that they start with the
        // local server's address already in place. cleanupTestCase takes it back.
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", m_server.baseUrl().toString().toStdString()}});
        m_defaults.set(QStringLiteral("ph_onboarding_complete"), true);
        m_auth = std::make_unique<AuthManager>(AuthManager::defaultService(), *m_keychain, m_defaults);
        const auto tokens = m_backend->issueTokens(QString::fromLatin1(devserver::Backend::kDemoEmail));
        bool done = false;
        // Saving reports through a callback, so the test waits for it. The callback ignores its
        // result: done means that saving has ended, not that it went well.
        m_auth->saveAuthResponse(AuthResponse {tokens.access, tokens.refresh, std::nullopt},
                                 [&](const APIResult<void> &) { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        m_auth->markEmailVerified();
        m_auth->markOnboardingComplete();
        // The view state is made by the QML, not by this test, so the source cannot be handed over
        // directly. A static default has to be in place before the first show().
        CallsViewState::setDefaultMeetingSource(&m_meetings);
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_shell.reset();
        AppConfig::resetInfoDictionary();
    }

    void init()
    {
        m_warnings = std::make_unique<QmlWarnings>();
        // init() and cleanup() run around each test function and each data row, so a warning is
        // charged to the row that caused it.
        QmlWarnings::seen().clear();
    }

    void cleanup()
    {
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
        m_warnings.reset();
    }

    void emptyStates()
    {
        QVERIFY(show(false));
        QVERIFY(shows(QStringLiteral("callsEmptyState")));
        QVERIFY(shows(QStringLiteral("signInToRecord")));
        snapshot(QStringLiteral("empty-signed-out"));
        // New routes with no calls take the place of the 40, so the signed-in view meets a backend
        // that truly has nothing.
        m_calls = std::make_unique<CallsRoutes>(m_server, 0);
        QVERIFY(show(true));
        // The empty state may appear after the backend has answered, so the test first waits for
        // the load to end.
        QVERIFY(QTest::qWaitFor([&] { return !m_shell->dashState()->calls()->isLoading(); }, 10000));
        QVERIFY(shows(QStringLiteral("callsEmptyState")));
        QVERIFY(!shows(QStringLiteral("signInToRecord")));
        snapshot(QStringLiteral("empty-signed-in"));
        // Brings back the 40 calls and the long transcript, on which the tests further down
        // depend.
        m_calls = std::make_unique<CallsRoutes>(m_server, 40);
        m_calls->setTranscriptLength(8, 400);
    }

    // A calls list whose backend drips, cuts its reply short or answers
    // something that is not JSON says so with the reason and "Try again",
    // never "No calls yet"; the retry brings the list once the backend
    // answers. The client's bounds are shortened so the drip ends quickly.
    void aFailedLoadIsNotEmptiness_data()
    {
        QTest::addColumn<BadCallsServer::Shape>("shape");
        // The client's sentences that may tell it (a cut body may end as a
        // broken transfer or as a reply that does not read).
        QTest::addColumn<QStringList>("reasons");
        // The expected sentences are asked of APIError itself, so a new wording there needs no
        // change here.
        QTest::newRow("dripping") << BadCallsServer::Shape::Dripping
                                  << QStringList {APIError::timedOut().description()};
        QTest::newRow("cut") << BadCallsServer::Shape::Cut
                             << QStringList {APIError::networkError({}).description(),
                                             APIError::decodingError({}).description()};
        QTest::newRow("not JSON") << BadCallsServer::Shape::NotJson
                                  << QStringList {APIError::decodingError({}).description()};
    }
    void aFailedLoadIsNotEmptiness()
    {
        QFETCH(BadCallsServer::Shape, shape);
        QFETCH(QStringList, reasons);
        // A stored meeting would give the list a row and hide the failure page, and the count of 1
        // after the retry would be wrong.
        m_meetings.setEntries({});
        BadCallsServer bad;
        bad.shape = shape;
        QVERIFY(bad.listen());
        QVERIFY(show(true));
        NetworkClient client(*m_auth, bad.baseUrl());
        NetworkClient::Limits limits;
        // The drip sends a byte every 100 ms, well within the 1000 ms of silence, so it is the
        // 1500 ms deadline that has to end it.
        limits.deadline = std::chrono::milliseconds(1500);
        limits.silence = std::chrono::milliseconds(1000);
        client.setLimits(limits);
        dashboard::CallListModel *calls = m_shell->dashState()->calls();
        // show() has set up the model for the development backend; from here its requests go to
        // the bad server instead.
        calls->configure(client);
        QSignalSpy finished(calls, &dashboard::CallListModel::loadFinished);
        // An empty search starts a fresh load. The checks right after it run before the event loop
        // turns, so no reply can have come in: the loading state has to be set within this call.
        calls->search(QString());
        // While it loads: neither emptiness nor a failure.
        QVERIFY(shows(QStringLiteral("callsLoading")));
        QVERIFY(!shows(QStringLiteral("callsEmptyState")));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);

        QVERIFY(shows(QStringLiteral("callsLoadFailure")));
        QVERIFY(!shows(QStringLiteral("callsEmptyState")));
        QVERIFY(!shows(QStringLiteral("callsLoading")));
        const QString told = item(QStringLiteral("callsLoadFailure"))->property("message").toString();
        // Passing the text as the message makes a mismatch print what the view really said.
        QVERIFY2(reasons.contains(told), qPrintable(told));
        snapshot(QStringLiteral("load-failed-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

        bad.shape = BadCallsServer::Shape::Good;
        // The button is looked up inside the failure item, so that one of the same name elsewhere
        // in the view is not taken by mistake.
        click(ph::test::findItem(item(QStringLiteral("callsLoadFailure")), QStringLiteral("loadFailureRetry")));
        QVERIFY(QTest::qWaitFor([&] { return state()->rows()->rowCount() == 1; }, 10000));
        QVERIFY(!shows(QStringLiteral("callsLoadFailure")));
        QVERIFY(shows(QStringLiteral("callsList")));

        // With rows listed, a failed refresh is a strip above them.
        bad.shape = shape;
        finished.clear();
        // The list was loaded a moment ago; a time one day ahead makes it count as stale, and true
        // means that a refresh was started.
        QVERIFY(calls->refreshIfStale(QDateTime::currentDateTimeUtc().addDays(1)));
        QVERIFY(finished.wait(10000));
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("callsLoadFailureStrip")); }, 3000));
        QCOMPARE(state()->rows()->rowCount(), 1);
        snapshot(QStringLiteral("load-failed-strip"));
        QVERIFY(!shows(QStringLiteral("callsNoMatch")));
        // The model was configured with a client that is local to this function, as is the server.
        // View and shell go now, before those two leave scope.
        m_view.reset();
        m_shell.reset();
    }

    // Keys reach the search: the list narrows at once, the backend hears the
    // text once; Escape and the clear button empty it; Ctrl+F comes back.
    void searchFromTheKeyboard()
    {
        // The first meeting is ten minutes old and so heads the list, which storedMeetingMenu
        // relies on; the second is three days old.
        m_meetings.setEntries(
            {stored(kMeetingA, QStringLiteral("Budget review"), QDateTime::currentDateTimeUtc().addSecs(-600)),
             stored(kMeetingB, QStringLiteral("Pilot kickoff"), QDateTime::currentDateTimeUtc().addDays(-3))});
        QVERIFY(show(true));
        QVERIFY(QTest::qWaitFor([&] { return state()->rows()->rowCount() >= 20; }, 10000));
        snapshot(QStringLiteral("seeded"));

        QQuickItem *field = item(QStringLiteral("callsSearchField"));
        QVERIFY(field);
        // Besides testing the shortcut, this puts the focus into the field, without which the
        // typed keys would go elsewhere.
        QTest::keyClick(m_view.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 2000));
        auto searches = [&] {
            int n = 0;
            // Counts requests that carry the whole text. One sent for "z" or "zq" alone would not
            // be counted.
            for (const devserver::Request &request : m_server.requestsTo(QStringLiteral("/api/calls/")))
                n += request.query.contains(QStringLiteral("search=zqx")) ? 1 : 0;
            return n;
        };
        type(QStringLiteral("zqx"));
        QCOMPARE(state()->query(), QStringLiteral("zqx"));
        // No wait stands before this check: the rows narrow on the client, ahead of the backend's
        // answer.
        QCOMPARE(state()->rows()->rowCount(), 0);
        QVERIFY(shows(QStringLiteral("callsNoMatch")));
        QVERIFY(QTest::qWaitFor([&] { return searches() > 0; }, 5000));
        // After the first request the test listens for 700 ms more, longer than the half second of
        // delay, so a second send would be caught.
        QTest::qWait(700);
        QCOMPARE(searches(), 1);
        // Nothing found and no stored meeting matching: the field stays.
        QVERIFY(!state()->hasNoCalls());
        snapshot(QStringLiteral("no-match"));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QCOMPARE(state()->query(), QString());
        // Typed without focusing again, so Escape has to leave the focus in the field.
        type(QStringLiteral("budget"));
        QVERIFY(shows(QStringLiteral("callsSearchClear")));
        click(item(QStringLiteral("callsSearchClear")));
        QCOMPARE(state()->query(), QString());
        // The view stays open, and the next tests go on with it.
        QVERIFY(QTest::qWaitFor([&] { return state()->rows()->rowCount() >= 20; }, 10000));
    }

    // Scrolling to the end loads the next pages as new rows.
    void pagesLoadOnScroll()
    {
        // Takes over the view from searchFromTheKeyboard: 22 rows are the first page of 20 calls
        // and the 2 stored meetings.
        QVERIFY(QTest::qWaitFor([&] { return state()->rows()->rowCount() >= 22; }, 10000));
        QQuickItem *list = item(QStringLiteral("callsList"));
        QVERIFY(list);
        for (int i = 0; i < 40 && state()->rows()->rowCount() < 42; ++i) {
            // Each page makes the content taller, so the end is worked out anew on every turn;
            // max() keeps the position at 0 while the content is shorter than the list. Up to 40
            // turns of 150 ms give the loading about 6 seconds.
            list->setProperty("contentY", std::max(0.0, list->property("contentHeight").toReal() - list->height()));
            QTest::qWait(150);
        }
        QCOMPARE(state()->rows()->rowCount(), 42);
        snapshot(QStringLiteral("full"));
    }

    // A stored meeting's menu copies and deletes; a failed delete keeps it.
    void storedMeetingMenu()
    {
        // The row id is "local-" and the uuid in upper case without braces, here beginning
        // "local-8F1C2A34".
        const QString rowId = QStringLiteral("local-") + kMeetingA.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(state()->rows()->indexOf(rowId), 0);
        // The previous test left the list at its end, and a ListView creates items for rows near
        // the visible part alone. Without scrolling back, the first row might have no item to
        // click.
        QMetaObject::invokeMethod(item(QStringLiteral("callsList")), "positionViewAtBeginning");
        QVERIFY(QTest::qWaitFor([&] { return item(QStringLiteral("callRow:") + rowId) != nullptr; }, 5000));
        click(item(QStringLiteral("callRow:") + rowId), Qt::RightButton);
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("menuCopyTranscript")); }, 3000));
        click(item(QStringLiteral("menuCopyTranscript")));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("[0:00] You: hello\n\nRecorded with")));
        QCOMPARE(state()->selectedRowId(), rowId);

        // Delete from the keyboard: Return (Cancel has the focus), Cancel,
        // then a failing store, then Delete.
        item(QStringLiteral("callsList"))->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("deleteDialogReject")); }, 3000));
        snapshot(QStringLiteral("delete-question"));
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !state()->deletePending(); }, 3000));
        QVERIFY(state()->rows()->indexOf(rowId) >= 0);
        // The next rounds ask through the state instead of the key, but still answer with the
        // dialog's real buttons.
        state()->askToDelete(rowId);
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("deleteDialogReject")); }, 3000));
        click(item(QStringLiteral("deleteDialogReject")));
        QVERIFY(QTest::qWaitFor([&] { return !state()->deletePending(); }, 3000));
        QVERIFY(state()->rows()->indexOf(rowId) >= 0);
        // Arms one failure. The removal below uses it up, so the last attempt goes through.
        m_meetings.failNextRemoval(QStringLiteral("the meetings folder is read-only"));
        state()->askToDelete(rowId);
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("deleteDialogAccept")); }, 3000));
        click(item(QStringLiteral("deleteDialogAccept")));
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("deleteErrorDialogMessage")); }, 3000));
        QVERIFY(state()->rows()->indexOf(rowId) >= 0);
        snapshot(QStringLiteral("delete-failed"));
        state()->dismissDeleteError();
        state()->askToDelete(rowId);
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("deleteDialogAccept")); }, 3000));
        click(item(QStringLiteral("deleteDialogAccept")));
        QVERIFY(QTest::qWaitFor([&] { return state()->rows()->indexOf(rowId) < 0; }, 3000));
    }

    // The detail in each of its states.
    void detailStates()
    {
        // The delay keeps the call loading while snapshot() waits its 350 ms, so the picture shows
        // the loading state; it is set back to 0 before the next calls are opened.
        m_calls->setDelay(QStringLiteral("call"), std::chrono::milliseconds(1500));
        m_shell->dashState()->setSelectedCallId(39); // not on a loaded page: no seed
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("backendCallDetail")); }, 5000));
        snapshot(QStringLiteral("detail-loading"));
        QVERIFY(QTest::qWaitFor([&] { return !state()->backendDetail()->isLoading(); }, 10000));
        m_calls->setDelay(QStringLiteral("call"), std::chrono::milliseconds(0));

        // Four ids in a row cover each remainder of id % 4 once: 4 gives 0, 5 gives 1, 6 gives 2
        // and 7 gives 3, which also names the picture.
        for (const qint64 id : {4, 5, 6, 7}) {
            QVERIFY(openDetail(id));
            snapshot(QStringLiteral("detail-commitments-%1").arg(id % 4));
        }
        m_calls->setTranscriptsFail(9, true);
        QVERIFY(openDetail(9));
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("transcriptRetry")); }, 5000));
        snapshot(QStringLiteral("detail-transcript-failed"));
        // Switched off before the retry is clicked, so the same button now leads to a transcript.
        m_calls->setTranscriptsFail(9, false);
        QMetaObject::invokeMethod(item(QStringLiteral("callDetailList")), "positionViewAtEnd");
        // The scrolled layout is settled when the items are polished; a click before that could
        // use an old position.
        QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
        click(item(QStringLiteral("transcriptRetry")));
        QVERIFY(QTest::qWaitFor([&] { return state()->backendDetail()->data().transcripts.size() > 0; }, 5000));

        // The jump to a line on page 3, highlighted and scrolled to.
        QVERIFY(openDetail(8));
        BackendCallDetail *detail = state()->backendDetail();
        detail->jumpToTranscriptMoment(CallsRoutes::lineId(8, 149));
        QVERIFY(QTest::qWaitFor([&] { return detail->highlightedGuidanceId().has_value(); }, 10000));
        // A row far down has an item once the list has moved there, so finding it shows the
        // scrolling, while the check above shows the highlight.
        QVERIFY(QTest::qWaitFor(
            [&] { return item(QStringLiteral("detailRow:guidance-%1").arg(CallsRoutes::lineId(8, 149))) != nullptr; },
            10000));
        snapshot(QStringLiteral("detail-highlight"));

        // Copies through the menu, read back from the clipboard.
        click(item(QStringLiteral("copyMenuButton")));
        QVERIFY(QTest::qWaitFor([&] { return shows(QStringLiteral("copy:transcript")); }, 3000));
        QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("copy:transcript")), "triggered"));
        // Compared with the function that builds the text, so this checks the way from menu to
        // clipboard, not the wording.
        QCOMPARE(QGuiApplication::clipboard()->text(), transcriptCopyText(detail->data()));
        QVERIFY(QTest::qWaitFor([&] { return detail->copied() == QStringLiteral("Transcript copied"); }, 2000));
        snapshot(QStringLiteral("detail-copied"));
    }
};

// Runs the test functions in the order of their declaration, which matters here because several
// continue with the view and meetings left by the one before.
QTEST_MAIN(CallsViewTest)
#include "tst_callsview.moc"
