// The accounts rules and state over real stores in a temporary folder: the
// rows an account list shows, selection held by key across new orders and
// deletions, one rebuild per turn of the event loop, the detail's groups,
// people and conversations, "Mark handled" (also when the thread file cannot
// be written) and the preview board's samples. Every model runs under
// QAbstractItemModelTester.

#include "accounts/Fixtures.h"

#include "accounts/AccountsViewState.h"
#include "accounts/AccountText.h"
#include "core/Clock.h"
#include "harness/preview/boards/AccountsPreview.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "support/ReadOnlyFolder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::accounts;
using namespace ph::test::accounts;
using recorder::OrvoDeal;
using recorder::OrvoMeeting;

Q_DECLARE_METATYPE(QList<ph::recorder::OrvoMeeting>)
Q_DECLARE_METATYPE(QList<ph::recorder::OrvoThread>)

namespace {

const QDateTime kNow(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC);

QDateTime daysAgo(int days)
{
    return kNow.addDays(-days);
}

// Meetings and threads in folders of their own, and the screen's state over them.
struct Rig
{
    QTemporaryDir folder;
    recorder::OrvoHistoryStore history {folder.filePath(QStringLiteral("Meetings"))};
    recorder::OrvoThreadStore threads {folder.filePath(QStringLiteral("Memory"))};
    std::unique_ptr<AccountsViewState> state;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    Rig(const QList<OrvoMeeting> &meetings, const QList<recorder::OrvoThread> &stored)
    {
        for (const OrvoMeeting &m : meetings)
            history.save(m);
        threads.merge(stored);
        state = std::make_unique<AccountsViewState>(history, threads);
        const QList<QAbstractItemModel *> models {state->accounts(),
                                                  state->detail()->owedByYou(),
                                                  state->detail()->owedByThem(),
                                                  state->detail()->unassigned(),
                                                  state->detail()->people(),
                                                  state->detail()->meetings()};
        for (QAbstractItemModel *model : models)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    QStringList names() const
    {
        QStringList out;
        for (const AccountRowData &row : state->accounts()->rows())
            out << row.name;
        return out;
    }
    QStringList highlighted() const
    {
        QStringList out;
        for (const AccountRowData &row : state->accounts()->rows())
            if (row.selected)
                out << row.key;
        return out;
    }
    static QStringList texts(const AccountThreadsModel *model)
    {
        QStringList out;
        for (const ThreadRowData &row : model->rows())
            out << row.text;
        return out;
    }
};

} // namespace

class AccountsTest : public QObject
{
    Q_OBJECT

    ManualClock m_clock {kNow};
    QTemporaryDir m_storeRoot; // the process's own stores (the preview board's) live here

private slots:
    void initTestCase()
    {
        qputenv("PH_UITEST_STORE_ROOT", QFile::encodeName(m_storeRoot.path()));
        Clock::setShared(&m_clock);
    }
    void cleanupTestCase() { Clock::setShared(nullptr); }

    void rows_data()
    {
        QTest::addColumn<QList<OrvoMeeting>>("meetings");
        QTest::addColumn<QList<recorder::OrvoThread>>("threads");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("openTexts");
        QTest::addColumn<QStringList>("lastContacts");

        const QString acme = QStringLiteral("acme.com");
        QTest::newRow("no company with a domain")
            << QList<OrvoMeeting> {meeting({}, {}, daysAgo(1)),
                                   meeting(QStringLiteral("sampatel"), QStringLiteral("Sam Patel"), daysAgo(2))}
            << QList<recorder::OrvoThread> {commitment(QStringLiteral("sampatel"), QStringLiteral("Call Sam."),
                                                       Owner::You)}
            << QStringList() << QStringList() << QStringList();
        QTest::newRow("one row per domain, newest first")
            << QList<OrvoMeeting> {meeting(acme, QStringLiteral("Acme"), daysAgo(9)),
                                   meeting(QStringLiteral("globex.com"), QStringLiteral("Globex"), daysAgo(2)),
                                   meeting(acme, QStringLiteral("Acme"), daysAgo(3)),
                                   meeting(QStringLiteral("initech"), QStringLiteral("Initech"), daysAgo(1))}
            << QList<recorder::OrvoThread> {} << QStringList {QStringLiteral("Globex"), QStringLiteral("Acme")}
            << QStringList {QStringLiteral("Nothing outstanding"), QStringLiteral("Nothing outstanding")}
            << QStringList {QStringLiteral("2 days ago"), QStringLiteral("3 days ago")};
        QTest::newRow("open threads of every owner, resolved not counted")
            << QList<OrvoMeeting> {meeting(acme, QStringLiteral("Acme"), kNow.addSecs(-7200))}
            << QList<recorder::OrvoThread> {commitment(acme, QStringLiteral("Send the deck."), Owner::You),
                                            commitment(acme, QStringLiteral("Book a review."), Owner::You),
                                            commitment(acme, QStringLiteral("Sign the form."), Owner::Them),
                                            commitment(acme, QStringLiteral("Pick a date."), Owner::Unknown),
                                            commitment(acme, QStringLiteral("Old item."), Owner::You, State::Resolved),
                                            commitment(QStringLiteral("globex.com"), QStringLiteral("Elsewhere."),
                                                       Owner::You)}
            << QStringList {QStringLiteral("Acme")} << QStringList {QStringLiteral("4 open")}
            << QStringList {QStringLiteral("2 hr. ago")};
        QTest::newRow("all resolved") << QList<OrvoMeeting> {meeting(acme, QStringLiteral("Acme"), daysAgo(40))}
                                      << QList<recorder::OrvoThread> {commitment(acme, QStringLiteral("Done."),
                                                                                 Owner::Them, State::Resolved)}
                                      << QStringList {QStringLiteral("Acme")}
                                      << QStringList {QStringLiteral("Nothing outstanding")}
                                      << QStringList {QStringLiteral("1 mo. ago")};
        QTest::newRow("one open is \"1 open\"")
            << QList<OrvoMeeting> {meeting(acme, QStringLiteral("Acme"), daysAgo(14))}
            << QList<recorder::OrvoThread> {commitment(acme, QStringLiteral("Send the deck."), Owner::Unknown)}
            << QStringList {QStringLiteral("Acme")} << QStringList {QStringLiteral("1 open")}
            << QStringList {QStringLiteral("2 wk. ago")};
    }
    void rows()
    {
        QFETCH(QList<OrvoMeeting>, meetings);
        QFETCH(QList<recorder::OrvoThread>, threads);
        QFETCH(QStringList, names);
        QFETCH(QStringList, openTexts);
        QFETCH(QStringList, lastContacts);
        Rig rig(meetings, threads);
        QCOMPARE(rig.names(), names);
        QCOMPARE(rig.state->isEmpty(), names.isEmpty());
        QStringList open;
        QStringList last;
        for (const AccountRowData &row : rig.state->accounts()->rows()) {
            open << row.openText;
            last << row.lastContactText;
        }
        QCOMPARE(open, openTexts);
        QCOMPARE(last, lastContacts);
        // Nothing clicked: the detail shows the newest account and no row is highlighted.
        QCOMPARE(rig.highlighted(), QStringList());
        QCOMPARE(rig.state->detail()->hasAccount(), !names.isEmpty());
        QCOMPARE(rig.state->detail()->name(), names.isEmpty() ? QString() : names.first());
    }

    // The clicked account stays highlighted and shown by its key: across a
    // new order, while it is gone (the first account is shown), and when it
    // comes back.
    void selectionByKey()
    {
        const OrvoMeeting globex = meeting(QStringLiteral("globex.com"), QStringLiteral("Globex"), daysAgo(5));
        Rig rig({meeting(QStringLiteral("acme.com"), QStringLiteral("Acme"), daysAgo(1)), globex}, {});
        QCOMPARE(rig.names(), QStringList({QStringLiteral("Acme"), QStringLiteral("Globex")}));
        rig.state->select(QStringLiteral("globex.com"));
        QCOMPARE(rig.highlighted(), QStringList {QStringLiteral("globex.com")});
        QCOMPARE(rig.state->detail()->name(), QStringLiteral("Globex"));

        QVERIFY(rig.history.save(meeting(QStringLiteral("initech.com"), QStringLiteral("Initech"), kNow)));
        QTRY_COMPARE(rig.names().size(), 3);
        QCOMPARE(rig.names().first(), QStringLiteral("Initech"));
        QCOMPARE(rig.highlighted(), QStringList {QStringLiteral("globex.com")});
        QCOMPARE(rig.state->detail()->name(), QStringLiteral("Globex"));

        QVERIFY(rig.history.remove(globex.id).ok());
        QTRY_COMPARE(rig.names().size(), 2);
        QCOMPARE(rig.highlighted(), QStringList());
        QCOMPARE(rig.state->detail()->name(), QStringLiteral("Initech"));
        QCOMPARE(rig.state->selectedKey(), QStringLiteral("globex.com"));

        QVERIFY(rig.history.save(globex));
        QTRY_COMPARE(rig.names().size(), 3);
        QCOMPARE(rig.highlighted(), QStringList {QStringLiteral("globex.com")});
        QCOMPARE(rig.state->detail()->name(), QStringLiteral("Globex"));
    }

    // Many changes of the stores in one handler rebuild the list once, on
    // the next turn of the event loop.
    void oneRebuildPerTurn()
    {
        Rig rig({meeting(QStringLiteral("acme.com"), QStringLiteral("Acme"), daysAgo(1))}, {});
        QSignalSpy rebuilt(rig.state.get(), &AccountsViewState::rebuilt);
        for (int i = 0; i < 5; ++i)
            rig.threads.merge({commitment(QStringLiteral("acme.com"), QStringLiteral("Item %1.").arg(i), Owner::You)});
        QVERIFY(rig.history.save(meeting(QStringLiteral("globex.com"), QStringLiteral("Globex"), daysAgo(2))));
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(rig.state->accounts()->rowCount(), 1);
        QTRY_COMPARE(rebuilt.count(), 1);
        QTest::qWait(20);
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(rig.names(), QStringList({QStringLiteral("Acme"), QStringLiteral("Globex")}));
        QCOMPARE(rig.state->accounts()->rows().first().openText, QStringLiteral("5 open"));
    }

    void detail_data()
    {
        QTest::addColumn<QList<OrvoMeeting>>("meetings");
        QTest::addColumn<QList<recorder::OrvoThread>>("threads");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("groups"); // non-empty groups: mine, theirs, unassigned
        QTest::addColumn<QStringList>("people"); // name|role|calls
        QTest::addColumn<QStringList>("conversations"); // date|title

        const QString acme = QStringLiteral("acme.com");
        const auto acmeMeeting = [&](int days, const QString &title, const QList<recorder::OrvoSummary::Person> &p) {
            return meeting(acme, QStringLiteral("Acme"), daysAgo(days), title, p);
        };
        QTest::newRow("unassigned alone, one conversation")
            << QList<OrvoMeeting> {acmeMeeting(5, QStringLiteral("Kickoff"), {})}
            << QList<recorder::OrvoThread> {commitment(acme, QStringLiteral("Pick a date."), Owner::Unknown),
                                            commitment(acme, QStringLiteral("Old."), Owner::You, State::Resolved)}
            << QStringLiteral("1 conversation since March 2025") << QStringList {QStringLiteral("unassigned")}
            << QStringList() << QStringList {QStringLiteral("15 Mar|Kickoff")};
        QTest::newRow("every group, the oldest month, people")
            << QList<OrvoMeeting> {acmeMeeting(5, QStringLiteral("Pricing"),
                                               {person(QStringLiteral("Priya Raman"), QStringLiteral("CFO")),
                                                person(QStringLiteral("Tom"), QStringLiteral(""))}),
                                   acmeMeeting(45, QStringLiteral("Discovery"),
                                               {person(QStringLiteral("Priya Raman"), QStringLiteral("CFO"))})}
            << QList<recorder::OrvoThread> {commitment(acme, QStringLiteral("Send the deck."), Owner::You),
                                            commitment(acme, QStringLiteral("Sign the form."), Owner::Them),
                                            commitment(acme, QStringLiteral("Pick a date."), Owner::Unknown)}
            << QStringLiteral("2 conversations since February 2025")
            << QStringList {QStringLiteral("mine"), QStringLiteral("theirs"), QStringLiteral("unassigned")}
            << QStringList {QStringLiteral("Priya Raman|CFO|2 calls"), QStringLiteral("Tom||1 call")}
            << QStringList {QStringLiteral("15 Mar|Pricing"), QStringLiteral("3 Feb|Discovery")};
        QTest::newRow("nothing outstanding")
            << QList<OrvoMeeting> {acmeMeeting(5, QStringLiteral("Kickoff"), {})} << QList<recorder::OrvoThread> {}
            << QStringLiteral("1 conversation since March 2025") << QStringList() << QStringList()
            << QStringList {QStringLiteral("15 Mar|Kickoff")};
    }
    void detail()
    {
        QFETCH(QList<OrvoMeeting>, meetings);
        QFETCH(QList<recorder::OrvoThread>, threads);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, people);
        QFETCH(QStringList, conversations);
        Rig rig(meetings, threads);
        const AccountDetail *detail = rig.state->detail();
        QCOMPARE(detail->subtitle(), subtitle);
        QStringList shown;
        if (detail->owedByYou()->rowCount() > 0)
            shown << QStringLiteral("mine");
        if (detail->owedByThem()->rowCount() > 0)
            shown << QStringLiteral("theirs");
        if (detail->unassigned()->rowCount() > 0)
            shown << QStringLiteral("unassigned");
        QCOMPARE(shown, groups);
        QCOMPARE(detail->hasOpen(), !groups.isEmpty());
        QStringList peopleRows;
        for (const PersonRowData &row : detail->people()->rows())
            peopleRows << row.name + u'|' + row.role + u'|' + row.callsText;
        QCOMPARE(peopleRows, people);
        QStringList meetingRows;
        for (const MeetingRowData &row : detail->meetings()->rows())
            meetingRows << row.dateText + u'|' + row.title;
        QCOMPARE(meetingRows, conversations);
    }

    // "Mark handled" resolves the thread: the row's count drops and the
    // thread leaves the detail on the next turn; the last one leaves
    // "Nothing outstanding".
    void markHandled()
    {
        const QString acme = QStringLiteral("acme.com");
        const recorder::OrvoThread deck = commitment(acme, QStringLiteral("Send the deck."), Owner::You);
        const recorder::OrvoThread form = commitment(acme, QStringLiteral("Sign the form."), Owner::Them);
        Rig rig({meeting(acme, QStringLiteral("Acme"), daysAgo(1))}, {deck, form});
        AccountDetail *detail = rig.state->detail();
        QCOMPARE(rig.state->accounts()->rows().first().openText, QStringLiteral("2 open"));

        detail->markHandled(deck.id);
        QCOMPARE(detail->errorText(), QString());
        QTRY_COMPARE(rig.state->accounts()->rows().first().openText, QStringLiteral("1 open"));
        QCOMPARE(Rig::texts(detail->owedByYou()), QStringList());
        QCOMPARE(rig.threads.threads().value(deck.id).state, State::Resolved);
        QCOMPARE(rig.threads.threads().value(deck.id).updatedAt, kNow);

        detail->markHandled(form.id);
        QTRY_VERIFY(!detail->hasOpen());
        QCOMPARE(rig.state->accounts()->rows().first().openText, QStringLiteral("Nothing outstanding"));
        // A new store reads what was written.
        QCOMPARE(
            recorder::OrvoThreadStore(rig.folder.filePath(QStringLiteral("Memory"))).threads().value(form.id).state,
            State::Resolved);
    }

    // A write that fails leaves the commitment open, here and after a
    // restart, and the pane says so; the next success clears the sentence.
    void markHandledWhenTheFileCannotBeWritten()
    {
        const QString acme = QStringLiteral("acme.com");
        const recorder::OrvoThread deck = commitment(acme, QStringLiteral("Send the deck."), Owner::You);
        Rig rig({meeting(acme, QStringLiteral("Acme"), daysAgo(1))}, {deck});
        AccountDetail *detail = rig.state->detail();
        const QString memory = rig.folder.filePath(QStringLiteral("Memory"));
        {
            const test::ReadOnlyFolder readOnly(memory);
            detail->markHandled(deck.id);
        }
        QCOMPARE(detail->errorText(), QStringLiteral("Couldn't save that change"));
        QTest::qWait(20);
        QCOMPARE(Rig::texts(detail->owedByYou()), QStringList {deck.text});
        QCOMPARE(rig.state->accounts()->rows().first().openText, QStringLiteral("1 open"));
        QCOMPARE(rig.threads.threads().value(deck.id).state, State::Open);
        QCOMPARE(recorder::OrvoThreadStore(memory).threads().value(deck.id).state, State::Open);

        detail->markHandled(deck.id);
        QCOMPARE(detail->errorText(), QString());
        QTRY_COMPARE(Rig::texts(detail->owedByYou()), QStringList());
    }

    void relativeText_data()
    {
        QTest::addColumn<qint64>("seconds"); // from now
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << QStringLiteral("in 0 sec.");
        QTest::newRow("seconds") << qint64(-45) << QStringLiteral("45 sec. ago");
        QTest::newRow("minutes") << qint64(-150) << QStringLiteral("2 min. ago");
        QTest::newRow("hours") << qint64(-3 * 3600) << QStringLiteral("3 hr. ago");
        QTest::newRow("one day") << qint64(-86400) << QStringLiteral("1 day ago");
        QTest::newRow("weeks") << qint64(-15 * 86400) << QStringLiteral("2 wk. ago");
        QTest::newRow("years") << qint64(-800 * 86400) << QStringLiteral("2 yr. ago");
        QTest::newRow("ahead") << qint64(5 * 60) << QStringLiteral("in 5 min.");
    }
    void relativeText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(AccountText::relativeText(kNow.addSecs(seconds), kNow), text);
    }

    // The board's samples: all three groups and one resolved (not listed),
    // three meetings; the quiet one with one meeting and nothing open; their
    // dates fixed to the reference instant.
    void previewSamples()
    {
        const std::optional<OrvoDeal> &busy = AccountsPreview::busyAccount();
        const std::optional<OrvoDeal> &quiet = AccountsPreview::quietAccount();
        QVERIFY(busy && quiet);
        QCOMPARE(busy->owedByYou.size(), 2);
        QCOMPARE(busy->owedByThem.size(), 1);
        QCOMPARE(busy->unassigned.size(), 1);
        QCOMPARE(busy->resolved.size(), 1);
        QCOMPARE(busy->meetings.size(), 3);
        QCOMPARE(quiet->meetings.size(), 1);
        QCOMPARE(AccountText::openCount(*quiet), 0);
        const QDateTime reference = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        QCOMPARE(AccountsPreview::referenceInstant(), reference);
        QCOMPARE(busy->meetings.first().startedAt, reference.addDays(-1));
        QCOMPARE(busy->meetings.last().startedAt, reference.addDays(-24));
        QCOMPARE(quiet->meetings.first().startedAt, reference.addDays(-3));

        AccountsPreviewBoardModel board;
        QVERIFY(board.busyAccount() && board.quietAccount());
        QCOMPARE(board.busyAccount()->unassigned()->rowCount(), 1);
        QVERIFY(!board.quietAccount()->hasOpen());
    }
};

QTEST_GUILESS_MAIN(AccountsTest)
#include "tst_accounts.moc"
