/*
 * Samples travel from append() through resample() into a buffer kept for their source, and whole
 * chunks cut from its front go to onChunk as little-endian PCM with their RMS. The mutex guards
 * both SourceState records. Resampling and the callback run with it released, so a slow conversion
 * on one source does not hold up the other. What falls short of a chunk waits for the next
 * append() or is dropped by reset().
 */
#include "livecoach/LiveCoachAudioEncoder.h"

#include "core/AppConfig.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <soxr.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcEncoder, "com.Tarnwick.Mirel.livecoach.LiveCoachEncoder", QtInfoMsg)

namespace ph::livecoach {

// One streaming soxr resampler, 48 kHz mono float to the target rate. It never
// sees the end of the stream: samples it holds back come out with the next
// call.
class LiveCoachAudioEncoder::Resampler
{
public:
    static std::shared_ptr<Resampler> create(double outputRate)
    {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_t handle = soxr_create(kInputRate, outputRate, 1, &error, &io, &quality, &runtime);
        if (error || !handle) {
            qCWarning(lcEncoder) << "Resampler creation failed:" << (error ? error : "unknown");
            if (handle)
                soxr_delete(handle);
            return nullptr;
        }
        return std::shared_ptr<Resampler>(new Resampler(handle, outputRate));
    }
    ~Resampler() { soxr_delete(m_handle); }

    // Nothing when the conversion reports an error.
    std::optional<std::vector<float>> process(const float *samples, size_t count, QString *failure)
    {
        // Room for the scaled count rounded down, plus one. At a 24 kHz target the ratio is 0.5,
        // so 480 samples in get room for 241 out.
        std::vector<float> out(size_t(std::floor(m_ratio * double(count))) + 1);
        size_t used = 0;
        size_t made = 0;
        if (soxr_error_t error = soxr_process(m_handle, samples, count, &used, out.data(), out.size(), &made)) {
            *failure = QString::fromUtf8(error);
            return std::nullopt;
        }
        // The output room is one chunk's worth plus one; anything soxr could not
        // hand over stays inside it for the next call.
        out.resize(made);
        // May be empty while the filter is still filling, which is not a failure.
        return out;
    }

private:
    // Takes over the handle, which the destructor frees. Being private, it is reached through
    // create(), so m_handle is never null.
    Resampler(soxr_t handle, double outputRate)
        : m_handle(handle)
        , m_ratio(outputRate / kInputRate)
    { }
    soxr_t m_handle;
    double m_ratio;
};

// m_format is derived from m_protocol, so m_protocol has to stay declared first in the class:
// members initialise in declaration order.
LiveCoachAudioEncoder::LiveCoachAudioEncoder(std::optional<AudioProtocol> protocol)
    : m_protocol(protocol.value_or(AppConfig::useLiveCoachV2() ? AudioProtocol::V2 : AudioProtocol::V1))
    , m_format(audioFormat(m_protocol))
{ }

LiveCoachAudioEncoder::~LiveCoachAudioEncoder() = default;

qint16 LiveCoachAudioEncoder::pcm16Sample(float x)
{
    // Written as a negation so that NaN, for which x < 1 is false, returns here too instead of
    // reaching the integer cast.
    if (!(x < 1.0f))
        return 32767;
    // Truncation goes toward zero: -0.5 gives -16383.5 and then -16383. The lowest result is
    // -32767, for any x at or below -1.
    const float v = std::trunc(std::max(x, -1.0f) * 32767.0f);
    return qint16(std::clamp(v, -32768.0f, 32767.0f));
}

QByteArray LiveCoachAudioEncoder::pcm16Data(const float *samples, size_t count)
{
    QByteArray bytes(qsizetype(count * 2), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    for (size_t i = 0; i < count; ++i)
        qToLittleEndian<qint16>(pcm16Sample(samples[i]), out + 2 * i);
    return bytes;
}

std::optional<std::vector<float>> LiveCoachAudioEncoder::resample(const float *samples, size_t count, bool mic)
{
    std::shared_ptr<Resampler> converter;
    {
        std::lock_guard lock(m_lock);
        SourceState &source = state(mic);
        // Created on first use and again after reset(). If creation fails the pointer stays null,
        // so the next call tries once more.
        if (!source.converter)
            source.converter = Resampler::create(m_format.sampleRate);
        converter = source.converter;
    }
    if (!converter)
        return std::nullopt;
    // Each source is fed from one thread; reset() may drop the converter
    // meanwhile, and this call keeps it alive until it returns.
    QString failure;
    auto out = converter->process(samples, count, &failure);
    if (!out)
        qCWarning(lcEncoder).noquote()
            << QStringLiteral("Resample (%1) failed: %2").arg(mic ? micSourceTag() : systemSourceTag(), failure);
    return out;
}

void LiveCoachAudioEncoder::append(const float *samples, size_t count, const QString &sourceTag)
{
    if (count == 0)
        return;
    const bool mic = sourceTag == QLatin1String(m_format.microphoneTag);
    std::optional<std::vector<float>> resampled = resample(samples, count, mic);
    if (!resampled)
        return;

    struct Finished
    {
        QByteArray pcm;
        float rms;
    };
    std::vector<Finished> finished;
    const size_t chunk = size_t(m_format.samplesPerFrame);
    {
        std::lock_guard lock(m_lock);
        std::vector<float> &buffer = state(mic).buffer;
        buffer.insert(buffer.end(), resampled->begin(), resampled->end());
        // The buffer may already have held a remainder. With a chunk of 1000 and 300 samples left
        // over, 1900 new ones make 2200: two chunks are cut and 200 stay.
        size_t offset = 0;
        while (buffer.size() - offset >= chunk) {
            const float *start = buffer.data() + offset;
            double squares = 0;
            for (size_t i = 0; i < chunk; ++i)
                squares += double(start[i]) * start[i];
            // The RMS is taken from the float samples before they are limited to 16 bits, so
            // overdriven input can give more than 1.
            finished.push_back({pcm16Data(start, chunk), float(std::sqrt(squares / double(chunk)))});
            offset += chunk;
        }
        buffer.erase(buffer.begin(), buffer.begin() + qsizetype(offset));
    }

    // The mutex is not recursive, so chunks are collected first and delivered here without it; an
    // onChunk that calls reset() would otherwise deadlock.
    for (const Finished &done : finished) {
        bool first = false;
        {
            std::lock_guard lock(m_lock);
            SourceState &source = state(mic);
            first = !source.firstLogged;
            source.firstLogged = true;
        }
        if (first)
            qCInfo(lcEncoder).noquote() << QStringLiteral(
                                               "🎧 [Encoder] First chunk produced — source=%1, %2 bytes, rms=%3")
                                               .arg(sourceTag)
                                               .arg(done.pcm.size())
                                               .arg(double(done.rms), 0, 'f', 4);
        if (onChunk)
            onChunk(sourceTag, done.pcm, done.rms);
    }
}

void LiveCoachAudioEncoder::reset()
{
    std::lock_guard lock(m_lock);
    for (SourceState *source : {&m_mic, &m_tab}) {
        // This drops the stored reference; a resample() under way holds its own and finishes on
        // the old converter.
        source->converter.reset();
        source->buffer.clear();
        source->firstLogged = false;
    }
}

} // namespace ph::livecoach
