// The owed-items ranking: which threads count, the evidence for each case
// and its boundaries, names, and the order of the three kept.

#include "intelligence/AideRanking.h"

#include <QTest>

using namespace ph::intelligence;
using ph::recorder::OrvoThread;
using Owner = OrvoThread::Owner;
using State = OrvoThread::State;
using Items = QList<AideRanking::Item>;
using Meetings = QList<AideRanking::Meeting>;
using Threads = QList<OrvoThread>;
using Names = QHash<QString, QString>;

namespace {

// Thread ages and meeting times are offsets from this fixed instant, which is also handed to
// rank() as the current time, so the expected minutes and days stay exact.
const QDateTime kNow(QDate(2025, 5, 5), QTime(9, 0), Qt::UTC);

// A larger ageSeconds means an older thread. The first field joins company and text, so threads of
// one company differ there when their texts do.
OrvoThread owed(const QString &company, const QString &text, Owner owner, qint64 ageSeconds = 0,
                State state = State::Open)
{
    return OrvoThread {company + u'|' + text, company, text, owner, {}, state, kNow.addSecs(-ageSeconds)};
}

// A negative inSeconds places the meeting in the past.
AideRanking::Meeting meeting(const QString &company, const QString &name, qint64 inSeconds)
{
    return {company, name, kNow.addSecs(inSeconds)};
}

constexpr qint64 kDay = 86400;

} // namespace

// The rows pin one decision. An open thread with a known owner and some text counts if its company
// has a meeting ahead within a day; failing that, it counts once it is seven days old; otherwise
// it is left out. Results are compared as a whole list, so order and wording both matter.
class TestAideRanking : public QObject
{
    Q_OBJECT

private slots:
    void rank_data()
    {
        QTest::addColumn<Threads>("threads");
        QTest::addColumn<Meetings>("meetings");
        QTest::addColumn<Names>("names");
        QTest::addColumn<Items>("items");
        const Meetings acmeSoon {meeting("acme", "Acme", 600)};

        QTest::newRow("nothing") << Threads() << acmeSoon << Names() << Items();
        // The first two threads have a meeting in 10 minutes, so only state and owner exclude
        // them. The third is also 30 days old, yet blank text still rules it out.
        QTest::newRow("resolved, unknown owner, blank text")
            << Threads {owed("acme", "Send deck", Owner::You, 0, State::Resolved),
                        owed("acme", "Send deck", Owner::Unknown), owed("acme", " \t ", Owner::Them, 30 * kDay)}
            << acmeSoon << Names() << Items();
        // Blanks are spaces and tabs here. The last space goes, but the line break stops the
        // trimming, so it stays together with the space before it.
        QTest::newRow("text trimmed of blanks only")
            << Threads {owed("acme", "\t Send deck \n ", Owner::You)} << acmeSoon << Names()
            << Items {{"Send deck \n", "you owe Acme, and you meet them in 10 min"}};
        // 900 seconds is the last value given in minutes, 900 / 60 = 15. The padded meeting name
        // is trimmed for the sentence.
        QTest::newRow("900 s reads 15 min")
            << Threads {owed("acme", "Pilot plan", Owner::Them)} << Meetings {meeting("acme", " Acme ", 900)} << Names()
            << Items {{"Pilot plan", "Acme owes you, and you meet them in 15 min"}};
        // Minutes round down: 59 / 60 gives 0.
        QTest::newRow("under a minute reads 0 min")
            << Threads {owed("acme", "Pilot plan", Owner::Them)} << Meetings {meeting("acme", "Acme", 59)} << Names()
            << Items {{"Pilot plan", "Acme owes you, and you meet them in 0 min"}};
        // One second later the wording changes to hours. 901 / 3600 is about 0.25 and would round
        // to 0, so the hours have a minimum of 1.
        QTest::newRow("901 s reads 1h") << Threads {owed("acme", "Pilot plan", Owner::You)}
                                        << Meetings {meeting("acme", "Acme", 901)} << Names()
                                        << Items {{"Pilot plan", "you owe Acme, and you meet them in 1h"}};
        // 9000 / 3600 is 2.5. Rounding half to even would give 2h.
        QTest::newRow("hours round half away")
            << Threads {owed("acme", "Pilot plan", Owner::You)} << Meetings {meeting("acme", "Acme", 9000)} << Names()
            << Items {{"Pilot plan", "you owe Acme, and you meet them in 3h"}};
        // The one-day limit is inclusive; the next row is one second beyond it.
        QTest::newRow("a day reads 24h") << Threads {owed("acme", "Pilot plan", Owner::You)}
                                         << Meetings {meeting("acme", "Acme", kDay)} << Names()
                                         << Items {{"Pilot plan", "you owe Acme, and you meet them in 24h"}};
        QTest::newRow("past a day, young: nothing")
            << Threads {owed("acme", "Pilot plan", Owner::You, 6 * kDay)}
            << Meetings {meeting("acme", "Acme", kDay + 1)} << Names() << Items();
        // The meeting is too far off to be the evidence, but its name still wins over the one in
        // the names table. The extra 100 seconds show that days round down.
        QTest::newRow("past a day, old: named by the meeting")
            << Threads {owed("acme", "Pilot plan", Owner::Them, 9 * kDay + 100)}
            << Meetings {meeting("acme", "Acme Corp", kDay + 1)} << Names {{"acme", "Acme"}}
            << Items {{"Pilot plan", "Acme Corp owes you, open 9 days"}};
        // A meeting at exactly the current time no longer counts as ahead. It does not lend its
        // name either, so the names table supplies it. The one-day-old thread then has no evidence
        // at all and is dropped.
        QTest::newRow("meeting now or past is no meeting")
            << Threads {owed("acme", "Pilot plan", Owner::Them, 8 * kDay), owed("acme", "Other", Owner::You, 1 * kDay)}
            << Meetings {meeting("acme", "Acme", 0), meeting("acme", "Acme", -600)} << Names {{"acme", "Acme Inc"}}
            << Items {{"Pilot plan", "Acme Inc owes you, open 8 days"}};
        // Seven days is inclusive, and one second less is too young.
        QTest::newRow("exactly a week") << Threads {owed("x", "Week old", Owner::You, 7 * kDay),
                                                    owed("x", "Younger", Owner::You, 7 * kDay - 1)}
                                        << Meetings() << Names() << Items {{"Week old", "you owe this, open 7 days"}};
        QTest::newRow("no meeting, no name") << Threads {owed("x", "Theirs", Owner::Them, 10 * kDay)} << Meetings()
                                             << Names() << Items {{"Theirs", "they owe you this, open 10 days"}};
        // The later meeting is listed first, so time and not input order must choose. The chosen
        // meeting supplies both the name and the minutes.
        QTest::newRow("earlier meeting of two decides")
            << Threads {owed("acme", "Pilot plan", Owner::Them)}
            << Meetings {meeting("acme", "Acme Later", 3000), meeting("acme", "Acme Sooner", 300)} << Names()
            << Items {{"Pilot plan", "Acme Sooner owes you, and you meet them in 5 min"}};
        QTest::newRow("same instant: first listed")
            << Threads {owed("acme", "Pilot plan", Owner::Them)}
            << Meetings {meeting("acme", "First", 300), meeting("acme", "Second", 300)} << Names()
            << Items {{"Pilot plan", "First owes you, and you meet them in 5 min"}};
        // Within 15 minutes, what you owe leads even though another meeting is sooner. What they
        // owe follows by nearness, 5 then 12 minutes, and the one at 14 falls off the end.
        QTest::newRow("four candidates, three kept")
            << Threads {owed("c14", "T14", Owner::Them), owed("c5", "T5", Owner::Them), owed("c10", "Y10", Owner::You),
                        owed("c12", "T12", Owner::Them)}
            << Meetings {meeting("c5", "Five", 300), meeting("c10", "Ten", 600), meeting("c12", "Twelve", 720),
                         meeting("c14", "Fourteen", 840)}
            << Names()
            << Items {{"Y10", "you owe Ten, and you meet them in 10 min"},
                      {"T5", "Five owes you, and you meet them in 5 min"},
                      {"T12", "Twelve owes you, and you meet them in 12 min"}};
        // The 15-minute bound affects ranking as well as wording. At 1200 seconds your own item is
        // outside it, so it drops below theirs at 840 seconds and reads 1h.
        QTest::newRow("what you owe in 20 min ranks below theirs within 15")
            << Threads {owed("c20", "Y20", Owner::You), owed("c14", "T14", Owner::Them)}
            << Meetings {meeting("c20", "Twenty", 1200), meeting("c14", "Fourteen", 840)} << Names()
            << Items {{"T14", "Fourteen owes you, and you meet them in 14 min"},
                      {"Y20", "you owe Twenty, and you meet them in 1h"}};
        // Your own item leads although it is the youngest. Among theirs, 20 days comes before 9.
        QTest::newRow("older long-open first")
            << Threads {owed("a", "Nine", Owner::Them, 9 * kDay), owed("b", "Twenty", Owner::Them, 20 * kDay),
                        owed("c", "Mine", Owner::You, 8 * kDay)}
            << Meetings() << Names()
            << Items {{"Mine", "you owe this, open 8 days"},
                      {"Twenty", "they owe you this, open 20 days"},
                      {"Nine", "they owe you this, open 9 days"}};
        // Owner, company and meeting are the same, so only the text can decide. The input is in
        // reverse order to prove it.
        QTest::newRow("full tie: by text")
            << Threads {owed("acme", "b second", Owner::Them), owed("acme", "a first", Owner::Them)} << acmeSoon
            << Names()
            << Items {{"a first", "Acme owes you, and you meet them in 10 min"},
                      {"b second", "Acme owes you, and you meet them in 10 min"}};
    }

    void rank()
    {
        QFETCH(Threads, threads);
        QFETCH(Meetings, meetings);
        QFETCH(Names, names);
        QFETCH(Items, items);
        QCOMPARE(AideRanking::rank(AideRanking::Input {kNow, threads, meetings, names}), items);
    }
};

QTEST_GUILESS_MAIN(TestAideRanking)
#include "tst_aideranking.moc"
