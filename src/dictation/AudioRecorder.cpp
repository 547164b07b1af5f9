#include "dictation/AudioRecorder.h"

#include "core/Log.h"
#include "dictation/AudioDevices.h"
#include "platform/audio/AudioServer.h"
#include "speech/STTResampler.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ph::dictation {

using platform::audio::AudioServer;

namespace {

// About 85 ms of 48 kHz audio per callback.
constexpr int kFragmentFrames = 4096;

} // namespace

AudioRecorder::AudioRecorder(AudioServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_resampler(std::make_unique<speech::STTResampler>(kTargetRate))
{
    m_resampler->setSourceRate(AudioServer::kSampleRate);
}

AudioRecorder::~AudioRecorder()
{
    // Closing the stream stops every callback before it returns.
    m_stream.reset();
}

bool AudioRecorder::isRecording() const
{
    std::lock_guard lock(m_lock);
    return m_recording;
}

float AudioRecorder::lastPeakLevel() const
{
    std::lock_guard lock(m_lock);
    return m_lastPeak;
}

float AudioRecorder::sessionMaxPeak() const
{
    std::lock_guard lock(m_lock);
    return m_maxPeak;
}

qint64 AudioRecorder::bytesRecorded() const
{
    std::lock_guard lock(m_lock);
    return m_pcm.size();
}

Expected<void, AudioRecorderError> AudioRecorder::start()
{
    if (isRecording())
        return AudioRecorderError {AudioRecorderError::Kind::AlreadyRecording, {}};
    {
        std::lock_guard lock(m_lock);
        m_pcm.clear();
        m_lastPeak = 0;
        m_maxPeak = 0;
    }

    // Bind the input: the pinned source when it is connected, else the default.
    const auto state = m_server.state();
    const QString pinned = m_preferred.value_or(QString());
    QString source;
    if (const auto found = AudioDevices::inputID(state, pinned))
        source = *found;
    if (source.isEmpty()) {
        const auto *fallback = state.source(state.defaultSource);
        if (!fallback) {
            Log::audio().error(QStringLiteral("No pinned or default input device to bind"));
            return AudioRecorderError {AudioRecorderError::Kind::NoInputDevice, {}};
        }
        if (!pinned.isEmpty())
            Log::audio().info(QStringLiteral("Pinned input device missing — using current system default"));
        source = fallback->name;
    }
    const auto *device = state.source(source);
    const int channels = device ? device->channels : 0;
    Log::audio().info(QStringLiteral("Input format: %1ch @ %2Hz").arg(channels).arg(AudioServer::kSampleRate));
    if (channels <= 0) {
        Log::audio().error(QStringLiteral("No usable input device — invalid format, aborting record"));
        return AudioRecorderError {AudioRecorderError::Kind::NoInputDevice, {}};
    }

    m_resampler->dropConverter();
    m_resampler->setSourceRate(AudioServer::kSampleRate);
    QPointer<AudioRecorder> self(this);
    auto opened = m_server.openRecording(
        source, kFragmentFrames, [this](const float *samples, size_t count) { appendCaptured(samples, count); },
        [self](const QString &) {
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self) {
                        Log::audio().error(QStringLiteral("Microphone stream ended during the take"));
                        emit self->streamFailed();
                    }
                },
                Qt::QueuedConnection);
        });
    if (!opened) {
        Log::audio().error(QStringLiteral("Audio engine failed to start: ") + opened.error());
        return AudioRecorderError {AudioRecorderError::Kind::EngineFailed, opened.error()};
    }
    m_stream = std::move(opened.value());
    m_boundSource = source;
    {
        std::lock_guard lock(m_lock);
        m_recording = true;
    }
    Log::audio().info(QStringLiteral("Recording started (engine running)"));
    return {};
}

QByteArray AudioRecorder::stop()
{
    if (!isRecording())
        return {};
    m_stream.reset(); // no callback runs after this
    // What the filter still holds belongs to the end of the take.
    if (const auto tail = m_resampler->flush(); tail && !tail->empty())
        appendConverted(tail->data(), tail->size());
    m_resampler->dropConverter();
    std::lock_guard lock(m_lock);
    m_recording = false;
    return m_pcm;
}

void AudioRecorder::appendCaptured(const float *samples, size_t count)
{
    const auto converted = m_resampler->convert(samples, count);
    if (!converted || converted->empty())
        return; // that chunk is dropped; the take goes on
    appendConverted(converted->data(), converted->size());
}

void AudioRecorder::appendConverted(const float *samples, size_t count)
{
    QByteArray bytes(qsizetype(count * 2), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    int peak = 0;
    for (size_t i = 0; i < count; ++i) {
        const float scaled = std::clamp(samples[i], -1.0f, 1.0f) * 32768.0f;
        const int value = std::clamp(int(std::lround(scaled)), -32768, 32767);
        peak = std::max(peak, std::abs(value));
        const auto word = quint16(qint16(value));
        out[2 * i] = uchar(word & 0xff);
        out[2 * i + 1] = uchar(word >> 8);
    }
    const float level = std::min(1.0f, float(peak) / 32767.0f);
    bool full = false;
    {
        std::lock_guard lock(m_lock);
        m_lastPeak = level;
        m_maxPeak = std::max(m_maxPeak, level);
        m_pcm.append(bytes);
        full = m_pcm.size() >= m_maxBytes;
    }
    if (full) {
        QPointer<AudioRecorder> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->isRecording())
                    emit self->capacityReached();
            },
            Qt::QueuedConnection);
    }
}

} // namespace ph::dictation

#include "moc_AudioRecorder.cpp"
