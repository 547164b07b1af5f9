#include "core/Clock.h"
#include "shell/QuitGuards.h"
#include "shell/Sequences.h"

#include <QHash>
#include <QTest>

#include <functional>
#include <optional>

using namespace std::chrono_literals;
using ph::ManualClock;
using ph::shell::LaunchPhase;
using ph::shell::LaunchSequence;
using ph::shell::QuitGuards;
using ph::shell::QuitQuestion;
using ph::shell::TerminatePhase;
using ph::shell::TerminateSequence;

class TestSequences : public QObject
{
    Q_OBJECT

private slots:
    void launchRunsByPhaseThenByOrderAdded()
    {
        LaunchSequence launch;
        QStringList ran;
        auto step = [&ran](const QString &name) {
            return [&ran, name] {
                ran.append(name);
            };
        };
        launch.add(LaunchPhase::Dictation, QStringLiteral("dictation"), step(QStringLiteral("dictation")));
        launch.add(LaunchPhase::MeetingServices, QStringLiteral("monitor"), step(QStringLiteral("monitor")));
        launch.add(LaunchPhase::CrashReporting, QStringLiteral("crash"), step(QStringLiteral("crash")));
        launch.add(LaunchPhase::MeetingServices, QStringLiteral("prewarm"), step(QStringLiteral("prewarm")));
        QVERIFY(launch.run());
        const QStringList expected = {"crash", "monitor", "prewarm", "dictation"};
        QCOMPARE(ran, expected);
        QCOMPARE(launch.stepNames(), expected);
    }

    void aGateEndsTheLaunch()
    {
        LaunchSequence launch;
        QStringList ran;
        launch.add(LaunchPhase::Telemetry, QStringLiteral("telemetry"), [&] { ran.append("telemetry"); });
        launch.addGate(LaunchPhase::SingleInstance, QStringLiteral("single-instance"), [&] {
            ran.append("single-instance");
            return LaunchSequence::Outcome::Stop;
        });
        launch.add(LaunchPhase::Defaults, QStringLiteral("defaults"), [&] { ran.append("defaults"); });
        QVERIFY(!launch.run());
        QCOMPARE(ran, QStringList({"telemetry", "single-instance"}));
    }

    void terminateWaitsForEachStepInOrder()
    {
        ManualClock clock;
        TerminateSequence terminate;
        QStringList ran;
        TerminateSequence::Done saveDone;
        terminate.add(TerminatePhase::Flush, QStringLiteral("flush"), [&] { ran.append("flush"); });
        terminate.addAsync(TerminatePhase::StopCalls, QStringLiteral("save"), [&](TerminateSequence::Done done) {
            ran.append("save started");
            saveDone = std::move(done);
        });
        terminate.add(TerminatePhase::StopCalls, QStringLiteral("monitoring"), [&] { ran.append("monitoring"); });

        std::optional<bool> completed;
        terminate.run(
            2s, [&](bool c) { completed = c; }, clock);
        QCOMPARE(ran, QStringList({"save started"}));
        QVERIFY(!completed);
        clock.advance(1s);
        saveDone();
        saveDone(); // a second call changes nothing
        QCOMPARE(ran, QStringList({"save started", "monitoring", "flush"}));
        QCOMPARE(completed, std::optional<bool>(true));
        clock.advance(5s); // the bound passing later changes nothing
        QCOMPARE(completed, std::optional<bool>(true));
    }

    void terminateGivesUpAfterTheBound()
    {
        ManualClock clock;
        TerminateSequence terminate;
        QStringList ran;
        TerminateSequence::Done hung;
        terminate.addAsync(TerminatePhase::StopCalls, QStringLiteral("save"),
                           [&](TerminateSequence::Done done) { hung = std::move(done); });
        terminate.add(TerminatePhase::Flush, QStringLiteral("flush"), [&] { ran.append("flush"); });
        int finishedCalls = 0;
        std::optional<bool> completed;
        terminate.run(
            2s, [&](bool c) { completed = c, ++finishedCalls; }, clock);
        clock.advance(1999ms);
        QVERIFY(!completed);
        clock.advance(1ms);
        QCOMPARE(completed, std::optional<bool>(false));
        // A step finishing late runs nothing more, and a second run does nothing.
        hung();
        terminate.run(
            2s, [&](bool) { ++finishedCalls; }, clock);
        QVERIFY(ran.isEmpty());
        QCOMPARE(finishedCalls, 1);
    }

    // A quit that would lose what a guard holds asks first: the question
    // stays until the user answers or nothing is at stake any more, when the
    // quit goes on by itself. Keeping the application open asks again at the
    // next quit; quitting all the same, or the system's end of the
    // application, lets the guards keep what they can, and quits.
    void quitGuardsAskBeforeLosingAnything_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("room comes") << QStringLiteral("settled");
        QTest::newRow("kept open") << QStringLiteral("keep");
        QTest::newRow("quit all the same") << QStringLiteral("quit");
        QTest::newRow("ended by the system") << QStringLiteral("system");
    }
    void quitGuardsAskBeforeLosingAnything()
    {
        QFETCH(QString, answer);
        QuitGuards guards(nullptr);
        QObject owner;
        auto gone = std::make_unique<QObject>();
        std::optional<QString> stake = QStringLiteral("12 s of audio");
        int letGo = 0;
        QuitGuards::Guard stale;
        stale.question = [] {
            return std::optional(QuitQuestion {QStringLiteral("Gone"), QStringLiteral("-")});
        };
        stale.letGo = [&letGo] {
            letGo += 100;
        };
        guards.add(gone.get(), stale);
        gone.reset(); // a guard whose owner went holds nothing
        QuitGuards::Guard audio;
        audio.question = [&stake]() -> std::optional<QuitQuestion> {
            if (!stake)
                return std::nullopt;
            return QuitQuestion {QStringLiteral("Quit?"), *stake};
        };
        audio.letGo = [&letGo] {
            ++letGo;
        };
        guards.add(&owner, audio);
        int quits = 0;
        const auto quit = [&quits] {
            ++quits;
        };
        if (answer == u"system") {
            guards.settleWithoutAsking();
            QCOMPARE(letGo, 1);
            QVERIFY(guards.mayQuit(quit));
            QVERIFY(!guards.asking());
            QVERIFY(!guards.mayQuit(quit)); // a later quit asks afresh
            return;
        }
        QVERIFY(!guards.mayQuit(quit));
        QVERIFY(guards.asking());
        QCOMPARE(guards.title(), QStringLiteral("Quit?"));
        QCOMPARE(guards.message(), QStringLiteral("12 s of audio"));
        QVERIFY(!guards.mayQuit(quit)); // asked once
        stake = QStringLiteral("3 s of audio");
        guards.recheck();
        QVERIFY(guards.asking());
        QCOMPARE(guards.message(), QStringLiteral("3 s of audio"));
        if (answer == u"settled") {
            stake.reset();
            guards.recheck();
            QVERIFY(!guards.asking());
            QTRY_COMPARE(quits, 1);
            QCOMPARE(letGo, 0);
        } else if (answer == u"keep") {
            guards.keepOpen();
            QVERIFY(!guards.asking());
            QCoreApplication::processEvents();
            QCOMPARE(quits, 0);
            QVERIFY(!guards.mayQuit(quit)); // still at stake: asked again
            QVERIFY(guards.asking());
        } else {
            guards.quitAnyway();
            QVERIFY(!guards.asking());
            QTRY_COMPARE(quits, 1);
            QCOMPARE(letGo, 0); // kept until the quit goes on
            QVERIFY(guards.mayQuit(quit));
            QCOMPARE(letGo, 1);
            QVERIFY(!guards.mayQuit(quit)); // the choice ended with its quit
            QVERIFY(guards.asking());
        }
    }

    // Two guards that would lose something ask one question at a time, in
    // the order they were added. A choice to lose something holds for the
    // quit it was made in only: keeping the application open at the next
    // question, or the quit going on, forgets it, so a later quit asks
    // afresh, and what the user kept is never let go.
    void quitGuardsAskOneQuestionAtATime_data()
    {
        QTest::addColumn<bool>("audioFirst");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("wentOn");
        for (const bool audioFirst : {false, true}) {
            const char *order = audioFirst ? "audio first" : "conversation first";
            QTest::addRow("%s: lose it, then keep open", order)
                << audioFirst << QStringList {QStringLiteral("quit"), QStringLiteral("keep")} << false;
            QTest::addRow("%s: keep open", order) << audioFirst << QStringList {QStringLiteral("keep")} << false;
            QTest::addRow("%s: lose both", order)
                << audioFirst << QStringList {QStringLiteral("quit"), QStringLiteral("quit")} << true;
        }
    }
    void quitGuardsAskOneQuestionAtATime()
    {
        QFETCH(bool, audioFirst);
        QFETCH(QStringList, answers);
        QFETCH(bool, wentOn);
        QuitGuards guards(nullptr);
        QObject owner;
        QHash<QString, int> letGo;
        const auto guard = [&letGo](const QString &what) {
            QuitGuards::Guard made;
            made.question = [what] {
                return std::optional(QuitQuestion {what, what + QStringLiteral(" would be lost")});
            };
            made.letGo = [&letGo, what] {
                ++letGo[what];
            };
            return made;
        };
        const QString conversation = QStringLiteral("conversation");
        const QString audio = QStringLiteral("audio");
        const QStringList order = audioFirst ? QStringList {audio, conversation} : QStringList {conversation, audio};
        for (const QString &what : order)
            guards.add(&owner, guard(what));
        // As the application's quit: it asks the guards again each time.
        int quits = 0;
        std::function<void()> requestQuit = [&] {
            if (guards.mayQuit(requestQuit))
                ++quits;
        };

        requestQuit();
        QStringList asked;
        for (const QString &answer : std::as_const(answers)) {
            QTRY_VERIFY(guards.asking());
            QVERIFY(!guards.mayQuit(requestQuit)); // one question at a time
            asked.append(guards.title());
            if (answer == u"keep")
                guards.keepOpen();
            else
                guards.quitAnyway();
        }
        QCOMPARE(asked, order.mid(0, answers.size()));
        QTRY_COMPARE(quits, wentOn ? 1 : 0);
        QCoreApplication::processEvents();
        QVERIFY(!guards.asking());
        QCOMPARE(quits, wentOn ? 1 : 0);
        QCOMPARE(letGo.value(conversation), wentOn ? 1 : 0);
        QCOMPARE(letGo.value(audio), wentOn ? 1 : 0);

        // A later quit asks again, from the first question.
        requestQuit();
        QVERIFY(guards.asking());
        QCOMPARE(guards.title(), order.constFirst());
        guards.keepOpen();
        QCOMPARE(letGo.value(conversation), wentOn ? 1 : 0);
        QCOMPARE(letGo.value(audio), wentOn ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestSequences)
#include "tst_sequences.moc"
