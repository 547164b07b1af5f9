// The rules behind the recorder widget's forms: the newest transcript lines
// keep their own ids however long the transcript grows, and the brief card's
// heading, thread lists and people as the thread store has them.

#include "core/Clock.h"
#include "design/TextRowsModel.h"
#include "FakeRecording.h"
#include "recorder/OrvoStores.h"
#include "recorderui/OrvoBriefCard.h"
#include "recorderui/OrvoRecentLines.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderUi.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::recorderui;
using recorder::OrvoThread;

namespace {

// The texts of a view model's list property, as the view reads them.
QStringList textRows(const QObject &owner, const char *property)
{
    QStringList texts;
    auto *model = owner.property(property).value<ph::design::TextRowsModel *>();
    for (int row = 0; model && row < model->rowCount(); ++row)
        texts << model->index(row).data(ph::design::TextRowsModel::TextRole).toString();
    return texts;
}

QStringList ids(const QAbstractItemModel &model, int role)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.index(row, 0).data(role).toString());
    return list;
}

QStringList sourceIds(const test::FakeRecording &recording, int last)
{
    QStringList list;
    for (qsizetype i = std::max<qsizetype>(0, recording.lines.size() - last); i < recording.lines.size(); ++i)
        list.append(recording.lines.at(i).id.toString(QUuid::WithoutBraces));
    return list;
}

OrvoThread makeThread(const QString &id, OrvoThread::Owner owner = OrvoThread::Owner::You)
{
    OrvoThread made;
    made.id = id;
    made.companyKey = QStringLiteral("acme.com");
    made.text = QStringLiteral("Send the pricing sheet (%1)").arg(id);
    made.owner = owner;
    made.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    return made;
}

// A brief for Acme, its threads held by a store of its own.
struct BriefRig
{
    QTemporaryDir dir;
    ManualClock clock;
    recorder::OrvoThreadStore store {dir.path()};
    OrvoBriefCard card;
    recorder::OrvoBrief brief;

    BriefRig()
    {
        RecorderUi::Services services;
        services.threads = &store;
        services.clock = &clock;
        RecorderUi::instance().install(services);
        brief.company = {QStringLiteral("acme.com"), QStringLiteral("Acme")};
        brief.meetingOrdinal = 12;
        brief.lastMeetingDate = clock.now().addDays(-3);
    }
    ~BriefRig() { RecorderUi::instance().install({}); }

    void show() { card.setBrief(brief); }
};

} // namespace

class TestOrvoWidgetModels : public QObject
{
    Q_OBJECT

private slots:
    // However many lines there are, the window holds the newest four with
    // the lines' own ids, the user's marked as such.
    void recentLinesWindow_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("shown");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("four") << 4 << 4;
        QTest::newRow("five") << 5 << 4;
        QTest::newRow("two thousand") << 2000 << 4;
    }

    void recentLinesWindow()
    {
        QFETCH(int, lines);
        QFETCH(int, shown);
        test::FakeRecording recording;
        recording.addLines(lines);
        OrvoRecentLines recent;
        QAbstractItemModelTester tester(&recent, QAbstractItemModelTester::FailureReportingMode::QtTest);
        recent.setSource(recording.linesModel());
        QCOMPARE(recent.rowCount(), shown);
        QCOMPARE(ids(recent, OrvoRecentLines::LineIdRole), sourceIds(recording, 4));
        for (int row = 0; row < recent.rowCount(); ++row) {
            const QModelIndex index = recent.index(row);
            const bool me = recording.lines.at(lines - shown + row).speaker == test::FakeRecording::Speaker::Me;
            QCOMPARE(index.data(OrvoRecentLines::MeRole).toBool(), me);
            QCOMPARE(index.data(OrvoRecentLines::SpeakerRole).toString(), me ? u"You" : u"Them");
        }
    }

    // A new line is one row out at the top and one in at the bottom: the
    // rows in between are neither reset nor rebuilt, so they do not replay
    // their entrance (the fault: every row got a new id on every update).
    void recentLinesKeepTheirRows()
    {
        test::FakeRecording recording;
        recording.addLines(6);
        OrvoRecentLines recent;
        QAbstractItemModelTester tester(&recent, QAbstractItemModelTester::FailureReportingMode::QtTest);
        recent.setSource(recording.linesModel());
        const QStringList before = ids(recent, OrvoRecentLines::LineIdRole);

        QSignalSpy resets(&recent, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&recent, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&recent, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&recent, &QAbstractItemModel::dataChanged);
        recording.addLine(test::FakeRecording::Speaker::Them, QStringLiteral("A seventh line"));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 3);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(ids(recent, OrvoRecentLines::LineIdRole).mid(0, 3), before.mid(1));
        QCOMPARE(recent.index(3).data(OrvoRecentLines::TextRole).toString(), u"A seventh line");

        // A publication of the same lines changes nothing.
        recording.model.setLines(recording.lines);
        QCOMPARE(removed.size() + inserted.size() + changed.size() + resets.size(), 2);

        // A new transcript starts over.
        recording.lines.clear();
        recording.addLines(2, QStringLiteral("Next"));
        QCOMPARE(ids(recent, OrvoRecentLines::LineIdRole), sourceIds(recording, 4));
    }

    void briefHeading_data()
    {
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<int>("daysAgo"); // -1: no last meeting
        QTest::addColumn<QString>("heading");
        QTest::newRow("12th, 3 days ago") << 12 << 3 << "12th meeting with Acme · 3 days ago";
        QTest::newRow("22nd, yesterday") << 22 << 1 << "22nd meeting with Acme · 1 day ago";
        QTest::newRow("no last meeting") << 2 << -1 << "2nd meeting with Acme";
    }

    void briefHeading()
    {
        QFETCH(int, ordinal);
        QFETCH(int, daysAgo);
        QFETCH(QString, heading);
        BriefRig rig;
        rig.brief.meetingOrdinal = ordinal;
        rig.brief.lastMeetingDate
            = daysAgo < 0 ? std::nullopt : std::optional<QDateTime>(rig.clock.now().addDays(-daysAgo));
        rig.show();
        QCOMPARE(rig.card.heading(), heading);
    }

    // The brief comes from the armed widget, and goes with it.
    void briefFollowsTheController()
    {
        BriefRig rig;
        OrvoWidgetController controller;
        rig.card.setController(&controller);
        QVERIFY(!rig.card.hasBrief());
        controller.setMode(recorder::OrvoWidgetMode::armed(QStringLiteral("Zoom"), rig.brief));
        QVERIFY(rig.card.hasBrief());
        QCOMPARE(rig.card.heading(), u"12th meeting with Acme · 3 days ago");
        controller.setMode(recorder::OrvoWidgetMode::of(recorder::OrvoWidgetMode::Kind::Recording));
        QVERIFY(!rig.card.hasBrief());
    }

    // Five open threads show three; resolving one moves it to the handled
    // list (counted for the collapsed "Handled (1)"), reopening brings it
    // back; a thread the store does not hold keeps the brief's state.
    void briefThreadsFollowTheStore()
    {
        BriefRig rig;
        QList<OrvoThread> threads;
        for (int i = 1; i <= 5; ++i)
            threads.append(makeThread(QStringLiteral("t%1").arg(i)));
        rig.store.merge(threads);
        OrvoThread unknown = makeThread(QStringLiteral("brief-only"), OrvoThread::Owner::Unknown);
        rig.brief.openThreads = threads;
        rig.brief.openThreads.prepend(unknown);
        rig.show();
        QAbstractItemModelTester openTester(rig.card.openThreads(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester handledTester(rig.card.handledThreads(),
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);

        const int id = OrvoBriefThreads::ThreadIdRole;
        QCOMPARE(rig.card.openCount(), 6);
        QCOMPARE(ids(*rig.card.openThreads(), id), (QStringList {"brief-only", "t1", "t2"}));
        QCOMPARE(rig.card.openThreads()->index(0).data(OrvoBriefThreads::OwnerRole).toString(), u"Open");
        QCOMPARE(rig.card.openThreads()->index(1).data(OrvoBriefThreads::OwnerRole).toString(), u"You");
        QCOMPARE(rig.card.handledCount(), 0);

        QSignalSpy removed(rig.card.openThreads(), &QAbstractItemModel::rowsRemoved);
        rig.card.resolve(QStringLiteral("t1"));
        QCOMPARE(rig.store.threads().value(QStringLiteral("t1")).state, OrvoThread::State::Resolved);
        QCOMPARE(rig.card.openCount(), 5);
        QCOMPARE(ids(*rig.card.openThreads(), id), (QStringList {"brief-only", "t2", "t3"}));
        QCOMPARE(removed.size(), 1); // one row leaves, the others stay
        QCOMPARE(rig.card.handledCount(), 1);
        QCOMPARE(ids(*rig.card.handledThreads(), id), QStringList {"t1"});
        QVERIFY(rig.card.handledThreads()->index(0).data(OrvoBriefThreads::ResolvedRole).toBool());

        // Resolving the thread the store does not know changes nothing.
        rig.card.resolve(QStringLiteral("brief-only"));
        QCOMPARE(rig.card.openCount(), 5);
        QCOMPARE(ids(*rig.card.openThreads(), id).first(), u"brief-only");

        // A change made elsewhere shows too.
        rig.store.setState(QStringLiteral("t2"), OrvoThread::State::Resolved);
        QCOMPARE(rig.card.handledCount(), 2);
        rig.card.reopen(QStringLiteral("t1"));
        QCOMPARE(rig.card.handledCount(), 1);
        QCOMPARE(ids(*rig.card.openThreads(), id), (QStringList {"brief-only", "t1", "t3"}));
    }

    // The first two recap lines and four people; someone new today shows no
    // count and is marked new.
    void briefRecapAndPeople()
    {
        BriefRig rig;
        rig.brief.lastRecap = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
        rig.brief.people = {{QStringLiteral("Dana"), 4, false},
                            {QStringLiteral("Lee"), 0, true},
                            {QStringLiteral("Ana"), 2, false},
                            {QStringLiteral("Bo"), 1, false},
                            {QStringLiteral("Cy"), 1, false}};
        rig.brief.agenda = QString();
        rig.show();
        QCOMPARE(rig.card.recap(), (QStringList {"One", "Two"}));
        QCOMPARE(textRows(rig.card, "recap"), (QStringList {"One", "Two"}));
        OrvoBriefPeople *people = rig.card.people();
        QAbstractItemModelTester tester(people, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto value = [people](int row, OrvoBriefPeople::Role role) {
            return people->index(row).data(role);
        };
        QCOMPARE(people->rowCount(), 4);
        QCOMPARE(value(0, OrvoBriefPeople::CountRole).toString(), u"4×");
        QCOMPARE(value(0, OrvoBriefPeople::IsNewRole).toBool(), false);
        QCOMPARE(value(1, OrvoBriefPeople::NameRole).toString(), u"Lee");
        QCOMPARE(value(1, OrvoBriefPeople::CountRole).toString(), QString());
        QCOMPARE(value(1, OrvoBriefPeople::IsNewRole).toBool(), true);
        QVERIFY(rig.card.hasAgenda()); // present, even empty
    }
};

QTEST_GUILESS_MAIN(TestOrvoWidgetModels)
#include "tst_orvowidgetmodels.moc"
