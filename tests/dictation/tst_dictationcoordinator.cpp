// One dictation from start to inserted text over the in-memory sound server
// and doubles: the start refusals (the missing microphone's alert), empty
// and silent takes, route errors with their sentences, what a transcription
// waits for, a stop during the start, overlapping takes each with its own
// target, the action hand-off and a take no action can take, the mode wheel
// during a take, the size limit, and logs without a dictated word or a
// window title (journal and file log).

#include "CoordinatorRig.h"
#include "core/Log.h"
#include "dictation/DictationMode.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ph::dictation;
using ph::test::CoordinatorRig;
using ph::test::LogRecorder;

// Drives a DictationCoordinator through start(), stop() and shutDown() and checks what it leaves
// behind in the doubles. Each test builds its own CoordinatorRig, adjusts its switches, and builds
// the coordinator from rig.dependencies(), so recorded calls don't leak between tests. Data goes
// from rig.speak() through the fake sound server to the recorder; ending the take puts a WAV in
// rig.transcriber.calls, and the test releases the result with answer(index, ...), after which
// text lands in the inserter and the history or in the actions. Results are awaited with
// QTRY_COMPARE, which runs the event loop. The shared state is the process-wide file log and the
// folder it is written to.
class TestDictationCoordinator : public QObject
{
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes, so the folder outlives all test
    // functions that read the file log.
    QTemporaryDir m_home;

    // Sits outside the private slots on purpose: QTest would treat a slot there as a test
    // function. It wraps a service error with its provider, because the same kind of error gives a
    // different sentence per provider.
    static TranscriptionFailure cloud(APIProvider provider, TranscriptionService::Error::Kind kind, int status = 0)
    {
        return TranscriptionFailure::service(provider, TranscriptionService::Error {kind, status});
    }

private slots:
    // QTest runs this once before the first test function, so the variable is set before any
    // coordinator here can write a log line.
    void initTestCase()
    {
        // The file log lands in a folder of the test's own.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("state"))));
    }

    // The condition selects which switch refusals() flips, shown is the text expected after
    // "error:", and logged is only a part of the expected log line. The column names must match
    // the QFETCH names in refusals().
    void refusals_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("hud");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QTest::newRow("microphone refused") << "mic" << true << "Mic access needed"
                                            << "Refused: microphone";
        QTest::newRow("no microphone") << "devices" << true << "No microphone found"
                                       << "no input devices available";
        QTest::newRow("cannot insert") << "insert" << true << "Pasting needs an X11 session"
                                       << "cannot be inserted";
        // The one row with the display switched off; it expects the same kind of error call as the
        // others.
        QTest::newRow("no route, display off") << "route" << false << "Choose a transcription option in Settings"
                                               << "provider=local";
        QTest::newRow("recorder refused") << "recorder" << true << "Couldn't start mic"
                                          << "recorder failed";
    }
    void refusals()
    {
        QFETCH(QString, condition);
        QFETCH(bool, hud);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        // Declared ahead of the rig and the coordinator, so it records from before the first start
        // until after both are destroyed.
        LogRecorder log;
        CoordinatorRig rig;
        rig.preferences.setHudEnabled(hud);
        if (condition == u"mic")
            rig.grantMicrophone = false;
        // The edit is made on a local copy of the state; the server sees the missing source only
        // once setState() hands it back.
        if (condition == u"devices") {
            auto state = rig.server.state();
            state.sources.removeFirst();
            rig.server.setState(state);
        }
        if (condition == u"insert")
            rig.inserter.trusted = false;
        if (condition == u"route")
            rig.transcriber.route = false;
        // Here permission is granted and the device is still listed, so the failure comes only
        // when the recorder opens the source.
        if (condition == u"recorder")
            rig.server.refuseSource(QStringLiteral("mic"));
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        QVERIFY(!coordinator.isInFlight());
        QVERIFY(!coordinator.isStarting());
        // A refused start must not leave a source open, or the microphone would stay in use with
        // no take running.
        QVERIFY(rig.server.openSources().isEmpty());
        // A refusal tells the user even with the display switched off.
        QCOMPARE(rig.feedback.calls, QStringList {QStringLiteral("error:") + shown});
        // The second argument prints the recorded log when the check fails, since a missing
        // substring alone says little.
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
        // The next start is not blocked by the refusal.
        rig.grantMicrophone = true;
        // These switches change after the coordinator was built, so the second start passes only
        // if the conditions are asked again at each start rather than remembered.
        rig.inserter.trusted = true;
        rig.transcriber.route = true;
        // Both excluded rows changed the server itself, by removing a source or refusing one, and
        // nothing above undoes that, so a second start would be refused again.
        if (condition != u"devices" && condition != u"recorder") {
            coordinator.start();
            QVERIFY(coordinator.isInFlight());
        }
    }

    // An amplitude of -1 marks a take in which no sound arrives at all; 0.001 delivers sound that
    // is too quiet to count. The f suffix matters because QFETCH requires the stored type to match
    // the column's float.
    void emptyAndSilentTakesEndQuietly_data()
    {
        QTest::addColumn<float>("amplitude");
        QTest::addColumn<QString>("logged");
        QTest::newRow("empty") << -1.0f << "No audio captured (empty buffer)";
        QTest::newRow("silent") << 0.001f << "Silent input — nothing to transcribe";
    }
    void emptyAndSilentTakesEndQuietly()
    {
        QFETCH(float, amplitude);
        QFETCH(QString, logged);
        LogRecorder log;
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        // With -1 this is skipped and stop() finds an empty buffer; with 0.001 a full second is
        // recorded and the take ends on its level instead.
        if (amplitude >= 0)
            rig.speak(1.0, amplitude);
        coordinator.stop();
        QVERIFY(rig.transcriber.calls.empty());
        QVERIFY(log.contains(logged));
        // The full list in order also proves that no "error:" call was made. The outer parentheses
        // keep the macro from splitting the list at its commas.
        QCOMPARE(rig.feedback.calls, (QStringList {"mode:Faithful", "show:recording", "update:transcribing", "hide"}));
        QVERIFY(rig.inserter.inserted.empty());
        QVERIFY(rig.history.empty());
    }

    void speechReachesTheInserterWithItsTarget()
    {
        LogRecorder log;
        CoordinatorRig rig;
        // Set before start(), so that the take can pick up its target while the window is still
        // the one being dictated into.
        rig.probe.target
            = {QStringLiteral("0x3a00007"), QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")};
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        QVERIFY(coordinator.isInFlight());
        rig.speak(1.0);
        // Moving the fake clock forward lets the level reports come without real waiting; the next
        // line needs at least one.
        rig.clock.advance(std::chrono::milliseconds(120));
        QVERIFY(rig.feedback.levels >= 1);
        coordinator.stop();
        QCOMPARE(rig.transcriber.calls.size(), size_t(1));
        // The reference points into the transcriber's list and holds only while no further call is
        // added. The expected size is 16,000 samples of 2 bytes, 32,000 in all; the tolerance of
        // 400 bytes is 200 samples, or 12.5 ms.
        const QByteArray &wav = rig.transcriber.calls[0].wav;
        QVERIFY(wav.startsWith("RIFF"));
        // One second at 16 kHz, 16-bit mono, after the 44-byte header (give or
        // take what the resampler's filter holds).
        QVERIFY2(qAbs(wav.size() - 44 - 32'000) < 400, qPrintable(QString::number(wav.size())));
        // The sentence is 31 characters long, which is the count the log lines below must show.
        // Changing it means changing those checks too.
        rig.transcriber.answer(0, QStringLiteral("Send the proposal to Marguerite"));
        QTRY_COMPARE(rig.inserter.inserted.size(), size_t(1));
        QCOMPARE(rig.inserter.inserted[0].text, QStringLiteral("Send the proposal to Marguerite"));
        QCOMPARE(rig.inserter.inserted[0].target, rig.probe.target);
        QCOMPARE(rig.history.size(), size_t(1));
        QCOMPARE(rig.history[0].target.applicationId, QStringLiteral("org.gnome.TextEditor"));
        QCOMPARE(rig.feedback.calls.last(), QStringLiteral("hide"));

        // Counts only: no dictated word in the journal or the file log.
        QVERIFY(log.contains(QStringLiteral("Transcribed 31 chars; pasting into org.gnome.TextEditor")));
        QVERIFY(!log.contains(QStringLiteral("Marguerite")));
        // Lines may still be waiting to be written, so the log is flushed before the file is read.
        ph::FileLog::shared().flush();
        QFile file(ph::FileLog::shared().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray fileLog = file.readAll();
        // Checked ahead of the two negative checks: without it they would pass on an empty or
        // wrong file.
        QVERIFY(fileLog.contains("Transcribed 31 chars"));
        QVERIFY(!fileLog.contains("Marguerite"));
        QVERIFY(!fileLog.contains("proposal"));
    }

    // The number is an index into the failures array in routeErrorsNameTheirCause(): 3, for
    // example, picks the Groq entry with status 429. Rows and array must be changed together.
    void routeErrorsNameTheirCause_data()
    {
        using Kind = TranscriptionService::Error::Kind;
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hosted 401") << 0 << "Take kept - Sign in again to dictate";
        QTest::newRow("openai 401") << 1 << "Take kept - Invalid OpenAI API key";
        QTest::newRow("groq 401") << 2 << "Take kept - Invalid Groq API key";
        QTest::newRow("429") << 3 << "Take kept - Groq is rate limiting, try again";
        QTest::newRow("on-device") << 4 << "No speech model yet - take kept";
        Q_UNUSED(Kind::Http);
    }
    // Ends a normal take with a failure instead of a text, and expects the sentence for its cause,
    // with nothing inserted and nothing added to the history.
    void routeErrorsNameTheirCause()
    {
        using Kind = TranscriptionService::Error::Kind;
        QFETCH(int, which);
        QFETCH(QString, shown);
        const TranscriptionFailure failures[] = {
            cloud(APIProvider::Hosted, Kind::MissingOrInvalidKey, 401),
            cloud(APIProvider::OpenAI, Kind::MissingOrInvalidKey, 401),
            cloud(APIProvider::Groq, Kind::MissingOrInvalidKey, 401),
            cloud(APIProvider::Groq, Kind::RateLimited, 429),
            TranscriptionFailure::onDevice(QStringLiteral("no active speech model")),
        };
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        rig.speak();
        coordinator.stop();
        rig.transcriber.answer(0, TranscriptResult(failures[which]));
        QTRY_COMPARE(rig.feedback.lastError, shown);
        QVERIFY(rig.inserter.inserted.empty());
        QVERIFY(rig.history.empty());
    }

    // A quick tap: the stop arrives while the start still waits for the
    // microphone; that take ends there and nothing is recorded.
    void stopDuringStartDiscardsTheTake()
    {
        // With holdGrant set, the answer to the microphone request waits in rig.heldGrant until
        // the test calls it, which keeps the coordinator in its starting phase for as long as
        // needed.
        CoordinatorRig rig;
        rig.holdGrant = true;
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        QVERIFY(coordinator.isStarting());
        // No recording exists yet that could be stopped, so the stop has to be remembered until
        // the grant arrives.
        coordinator.stop();
        // The permission is given, and still no take may begin. The empty feedback list below
        // shows that the display never appeared either.
        rig.heldGrant(true);
        QVERIFY(!coordinator.isInFlight());
        QVERIFY(!coordinator.isStarting());
        QVERIFY(rig.server.openSources().isEmpty());
        QVERIFY(rig.feedback.calls.isEmpty());
        // The next press records as usual.
        rig.holdGrant = false;
        coordinator.start();
        QVERIFY(coordinator.isInFlight());
    }

    // A second take records while the first is transcribed: each result
    // goes to its own window, and the older one leaves the newer take's
    // display alone.
    void overlappingTakesKeepTheirOwnTargets()
    {
        // Answers are addressed by the order in which takes reached the transcriber: 0 is the take
        // stopped first, 1 the one stopped second.
        CoordinatorRig rig;
        const DictationTarget first {QStringLiteral("0x1"), QStringLiteral("org.mozilla.firefox"),
                                     QStringLiteral("Firefox")};
        const DictationTarget second {QStringLiteral("0x2"), QStringLiteral("org.gnome.Evolution"),
                                      QStringLiteral("Evolution")};
        DictationCoordinator coordinator(rig.dependencies());
        rig.probe.target = first;
        coordinator.start();
        rig.speak();
        coordinator.stop();
        // The probe now reports the second window while the first result is still outstanding.
        // Asking the probe only at insertion would send "first take" to Evolution.
        rig.probe.target = second;
        coordinator.start();
        rig.speak();
        // Drops the calls made so far, so the check for "hide" sees only what the first answer
        // causes.
        rig.feedback.calls.clear();
        rig.transcriber.answer(0, QStringLiteral("first take"));
        QTRY_COMPARE(rig.inserter.inserted.size(), size_t(1));
        QCOMPARE(rig.inserter.inserted[0].target, first);
        QCOMPARE(rig.history[0].target, first);
        QVERIFY(!rig.feedback.calls.contains(QStringLiteral("hide")));
        QVERIFY(rig.feedback.visible);
        // Only now does the second take end, so the display may be hidden once its own answer has
        // been inserted.
        coordinator.stop();
        rig.transcriber.answer(1, QStringLiteral("second take"));
        QTRY_COMPARE(rig.inserter.inserted.size(), size_t(2));
        QCOMPARE(rig.inserter.inserted[1].target, second);
        QCOMPARE(rig.feedback.calls.last(), QStringLiteral("hide"));
    }

    void actionHandOffHidesTheDisplay()
    {
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        rig.speak();
        coordinator.stop();
        // The third argument marks the result as an instruction for an action, which sends the
        // text to rig.actions in place of the inserter and the history.
        rig.transcriber.answer(0, QStringLiteral("create a ticket for the renewal"), true);
        QTRY_COMPARE(rig.actions.instructions.size(), 1);
        QVERIFY(rig.inserter.inserted.empty());
        QVERIFY(rig.history.empty());
        QCOMPARE(rig.feedback.calls.last(), QStringLiteral("hide"));
        QVERIFY(!rig.feedback.visible);
    }

    // The window's title names files and mail: the log names only its
    // class, in the journal and in the file.
    void logHoldsNoWindowTitle()
    {
        LogRecorder log;
        CoordinatorRig rig;
        const QString title = QStringLiteral("Renewal terms.odt (~/Deals/Hallberg) - LibreOffice Writer");
        // The title goes in as the target's name; the application id beside it is the part the log
        // may use.
        rig.probe.target = {QStringLiteral("0x5e00004"), QStringLiteral("libreoffice-writer"), title};
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        rig.speak();
        coordinator.stop();
        rig.transcriber.answer(0, QStringLiteral("Send it today"));
        QTRY_COMPARE(rig.inserter.inserted.size(), size_t(1));
        QCOMPARE(rig.inserter.inserted[0].target.name, title); // the take still knows its window
        QVERIFY(log.contains(QStringLiteral("pasting into libreoffice-writer")));
        ph::FileLog::shared().flush();
        QFile file(ph::FileLog::shared().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString fileLog = QString::fromUtf8(file.readAll());
        QVERIFY(fileLog.contains(QStringLiteral("pasting into libreoffice-writer")));
        // Pieces of the title are searched for as well as the whole, because a shortened or split
        // title would give away the same names.
        for (const QString &part : {QStringLiteral("Renewal"), QStringLiteral("Deals/Hallberg"), title})
            QVERIFY2(!fileLog.contains(part) && !log.contains(part), qPrintable(part));
    }

    // "Task list for tomorrow" selects the action mode; with no action to
    // take, the whole take is inserted and kept in the history.
    void aTakeNoActionCanTakeIsInsertedAsText()
    {
        CoordinatorRig rig;
        // The double still records the instruction but reports that it did not act on it, which
        // leads the coordinator back to inserting text.
        rig.actions.acts = false;
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        rig.speak();
        coordinator.stop();
        // The result carries two texts: the instruction without its leading word, and the whole
        // take as spoken. The action is offered the first; the fallback must use the second, or
        // "Task" would be lost from the inserted text.
        rig.transcriber.answer(0, QStringLiteral("List for tomorrow: call Ana"), true,
                               QStringLiteral("Task list for tomorrow: call Ana"));
        QTRY_COMPARE(rig.inserter.inserted.size(), size_t(1));
        QCOMPARE(rig.actions.instructions, QStringList {QStringLiteral("List for tomorrow: call Ana")});
        QCOMPARE(rig.inserter.inserted[0].text, QStringLiteral("Task list for tomorrow: call Ana"));
        QCOMPARE(rig.history.size(), size_t(1));
        QCOMPARE(rig.history[0].text, QStringLiteral("Task list for tomorrow: call Ana"));
        QCOMPARE(rig.feedback.calls.last(), QStringLiteral("hide"));
    }

    // When noMicrophoneAlert is set, it replaces the "error:" call that the "no microphone" row of
    // refusals() expects for the same missing source.
    void noMicrophoneShowsTheAlert()
    {
        LogRecorder log;
        CoordinatorRig rig;
        auto state = rig.server.state();
        state.sources.removeFirst();
        rig.server.setState(state);
        // Captured by reference in the callback, so it is declared before the coordinator that
        // keeps the callback.
        int alerts = 0;
        auto deps = rig.dependencies();
        deps.noMicrophoneAlert = [&alerts] {
            ++alerts;
        };
        DictationCoordinator coordinator(std::move(deps));
        coordinator.start();
        QCOMPARE(alerts, 1);
        QVERIFY(rig.feedback.calls.isEmpty()); // the alert, not the pill
        QVERIFY(!coordinator.isStarting());
        QVERIFY(log.contains(QStringLiteral("Dictation aborted: no input devices available")));
    }

    // What a transcription waits for shows in the display of its take.
    void aWaitingTranscriptionSaysWhatItWaitsFor()
    {
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        rig.speak();
        coordinator.stop();
        // The message is passed on at once, so a plain QCOMPARE is enough here; it appears as an
        // addition to the transcribing state, not as an error.
        rig.transcriber.tell(QStringLiteral("Waiting for the speech model…"));
        QCOMPARE(rig.feedback.calls.last(), QStringLiteral("update:transcribing Waiting for the speech model…"));
        rig.transcriber.answer(0, QStringLiteral("It arrived"));
        QTRY_COMPARE(rig.inserter.inserted.size(), size_t(1));
        QCOMPARE(rig.feedback.calls.last(), QStringLiteral("hide"));
    }

    // The wheel over the display steps through the modes while a take
    // records, a middle click goes back to the default; the display follows.
    // Before and after the take the wheel does nothing.
    void theModeWheelWorksDuringATake()
    {
        CoordinatorRig rig;
        // The controller and the scroller are handed over as plain pointers, so both are declared
        // before the coordinator and outlive it.
        ModeController modes(rig.defaults);
        ModeScroller scroller;
        auto deps = rig.dependencies();
        deps.modes = &modes;
        // With the fixed name cleared, the name shown comes from the controller: "Clean" for the
        // id "faithful", where the other tests see "Faithful".
        deps.activeModeName = {};
        deps.scroller = &scroller;
        DictationCoordinator coordinator(std::move(deps));
        QCOMPARE(scroller.scroll(-1, false), 0);
        coordinator.start();
        QVERIFY(scroller.isActive());
        QCOMPARE(rig.feedback.calls.first(), QStringLiteral("mode:Clean"));
        // The modes lie in the order raw, faithful, agent. From faithful, -1 leads to agent, the
        // two steps of +1 lead back over faithful to raw, and the reset returns to faithful. That
        // gives the five names expected below, "Clean" appearing three times.
        scroller.scroll(-1, false); // towards the user: the next mode
        QCOMPARE(modes.activeId(), QStringLiteral("agent"));
        scroller.scroll(1, false);
        scroller.scroll(1, false);
        QCOMPARE(modes.activeId(), QStringLiteral("raw"));
        scroller.resetDefault();
        QCOMPARE(modes.activeId(), QStringLiteral("faithful"));
        QCOMPARE(rig.feedback.calls.filter(QStringLiteral("mode:")),
                 (QStringList {"mode:Clean", "mode:Agent", "mode:Clean", "mode:Raw", "mode:Clean"}));
        // A mode chosen with the wheel is also written to the preferences, so it holds beyond this
        // take.
        QCOMPARE(rig.defaults.string(QStringLiteral("mode.active")), QStringLiteral("faithful"));
        coordinator.stop();
        // The wheel is released by stop() itself, although the transcription has not been answered
        // yet.
        QVERIFY(!scroller.isActive());
        QCOMPARE(scroller.scroll(-1, false), 0);
        QCOMPARE(modes.activeId(), QStringLiteral("faithful"));
    }

    void startDuringATakeIsIgnored()
    {
        LogRecorder log;
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        // A copy, not a reference, so it keeps the calls as they were before the second start.
        const auto calls = rig.feedback.calls;
        coordinator.start();
        QCOMPARE(rig.feedback.calls, calls);
        // One log line means the second start was turned away before it counted as a request; one
        // open source means the running recording was left as it was.
        QCOMPARE(log.count(QStringLiteral("Dictation requested")), 1);
        QCOMPARE(rig.server.openSources().size(), 1);
    }

    void sizeLimitStopsAndTranscribes()
    {
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        // One second of speech is about 32,000 bytes as 16 kHz, 16-bit mono, well past this limit.
        // It is set before start() so that it applies to the take.
        coordinator.recorder().setMaxBytes(16'000);
        coordinator.start();
        rig.speak(1.0);
        // No stop() is called in this test: reaching the limit alone must end the take and send
        // what was recorded.
        QTRY_COMPARE(rig.transcriber.calls.size(), size_t(1));
        QVERIFY(!coordinator.isInFlight());
        rig.speak(0.5); // nothing records any more
        // Delivers whatever is still queued, so that a second transcription would show up before
        // the count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(rig.transcriber.calls.size(), size_t(1));
    }

    // Unlike stop(), a shut-down drops the recording: the source is closed and the display hidden,
    // but nothing goes to the transcriber.
    void shutDownMidTakeDiscardsAndHides()
    {
        CoordinatorRig rig;
        DictationCoordinator coordinator(rig.dependencies());
        coordinator.start();
        rig.speak();
        coordinator.shutDown();
        QVERIFY(!coordinator.isInFlight());
        QVERIFY(rig.server.openSources().isEmpty());
        QCOMPARE(rig.feedback.calls.last(), QStringLiteral("hide"));
        QVERIFY(rig.transcriber.calls.empty());
        coordinator.start(); // nothing starts after a shut-down
        QVERIFY(!coordinator.isInFlight());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDictationCoordinator)
#include "tst_dictationcoordinator.moc"
