#include "capture/EchoCanceller.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ph::capture {

namespace {

constexpr int kLowRate = 16'000;
constexpr int kFactor = EchoCanceller::kSampleRate / kLowRate;
constexpr int kLowFrame = kLowRate / 100;
// Linear phase: each pass (decimation, interpolation) delays by half the taps.
constexpr int kTapCount = EchoCanceller::kDelay + 1;
static_assert((kTapCount - 1) / 2 * 2 == EchoCanceller::kDelay);
constexpr int kHistory = kTapCount - 1;
const webrtc::StreamConfig kLowConfig(kLowRate, 1);

// A windowed-sinc low-pass at 7 kHz (Hamming window), unity gain.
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
        taps[size_t(i)] = float(sinc * window);
        sum += taps[size_t(i)];
    }
    for (float &tap : taps)
        tap = float(tap / sum);
    return taps;
}

// Louder than -80 dBFS somewhere in the frame: the speakers play something.
bool isAudible(const float *samples, int count)
{
    return std::any_of(samples, samples + count, [](float s) { return std::fabs(s) > 1e-4f; });
}

// Low-passes one 48 kHz frame (after `history`) and keeps every third
// sample: kLowFrame samples into `low`. `history` then ends the frame.
void decimate(const std::vector<float> &taps, std::vector<float> &history, const float *frame, float *low)
{
    history.insert(history.end(), frame, frame + EchoCanceller::kFrame);
    for (int i = 0; i < kLowFrame; ++i) {
        const float *x = history.data() + i * kFactor;
        float acc = 0;
        for (int t = 0; t < kTapCount; ++t)
            acc += taps[size_t(t)] * x[t];
        low[i] = acc;
    }
    history.erase(history.begin(), history.end() - kHistory);
}

} // namespace

EchoCanceller::EchoCanceller()
    : m_taps(lowPassTaps())
    , m_farHistory(kHistory, 0.0f)
    , m_nearHistory(kHistory, 0.0f)
    , m_correctionHistory(kHistory, 0.0f)
    , m_delayLine(kDelay, 0.0f)
    , m_low(kLowFrame)
    , m_cleaned(kLowFrame)
{
    create();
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
        const float *frame = m_far.data() + used;
        if (isAudible(frame, kFrame))
            m_hangover = kHangoverFrames;
        else if (m_hangover > 0)
            --m_hangover;
        if (m_hangover == 0) {
            std::fill(m_farHistory.begin(), m_farHistory.end(), 0.0f);
            continue;
        }
        decimate(m_taps, m_farHistory, frame, m_low.data());
        const float *in = m_low.data();
        float *out = m_low.data();
        m_apm->ProcessReverseStream(&in, kLowConfig, kLowConfig, &out);
    }
    m_far.erase(m_far.begin(), m_far.begin() + std::ptrdiff_t(used));
}

void EchoCanceller::processNearEnd(const float *samples, size_t count, std::vector<float> &out)
{
    if (!m_apm) {
        out.insert(out.end(), samples, samples + count);
        return;
    }
    m_near.insert(m_near.end(), samples, samples + count);
    size_t used = 0;
    for (; m_near.size() - used >= size_t(kFrame); used += kFrame)
        processFrame(m_near.data() + used, out);
    m_near.erase(m_near.begin(), m_near.begin() + std::ptrdiff_t(used));
}

void EchoCanceller::processFrame(const float *frame, std::vector<float> &out)
{
    // The microphone, delayed as much as the correction is.
    const size_t start = out.size();
    out.insert(out.end(), m_delayLine.begin(), m_delayLine.end());
    out.insert(out.end(), frame, frame + kFrame - kDelay);
    std::copy(frame + kFrame - kDelay, frame + kFrame, m_delayLine.begin());

    if (m_hangover == 0) {
        std::fill(m_nearHistory.begin(), m_nearHistory.end(), 0.0f);
        std::fill(m_correctionHistory.begin(), m_correctionHistory.end(), 0.0f);
        return;
    }
    decimate(m_taps, m_nearHistory, frame, m_low.data());
    const float *in = m_low.data();
    float *cleaned = m_cleaned.data();
    m_apm->set_stream_delay_ms(0);
    if (m_apm->ProcessStream(&in, kLowConfig, kLowConfig, &cleaned) != webrtc::AudioProcessing::kNoError)
        std::copy(m_low.begin(), m_low.end(), m_cleaned.begin());

    // The correction at 16 kHz, zero-stuffed to 48 kHz after the filter's
    // history, then low-passed (x3 for the stuffed zeros) onto the output.
    std::vector<float> &stuffed = m_correctionHistory;
    stuffed.resize(kHistory + kFrame, 0.0f);
    std::fill(stuffed.begin() + kHistory, stuffed.end(), 0.0f);
    for (int i = 0; i < kLowFrame; ++i)
        stuffed[size_t(kHistory + i * kFactor)] = float(kFactor) * (m_cleaned[size_t(i)] - m_low[size_t(i)]);
    float *dest = out.data() + start;
    for (int n = 0; n < kFrame; ++n) {
        const float *x = stuffed.data() + n + kHistory; // x[-t] is the stuffed sample t steps back
        float acc = 0;
        for (int t = 0; t < kTapCount; ++t)
            acc += m_taps[size_t(t)] * x[-t];
        dest[n] += acc;
    }
    stuffed.erase(stuffed.begin(), stuffed.end() - kHistory);
}

void EchoCanceller::reset()
{
    m_far.clear();
    m_near.clear();
    m_hangover = 0;
    for (std::vector<float> *history : {&m_farHistory, &m_nearHistory, &m_correctionHistory, &m_delayLine})
        std::fill(history->begin(), history->end(), 0.0f);
    create();
}

} // namespace ph::capture
