#pragma once

// The voice features the diarizer compares: mel-frequency cepstra, the
// pitch and the harmonic shape of short frames, and per window the means and
// deviations of the cepstra of its speech frames.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace ph::speech {

struct CepstrumOptions
{
    int sampleRate = 16'000;
    int frameMs = 25; // analysis window
    int hopMs = 10;
    int melBands = 40;
    double lowHz = 60.0;
    double highHz = 7'600.0;
    // Coefficients kept, from c1 on (c0, the level, is left out so that a
    // louder voice is not another voice).
    int coefficients = 19;
};

// Frame by frame cepstra of a stream fed in chunks of any size (FFTW, one
// plan per analyzer). Not thread-safe; one analyzer per thread.
class MelCepstrum
{
public:
    explicit MelCepstrum(const CepstrumOptions &options = {});
    ~MelCepstrum();
    MelCepstrum(const MelCepstrum &) = delete;
    MelCepstrum &operator=(const MelCepstrum &) = delete;

    const CepstrumOptions &options() const { return m_options; }
    size_t hopSamples() const { return m_hop; }

    size_t bands() const { return m_filters.size(); }
    // The next feed starts a new stream.
    void reset();

    // Appends, for every complete frame the samples finish, `coefficients`
    // values to `out`. Frame k starts at sample k·hop of the stream.
    void feed(std::span<const float> samples, std::vector<float> &out);
    // The same frames as mel-band powers (`bands()` values each), to be
    // turned into cepstra later, once the noise under them is known.
    void feedPowers(std::span<const float> samples, std::vector<float> &out);
    // The cepstrum of one frame's band powers, with `noise` (band powers,
    // or none) taken off first.
    void cepstrum(const float *powers, const float *noise, float *out);

    // The log-mel energies of one frame (`frameMs`, zero-padded; tests).
    std::vector<float> logMel(std::span<const float> frame);

private:
    void melPowers(const float *frame, float *out);

    CepstrumOptions m_options;
    size_t m_frame = 0;
    size_t m_hop = 0;
    size_t m_fftSize = 0;
    std::vector<float> m_window;
    std::vector<float> m_pending; // samples not yet consumed by a whole frame
    float m_lastSample = 0; // pre-emphasis carries across frames
    struct Fft;
    std::unique_ptr<Fft> m_fft;
    // Triangular mel filters: for band b, weights over bins [first, first + size).
    struct Filter
    {
        size_t first = 0;
        std::vector<float> weights;
    };
    std::vector<Filter> m_filters;
    std::vector<float> m_dct; // coefficients × melBands
    std::vector<float> m_power;
    std::vector<float> m_mel;
};

struct PitchOptions
{
    int sampleRate = 16'000;
    int windowMs = 40; // two periods of the lowest pitch
    int hopMs = 10; // the cepstra's hop, so that frame k is the same frame
    double minHz = 60.0;
    double maxHz = 400.0;
    // A frame is voiced when its normalised autocorrelation peaks at least
    // this high within the pitch range.
    double voicing = 0.5;
};

// Frame by frame pitch of a stream fed in chunks of any size, from the
// autocorrelation of each window (FFTW), and when asked the harmonic shape
// of each voiced window. Frame k starts at sample k·hop, like the cepstra's,
// and reads 0 when unvoiced. Not thread-safe.
class PitchTracker
{
public:
    explicit PitchTracker(const PitchOptions &options = {});
    ~PitchTracker();
    PitchTracker(const PitchTracker &) = delete;
    PitchTracker &operator=(const PitchTracker &) = delete;

    // Values of the harmonic shape of a frame: how sharply the harmonics
    // rise and fall up to 1, 2 and 4 kHz, then how far they stand above the
    // noise between them up to 1 kHz.
    static constexpr size_t kShapeValues = 4;

    // The next feed starts a new stream.
    void reset();
    // Appends the pitch in Hz (0 when unvoiced) of every frame the samples
    // complete and, with `shapes`, kShapeValues values per frame of its
    // harmonic shape (zeros when unvoiced).
    void feed(std::span<const float> samples, std::vector<float> &out, std::vector<float> *shapes = nullptr);
    // The pitch of one window's samples (`windowMs`, zero-padded).
    float pitch(std::span<const float> window);
    // The harmonic shape of one window's samples, voiced at `pitch`: per
    // band, the log of the mean square of each harmonic's log power against
    // the mean of its two neighbours', then the mean of each harmonic's log
    // power over that of the noise half way to the next. Narrow formants
    // raise the harmonics under them above their neighbours, broad ones
    // hardly, and a breathy voice fills the gaps between them; both are a
    // voice's own, whatever the vowel, and the mel cepstra smooth them away.
    void harmonicShape(std::span<const float> window, float pitch, float *out);

private:
    PitchOptions m_options;
    size_t m_window = 0;
    size_t m_hop = 0;
    size_t m_minLag = 0;
    size_t m_maxLag = 0;
    std::vector<float> m_pending;
    std::vector<float> m_taper; // Hann window for the harmonic shape
    std::vector<double> m_harmonics; // log powers of the harmonics, reused
    std::vector<double> m_between; // and of the noise after each
    struct Fft;
    std::unique_ptr<Fft> m_fft;
};

struct EmbeddingOptions
{
    int windowMs = 1'500;
    int hopMs = 750;
    // A window counts only when this share of its frames is speech.
    double minSpeechShare = 0.4;
};

// One window's voice: where it lies in feature frames and its embedding
// (the means, then the standard deviations, of the cepstra of its speech frames).
struct VoiceWindow
{
    size_t firstFrame = 0;
    size_t endFrame = 0; // one past the last
    std::vector<float> embedding;
};

// Windows of `windowMs` every `hopMs` over feature frames of `frameHopMs`
// (cepstra: `dimensions` values per frame); `speech` flags each feature frame.
std::vector<VoiceWindow> voiceWindows(std::span<const float> cepstra, size_t dimensions,
                                      const std::vector<bool> &speech, int frameHopMs,
                                      const EmbeddingOptions &options = {});

} // namespace ph::speech
