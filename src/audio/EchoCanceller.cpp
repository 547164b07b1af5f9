#include "audio/EchoCanceller.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ph::audio {

namespace {
constexpr int kReferenceRate = 16'000;
constexpr int kDecimation = EchoCanceller::kSampleRate / kReferenceRate;
constexpr int kReferenceFrame = kReferenceRate / 100;
constexpr int kTapCount = 33;
const webrtc::StreamConfig kConfig(EchoCanceller::kSampleRate, 1);
const webrtc::StreamConfig kReferenceConfig(kReferenceRate, 1);

// A windowed-sinc low-pass at 7 kHz (Hamming window) for the decimation to
// 16 kHz.
std::vector<float> lowPassTaps()
{
    std::vector<float> taps(kTapCount);
    const double cutoff = 7'000.0 / EchoCanceller::kSampleRate;
    const int middle = kTapCount / 2;
    double sum = 0;
    for (int i = 0; i < kTapCount; ++i) {
        const int n = i - middle;
        const double sinc = n == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * n) / (std::numbers::pi * n);
        const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (kTapCount - 1));
        taps[i] = float(sinc * window);
        sum += taps[i];
    }
    for (float &tap : taps)
        tap = float(tap / sum);
    return taps;
}

// Louder than -80 dBFS somewhere in the frame: the speakers play something.
bool isAudible(const float *samples, int count)
{
    for (int i = 0; i < count; ++i) {
        if (std::fabs(samples[i]) > 1e-4f)
            return true;
    }
    return false;
}
} // namespace

EchoCanceller::EchoCanceller()
{
    create();
    m_frame.resize(kFrame);
    m_farFrame.resize(kReferenceFrame);
    m_taps = lowPassTaps();
    m_history.assign(kTapCount - 1, 0.0f);
}

EchoCanceller::~EchoCanceller() = default;

void EchoCanceller::create()
{
    webrtc::Config config;
    // The monitor and the microphone run on separate streams whose relative
    // delay is unknown: let the canceller find it.
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    m_apm.reset(webrtc::AudioProcessing::Create(config));
    if (!m_apm)
        return;
    webrtc::EchoCancellation *aec = m_apm->echo_cancellation();
    aec->enable_drift_compensation(false);
    aec->set_suppression_level(webrtc::EchoCancellation::kModerateSuppression);
    if (aec->Enable(true) != webrtc::AudioProcessing::kNoError)
        m_apm.reset();
}

void EchoCanceller::addFarEnd(const float *samples, size_t count)
{
    if (!m_apm)
        return;
    m_far.insert(m_far.end(), samples, samples + count);
    size_t used = 0;
    for (; m_far.size() - used >= size_t(kFrame); used += kFrame) {
        const float *in = m_far.data() + used;
        if (isAudible(in, kFrame))
            m_hangover = kHangoverFrames;
        else if (m_hangover > 0)
            --m_hangover;
        if (m_hangover == 0) {
            // Bypassed: the filter forgets the past frames.
            std::fill(m_history.begin(), m_history.end(), 0.0f);
            continue;
        }
        decimate(in);
        const float *reference = m_farFrame.data();
        float *out = m_farFrame.data();
        m_apm->ProcessReverseStream(&reference, kReferenceConfig, kReferenceConfig, &out);
    }
    m_far.erase(m_far.begin(), m_far.begin() + std::ptrdiff_t(used));
}

void EchoCanceller::decimate(const float *frame)
{
    // The filter runs over the history followed by the frame; only every
    // third output is computed.
    const size_t past = m_history.size();
    m_history.insert(m_history.end(), frame, frame + kFrame);
    for (int out = 0; out < kReferenceFrame; ++out) {
        const float *x = m_history.data() + out * kDecimation;
        float acc = 0;
        for (int t = 0; t < kTapCount; ++t)
            acc += m_taps[size_t(t)] * x[t];
        m_farFrame[size_t(out)] = acc;
    }
    m_history.erase(m_history.begin(), m_history.begin() + std::ptrdiff_t(m_history.size() - past));
}

void EchoCanceller::processNearEnd(const float *samples, size_t count, std::vector<float> &out)
{
    if (!m_apm) {
        out.insert(out.end(), samples, samples + count);
        return;
    }
    m_near.insert(m_near.end(), samples, samples + count);
    size_t used = 0;
    for (; m_near.size() - used >= size_t(kFrame); used += kFrame) {
        const float *in = m_near.data() + used;
        if (m_hangover == 0) {
            out.insert(out.end(), in, in + kFrame);
            continue;
        }
        float *dest = m_frame.data();
        m_apm->set_stream_delay_ms(0);
        if (m_apm->ProcessStream(&in, kConfig, kConfig, &dest) == webrtc::AudioProcessing::kNoError)
            out.insert(out.end(), m_frame.begin(), m_frame.end());
        else
            out.insert(out.end(), in, in + kFrame);
    }
    m_near.erase(m_near.begin(), m_near.begin() + std::ptrdiff_t(used));
}

void EchoCanceller::reset()
{
    m_far.clear();
    m_near.clear();
    m_hangover = 0;
    std::fill(m_history.begin(), m_history.end(), 0.0f);
    create();
}

} // namespace ph::audio
