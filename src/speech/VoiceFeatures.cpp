/*
 * Computes the voice measurements from which speakers can be told apart. One class turns a sample
 * stream into mel band powers and cepstra, another into pitch and the shape of the harmonics, and
 * a free function condenses cepstra over speech frames into one embedding per window. Both classes
 * keep the samples not yet consumed between feeds, so a stream must be fed in order and reset
 * before an unrelated one. They also reuse their FFT buffers on every call, so one object cannot
 * serve two threads at once.
 */
#include "speech/VoiceFeatures.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace ph::speech {

namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex &plannerLock()
{
    static std::mutex lock;
    return lock;
}

// Mel spacing is nearly linear at low frequencies and logarithmic above: 700 Hz maps to
// 2595·log10(2), about 781. melToHz must stay its exact inverse, because the filter edges are
// spaced in mel and converted back.
double hzToMel(double hz)
{
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}

double melToHz(double mel)
{
    return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
}

constexpr float kPreEmphasis = 0.97f;
// Added before each logarithm of a band power, so a silent band reads about -23 rather than minus
// infinity.
constexpr float kPowerFloor = 1e-10f;
constexpr float kNoiseFloorShare = 0.01f;

} // namespace

// A real FFT of one size with its buffers: the forward plan, and the inverse
// one over the same buffers when asked for. FFTW's planner is not thread-safe.
struct RealFft
{
    // The buffers come first because a plan is bound to the addresses it was made for; this is
    // also why copying is deleted. FFTW_ESTIMATE chooses a plan without timing trial transforms.
    RealFft(size_t size, bool withInverse)
        : size(size)
    {
        real = fftwf_alloc_real(size);
        spectrum = fftwf_alloc_complex(size / 2 + 1);
        std::lock_guard lock(plannerLock());
        forward = fftwf_plan_dft_r2c_1d(int(size), real, spectrum, FFTW_ESTIMATE);
        if (withInverse)
            backward = fftwf_plan_dft_c2r_1d(int(size), spectrum, real, FFTW_ESTIMATE);
    }
    ~RealFft()
    {
        {
            // Destroying a plan touches the planner's shared state too, so it takes the same lock
            // as planning. Freeing the buffers needs no lock and happens outside it.
            std::lock_guard lock(plannerLock());
            fftwf_destroy_plan(forward);
            if (backward)
                fftwf_destroy_plan(backward);
        }
        fftwf_free(real);
        fftwf_free(spectrum);
    }
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    size_t size;
    float *real = nullptr;
    fftwf_complex *spectrum = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
};

struct MelCepstrum::Fft : RealFft
{
    explicit Fft(size_t size)
        : RealFft(size, false)
    { }
};

// Sizes everything once, so that the per-frame work is only table lookups and one FFT. At 16 kHz
// with 25 ms frames, a frame is 400 samples, the FFT 512 and the bins 31.25 Hz apart. The minimum
// of 16 samples also keeps the window's division by m_frame - 1 away from zero.
MelCepstrum::MelCepstrum(const CepstrumOptions &options)
    : m_options(options)
{
    const int rate = std::max(1'000, options.sampleRate);
    m_frame = size_t(std::max(16, rate * options.frameMs / 1000));
    m_hop = size_t(std::max(1, rate * options.hopMs / 1000));
    m_fftSize = 1;
    while (m_fftSize < m_frame)
        m_fftSize *= 2;
    m_fft = std::make_unique<Fft>(m_fftSize);

    m_window.resize(m_frame);
    for (size_t i = 0; i < m_frame; ++i)
        m_window[i] = float(0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * double(i) / double(m_frame - 1)));

    // Triangular filters evenly spaced on the mel scale.
    const int bands = std::max(2, options.melBands);
    // No filter may reach above half the sample rate, where the FFT has no bins.
    const double high = std::min(options.highHz, rate / 2.0);
    const double lowMel = hzToMel(options.lowHz);
    const double highMel = hzToMel(high);
    const size_t bins = m_fftSize / 2 + 1;
    const double binHz = double(rate) / double(m_fftSize);
    // Two more edges than bands: band b rises from edge b to its centre at b + 1 and falls to b +
    // 2, so neighbouring triangles overlap by half in mel.
    std::vector<double> edges(size_t(bands) + 2);
    for (size_t i = 0; i < edges.size(); ++i)
        edges[i] = melToHz(lowMel + (highMel - lowMel) * double(i) / double(bands + 1));
    m_filters.resize(size_t(bands));
    for (int b = 0; b < bands; ++b) {
        const double left = edges[size_t(b)];
        const double centre = edges[size_t(b) + 1];
        const double right = edges[size_t(b) + 2];
        Filter &filter = m_filters[size_t(b)];
        filter.first = size_t(std::max(0.0, std::floor(left / binHz)));
        for (size_t k = filter.first; k < bins && double(k) * binHz < right; ++k) {
            const double hz = double(k) * binHz;
            const double weight = hz < centre ? (hz - left) / (centre - left) : (right - hz) / (right - centre);
            filter.weights.push_back(float(std::max(0.0, weight)));
        }
        // A band narrower than one bin still takes its nearest bin.
        if (std::all_of(filter.weights.begin(), filter.weights.end(), [](float w) { return w <= 0; })) {
            // Also reached when no bin fell inside the band, since all_of is true for an empty
            // list. Without it the band would carry no energy for any sound and its log would be a
            // constant.
            filter.first = std::min(bins - 1, size_t(std::lround(centre / binHz)));
            filter.weights.assign(1, 1.0f);
        }
    }

    // DCT-II rows c1..cN (orthonormal scale).
    const int coefficients = std::clamp(options.coefficients, 1, bands - 1);
    m_options.coefficients = coefficients;
    m_dct.resize(size_t(coefficients) * size_t(bands));
    const double scale = std::sqrt(2.0 / bands);
    for (int c = 0; c < coefficients; ++c) {
        for (int b = 0; b < bands; ++b) {
            // Row c holds the cosine of order c + 1, so the constant row is left out. The
            // remaining rows each sum to zero, hence a gain that adds the same amount to every log
            // band barely changes the cepstrum.
            m_dct[size_t(c) * size_t(bands) + size_t(b)]
                = float(scale * std::cos(std::numbers::pi * double(c + 1) * (double(b) + 0.5) / bands));
        }
    }
    m_power.resize(bins);
    m_mel.resize(size_t(bands));
}

// Defined here, where Fft is a complete type, because destroying m_fft needs its destructor.
MelCepstrum::~MelCepstrum() = default;

// Reads m_frame samples and writes one power per filter, overwriting the shared FFT buffers and
// m_power. The tail beyond the frame must be zero, as the FFT size is rounded up to a power of two
// and the allocated memory starts uninitialised.
void MelCepstrum::melPowers(const float *frame, float *out)
{
    std::fill(m_fft->real, m_fft->real + m_fftSize, 0.0f);
    for (size_t i = 0; i < m_frame; ++i)
        m_fft->real[i] = frame[i] * m_window[i];
    fftwf_execute(m_fft->forward);
    for (size_t k = 0; k < m_power.size(); ++k) {
        const float re = m_fft->spectrum[k][0];
        const float im = m_fft->spectrum[k][1];
        m_power[k] = re * re + im * im;
    }
    for (size_t b = 0; b < m_filters.size(); ++b) {
        const Filter &filter = m_filters[b];
        float energy = 0;
        for (size_t k = 0; k < filter.weights.size(); ++k)
            energy += filter.weights[k] * m_power[filter.first + k];
        out[b] = energy;
    }
}

// Measures a single frame apart from the stream: a short frame is padded with zeros, a long one
// cut. Unlike feedPowers it applies no pre-emphasis, so its values are not comparable with the
// logs of powers from there.
std::vector<float> MelCepstrum::logMel(std::span<const float> frame)
{
    std::vector<float> padded(m_frame, 0.0f);
    std::copy_n(frame.begin(), std::min(frame.size(), m_frame), padded.begin());
    std::vector<float> mel(m_filters.size());
    melPowers(padded.data(), mel.data());
    for (float &energy : mel)
        energy = std::log(energy + kPowerFloor);
    return mel;
}

// A null noise takes the powers as they are; otherwise noise must hold one power per band. The
// output needs room for m_options.coefficients values.
void MelCepstrum::cepstrum(const float *powers, const float *noise, float *out)
{
    const size_t bands = m_filters.size();
    for (size_t b = 0; b < bands; ++b) {
        // Power over the noise, never below a twentieth of the band's power.
        const float clean = noise ? std::max(powers[b] - noise[b], kNoiseFloorShare * powers[b]) : powers[b];
        m_mel[b] = std::log(clean + kPowerFloor);
    }
    for (int c = 0; c < m_options.coefficients; ++c) {
        const float *row = m_dct.data() + size_t(c) * bands;
        float sum = 0;
        for (size_t b = 0; b < bands; ++b)
            sum += row[b] * m_mel[b];
        out[c] = sum;
    }
}

// The last sample must go as well, or the first sample of the next stream would be filtered
// against the end of this one. After a reset the first sample passes unchanged.
void MelCepstrum::reset()
{
    m_pending.clear();
    m_lastSample = 0;
}

// Appends one row of band powers per complete frame. Samples are pre-emphasised once, on arrival,
// so the overlap kept for later is already filtered. With a frame of 400 and a hop of 160, 1,000
// samples give frames at 0, 160, 320 and 480; 640 samples are then dropped and 360 wait for the
// next feed.
void MelCepstrum::feedPowers(std::span<const float> samples, std::vector<float> &out)
{
    m_pending.reserve(m_pending.size() + samples.size());
    for (const float x : samples) {
        m_pending.push_back(x - kPreEmphasis * m_lastSample);
        m_lastSample = x;
    }
    const size_t bands = m_filters.size();
    size_t start = 0;
    while (start + m_frame <= m_pending.size()) {
        out.resize(out.size() + bands);
        // The pointer is taken after the resize, which may have moved the vector's storage.
        melPowers(m_pending.data() + start, out.data() + out.size() - bands);
        start += m_hop;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(start));
}

void MelCepstrum::feed(std::span<const float> samples, std::vector<float> &out)
{
    std::vector<float> powers;
    feedPowers(samples, powers);
    const size_t bands = m_filters.size();
    const size_t dims = size_t(m_options.coefficients);
    for (size_t at = 0; at + bands <= powers.size(); at += bands) {
        out.resize(out.size() + dims);
        cepstrum(powers.data() + at, nullptr, out.data() + out.size() - dims);
    }
}

struct PitchTracker::Fft : RealFft
{
    explicit Fft(size_t size)
        : RealFft(size, true)
    { }
};

// Pitch is searched as a lag in samples, so the highest pitch sets the shortest lag: at 16 kHz,
// 400 Hz is lag 40 and 80 Hz is lag 200. Lags stay below the window length, beyond which nothing
// overlaps, and the shortest is capped at the longest so that the range is never empty.
PitchTracker::PitchTracker(const PitchOptions &options)
    : m_options(options)
{
    const int rate = std::max(1'000, options.sampleRate);
    m_window = size_t(std::max(16, rate * options.windowMs / 1000));
    m_hop = size_t(std::max(1, rate * options.hopMs / 1000));
    m_minLag = size_t(std::max(2.0, std::floor(rate / std::max(1.0, options.maxHz))));
    m_maxLag = std::min(m_window - 1, size_t(std::ceil(rate / std::max(1.0, options.minHz))));
    m_minLag = std::min(m_minLag, m_maxLag);
    // Long enough that the circular autocorrelation equals the linear one up to the longest lag.
    size_t size = 1;
    while (size < m_window + m_maxLag)
        size *= 2;
    m_fft = std::make_unique<Fft>(size);
    m_taper.resize(m_window);
    for (size_t i = 0; i < m_window; ++i)
        m_taper[i] = float(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(std::max<size_t>(1, m_window - 1))));
}

PitchTracker::~PitchTracker() = default;

void PitchTracker::reset()
{
    m_pending.clear();
}

// Finds the lag at which the window best matches itself, using the fact that the inverse transform
// of the power spectrum is the autocorrelation. Returns 0 for silence or when the match is too
// weak to be voiced. A best lag of 160 at 16 kHz is 100 Hz.
float PitchTracker::pitch(std::span<const float> window)
{
    const size_t n = std::min(window.size(), m_window);
    double mean = 0;
    for (size_t i = 0; i < n; ++i)
        mean += window[i];
    // An offset left in would correlate at every lag and make noise look voiced.
    mean /= double(std::max<size_t>(1, n));
    std::fill(m_fft->real, m_fft->real + m_fft->size, 0.0f);
    for (size_t i = 0; i < n; ++i)
        m_fft->real[i] = float(window[i] - mean);
    fftwf_execute(m_fft->forward);
    for (size_t k = 0; k <= m_fft->size / 2; ++k) {
        const float re = m_fft->spectrum[k][0];
        const float im = m_fft->spectrum[k][1];
        m_fft->spectrum[k][0] = re * re + im * im;
        m_fft->spectrum[k][1] = 0;
    }
    fftwf_execute(m_fft->backward);
    // Lag 0 is the window's energy. FFTW's inverse is scaled by the FFT size, but that factor
    // cancels in peak / energy below. The negated comparison also turns away NaN.
    const float energy = m_fft->real[0];
    if (!(energy > 0))
        return 0;
    size_t best = 0;
    float peak = -1;
    for (size_t lag = m_minLag; lag <= m_maxLag; ++lag) {
        // Strictly greater, so the shorter of two equal lags wins. Longer lags sum fewer products,
        // which further favours one period over two.
        if (m_fft->real[lag] > peak) {
            peak = m_fft->real[lag];
            best = lag;
        }
    }
    if (best == 0 || peak / energy < float(m_options.voicing))
        return 0;
    return float(std::max(1'000, m_options.sampleRate)) / float(best);
}

// Describes the harmonics in bands below 1, 2 and 4 kHz: first how unevenly neighbouring harmonics
// differ, then how far they stand above the noise between them. All values are differences of
// logs, so loudness largely cancels. An unvoiced window, with pitch 0, gets all zeros.
void PitchTracker::harmonicShape(std::span<const float> window, float pitch, float *out)
{
    std::fill(out, out + kShapeValues, 0.0f);
    const double rate = std::max(1'000, m_options.sampleRate);
    if (!(pitch > 0))
        return;
    const size_t n = std::min(window.size(), m_window);
    std::fill(m_fft->real, m_fft->real + m_fft->size, 0.0f);
    for (size_t i = 0; i < n; ++i)
        m_fft->real[i] = window[i] * m_taper[i];
    fftwf_execute(m_fft->forward);
    const size_t bins = m_fft->size / 2 + 1;
    const double binHz = rate / double(m_fft->size);
    auto power = [&](size_t k) {
        // The peak search and the valley's last bin can run past the spectrum; they read as no
        // power there.
        if (k >= bins)
            return 0.0;
        const double re = m_fft->spectrum[k][0];
        const double im = m_fft->spectrum[k][1];
        return re * re + im * im;
    };
    // Each harmonic's log power is that of the highest bin within a tenth
    // of the pitch of where it should lie, and the noise after it that of
    // the three bins half way to the next.
    static constexpr double kTopHz[] = {1'000, 2'000, 4'000};
    // kShapeValues must lie between 3 and 6: one unevenness value for each band, then clearness
    // for the first kShapeValues - 3 of them.
    constexpr size_t kBands = std::size(kTopHz);
    constexpr size_t kClearBands = kShapeValues - kBands;
    // The loop below collects one harmonic past this limit, as the right-hand neighbour of the
    // last one measured. Leaving 1.5 pitches below half the sample rate keeps that harmonic, and
    // the valley after it, inside the spectrum.
    const double topHz = std::min(kTopHz[kBands - 1], rate / 2 - 1.5 * pitch);
    // For a pitch of 200 Hz and bins of 15.625 Hz the reach is one bin to either side.
    const size_t reach = std::max<size_t>(1, size_t(0.1 * pitch / binHz));
    m_harmonics.clear();
    m_between.clear();
    for (int h = 1; h * double(pitch) <= topHz + pitch; ++h) {
        const size_t centre = size_t(std::lround(h * double(pitch) / binHz));
        double peak = 0;
        for (size_t k = centre > reach ? centre - reach : 0; k <= centre + reach; ++k)
            peak = std::max(peak, power(k));
        m_harmonics.push_back(std::log(peak + 1e-12));
        const size_t valley = size_t(std::lround((h + 0.5) * double(pitch) / binHz));
        m_between.push_back(std::log(power(valley - 1) + power(valley) + power(valley + 1) + 1e-12));
    }
    double rises[kBands] = {};
    double clear[kBands] = {};
    double counts[kBands] = {};
    // Index h is harmonic h + 1. The first and last only serve as neighbours, so with a pitch of
    // 200 Hz the lowest band averages the harmonics at 400, 600 and 800 Hz; 1,000 Hz already
    // belongs to the next.
    for (size_t h = 1; h + 1 < m_harmonics.size(); ++h) {
        const double hz = double(h + 1) * pitch;
        const size_t band
            = size_t(std::find_if(std::begin(kTopHz), std::end(kTopHz), [&](double top) { return hz < top; })
                     - std::begin(kTopHz));
        if (band == kBands)
            break;
        // The height above the midpoint of both neighbours: logs 5, 8, 5 give 3, while an even
        // slope gives 0, so spectral tilt does not count. Squaring makes dips weigh like peaks.
        const double rise = m_harmonics[h] - 0.5 * (m_harmonics[h - 1] + m_harmonics[h + 1]);
        rises[band] += rise * rise;
        clear[band] += m_harmonics[h] - m_between[h];
        counts[band] += 1;
    }
    // A small floor keeps a band of level harmonics (or none) from an extreme.
    for (size_t b = 0; b < kBands; ++b)
        out[b] = float(0.5 * std::log((counts[b] > 0 ? rises[b] / counts[b] : 0.0) + 0.01));
    for (size_t b = 0; b < kClearBands; ++b)
        out[kBands + b] = counts[b] > 0 ? float(clear[b] / counts[b]) : 0.0f;
}

// Appends one pitch per complete window and, when shapes is given, kShapeValues numbers beside it.
// Unvoiced windows are written as zeros rather than skipped, which keeps both outputs aligned by
// index. The overlap stays in m_pending for the next call.
void PitchTracker::feed(std::span<const float> samples, std::vector<float> &out, std::vector<float> *shapes)
{
    m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    size_t start = 0;
    while (start + m_window <= m_pending.size()) {
        const std::span<const float> window = std::span<const float>(m_pending).subspan(start, m_window);
        out.push_back(pitch(window));
        if (shapes) {
            shapes->resize(shapes->size() + kShapeValues);
            harmonicShape(window, out.back(), shapes->data() + shapes->size() - kShapeValues);
        }
        start += m_hop;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(start));
}

// Each embedding is the mean of every cepstral dimension followed by its standard deviation, taken
// over speech frames only. Windows of 1,500 ms every 750 ms over 10 ms frames span 150 frames and
// start 75 apart.
std::vector<VoiceWindow> voiceWindows(std::span<const float> cepstra, size_t dimensions,
                                      const std::vector<bool> &speech, int frameHopMs, const EmbeddingOptions &options)
{
    std::vector<VoiceWindow> windows;
    if (dimensions == 0 || frameHopMs <= 0)
        return windows;
    const size_t frames = std::min(cepstra.size() / dimensions, speech.size());
    const size_t length = size_t(std::max(1, options.windowMs / frameHopMs));
    const size_t hop = size_t(std::max(1, options.hopMs / frameHopMs));
    // Measured against the full window length, so a shortened window at the end needs just as many
    // speech frames as the others.
    const size_t minSpeech = size_t(std::ceil(options.minSpeechShare * double(length)));
    std::vector<double> sum(dimensions);
    std::vector<double> squares(dimensions);
    for (size_t first = 0; first < frames; first += hop) {
        const size_t end = std::min(frames, first + length);
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(squares.begin(), squares.end(), 0.0);
        size_t count = 0;
        for (size_t f = first; f < end; ++f) {
            if (!speech[f])
                continue;
            const float *row = cepstra.data() + f * dimensions;
            for (size_t d = 0; d < dimensions; ++d) {
                sum[d] += row[d];
                squares[d] += double(row[d]) * row[d];
            }
            ++count;
        }
        // At least two frames, since a single one has no deviation.
        if (count >= std::max<size_t>(2, minSpeech)) {
            VoiceWindow window {first, end, std::vector<float>(2 * dimensions)};
            for (size_t d = 0; d < dimensions; ++d) {
                const double mean = sum[d] / double(count);
                window.embedding[d] = float(mean);
                // Rounding can push the variance of nearly constant values slightly below zero,
                // where the root would be NaN.
                window.embedding[dimensions + d]
                    = float(std::sqrt(std::max(0.0, squares[d] / double(count) - mean * mean)));
            }
            windows.push_back(std::move(window));
        }
        // Any later window would only repeat the tail of this one.
        if (end == frames)
            break;
    }
    return windows;
}

} // namespace ph::speech
