#pragma once

#include <memory>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

namespace ph::capture {

// Acoustic echo cancelling of the microphone against the far-end reference
// (what the speakers play), with the WebRTC audio-processing module.
//
// Speech and its echo live below 8 kHz, so the canceller runs at 16 kHz:
// both sides are low-passed and decimated, the canceller's correction (what
// it removed) is interpolated back to 48 kHz and subtracted from the
// microphone, delayed to match (0.67 ms). Were the correction nil, the output
// would be the microphone exactly; the band above 7 kHz passes unchanged.
//
// While the far end has been silent for longer than its echo lasts there is
// nothing to cancel, and the canceller is bypassed. Samples are buffered to
// whole 10 ms frames, so the output lags by less than one frame. Not
// thread-safe: one thread feeds both sides.
class EchoCanceller
{
public:
    static constexpr int kSampleRate = 48'000;
    static constexpr int kFrame = kSampleRate / 100;
    // How long after the far end falls silent its echo may still arrive.
    static constexpr int kHangoverFrames = 50; // 500 ms
    // The microphone's delay through the band split, in samples.
    static constexpr int kDelay = 32;

    EchoCanceller();
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller &) = delete;
    EchoCanceller &operator=(const EchoCanceller &) = delete;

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
    void processFrame(const float *frame, std::vector<float> &out);

    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    std::vector<float> m_taps; // the low-pass filter of both rate changes
    std::vector<float> m_far; // far-end samples short of a frame
    std::vector<float> m_near; // microphone samples short of a frame
    std::vector<float> m_farHistory; // filter histories, kTapCount - 1 samples each
    std::vector<float> m_nearHistory;
    std::vector<float> m_correctionHistory;
    std::vector<float> m_delayLine; // the microphone's last kDelay samples
    std::vector<float> m_low; // one frame at 16 kHz
    std::vector<float> m_cleaned; // the canceller's output for it
    int m_hangover = 0; // far-end frames left before the canceller is bypassed
};

} // namespace ph::capture
