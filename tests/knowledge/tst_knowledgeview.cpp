// The Varoz Izove tab on screen (offscreen, development backend): the
// segments, the file list and its states, the search without a match, the
// delete dialog (backdrop, Cancel, Delete), the Status heading's tooltip, the
// file picker (in the home folder), the upload's states. Each state's
// picture goes to screenshots/knowledge; a blank picture or a QML warning
// fails the test.

#include "core/APIError.h"
#include "dashboard/AppShell.h"
#include "design/Theme.h"
#include "knowledge/Feature.h"
#include "knowledge/KnowledgeFilesController.h"
#include "knowledge/KnowledgeFixture.h"
#include "shell/MonitoringHooks.h"
#include "shell/ScreenRegistry.h"
#include "support/FeatureScreens.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace ph;
using namespace std::chrono_literals;
using ph::test::QmlWarnings;

// Every test works on a new backend, shell and window, made by init() and show() and taken down by
// cleanup(). The tests find items by object name, act through mouse events or the controller, and
// then check the screen against the controller and the backend's records.
class TestKnowledgeView : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // These three depend on each other in the order of declaration: the shell uses the rig's auth
    // and the view shows the shell. Destruction runs the other way round, and cleanup() follows
    // the same order.
    std::unique_ptr<test::KnowledgeRig> m_rig;
    std::unique_ptr<dashboard::AppShell> m_shell;
    std::unique_ptr<QQuickView> m_view;

    // Finds visible items only, so null means "not on screen" and the tests use it to check that
    // something is gone. Items are looked up anew for each use, as QML may have replaced them in
    // the meantime.
    QQuickItem *item(const QString &name) const { return test::findVisibleItem(m_view->contentItem(), name); }

    // Builds the shell and the window on the rig that init() made. Answers queued on the rig
    // before this call are therefore in place for the screen's first requests.
    bool show()
    {
        m_shell = std::make_unique<dashboard::AppShell>(true, m_rig->auth.get(), shell::MonitoringHooks {});
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // Has to come before setSource(), which creates the root object and hands it these
        // properties at that moment.
        m_view->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_shell.get())}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(900, 640);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Knowledge/SalesKnowledgeRootView.qml")));
        // There is no root object when the QML fails to load; waiting for the window would then
        // tell nothing useful.
        if (!m_view->rootObject())
            return false;
        m_view->show();
        // Clicks and pictures need a window that is really exposed, which show() alone does not
        // ensure.
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    // Clicks the middle of an item once it is visible. A failing check returns from this helper
    // but not from the test that called it; the test is marked as failed and goes on.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        // The mouse event wants window coordinates, so the item's own middle is mapped to the
        // scene: for an item of 80 by 30 at (100, 50), not scaled, (40, 15) becomes (140, 65).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    void picture(const QString &name)
    {
        QTest::qWait(400); // the entrance and the dialog's fade
        const QImage image = m_view->grabWindow();
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = test::screenshotDir() + QStringLiteral("/knowledge");
        // Makes missing parent folders as well and does not mind a folder that is already there.
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + QStringLiteral(".png")));
        // The list holds everything since init(), so a warning from any step before this picture
        // fails it, not just one from drawing it.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // Asks the view for its controller at each call and gives null while Files is not shown. Don't
    // keep the pointer across a change of segment: coming back brings a controller with a fresh
    // state.
    knowledge::KnowledgeFilesController *files() const
    {
        QQuickItem *view = item(QStringLiteral("dashboardKnowledgeView"));
        return view ? view->property("controller").value<knowledge::KnowledgeFilesController *>() : nullptr;
    }

    void openFiles()
    {
        click(item(QStringLiteral("salesKnowledge.segment.files")));
        // The view and its controller appear some time after the click, so this waits before the
        // tests use them.
        QTRY_VERIFY(files() != nullptr);
        QVERIFY(!item(QStringLiteral("dashboardKnowledgeView"))->property("showsPageChrome").toBool());
    }

private slots:
    void initTestCase()
    {
        // The C locale makes numbers and dates come out the same on every machine.
        QLocale::setDefault(QLocale::c());
        // The fonts must be known before the first window is drawn, or its text would fall back to
        // others.
        QVERIFY(design::registerBundledFonts() > 0);
        // The dashboard's knowledge tab shows the root screen.
        test::KnowledgeRig rig;
        test::registerFeatureScreens(*rig.auth, &knowledge::registerFeature);
        QCOMPARE(shell::ScreenRegistry::instance().urlFor(shell::Placement::Tab, QStringLiteral("knowledge")),
                 QUrl(QStringLiteral("qrc:/Parleyhound/Knowledge/SalesKnowledgeRootView.qml")));
    }

    void init()
    {
        // Otherwise a warning from one test would fail the next test's first picture.
        QmlWarnings::seen().clear();
        m_rig = std::make_unique<test::KnowledgeRig>();
    }

    void cleanup()
    {
        // The view goes first, as its bindings read the shell, and the rig last, as the shell uses
        // its auth. Qt Test also calls this after a test that failed halfway.
        m_view.reset();
        m_shell.reset();
        m_rig.reset();
    }

    void segmentsListAndDialog()
    {
        // The flag is false for 12, 9, 6 and 3 and true for the other eight, so the list shows
        // both states. With the long name added below, the backend holds 13 files, more than one
        // page.
        for (int i = 12; i >= 1; --i)
            m_rig->knowledge().addFile(QStringLiteral("Pricing sheet %1.pdf").arg(i), i % 3 != 0);
        m_rig->knowledge().addFile(QStringLiteral("A very long file name that goes on and on about the quarterly "
                                                  "pricing review and the competitors.pdf"),
                                   false);
        QVERIFY(show());
        QVERIFY(item(QStringLiteral("salesKnowledge.segment")));
        QVERIFY(item(QStringLiteral("salesKnowledgeIntelligence")));
        // The window is 900 wide; the segment control must keep its own width and not stretch with
        // it.
        QVERIFY(item(QStringLiteral("salesKnowledge.segment"))->width() <= 280);
        picture(QStringLiteral("root-intelligence"));

        openFiles();
        // Ten rows are the first page. Later pages may already be there, hence "at least".
        QTRY_VERIFY(files()->files()->rowCount() >= 10);
        picture(QStringLiteral("list"));

        // The dialog: the backdrop cancels, Cancel cancels, Delete deletes.
        const QString first = files()->files()->items().first().knowledgeUuid;
        // The delete button has the same name in each row, so the row is found by its uuid first
        // and the button inside it.
        click(test::findItem(item(QStringLiteral("knowledgeRow:") + first), QStringLiteral("knowledgeRowDelete")));
        QTRY_VERIFY(files()->hasPendingDelete());
        picture(QStringLiteral("dialog"));
        // A point near the window's top left corner lies on the backdrop, clear of the dialog.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(!files()->hasPendingDelete());
        click(test::findItem(item(QStringLiteral("knowledgeRow:") + first), QStringLiteral("knowledgeRowDelete")));
        QTRY_VERIFY(files()->hasPendingDelete());
        click(item(QStringLiteral("kbDeleteCancel")));
        QTRY_VERIFY(!files()->hasPendingDelete());
        // Still all 13: neither way of cancelling reached the backend.
        QCOMPARE(m_rig->knowledge().files().size(), size_t(13));
        click(test::findItem(item(QStringLiteral("knowledgeRow:") + first), QStringLiteral("knowledgeRowDelete")));
        QTRY_VERIFY(files()->hasPendingDelete());
        click(item(QStringLiteral("kbDeleteConfirm")));
        // Waits, because the deletion is a request of its own; 13 less one leaves 12.
        QTRY_COMPARE(m_rig->knowledge().files().size(), size_t(12));

        // Scrolling to the end pages on.
        QQuickItem *list = item(QStringLiteral("knowledgeList"));
        QVERIFY(list);
        // The ListView's own method, called by name because the test sees it as a plain
        // QQuickItem.
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        // 12 rows are all that is left on the backend, so the last page has been loaded too.
        QTRY_COMPARE_WITH_TIMEOUT(files()->files()->rowCount(), 12, test::kWaitMs);

        // A search without a match.
        files()->setSearchQuery(QStringLiteral("zzz"));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("knowledgeDropZone")) != nullptr, test::kWaitMs);
        QCOMPARE(item(QStringLiteral("knowledgeDropZoneTitle"))->property("text").toString(),
                 QStringLiteral("No files match that search"));
        // The drop zone serves two cases: for a search without a match it must not offer to choose
        // files, as it does for an empty list.
        QVERIFY(!item(QStringLiteral("knowledgeChooseFiles")));
        picture(QStringLiteral("no-match"));

        // Back to Intelligence and to Files again: a fresh list.
        click(item(QStringLiteral("salesKnowledge.segment.intelligence")));
        QTRY_VERIFY(item(QStringLiteral("salesKnowledgeIntelligence")));
        openFiles();
        // "zzz" was the query before the change of segment; its absence shows that the old state
        // was dropped.
        QCOMPARE(files()->searchQuery(), QString());
    }

    // The Status heading explains itself on hover. The Upload button and the
    // empty list's "Choose Files" open the picker in the home folder (not
    // where the application started); a cancelled pick changes nothing, a
    // chosen file is uploaded.
    void statusHeadingAndPicker()
    {
        QVERIFY(show());
        openFiles();
        // The backend has no files in this test, so the empty list's button shows that loading is
        // over.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("knowledgeChooseFiles")) != nullptr, test::kWaitMs);
        QQuickItem *status = item(QStringLiteral("tableHeader:Status"));
        QVERIFY(status);
        QCOMPARE(status->property("tip").toString(), QStringLiteral("Content availability for chatbot responses"));
        // Checked before the mouse moves, so that the tooltip seen afterwards can only come from
        // the hover.
        QVERIFY(!status->property("tipShown").toBool());
        QTest::mouseMove(m_view.get(), status->mapToScene(status->boundingRect().center()).toPoint());
        QTRY_VERIFY(status->property("tipShown").toBool());
        QVERIFY(item(QStringLiteral("tableHeader:File name"))->property("tip").toString().isEmpty());

        // The picker is found by findChild() because it isn't an item of the visual tree.
        QObject *picker
            = item(QStringLiteral("dashboardKnowledgeView"))->findChild<QObject *>(QStringLiteral("knowledgePicker"));
        QVERIFY(picker);
        const QUrl home = QUrl::fromLocalFile(QDir::homePath());
        // If the test were started in the home folder, the folder checks around it would pass
        // whichever of the two the picker used.
        QVERIFY(QDir::homePath() != QDir::currentPath());
        QCOMPARE(picker->property("currentFolder").toUrl(), home);
        click(item(QStringLiteral("knowledgeUpload")));
        QTRY_VERIFY(picker->property("visible").toBool());
        QCOMPARE(picker->property("currentFolder").toUrl(), home);
        QVERIFY(QMetaObject::invokeMethod(picker, "reject"));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QVERIFY(!files()->isUploading());
        QCOMPARE(files()->files()->rowCount(), 0);

        const QString path = QDir::home().filePath(QStringLiteral("Objections.txt"));
        // Removes the file from the home folder even when a check below returns early. The path is
        // captured by value, so the guard does not depend on another local.
        const auto removeFile = qScopeGuard([path] { QFile::remove(path); });
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("what they say and what we answer");
        // Closing flushes the text to disk before the picker and the upload read the file.
        file.close();
        click(item(QStringLiteral("knowledgeChooseFiles")));
        QTRY_VERIFY(picker->property("visible").toBool());
        // The user double-clicks the file in the picker's own list.
        QQuickItem *entry = nullptr;
        // The picker fills its list in its own time, so the search is repeated until the entry
        // turns up. The assignment inside the condition keeps the item that was found for the
        // double click.
        QTRY_VERIFY((entry = test::findVisibleItem(m_view->contentItem(), QStringLiteral("Objections.txt"), "fileName"))
                    != nullptr);
        QTest::mouseDClick(m_view.get(), Qt::LeftButton, {},
                           entry->mapToScene(entry->boundingRect().center()).toPoint());
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(picker->property("selectedFile").toUrl(), QUrl::fromLocalFile(path));
        // Both conditions together: a row alone could show while the upload is still being wound
        // up.
        QTRY_VERIFY_WITH_TIMEOUT(files()->files()->rowCount() == 1 && !files()->isUploading(), test::kWaitMs);
        QCOMPARE(files()->files()->items().first().fileName.value(0), QStringLiteral("Objections.txt"));
        QCOMPARE(m_rig->knowledge().files().size(), size_t(1));
    }

    // A list that fails to load says so, with "Try again", in place of the
    // empty drop zone; the retry lists what the backend holds.
    void aFailedListIsNotEmpty()
    {
        // Queued before the window opens, so it meets the list's first request. It is used up by
        // that request, and the retry gets the backend's real answer.
        m_rig->server.enqueue("GET", QStringLiteral("/api/knowledge/"), devserver::Reply::json(500, "{}"));
        QVERIFY(show());
        openFiles();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("knowledgeLoadFailure")) != nullptr, test::kWaitMs);
        QVERIFY(!item(QStringLiteral("knowledgeDropZone")));
        QCOMPARE(item(QStringLiteral("knowledgeLoadFailure"))->property("message").toString(),
                 APIError::httpError(500, {}).description());
        picture(QStringLiteral("load-failed"));
        click(test::findItem(item(QStringLiteral("knowledgeLoadFailure")), QStringLiteral("loadFailureRetry")));
        // The backend holds no files, so a retry that worked ends at the empty drop zone.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("knowledgeDropZone")) != nullptr, test::kWaitMs);
        QVERIFY(!item(QStringLiteral("knowledgeLoadFailure")));
    }

    void emptyLoadingAndUpload()
    {
        // Each answer is held until the screen it leads to has been seen.
        devserver::Reply list {200, R"({"count":0,"size":10,"data":[]})", {}, {}};
        // The gate holds the answer back until it is opened. It is a shared pointer, so opening it
        // through this variable releases the queued reply as well.
        list.gate = std::make_shared<devserver::ReplyGate>();
        m_rig->server.enqueue("GET", QStringLiteral("/api/knowledge/"), list);
        QVERIFY(show());
        openFiles();
        // No wait is needed: with the answer held back, the loading state can't have passed yet.
        QVERIFY(item(QStringLiteral("knowledgeLoading")));
        picture(QStringLiteral("loading"));
        list.gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("knowledgeChooseFiles")) != nullptr, test::kWaitMs);
        QVERIFY(item(QStringLiteral("knowledgeDropZoneHint"))->property("text").toString().startsWith(u"PDF or TXT"));
        picture(QStringLiteral("empty"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Battlecard.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("how we win");
        file.close();
        devserver::Reply refused = devserver::Reply::empty(403);
        refused.gate = std::make_shared<devserver::ReplyGate>();
        // The create step gets its normal answer and the storage step is held, so "uploading"
        // lasts as long as the test needs, and then ends with a 403.
        m_rig->server.enqueue("POST", QStringLiteral("/storage/knowledge/"), refused);
        // Goes straight to the controller; the way through the picker has a test of its own.
        files()->uploadFile(QUrl::fromLocalFile(path));
        QTRY_VERIFY(files()->isUploading());
        // The buttons are mouse areas: their own "enabled" takes the clicks.
        QVERIFY(!item(QStringLiteral("knowledgeUpload"))->property("enabled").toBool());
        QVERIFY(!item(QStringLiteral("knowledgeChooseFiles"))->property("enabled").toBool());
        picture(QStringLiteral("uploading"));
        refused.gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("knowledgeUploadError")) != nullptr, test::kWaitMs);
        QCOMPARE(item(QStringLiteral("knowledgeUploadError"))->property("text").toString(),
                 QStringLiteral("Couldn't upload “Battlecard.txt”."));
        // The refused upload took its record with it.
        QVERIFY(m_rig->knowledge().files().empty());
        picture(QStringLiteral("upload-error"));

        // The same file again: the queued refusal is used up, so this upload succeeds, and its
        // success has to clear the error line.
        files()->uploadFile(QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(files()->files()->rowCount() == 1 && !files()->isLoading(), test::kWaitMs);
        QVERIFY(!item(QStringLiteral("knowledgeUploadError")));
    }
};

PH_OWN_FOLDERS_TEST_MAIN(TestKnowledgeView)
#include "tst_knowledgeview.moc"
