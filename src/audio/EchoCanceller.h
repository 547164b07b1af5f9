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
// microphone output lags its input by less than one frame.
//
// While the far end has been silent for longer than any echo lasts there is
// nothing to cancel: both sides then bypass the canceller (the microphone
// passes through unchanged), which halves its cost in a typical call. The
// canceller works on the band below 8 kHz, so the far-end reference is
// given to it at 16 kHz (low-passed and decimated here), which spares it
// splitting that stream into bands. Not thread-safe: one thread feeds both
// sides.
class EchoCanceller
{
public:
    static constexpr int kSampleRate = 48'000;
    static constexpr int kFrame = kSampleRate / 100;

    EchoCanceller();
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller &) = delete;
    EchoCanceller &operator=(const EchoCanceller &) = delete;

    // How long after the far end falls silent its echo may still arrive.
    static constexpr int kHangoverFrames = 60; // 600 ms

    bool isValid() const { return m_apm != nullptr; }
    // Whether microphone frames go through the canceller now.
    bool isActive() const { return m_hangover > 0; }

    // The far end, as it is played.
    void addFarEnd(const float *samples, size_t count);
    // Cleans `count` microphone samples and appends what is ready to `out`.
    void processNearEnd(const float *samples, size_t count, std::vector<float> &out);
    // Forgets buffered samples and the learned echo path.
    void reset();

private:
    void create();
    // Low-passes one 48 kHz frame and keeps every third sample.
    void decimate(const float *frame);

    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    std::vector<float> m_far;
    std::vector<float> m_near;
    std::vector<float> m_frame;
    std::vector<float> m_farFrame; // 10 ms of the reference at 16 kHz
    std::vector<float> m_taps; // the decimation's low-pass filter
    std::vector<float> m_history; // the reference's last samples, for the filter
    int m_hangover = 0; // far-end frames left before the canceller is bypassed
};

} // namespace ph::audio
