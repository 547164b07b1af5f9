// The add-context model: what each field saves into the pre-call state and
// when, with one wait per field; pending saves going out when the panel closes
// or a call starts; and dictation against the development backend's
// transcription service with the in-memory microphone: transcripts appended,
// numbered starts (a stop during the session request opens nothing, a new
// start closes the old session), the 60 s and 1,000-character limits, the
// service's failures, and a log that holds no typed or dictated text.

#include "AddContextFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using ph::addcontext::AddContextViewModel;
using ph::test::AddContextFixture;
using ph::test::LogRecorder;
using Field = AddContextViewModel::Field;

// QTest carries the values of a data column through QMetaType, so the enum is declared to it. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(AddContextViewModel::Field)

namespace {

// An empty optional becomes an invalid QVariant, which differs from one holding an empty string.
// The table can therefore tell "nothing stored" from "stored but empty".
QVariant stored(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// Saves, badges and the dictation limit run on the fixture's manual clock and are stepped exactly.
// Replies from the transcription service arrive in real time, so those checks poll with the QTRY
// macros or feedUntil().
class TestAddContextModel : public QObject
{
    Q_OBJECT

private slots:
    void savesEachFieldOneSecondAfterItsEdit_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("saved"); // null: none

        QTest::newRow("website without a scheme") << Field::Website << "acme.com" << QVariant("https://acme.com");
        // The ends are trimmed before the scheme is looked for, so the stored address has neither
        // the spaces nor the line break.
        QTest::newRow("website with spaces around") << Field::Website << "  acme.com \n"
                                                    << QVariant("https://acme.com");
        QTest::newRow("https kept") << Field::Website << "https://acme.com/x" << QVariant("https://acme.com/x");
        QTest::newRow("http kept") << Field::Website << "http://acme.com" << QVariant("http://acme.com");
        QTest::newRow("scheme in capitals") << Field::Website << "HTTPS://a.com" << QVariant("https://a.com");
        QTest::newRow("scheme in mixed case") << Field::Website << " Http://a.com" << QVariant("http://a.com");
        QTest::newRow("blank website") << Field::Website << "   " << QVariant();
        QTest::newRow("empty website") << Field::Website << "" << QVariant();
        QTest::newRow("context") << Field::Context << "Budget is fixed" << QVariant("Budget is fixed");
        // Context is stored as typed, so three spaces stay three spaces, while a website of three
        // spaces stores nothing.
        QTest::newRow("context of spaces kept") << Field::Context << "   " << QVariant("   ");
        QTest::newRow("empty context") << Field::Context << "" << QVariant();
    }

    void savesEachFieldOneSecondAfterItsEdit()
    {
        QFETCH(Field, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, saved);
        AddContextFixture f;
        auto &pre = *f.preCall;
        // Something stored before, so a save of nothing is seen to clear it.
        pre.setCompanyWebsite(QStringLiteral("https://old.example"));
        pre.setPreCallContext(QStringLiteral("old"));
        const QVariant before = field == Field::Website ? QVariant("https://old.example") : QVariant("old");
        // Both lambdas read the state when called, so the same checks serve before the save, after
        // it and for either field.
        auto value = [&] {
            return stored(field == Field::Website ? pre.companyWebsite() : pre.preCallContext());
        };
        auto flag = [&] {
            return field == Field::Website ? f.model->isWebsiteSaved() : f.model->isContextSaved();
        };

        if (field == Field::Website)
            f.model->setCompanyWebsite(typed);
        else
            f.model->setContextText(typed);
        f.model->scheduleSave(field);
        // 999 ms and then 1 ms pin the wait to exactly one second: the old value still stands just
        // before, and the new one is there on the millisecond.
        f.clock.advance(999ms);
        QCOMPARE(value(), before);
        QVERIFY(!flag());
        f.clock.advance(1ms);
        QCOMPARE(value(), saved);
        QVERIFY(flag());
        // The field keeps what was typed.
        QCOMPARE(field == Field::Website ? f.model->companyWebsite() : f.model->contextText(), typed);
        // The saved flag falls two seconds after the save, not after the edit.
        f.clock.advance(2000ms);
        QVERIFY(!flag());
    }

    void twoFieldsEditedInTurnAreBothSaved()
    {
        // The website is scheduled at 0 ms, the context at 300 ms and the website again at 700 ms.
        // The saves are therefore due at 1,300 ms for the context and 1,700 ms for the website. A
        // single shared wait would have held the context back until 1,700 ms as well.
        AddContextFixture f;
        f.model->setCompanyWebsite(QStringLiteral("acme.com"));
        f.model->scheduleSave(Field::Website);
        f.clock.advance(300ms);
        f.model->setContextText(QStringLiteral("Met at the fair"));
        f.model->scheduleSave(Field::Context);
        f.clock.advance(400ms);
        // Typing on in the website field restarts its own wait only.
        f.model->setCompanyWebsite(QStringLiteral("acme.co"));
        f.model->scheduleSave(Field::Website);

        f.clock.advance(600ms); // 1.3 s: the context's second is over
        QCOMPARE(f.preCall->preCallContext(), std::optional<QString>(QStringLiteral("Met at the fair")));
        QVERIFY(f.model->isContextSaved());
        // The website's first deadline, at 1,000 ms, has already passed. An empty value here shows
        // that scheduling again replaced that wait and did not add a second one.
        QCOMPARE(f.preCall->companyWebsite(), std::nullopt);
        QVERIFY(!f.model->isWebsiteSaved());

        f.clock.advance(400ms); // 1.7 s: the website's
        QCOMPARE(f.preCall->companyWebsite(), std::optional<QString>(QStringLiteral("https://acme.co")));
        QVERIFY(f.model->isWebsiteSaved());

        // Both badges go 2 s after the first save.
        f.clock.advance(1600ms);
        // The clock stands at 3.3 s, which is 2 s after the context's save at 1.3 s but only 1.6 s
        // after the website's. The website's badge goes early along with the other.
        QVERIFY(!f.model->isWebsiteSaved());
        QVERIFY(!f.model->isContextSaved());
    }

    void pendingSavesGoOutAtOnce_data()
    {
        QTest::addColumn<bool>("panelCloses"); // else a call starts
        QTest::newRow("the panel closes") << true;
        QTest::newRow("a call starts") << false;
    }

    void pendingSavesGoOutAtOnce()
    {
        QFETCH(bool, panelCloses);
        AddContextFixture f;
        f.model->setCompanyWebsite(QStringLiteral("acme.com"));
        f.model->scheduleSave(Field::Website);
        // The website's wait is now half over and the context's has yet to begin, so the flush
        // meets two waits at different points.
        f.clock.advance(500ms);
        f.model->setContextText(QStringLiteral("Two seats"));
        f.model->scheduleSave(Field::Context);

        if (panelCloses)
            f.model->close();
        else
            f.model->flushPendingSaves(); // what the owner does before the start reads the state
        // The clock has not moved since the flush, so both values must have been written inside
        // the call itself.
        QCOMPARE(f.preCall->companyWebsite(), std::optional<QString>(QStringLiteral("https://acme.com")));
        QCOMPARE(f.preCall->preCallContext(), std::optional<QString>(QStringLiteral("Two seats")));
        // The waits have to be gone as well as the values written, or the same text would be
        // stored a second time.
        QVERIFY(!f.model->hasPendingSave(Field::Website));
        QVERIFY(!f.model->hasPendingSave(Field::Context));

        if (!panelCloses) {
            // The call used them: reset empties both sides for the next call.
            f.model->reset();
            QCOMPARE(f.model->companyWebsite(), QString());
            QCOMPARE(f.model->contextText(), QString());
            QCOMPARE(f.preCall->companyWebsite(), std::nullopt);
            QCOMPARE(f.preCall->preCallContext(), std::nullopt);
        }
        // Nothing is saved again later.
        f.preCall->setPreCallContext(QStringLiteral("set elsewhere"));
        // Five seconds outlast either wait. A timer left behind would write over "set elsewhere"
        // with the model's own text.
        f.clock.advance(5s);
        QCOMPARE(f.preCall->preCallContext(), std::optional<QString>(QStringLiteral("set elsewhere")));
    }

    void resetDropsPendingSavesAndLoadShowsTheState()
    {
        AddContextFixture f;
        f.model->load();
        // With nothing stored, load() turns the missing values into empty strings for the fields.
        QCOMPARE(f.model->companyWebsite(), QString());
        QCOMPARE(f.model->contextText(), QString());

        f.preCall->setCompanyWebsite(QStringLiteral("https://acme.com"));
        f.preCall->setPreCallContext(QStringLiteral("Renewal"));
        f.model->load();
        QCOMPARE(f.model->companyWebsite(), QStringLiteral("https://acme.com"));
        QCOMPARE(f.model->contextText(), QStringLiteral("Renewal"));

        f.model->setContextText(QStringLiteral("Renewal, 40 seats"));
        f.model->scheduleSave(Field::Context);
        // reset() has to cancel the pending wait as well as empty the state. Otherwise "Renewal,
        // 40 seats" would be stored a second later and leak into the next call.
        f.model->reset();
        f.clock.advance(3s);
        QCOMPARE(f.preCall->preCallContext(), std::nullopt);
        // No timer of any kind may remain, neither a save's wait nor a badge's.
        QCOMPARE(f.clock.activeTimerCount(), 0);

        // Without the pre-call state a save still confirms and writes nothing.
        f.preCall.reset();
        // The model outlives the pre-call state here, so its save must cope with having nowhere to
        // write.
        f.model->setCompanyWebsite(QStringLiteral("acme.com"));
        f.model->scheduleSave(Field::Website);
        f.clock.advance(1s);
        QVERIFY(f.model->isWebsiteSaved());
    }

    void contextKeepsItsFirstThousandCharacters()
    {
        AddContextFixture f;
        QSignalSpy changed(f.model.get(), &AddContextViewModel::contextTextChanged);
        f.model->setContextText(QString(1500, u'a'));
        QCOMPARE(f.model->contextText(), QString(1000, u'a'));
        // A second long paste still tells the field to come back to the 1,000.
        f.model->setContextText(QString(1200, u'a'));
        // The text is already 1,000 times "a" when the second paste is cut to the same 1,000. The
        // value does not change, yet the signal is sent again, because the input field shows 1,200
        // characters and has to be set back.
        QCOMPARE(changed.count(), 2);
        // A character outside the basic plane is never cut in half.
        f.model->setContextText(QString(999, u'b') + QString::fromUtf8("\xF0\x9F\x98\x80"));
        // The emoji takes two UTF-16 units, so the input is 1,001 units long. Cutting at 1,000
        // would leave half a surrogate pair, so the text ends at 999.
        QCOMPARE(f.model->contextText(), QString(999, u'b'));
    }

    // ---- Dictation

    void dictationAppendsTranscripts()
    {
        AddContextFixture f;
        f.transcription().scenario().lines = {QStringLiteral("a"), QStringLiteral("b")};
        // Two loud chunks for each line mean that both lines need four, which is the least that is
        // checked below.
        f.transcription().scenario().loudChunksPerLine = 2;
        f.signIn();
        f.model->startMic();
        QVERIFY(f.model->isMicActive());
        // The model counts as active from startMic() on, but the microphone opens only later, so
        // it is awaited.
        QTRY_COMPARE_WITH_TIMEOUT(f.fakeAudio.openSources(), QStringList {QStringLiteral("mic")}, 10'000);

        // The first transcript goes into an empty box without a leading space, and the second is
        // joined to it by one.
        QVERIFY(f.feedUntil([&] { return f.model->contextText() == u"a b"; }));
        QCOMPARE(f.transcription().badChunks(), 0);
        QVERIFY(f.transcription().loudChunks() >= 4);
        QVERIFY(f.model->isMicActive());

        // The session asked for 48 kHz mono 16-bit PCM.
        const auto requests = f.server.requestsTo(QStringLiteral("/api/integration/gladia/websocket/"));
        QCOMPARE(requests.size(), 1);
        const auto body = ph::json::parse(requests.first().body);
        // A body that does not parse ends the test here, before it is dereferenced.
        QVERIFY(body);
        QCOMPARE((*body)["sample_rate"].get<int>(), 48000);
        QCOMPARE((*body)["bit_depth"].get<int>(), 16);
        QCOMPARE((*body)["channels"].get<int>(), 1);
        QCOMPARE((*body)["encoding"].get<std::string>(), "wav/pcm");
        // Comparing the dumped JSON checks the contents and the order of the list in one step.
        QCOMPARE((*body)["language_config"]["languages"].dump(), R"(["en","eu"])");

        // Dictated text is saved like typed text.
        f.clock.advance(1s);
        QCOMPARE(f.preCall->preCallContext(), std::optional<QString>(QStringLiteral("a b")));

        f.model->stopMic();
        QVERIFY(!f.model->isMicActive());
        // The microphone is closed by the time stopMic() returns. The socket needs an exchange
        // with the service to close, so its count is polled.
        QVERIFY(f.fakeAudio.openSources().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 0, 10'000);
        QCOMPARE(f.model->dictationError(), QString());
    }

    void staleStartsOpenNothing()
    {
        AddContextFixture f;
        LogRecorder log;
        // The delay keeps every reply outstanding while the starts and the stop below run one
        // after another.
        f.transcription().scenario().sessionDelay = 300ms;
        f.signIn();

        // A stop during the session request: its late reply opens nothing.
        f.model->startMic();
        f.model->stopMic();
        QVERIFY(!f.model->isMicActive());
        // A second start during the first one's request, then a third.
        f.model->startMic();
        // The stop makes the first start stale and this call makes the second one stale, so of
        // three requests only the last may open a socket and a microphone.
        f.model->startMic();
        QVERIFY(f.model->isMicActive());
        QTRY_VERIFY_WITH_TIMEOUT(f.transcription().openSockets() == 1 && f.fakeAudio.openSources().size() == 1, 10'000);
        // All three requests and both dropped replies are awaited before anything is counted.
        // Otherwise a stale reply could still open a connection after the checks had passed.
        QTRY_VERIFY_WITH_TIMEOUT(f.transcription().sessionRequests() == 3, 10'000);
        // Every earlier reply was dropped when it came.
        QTRY_VERIFY_WITH_TIMEOUT(log.lines().filter(QStringLiteral("after its stop; dropped")).size() == 2, 10'000);
        QCOMPARE(f.transcription().connections(), 1);
        QCOMPARE(f.fakeAudio.openSources().size(), 1);

        // A start while one runs closes the running session first.
        f.transcription().scenario().sessionDelay = 0ms;
        f.model->startMic();
        // connections() counts every socket opened so far, while openSockets() counts those open
        // now. Two and one together mean that the new session opened and the old one closed.
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().connections(), 2, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 1, 10'000);
        QCOMPARE(f.fakeAudio.openSources().size(), 1);

        f.model->stopMic();
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 0, 10'000);
        QVERIFY(f.fakeAudio.openSources().isEmpty());
    }

    void dictationStopsSixtySecondsAfterCaptureStarted()
    {
        AddContextFixture f;
        f.transcription().scenario().repeatLines = true;
        f.transcription().scenario().loudChunksPerLine = 1;
        f.transcription().scenario().lines = {QStringLiteral("go on")};
        f.signIn();
        f.model->startMic();
        // The clock stands still until the microphone is open and text has come in, so the 59 s
        // and the further 1 s are measured from the start of capture.
        QTRY_VERIFY_WITH_TIMEOUT(!f.fakeAudio.openSources().isEmpty(), 10'000);
        QVERIFY(f.feedUntil([&] { return f.model->contextText().startsWith(u"go on"); }));

        f.clock.advance(59s);
        QVERIFY(f.model->isMicActive());
        f.clock.advance(1s);
        QVERIFY(!f.model->isMicActive());
        QVERIFY(f.fakeAudio.openSources().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 0, 10'000);
        // Reaching the time limit is a normal end and leaves no error text.
        QCOMPARE(f.model->dictationError(), QString());
        // What the service still had in flight changes nothing.
        const QString text = f.model->contextText();
        // More sound is offered after the end, and 100 ms of real event handling give a late
        // transcript the chance to arrive. The text must stay as it was.
        f.feedTone(3);
        QTest::qWait(100);
        QCOMPARE(f.model->contextText(), text);
    }

    void aTranscriptPastTheLimitStopsDictation()
    {
        AddContextFixture f;
        f.transcription().scenario().lines = {QStringLiteral("hello"), QStringLiteral("world")};
        f.transcription().scenario().loudChunksPerLine = 1;
        f.signIn();
        const QString start(990, u'x');
        f.model->setContextText(start);
        f.model->startMic();
        QTRY_VERIFY_WITH_TIMEOUT(!f.fakeAudio.openSources().isEmpty(), 10'000);

        // "hello" fits (996), "world" would make 1,002.
        QVERIFY(f.feedUntil([&] { return !f.model->isMicActive(); }));
        // "world" is left out whole, although four characters were still free.
        QCOMPARE(f.model->contextText(), start + QStringLiteral(" hello"));
        QVERIFY(f.model->dictationError().contains(QStringLiteral("full")));
        QVERIFY(f.fakeAudio.openSources().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 0, 10'000);
    }

    void failuresEndDictationWithAReason_data()
    {
        QTest::addColumn<int>("sessionStatus");
        QTest::addColumn<QString>("sessionUrl");
        // Only the row where the service closes the socket uses this; the other rows pass 0 and
        // fail for another reason.
        QTest::addColumn<int>("closeAfterChunks");
        QTest::addColumn<bool>("noMicrophone");
        QTest::addColumn<QString>("reason");

        QTest::newRow("session refused") << 503 << QString() << 0 << false << "could not start";
        // In this row and the next two the session request itself succeeds with 200, so it is the
        // address in the reply that the model has to turn down.
        QTest::newRow("session address unusable") << 200 << "not a socket address" << 0 << false << "could not start";
        QTest::newRow("http session address") << 200 << "http://127.0.0.1/x" << 0 << false << "could not start";
        QTest::newRow("unencrypted remote socket")
            << 200 << "ws://transcribe.example.com/x" << 0 << false << "could not start";
        QTest::newRow("service closes the socket") << 200 << QString() << 3 << false << "closed the connection";
        QTest::newRow("no microphone") << 200 << QString() << 0 << true << "No microphone";
    }

    void failuresEndDictationWithAReason()
    {
        QFETCH(int, sessionStatus);
        QFETCH(QString, sessionUrl);
        QFETCH(int, closeAfterChunks);
        QFETCH(bool, noMicrophone);
        QFETCH(QString, reason);
        AddContextFixture f;
        f.transcription().scenario().sessionStatus = sessionStatus;
        f.transcription().scenario().sessionUrl = sessionUrl;
        f.transcription().scenario().closeAfterChunks = closeAfterChunks;
        // Only the monitor sources stay in the list. They record what the speakers play, so the
        // model must report that there is no microphone and not fall back to one of them.
        if (noMicrophone) {
            auto state = ph::platform::audio::FakeAudioServer::desktopState();
            state.sources.removeIf([](const auto &device) { return !device.isMonitor; });
            f.fakeAudio.setState(state);
        }
        f.signIn();
        f.model->startMic();
        // The tone is what brings the closing row to its third chunk. In the other rows the loop
        // simply runs until the model has given up.
        QVERIFY(f.feedUntil([&] { return !f.model->isMicActive(); }));
        QVERIFY2(f.model->dictationError().contains(reason), qPrintable(f.model->dictationError()));
        QVERIFY(f.fakeAudio.openSources().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 0, 10'000);
        // A failure also has to cancel the running limit, or its timer would fire later into a
        // session that no longer exists.
        QCOMPARE(f.clock.activeTimerCount(), 0);

        // The next start clears the reason.
        f.transcription().scenario() = {};
        // The row without a microphone took it out of the fake server, so the usual desktop state
        // is put back before the next start.
        f.fakeAudio.setState(ph::platform::audio::FakeAudioServer::desktopState());
        f.model->startMic();
        // This is checked straight after the call, before any reply can come, so startMic() itself
        // must clear the old reason.
        QCOMPARE(f.model->dictationError(), QString());
        f.model->stopMic();
    }

    void withoutABackendClientTheMicrophoneDoesNothing()
    {
        AddContextFixture f;
        // signIn() is not called here, which leaves the model without a backend client.
        QVERIFY(!f.model->canDictate());
        f.model->toggleMic();
        QVERIFY(!f.model->isMicActive());
        // The service must not even be asked for a session.
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.fakeAudio.openSources().isEmpty());
    }

    void theLogHoldsNoTypedOrDictatedText()
    {
        AddContextFixture f;
        LogRecorder log;
        // The texts use unusual words, so a match in the log cannot come from an ordinary message.
        f.transcription().scenario().lines = {QStringLiteral("Zanzibar Quartz budget")};
        f.transcription().scenario().loudChunksPerLine = 1;
        f.signIn();
        f.model->setCompanyWebsite(QStringLiteral("obsidian-prospect.example"));
        f.model->scheduleSave(Field::Website);
        f.model->setContextText(QStringLiteral("Marigold Holloway signs"));
        f.model->scheduleSave(Field::Context);
        f.model->startMic();
        QTRY_VERIFY_WITH_TIMEOUT(!f.fakeAudio.openSources().isEmpty(), 10'000);
        QVERIFY(f.feedUntil([&] { return f.model->contextText().endsWith(u"Quartz budget"); }));
        // The second lets both pending saves run, so whatever they log is searched too.
        f.clock.advance(1s);
        f.model->stopMic();
        f.model->close();

        QVERIFY(log.contains(QStringLiteral("Dictation ended"))); // the log was recorded
        // The words are looked for one at a time, so a log line holding only part of a text also
        // fails.
        for (const char *secret : {"Zanzibar", "Quartz", "obsidian", "Marigold", "Holloway", "dictation-secret"})
            QVERIFY2(!log.contains(QString::fromLatin1(secret)), secret);
    }
};

QTEST_MAIN(TestAddContextModel)
#include "tst_addcontextmodel.moc"
