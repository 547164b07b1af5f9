// The Files segment of the Varoz Izove tab in the application's main window,
// driven by mouse and keyboard against the development backend: the tab and
// its segments, an upload joining the list, the search typed into its field,
// the wheel paging on, and the delete dialog closed by its backdrop, by
// Cancel, and confirmed by Delete.

#include "dashboard/AppFixture.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "devserver/KnowledgeRoutes.h"
#include "knowledge/KnowledgeFileListModel.h"
#include "knowledge/KnowledgeFilesController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace ph;
using namespace ph::app;
using ph::dashboard::DashboardTab;
using ph::test::QmlWarnings;

class TestKnowledgeClickThrough : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<test::AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;

    QQuickWindow *window() const { return m_app->mainWindow(); }
    QQuickItem *item(const QString &name) const { return test::findVisibleItem(window()->contentItem(), name); }
    knowledge::KnowledgeFilesController *files() const
    {
        QQuickItem *view = item(QStringLiteral("dashboardKnowledgeView"));
        return view ? view->property("controller").value<knowledge::KnowledgeFilesController *>() : nullptr;
    }
    int rows() const { return files() ? files()->files()->rowCount() : -1; }
    QStringList names() const
    {
        QStringList list;
        if (files()) {
            for (const records::KnowledgeItem &file : files()->files()->items())
                list << file.fileName.value(0);
        }
        return list;
    }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible());
        QTest::mouseClick(window(), Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }
    void clickDelete(const QString &uuid)
    {
        QVERIFY(!files()->hasPendingDelete());
        QQuickItem *row = item(QStringLiteral("knowledgeRow:") + uuid);
        QVERIFY2(row, qPrintable(uuid));
        click(test::findItem(row, QStringLiteral("knowledgeRowDelete")));
        QTRY_VERIFY(files()->hasPendingDelete());
        // Shown from its first frame of fading in.
        QTRY_VERIFY(item(QStringLiteral("kbDeleteCancel")));
    }
    void wheelDown(QQuickItem *over)
    {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        const QPointF at = over->mapToScene(over->boundingRect().center());
        QWheelEvent event(at, window()->mapToGlobal(at), QPoint(), QPoint(0, -120 * 3), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(quint64(clock.elapsed()) + 1);
        QCoreApplication::sendEvent(window(), &event);
    }

private slots:
    void init()
    {
        QmlWarnings::seen().clear();
        m_fixture = std::make_unique<test::AppFixture>();
    }

    void cleanup()
    {
        m_app.reset();
        m_fixture.reset();
    }

    void filesSegment()
    {
        // Thirty files in pages of ten: more than the window shows, so the
        // last page comes with the wheel.
        devserver::KnowledgeRoutes &backend = m_fixture->backend.knowledge();
        for (int i = 30; i >= 1; --i)
            backend.addFile(QStringLiteral("Pricing sheet %1.pdf").arg(i));
        QVERIFY(m_fixture->signInCompleted());
        m_app = std::make_unique<Application>(Application::Options {}, &m_fixture->auth);
        QVERIFY(m_app->launch() && m_app->start());
        QTRY_VERIFY_WITH_TIMEOUT(m_app->router()->route() == Route::Main && m_app->router()->shell(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));

        // The sidebar's tab, then the Files segment.
        m_app->router()->shell()->select(DashboardTab::Knowledge);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("salesKnowledge.segment.files")), 10000);
        click(item(QStringLiteral("salesKnowledge.segment.files")));
        QTRY_VERIFY(files());
        QTRY_VERIFY_WITH_TIMEOUT(rows() >= 10 && !files()->isLoading(), 10000);
        QCOMPARE(names().first(), QStringLiteral("Pricing sheet 1.pdf"));

        // An upload joins the top of the list.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Battlecard.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("how we win against the incumbents");
        file.close();
        files()->uploadFile(QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(!files()->isUploading() && !names().isEmpty()
                                     && names().first() == QStringLiteral("Battlecard.txt"),
                                 10000);
        QVERIFY(!item(QStringLiteral("knowledgeUploadError")));

        // The search, typed: "sheet 3" names 3 and 30.
        click(item(QStringLiteral("knowledgeSearch")));
        for (const char c : QByteArrayLiteral("sheet 3"))
            QTest::keyClick(window(), c);
        QTRY_COMPARE_WITH_TIMEOUT(names(), (QStringList {"Pricing sheet 3.pdf", "Pricing sheet 30.pdf"}), 10000);
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(window(), Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(rows() >= 10 && !files()->isLoading() && files()->searchQuery().isEmpty(), 10000);
        QCOMPARE(names().first(), QStringLiteral("Battlecard.txt"));

        // The wheel to the end of the list asks for the pages left.
        QVERIFY(files()->hasMore());
        QVERIFY(rows() < 31);
        QQuickItem *list = item(QStringLiteral("knowledgeList"));
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                wheelDown(list);
                return rows() == 31;
            }(),
            10000);
        QVERIFY(!files()->hasMore());

        // The dialog, on the last row: the backdrop and Cancel keep the file,
        // Delete removes it.
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        const QString uuid = files()->files()->items().last().knowledgeUuid;
        clickDelete(uuid);
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(12, 12));
        QTRY_VERIFY(!files()->hasPendingDelete());
        clickDelete(uuid);
        click(item(QStringLiteral("kbDeleteCancel")));
        QTRY_VERIFY(!files()->hasPendingDelete());
        QCOMPARE(backend.files().size(), size_t(31));
        clickDelete(uuid);
        click(item(QStringLiteral("kbDeleteConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(backend.files().size(), size_t(30), 10000);
        QTRY_VERIFY(!names().contains(QStringLiteral("Pricing sheet 30.pdf")));
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }
};

PH_OWN_FOLDERS_TEST_MAIN_IN(TestKnowledgeClickThrough, QLocale(QLocale::English, QLocale::UnitedStates))
#include "tst_knowledgeclickthrough.moc"
