/*
 * Keeps the state of one recording and decides when nothing of it is outstanding any more. Each
 * windowStarted() raises a pending count that windowLanded() or windowGivenUp() lowers, while
 * finish() and audioWritten() settle the files. When the count is 0 and no audio waits, the stored
 * drain callbacks run. Windows that were given up stay listed until they are transcribed later,
 * reported lost, or fall outside a cut of the audio.
 */
#include "recorder/OrvoRecording.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace ph::recorder {

OrvoRecording::OrvoRecording(QString sessionApp, QObject *parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_sessionApp(std::move(sessionApp))
{ }

OrvoRecording::~OrvoRecording() = default;

void OrvoRecording::drainPendingTranscriptions(std::function<void()> done)
{
    if (!done)
        return;
    // With nothing outstanding the callback runs inside this call, so a caller must have its own
    // state ready before calling.
    if (m_pending == 0 && !m_audioWaits)
        return done();
    m_drainWaiters.push_back(std::move(done));
}

void OrvoRecording::discardKeptAudio()
{
    if (m_keptAudioPath)
        QFile::remove(*m_keptAudioPath);
    m_keptAudioPath.reset();
}

void OrvoRecording::discardAnalysisAudio()
{
    if (m_analysisAudioPath)
        QFile::remove(*m_analysisAudioPath);
    m_analysisAudioPath.reset();
}

void OrvoRecording::clearLines()
{
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    emit linesChanged();
}

void OrvoRecording::appendLine(const TranscriptLine &line)
{
    m_lines.append(line);
    emit linesChanged();
}

void OrvoRecording::audioOpened(std::optional<QString> keptAudioPath, std::optional<QString> analysisAudioPath)
{
    m_keptAudioPath = std::move(keptAudioPath);
    m_analysisAudioPath = std::move(analysisAudioPath);
    m_capturing = true;
    emit audioFilesOpened();
}

void OrvoRecording::windowStarted(const UntranscribedWindow &where)
{
    ++m_pending;
    // A window without both times is counted as pending but not listed as in flight.
    if (where.startMs && where.endMs) {
        m_inFlight.append(where);
        emit windowsInFlightChanged();
    }
}

void OrvoRecording::windowLanded(const UntranscribedWindow &where)
{
    // A landing without a matching start leaves the count at 0; below 0, notifyIfDrained() would
    // never see it as drained.
    if (m_pending > 0)
        --m_pending;
    // Matching is by equality, so `where` must carry the same side and times as at the start. Of
    // two equal windows, one goes per landing.
    if (m_inFlight.removeOne(where))
        emit windowsInFlightChanged();
    notifyIfDrained();
}

void OrvoRecording::windowGivenUp(const UntranscribedWindow &window)
{
    // The window is listed before it lands, because landing may run the drain callbacks, which
    // should find it there. windowLanded() gets the untrimmed window, since that is what the
    // in-flight list holds.
    if (const std::optional<UntranscribedWindow> kept = withinKeptAudio(window))
        m_untranscribed.append(*kept);
    emit windowGivenUpChanged();
    windowLanded(window);
}

std::optional<OrvoRecording::UntranscribedWindow> OrvoRecording::withinKeptAudio(const UntranscribedWindow &window)
{
    // A window without both times cannot be placed against the cut and is kept whole.
    if (!m_cut || !window.startMs || !window.endMs || *window.endMs <= m_cut->keptMs)
        return window;
    // With keptMs 60000, a window of 55000 to 65000 is kept as 55000 to 60000 and the transcript
    // is missing from 60000. One of 61000 to 65000 is not kept at all, and the transcript is
    // missing from 61000.
    transcriptLostFrom(std::max(*window.startMs, m_cut->keptMs));
    if (*window.startMs >= m_cut->keptMs)
        return std::nullopt;
    UntranscribedWindow kept = window;
    kept.endMs = m_cut->keptMs;
    return kept;
}

void OrvoRecording::transcriptLostFrom(qint64 fromMs)
{
    // The earliest point reported wins, whatever the order of the reports.
    m_noTranscriptFrom = std::min(m_noTranscriptFrom.value_or(fromMs), fromMs);
}

void OrvoRecording::windowsLost(const QList<UntranscribedWindow> &windows, qint64 fromMs)
{
    qsizetype removed = 0;
    // Only windows still listed count, so reporting the same loss twice changes nothing the second
    // time.
    for (const UntranscribedWindow &window : windows)
        removed += m_untranscribed.removeOne(window) ? 1 : 0;
    if (removed == 0)
        return;
    transcriptLostFrom(fromMs);
    emit windowGivenUpChanged();
}

void OrvoRecording::cutAudio(const AudioCut &cut)
{
    // Set before the loop, because withinKeptAudio() reads m_cut to trim each window.
    m_cut = cut;
    QList<UntranscribedWindow> kept;
    for (const UntranscribedWindow &window : std::as_const(m_untranscribed)) {
        if (const std::optional<UntranscribedWindow> within = withinKeptAudio(window))
            kept.append(*within);
    }
    m_untranscribed = kept;
    emit windowGivenUpChanged();
}

void OrvoRecording::windowTranscribedLater(const UntranscribedWindow &window, const std::optional<TranscriptLine> &line)
{
    windowsTranscribedLater({window}, line);
}

void OrvoRecording::windowsTranscribedLater(const QList<UntranscribedWindow> &windows,
                                            const std::optional<TranscriptLine> &line,
                                            const std::optional<UntranscribedWindow> &rest)
{
    qsizetype removed = 0;
    for (const UntranscribedWindow &window : windows)
        removed += m_untranscribed.removeOne(window) ? 1 : 0;
    // Windows already dealt with: the line is not theirs to add again.
    if (removed == 0)
        return;
    if (rest)
        m_untranscribed.append(*rest);
    if (line) {
        // Before the first line that starts later; lines without a time keep
        // their place.
        qsizetype at = m_lines.size();
        // The comparison is strict, so a line goes after those with the same start. Among lines at
        // 1000, no time and 9000, one at 5000 lands just before 9000; a line without a start goes
        // to the end.
        if (line->startMs) {
            for (qsizetype i = 0; i < m_lines.size(); ++i) {
                if (m_lines.at(i).startMs && *m_lines.at(i).startMs > *line->startMs) {
                    at = i;
                    break;
                }
            }
        }
        m_lines.insert(at, *line);
        emit linesChanged();
    }
    emit windowGivenUpChanged();
}

void OrvoRecording::restore(const QUuid &id, const QList<TranscriptLine> &lines,
                            const QList<UntranscribedWindow> &untranscribed)
{
    // No signal is emitted here, so whoever shows the recording has to read it after this call.
    m_id = id;
    m_lines = lines;
    m_untranscribed = untranscribed;
    m_inFlight.clear();
    m_pending = 0;
    m_restored = true;
}

void OrvoRecording::finish(const QDateTime &endedAt, qint64 durationSeconds, std::optional<QString> keptAudioPath,
                           std::optional<QString> analysisAudioPath, bool audioWaits)
{
    m_endedAt = endedAt;
    m_durationSeconds = durationSeconds;
    // Files that are not complete yet are what a crash would leave of a
    // recording still capturing.
    m_capturing = audioWaits;
    m_audioWaits = audioWaits;
    // These paths replace the ones given to audioOpened(); an unset one forgets the earlier path
    // without deleting its file.
    m_keptAudioPath = std::move(keptAudioPath);
    m_analysisAudioPath = std::move(analysisAudioPath);
    emit finished();
}

void OrvoRecording::audioWritten()
{
    if (!m_audioWaits)
        return;
    // Both flags change before the signal, so that its receivers already see a complete recording.
    m_audioWaits = false;
    m_capturing = false;
    emit finished();
    notifyIfDrained();
}

void OrvoRecording::notifyIfDrained()
{
    if (m_pending != 0 || m_audioWaits)
        return;
    // The list is emptied before the callbacks run, so each is called once and one that registers
    // a new callback does not disturb this loop.
    auto waiters = std::exchange(m_drainWaiters, {});
    for (auto &waiter : waiters)
        waiter();
    emit drained();
}

} // namespace ph::recorder

#include "moc_OrvoRecording.cpp"
