/*
 * Runs fixed inputs through the recorder's logic and collects a line of text for whatever does not
 * come out as expected. run() hands the shared audio server to runChecks(), which passes a single
 * QStringList through the groups; from that list report() makes the printed verdict and run() the
 * exit status. A failure is recorded and the checks carry on, so one launch can report several.
 * Two of the steps may wait in a local event loop, so the code needs an application object, and
 * other queued events can be delivered meanwhile.
 */
#include "harness/RecorderSelfTest.h"

#include "harness/HarnessOutput.h"
#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/OrvoSignal.h"
#include "platform/audio/AudioServer.h"
#include "recorder/OrvoEnrollment.h"
#include "recorder/OrvoSpeechRules.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorder/RecorderWidget.h"
#include "speech/OrvoModelManager.h"
#include "speech/SelfTest.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>

#include <algorithm>

namespace ph::harness {

namespace {

using recorder::TranscriptLine;
using Speaker = recorder::TranscriptLine::Speaker;

TranscriptLine fixtureLine(Speaker speaker, const QString &text)
{
    return TranscriptLine::make(speaker, text, QDateTime::currentDateTimeUtc());
}

void check(QStringList &failures, bool holds, const QString &name)
{
    if (!holds)
        failures.append(name);
}

// Flattens an action item to one searchable text. An empty owner or due date counts the same as an
// absent one: owner "You", task "Send it" and due "today" give "You: Send it (due today)", while
// the task alone gives "Send it".
QString actionText(const recorder::OrvoSummary::ActionItem &item)
{
    QString text = item.owner && !item.owner->isEmpty() ? *item.owner + QStringLiteral(": ") + item.task : item.task;
    if (item.due && !item.due->isEmpty())
        text += QStringLiteral(" (due ") + *item.due + u')';
    return text;
}

// Both conditions must hold for the same signal, so a price inside a competitor signal does not
// satisfy a pricing query. The default empty text is contained in every string, which turns the
// call into a test of the kind alone.
bool hasKind(const QList<intelligence::OrvoSignal> &found, intelligence::OrvoSignal::Kind kind,
             const QString &containing = {})
{
    return std::any_of(found.cbegin(), found.cend(), [&](const intelligence::OrvoSignal &signal) {
        return signal.kind == kind && signal.text.contains(containing);
    });
}

} // namespace

void RecorderSelfTest::expect(QStringList &failures, const QString &actual, const QString &expected,
                              const QString &name)
{
    // Passing the three texts to one arg() call substitutes them in a single pass, so a "%1" that
    // happens to stand in one of them is printed as it is; chained calls would replace it.
    if (actual != expected)
        failures.append(QStringLiteral("%1: expected \"%2\", got \"%3\"").arg(name, expected, actual));
}

void RecorderSelfTest::checkElapsedLabels(QStringList &failures)
{
    // The rows sit on either side of the points where the format changes. Below 3600 seconds there
    // is no hour field and the minutes are not padded (60 gives "1:00"); from 3600 on the lower
    // two fields have two digits, so 3661 = 3600 + 60 + 1 gives "1:01:01".
    const struct
    {
        const char *name;
        qint64 seconds;
        const char *expected;
    } cases[] = {
        {"elapsed 0", 0, "0:00"},
        {"elapsed pads seconds", 9, "0:09"},
        {"elapsed just under a minute", 59, "0:59"},
        {"elapsed minute rollover", 60, "1:00"},
        {"elapsed just under an hour", 3599, "59:59"},
        {"elapsed hour rollover adds the hour field", 3600, "1:00:00"},
        {"elapsed past an hour", 3661, "1:01:01"},
        {"elapsed clamps negatives", -5, "0:00"},
    };
    for (const auto &item : cases)
        expect(failures, recorder::formatElapsed(item.seconds), QString::fromUtf8(item.expected),
               QString::fromUtf8(item.name));
}

void RecorderSelfTest::checkExtractiveSummary(QStringList &failures)
{
    intelligence::LocalExtractiveSummarizer summarizer;
    // One call with a line for each case tested below: a price, a decision maker, a filler reply
    // and a promise. Both speakers appear because the headline check depends on it. Rewording a
    // line means revisiting the fragments searched for below, such as "$4,200" and "migration
    // plan".
    const QList<TranscriptLine> call {
        fixtureLine(Speaker::Me, QStringLiteral("Thanks for hopping on.")),
        fixtureLine(Speaker::Them, QStringLiteral("We're paying about $4,200 a month keeping the old Cisco alive.")),
        fixtureLine(Speaker::Me, QStringLiteral("Ok.")),
        fixtureLine(Speaker::Them, QStringLiteral("The CEO wants it replaced this quarter, honestly.")),
        fixtureLine(Speaker::Me, QStringLiteral("I'll send over a migration plan on Thursday.")),
    };
    // 780 seconds are 13 × 60, hence the "13 min" in the expected headline. The length has to come
    // from this argument, as the fixture lines are all stamped within moments of each other.
    const recorder::OrvoSummary summary = summarizer.summarize(call, 780);
    const auto anyBullet = [&](const QString &part) {
        return std::any_of(summary.bullets.cbegin(), summary.bullets.cend(),
                           [&](const QString &bullet) { return bullet.contains(part); });
    };
    expect(failures, summary.headline, QStringLiteral("13 min · both sides captured"),
           QStringLiteral("headline uses real duration + both-sides"));
    check(failures, anyBullet(QStringLiteral("$4,200")), QStringLiteral("the money line survives into the bullets"));
    check(failures, anyBullet(QStringLiteral("CEO")), QStringLiteral("the authority line survives into the bullets"));
    check(failures, !anyBullet(QStringLiteral("Ok")), QStringLiteral("filler is dropped, not summarized"));
    check(failures,
          std::any_of(summary.actionItems.cbegin(), summary.actionItems.cend(),
                      [](const auto &item) { return actionText(item).contains(QStringLiteral("migration plan")); }),
          QStringLiteral("the commitment becomes an action item"));
    // Looks inside the bullet for the first 12 characters of some call line, full stops removed:
    // the price line is searched as "We're paying". A bullet may therefore add words around a line
    // or shorten its end and still pass. all_of() is true for an empty list, so it is the money
    // and CEO checks above that make sure there are bullets to examine.
    const bool extracted = std::all_of(summary.bullets.cbegin(), summary.bullets.cend(), [&](const QString &bullet) {
        return std::any_of(call.cbegin(), call.cend(), [&](const TranscriptLine &line) {
            return bullet.contains(QString(line.text).remove(u'.').left(12));
        });
    });
    check(failures, extracted, QStringLiteral("every bullet is extracted from a real line — nothing invented"));

    const recorder::OrvoSummary micOnly = summarizer.summarize(
        {fixtureLine(Speaker::Me, QStringLiteral("Budget is capped at $35k for the year."))}, 60);
    expect(failures, micOnly.headline, QStringLiteral("1 min · your side only"),
           QStringLiteral("mic-only call is not sold as both-sides"));
    const recorder::OrvoSummary empty = summarizer.summarize({}, 0);
    expect(failures, empty.headline, QStringLiteral("Nothing was transcribed"),
           QStringLiteral("empty transcript is honest"));
    check(failures, empty.bullets.isEmpty(), QStringLiteral("empty transcript invents no bullets"));

    using intelligence::LocalExtractiveSummarizer;
    check(failures, intelligence::hasCommitmentCue(QStringLiteral("I'll follow up tomorrow")),
          QStringLiteral("commitment: I'll"));
    check(failures, intelligence::hasCommitmentCue(QStringLiteral("let's schedule a deep dive")),
          QStringLiteral("commitment: let's"));
    check(failures, !intelligence::hasCommitmentCue(QStringLiteral("the weather is nice")),
          QStringLiteral("non-commitment stays out"));
    check(failures, LocalExtractiveSummarizer::lineScore(QStringLiteral("uh yeah")) == 0,
          QStringLiteral("fragments score zero"));
    // This pins an order and no figures, so the weights can be tuned as long as the priced
    // contract line stays ahead of the small talk.
    check(failures,
          LocalExtractiveSummarizer::lineScore(QStringLiteral("We are paying $4,200 a month on the contract"))
              > LocalExtractiveSummarizer::lineScore(QStringLiteral("We had a nice chat about the weather today")),
          QStringLiteral("money/contract outranks small talk"));
}

void RecorderSelfTest::checkWidgetModes(QStringList &failures)
{
    using recorder::OrvoWidgetMode;
    check(failures, !OrvoWidgetMode::armed(QStringLiteral("Zoom"), std::nullopt).isRecordingForm(),
          QStringLiteral("armed is not yet recording"));
    check(failures, !OrvoWidgetMode::error(QStringLiteral("x")).isRecordingForm(), QStringLiteral("error is not live"));
}

void RecorderSelfTest::checkSignals(QStringList &failures)
{
    using intelligence::OrvoSignal;
    using Kind = OrvoSignal::Kind;
    // listA holds the vendor spoken in the fixture, RingCentral, next to two that are not; listB
    // holds just a vendor that is not spoken. Together they show that a competitor signal needs
    // both the list and the transcript to name the vendor.
    const QStringList listA {QStringLiteral("RingCentral"), QStringLiteral("Cisco"), QStringLiteral("Dialpad")};
    const QStringList listB {QStringLiteral("Dialpad")};
    const auto them = [](const QString &text) {
        return QList<TranscriptLine> {fixtureLine(Speaker::Them, text)};
    };
    const QList<TranscriptLine> quoted
        = them(QStringLiteral("We looked at RingCentral but we're paying $4,200 a month today."));

    check(failures, OrvoSignal::detect({}, listA).isEmpty(),
          QStringLiteral("no transcript → NO signals (never a placeholder)"));
    check(failures, OrvoSignal::detect(them(QStringLiteral("How was your weekend?")), listA).isEmpty(),
          QStringLiteral("a call with no competitor and no price shows NO chips"));
    const QList<OrvoSignal> found = OrvoSignal::detect(quoted, listA);
    check(failures, hasKind(found, Kind::Competitor, QStringLiteral("RingCentral")),
          QStringLiteral("the competitor chip names the vendor that was ACTUALLY said"));
    check(failures, hasKind(found, Kind::Pricing, QStringLiteral("$4,200")),
          QStringLiteral("the pricing chip quotes the price that was ACTUALLY said"));
    check(failures,
          std::none_of(found.cbegin(), found.cend(),
                       [](const OrvoSignal &signal) { return signal.text.contains(QStringLiteral("Cisco")); }),
          QStringLiteral("no Cisco chip on a call where Cisco was never mentioned"));
    check(failures, !hasKind(OrvoSignal::detect(quoted, listB), Kind::Competitor),
          QStringLiteral("a vendor absent from the rep's list is not chipped"));
    const QList<OrvoSignal> noList = OrvoSignal::detect(quoted, {});
    check(failures, !hasKind(noList, Kind::Competitor),
          QStringLiteral("no competitor list → no competitor chips (no built-in vendors)"));
    check(failures, hasKind(noList, Kind::Pricing),
          QStringLiteral("pricing is universal — detected even with no competitor list"));
    check(failures,
          hasKind(OrvoSignal::detect(them(QStringLiteral("We looked at Ring Central last year.")), listA),
                  Kind::Competitor),
          QStringLiteral("a brand name split by the transcriber is still recognised"));
    // Keeps the order and the count of the signals, so the comparison below fails on a reordering
    // or a dropped signal as well as on a changed id.
    const auto ids = [](const QList<OrvoSignal> &signalList) {
        QStringList texts;
        for (const OrvoSignal &signal : signalList)
            texts.append(signal.id());
        return texts;
    };
    check(failures, ids(OrvoSignal::detect(quoted, listA)) == ids(OrvoSignal::detect(quoted, listA)),
          QStringLiteral("signal identity is stable across recomputes"));
}

void RecorderSelfTest::checkEnrollmentMatching(QStringList &failures)
{
    namespace enrollment = recorder::OrvoEnrollment;
    const QString name = QStringLiteral("Maria");
    const QString misheard = QStringLiteral("Mario");
    const QStringList tokens
        = enrollment::uniqueTokens(enrollment::script(name, QStringLiteral("Parleyhound"), QStringLiteral("Dialpad")));
    // arg() fills both "%1" places, so the real name does not occur in the heard text at all and
    // cannot be matched by accident.
    const QList<enrollment::Match> matches = enrollment::match(
        tokens,
        QStringLiteral("Hi this is %1 from Parleyhound. Folks ask %1 how we stack up against Dialpad.").arg(misheard));
    // Returns a pointer into matches, which stays valid because the list is const and lives to the
    // end of the function. A token without an entry gives null, and the checks test for that
    // first, so a missing token is a failure and not a crash.
    const auto first = [&](const QString &token) -> const enrollment::Match * {
        const auto found = std::find_if(matches.cbegin(), matches.cend(),
                                        [&](const enrollment::Match &item) { return item.token == token; });
        return found == matches.cend() ? nullptr : &*found;
    };
    const enrollment::Match *nameMatch = first(name);
    check(failures, nameMatch && nameMatch->kind != enrollment::Match::Kind::Hit,
          QStringLiteral("misheard name is not a hit"));
    check(failures, nameMatch && nameMatch->kind == enrollment::Match::Kind::Miss && nameMatch->nearest == misheard,
          QStringLiteral("misheard name proposes the heard word as the correction source"));
    const enrollment::Match *company = first(QStringLiteral("Parleyhound"));
    check(failures, company && company->kind != enrollment::Match::Kind::Miss,
          QStringLiteral("a correctly-heard token stays a hit"));
    check(failures,
          std::any_of(matches.cbegin(), matches.cend(),
                      [](const enrollment::Match &item) {
                          return item.kind == enrollment::Match::Kind::Miss && item.nearest.has_value();
                      }),
          QStringLiteral("a misheard fixture yields at least one confirmable correction"));
}

void RecorderSelfTest::checkRecordGate(QStringList &failures)
{
    speech::OrvoModelManager models;
    recorder::OrvoTranscriptionCoordinator coordinator(models);
    coordinator.setRecordGate([] { return false; });
    coordinator.start(false);
    // A refused start answers at once; a start the gate let through (a feed
    // file or auto-start switch) is given a moment and then stopped.
    if (coordinator.isRunning() || coordinator.status() != QLatin1String("Sign in to record")) {
        // Half a second of event processing lets a start that works through queued calls show
        // itself before the state is read; the timer ends the loop in any case.
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    check(failures, !coordinator.isRunning(),
          QStringLiteral("a closed record gate must leave the session NOT running"));
    check(failures, coordinator.status() == QLatin1String("Sign in to record"),
          QStringLiteral("a gated start names the reason ('Sign in to record')"));
    // Stops a session that did start before the coordinator and then the models are destroyed, in
    // reverse order of declaration, at the end of the function.
    if (coordinator.isRunning())
        coordinator.shutDown();
}

bool RecorderSelfTest::micSelectionIsSafeOffTheGuiThread(platform::audio::AudioServer &server)
{
    QFuture<bool> probe = speech::dispatchMicSelectionProbe(server);
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    // Connected before setFuture(), so that the finished signal cannot be emitted with nobody
    // listening.
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(probe);
    // A probe that is done already needs no loop. If it finishes between this test and exec(),
    // nothing is lost: the watcher's event stays queued until the loop runs and then quits it.
    if (!probe.isFinished())
        loop.exec();
    // A cancelled future can finish without a result, and result() must not be read then. The
    // count is tested first, and such a probe counts as failed.
    return probe.resultCount() > 0 && probe.result();
}

QStringList RecorderSelfTest::runChecks(platform::audio::AudioServer &server)
{
    QStringList failures;
    checkElapsedLabels(failures);
    checkExtractiveSummary(failures);
    checkWidgetModes(failures);
    checkSignals(failures);
    checkEnrollmentMatching(failures);
    checkRecordGate(failures);
    if (!micSelectionIsSafeOffTheGuiThread(server))
        failures.append(
            QStringLiteral("preferredInputDeviceID() must be callable from the audio thread without trapping"));
    return failures;
}

QStringList RecorderSelfTest::report(const QStringList &failures)
{
    if (failures.isEmpty())
        return {QStringLiteral("PH_ORVO_SELFTEST: PASS")};
    QStringList lines {QStringLiteral("PH_ORVO_SELFTEST: FAIL (%1)").arg(failures.size())};
    for (const QString &failure : failures)
        lines.append(QStringLiteral("  \u2717 ") + failure);
    return lines;
}

int RecorderSelfTest::run()
{
    // The printed verdict and the exit status come from this one list, so they cannot disagree.
    const QStringList failures = runChecks(platform::audio::AudioServer::shared());
    HarnessOutput::lines(report(failures));
    return failures.isEmpty() ? 0 : 1;
}

} // namespace ph::harness
