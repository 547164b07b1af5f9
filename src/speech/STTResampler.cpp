/*
 * Audio chunks run through one soxr stream that convert creates on demand and keeps for the next
 * call, until flush, dropConverter or a new source rate ends it. The lock covers just the
 * converter pointer and the source rate; the filtering itself runs outside it on a shared_ptr
 * copy. Dropping the converter from another thread therefore releases one reference, and the
 * object lives until the running conversion returns.
 */
#include "speech/STTResampler.h"

#include <QLoggingCategory>

#include <soxr.h>

#include <cmath>
#include <cstring>
#include <utility>

Q_LOGGING_CATEGORY(lcResampler, "com.Tarnwick.Mirel.speech.STTResampler", QtInfoMsg)

namespace ph::speech {

class STTResampler::Converter
{
public:
    // Equal rates need no soxr handle; process then copies its input unchanged.
    Converter(double from, double to)
        : m_passThrough(from == to)
    {
        if (m_passThrough)
            return;
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        m_handle = soxr_create(from, to, 1, &error, &io, &quality, &runtime);
        if (error && m_handle) {
            soxr_delete(m_handle);
            m_handle = nullptr;
        }
    }
    ~Converter()
    {
        if (m_handle)
            soxr_delete(m_handle);
    }
    bool valid() const { return m_passThrough || m_handle; }

    // Consecutive calls of one converter never overlap (one owner thread).
    std::optional<std::vector<float>> process(const float *samples, size_t count, size_t capacity)
    {
        if (m_passThrough)
            return std::vector<float>(samples, samples + count);
        std::vector<float> out(capacity);
        size_t used = 0;
        size_t made = 0;
        if (soxr_error_t error = soxr_process(m_handle, samples, count, &used, out.data(), out.size(), &made)) {
            qCCritical(lcResampler) << "STT resample failed:" << error;
            return std::nullopt;
        }
        // The filter delays its output, so a call may make fewer samples than the buffer has room
        // for.
        out.resize(made);
        return out;
    }

    // What the filter holds back, once the input has ended.
    std::optional<std::vector<float>> drain(size_t room)
    {
        std::vector<float> out;
        if (m_passThrough)
            return out;
        std::vector<float> block(room);
        // Each round asks for up to room samples and the first empty round ends the loop; the
        // limit of 64 bounds it in any case.
        for (int round = 0; round < 64; ++round) {
            size_t made = 0;
            // A null input tells soxr that the stream has ended, so it releases its delayed
            // samples.
            if (soxr_error_t error = soxr_process(m_handle, nullptr, 0, nullptr, block.data(), block.size(), &made)) {
                qCCritical(lcResampler) << "STT resample failed:" << error;
                return std::nullopt;
            }
            if (made == 0)
                break;
            out.insert(out.end(), block.begin(), block.begin() + qsizetype(made));
        }
        return out;
    }

private:
    bool m_passThrough;
    soxr_t m_handle = nullptr;
};

STTResampler::STTResampler(double targetRate)
    : m_targetRate(targetRate)
{ }

STTResampler::~STTResampler() = default;

void STTResampler::setSourceRate(double rate)
{
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(rate > 0))
        return;
    std::lock_guard guard(m_lock);
    if (rate == m_sourceRate)
        return;
    m_sourceRate = rate;
    // Whatever the old filter still held back is discarded here; call flush first if it is wanted.
    m_converter.reset();
    qCInfo(lcResampler).noquote() << QStringLiteral("STT resampler source rate → %1Hz").arg(rate, 0, 'f', 6);
}

double STTResampler::sourceRate() const
{
    std::lock_guard guard(m_lock);
    return m_sourceRate;
}

std::optional<std::vector<float>> STTResampler::convert(const float *samples, size_t count)
{
    // Returns before a converter is made, so an empty chunk never starts a stream.
    if (count == 0)
        return std::vector<float>();
    std::shared_ptr<Converter> converter;
    double sourceRate = 0;
    {
        std::lock_guard guard(m_lock);
        if (!m_converter) {
            auto made = std::make_shared<Converter>(m_sourceRate, m_targetRate);
            // An unusable converter is not stored, so this call gives none and the next one tries
            // again.
            if (made->valid())
                m_converter = std::move(made);
        }
        converter = m_converter;
        // Read under the same lock as the converter, so the capacity below matches the ratio it
        // was built with.
        sourceRate = m_sourceRate;
    }
    if (!converter)
        return std::nullopt;
    // For 1,000 samples from 48 kHz to 16 kHz this is 333 + 1 = 334.
    const auto capacity = size_t(std::trunc(m_targetRate / sourceRate * double(count))) + 1;
    return converter->process(samples, count, capacity);
}

std::optional<std::vector<float>> STTResampler::flush()
{
    std::shared_ptr<Converter> converter;
    {
        std::lock_guard guard(m_lock);
        // Detached before draining, so the stream is over even when drain fails.
        converter = std::exchange(m_converter, nullptr);
    }
    if (!converter)
        return std::vector<float>();
    // A tenth of a second of output per round: more than the filter's delay.
    return converter->drain(size_t(m_targetRate / 10) + 1);
}

void STTResampler::dropConverter()
{
    std::lock_guard guard(m_lock);
    m_converter.reset();
}

bool STTResampler::hasConverter() const
{
    std::lock_guard guard(m_lock);
    return bool(m_converter);
}

} // namespace ph::speech
