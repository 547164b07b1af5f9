/*
 * Drives CallsViewState without a window and checks the rows, selection, texts and signals it
 * offers a view. Fixture joins it to a dashboard fed by a fake backend, an in-memory store of
 * meetings, in-memory defaults and a clock that the tests move by hand. Delays and midnight
 * therefore pass through clock.advance(), while backend pages arrive through the real event loop
 * and are awaited with loadFinished. Rows are addressed by id, "backend-" and a number or "local-"
 * and an upper-case uuid. The MeetingsRouter and the clipboard are shared by the whole process, so
 * the router is cleared before each test.
 */
#include "calls/BackendCallDetail.h"
#include "calls/CallsViewState.h"
#include "calls/MeetingsRouter.h"
#include "calls/MemoryMeetingSource.h"
#include "dashboard/DashboardState.h"
#include "Fixtures.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace ph;
using namespace ph::calls;
using ph::test::call;
using ph::test::meeting;
using ph::test::utc;

namespace {

// Written in lower case, while row ids carry the uuid in upper case; hence the toUpper() wherever
// a test builds such an id. The first four characters return in the title "Meeting 8f1c".
const QString kUuidA = QStringLiteral("8f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b");
const QString kUuidB = QStringLiteral("11111111-2222-4333-8444-555555555555");

// The dashboard's calls from a list held here: pages of 20, the search
// narrowing by title; every request is recorded.
struct FakeBackend
{
    // Read anew at each request, so a test can change the list between two loads, as
    // searchKeepsTheField does when it empties it.
    QList<records::CallListItem> calls;
    QList<dashboard::CallPageRequest> requests;

    dashboard::CallPageFetcher fetcher()
    {
        // The fetcher keeps a pointer to this object, so the backend has to outlive the dashboard
        // that calls it; Fixture declares it first for that reason.
        return [this](const dashboard::CallPageRequest &request, std::function<void(dashboard::CallPageResult)> done) {
            requests.append(request);
            records::PaginatedCallResponse page;
            QList<records::CallListItem> matching;
            for (const records::CallListItem &c : calls) {
                // Without a search each call matches, and an empty text has the same effect, since
                // any string contains it. The comparison is case-sensitive, and a call without a
                // title counts as an empty one.
                if (!request.search || c.callTitle.value_or(QString()).contains(*request.search))
                    matching.append(c);
            }
            // Pages count from 1. With a limit of 20 and 30 calls, page 2 starts at index 20 and
            // gives the last 10; a page past the end gives an empty list.
            page.calls = matching.mid((request.page - 1) * request.limit, request.limit);
            // The answer comes from the event loop, not from within the request, as a network
            // reply would. Page and callback are captured by value because the locals are gone by
            // then.
            QTimer::singleShot(0, [done, page] { done(page); });
        };
    }
};

struct Fixture
{
    ManualClock clock {utc("2026-03-18T12:00:00Z")};
    FakeBackend backend;
    dashboard::DashboardState dashboard;
    MemoryMeetingSource meetings;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    // Declared after all that it is given pointers to, so it is destroyed before the clock, the
    // dashboard, the meetings and the defaults.
    std::unique_ptr<CallsViewState> state;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    Fixture(int callCount = 0)
    {
        // Call i starts i hours before 11:00, so call 1 is at 10:00 and a higher number is an
        // older call. Odd numbers belong to Ruvu and even ones to Acme, which gives four calls two
        // of each.
        for (int i = 1; i <= callCount; ++i)
            backend.calls.append(call(
                i,
                QDateTime(QDate(2026, 3, 18), QTime(11, 0), QTimeZone::utc()).addSecs(-3600 * i).toString(Qt::ISODate),
                i % 2 ? QStringLiteral("Ruvu") : QStringLiteral("Acme"), QStringLiteral("call %1").arg(i)));
        dashboard.calls()->configure(backend.fetcher());
        state = makeState();
    }

    // Separate from the constructor, so a test can make a second state over the same dashboard and
    // meetings, as when the list is shown again.
    std::unique_ptr<CallsViewState> makeState()
    {
        auto s = std::make_unique<CallsViewState>();
        s->setClock(clock);
        // A fixed time zone and locale keep sections and date texts such as "18/03/2026" the same
        // on each machine.
        s->setCalendar({QTimeZone::utc(), QLocale(QStringLiteral("en_GB"))});
        s->setUserDefaults(&defaults);
        s->setMeetingSource(&meetings);
        // The dashboard comes last, when the clock, calendar, defaults and stored meetings that
        // its rows are combined with are already in place.
        s->setDashboard(&dashboard);
        for (QAbstractItemModel *model :
             std::initializer_list<QAbstractItemModel *> {s->rows(), s->accounts(), s->people()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        return s;
    }

    bool loadFirstPage()
    {
        // The spy exists before the load starts, so the signal cannot be missed. The result is
        // true when a load ends, whatever it brought.
        QSignalSpy finished(dashboard.calls(), &dashboard::CallListModel::loadFinished);
        dashboard.calls()->load(true);
        return finished.wait(5000);
    }

    QStringList rowIds() const
    {
        QStringList ids;
        for (const ListRow &row : state->rows()->rows())
            ids << row.id;
        return ids;
    }
};

MemoryMeetingSource::Entry entry(const QString &uuid, const QDateTime &at, QString transcript = {},
                                 QString summary = {})
{
    MemoryMeetingSource::Entry e {meeting(uuid, at, QStringLiteral("Ruvu")), std::move(transcript), std::move(summary)};
    // Asks the entry's own summary, because the parameter has been moved from in the line above
    // and no longer holds the text.
    e.meeting.hasSummary = !e.summary.isEmpty();
    return e;
}

} // namespace

class CallsViewStateTest : public QObject
{
    Q_OBJECT

private slots:
    // The router is one object for the whole process, and a new state acts on a request that is
    // still open. One left by an earlier test would select a row here.
    void init() { MeetingsRouter::instance().clear(); }

    // The list narrows at every keystroke; the backend hears the whole text
    // once, half a second after the last key.
    void searchIsDebounced()
    {
        Fixture f(5);
        QVERIFY(f.loadFirstPage());
        QCOMPARE(f.state->rows()->rowCount(), 5);
        QSignalSpy sent(f.state.get(), &CallsViewState::searchSent);
        // The keys come at 0, 300 and 600 ms. If a key did not restart the delay, "c" would be
        // sent at 500 ms; as it does, the one send is due at 1100 ms.
        f.state->setQuery(QStringLiteral("c"));
        f.clock.advance(std::chrono::milliseconds(300));
        f.state->setQuery(QStringLiteral("ca"));
        f.clock.advance(std::chrono::milliseconds(300));
        f.state->setQuery(QStringLiteral("call 3"));
        QCOMPARE(f.state->rows()->rowCount(), 1);
        // Stops at 1099 ms, one short of the delay; the next step of 1 ms reaches it exactly, so
        // both sides of the limit are checked.
        f.clock.advance(std::chrono::milliseconds(499));
        QCOMPARE(sent.count(), 0);
        f.clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toString(), QStringLiteral("call 3"));
        QCOMPARE(f.dashboard.calls()->searchQuery(), QStringLiteral("call 3"));

        // Clearing is a change like any other.
        f.state->clearQuery();
        f.clock.advance(CallsViewState::kSearchDelay);
        QCOMPARE(sent.count(), 2);
        QCOMPARE(sent.last().first().toString(), QString());
    }

    // With no stored meeting, a search that finds nothing keeps the field (so
    // it can be cleared); a list shown again shows the search that still
    // narrows the backend calls.
    void searchKeepsTheField()
    {
        Fixture f(3);
        QVERIFY(f.loadFirstPage());
        QVERIFY(!f.state->hasNoCalls());
        f.state->setQuery(QStringLiteral("zzz"));
        QSignalSpy finished(f.dashboard.calls(), &dashboard::CallListModel::loadFinished);
        f.clock.advance(CallsViewState::kSearchDelay);
        QVERIFY(finished.wait(5000));
        QCOMPARE(f.dashboard.calls()->count(), 0);
        // The backend now lists nothing, but that is the result of a search; calling it emptiness
        // would take away the field needed to clear it.
        QVERIFY(!f.state->hasNoCalls());
        QCOMPARE(f.state->noMatchMessage(), QStringLiteral("No calls match “zzz”."));

        // The old state is gone before the new one is made, while the dashboard lives on with its
        // search. The new state has to take the text from there, or the list would be short with
        // no visible cause.
        f.state.reset();
        f.state = f.makeState();
        QCOMPARE(f.state->query(), QStringLiteral("zzz"));
        QVERIFY(!f.state->hasNoCalls());

        // Only without any search does the empty state show.
        f.state->clearQuery();
        f.clock.advance(CallsViewState::kSearchDelay);
        QVERIFY(finished.wait(5000));
        // Emptied once the full list is back, so the next load finds no calls and no search to
        // explain it.
        f.backend.calls.clear();
        QVERIFY(f.loadFirstPage());
        QVERIFY(f.state->hasNoCalls());
    }

    // A further page and a new meeting come in as inserted rows; the
    // selection stays.
    void pagesAreInserted()
    {
        // Thirty calls make one full page of 20 and a second of 10.
        Fixture f(30);
        QVERIFY(f.loadFirstPage());
        QCOMPARE(f.state->rows()->rowCount(), 20);
        f.state->select(QStringLiteral("backend-4"));
        // Created after the first page is in, so its rows are not among the counted ones.
        QSignalSpy inserted(f.state->rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(f.state->rows(), &QAbstractItemModel::modelReset);
        QSignalSpy finished(f.dashboard.calls(), &dashboard::CallListModel::loadFinished);
        QVERIFY(f.state->hasMoreCalls());
        f.state->loadMore();
        QVERIFY(finished.wait(5000));
        QCOMPARE(f.state->rows()->rowCount(), 30);
        QCOMPARE(inserted.count(), 1);
        // Argument 1 of rowsInserted is the first new row. The second page comes as one block at
        // 20, right behind rows 0 to 19.
        QCOMPARE(inserted.first().at(1).toInt(), 20);
        // At 11:30 it is newer than call 1 at 10:00, so it goes in at row 0 and moves the others
        // down.
        f.meetings.add(entry(kUuidA, utc("2026-03-18T11:30:00Z")));
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(inserted.last().at(1).toInt(), 0);
        // A reset would make a view rebuild its items and lose its place, so growing the list must
        // not cause one.
        QCOMPARE(reset.count(), 0);
        // The selection holds an id, not a position: this row went from index 3 to 4 and is still
        // the chosen one.
        QCOMPARE(f.state->selectedRowId(), QStringLiteral("backend-4"));
        QCOMPARE(f.state->rows()->rows().first().symbol, QStringLiteral("waveform"));
    }

    void selection()
    {
        Fixture f(2);
        QVERIFY(f.loadFirstPage());
        f.meetings.add(entry(kUuidA, utc("2026-03-18T11:30:00Z")));
        const QString local = QStringLiteral("local-") + kUuidA.toUpper();
        // Nothing chosen: the newest row of the unfiltered list, even hidden.
        QCOMPARE(f.state->selectedRowId(), local);
        QCOMPARE(f.state->detailKind(), QStringLiteral("local"));
        // The search hides the stored meeting's row, yet the selection is to stay on it.
        f.state->setQuery(QStringLiteral("call 2"));
        QCOMPARE(f.state->selectedRowId(), local);
        f.state->select(QStringLiteral("backend-2"));
        // Choosing a backend row is passed on to the dashboard, which holds that selection and is
        // asked for it here.
        QCOMPARE(f.dashboard.selectedCallId(), 2);
        QCOMPARE(f.state->detailKind(), QStringLiteral("backend"));
        QVERIFY(f.state->backendDetail());
        QCOMPARE(f.state->backendDetail()->callId(), 2);
        QCOMPARE(f.state->backendDetail()->headerTitleText(), QStringLiteral("call 2")); // from the seed
        // Choosing a stored meeting works the other way round: the dashboard's id is cleared and
        // the backend detail goes with it.
        f.state->select(local);
        QVERIFY(!f.dashboard.selectedCallId());
        QVERIFY(!f.state->backendDetail());
        // The dashboard's selection wins over a local one.
        f.dashboard.setSelectedCallId(1);
        QCOMPARE(f.state->selectedRowId(), QStringLiteral("backend-1"));
        // The local choice was covered, not forgotten, so it returns when the dashboard lets go.
        f.dashboard.setSelectedCallId(std::nullopt);
        QCOMPARE(f.state->selectedRowId(), local);
        f.state->clearQuery();
        // The rows are now the stored meeting, call 1 and call 2. One step goes from row 0 to 1, a
        // step of 5 stops at the last row, 2, and one back returns to 1.
        f.state->moveSelection(1);
        QCOMPARE(f.state->selectedRowId(), QStringLiteral("backend-1"));
        f.state->moveSelection(5);
        QCOMPARE(f.state->selectedRowId(), QStringLiteral("backend-2"));
        f.state->moveSelection(-1);
        QCOMPARE(f.state->selectedRowId(), QStringLiteral("backend-1"));

        // A request to show a stored meeting selects it; an unknown one does nothing.
        MeetingsRouter::instance().open(QUuid::fromString(kUuidB));
        QCOMPARE(f.state->selectedRowId(), QStringLiteral("backend-1"));
        MeetingsRouter::instance().open(QUuid::fromString(kUuidA));
        QCOMPARE(f.state->selectedRowId(), local);
        // A request is used once: a list made later (a new sign-in) does not
        // reopen it, while one made before any list saw it is acted on.
        f.state->select(QStringLiteral("backend-2"));
        f.dashboard.setSelectedCallId(std::nullopt);
        auto later = f.makeState();
        QVERIFY(!later->localSelection());
        later.reset();
        // With no state left, the next request stays open until a list is made; the old state
        // would otherwise have taken it first.
        f.state.reset();
        MeetingsRouter::instance().open(QUuid::fromString(kUuidA));
        auto afterOpen = f.makeState();
        QCOMPARE(afterOpen->selectedRowId(), local);
        auto another = f.makeState();
        QVERIFY(!another->localSelection());
    }

    void requestEquality()
    {
        const QUuid token = QUuid::createUuid();
        const QUuid meeting = QUuid::fromString(kUuidA);
        QCOMPARE((MeetingRequest {token, meeting}), (MeetingRequest {token, meeting}));
        QCOMPARE((MeetingRequest {token, std::nullopt}), (MeetingRequest {token, std::nullopt}));
        QVERIFY(!(MeetingRequest {token, meeting} == MeetingRequest {QUuid::createUuid(), meeting}));
        // The meeting alone does not decide equality, nor does the token: a request with no
        // meeting differs from one that has it, even with the same token.
        QVERIFY(!(MeetingRequest {token, meeting} == MeetingRequest {token, std::nullopt}));
        // Two opens of one meeting are two requests.
        MeetingsRouter::instance().open(meeting);
        // Copied out of the router, because the second open() replaces the request held there.
        const MeetingRequest first = *MeetingsRouter::instance().request();
        MeetingsRouter::instance().open(meeting);
        // The new token is what makes a repeated request for the same meeting noticeable.
        QVERIFY(!(first == *MeetingsRouter::instance().request()));
    }

    void filterAndMenus()
    {
        Fixture f(4);
        QVERIFY(f.loadFirstPage());
        // The names are sorted: call 1, the newest, belongs to Ruvu, yet Acme comes first.
        QCOMPARE(f.state->accounts()->texts(), (QStringList {QStringLiteral("Acme"), QStringLiteral("Ruvu")}));
        QVERIFY(!f.state->filterActive());
        QSignalSpy optionsChanged(f.state->accounts(), &OptionListModel::optionsChanged);
        f.state->chooseAccount(QStringLiteral("Ruvu"));
        QVERIFY(f.state->filterActive());
        QCOMPARE(f.state->rows()->rowCount(), 2);
        // Index 1 is Ruvu, the second of the sorted names.
        QCOMPARE(f.state->accounts()->data(f.state->accounts()->index(1), OptionListModel::CheckedRole).toBool(), true);
        // The menu's copy of the options follows, announced once per change.
        QCOMPARE(optionsChanged.count(), 1);
        const QVariantList options = f.state->accounts()->options();
        QCOMPARE(options.size(), 2);
        QCOMPARE(options.at(1).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Ruvu"));
        QVERIFY(options.at(1).toMap().value(QStringLiteral("checked")).toBool());
        QVERIFY(!options.at(0).toMap().value(QStringLiteral("checked")).toBool());
        QCOMPARE(f.state->accounts()->rowCount(), 2); // menus come from every row
        // Added to the account choice, and since nothing is stored no row is left.
        f.state->chooseSource(int(MeetingFilter::Source::Local));
        QCOMPARE(f.state->rows()->rowCount(), 0);
        // No search is active, so the message speaks of the range and quotes no text.
        QCOMPARE(f.state->noMatchMessage(), QStringLiteral("No calls in that range."));
        // Takes back both choices at once, the account and the source.
        f.state->clearFilter();
        QCOMPARE(f.state->rows()->rowCount(), 4);
        // All four calls lie between 07:00 and 10:00 on 18 March, the clock's today, so yesterday
        // has none.
        f.state->choosePreset(int(MeetingFilter::Preset::Yesterday));
        QCOMPARE(f.state->rows()->rowCount(), 0);
        QCOMPARE(f.state->dateLabel(), QStringLiteral("Yesterday"));
        f.state->chooseDay(QDate(2026, 3, 18));
        // A day takes the place of the preset, and -1 tells the menu that none is chosen.
        QCOMPARE(f.state->preset(), -1);
        QCOMPARE(f.state->rows()->rowCount(), 4);
        QCOMPARE(f.state->dateLabel(), QStringLiteral("Wed, 18 Mar"));
    }

    // The date picker's field: today until a day is chosen, the date only in
    // the locale's short form; its arrow keys step a day and pick it.
    void datePickerField()
    {
        Fixture f;
        QCOMPARE(f.state->pickerDate(), QDate(2026, 3, 18));
        QCOMPARE(f.state->pickerDateText(), QStringLiteral("18/03/2026"));
        QVERIFY(!f.state->filterActive()); // showing today chooses nothing
        f.state->choosePreset(int(MeetingFilter::Preset::LastWeek));
        // LastWeek names no single day, so the step starts from the picker's date, today the 18th,
        // and gives the 17th. Day and preset exclude each other, hence AnyTime afterwards.
        f.state->stepDay(-1);
        QCOMPARE(f.state->filter().day, std::optional(QDate(2026, 3, 17)));
        QCOMPARE(f.state->filter().preset, MeetingFilter::Preset::AnyTime);
        QCOMPARE(f.state->pickerDateText(), QStringLiteral("17/03/2026"));
        // The month counts from 0, so March is 2, while year and day are the usual numbers.
        QCOMPARE((QList<int> {f.state->pickerYear(), f.state->pickerMonth(), f.state->pickerDay()}),
                 (QList<int> {2026, 2, 17}));
        // Fifteen days after 17 March is 1 April, as March has 31 days: the step crosses the end
        // of the month.
        f.state->stepDay(15);
        QCOMPARE(f.state->pickerDate(), QDate(2026, 4, 1));
        QCOMPARE(f.state->dateLabel(), QStringLiteral("Wed, 1 Apr"));
    }

    // Sections are worked out again at midnight.
    void sectionsTurnAtMidnight()
    {
        Fixture f(1);
        QVERIFY(f.loadFirstPage());
        QCOMPARE(f.state->rows()->rows().first().section, QStringLiteral("Today"));
        QSignalSpy changed(f.state->rows(), &QAbstractItemModel::dataChanged);
        // From 12:00 this lands exactly on midnight of 19 March. The call of 10:00 on the 18th is
        // now yesterday's, although nothing was loaded or changed.
        f.clock.advance(std::chrono::hours(12));
        QCOMPARE(f.state->rows()->rows().first().section, QStringLiteral("Yesterday"));
        // The row is updated in place with one signal for the new heading.
        QCOMPARE(changed.count(), 1);
    }

    // A delete removes the meeting through the store and clears its
    // selection; a failed one keeps the row and says so.
    void deleteStoredMeeting()
    {
        Fixture f;
        // The list is empty only once the backend said it has no call.
        QVERIFY(f.state->isLoadingCalls());
        QVERIFY(!f.state->hasNoCalls());
        QVERIFY(f.loadFirstPage());
        // Both sides have to be empty, the backend after its answer and the store; the meetings
        // added next end this state.
        QVERIFY(f.state->hasNoCalls());
        f.meetings.add(entry(kUuidA, utc("2026-03-18T10:00:00Z")));
        f.meetings.add(entry(kUuidB, utc("2026-03-17T10:00:00Z")));
        const QString a = QStringLiteral("local-") + kUuidA.toUpper();
        const QString b = QStringLiteral("local-") + kUuidB.toUpper();
        f.state->select(a);

        f.state->askToDelete(a);
        QVERIFY(f.state->deletePending());
        QCOMPARE(f.state->deleteMessage(),
                 QStringLiteral("“Meeting 8f1c” and its transcript will be permanently deleted from this computer."));
        f.state->cancelDelete();
        QVERIFY(!f.state->deletePending());
        QCOMPARE(f.state->rows()->rowCount(), 2);

        // Holds for one removal, so the later deletes in this test succeed.
        f.meetings.failNextRemoval(QStringLiteral("Permission denied"));
        f.state->askToDelete(a);
        f.state->confirmDelete();
        QCOMPARE(f.state->rows()->rowCount(), 2);
        // Selection and row outlast the failure, so the user can try again from the same place.
        QCOMPARE(f.state->selectedRowId(), a);
        QCOMPARE(f.state->deleteError(), QStringLiteral("“Meeting 8f1c” could not be deleted: Permission denied"));
        f.state->dismissDeleteError();

        f.state->askToDelete(b);
        f.state->confirmDelete();
        QCOMPARE(f.state->selectedRowId(), a); // another meeting stays selected
        f.state->askToDelete(a);
        f.state->confirmDelete();
        QVERIFY(f.state->rows()->rowCount() == 0);
        // The deleted meeting was the selected one, so its id must not remain as a choice that
        // points to no row.
        QVERIFY(!f.state->localSelection());
        QVERIFY(f.state->hasNoCalls());
    }

    void copiesOfStoredMeetings()
    {
        Fixture f;
        f.meetings.add(entry(kUuidA, utc("2026-03-18T10:00:00Z"), QStringLiteral("[0:00] You: hi"),
                             QStringLiteral("Summary - Intro")));
        // Has neither transcript nor summary, for the two cases at the end.
        f.meetings.add(entry(kUuidB, utc("2026-03-17T10:00:00Z")));
        const QString a = QStringLiteral("local-") + kUuidA.toUpper();
        const QString footer
            = QStringLiteral("\n\nRecorded with Parleyhound - meetings that never leave your computer");
        f.state->copyTranscript(a);
        // The footer is added although the setting has not been touched, so it is on by default.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[0:00] You: hi") + footer);
        // Changed on the defaults while the state exists, and the next copy already follows it:
        // the setting is read at the time of copying.
        f.defaults.set(QStringLiteral("orvoExportFooter"), false);
        f.state->copySummary(a);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Summary - Intro"));
        // No summary: nothing to copy; no transcript: an empty text.
        f.state->copySummary(QStringLiteral("local-") + kUuidB.toUpper());
        // Still the text of the copy before, which shows that the clipboard was left alone and not
        // emptied.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Summary - Intro"));
        f.defaults.set(QStringLiteral("orvoExportFooter"), true);
        f.state->copyTranscript(QStringLiteral("local-") + kUuidB.toUpper());
        // Empty even with the footer switched on: it is added to a text, not put in place of one.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }
};

// Provides the GUI application that the clipboard needs, though no window is opened here.
QTEST_MAIN(CallsViewStateTest)
#include "tst_callsviewstate.moc"
