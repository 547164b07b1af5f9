#include "harness/DiarizerSelfTest.h"

#include "core/Json.h"
#include "harness/Env.h"
#include "harness/HarnessOutput.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace ph::harness {

namespace {

using recorder::SpeakerTurn;
using recorder::TranscriptLine;

const QString kE2e = QStringLiteral("[diarize-e2e] ");
const QString kCmp = QStringLiteral("[diarize-cmp] ");
const QString kScore = QStringLiteral("[diarize-score] ");

QString mark(bool holds)
{
    return holds ? QStringLiteral("\u2705 ") : QStringLiteral("\u274C ");
}

QStringList distinctIds(const QList<SpeakerTurn> &turns)
{
    QSet<QString> ids;
    for (const SpeakerTurn &turn : turns)
        ids.insert(turn.speakerId);
    QStringList sorted(ids.cbegin(), ids.cend());
    sorted.sort();
    return sorted;
}

QString listNotation(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(u'"' + item + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

bool isTimed(const TranscriptLine &line)
{
    return line.startMs && line.endMs && *line.startMs < *line.endMs;
}

// A file name with no folder part: never "", ".", ".." nor a path.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(QChar(0));
}

std::optional<std::pair<QString, qint64>> largestOverlap(const TranscriptLine &line, const QList<SpeakerTurn> &turns)
{
    const QHash<QString, qint64> overlaps = recorder::speakerOverlaps(*line.startMs, *line.endMs, turns);
    std::optional<std::pair<QString, qint64>> best;
    QStringList ids = overlaps.keys();
    ids.sort(); // ties go to the first id in text order
    for (const QString &id : ids) {
        if (!best || overlaps.value(id) > best->second)
            best = std::pair {id, overlaps.value(id)};
    }
    return best;
}

// Diarizes on a pool thread, then hands the outcome to `done` on the GUI thread.
template<typename Result, typename Work, typename Done> void runOffThread(Work work, Done done)
{
    auto *watcher = new QFutureWatcher<Result>();
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, watcher, [watcher, done] {
        done(watcher->result());
        watcher->deleteLater();
    });
    auto promise = std::make_shared<QPromise<Result>>();
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
}

[[noreturn]] void finish(const DiarizerSelfTest::Outcome &outcome)
{
    HarnessOutput::lines(outcome.lines);
    HarnessOutput::exitNow(outcome.status);
}

struct Timed
{
    speech::Diarization result;
    double seconds = 0;
};

Timed diarizeTimed(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    Timed timed {speech::Diarizer().diarizeFile(path), 0};
    timed.seconds = double(timer.nsecsElapsed()) / 1e9;
    return timed;
}

void runEndToEnd(const QString &path)
{
    HarnessOutput::line(kE2e + QStringLiteral("file: ") + path);
    HarnessOutput::line(kE2e + QStringLiteral("isSupported: true"));
    runOffThread<Timed>(
        [path] { return diarizeTimed(path); },
        [path](const Timed &timed) { finish(DiarizerSelfTest::endToEnd(path, timed.result, timed.seconds)); });
}

void runCompare(const QStringList &paths)
{
    using Results = QList<std::pair<QString, speech::Diarization>>;
    runOffThread<Results>(
        [paths] {
            Results results;
            for (const QString &path : paths)
                results.append({path, speech::Diarizer().diarizeFile(path)});
            return results;
        },
        [](const Results &results) { finish(DiarizerSelfTest::compare(results)); });
}

void runMeetingScore(const QString &path)
{
    const std::optional<DiarizerSelfTest::StoredMeeting> meeting = DiarizerSelfTest::readMeeting(path);
    if (!meeting)
        finish({{kScore + QStringLiteral("cannot read meeting json at ") + path}, 1});
    QStringList lookedFor;
    const std::optional<QString> audio = DiarizerSelfTest::findAudio(path, *meeting, &lookedFor);
    if (!audio) {
        finish({{kScore + QStringLiteral("no audio beside ") + path + QStringLiteral(" (looked for ")
                 + listNotation(lookedFor) + u')'},
                1});
    }
    bool canRun = false;
    const DiarizerSelfTest::Outcome header
        = DiarizerSelfTest::scoreHeader(path, *meeting, QFileInfo(*audio).fileName(), &canRun);
    if (!canRun)
        finish(header);
    HarnessOutput::lines(header.lines);
    runOffThread<Timed>(
        [audioPath = *audio] { return diarizeTimed(audioPath); },
        [meeting = *meeting](const Timed &timed) {
            finish(DiarizerSelfTest::scoreBody(meeting, DiarizerSelfTest::speakerTurns(timed.result), timed.seconds));
        });
}

} // namespace

QStringList DiarizerSelfTest::comparePaths(const QString &value)
{
    return value.split(u',', Qt::SkipEmptyParts);
}

bool DiarizerSelfTest::runIfRequested()
{
    const QStringList paths = comparePaths(Env::text("PH_DIARIZE_COMPARE"));
    if (paths.size() >= 2) {
        runCompare(paths);
        return true;
    }
    const QString meeting = Env::text("PH_DIARIZE_MEETING");
    if (!meeting.isEmpty()) {
        runMeetingScore(meeting);
        return true;
    }
    const QString selfTest = Env::text("PH_DIARIZE_SELFTEST");
    if (!selfTest.isEmpty()) {
        runEndToEnd(selfTest);
        return true;
    }
    return false;
}

QList<SpeakerTurn> DiarizerSelfTest::speakerTurns(const speech::Diarization &result)
{
    QList<SpeakerTurn> turns;
    for (const speech::DiarizedTurn &turn : result.turns)
        turns.append({turn.speakerId, turn.startMs, turn.endMs});
    return turns;
}

DiarizerSelfTest::Outcome DiarizerSelfTest::endToEnd(const QString &path, const speech::Diarization &result,
                                                     double elapsedSeconds)
{
    Q_UNUSED(path)
    Outcome outcome;
    QStringList &lines = outcome.lines;
    int failures = 0;
    const auto checkLine = [&](bool holds, const QString &text) {
        lines.append(kE2e + mark(holds) + text);
        if (!holds)
            ++failures;
    };
    QList<SpeakerTurn> turns = speakerTurns(result);
    const qsizetype speakers = distinctIds(turns).size();
    const qsizetype embeddings = qsizetype(result.embeddings.size());
    lines.append(kE2e
                 + QStringLiteral("turns=%1 speakers=%2 embeddings=%3 elapsed=%4s")
                       .arg(turns.size())
                       .arg(speakers)
                       .arg(embeddings)
                       .arg(elapsedSeconds, 0, 'f', 1));
    QList<SpeakerTurn> ordered = turns;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SpeakerTurn &a, const SpeakerTurn &b) { return a.startMs < b.startMs; });
    for (const SpeakerTurn &turn : ordered)
        lines.append(kE2e + QStringLiteral("  %1: %2\u2013%3ms").arg(turn.speakerId).arg(turn.startMs).arg(turn.endMs));

    checkLine(!turns.isEmpty(), QStringLiteral("the diarizer produced turns"));
    checkLine(speakers >= 2,
              QStringLiteral("two distinct voices separate into \u22652 speakers (got %1)").arg(speakers));
    checkLine(embeddings == speakers,
              QStringLiteral("every speaker carries a voice embedding (%1 of %2)").arg(embeddings).arg(speakers));
    checkLine(std::all_of(result.embeddings.cbegin(), result.embeddings.cend(),
                          [](const auto &entry) { return !entry.second.empty(); }),
              QStringLiteral("no embedding is empty"));

    qint64 lastEnd = 0;
    for (const SpeakerTurn &turn : turns)
        lastEnd = std::max(lastEnd, turn.endMs);
    QList<TranscriptLine> windows;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qint64 end = 5000; end <= lastEnd; end += 5000) {
        windows.append(TranscriptLine::make(TranscriptLine::Speaker::Them, QStringLiteral("w%1").arg(end - 5000), now,
                                            end - 5000, end));
    }
    const QHash<QUuid, QString> attributed = recorder::attributeFarEndLines(windows, turns);
    const int contested = recorder::countContestedLines(windows, turns);
    lines.append(kE2e
                 + QStringLiteral("windows=%1 attributed=%2 contested=%3")
                       .arg(windows.size())
                       .arg(attributed.size())
                       .arg(contested));
    QSet<QString> attributedIds;
    for (const TranscriptLine &window : windows) {
        const QString speaker = attributed.value(window.id);
        if (!speaker.isEmpty())
            attributedIds.insert(speaker);
        lines.append(kE2e
                     + QStringLiteral("  window %1\u2013%2ms \u2192 %3")
                           .arg(*window.startMs)
                           .arg(*window.endMs)
                           .arg(speaker.isEmpty() ? QStringLiteral("(unattributed)") : speaker));
    }
    checkLine(!attributed.isEmpty(), QStringLiteral("windows are attributed to speakers"));
    checkLine(attributedIds.size() >= 2,
              QStringLiteral("attribution yields more than one speaker across the conversation"));
    const QString first = windows.isEmpty() ? QString() : attributed.value(windows.first().id);
    const QString last = windows.isEmpty() ? QString() : attributed.value(windows.last().id);
    if (!first.isEmpty() && !last.isEmpty()) {
        checkLine(
            first == last,
            QStringLiteral("a speaker who resumes after someone else keeps the same id (%1 vs %2)").arg(first, last));
    } else {
        checkLine(false, QStringLiteral("first and last windows are both attributed"));
    }
    lines.append(failures == 0 ? kE2e + QStringLiteral("ALL PASSED")
                               : kE2e + QStringLiteral("%1 FAILURE(S)").arg(failures));
    outcome.status = failures == 0 ? 0 : 1;
    return outcome;
}

DiarizerSelfTest::Outcome DiarizerSelfTest::compare(const QList<std::pair<QString, speech::Diarization>> &results)
{
    Outcome outcome;
    QList<std::pair<QString, speech::Embedding>> collected;
    for (const auto &[path, result] : results) {
        std::map<QString, qint64> talk;
        for (const speech::DiarizedTurn &turn : result.turns)
            talk[turn.speakerId] += turn.endMs - turn.startMs;
        // The dominant voice: the most talk time, the first id in text order on a tie.
        const auto dominant = std::max_element(talk.cbegin(), talk.cend(),
                                               [](const auto &a, const auto &b) { return a.second < b.second; });
        const auto embedding
            = dominant == talk.cend() ? result.embeddings.cend() : result.embeddings.find(dominant->first);
        if (embedding == result.embeddings.cend()) {
            outcome.lines.append(kCmp + path + QStringLiteral(": no embedding"));
            continue;
        }
        outcome.lines.append(kCmp + path
                             + QStringLiteral(": speakers=%1 dim=%2").arg(talk.size()).arg(embedding->second.size()));
        collected.append({path, embedding->second});
    }
    for (qsizetype i = 0; i < collected.size(); ++i) {
        for (qsizetype j = i + 1; j < collected.size(); ++j) {
            const speech::Embedding &a = collected.at(i).second;
            const speech::Embedding &b = collected.at(j).second;
            if (a.size() != b.size())
                continue;
            float squared = 0, dot = 0, normA = 0, normB = 0;
            for (size_t k = 0; k < a.size(); ++k) {
                squared += (a[k] - b[k]) * (a[k] - b[k]);
                dot += a[k] * b[k];
                normA += a[k] * a[k];
                normB += b[k] * b[k];
            }
            const float euclid = std::sqrt(squared);
            const float cosineDist
                = 1.0f - dot / std::max(std::sqrt(normA) * std::sqrt(normB), std::numeric_limits<float>::min());
            outcome.lines.append(kCmp
                                 + QStringLiteral("%1 vs %2  euclid=%3  cosineDist=%4")
                                       .arg(collected.at(i).first, collected.at(j).first)
                                       .arg(double(euclid), 0, 'f', 4)
                                       .arg(double(cosineDist), 0, 'f', 4));
        }
    }
    outcome.lines.append(kCmp
                         + QStringLiteral("DONE \u2014 compare euclid against the clustering threshold (default 0.6)"));
    return outcome;
}

std::optional<DiarizerSelfTest::StoredMeeting> DiarizerSelfTest::readMeeting(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Json document = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!document.is_object() || !document.contains("id") || !document["id"].is_string() || !document.contains("lines")
        || !document["lines"].is_array())
        return std::nullopt;
    StoredMeeting meeting;
    meeting.id = QString::fromStdString(document["id"].get<std::string>());
    if (const auto name = document.find("audioFileName"); name != document.end() && name->is_string())
        meeting.audioFileName = QString::fromStdString(name->get<std::string>());
    else if (name != document.end() && !name->is_null())
        return std::nullopt;
    if (const auto duration = document.find("durationSeconds");
        duration != document.end() && duration->is_number_integer())
        meeting.durationSeconds = duration->get<qint64>();
    else if (duration != document.end() && !duration->is_null())
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Json &line : document["lines"]) {
        // A line that does not decode is left out; the others are scored.
        if (!line.is_object() || !line.contains("speaker") || !line["speaker"].is_string() || !line.contains("text")
            || !line["text"].is_string())
            continue;
        const auto optionalMs = [&](const char *key) -> std::optional<qint64> {
            const auto found = line.find(key);
            if (found == line.end() || !found->is_number_integer())
                return std::nullopt;
            return found->get<qint64>();
        };
        const bool nearEnd = line["speaker"].get<std::string>() == "You";
        TranscriptLine converted
            = TranscriptLine::make(nearEnd ? TranscriptLine::Speaker::Me : TranscriptLine::Speaker::Them,
                                   QString::fromStdString(line["text"].get<std::string>()), now);
        converted.startMs = optionalMs("startMs");
        converted.endMs = optionalMs("endMs");
        meeting.lines.append(converted);
    }
    return meeting;
}

std::optional<QString> DiarizerSelfTest::findAudio(const QString &meetingPath, const StoredMeeting &meeting,
                                                   QStringList *lookedFor)
{
    QStringList names;
    if (isBareName(meeting.id)) {
        names.append(meeting.id + QStringLiteral(".analysis.wav"));
        names.append(meeting.id + QStringLiteral(".farend.wav"));
    }
    if (meeting.audioFileName && isBareName(*meeting.audioFileName))
        names.append(*meeting.audioFileName);
    if (lookedFor)
        *lookedFor = names;
    const QDir folder = QFileInfo(meetingPath).absoluteDir();
    for (const QString &name : names) {
        const QFileInfo candidate(folder.filePath(name));
        if (candidate.isFile())
            return candidate.filePath();
    }
    return std::nullopt;
}

DiarizerSelfTest::Outcome DiarizerSelfTest::scoreHeader(const QString &path, const StoredMeeting &meeting,
                                                        const QString &audioName, bool *canRun)
{
    Q_UNUSED(path)
    Outcome outcome;
    QString first = kScore + QStringLiteral("meeting=") + meeting.id + QStringLiteral(" audio=") + audioName;
    if (QFileInfo(audioName).suffix().toLower() == QLatin1String("m4a"))
        first += QStringLiteral("  (AAC replay copy \u2014 measured comparable to PCM, see above)");
    outcome.lines.append(first);
    const qsizetype nearEnd
        = std::count_if(meeting.lines.cbegin(), meeting.lines.cend(),
                        [](const TranscriptLine &line) { return line.speaker == TranscriptLine::Speaker::Me; });
    const qsizetype timed = std::count_if(meeting.lines.cbegin(), meeting.lines.cend(), isTimed);
    outcome.lines.append(kScore
                         + QStringLiteral("duration=%1s lines=%2 You=%3 Them=%4 timed=%5")
                               .arg(meeting.durationSeconds.value_or(-1))
                               .arg(meeting.lines.size())
                               .arg(nearEnd)
                               .arg(meeting.lines.size() - nearEnd)
                               .arg(timed));
    *canRun = timed > 0;
    if (!*canRun) {
        outcome.lines.append(kScore + QStringLiteral("every line is untimed \u2014 nothing to align against"));
        outcome.status = 1;
    }
    return outcome;
}

DiarizerSelfTest::Outcome DiarizerSelfTest::scoreBody(const StoredMeeting &meeting, const QList<SpeakerTurn> &turns,
                                                      double elapsedSeconds)
{
    Outcome outcome;
    QStringList &lines = outcome.lines;
    const QStringList ids = distinctIds(turns);
    lines.append(kScore
                 + QStringLiteral("speakers=%1 turns=%2 elapsed=%3s")
                       .arg(ids.size())
                       .arg(turns.size())
                       .arg(elapsedSeconds, 0, 'f', 1));
    if (turns.isEmpty()) {
        lines.append(kScore + QStringLiteral("the diarizer produced nothing"));
        outcome.status = 1;
        return outcome;
    }
    std::map<QString, std::pair<qint64, qint64>> coverage; // id -> (You, Them)
    for (const TranscriptLine &line : meeting.lines) {
        if (!isTimed(line))
            continue;
        const QHash<QString, qint64> overlaps = recorder::speakerOverlaps(*line.startMs, *line.endMs, turns);
        for (auto it = overlaps.cbegin(); it != overlaps.cend(); ++it) {
            auto &totals = coverage[it.key()];
            (line.speaker == TranscriptLine::Speaker::Me ? totals.first : totals.second) += it.value();
        }
    }
    lines.append(kScore + QStringLiteral("\u2500\u2500 cluster coverage (ms against the channel split) \u2500\u2500"));
    for (const QString &id : ids) {
        const auto [you, them] = coverage[id];
        const qint64 sum = you + them;
        const double purity = sum == 0 ? 0.0 : double(std::max(you, them)) / double(sum) * 100.0;
        lines.append(kScore
                     + QStringLiteral("  %1: You=%2ms Them=%3ms \u2192 %4 %5% pure")
                           .arg(id)
                           .arg(you)
                           .arg(them)
                           .arg(you < them ? QStringLiteral("Them") : QStringLiteral("You"))
                           .arg(purity, 0, 'f', 0));
    }
    const std::optional<QString> nearEndId = recorder::nearEndSpeakerId(meeting.lines, turns);
    lines.append(kScore + QStringLiteral("rep cluster: ") + nearEndId.value_or(QStringLiteral("UNIDENTIFIED")));

    QList<TranscriptLine> farEnd;
    for (const TranscriptLine &line : meeting.lines) {
        if (line.speaker == TranscriptLine::Speaker::Them)
            farEnd.append(line);
    }
    int claimed = 0;
    if (nearEndId) {
        for (const TranscriptLine &line : farEnd) {
            if (!isTimed(line))
                continue;
            const auto best = largestOverlap(line, turns);
            if (best && best->first == *nearEndId)
                ++claimed;
        }
    }
    const QHash<QUuid, QString> attributed = recorder::attributeFarEndLines(meeting.lines, turns);
    QSet<QString> clusterSet;
    for (const QString &id : attributed)
        clusterSet.insert(id);
    QStringList clusters(clusterSet.cbegin(), clusterSet.cend());
    clusters.sort();
    lines.append(kScore
                 + QStringLiteral("Them lines: %1 attributed=%2 declined=%3 \u2192 clusters %4")
                       .arg(farEnd.size())
                       .arg(attributed.size())
                       .arg(farEnd.size() - attributed.size())
                       .arg(listNotation(clusters)));
    lines.append(kScore + QStringLiteral("far-end lines the rep's cluster would have claimed: %1").arg(claimed));
    lines.append(kScore
                 + QStringLiteral("contested windows: %1").arg(recorder::countContestedLines(meeting.lines, turns)));
    const QList<SpeakerTurn> others = recorder::removingNearEndTurns(meeting.lines, turns);
    int weak = 0;
    for (const TranscriptLine &line : farEnd) {
        if (!attributed.contains(line.id) || !isTimed(line))
            continue;
        const auto best = largestOverlap(line, others);
        const double share = double(best ? best->second : 0) / double(*line.endMs - *line.startMs);
        if (share < 0.2)
            ++weak;
    }
    lines.append(kScore + QStringLiteral("attributed on <20% of the line's duration: %1").arg(weak));
    lines.append(kScore + QStringLiteral("DONE"));
    return outcome;
}

} // namespace ph::harness
