#pragma once

#include <memory>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

namespace ph::audio {

// Acoustic echo cancelling of the microphone against the far-end reference
// (what the speakers play), with the WebRTC audio-processing module, at
// 48 kHz mono in 10 ms frames. Samples are buffered to whole frames, so the
// microphone output lags its input by less than one frame. Not thread-safe:
// one thread feeds both sides.
class EchoCanceller
{
public:
    static constexpr int kSampleRate = 48'000;
    static constexpr int kFrame = kSampleRate / 100;

    EchoCanceller();
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller &) = delete;
    EchoCanceller &operator=(const EchoCanceller &) = delete;

    bool isValid() const { return m_apm != nullptr; }

    // The far end, as it is played.
    void addFarEnd(const float *samples, size_t count);
    // Cleans `count` microphone samples and appends what is ready to `out`.
    void processNearEnd(const float *samples, size_t count, std::vector<float> &out);
    // Forgets buffered samples and the learned echo path.
    void reset();

private:
    void create();

    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    std::vector<float> m_far;
    std::vector<float> m_near;
    std::vector<float> m_frame;
};

} // namespace ph::audio
