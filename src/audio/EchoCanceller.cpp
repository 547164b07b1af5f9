#include "audio/EchoCanceller.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>

namespace ph::audio {

namespace {
const webrtc::StreamConfig kConfig(EchoCanceller::kSampleRate, 1);
}

EchoCanceller::EchoCanceller()
{
    create();
    m_frame.resize(kFrame);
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
        float *out = m_frame.data();
        m_apm->ProcessReverseStream(&in, kConfig, kConfig, &out);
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
    for (; m_near.size() - used >= size_t(kFrame); used += kFrame) {
        const float *in = m_near.data() + used;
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
    create();
}

} // namespace ph::audio
