// The Calls tab in the real main window on the test services' X server,
// signed in against the development backend's generated calls, with meetings
// stored on this computer: searching from the keyboard, Tab order, the filter
// menus, paging by the wheel, a call's detail with a failing transcript page
// and a jump to a moment on a later page, every copy read back from the
// clipboard, and deleting a stored meeting (Cancel, a folder that cannot be
// written, Delete).

#include "dashboard/AppFixture.h"
#include "support/MainWindowLaunch.h"
#include "support/ReadOnlyFolder.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "calls/BackendCallDetail.h"
#include "calls/CallsViewState.h"
#include "design/Theme.h"
#include "devserver/CallsRoutes.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoTranscriptFormatter.h"
#include "recorder/StoreFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QUrlQuery>
#include <QWheelEvent>

#include <ctime>

using namespace ph;
using namespace ph::app;
using ph::calls::BackendCallDetail;
using ph::calls::CallsViewState;
using ph::devserver::CallsRoutes;
using ph::test::AppFixture;
using ph::test::QmlWarnings;
namespace Formatter = ph::recorder::OrvoTranscriptFormatter;

namespace {

const QUuid kBudget = QUuid::fromString(QStringLiteral("8f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b"));
const QUuid kKickoff = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
constexpr int kBackendCalls = 60;

QString localRowId(const QUuid &id)
{
    return QStringLiteral("local-") + id.toString(QUuid::WithoutBraces).toUpper();
}

// A stored meeting titled by its on-device summary.
recorder::OrvoMeeting recordedMeeting(const QUuid &id, const QDateTime &start, const QString &title,
                                      const QString &said)
{
    recorder::OrvoSummary summary {
        title,
        {title + QStringLiteral(": next steps agreed")},
        {recorder::OrvoSummary::ActionItem::make(QStringLiteral("Send the deck"), QStringLiteral("Sam"), std::nullopt)},
        std::nullopt,
        QStringLiteral("on-device AI"),
        std::nullopt,
        std::nullopt,
        std::nullopt};
    return recorder::OrvoMeeting::make(
        id, start, start.addSecs(723), 723, QStringLiteral("Zoom"),
        {recorder::TranscriptLine::make(recorder::TranscriptLine::Speaker::Me, said, start.addSecs(4)),
         recorder::TranscriptLine::make(recorder::TranscriptLine::Speaker::Them, QStringLiteral("Sounds good."),
                                        start.addSecs(9), std::nullopt, std::nullopt, QStringLiteral("S1"))},
        summary);
}

// The list's sections and date filters turn on the local day, and the
// fixture's meetings are dated back from now: the run holds the hour when
// they change most, just after midnight, whatever the hour it starts at (a
// zone of its own whose time is 00:29 at the start). Today then holds only
// the newest meeting and yesterday none.
void startJustAfterMidnight()
{
    const int minutes = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay() / 60000;
    const int west = ((minutes - 29) % 1440 + 1440) % 1440; // the zone's minutes behind UTC
    qputenv("TZ", QStringLiteral("PHT+%1:%2").arg(west / 60).arg(west % 60, 2, 10, QLatin1Char('0')).toLatin1());
    tzset();
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestCallsWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<CallsRoutes> m_calls;
    std::unique_ptr<Application> m_app;
    QQuickWindow *m_window = nullptr;
    QString m_meetingsDir;

    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    QQuickItem *waitFor(const QString &name, int timeout = 10000) const
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = item(name)) != nullptr; }, timeout);
        return found;
    }

    CallsViewState *state() const
    {
        QQuickItem *view = item(QStringLiteral("callsView"));
        return view ? view->property("viewState").value<CallsViewState *>() : nullptr;
    }

    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(target);
        // Positioners place what just became visible on the next polish.
        QVERIFY(QQuickTest::qWaitForPolish(m_window));
        QTest::mouseClick(m_window, button, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }

    // Opens a chip's menu and chooses an entry; returns once the menu closed.
    void choose(const QString &chip, const QString &entry)
    {
        QTRY_VERIFY(!item(entry)); // an earlier menu has closed
        click(item(chip));
        click(waitFor(entry, 5000));
        QTRY_VERIFY(!item(entry));
    }

    // A stored meeting's row menu, opened by a right click.
    void chooseFromRowMenu(const QString &rowId, const QString &entry)
    {
        QTRY_VERIFY(!item(entry));
        click(row(rowId), Qt::RightButton);
        click(waitFor(entry, 5000));
        QTRY_VERIFY(!item(entry));
    }

    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    // Turns the wheel over an item, `notches` notches down (negative: up).
    void wheel(QQuickItem *over, int notches)
    {
        const QPointF at = over->mapToScene(over->boundingRect().center());
        QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The list reads the pace of the wheel from the events' times.
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        event.setTimestamp(quint64(clock.elapsed()) + 1);
        QCoreApplication::sendEvent(m_window, &event);
    }

    // The named item that holds the keyboard focus (or its nearest named ancestor).
    QString focusOwner() const
    {
        for (QQuickItem *at = m_window->activeFocusItem(); at; at = at->parentItem()) {
            if (!at->objectName().isEmpty() && !at->objectName().startsWith(u"callRow:"))
                return at->objectName();
        }
        return {};
    }

    int searchesFor(const QString &text) const
    {
        int n = 0;
        for (const devserver::Request &request : m_fixture->server.requestsTo(QStringLiteral("/api/calls/"))) {
            const QString search = QUrlQuery(request.query).queryItemValue(QStringLiteral("search"));
            n += !search.isEmpty() && (text.isEmpty() || search == text) ? 1 : 0;
        }
        return n;
    }

    QStringList rowIds() const
    {
        QStringList ids;
        for (const calls::ListRow &row : state()->rows()->rows())
            ids << row.id;
        return ids;
    }

    // Brings a row into view and returns it.
    QQuickItem *row(const QString &rowId)
    {
        const int index = state()->rows()->indexOf(rowId);
        if (index < 0)
            return nullptr;
        QMetaObject::invokeMethod(item(QStringLiteral("callsList")), "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, 3)); // ListView.Contain
        return waitFor(QStringLiteral("callRow:") + rowId, 5000);
    }

    void snapshot(const QString &name)
    {
        QTest::qWait(300);
        const QImage image = m_window->grabWindow();
        QVERIFY2(ph::test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        QVERIFY(
            image.save(ph::test::screenshotDir() + QStringLiteral("/calls-window-") + name + QStringLiteral(".png")));
    }

    // The transcript's line ids as loaded: each once, in order.
    static bool linesInOrder(const BackendCallDetail &detail)
    {
        qint64 last = 0;
        for (const records::CallTranscriptMessage &line : detail.data().transcripts) {
            if (line.id <= last)
                return false;
            last = line.id;
        }
        return true;
    }

    int transcriptRequests(qint64 callId, int page) const
    {
        int n = 0;
        for (const devserver::Request &request :
             m_fixture->server.requestsTo(QStringLiteral("/api/calls/%1/transcripts/").arg(callId)))
            n += QUrlQuery(request.query).queryItemValue(QStringLiteral("page")).toInt() == page ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(design::registerBundledFonts() > 0);
        startJustAfterMidnight();
        QCOMPARE(QTime::currentTime().hour(), 0);

        // Two meetings recorded on this computer, one with its audio.
        m_meetingsDir = recorder::storeDirectory(QStringLiteral("Meetings"));
        {
            recorder::OrvoHistoryStore store(m_meetingsDir);
            recorder::OrvoMeeting budget = recordedMeeting(kBudget, QDateTime::currentDateTimeUtc().addSecs(-600),
                                                           QStringLiteral("Budget review"),
                                                           QStringLiteral("Let us look at the kubernetes bill."));
            budget.audioFileName = QStringLiteral("Budget review.m4a");
            QVERIFY(store.save(budget));
            QVERIFY(store.save(recordedMeeting(kKickoff, QDateTime::currentDateTimeUtc().addDays(-3),
                                               QStringLiteral("Pilot kickoff"), QStringLiteral("Welcome aboard."))));
            QFile audio(QDir(m_meetingsDir).filePath(QStringLiteral("Budget review.m4a")));
            QVERIFY(audio.open(QIODevice::WriteOnly));
            audio.write("audio");
        }

        m_fixture = std::make_unique<AppFixture>();
        QVERIFY(m_fixture->signInCompleted());
        m_calls = std::make_unique<CallsRoutes>(m_fixture->server, kBackendCalls);
        for (const qint64 id : {8, 13})
            m_calls->setTranscriptLength(id, 400);

        m_app = test::launchMainWindow(m_fixture->auth);
        QVERIFY(m_app);
        m_window = m_app->mainWindow();
        click(waitFor(QStringLiteral("tab:0")));
        QVERIFY(waitFor(QStringLiteral("callsList")));
        QVERIFY(state());
        // The first page of the team's calls with the two stored meetings.
        QTRY_VERIFY_WITH_TIMEOUT(state()->rows()->rowCount() >= 22, 10000);
        QCOMPARE(state()->rows()->rows().first().id, localRowId(kBudget));
        snapshot(QStringLiteral("list"));
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_calls.reset();
        m_fixture.reset();
    }

    void init() { QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    // The list narrows at every key; the backend hears the whole text once
    // (how long it waits after the last key is the state's own test, on a
    // clock of its own). Escape and the clear button empty the field.
    void searchFromTheKeyboard()
    {
        const int rowsBefore = state()->rows()->rowCount();
        QQuickItem *field = item(QStringLiteral("callsSearchField"));
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        m_fixture->server.clearRequests();
        type(QStringLiteral("kuber"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("kuber"));
        QCOMPARE(rowIds(), QStringList({localRowId(kBudget)}));
        QTRY_COMPARE_WITH_TIMEOUT(searchesFor(QString()), 1, 5000);
        QCOMPARE(searchesFor(QStringLiteral("kuber")), 1);
        QTest::qWait(800);
        QCOMPARE(searchesFor(QString()), 1);
        QCOMPARE(rowIds(), QStringList({localRowId(kBudget)}));
        snapshot(QStringLiteral("search"));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QCOMPARE(state()->query(), QString());
        QCOMPARE(field->property("text").toString(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(state()->rows()->rowCount(), rowsBefore, 10000);

        type(QStringLiteral("zqx"));
        QVERIFY(waitFor(QStringLiteral("callsNoMatch")));
        click(item(QStringLiteral("callsSearchClear")));
        QCOMPARE(state()->query(), QString());
        QCOMPARE(field->property("text").toString(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(state()->rows()->rowCount(), rowsBefore, 10000);
    }

    // Tab walks the list screen's controls in reading order, Shift+Tab back.
    void tabOrder()
    {
        click(item(QStringLiteral("callsSearchField")));
        QTRY_COMPARE(focusOwner(), QStringLiteral("callsSearchField"));
        const QStringList expected {QStringLiteral("callsNewCall"),  QStringLiteral("callsSettings"),
                                    QStringLiteral("filterDate"),    QStringLiteral("filterSource"),
                                    QStringLiteral("filterAccount"), QStringLiteral("filterPerson"),
                                    QStringLiteral("callsList")};
        QStringList seen;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            seen << focusOwner();
        }
        QCOMPARE(seen, expected);
        QTest::keyClick(m_window, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusOwner(), QStringLiteral("filterPerson"));
        // Down from the search field moves into the list.
        click(item(QStringLiteral("callsSearchField")));
        QTest::keyClick(m_window, Qt::Key_Down);
        QCOMPARE(focusOwner(), QStringLiteral("callsList"));
    }

    // The wheel pages the list to its end: every call once.
    void scrollPages()
    {
        QQuickItem *list = item(QStringLiteral("callsList"));
        for (int turn = 0; turn < 200 && state()->rows()->rowCount() < kBackendCalls + 2; ++turn) {
            wheel(list, 10);
            QTest::qWait(60);
        }
        QCOMPARE(state()->rows()->rowCount(), kBackendCalls + 2);
        const QStringList ids = rowIds();
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        snapshot(QStringLiteral("paged"));
    }

    // Each menu of the filter bar sets its part of the filter; "Clear" resets.
    void filterMenus()
    {
        // Every loaded row, stored and team (narrower lists page on).
        const auto all = [this] {
            return int(state()->allRows().size());
        };
        choose(QStringLiteral("filterSource"), QStringLiteral("source:2"));
        QCOMPARE(state()->source(), 2);
        QTRY_VERIFY(!rowIds().contains(localRowId(kBudget)));
        choose(QStringLiteral("filterSource"), QStringLiteral("source:1"));
        QCOMPARE(rowIds(), QStringList({localRowId(kBudget), localRowId(kKickoff)}));
        click(item(QStringLiteral("filterClear")));
        QCOMPARE(state()->source(), 0);
        QCOMPARE(state()->rows()->rowCount(), all());

        choose(QStringLiteral("filterAccount"), QStringLiteral("account:Globex"));
        QCOMPARE(state()->account(), QStringLiteral("Globex"));
        QVERIFY(state()->rows()->rowCount() < all());
        for (const calls::ListRow &row : state()->rows()->rows())
            QVERIFY2(row.title.contains(QStringLiteral("Globex")), qPrintable(row.title));
        snapshot(QStringLiteral("account-filter"));
        choose(QStringLiteral("filterAccount"), QStringLiteral("account:any"));
        QCOMPARE(state()->account(), QString());

        choose(QStringLiteral("filterPerson"), QStringLiteral("person:Ana Silva"));
        QCOMPARE(state()->participant(), QStringLiteral("Ana Silva"));
        QVERIFY(state()->rows()->rowCount() < all());
        choose(QStringLiteral("filterPerson"), QStringLiteral("person:any"));
        QCOMPARE(state()->participant(), QString());
        QCOMPARE(state()->rows()->rowCount(), all());

        // The date popover: a preset closes it; the day field steps a day
        // and leaves it open; Escape closes it.
        choose(QStringLiteral("filterDate"), QStringLiteral("preset:1"));
        QTRY_VERIFY(!item(QStringLiteral("preset:0")));
        QCOMPARE(state()->dateLabel(), QStringLiteral("Today"));
        QCOMPARE(rowIds().first(), localRowId(kBudget));
        QVERIFY(!rowIds().contains(localRowId(kKickoff)));
        click(item(QStringLiteral("filterDate")));
        QQuickItem *dayField = waitFor(QStringLiteral("dayField"));
        QVERIFY(dayField);
        QCOMPARE(dayField->property("accessibleName").toString(),
                 QStringLiteral("On a day ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        click(dayField);
        QVERIFY(waitFor(QStringLiteral("dayGrid")));
        snapshot(QStringLiteral("date-picker"));
        dayField->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Down);
        QCOMPARE(state()->pickerDate(), QDate::currentDate().addDays(-1));
        QCOMPARE(state()->preset(), -1);
        QVERIFY(item(QStringLiteral("preset:0")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("preset:0")));
        click(item(QStringLiteral("filterClear")));
        QVERIFY(!state()->filterActive());
        QTRY_COMPARE(state()->rows()->rowCount(), all());
    }

    // A call opens beside the list and pages on under the wheel; a failing
    // page is asked for again; every line arrives once, in order.
    void callDetailPages()
    {
        m_calls->failTranscriptPage(13, 2, 1);
        click(row(QStringLiteral("backend-13")));
        QTRY_COMPARE(state()->selectedRowId(), QStringLiteral("backend-13"));
        BackendCallDetail *detail = state()->backendDetail();
        QVERIFY(detail && detail->callId() == 13);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
        QQuickItem *lines = item(QStringLiteral("callDetailList"));
        QVERIFY(lines);
        for (int turn = 0; turn < 300 && detail->transcriptPage() < 4; ++turn) {
            wheel(lines, 6);
            QTest::qWait(60);
        }
        QVERIFY(detail->transcriptPage() >= 4);
        QCOMPARE(transcriptRequests(13, 2), 2); // failed once, asked again
        QVERIFY(linesInOrder(*detail));
        // No page left out: the ids run without a gap from the first line.
        const auto &loaded = detail->data().transcripts;
        QCOMPARE(loaded.first().id, CallsRoutes::lineId(13, 0));
        QCOMPARE(loaded.last().id - loaded.first().id + 1, qint64(loaded.size()));
    }

    // An insight jumps to its moment on page 3 while the wheel pages on: one
    // pager, each line once, the moment highlighted in view.
    void jumpToAnInsight()
    {
        click(row(QStringLiteral("backend-8")));
        BackendCallDetail *detail = nullptr;
        QTRY_VERIFY((detail = state()->backendDetail()) && detail->callId() == 8);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 10000);
        const qint64 moment = CallsRoutes::lineId(8, 149);
        QQuickItem *lines = item(QStringLiteral("callDetailList"));
        QQuickItem *insight = waitFor(QStringLiteral("insight:%1").arg(moment));
        QVERIFY(insight);
        // Scrolled into view as a user would before clicking.
        const qreal at = insight->mapToItem(lines->property("contentItem").value<QQuickItem *>(), QPointF()).y();
        lines->setProperty("contentY", std::max(lines->property("originY").toReal(), at - 40));
        click(insight);
        for (int turn = 0; turn < 5; ++turn) {
            wheel(lines, 6);
            QTest::qWait(30);
        }
        QTRY_COMPARE_WITH_TIMEOUT(detail->highlightedGuidanceId(), std::optional(moment), 10000);
        QQuickItem *card = waitFor(QStringLiteral("detailRow:guidance-%1").arg(moment));
        QVERIFY(card);
        const QRectF shown = card->mapRectToItem(lines, card->boundingRect());
        QVERIFY(shown.bottom() > 0 && shown.top() < lines->height());
        QVERIFY(linesInOrder(*detail));
        snapshot(QStringLiteral("detail-highlight"));
    }

    // Every copy of the menu lands on the clipboard as its text.
    void copyEachItem()
    {
        BackendCallDetail *detail = state()->backendDetail();
        QVERIFY(detail);
        int copies = 0;
        for (const QVariant &entry : detail->copyItems()) {
            const QVariantMap copy = entry.toMap();
            if (!copy.value(QStringLiteral("enabled")).toBool())
                continue;
            const QString action = copy.value(QStringLiteral("action")).toString();
            QGuiApplication::clipboard()->clear();
            click(item(QStringLiteral("copyMenuButton")));
            click(waitFor(QStringLiteral("copy:") + action));
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), detail->copyText(action));
            QVERIFY2(!detail->copyText(action).isEmpty(), qPrintable(action));
            QVERIFY(!detail->copied().isEmpty());
            ++copies;
        }
        QVERIFY(copies >= 5);
        snapshot(QStringLiteral("copied"));
    }

    // A stored meeting's menu copies it and deletes it: Cancel keeps it, a
    // folder that cannot be written keeps it and says so, Delete removes the
    // meeting and the audio it names.
    void storedMeeting()
    {
        const QString rowId = localRowId(kBudget);
        chooseFromRowMenu(rowId, QStringLiteral("menuCopyTranscript"));
        const auto stored = recorder::OrvoHistoryStore::shared().meeting(kBudget);
        QVERIFY(stored);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     Formatter::appendFooter(Formatter::transcriptText(*stored, {}), Formatter::Footer::Local));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("kubernetes bill")));
        chooseFromRowMenu(rowId, QStringLiteral("menuCopySummary"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), Formatter::summaryExport(*stored, Formatter::Footer::Local));

        // Cancel.
        chooseFromRowMenu(rowId, QStringLiteral("menuDelete"));
        click(waitFor(QStringLiteral("deleteDialogReject")));
        QTRY_VERIFY(!state()->deletePending());
        QVERIFY(state()->rows()->indexOf(rowId) >= 0);

        // The folder cannot be written: the meeting stays and the error shows.
        const QString audio = QDir(m_meetingsDir).filePath(QStringLiteral("Budget review.m4a"));
        click(row(rowId));
        QTRY_COMPARE(state()->selectedRowId(), rowId);
        item(QStringLiteral("callsList"))->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_F10, Qt::ShiftModifier);
        click(waitFor(QStringLiteral("menuDelete")));
        {
            const test::ReadOnlyFolder readOnly(m_meetingsDir);
            click(waitFor(QStringLiteral("deleteDialogAccept")));
            QVERIFY(waitFor(QStringLiteral("deleteErrorDialogMessage")));
        }
        QVERIFY(state()->deleteError().contains(QStringLiteral("could not be deleted")));
        QVERIFY(state()->rows()->indexOf(rowId) >= 0);
        QVERIFY(QFile::exists(audio));
        snapshot(QStringLiteral("delete-failed"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("deleteErrorDialogMessage")));

        // Delete from the keyboard.
        item(QStringLiteral("callsList"))->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Delete);
        click(waitFor(QStringLiteral("deleteDialogAccept")));
        QTRY_VERIFY(state()->rows()->indexOf(rowId) < 0);
        QVERIFY(state()->deleteError().isEmpty());
        QVERIFY(!QFile::exists(audio));
        QVERIFY(!recorder::OrvoHistoryStore(m_meetingsDir).meeting(kBudget));
        QVERIFY(state()->rows()->indexOf(localRowId(kKickoff)) >= 0);
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestCallsWindow)

#include "tst_callswindow.moc"
