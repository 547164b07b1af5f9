#include "capture/CaptureProcessor.h"

#include "capture/EchoCanceller.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace ph::capture {

namespace {
// Callbacks are read on the audio threads: swap them under their lock.
template<typename Handler> void replaceUnderLock(std::mutex &lock, Handler &slot, Handler handler)
{
    std::lock_guard guard(lock);
    slot = std::move(handler);
}
} // namespace

double OrvoTapHeartbeat::record(const float *samples, size_t count)
{
    if (count == 0)
        return 0;
    double squares = 0;
    float peak = 0;
    for (size_t i = 0; i < count; ++i) {
        squares += double(samples[i]) * double(samples[i]);
        peak = std::max(peak, std::fabs(samples[i]));
    }
    std::lock_guard guard(m_lock);
    ++m_callbacks;
    m_totalSamples += (long long)count;
    m_sumSquares += squares;
    if (peak > 0.000001f)
        ++m_nonZeroCallbacks;
    m_peak = std::max(m_peak, peak);
    return squares;
}

void OrvoTapHeartbeat::reset()
{
    std::lock_guard guard(m_lock);
    m_callbacks = m_nonZeroCallbacks = m_totalSamples = 0;
    m_peak = 0;
    m_sumSquares = 0;
}

QString OrvoTapHeartbeat::summary() const
{
    std::lock_guard guard(m_lock);
    const char *verdict = m_callbacks == 0 ? "TAP NEVER CLOCKED"
        : m_nonZeroCallbacks == 0          ? "TAP CLOCKED BUT DELIVERED ONLY ZEROS"
                                           : "tap delivered audio";
    const double rms = m_totalSamples > 0 ? std::sqrt(m_sumSquares / double(m_totalSamples)) : 0.0;
    return QString::asprintf("%s: callbacks=%lld nonZero=%lld samples=%lld rms=%.6f peak=%.6f", verdict, m_callbacks,
                             m_nonZeroCallbacks, m_totalSamples, rms, double(m_peak));
}

CaptureProcessor::CaptureProcessor(bool captureSystemAudio, bool cancelEcho)
    : m_captureSystemAudio(captureSystemAudio)
    , m_lastSummaryAt(std::chrono::steady_clock::now())
{
    // Without the system output there is no far-end reference to cancel.
    if (cancelEcho && captureSystemAudio) {
        m_echo = std::make_unique<EchoCanceller>();
        if (!m_echo->isValid())
            m_echo.reset();
    }
}

CaptureProcessor::~CaptureProcessor() = default;

void CaptureProcessor::setOnAudioChunk(ChunkHandler handler)
{
    replaceUnderLock(m_bufferLock, m_onAudioChunk, std::move(handler));
}

void CaptureProcessor::setOnMicLevel(LevelHandler handler)
{
    replaceUnderLock(m_bufferLock, m_onMicLevel, std::move(handler));
}

void CaptureProcessor::setOnMicFloatChunk(FloatChunkHandler handler)
{
    replaceUnderLock(m_bufferLock, m_onMicFloatChunk, std::move(handler));
}

void CaptureProcessor::setOnSystemFloatChunk(FloatChunkHandler handler)
{
    replaceUnderLock(m_bufferLock, m_onSystemFloatChunk, std::move(handler));
}

void CaptureProcessor::setDiagnostics(DiagnosticsHandler handler)
{
    replaceUnderLock(m_heartbeatLock, m_diagnostics, std::move(handler));
}

qint16 CaptureProcessor::toPcm16(float sample)
{
    // Written without branches so that the chunk loop vectorises.
    float scaled = sample * 32767.0f;
    scaled = scaled == scaled ? scaled : 0.0f; // not a number: silence
    scaled = std::min(std::max(scaled, -32768.0f), 32767.0f);
    return qint16(scaled); // truncates toward zero
}

float CaptureProcessor::rms(const float *samples, size_t count)
{
    if (count == 0)
        return 0;
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return float(std::sqrt(sum / double(count)));
}

void CaptureProcessor::writeStereoChunk(const float *mic, const float *system, char *out)
{
    for (int i = 0; i < kFramesPerChunk; ++i) {
        qToLittleEndian<qint16>(toPcm16(mic[i]), out + i * 4);
        qToLittleEndian<qint16>(toPcm16(system[i]), out + i * 4 + 2);
    }
}

void CaptureProcessor::processMic(const float *samples, size_t count)
{
    if (count == 0)
        return;
    std::vector<float> cleaned;
    {
        std::lock_guard guard(m_echoLock);
        if (m_echo) {
            cleaned.reserve(count + EchoCanceller::kFrame);
            m_echo->processNearEnd(samples, count, cleaned);
        }
    }
    if (!m_echo)
        cleaned.assign(samples, samples + count);
    if (!cleaned.empty())
        deliver(true, std::move(cleaned));
}

void CaptureProcessor::processSystem(const float *samples, size_t count)
{
    if (count == 0)
        return;
    {
        std::lock_guard guard(m_echoLock);
        if (m_echo)
            m_echo->addFarEnd(samples, count);
    }
    deliver(false, std::vector<float>(samples, samples + count));
}

void CaptureProcessor::deliver(bool mic, std::vector<float> samples)
{
    const double squares = (mic ? m_micHeartbeat : m_sysHeartbeat).record(samples.data(), samples.size());
    const float level = samples.empty() ? 0.0f : float(std::sqrt(squares / double(samples.size())));
    LevelHandler onLevel;
    FloatChunkHandler onChunk;
    double combined;
    {
        std::lock_guard guard(m_bufferLock);
        (mic ? m_lastMicLevel : m_lastSysLevel) = std::min(double(level) * 5.0, 1.0);
        combined = std::max(m_lastMicLevel, m_lastSysLevel);
        std::vector<float> &buffer = mic ? m_micBuffer : m_systemBuffer;
        buffer.insert(buffer.end(), samples.begin(), samples.end());
        onLevel = m_onMicLevel;
        onChunk = mic ? m_onMicFloatChunk : m_onSystemFloatChunk;
    }
    if (onLevel)
        onLevel(combined);
    if (onChunk)
        onChunk(samples, level);
    emitStereoChunks();
    logSummaries(false);
}

void CaptureProcessor::emitStereoChunks()
{
    std::lock_guard guard(m_bufferLock);
    // A silent side keeps pace with the other one.
    if (m_micSilent && m_micBuffer.size() < m_systemBuffer.size())
        m_micBuffer.resize(m_systemBuffer.size(), 0.0f);
    if (m_systemSilent && m_captureSystemAudio && m_systemBuffer.size() < m_micBuffer.size())
        m_systemBuffer.resize(m_micBuffer.size(), 0.0f);
    size_t micUsed = 0;
    size_t systemUsed = 0;
    while (m_micBuffer.size() - micUsed >= size_t(kFramesPerChunk)) {
        if (m_systemBuffer.size() - systemUsed < size_t(kFramesPerChunk))
            break;
        QByteArray chunk;
        chunk.reserve(kChunkBytes);
        chunk.resize(kChunkBytes);
        writeStereoChunk(m_micBuffer.data() + micUsed, m_systemBuffer.data() + systemUsed, chunk.data());
        micUsed += kFramesPerChunk;
        systemUsed += kFramesPerChunk;
        if (m_onAudioChunk)
            m_onAudioChunk(chunk);
    }
    m_micBuffer.erase(m_micBuffer.begin(), m_micBuffer.begin() + std::ptrdiff_t(micUsed));
    m_systemBuffer.erase(m_systemBuffer.begin(), m_systemBuffer.begin() + std::ptrdiff_t(systemUsed));
    // Only the side that got ahead while the other holds less than a chunk
    // can grow; cut it back to the newest 360 ms.
    if (m_micBuffer.size() >= size_t(kFramesPerChunk) && m_micBuffer.size() > kMaxAhead)
        m_micBuffer.erase(m_micBuffer.begin(), m_micBuffer.end() - std::ptrdiff_t(kMaxAhead));
    if (m_systemBuffer.size() > kMaxAhead)
        m_systemBuffer.erase(m_systemBuffer.begin(), m_systemBuffer.end() - std::ptrdiff_t(kMaxAhead));
}

void CaptureProcessor::logSummaries(bool final)
{
    DiagnosticsHandler diagnostics;
    {
        std::lock_guard guard(m_heartbeatLock);
        const auto now = std::chrono::steady_clock::now();
        if (!final && now - m_lastSummaryAt < std::chrono::seconds(30))
            return;
        m_lastSummaryAt = now;
        diagnostics = m_diagnostics;
    }
    if (!diagnostics)
        return;
    const QString prefix = final ? QStringLiteral("FINAL ") : QString();
    diagnostics(prefix + QStringLiteral("mic tap summary — ") + m_micHeartbeat.summary());
    if (m_captureSystemAudio)
        diagnostics(prefix + QStringLiteral("system tap summary — ") + m_sysHeartbeat.summary());
    else
        diagnostics(prefix + QStringLiteral("system tap summary — SKIPPED (mic-only mode)"));
}

void CaptureProcessor::logFinalSummaries()
{
    logSummaries(true);
}

void CaptureProcessor::clear()
{
    {
        std::lock_guard guard(m_echoLock);
        if (m_echo)
            m_echo->reset();
    }
    std::lock_guard guard(m_bufferLock);
    m_micBuffer.clear();
    m_systemBuffer.clear();
    m_lastMicLevel = m_lastSysLevel = 0;
}

void CaptureProcessor::clearMic()
{
    std::lock_guard guard(m_bufferLock);
    m_micBuffer.clear();
}

void CaptureProcessor::setSilent(bool mic, bool silent)
{
    std::lock_guard guard(m_bufferLock);
    (mic ? m_micSilent : m_systemSilent) = silent;
    (mic ? m_micBuffer : m_systemBuffer).clear();
    if (silent)
        (mic ? m_lastMicLevel : m_lastSysLevel) = 0;
}

void CaptureProcessor::resetHeartbeats()
{
    m_micHeartbeat.reset();
    m_sysHeartbeat.reset();
    std::lock_guard guard(m_heartbeatLock);
    m_lastSummaryAt = std::chrono::steady_clock::now();
}

double CaptureProcessor::lastMicLevel() const
{
    std::lock_guard guard(m_bufferLock);
    return m_lastMicLevel;
}

double CaptureProcessor::lastSysLevel() const
{
    std::lock_guard guard(m_bufferLock);
    return m_lastSysLevel;
}

size_t CaptureProcessor::bufferedMic() const
{
    std::lock_guard guard(m_bufferLock);
    return m_micBuffer.size();
}

size_t CaptureProcessor::bufferedSystem() const
{
    std::lock_guard guard(m_bufferLock);
    return m_systemBuffer.size();
}

} // namespace ph::capture
