/*
 * Has stored meetings summarised again and saves a result only if it passes two checks. regenerate
 * handles one meeting, resummarizeMarked walks the marked ones through it, and runBatch walks the
 * whole store with its own loop. Each path gets a fresh summary from produce, tests it, merges the
 * fields in scope into the stored summary, and tests the merged result for losses before saving.
 * The work is asynchronous: a walk asks for its next meeting only after the current one is
 * answered, and the callbacks share the walk's state until it ends.
 */
#include "intelligence/Resummarize.h"

#include "core/BuildKind.h"
#include "intelligence/CleanupRules.h"
#include "intelligence/ResummarizeMarks.h"
#include "recorder/MeetingDate.h"
#include "recorder/SpeakerAttribution.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace ph::intelligence {

using recorder::OrvoMeeting;
using recorder::OrvoSummary;

namespace {

Q_LOGGING_CATEGORY(lcResummarize, "com.Tarnwick.Mirel.intelligence.OrvoResummarize", QtInfoMsg)

qsizetype countOf(const std::optional<QStringList> &list)
{
    // A list that was never written counts like an empty one, so going from one to the other is no
    // loss in summaryDropReason.
    return list ? list->size() : 0;
}

qsizetype peopleCount(const std::optional<OrvoSummary> &summary)
{
    return summary && summary->people ? summary->people->size() : 0;
}

QString scopeText(ResummarizeScope scope)
{
    switch (scope) {
    case ResummarizeScope::All: return {};
    case ResummarizeScope::PeopleOnly:
        return QStringLiteral(" (PEOPLE ONLY - only `people` is written; every other field is kept)");
    case ResummarizeScope::OpenLoopsOnly:
        return QStringLiteral(" (OPEN LOOPS ONLY - only `openLoops` is written; every other field is kept)");
    case ResummarizeScope::SystemsOnly:
        return QStringLiteral(" (SYSTEMS ONLY - only `systems` is written; every other field is kept)");
    }
    return {};
}

QString statisticsLine(const QString &id8, const QString &elapsed, const std::optional<OrvoSummary> &stored,
                       const OrvoSummary &accepted)
{
    qsizetype owned = 0;
    qsizetype dated = 0;
    for (const OrvoSummary::ActionItem &item : accepted.actionItems) {
        if (item.owner)
            ++owned;
        if (item.due)
            ++dated;
    }
    // "-" means the summary has no systems list at all, "none" that the list is there but empty.
    QString systems = QStringLiteral("-");
    if (accepted.systems)
        systems = accepted.systems->isEmpty() ? QStringLiteral("none") : accepted.systems->join(QStringLiteral(", "));
    // The numbers left of the arrows are 0 when nothing was stored. The last call passes the
    // systems and the source together, so both are filled in at one go and a "%" followed by a
    // digit in a system's name is not taken for a placeholder.
    return QStringLiteral("%1: %2  bullets %3->%4  actions %5->%6 (%7 owned, %8 dated)  openLoops %9  ")
               .arg(id8, elapsed)
               .arg(stored ? stored->bullets.size() : 0)
               .arg(accepted.bullets.size())
               .arg(stored ? stored->actionItems.size() : 0)
               .arg(accepted.actionItems.size())
               .arg(owned)
               .arg(dated)
               .arg(countOf(accepted.openLoops))
        + QStringLiteral("people %1->%2  systems %3  [%4]")
              .arg(peopleCount(stored))
              .arg(peopleCount(accepted))
              .arg(systems, accepted.source);
}

QStringList detailLines(const OrvoSummary &fresh, const OrvoMeeting &meeting)
{
    QStringList lines;
    lines << QStringLiteral("    headline: ") + fresh.headline;
    for (const QString &bullet : fresh.bullets)
        lines << QStringLiteral("    • ") + bullet;
    for (const OrvoSummary::ActionItem &item : fresh.actionItems) {
        QString line = QStringLiteral("    → ");
        if (item.owner && !item.owner->isEmpty())
            line += *item.owner + QStringLiteral(": ");
        line += item.task;
        if (item.due && !item.due->isEmpty())
            line += QStringLiteral(" (due ") + *item.due + u')';
        lines << line;
    }
    for (const QString &loop : fresh.openLoops.value_or(QStringList()))
        lines << QStringLiteral("    ? ") + loop;
    for (const OrvoSummary::Person &person : fresh.people.value_or(QList<OrvoSummary::Person>())) {
        QString line = QStringLiteral("    ~ ") + person.name;
        if (person.role)
            line += QStringLiteral(" (") + *person.role + u')';
        if (person.side != OrvoSummary::Person::Side::Unknown)
            line += QStringLiteral(" [") + recorder::personSideText(person.side) + u']';
        lines << line;
    }
    // Counts UTF-16 units of the spoken text alone, without speakers or separators.
    qsizetype characters = 0;
    for (const recorder::TranscriptLine &line : meeting.lines)
        characters += line.text.size();
    lines << QStringLiteral("    transcript was %1 chars").arg(characters);
    return lines;
}

OrvoMeeting withSummary(const OrvoMeeting &meeting, const OrvoSummary &summary)
{
    // Works on a copy of the whole meeting, so every field but the summary is carried over before
    // normalized() is applied.
    OrvoMeeting updated = meeting;
    updated.summary = summary;
    return updated.normalized();
}

} // namespace

ResummarizeSwitches ResummarizeSwitches::fromEnvironment()
{
    ResummarizeSwitches switches;
    // Outside developer builds the environment is not read, and the switches keep their defaults.
    if (!developerBuild())
        return switches;
    const auto on = [](const char *name) {
        // Only the exact value "1" switches something on; "true", "0" or an unset variable does
        // not.
        return qEnvironmentVariable(name) == u"1";
    };
    switches.requested = on("PH_ORVO_RESUMMARIZE");
    switches.dryRun = on("PH_ORVO_RESUMMARIZE_DRYRUN");
    // The scopes exclude each other. If several variables are set, the first in this order wins:
    // loops, people, systems. With none set, the default scope stays.
    if (on("PH_ORVO_RESUMMARIZE_LOOPS_ONLY"))
        switches.scope = ResummarizeScope::OpenLoopsOnly;
    else if (on("PH_ORVO_RESUMMARIZE_PEOPLE_ONLY"))
        switches.scope = ResummarizeScope::PeopleOnly;
    else if (on("PH_ORVO_RESUMMARIZE_SYSTEMS_ONLY"))
        switches.scope = ResummarizeScope::SystemsOnly;
    return switches;
}

std::optional<QString> resummarizeRefusalReason(const OrvoSummary &fresh, const std::optional<OrvoSummary> &stored)
{
    // A headline of nothing but white space counts as missing.
    if (fresh.headline.trimmed().isEmpty())
        return QStringLiteral("the new summary has no headline");
    if (fresh.bullets.isEmpty())
        return QStringLiteral("the new summary has no key points");
    // Only the step from a model summary down to an extractive one is refused. An extractive
    // summary may still replace another extractive one, or fill the place where none was stored.
    if (stored && stored->isModelSummary() && !fresh.isModelSummary()) {
        return QStringLiteral("the model failed and fell back to the extractive scorer (%1), which would downgrade an "
                              "existing %2 summary")
            .arg(fresh.source, stored->source);
    }
    return std::nullopt;
}

OrvoSummary mergeResummarized(const OrvoSummary &fresh, const std::optional<OrvoSummary> &stored,
                              ResummarizeScope scope)
{
    // With nothing stored there are no other fields to keep, so even a narrow scope takes the
    // fresh summary whole.
    if (!stored || scope == ResummarizeScope::All)
        return fresh;
    OrvoSummary merged = *stored;
    switch (scope) {
    case ResummarizeScope::All: break;
    case ResummarizeScope::PeopleOnly: merged.people = fresh.people; break;
    case ResummarizeScope::OpenLoopsOnly: merged.openLoops = fresh.openLoops; break;
    case ResummarizeScope::SystemsOnly:
        // The people are kept in this scope, so the new systems are filtered against the stored
        // people and not the fresh ones. A fresh summary without a systems list clears the stored
        // one here; if that had 3 entries, summaryDropReason then refuses with "it would drop 3 of
        // 3 system(s)".
        if (fresh.systems)
            merged.systems
                = dropSystemsNamingPeople(*fresh.systems, stored->people.value_or(QList<OrvoSummary::Person>()));
        else
            merged.systems = std::nullopt;
        break;
    }
    return merged;
}

// Compares numbers, not contents: four action items replaced by four different ones pass, while
// five reduced to three give "it would drop 2 of 5 action item(s)". It must get the merged
// summary, because fields outside the scope are equal there and cannot count as lost. Bullets are
// not compared, and the first loss found is the one reported.
std::optional<QString> summaryDropReason(const OrvoSummary &merged, const std::optional<OrvoSummary> &stored)
{
    if (!stored)
        return std::nullopt;
    const auto lost = [](qsizetype before, qsizetype after, const char *what) -> std::optional<QString> {
        if (after >= before)
            return std::nullopt;
        return QStringLiteral("it would drop %1 of %2 %3").arg(before - after).arg(before).arg(QLatin1String(what));
    };
    if (auto reason = lost(stored->actionItems.size(), merged.actionItems.size(), "action item(s)"))
        return reason;
    if (auto reason = lost(peopleCount(stored), peopleCount(merged), "named participant(s)"))
        return reason;
    if (auto reason = lost(countOf(stored->openLoops), countOf(merged.openLoops), "open loop(s)"))
        return reason;
    return lost(countOf(stored->systems), countOf(merged.systems), "system(s)");
}

OrvoResummarizer::OrvoResummarizer(recorder::OrvoHistoryStore &store, MeetingSummarizer &summarizer, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_summarizer(summarizer)
{
    // A meeting deleted while its summary is rewritten ends that summary.
    connect(&store, &recorder::OrvoHistoryStore::removed, this, [this](const QUuid &id) { m_summarizer.cancel(id); });
}

void OrvoResummarizer::resummarizeMarked(ResummarizeMarks &marks, std::function<void(int)> done)
{
    if (!done)
        done = [](int) {
        };
    // Only one marked pass runs at a time. A second call is answered at once with 0 and leaves the
    // running pass alone.
    if (m_markedPass)
        return done(0);
    m_markedPass = true;
    struct Pass
    {
        QList<QUuid> ids;
        qsizetype next = 0;
        int rewritten = 0;
        int byTheModel = 0; // of those rewritten
    };
    auto pass = std::make_shared<Pass>();
    // The ids are taken once at the start, so a meeting marked during the pass waits for the next
    // one.
    pass->ids = marks.ids();
    // The marks may be destroyed while a summary is being made. The next step then sees null and
    // ends the pass with what was done so far.
    QPointer<ResummarizeMarks> guard(&marks);
    // The function holds a shared pointer to itself, which keeps it alive between answers after
    // this method has returned. That cycle must be broken by hand when the pass ends.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, pass, guard, step, done] {
        if (!guard || pass->next >= pass->ids.size()) {
            // Cleared before the callback runs, so that the callback can start another pass.
            m_markedPass = false;
            const int rewritten = pass->rewritten;
            // The two messages split the total: with 5 rewritten, 3 of them by the model, they
            // report 3 and 2.
            if (pass->byTheModel > 0)
                qCInfo(lcResummarize, "%d marked meeting(s) got the model's summary", pass->byTheModel);
            if (rewritten > pass->byTheModel)
                qCInfo(lcResummarize,
                       "%d marked meeting(s) were summarised again without the model (it did not answer); they stay "
                       "marked",
                       rewritten - pass->byTheModel);
            // Ending the cycle destroys this very function and what it holds:
            // keep what is still needed on the stack first.
            const std::function<void(int)> finished = done;
            *step = nullptr;
            return finished(rewritten);
        }
        const QUuid id = pass->ids[pass->next++];
        const std::optional<OrvoMeeting> meeting = m_store.meeting(id);
        if (!meeting) {
            // The meeting is gone, so its mark has no more use. The next step goes through the
            // event loop, so a long run of deleted meetings does not nest calls ever deeper.
            guard->unmark(id);
            return QTimer::singleShot(0, this, [step] { (*step)(); });
        }
        // Read before the work starts and compared when the answer comes. If the serial has
        // changed by then, the mark stays for a later pass, even though this result was settled.
        const int serial = guard->serial(id);
        regenerate(
            *meeting, ResummarizeScope::All, false, [pass, guard, step, id, serial](const ResummarizeOutcome &outcome) {
                using Kind = ResummarizeOutcome::Kind;
                const bool byTheModel
                    = outcome.kind == Kind::Rewritten && outcome.summary && outcome.summary->isModelSummary();
                if (outcome.kind == Kind::Rewritten)
                    ++pass->rewritten;
                if (byTheModel)
                    ++pass->byTheModel;
                // Done with: the model's summary written, or nothing
                // to do. An extractive summary again (the server gone
                // meanwhile) or a failed write leaves the mark.
                const bool settled = outcome.kind == Kind::Skipped || outcome.kind == Kind::Refused || byTheModel;
                // Rewriting can take long enough for the marks to be destroyed, hence the null
                // test before the serial is read.
                if (guard && settled && guard->serial(id) == serial)
                    guard->unmark(id);
                (*step)();
            });
    };
    (*step)();
}

void OrvoResummarizer::produce(const OrvoMeeting &meeting, std::function<void(const OrvoSummary &)> done)
{
    // The names help the summarizer only; the stored ones do not change.
    const std::optional<QString> company
        = meeting.company ? std::optional<QString>(meeting.company->name) : std::nullopt;
    OrvoMeeting named = meeting;
    named.speakerNames = recorder::resolveSpeakerNames(meeting.lines, company, meeting.speakerNames)
                             .value_or(QMap<QString, QString>());
    // The company's name is the one hint given; without a company, or with an empty name, the list
    // stays empty.
    QStringList hints;
    if (company && !company->isEmpty())
        hints << *company;
    m_summarizer.summarize(named, hints, this, std::move(done));
}

void OrvoResummarizer::regenerate(const OrvoMeeting &meeting, ResummarizeScope scope, bool dryRun,
                                  std::function<void(const ResummarizeOutcome &)> done)
{
    // Early answers go through the event loop, so on these paths the callback never runs before
    // regenerate has returned. This also keeps resummarizeMarked from recursing through a series
    // of skipped meetings. If this object is destroyed first, the callback is not called.
    const auto answer = [this, done](const ResummarizeOutcome &outcome) {
        QTimer::singleShot(0, this, [done, outcome] { done(outcome); });
    };
    if (meeting.lines.isEmpty())
        return answer(ResummarizeOutcome::skipped(QStringLiteral("this meeting has no transcript to work from")));
    // An id stays in the set from here until finish removes it, so two callers cannot have the
    // same meeting rewritten at once.
    if (m_inFlight.contains(meeting.id))
        return answer(ResummarizeOutcome::skipped(QStringLiteral("that meeting is already being regenerated")));
    const QUuid id = meeting.id;
    m_inFlight.insert(id);
    produce(meeting, [this, id, scope, dryRun, done](const OrvoSummary &fresh) {
        // Every way out below must go through finish, or the meeting would count as in progress
        // for good. The id is removed before the callback, which may then ask for the same meeting
        // again.
        const auto finish = [this, id, done](const ResummarizeOutcome &outcome) {
            m_inFlight.remove(id);
            done(outcome);
        };
        // Edits made meanwhile (speaker names, company) survive.
        const std::optional<OrvoMeeting> stored = m_store.meeting(id);
        // Returning here, before the save, keeps a meeting deleted meanwhile from being written
        // again.
        if (!stored) {
            return finish(ResummarizeOutcome::skipped(
                QStringLiteral("that meeting was deleted while its summary was being regenerated")));
        }
        // This check and the next compare with the summary stored now, not with the one the caller
        // passed in, which may be out of date.
        if (const auto reason = resummarizeRefusalReason(fresh, stored->summary))
            return finish(ResummarizeOutcome::refused(*reason));
        const OrvoSummary merged = mergeResummarized(fresh, stored->summary, scope);
        if (const auto reason = summaryDropReason(merged, stored->summary))
            return finish(ResummarizeOutcome::refused(*reason));
        // A dry run passes the same checks and reports the merged summary as rewritten, but leaves
        // the store as it is.
        if (dryRun)
            return finish(ResummarizeOutcome::rewritten(merged));
        if (!m_store.save(withSummary(*stored, merged))) {
            qCWarning(lcResummarize, "the regenerated summary of a meeting could not be written");
            return finish(ResummarizeOutcome::writeFailed());
        }
        finish(ResummarizeOutcome::rewritten(merged));
    });
}

// The batch

struct OrvoResummarizer::Batch
{
    ResummarizeSwitches switches;
    // The list is taken when the batch starts; meetings stored later are not visited.
    QList<OrvoMeeting> meetings;
    qsizetype next = 0;
    int rewritten = 0;
    int skipped = 0;
    int refusedOrFailed = 0;
    // Alone decides the result handed to done: 1 after any failed write, otherwise 0. Refused
    // summaries do not change it.
    bool writeFailed = false;
    std::function<void(int)> done;
};

void OrvoResummarizer::printLine(const QString &line, bool toLog)
{
    // noquote() keeps the line as it is; a QString would otherwise be logged in quotes with
    // special characters escaped.
    if (toLog)
        qCInfo(lcResummarize).noquote() << line;
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Output to a pipe or file is usually buffered, so without the flush the lines of a long batch
    // would appear late.
    std::fflush(stdout);
}

void OrvoResummarizer::emitLine(const QString &line, bool toLog)
{
    // A sink replaces both the standard output and the log, and toLog then has no effect.
    if (m_sink)
        m_sink(line);
    else
        printLine(line, toLog);
}

void OrvoResummarizer::runBatch(const ResummarizeSwitches &switches, std::function<void(int)> done)
{
    auto batch = std::make_shared<Batch>();
    batch->switches = switches;
    batch->meetings = m_store.meetings();
    // Oldest meeting first; those with the same start keep the store's order.
    std::stable_sort(batch->meetings.begin(), batch->meetings.end(),
                     [](const OrvoMeeting &a, const OrvoMeeting &b) { return a.startedAt < b.startedAt; });
    batch->done = std::move(done);
    m_batch = batch;

    emitLine(QStringLiteral("PH_ORVO_RESUMMARIZE: %1 stored meetings").arg(batch->meetings.size())
             + (switches.dryRun ? QStringLiteral(" (DRY RUN - nothing will be written)") : QString())
             + scopeText(switches.scope));
    // Informative only: each meeting chooses its engine again.
    const std::optional<QString> unavailable = m_summarizer.availabilityText();
    emitLine(QStringLiteral("engine: ")
             + (unavailable ? QStringLiteral("UNAVAILABLE — ") + *unavailable : QStringLiteral("on-device AI")));
    // The first meeting starts from the event loop, so runBatch returns before any of them is
    // handled and done cannot run inside this call.
    QTimer::singleShot(0, this, [this] { batchNext(); });
}

void OrvoResummarizer::batchNext()
{
    // The local pointer keeps the batch alive after m_batch is reset below, while its callback is
    // still needed.
    const std::shared_ptr<Batch> batch = m_batch;
    if (!batch)
        return;
    if (batch->next >= batch->meetings.size()) {
        emitLine(QStringLiteral("PH_ORVO_RESUMMARIZE: done — %1 rewritten, %2 skipped (no transcript), %3 "
                                "refused/failed")
                     .arg(batch->rewritten)
                     .arg(batch->skipped)
                     .arg(batch->refusedOrFailed));
        // Reset before the callback, so that the callback can start a new batch without having it
        // cleared here.
        m_batch.reset();
        if (batch->done)
            batch->done(batch->writeFailed ? 1 : 0);
        return;
    }
    // The position moves on before the work starts, so a meeting is taken once, whether it is
    // rewritten, refused or skipped.
    const OrvoMeeting meeting = batch->meetings[batch->next++];
    const QString id8 = recorder::uuidText(meeting.id).left(8);
    if (meeting.lines.isEmpty()) {
        emitLine(id8 + QStringLiteral(": SKIP — no transcript lines"));
        ++batch->skipped;
        // Goes through the event loop, so many meetings in a row without a transcript do not build
        // up nested calls.
        QTimer::singleShot(0, this, [this] { batchNext(); });
        return;
    }
    // Shared with the callback, because the answer comes after this function has returned. It
    // measures the whole wait for the summary: 12340 ms is shown as "12.3s".
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    produce(meeting, [this, batch, meeting, id8, timer](const OrvoSummary &fresh) {
        const QString elapsed = QString::asprintf("%.1fs", double(timer->elapsed()) / 1000.0);
        const std::optional<OrvoSummary> &stored = meeting.summary;
        std::optional<QString> reason = resummarizeRefusalReason(fresh, stored);
        const OrvoSummary merged = mergeResummarized(fresh, stored, batch->switches.scope);
        // The drop check runs only when the fresh summary was not refused already, so the first
        // reason found is the one printed.
        if (!reason)
            reason = summaryDropReason(merged, stored);
        if (reason) {
            emitLine(id8 + QStringLiteral(": REFUSED after ") + elapsed + QStringLiteral(" — ") + *reason
                     + QStringLiteral("; keeping the old one"));
            ++batch->refusedOrFailed;
        } else {
            emitLine(statisticsLine(id8, elapsed, stored, merged));
            // A dry run prints the contents of the fresh summary, not the merged one, and raises
            // no counter, so its closing line reports 0 rewritten.
            if (batch->switches.dryRun) {
                // Summary content: shown to the developer, never logged.
                for (const QString &line : detailLines(fresh, meeting))
                    emitLine(line, false);
            } else if (m_store.save(withSummary(meeting, merged))) {
                ++batch->rewritten;
            } else {
                emitLine(id8 + QStringLiteral(": WRITE FAILED — old summary left in place"));
                ++batch->refusedOrFailed;
                // The batch goes on after a failed write; the flag only remembers it for the final
                // result.
                batch->writeFailed = true;
            }
        }
        // Reached after every outcome, since the batch ends only when batchNext finds no meeting
        // left.
        batchNext();
    });
}

} // namespace ph::intelligence

#include "moc_Resummarize.cpp"
