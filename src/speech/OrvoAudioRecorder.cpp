#include "speech/OrvoAudioRecorder.h"

#include <algorithm>
#include <cmath>

namespace ph::speech {

std::unique_ptr<OrvoAudioRecorder> OrvoAudioRecorder::create(const QString &path, TimePoint startedAt, bool linearPCM)
{
    auto file = AudioFileWriter::create(path, linearPCM ? AudioFileWriter::Format::Wav16 : AudioFileWriter::Format::Aac,
                                        kRate);
    if (!file)
        return nullptr;
    return std::unique_ptr<OrvoAudioRecorder>(new OrvoAudioRecorder(path, startedAt, std::move(file)));
}

OrvoAudioRecorder::OrvoAudioRecorder(QString path, TimePoint startedAt, std::unique_ptr<AudioFileWriter> file)
    : m_path(std::move(path))
    , m_startedAt(startedAt)
    , m_file(std::move(file))
{ }

void OrvoAudioRecorder::append(Side side, const float *samples, size_t count, TimePoint captureTime)
{
    if (count == 0 || m_finished)
        return;
    const double seconds = std::chrono::duration<double>(captureTime - m_startedAt).count();
    const auto position = qint64(std::trunc(seconds * kRate));
    qint64 &sideEnd = m_sideEnd[size_t(side)];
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
    m_file->write(m_pending.data(), size_t(count));
    m_pending.erase(m_pending.begin(), m_pending.begin() + count);
    m_flushedCount += count;
}

void OrvoAudioRecorder::writeSilence(qint64 count)
{
    if (count <= 0)
        return;
    const std::vector<float> block(size_t(std::min<qint64>(count, kSilenceBlock)), 0.0f);
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, qint64(block.size()));
        m_file->write(block.data(), size_t(n));
        m_flushedCount += n;
        count -= n;
    }
}

QString OrvoAudioRecorder::finish()
{
    if (!m_finished) {
        flush(qsizetype(m_pending.size()));
        m_file->close();
        m_finished = true;
    }
    return m_path;
}

std::optional<std::pair<qint64, qint64>> OrvoAudioRecorder::spanMs(std::optional<TimePoint> windowStart,
                                                                   std::optional<TimePoint> captureStart, qint64 count,
                                                                   double rate)
{
    if (!windowStart || !captureStart || count <= 0 || !(rate > 0))
        return std::nullopt;
    const double seconds = std::chrono::duration<double>(*windowStart - *captureStart).count();
    const auto startMs = qint64(std::max(0.0, std::round(seconds * 1000.0)));
    const auto endMs = qint64(std::round(double(startMs) + double(count) / rate * 1000.0));
    return std::pair {startMs, endMs};
}

} // namespace ph::speech
