// The accounts screens as drawn, offscreen: the empty tab, a list with its
// first account shown, a clicked row, a commitment marked handled, the
// sentence of a write that failed, and the preview board. Every state is
// photographed into the screenshots folder; a blank picture or a QML warning
// fails the test.

#include "accounts/Fixtures.h"

#include "accounts/AccountsViewState.h"
#include "core/Clock.h"
#include "design/Theme.h"
#include "harness/preview/boards/AccountsPreview.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "support/QuickItems.h"
#include "support/ReadOnlyFolder.h"
#include "support/WindowPictures.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::accounts;
using namespace ph::test::accounts;
using ph::test::QmlWarnings;

// Drives the accounts QML screen in its own QQuickView over stores in temporary folders. A test
// calls freshStores(), fills the stores, then calls show(), in that order, because the default
// stores are registered before the screen that reads them is created. From there it finds items by
// object name, sends clicks, polls until the screen has caught up and takes a picture. The QML
// warning list is shared by the whole process, so it is emptied before each test and checked after
// it.
class AccountsViewTest : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    QTemporaryDir m_storeRoot; // the process's own stores (the preview board's) live here
    // Declared ahead of the stores and the view: members are destroyed in reverse order, so the
    // folder is deleted after everything that uses it.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<recorder::OrvoHistoryStore> m_history;
    std::unique_ptr<recorder::OrvoThreadStore> m_threads;
    std::unique_ptr<QQuickView> m_view;

    // Tests also use a null result to assert that something is not on screen. The search starts at
    // m_view, so show() must have run.
    QQuickItem *item(const QString &name) const { return test::findVisibleItem(m_view->contentItem(), name); }
    // Reads the model the QML root itself created, so assertions see the same object the screen is
    // bound to. Needs a loaded root object.
    AccountsViewState *state() const
    {
        return m_view->rootObject()->property("viewState").value<AccountsViewState *>();
    }

    void freshStores()
    {
        // The view goes first, while the stores behind its models still exist; the stores go next,
        // before the assignment below deletes their folder.
        m_view.reset();
        m_threads.reset();
        m_history.reset();
        m_folder = std::make_unique<QTemporaryDir>();
        m_history = std::make_unique<recorder::OrvoHistoryStore>(m_folder->filePath(QStringLiteral("Meetings")));
        m_threads = std::make_unique<recorder::OrvoThreadStore>(m_folder->filePath(QStringLiteral("Memory")));
        // Hands over raw pointers; ownership stays with the members. They remain registered until
        // the next freshStores() or cleanupTestCase().
        AccountsViewState::setDefaultStores(m_history.get(), m_threads.get());
    }

    bool show()
    {
        m_view = std::make_unique<QQuickView>();
        // Set before setSource(), which resolves the QML imports while it loads.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1000, 680);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Accounts/AccountsRootView.qml")));
        // A qrc source loads synchronously, so a QML error already shows here as a missing root
        // object.
        if (!m_view->rootObject())
            return false;
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    // Clicks the middle of the item in scene coordinates: a 200 by 40 row at (20, 100) is hit at
    // (120, 120). The event goes to m_view, so this does not serve the preview board's window.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          target->mapToScene(target->boundingRect().center()).toPoint());
    }

    // Takes the window as an argument because the preview board has its own. The name "empty" ends
    // up as accounts-empty.png.
    void snapshot(QQuickWindow *window, const QString &name)
    {
        // Keeps the event loop running so that pending bindings and frames are done before the
        // grab.
        QTest::qWait(100);
        const QImage image = window->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        QVERIFY(image.save(test::screenshotDir() + QStringLiteral("/accounts-") + name + QStringLiteral(".png")));
    }

    // A missing item gives an empty string instead of a crash, which lets QTRY_COMPARE poll for an
    // item that has yet to appear.
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        qputenv("PH_UITEST_STORE_ROOT", QFile::encodeName(m_storeRoot.path()));
        QVERIFY(design::registerBundledFonts() > 0);
    }
    void init() { QmlWarnings::seen().clear(); }
    void cleanup()
    {
        // Destroyed before the check, so warnings raised while the screen is torn down fail the
        // test too.
        m_view.reset();
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }
    // The stores die with this object; clearing the registration keeps the static pointers from
    // outliving them.
    void cleanupTestCase() { AccountsViewState::setDefaultStores(nullptr, nullptr); }

    // No meeting with a company domain: the header, the note that says why,
    // and a blank detail.
    void empty()
    {
        freshStores();
        // One meeting is saved, so the empty tab comes from having no account to show, not from
        // having no history.
        QVERIFY(m_history->save(meeting({}, {}, QDateTime::currentDateTimeUtc().addDays(-1))));
        QVERIFY(show());
        QVERIFY(item(QStringLiteral("accountsEmptyNote")));
        // The team's calls never make accounts: the note says where they come from.
        QQuickItem *localOnly = item(QStringLiteral("accountsLocalOnly"));
        QVERIFY(localOnly && localOnly->isVisible());
        QVERIFY(localOnly->property("text").toString().contains(QStringLiteral("recorded on this computer")));
        QVERIFY(item(QStringLiteral("accountsBlankDetail")));
        QVERIFY(!item(QStringLiteral("accountDetail")));
        snapshot(m_view.get(), QStringLiteral("empty"));
    }

    // The list with the newest account shown and none highlighted; a click
    // highlights the row and shows it; "Mark handled" takes the commitment
    // out; a failed write keeps it and says so.
    void listDetailAndMarkHandled()
    {
        freshStores();
        // One instant serves as the base for every offset, so the order of the meetings is fixed:
        // Acme 1 day ago, Globex 3, Acme again 30.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString acme = QStringLiteral("acme.com");
        QVERIFY(m_history->save(meeting(
            acme, QStringLiteral("Acme Corporation"), now.addDays(-1), QStringLiteral("Pricing walkthrough"),
            {person(QStringLiteral("Priya Raman"), QStringLiteral("CFO")), person(QStringLiteral("Tom Becker"))})));
        QVERIFY(m_history->save(meeting(acme, QStringLiteral("Acme Corporation"), now.addDays(-30),
                                        QStringLiteral("Discovery call with a title long enough to wrap onto a "
                                                       "second line and then be cut after it, which it is"),
                                        {person(QStringLiteral("Priya Raman"), QStringLiteral("CFO"))})));
        // Globex gets no people and no commitments, which the checks after the click on its row
        // depend on.
        QVERIFY(m_history->save(
            meeting(QStringLiteral("globex.com"), QStringLiteral("Globex"), now.addDays(-3), QStringLiteral("Intro"))));
        const recorder::OrvoThread deck = commitment(acme, QStringLiteral("Send Priya the revised pricing sheet"),
                                                     Owner::You, State::Open, now.addDays(-1));
        // Four open commitments for Acme, two Owner::You, one Them and one Unknown, so that all
        // three owner sections appear.
        m_threads->merge(
            {deck,
             commitment(acme,
                        QStringLiteral("Share the security questionnaire answers, with the data flow diagram "
                                       "and the subprocessor list their legal team asked for"),
                        Owner::You, State::Open, now.addDays(-2)),
             commitment(acme, QStringLiteral("Confirm the pilot budget"), Owner::Them, State::Open, now.addDays(-1)),
             commitment(acme, QStringLiteral("Book the deep dive"), Owner::Unknown, State::Open, now.addDays(-9))});
        QVERIFY(show());
        QVERIFY(item(QStringLiteral("accountsList")));
        QCOMPARE(text(QStringLiteral("accountDetailName")), QStringLiteral("Acme Corporation"));
        QVERIFY(item(QStringLiteral("accountMine")) && item(QStringLiteral("accountTheirs"))
                && item(QStringLiteral("accountUnassigned")) && item(QStringLiteral("accountPeople")));
        QVERIFY(!item(QStringLiteral("accountNothingOutstanding")));
        // The first account is shown by default, which is distinct from being selected.
        QVERIFY(!state()->accounts()->rows().first().selected);
        snapshot(m_view.get(), QStringLiteral("list"));

        click(item(QStringLiteral("accountRow:globex.com")));
        QTRY_COMPARE(text(QStringLiteral("accountDetailName")), QStringLiteral("Globex"));
        QCOMPARE(state()->selectedKey(), QStringLiteral("globex.com"));
        QVERIFY(item(QStringLiteral("accountNothingOutstanding")));
        QVERIFY(!item(QStringLiteral("accountPeople")));
        snapshot(m_view.get(), QStringLiteral("selected"));

        // The "Mark handled" buttons belong to the shown account, so Acme must be back in the
        // detail before the next click.
        click(item(QStringLiteral("accountRow:acme.com")));
        QTRY_COMPARE(text(QStringLiteral("accountDetailName")), QStringLiteral("Acme Corporation"));
        {
            // Lives for this block, so the click inside meets a read-only folder and the later
            // retry does not.
            const test::ReadOnlyFolder readOnly(m_folder->filePath(QStringLiteral("Memory")));
            click(item(QStringLiteral("markHandled:") + deck.id));
        }
        QTRY_COMPARE(text(QStringLiteral("accountDetailError")), QStringLiteral("Couldn't save that change"));
        QVERIFY(item(QStringLiteral("markHandled:") + deck.id));
        snapshot(m_view.get(), QStringLiteral("save-failed"));

        click(item(QStringLiteral("markHandled:") + deck.id));
        QTRY_VERIFY(!item(QStringLiteral("markHandled:") + deck.id));
        // A successful write also removes the sentence left by the failed one.
        QVERIFY(!item(QStringLiteral("accountDetailError")));
        // Four were open and one was handled, so three remain.
        QCOMPARE(state()->accounts()->rows().first().openText, QStringLiteral("3 open"));
        snapshot(m_view.get(), QStringLiteral("handled"));
    }

    // The board: both sample details and the real screen over empty stores.
    void previewBoard()
    {
        freshStores();
        // Owned locally, so the board is destroyed on return and its teardown warnings are still
        // seen by cleanup().
        const std::unique_ptr<QQuickView> board = makeAccountsPreviewWindow();
        QVERIFY(board);
        QCOMPARE(board->title(), QStringLiteral("Surface Preview (fixtures)"));
        board->show();
        QVERIFY(QTest::qWaitForWindowExposed(board.get()));
        QCOMPARE(board->size(), QSize(1180, 820));
        QQuickItem *busy = test::findVisibleItem(board->contentItem(), QStringLiteral("previewBusy"));
        QQuickItem *quiet = test::findVisibleItem(board->contentItem(), QStringLiteral("previewQuiet"));
        QQuickItem *screen = test::findVisibleItem(board->contentItem(), QStringLiteral("previewScreen"));
        QVERIFY(busy && quiet && screen);
        // Each search starts inside its own panel, since the panels can hold items of the same
        // name: a note in the quiet panel must not satisfy a check on another.
        QVERIFY(test::findVisibleItem(busy, QStringLiteral("accountUnassigned")));
        QVERIFY(test::findVisibleItem(quiet, QStringLiteral("accountNothingOutstanding")));
        QVERIFY(test::findVisibleItem(screen, QStringLiteral("accountsEmptyNote")));
        snapshot(board.get(), QStringLiteral("preview-board"));
    }
};

// The class is defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(AccountsViewTest)
#include "tst_accountsview.moc"
