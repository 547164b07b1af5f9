/*
 * Turns timed chunks from two sides into one continuous audio file. append mixes a chunk into
 * m_pending and passes what is old enough to flush, and the rest of a gap to writeSilence; both
 * write to the file when writeHeldBack reports room, and otherwise call holdBack. m_flushedCount
 * counts the samples that have left m_pending either way, so timeline positions do not depend on
 * the state of the disk. tryFinish and finish drain the same path, after which append ignores its
 * input.
 */
#include "speech/OrvoAudioRecorder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>

namespace ph::speech {

std::unique_ptr<OrvoAudioRecorder> OrvoAudioRecorder::create(const QString &path, TimePoint startedAt, bool linearPCM,
                                                             FreeSpace freeSpace)
{
    auto file = AudioFileWriter::create(path, linearPCM ? AudioFileWriter::Format::Wav16 : AudioFileWriter::Format::Aac,
                                        kRate);
    if (!file)
        return nullptr;
    if (!freeSpace) {
        freeSpace = [folder = QFile::encodeName(QFileInfo(path).absolutePath())]() -> std::optional<qint64> {
            // The struct keyword is required because a function of the same name hides the type.
            struct statvfs disk
            { };
            if (::statvfs(folder.constData(), &disk) != 0)
                return std::nullopt;
            return qint64(disk.f_bavail) * qint64(disk.f_frsize);
        };
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<OrvoAudioRecorder>(
        new OrvoAudioRecorder(path, startedAt, std::move(file), std::move(freeSpace)));
}

OrvoAudioRecorder::OrvoAudioRecorder(QString path, TimePoint startedAt, std::unique_ptr<AudioFileWriter> file,
                                     FreeSpace freeSpace)
    : m_path(std::move(path))
    , m_startedAt(startedAt)
    , m_file(std::move(file))
    , m_freeSpace(std::move(freeSpace))
{ }

void OrvoAudioRecorder::append(Side side, const float *samples, size_t count, TimePoint captureTime)
{
    if (count == 0 || m_finished)
        return;
    const double seconds = std::chrono::duration<double>(captureTime - m_startedAt).count();
    const auto position = qint64(std::trunc(seconds * kRate));
    qint64 &sideEnd = m_sideEnd[size_t(side)];
    // The largest of the three wins: a chunk stamped 1000 after its side ended at 1600 starts at
    // 1600, and one captured before m_startedAt is lifted to at least m_flushedCount, which keeps
    // the index below from going negative.
    const qint64 start = std::max({position, m_flushedCount, sideEnd});
    const qint64 end = start + qint64(count);
    sideEnd = end;

    // Everything before the new end minus the lag is final, up to where this
    // chunk starts: that much of what is pending is written, and the rest of
    // a gap goes out as silence without ever being held in memory. A long
    // chunk that starts inside what is pending still mixes into it.
    const qint64 finalUpTo = std::min(end - kLagSamples, start);
    if (finalUpTo > m_flushedCount) {
        flush(qsizetype(std::min(finalUpTo - m_flushedCount, qint64(m_pending.size()))));
        // flush has advanced m_flushedCount, so this is only the part the pending samples did not
        // cover. With nothing flushed or pending, 1600 samples at 10 s give start 160000 and end
        // 161600: 129600 zeros go out, the index is 30400 and m_pending grows to exactly 32000.
        writeSilence(finalUpTo - m_flushedCount);
    }
    const auto index = size_t(start - m_flushedCount);
    if (m_pending.size() < index + count)
        m_pending.resize(index + count, 0.0f);
    for (size_t k = 0; k < count; ++k)
        m_pending[index + k] += samples[k];
    m_peakPending = std::max(m_peakPending, qsizetype(m_pending.size()));
    flush(qsizetype(m_pending.size()) - kLagSamples);
}

void OrvoAudioRecorder::flush(qsizetype count)
{
    if (count <= 0)
        return;
    count = std::min(count, qsizetype(m_pending.size()));
    if (writeHeldBack())
        m_file->write(m_pending.data(), size_t(count));
    else
        holdBack(m_pending.data(), count);
    m_pending.erase(m_pending.begin(), m_pending.begin() + count);
    // Advances even when the samples were only held back, so element 0 of m_pending still is
    // sample m_flushedCount.
    m_flushedCount += count;
}

void OrvoAudioRecorder::writeSilence(qint64 count)
{
    if (count <= 0)
        return;
    if (writeHeldBack())
        writeZeros(count);
    else
        holdBack(nullptr, count);
    m_flushedCount += count;
}

void OrvoAudioRecorder::writeZeros(qint64 count)
{
    const std::vector<float> block(size_t(std::clamp<qint64>(count, 0, kSilenceBlock)), 0.0f);
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, qint64(block.size()));
        m_file->write(block.data(), size_t(n));
        count -= n;
    }
}

bool OrvoAudioRecorder::hasRoom(qint64 headroom) const
{
    const std::optional<qint64> free = m_freeSpace();
    // An unknown amount of free space counts as room, so a failed query does not stop the
    // recording.
    return !free || *free >= headroom;
}

bool OrvoAudioRecorder::writeHeldBack()
{
    // With nothing waiting, the answer is simply whether the caller may write its own samples now.
    if (m_silenceOwed == 0 && m_heldBack.empty())
        return hasRoom();
    if (!hasRoom())
        return false;
    // The owed zeros stand for samples older than those in m_heldBack, so they must go first.
    writeZeros(std::exchange(m_silenceOwed, 0));
    m_file->write(m_heldBack.data(), m_heldBack.size());
    m_heldBack = {};
    return true;
}

void OrvoAudioRecorder::holdBack(const float *samples, qint64 count)
{
    // What does not fit is the oldest: silence takes its place in the file.
    if (count > kMostHeldBack) {
        const qint64 skipped = count - kMostHeldBack;
        // Everything already waiting is older than this chunk and goes too: 100000 waiting and
        // 6000000 arriving leave 4800000 held and add 1300000 to the silence owed.
        m_silenceOwed += qint64(m_heldBack.size()) + skipped;
        m_lost += qint64(m_heldBack.size()) + skipped;
        m_heldBack.clear();
        if (samples)
            samples += skipped;
        count = kMostHeldBack;
    }
    if (samples)
        m_heldBack.insert(m_heldBack.end(), samples, samples + count);
    else
        m_heldBack.resize(m_heldBack.size() + size_t(count), 0.0f);
    if (const qsizetype over = qsizetype(m_heldBack.size()) - kMostHeldBack; over > 0) {
        m_heldBack.erase(m_heldBack.begin(), m_heldBack.begin() + over);
        m_silenceOwed += over;
        m_lost += over;
    }
}

void OrvoAudioRecorder::writeWhatFits()
{
    // In order, silence owed first: what is written keeps its place.
    size_t written = 0;
    // Room is asked for again before each block, since the previous one used some of it.
    while ((m_silenceOwed > 0 || written < m_heldBack.size()) && hasRoom(kLastChanceBytes)) {
        if (m_silenceOwed > 0) {
            const qint64 n = std::min<qint64>(m_silenceOwed, kRate);
            writeZeros(n);
            m_silenceOwed -= n;
            continue;
        }
        const size_t n = std::min(m_heldBack.size() - written, size_t(kRate));
        m_file->write(m_heldBack.data() + written, n);
        written += n;
    }
    m_heldBack.erase(m_heldBack.begin(), m_heldBack.begin() + qsizetype(written));
}

QString OrvoAudioRecorder::finish()
{
    if (!tryFinish()) {
        // The last chance for what waits: what the disk still takes is kept,
        // the rest is not.
        writeWhatFits();
        // Silence still owed is not added, because holdBack counted it as lost when it let those
        // samples go.
        m_lost += qint64(m_heldBack.size());
        m_heldBack = {};
        m_silenceOwed = 0;
        m_file->close();
        m_finished = true;
    }
    return m_path;
}

bool OrvoAudioRecorder::tryFinish()
{
    if (m_finished)
        return true;
    // Empties m_pending into the file or the held-back samples, so a repeated call after a false
    // result has only the latter left to write.
    flush(qsizetype(m_pending.size()));
    if (!writeHeldBack())
        return false;
    m_file->close();
    m_finished = true;
    return true;
}

std::optional<std::pair<qint64, qint64>> OrvoAudioRecorder::spanMs(std::optional<TimePoint> windowStart,
                                                                   std::optional<TimePoint> captureStart, qint64 count,
                                                                   double rate)
{
    // Written as a negation so that a NaN rate is refused as well.
    if (!windowStart || !captureStart || count <= 0 || !(rate > 0))
        return std::nullopt;
    const double seconds = std::chrono::duration<double>(*windowStart - *captureStart).count();
    const auto startMs = qint64(std::max(0.0, std::round(seconds * 1000.0)));
    // Measured from the clamped start, so the length is kept: 16000 samples at 16000 Hz starting
    // 200 ms before the capture give 0 to 1000.
    const auto endMs = qint64(std::round(double(startMs) + double(count) / rate * 1000.0));
    return std::pair {startMs, endMs};
}

std::optional<qint64> OrvoAudioRecorder::wavLengthMs(const QString &path)
{
    constexpr qint64 kHeaderBytes = 44;
    constexpr qint64 kBytesPerMs = qint64(kRate) * 2 / 1000;
    const qint64 bytes = QFileInfo(path).size() - kHeaderBytes;
    // QFileInfo reports size 0 for a file that does not exist, which ends here as -44.
    if (bytes <= 0)
        return std::nullopt;
    // At 32 bytes per ms, a file of 32044 bytes gives 1000; a partial millisecond is dropped.
    return bytes / kBytesPerMs;
}

} // namespace ph::speech
