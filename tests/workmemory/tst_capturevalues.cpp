// The capture values: status lines, equality, merging redaction records,
// refusal sentences and the redaction record's JSON.

#include "workmemory/WorkMemoryCapture.h"

#include <QTest>

using namespace ph::workmemory;
using State = WorkMemoryCaptureState;

// These are plain value tests: each one builds its values, compares them and needs no screen,
// window or clock. Exact sentences are compared, so a change of wording must be made here too.
class TestCaptureValues : public QObject
{
    Q_OBJECT

private slots:
    // The time left matters only for a state that has an end; the 0 in the other rows is a filler
    // that statusText() ignores.
    void statusText_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<qint64>("msecsLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("off") << State::off() << qint64(0) << "Off";
        QTest::newRow("running") << State::running() << qint64(0) << "Reading the window you are in";
        QTest::newRow("needs permission")
            << State::needsPermission() << qint64(0) << "Needs Accessibility permission to read your screen";
        // An absent end means an endless pause. The rows below pass an empty QDateTime instead,
        // which is an end that is present but not yet set, and statusText() fills it in.
        QTest::newRow("paused without end")
            << State::paused(std::nullopt) << qint64(0) << "Paused until you quit Parleyhound";
        // Minutes are rounded up: 59000 and 60000 ms give 1, 61000 gives 2, and 120000 stays at 2.
        QTest::newRow("59 s") << State::paused(QDateTime()) << qint64(59000) << "Paused, back in 1 minute";
        QTest::newRow("60 s") << State::paused(QDateTime()) << qint64(60000) << "Paused, back in 1 minute";
        QTest::newRow("61 s") << State::paused(QDateTime()) << qint64(61000) << "Paused, back in 2 minutes";
        QTest::newRow("120 s") << State::paused(QDateTime()) << qint64(120000) << "Paused, back in 2 minutes";
        QTest::newRow("an hour") << State::paused(QDateTime()) << qint64(3600000) << "Paused, back in 60 minutes";
        // An end 90 s in the past must not give zero or negative minutes; the text stays at 1
        // minute.
        QTest::newRow("end passed") << State::paused(QDateTime()) << qint64(-90000) << "Paused, back in 1 minute";
    }
    void statusText()
    {
        QFETCH(State, state);
        QFETCH(qint64, msecsLeft);
        QFETCH(QString, text);
        // A fixed moment passed in as the present makes the result independent of the real clock.
        const QDateTime now(QDate(2025, 3, 3), QTime(10, 0), Qt::UTC);
        // Only a state that already holds an end gets one. Setting it without this check would
        // also give an end to the endless pause.
        if (state.pausedUntil)
            state.pausedUntil = now.addMSecs(msecsLeft);
        QCOMPARE(state.statusText(now), text);
    }

    void equality()
    {
        const QDateTime end(QDate(2025, 3, 3), QTime(10, 0), Qt::UTC);
        // The end is part of the value: two pauses one second apart are different states.
        QVERIFY(State::paused(end) != State::paused(end.addSecs(1)));
        QVERIFY(State::paused(std::nullopt) == State::paused(std::nullopt));
        QVERIFY(State::paused(std::nullopt) != State::running());
        QVERIFY(State::running() == State::running());

        // The same host under two categories gives two different reasons, so the category has to
        // be compared along with the text.
        QVERIFY(ExclusionReason::domainCategory(DomainCategory::Banking, "a.example")
                != ExclusionReason::domainCategory(DomainCategory::Health, "a.example"));
        QVERIFY(ExclusionReason::terminal("xterm") != ExclusionReason::terminal("kitty"));
        QVERIFY(ExclusionReason::selfCapture() == ExclusionReason::selfCapture());

        // Here the moment called end serves as the start of the pause, and the duration is added
        // to it: five minutes is 300 s, an hour 3600 s.
        const auto pause = WorkMemoryPause::pauseFor(WorkMemoryPause::Duration::FiveMinutes, end);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the comma inside the braces.
        QCOMPARE(pause, (PauseState {true, end.addSecs(300)}));
        QCOMPARE(WorkMemoryPause::pauseFor(WorkMemoryPause::Duration::OneHour, end).until, end.addSecs(3600));
        // A pause until relaunch is active but has no end, unlike the default value below, which
        // is not active at all.
        QCOMPARE(WorkMemoryPause::pauseFor(WorkMemoryPause::Duration::UntilRelaunch, end), (PauseState {true, {}}));
        QCOMPARE(PauseState {}, (PauseState {false, std::nullopt}));
    }

    void merge()
    {
        const QList<QList<RedactionRecord>> lists {
            {{"Scrollback", 3}}, {{"Credit Card Number", 1}, {"Scrollback", 2}}, {}};
        // Counts of the same detector are added across lists, 3 + 2 = 5, and the empty list adds
        // nothing. The order is not that of first appearance: Scrollback is met first but comes
        // second.
        QCOMPARE(mergeRedactionRecords(lists), (QList<RedactionRecord> {{"Credit Card Number", 1}, {"Scrollback", 5}}));
        QVERIFY(mergeRedactionRecords({}).isEmpty());
        QVERIFY(mergeRedactionRecords({{}, {}}).isEmpty());
    }

    // The sentences for applications leave out the matched entry, such as "xterm", while the one
    // for a web page names both the host and its category.
    void explanations_data()
    {
        QTest::addColumn<ExclusionReason>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("password manager")
            << ExclusionReason::passwordManager("org.keepassxc") << "Not captured: this app is a password manager.";
        QTest::newRow("credential surface") << ExclusionReason::systemCredentialSurface("gcr-prompter")
                                            << "Not captured: this is a system password surface.";
        QTest::newRow("terminal") << ExclusionReason::terminal("xterm")
                                  << "Not captured: Parleyhound does not read terminals.";
        QTest::newRow("banking") << ExclusionReason::domainCategory(DomainCategory::Banking, "bank.example")
                                 << "Not captured: bank.example is in the banking category.";
        QTest::newRow("out of scope") << ExclusionReason::outOfScope("org.example")
                                      << "Not captured: this app is not in your capture scope.";
        QTest::newRow("self") << ExclusionReason::selfCapture() << "Not captured: this is Parleyhound's own window.";
        QTest::newRow("lists missing")
            << ExclusionReason::denylistUnavailable()
            << "Not captured: the exclusion list could not be read, so nothing from the web was captured.";
    }
    void explanations()
    {
        QFETCH(ExclusionReason, reason);
        QFETCH(QString, text);
        QCOMPARE(reason.explanation(), text);
    }

    void categories()
    {
        QStringList texts;
        // Each category must survive the way to text and back, so a new category needs both
        // directions.
        for (DomainCategory category : kAllDomainCategories) {
            texts.append(domainCategoryText(category));
            QCOMPARE(domainCategoryFromText(texts.last()), category);
        }
        // The order of the constant is checked too, not just its contents.
        QCOMPARE(texts, (QStringList {"adult", "banking", "health"}));
        // Reading is case-sensitive: only the lower-case spelling is accepted.
        QVERIFY(!domainCategoryFromText(u"Banking"));
    }

    void redactionJson()
    {
        const auto parse = [](const char *text) {
            return ph::Json::parse(text);
        };
        // Unknown keys are ignored, so a record with additional fields can still be read.
        QCOMPARE(RedactionRecord::fromJson(parse(R"({"detector":"Bearer Token","count":2,"extra":true})")),
                 (RedactionRecord {"Bearer Token", 2}));
        // A missing count is an error and does not become 0; the next check shows that a number
        // written as a string is not converted either.
        QVERIFY_THROWS_EXCEPTION(std::exception, RedactionRecord::fromJson(parse(R"({"detector":"Bearer Token"})")));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 RedactionRecord::fromJson(parse(R"({"detector":"Bearer Token","count":"2"})")));
        // Both sides are compared as parsed JSON, so spacing does not matter, but a surplus or
        // missing key would fail.
        QVERIFY((RedactionRecord {"Scrollback", 4}).toJson() == parse(R"({"detector":"Scrollback","count":4})"));
    }
};

QTEST_GUILESS_MAIN(TestCaptureValues)
#include "tst_capturevalues.moc"
