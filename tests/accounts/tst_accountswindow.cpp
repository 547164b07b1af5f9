// The Accounts tab in the real main window on the test services' X server,
// over meetings and commitments stored on this computer: the sidebar item
// shows the screen, a click selects an account, "Mark handled" takes a
// commitment out of its detail and its count, and with the Memory folder
// read-only the commitment stays open and the pane says so.

#include "accounts/Fixtures.h"
#include "dashboard/AppFixture.h"
#include "support/MainWindowLaunch.h"
#include "support/ReadOnlyFolder.h"
#include "support/WindowDriver.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "accounts/AccountsViewState.h"
#include "app/Application.h"
#include "dashboard/DashboardTab.h"
#include "design/Theme.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/StoreFiles.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ph;
using namespace ph::app;
using namespace ph::test::accounts;
using ph::test::AppFixture;
using ph::test::QmlWarnings;

// Seeds the stores on disk, then launches the application once and keeps it running for all the
// tests. The tests therefore build on each other and depend on their order: selectAnAccount()
// leaves Acme in the detail, and markHandled() clicks a button there. Checks look at the drawn
// items, at the view's model and, for commitments, at the files through a newly opened store.
class TestAccountsWindow
    : public QObject
    , test::WindowDriver
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // Declared before m_app, which is launched with this fixture's auth, so that it is destroyed
    // after it.
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;
    // Kept beyond the seeding because its id names the "Mark handled" button and finds the
    // commitment in the store.
    recorder::OrvoThread m_deck;
    recorder::OrvoThread m_form;

    // Null while the screen is not there. initTestCase() checks it once, and the helpers and tests
    // after that dereference it directly.
    accounts::AccountsViewState *state() const
    {
        QQuickItem *view = item(QStringLiteral("accountsView"));
        return view ? view->property("viewState").value<accounts::AccountsViewState *>() : nullptr;
    }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Looks the row up by key because Acme is not the first row here. An unknown key gives an
    // empty string, which matches no expected count.
    QString openText(const QString &key) const
    {
        const int row = state()->accounts()->indexOf(key);
        return row < 0 ? QString() : state()->accounts()->rows().at(row).openText;
    }

    // The prefix keeps these pictures apart from the offscreen test's, which also uses names such
    // as "selected" and "handled".
    void snapshot(const QString &name) { savePicture(QStringLiteral("accounts-window-") + name, 200); }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() stops the run before any test function, so a missing display
        // is reported once.
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QVERIFY(design::registerBundledFonts() > 0);

        // Two companies met on this computer, and a call with a person.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString acme = QStringLiteral("acme.com");
        {
            // The block closes both stores before the application starts and opens the same
            // directories itself.
            recorder::OrvoHistoryStore history(recorder::storeDirectory(QStringLiteral("Meetings")));
            QVERIFY(history.save(meeting(acme, QStringLiteral("Acme"), now.addDays(-2), QStringLiteral("Pricing"),
                                         {person(QStringLiteral("Priya Raman"), QStringLiteral("CFO"))})));
            QVERIFY(history.save(meeting(QStringLiteral("globex.com"), QStringLiteral("Globex"), now.addDays(-1),
                                         QStringLiteral("Intro"))));
            // The newest of the three meetings, yet keyed by a person instead of a domain: it must
            // neither become an account nor take first place.
            QVERIFY(history.save(meeting(QStringLiteral("sampatel"), QStringLiteral("Sam Patel"), now)));
            recorder::OrvoThreadStore threads(recorder::storeDirectory(QStringLiteral("Memory")));
            m_deck = commitment(acme, QStringLiteral("Send the revised pricing sheet"), Owner::You, State::Open,
                                now.addDays(-2));
            m_form = commitment(acme, QStringLiteral("Sign the order form"), Owner::Them, State::Open, now.addDays(-2));
            threads.merge({m_deck, m_form});
        }

        m_fixture = std::make_unique<AppFixture>();
        // Sign-in has to be complete before launch, since the application starts from this auth
        // state.
        QVERIFY(m_fixture->signInCompleted());
        m_app = test::launchMainWindow(m_fixture->auth);
        QVERIFY(m_app);
        m_window = m_app->mainWindow();
        // The item name is built from the enum value, so reordering the tabs does not break the
        // lookup.
        click(waitFor(QStringLiteral("tab:%1").arg(int(dashboard::DashboardTab::Accounts))));
        QVERIFY(waitFor(QStringLiteral("accountsList")));
        QVERIFY(state());
    }

    void cleanupTestCase()
    {
        // The application uses the fixture's auth, so it has to go first.
        m_app.reset();
        m_fixture.reset();
    }

    // Runs after initTestCase(), so warnings from the launch are not charged to the first test.
    void init() { QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    // The newest account is shown first; a click selects another.
    void selectAnAccount()
    {
        QVERIFY(!item(QStringLiteral("placeholder:AccountsRootView")));
        // Three meetings were stored, but only the two with a company domain make rows.
        QCOMPARE(state()->accounts()->rowCount(), 2);
        // Globex met yesterday and Acme two days ago, so Globex leads.
        QCOMPARE(text(QStringLiteral("accountDetailName")), QStringLiteral("Globex"));
        snapshot(QStringLiteral("first"));
        click(item(QStringLiteral("accountRow:acme.com")));
        QTRY_COMPARE(text(QStringLiteral("accountDetailName")), QStringLiteral("Acme"));
        QCOMPARE(openText(QStringLiteral("acme.com")), QStringLiteral("2 open"));
        snapshot(QStringLiteral("selected"));
    }

    // With the Memory folder read-only the commitment stays open and the
    // pane says so; then it is marked handled and leaves the list and count.
    void markHandled()
    {
        const QString memory = recorder::storeDirectory(QStringLiteral("Memory"));
        {
            // The guard also covers the wait for the error, so the folder stays read-only until
            // the failure has shown.
            const test::ReadOnlyFolder readOnly(memory);
            click(item(QStringLiteral("markHandled:") + m_deck.id));
            QTRY_COMPARE(text(QStringLiteral("accountDetailError")), QStringLiteral("Couldn't save that change"));
        }
        QVERIFY(item(QStringLiteral("markHandled:") + m_deck.id));
        QCOMPARE(openText(QStringLiteral("acme.com")), QStringLiteral("2 open"));
        // Opens a second store on the folder to read what is on disk, independent of what the
        // running application holds in memory.
        QCOMPARE(recorder::OrvoThreadStore(memory).threads().value(m_deck.id).state, State::Open);
        snapshot(QStringLiteral("save-failed"));

        click(item(QStringLiteral("markHandled:") + m_deck.id));
        QTRY_VERIFY(!item(QStringLiteral("markHandled:") + m_deck.id));
        QVERIFY(!item(QStringLiteral("accountDetailError")));
        // Of the two open commitments, m_deck is handled and m_form stays, so the count drops from
        // 2 to 1.
        QCOMPARE(openText(QStringLiteral("acme.com")), QStringLiteral("1 open"));
        // The reopened store shows that the change reached the files and not just the screen.
        QCOMPARE(recorder::OrvoThreadStore(memory).threads().value(m_deck.id).state, State::Resolved);
        snapshot(QStringLiteral("handled"));
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestAccountsWindow)
#include "tst_accountswindow.moc"
