/*
 * Checks when a regenerated meeting summary may replace the stored one, and what then reaches the
 * disk. The first tests call the refusal, merge and drop functions directly on built summaries.
 * The next ones run the resummarizer over a store in a temporary folder and wait on the event loop
 * for its callback. The last starts the application binary as a child process and follows its
 * printed lines, exit code and store files. The scripted model is either unavailable, which leads
 * to the extractive summary labelled "on-device", or holds a prepared answer.
 */
#include "intelligence/Resummarize.h"
#include "intelligence/ScriptedLanguageModel.h"
#include "recorder/MeetingDate.h"
#include "SummaryFixture.h"
#include "support/TestFiles.h"
#include "SyncFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::intelligence;
using ph::intelligence::test::syncMeeting;
using recorder::OrvoMeeting;
using recorder::OrvoSummary;
using recorder::uuidText;

// These let the types serve as columns in the data tables and be read back with QFETCH. The macro
// has to stand at global scope, hence the full names.
Q_DECLARE_METATYPE(ph::recorder::OrvoSummary)
Q_DECLARE_METATYPE(std::optional<ph::recorder::OrvoSummary>)
Q_DECLARE_METATYPE(ph::intelligence::ResummarizeScope)

namespace {

// An upper limit and not a delay: the waits end as soon as the expected callbacks have come.
constexpr int kWaitMs = 30'000;

// Builds a summary whose lists have the given lengths, since the drop rules compare counts.
// Entries are numbered from 0, so two summaries with the same source and counts compare equal.
OrvoSummary summaryOf(const QString &source, int actions = 1, int people = 1, std::optional<int> loops = 1,
                      std::optional<int> systems = std::nullopt)
{
    OrvoSummary summary;
    summary.headline = QStringLiteral("Pilot agreed");
    summary.bullets = {QStringLiteral("Budget set")};
    summary.source = source;
    for (int i = 0; i < actions; ++i)
        summary.actionItems.append({QStringLiteral("Task %1").arg(i), std::nullopt, std::nullopt});
    // People are always set, even for a count of 0, so a summary with an unset people list cannot
    // be made with this helper.
    summary.people = QList<OrvoSummary::Person>();
    for (int i = 0; i < people; ++i)
        summary.people->append(
            {QStringLiteral("Person %1").arg(i), std::nullopt, OrvoSummary::Person::Side::Theirs, std::nullopt});
    // Open loops and systems keep unset apart from empty: std::nullopt leaves the field unset,
    // while 0 gives a list without entries. The rules below use both forms.
    if (loops) {
        summary.openLoops = QStringList();
        for (int i = 0; i < *loops; ++i)
            summary.openLoops->append(QStringLiteral("Loop %1").arg(i));
    }
    if (systems) {
        summary.systems = QStringList();
        for (int i = 0; i < *systems; ++i)
            summary.systems->append(QStringLiteral("System %1").arg(i));
    }
    return summary;
}

// With this model the summarizer falls back to its extractive result, so tests that use it need no
// prepared answers.
std::unique_ptr<ScriptedLanguageModel> unavailableModel()
{
    auto model = std::make_unique<ScriptedLanguageModel>();
    model->setAvailability(ModelAvailability::notAvailable(ModelAvailability::Reason::Other));
    return model;
}

// A store in a temporary folder and the resummarizer over it.
struct Store
{
    // The order of the members matters. The store takes its path from the folder, and the
    // resummarizer is built from the store and the summarizer, so it comes last and is destroyed
    // first.
    QTemporaryDir dir;
    recorder::OrvoHistoryStore store {dir.filePath(QStringLiteral("Meetings"))};
    MeetingSummarizer summarizer;
    OrvoResummarizer resummarizer {store, summarizer};

    explicit Store(std::unique_ptr<LanguageModel> model = unavailableModel())
        : summarizer(std::move(model))
    { }

    // Turns the callback interface into a plain return value. An empty result means that the
    // callback did not come in time, which a test must tell apart from a skipped or refused
    // outcome.
    std::optional<ResummarizeOutcome> regenerate(const OrvoMeeting &meeting, ResummarizeScope scope,
                                                 bool dryRun = false)
    {
        std::optional<ResummarizeOutcome> outcome;
        resummarizer.regenerate(meeting, scope, dryRun, [&](const ResummarizeOutcome &o) { outcome = o; });
        // The condition is tested before any waiting, so a callback that already ran inside
        // regenerate() works as well as one delivered later by the event loop.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs))
            return std::nullopt;
        return outcome;
    }
};

// Every file under a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included so that leftovers with a leading dot would also show up as a
    // difference between two snapshots. Folders are not entries themselves.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), ph::test::readAll(path));
    }
    return files;
}

} // namespace

// The tests share no state: those that touch the disk make their own temporary folder, so they can
// run alone or in any order.
class ResummarizeTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a new summary, the stored one if there is any, the scope and the exact
    // refusal text. The numbers passed to summaryOf() are actions, people, open loops and systems,
    // in that order.
    void rules_data()
    {
        QTest::addColumn<OrvoSummary>("fresh");
        QTest::addColumn<std::optional<OrvoSummary>>("stored");
        QTest::addColumn<ResummarizeScope>("scope");
        QTest::addColumn<QString>("refusal"); // empty: accepted

        const auto model = QStringLiteral("on-device AI");
        const auto partial = QStringLiteral("on-device AI (partial)");
        const auto extractive = QStringLiteral("on-device");
        // A headline of spaces and line breaks must count as missing, so the row uses one of these
        // instead of an empty string.
        OrvoSummary noHeadline = summaryOf(model);
        noHeadline.headline = QStringLiteral(" \n ");
        OrvoSummary noBullets = summaryOf(model);
        noBullets.bullets.clear();

        QTest::newRow("no headline") << noHeadline << std::optional<OrvoSummary>() << ResummarizeScope::All
                                     << QStringLiteral("the new summary has no headline");
        QTest::newRow("no key points") << noBullets << std::optional<OrvoSummary>() << ResummarizeScope::All
                                       << QStringLiteral("the new summary has no key points");
        // With nothing stored there is nothing to downgrade or drop, so even a summary without
        // actions, people and open loops is accepted.
        QTest::newRow("nothing stored, any scope")
            << summaryOf(extractive, 0, 0, std::nullopt) << std::optional<OrvoSummary>()
            << ResummarizeScope::SystemsOnly << QString();
        // The new summary has three entries in each list against one, yet it is refused: the
        // source label decides here, not the counts. A partial model summary is protected like a
        // full one.
        QTest::newRow("a partial model summary downgraded")
            << summaryOf(extractive, 3, 3, 3) << std::optional(summaryOf(partial)) << ResummarizeScope::All
            << QStringLiteral("the model failed and fell back to the extractive scorer (on-device), which would "
                              "downgrade an existing on-device AI (partial) summary");
        QTest::newRow("extractive over extractive")
            << summaryOf(extractive) << std::optional(summaryOf(extractive)) << ResummarizeScope::All << QString();
        // Only the action items shrink, 5 to 4, so 1 of 5 is reported. The nine people, loops and
        // systems on the new side do not make up for the lost task.
        QTest::newRow("one action item fewer")
            << summaryOf(model, 4, 9, 9, 9) << std::optional(summaryOf(model, 5)) << ResummarizeScope::All
            << QStringLiteral("it would drop 1 of 5 action item(s)");
        QTest::newRow("fewer people") << summaryOf(model, 1, 0) << std::optional(summaryOf(model, 1, 2))
                                      << ResummarizeScope::All
                                      << QStringLiteral("it would drop 2 of 2 named participant(s)");
        // An unset list counts as zero entries, so going from one loop to none set is a loss of 1
        // of 1.
        QTest::newRow("open loops lost") << summaryOf(model, 1, 1, std::nullopt) << std::optional(summaryOf(model))
                                         << ResummarizeScope::All
                                         << QStringLiteral("it would drop 1 of 1 open loop(s)");
        QTest::newRow("systems only, none before or after")
            << summaryOf(model) << std::optional(summaryOf(model)) << ResummarizeScope::SystemsOnly << QString();
        // Going from an empty list to an unset one loses no entry, so it is not a drop.
        QTest::newRow("systems only, an empty list before")
            << summaryOf(model) << std::optional(summaryOf(model, 1, 1, 1, 0)) << ResummarizeScope::SystemsOnly
            << QString();
        QTest::newRow("systems only, two before")
            << summaryOf(model) << std::optional(summaryOf(model, 1, 1, 1, 2)) << ResummarizeScope::SystemsOnly
            << QStringLiteral("it would drop 2 of 2 system(s)");
        // With a scope only that field counts: fewer action items elsewhere
        // do not matter.
        QTest::newRow("people only") << summaryOf(model, 0, 3, 0) << std::optional(summaryOf(model, 5, 2, 2))
                                     << ResummarizeScope::PeopleOnly << QString();
    }

    // Applies the checks in sequence: the refusal check looks at the new summary as generated, and
    // the drop check at the merged one, because only the merged summary would be written.
    void rules()
    {
        QFETCH(OrvoSummary, fresh);
        QFETCH(std::optional<OrvoSummary>, stored);
        QFETCH(ResummarizeScope, scope);
        QFETCH(QString, refusal);
        std::optional<QString> reason = resummarizeRefusalReason(fresh, stored);
        const OrvoSummary merged = mergeResummarized(fresh, stored, scope);
        // The drop check is asked only when the first check had no objection, so a row expects the
        // first reason that applies and not a list of them.
        if (!reason)
            reason = summaryDropReason(merged, stored);
        QCOMPARE(reason.value_or(QString()), refusal);
        // Without a stored summary the scope has no effect, since there are no other fields to
        // keep. The "nothing stored" row shows it with SystemsOnly.
        if (!stored)
            QCOMPARE(merged, fresh);
    }

    // A scope takes one field from the new summary and keeps the others.
    void scopes()
    {
        OrvoSummary stored = summaryOf(QStringLiteral("on-device AI"), 2, 1, 1, 1);
        stored.people = QList<OrvoSummary::Person> {
            {QStringLiteral("Dana Trackly"), std::nullopt, OrvoSummary::Person::Side::Theirs, std::nullopt}};
        OrvoSummary fresh = summaryOf(QStringLiteral("on-device AI"), 3, 2, 2, 0);
        fresh.headline = QStringLiteral("Another headline");
        // "Trackly" is also part of the stored name Dana Trackly, which sets up the systems check
        // below.
        fresh.systems = QStringList {QStringLiteral("Trackly"), QStringLiteral("Nimbly CRM")};

        OrvoSummary people = mergeResummarized(fresh, stored, ResummarizeScope::PeopleOnly);
        QCOMPARE(people.people, fresh.people);
        // Putting the stored people back undoes the one permitted change. The comparison of whole
        // summaries then shows that no other field was taken from the new one. The open loops are
        // checked in the same way.
        people.people = stored.people;
        QCOMPARE(people, stored);

        OrvoSummary loops = mergeResummarized(fresh, stored, ResummarizeScope::OpenLoopsOnly);
        QCOMPARE(loops.openLoops, fresh.openLoops);
        loops.openLoops = stored.openLoops;
        QCOMPARE(loops, stored);

        // A system that names one of the stored people is left out.
        const OrvoSummary systems = mergeResummarized(fresh, stored, ResummarizeScope::SystemsOnly);
        // The new people are Person 0 and Person 1, so "Trackly" can only have been left out
        // because of the stored people, which are the ones this scope keeps.
        QCOMPARE(systems.systems, std::optional(QStringList {QStringLiteral("Nimbly CRM")}));
        QCOMPARE(systems.headline, stored.headline);

        // With the full scope the new summary comes through as it is. Its own people do not
        // include Dana Trackly, so "Trackly" stays in its systems.
        QCOMPARE(mergeResummarized(fresh, stored, ResummarizeScope::All), fresh);
    }

    void noTranscript()
    {
        Store s;
        // A second argument of 0 gives a meeting without transcript lines; the other tests use 8.
        OrvoMeeting empty = syncMeeting(1, 0);
        QVERIFY(s.store.save(empty));
        const auto outcome = s.regenerate(empty, ResummarizeScope::All);
        QCOMPARE(
            outcome,
            std::optional(ResummarizeOutcome::skipped(QStringLiteral("this meeting has no transcript to work from"))));
    }

    // Without a stored summary the extractive one is written whole; the
    // meeting's other fields and line ids stay.
    void writtenWhole()
    {
        Store s;
        OrvoMeeting meeting = syncMeeting(2, 8);
        meeting.speakerNames = QMap<QString, QString> {{QStringLiteral("S1"), QStringLiteral("Dana")}};
        QVERIFY(s.store.save(meeting));
        // The scope asks for people only, but with no stored summary to merge into, all fields
        // must be written.
        const auto outcome = s.regenerate(meeting, ResummarizeScope::PeopleOnly);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, ResummarizeOutcome::Kind::Rewritten);
        QCOMPARE(outcome->summary->source, QStringLiteral("on-device"));
        // A second store over the same folder reads the meeting from disk, so the check does not
        // depend on anything the first store keeps in memory.
        recorder::OrvoHistoryStore reread(s.store.directory());
        const auto stored = reread.meeting(meeting.id);
        QVERIFY(stored);
        QCOMPARE(stored->summary, outcome->summary);
        // With the summary taken off, the rest must equal the meeting in its normalized form,
        // which is what the reread meeting is compared with, not the fixture as built.
        OrvoMeeting rest = *stored;
        rest.summary.reset();
        QCOMPARE(rest, meeting.normalized());
    }

    // The model over a stored extractive summary: written with the model's label.
    void modelSummaryReplacesExtractive()
    {
        auto scripted = std::make_unique<ScriptedLanguageModel>();
        scripted->answer(QStringLiteral("single"),
                         ph::intelligence::test::generated(QStringLiteral("Pilot budget and contract"),
                                                           {QStringLiteral("Budget: the pilot is agreed")}));
        // The model moves into the store's summarizer here, so its answers have to be set before
        // this line.
        Store s(std::move(scripted));
        OrvoMeeting meeting = syncMeeting(3, 8);
        // The stored summary has no actions, people or open loops, so the drop check has nothing
        // to hold against the model's answer and the test depends on the labels alone.
        meeting.summary = summaryOf(QStringLiteral("on-device"), 0, 0, std::nullopt);
        QVERIFY(s.store.save(meeting));
        const auto outcome = s.regenerate(meeting, ResummarizeScope::All);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, ResummarizeOutcome::Kind::Rewritten);
        QVERIFY(outcome->summary->isModelSummary());
        QCOMPARE(s.store.meeting(meeting.id)->summary, outcome->summary);
    }

    // A stored model summary is kept when the model is not there.
    void downgradeRefused()
    {
        Store s;
        OrvoMeeting meeting = syncMeeting(4, 8);
        // The empty lists rule out a refusal for dropped entries, which leaves the downgrade as
        // the reason. The partial label shows that it counts as a model summary here too.
        meeting.summary = summaryOf(QStringLiteral("on-device AI (partial)"), 0, 0, std::nullopt);
        QVERIFY(s.store.save(meeting));
        // Comparing raw bytes also catches a rewrite of the file with the same content in another
        // form.
        const QByteArray before = ph::test::readAll(s.store.meetingFilePath(meeting.id));
        const auto outcome = s.regenerate(meeting, ResummarizeScope::All);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, ResummarizeOutcome::Kind::Refused);
        QVERIFY(outcome->reason.contains(u"would downgrade an existing on-device AI (partial) summary"));
        QCOMPARE(ph::test::readAll(s.store.meetingFilePath(meeting.id)), before);
    }

    // A second request for the same meeting while one runs returns at once
    // and runs no summarizer; a meeting deleted meanwhile is not written.
    void inFlightAndDeleted()
    {
        Store s;
        const OrvoMeeting meeting = syncMeeting(5, 8);
        QVERIFY(s.store.save(meeting));
        QSignalSpy summaries(&s.summarizer, &MeetingSummarizer::summaryReady);
        std::optional<ResummarizeOutcome> first;
        std::optional<ResummarizeOutcome> second;
        s.resummarizer.regenerate(meeting, ResummarizeScope::All, false,
                                  [&](const ResummarizeOutcome &o) { first = o; });
        // The first request is still open when regenerate() returns, so the second request and the
        // removal below both fall within its run.
        QVERIFY(s.resummarizer.isInFlight(meeting.id));
        s.resummarizer.regenerate(meeting, ResummarizeScope::All, false,
                                  [&](const ResummarizeOutcome &o) { second = o; });
        // The removal comes before the event loop runs again, so the first request finds the
        // meeting gone when it is about to write.
        QVERIFY(s.store.remove(meeting.id));
        QVERIFY(QTest::qWaitFor([&] { return first && second; }, kWaitMs));
        QCOMPARE(*second, ResummarizeOutcome::skipped(QStringLiteral("that meeting is already being regenerated")));
        QCOMPARE(*first,
                 ResummarizeOutcome::skipped(
                     QStringLiteral("that meeting was deleted while its summary was being regenerated")));
        // One summary for two requests: the second was turned away before any summarizing, while
        // the first did its work and noticed the deletion only afterwards.
        QCOMPARE(summaries.size(), 1);
        // The mark must also be cleared when the run ends in a skip, or the meeting could not be
        // regenerated again.
        QVERIFY(!s.resummarizer.isInFlight(meeting.id));
        // Writing the result after the removal would have brought the deleted meeting back.
        QVERIFY(!QFile::exists(s.store.meetingFilePath(meeting.id)));
    }

    void batch_data()
    {
        // An entry is either a bare variable name, which is set to "1", or a name and value joined
        // by an equals sign.
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("failingWrite");
        QTest::addColumn<int>("exitStatus");
        QTest::newRow("rewrites") << QStringList() << false << 0;
        QTest::newRow("a write fails") << QStringList() << true << 1;
        // The blocked write is set up here as well, yet the expected status is 0, because a dry
        // run does not get as far as writing.
        QTest::newRow("dry run") << QStringList {QStringLiteral("PH_ORVO_RESUMMARIZE_DRYRUN")} << true << 0;
        QTest::newRow("a switch not exactly 1")
            << QStringList {QStringLiteral("PH_ORVO_RESUMMARIZE_DRYRUN=yes")} << false << 0;
    }

    // The batch in the application binary over a store of fixture meetings:
    // oldest first, one line each, the totals, and the exit status.
    void batch()
    {
        QFETCH(QStringList, switches);
        QFETCH(bool, failingWrite);
        QFETCH(int, exitStatus);
        QTemporaryDir home;
        const QString meetingsDir = home.filePath(QStringLiteral("store/Meetings"));
        QVERIFY(QDir().mkpath(meetingsDir));
        // Listed newest first by the store; handled oldest first.
        const OrvoMeeting fresh = syncMeeting(1, 8); // rewritten
        const OrvoMeeting silent = syncMeeting(2, 0); // no transcript
        // Its lists are empty, so the refusal in the output comes from the downgrade rule and not
        // from dropped entries.
        OrvoMeeting kept = syncMeeting(3, 8); // a model summary the extractive one must not replace
        kept.summary = summaryOf(QStringLiteral("on-device AI"), 0, 0, std::nullopt);
        QList<OrvoMeeting> fixtures {kept, silent, fresh};
        OrvoMeeting unwritable = syncMeeting(4, 8);
        if (failingWrite) {
            // Read from another file name; its own name is taken by a folder.
            fixtures.prepend(unwritable);
            // A folder with the name of the target file makes the write fail without changing
            // permissions, which would not stop a privileged user.
            QVERIFY(QDir().mkpath(QDir(meetingsDir).filePath(uuidText(unwritable.id) + QStringLiteral(".json"))));
        }
        for (const OrvoMeeting &meeting : fixtures) {
            const QString name = meeting.id == unwritable.id ? QStringLiteral("copied-meeting.json")
                                                             : uuidText(meeting.id) + QStringLiteral(".json");
            // The fixtures are written directly and not through the store, which makes it possible
            // to give one of them a file name that does not match its id.
            ph::test::writeAll(QDir(meetingsDir).filePath(name), meeting.toFileBytes());
        }
        // Taken after the fixtures are in place and before the application starts, so any
        // difference later comes from the application.
        const auto before = snapshot(home.filePath(QStringLiteral("store")));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing the XDG folders into the temporary folder keeps the child process away from the
        // settings and data of the user who runs the tests.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
        environment.insert(QStringLiteral("PH_UITEST_STORE_ROOT"), home.filePath(QStringLiteral("store")));
        environment.insert(QStringLiteral("PH_ORVO_RESUMMARIZE"), QStringLiteral("1"));
        for (const QString &entry : switches) {
            const QStringList parts = entry.split(u'=');
            // A bare name has no second part, so value() supplies "1"; an entry ending in "=yes"
            // passes "yes".
            environment.insert(parts.first(), parts.value(1, QStringLiteral("1")));
        }
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(PH_APP_BINARY), {});
        QVERIFY(app.waitForFinished(120'000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), exitStatus);

        // Compares whole entries, so the row that sets the switch to "yes" counts as a normal run
        // and expects files to be rewritten.
        const bool dryRun = switches.contains(QStringLiteral("PH_ORVO_RESUMMARIZE_DRYRUN"));
        // Blank lines are dropped, so the positions below count only lines with text.
        const QStringList lines = QString::fromUtf8(app.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const auto id8 = [](const OrvoMeeting &meeting) {
            return uuidText(meeting.id).left(8);
        };
        QCOMPARE(lines.value(0),
                 QStringLiteral("PH_ORVO_RESUMMARIZE: %1 stored meetings%2")
                     .arg(fixtures.size())
                     .arg(dryRun ? QStringLiteral(" (DRY RUN - nothing will be written)") : QString()));
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("engine: UNAVAILABLE — ")), qPrintable(lines.value(1)));
        // The old counts are 0 because this meeting has no summary yet. At least one new bullet is
        // required, while actions and people may stay at 0.
        const QRegularExpression statistics(
            QStringLiteral(
                "^%1: \\d+\\.\\ds  bullets 0->[1-9]\\d*  actions 0->\\d+ \\(\\d+ owned, \\d+ dated\\)  openLoops \\d+  "
                "people 0->\\d+  systems .+  \\[on-device\\]$")
                .arg(id8(fresh)));
        QVERIFY2(statistics.match(lines.value(2)).hasMatch(), qPrintable(lines.value(2)));
        int next = 3;
        // A dry run also prints the summary it would have written. The length of that block
        // varies, so the test checks its first line and then jumps to its closing line.
        if (dryRun) {
            QVERIFY2(lines.value(next).startsWith(QStringLiteral("    headline: ")), qPrintable(lines.value(next)));
            // Only the text of the lines is counted, without speaker labels or line breaks.
            qsizetype characters = 0;
            for (const auto &line : fresh.lines)
                characters += line.text.size();
            const qsizetype end = lines.indexOf(QStringLiteral("    transcript was %1 chars").arg(characters));
            // Also fails when the closing line is not found, because indexOf() then returns -1.
            QVERIFY(end > next);
            next = int(end) + 1;
        }
        QCOMPARE(lines.value(next++), id8(silent) + QStringLiteral(": SKIP — no transcript lines"));
        const QRegularExpression refused(
            QStringLiteral("^%1: REFUSED after \\d+\\.\\ds — the model failed and fell back to the extractive scorer "
                           "\\(on-device\\), which would downgrade an existing on-device AI summary; keeping the old "
                           "one$")
                .arg(id8(kept)));
        QVERIFY2(refused.match(lines.value(next)).hasMatch(), qPrintable(lines.value(next)));
        ++next;
        // Expected totals: a dry run rewrites nothing, and the kept model summary is refused in
        // every row. That refusal alone leaves the exit status at 0.
        int rewritten = dryRun ? 0 : 1;
        int refusedOrFailed = 1;
        if (failingWrite) {
            // The meeting that cannot be written is the newest, so it comes last. Its summary is
            // made before the write is tried, so its statistics line appears even when the write
            // fails.
            QVERIFY2(lines.value(next++).startsWith(id8(unwritable) + QStringLiteral(": ")),
                     qPrintable(lines.value(next - 1)));
            if (!dryRun) {
                QCOMPARE(lines.value(next++),
                         id8(unwritable)
                             + QStringLiteral(": WRITE FAILED — old summary left in "
                                              "place"));
                // The totals put refused and failed meetings together, giving 2 here, but only the
                // failed write turns the exit status to 1.
                ++refusedOrFailed;
            } else {
                // The search starts at the current line, so it cannot find the closing line of the
                // first meeting's block again.
                next = int(lines.indexOf(QRegularExpression(QStringLiteral("^    transcript was .*")), next)) + 1;
            }
        }
        QCOMPARE(lines.value(next++),
                 QStringLiteral("PH_ORVO_RESUMMARIZE: done — %1 rewritten, 1 skipped (no "
                                "transcript), %2 refused/failed")
                     .arg(rewritten)
                     .arg(refusedOrFailed));
        // Any further output would make the list longer than the position reached, so stray lines
        // after the totals fail the test.
        QCOMPARE(lines.size(), next);

        const auto after = snapshot(home.filePath(QStringLiteral("store")));
        if (dryRun) {
            // Equal maps mean the same file names as well as the same bytes, so a dry run may not
            // leave a new file behind either.
            QCOMPARE(after, before);
            return;
        }
        const QString freshFile = QStringLiteral("Meetings/") + uuidText(fresh.id) + QStringLiteral(".json");
        QVERIFY(after.value(freshFile) != before.value(freshFile));
        // Skipped and refused meetings must keep their exact bytes, not just an equal summary.
        for (const OrvoMeeting &unchanged : {silent, kept}) {
            const QString file = QStringLiteral("Meetings/") + uuidText(unchanged.id) + QStringLiteral(".json");
            QCOMPARE(after.value(file), before.value(file));
        }
        // The write goes to the name made from the id, which is blocked; the file the meeting was
        // read from must stay as it was.
        if (failingWrite)
            QCOMPARE(after.value(QStringLiteral("Meetings/copied-meeting.json")),
                     before.value(QStringLiteral("Meetings/copied-meeting.json")));
    }
};

// A core application is enough, with no display needed. It supplies the event loop that the waits
// and the callbacks depend on.
QTEST_GUILESS_MAIN(ResummarizeTest)
#include "tst_resummarize.moc"
