#include "speech/Diarizer.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace ph::speech {

// One diarization, in two passes over the samples: the first finds the
// speech (levels) and the steady noise (band powers of a sample of frames),
// the second computes the speech frames' cepstra with that noise taken off.
// Only levels, sampled powers and cepstra are held, never the samples.
class Diarizer::Run
{
    // Half a second of quiet frames is enough to know the noise under the voices.
    static constexpr size_t kMinQuietFrames = 50;
    // Band powers of every 8th frame are kept for the noise estimate.
    static constexpr size_t kNoiseStride = 8;

public:
    Run(const DiarizerOptions &options, int sampleRate)
        : m_options(options)
        , m_rate(sampleRate)
        , m_cepstrum(cepstrumOptions(options, sampleRate))
        , m_pitchTracker(pitchOptions(options, sampleRate))
        , m_levelFrame(size_t(std::max(1, sampleRate * options.activity.frameMs / 1000)))
        , m_frameSamples(size_t(sampleRate) * size_t(std::max(1, options.cepstrum.frameMs)) / 1000)
    { }

    // First pass.
    void survey(std::span<const float> samples)
    {
        m_block.clear();
        m_cepstrum.feedPowers(samples, m_block);
        const size_t bands = m_cepstrum.bands();
        for (size_t at = 0; at + bands <= m_block.size(); at += bands, ++m_frames) {
            if (m_frames % kNoiseStride == 0)
                m_sampledPowers.insert(m_sampledPowers.end(), m_block.begin() + std::ptrdiff_t(at),
                                       m_block.begin() + std::ptrdiff_t(at + bands));
        }
        for (const float x : samples) {
            m_levelSum += double(x) * x;
            if (++m_levelCount == m_levelFrame) {
                const double mean = m_levelSum / double(m_levelFrame);
                m_levels.push_back(mean > 1e-12 ? float(10.0 * std::log10(mean)) : -120.0f);
                m_levelSum = 0;
                m_levelCount = 0;
            }
        }
    }

    // Between the passes: which frames are speech, and the noise under them.
    void surveyed()
    {
        const std::vector<bool> activity = detectSpeech(m_levels, m_options.activity);
        const size_t hop = m_cepstrum.hopSamples();
        // A feature frame is speech when the activity frame under its centre is.
        m_speech.assign(m_frames, false);
        for (size_t k = 0; k < m_frames; ++k) {
            const size_t at = (k * hop + m_frameSamples / 2) / m_levelFrame;
            m_speech[k] = at < activity.size() && activity[at];
        }
        m_noise = steadyNoise();
        m_sampledPowers = {};
        m_cepstra.assign(m_frames * size_t(m_cepstrum.options().coefficients), 0.0f);
        m_cepstrum.reset();
        m_pitchTracker.reset();
        m_pitches.clear();
        m_pitches.reserve(m_frames);
        m_shapes.clear();
        m_shapes.reserve(m_frames * PitchTracker::kShapeValues);
        m_frame = 0;
    }

    // Second pass, over the same samples.
    void analyse(std::span<const float> samples)
    {
        m_block.clear();
        m_cepstrum.feedPowers(samples, m_block);
        const size_t bands = m_cepstrum.bands();
        const size_t dims = size_t(m_cepstrum.options().coefficients);
        for (size_t at = 0; at + bands <= m_block.size() && m_frame < m_frames; at += bands, ++m_frame) {
            if (m_speech[m_frame])
                m_cepstrum.cepstrum(m_block.data() + at, m_noise.data(), m_cepstra.data() + m_frame * dims);
        }
        m_pitchTracker.feed(samples, m_pitches, &m_shapes);
    }

    Diarization finish()
    {
        const size_t hop = m_cepstrum.hopSamples();
        const size_t dims = size_t(m_cepstrum.options().coefficients);
        const int frameHopMs = int(hop * 1000 / size_t(m_rate));
        std::vector<VoiceWindow> windows = voiceWindows(m_cepstra, dims, m_speech, frameHopMs, m_options.embedding);
        if (windows.empty())
            return {};
        std::vector<Embedding> embeddings;
        std::vector<std::pair<size_t, size_t>> ranges;
        embeddings.reserve(windows.size());
        ranges.reserve(windows.size());
        for (VoiceWindow &window : windows) {
            embeddings.push_back(std::move(window.embedding));
            ranges.emplace_back(window.firstFrame, window.endFrame);
        }
        std::vector<bool> voiced = voicedSpeech();
        std::vector<float> frames = voiceFrames(voiced);
        m_cepstra = {};
        m_pitches = {};
        m_shapes = {};
        const VoiceFrames voices(std::move(frames), kFrameDims, std::move(voiced), std::move(ranges));

        const std::vector<Embedding> scaled = standardized(embeddings);
        std::vector<int> clusters = clusterByCosine(scaled, m_options.similarityThreshold);
        clusters = foldSmallClusters(clusters, scaled, m_options.minSpeakerWindows);
        clusters = mergeCloseClusters(clusters, embeddings, m_options.minSpeakerDistance);
        clusters = splitMixedClusters(clusters, voices, embeddings, m_options.voices);
        // Windows move first, so that a voice that speaks little is judged
        // on its own windows, not beside a group that kept a few of them.
        clusters = reassignWindows(std::move(clusters), voices.stats());
        clusters = joinSameVoices(clusters, voices, m_options.voices);
        clusters = joinFragments(clusters, voices, m_options.voices);
        // A voice whose windows the first splits left among two groups is
        // gathered from both.
        clusters = gatherScatteredVoices(clusters, voices, embeddings, m_options.voices);
        clusters = foldSmallClusters(clusters, scaled, m_options.minSpeakerWindows);
        // A few windows of several voices, each beside another's turn, hold
        // no voice of their own: they go to the voices that fit them. Then
        // the groups are split once more: a voice those windows stood for
        // may now stand out within the group they joined.
        const int settled = clusterCount(clusters);
        clusters = dissolveScatteredGroups(clusters, voices, m_options.minVoiceRun, m_options.voices);
        if (clusterCount(clusters) < settled) {
            std::vector<int> again = splitMixedClusters(clusters, voices, embeddings, m_options.voices);
            if (clusterCount(again) > clusterCount(clusters)) {
                again = reassignWindows(std::move(again), voices.stats());
                again = joinSameVoices(again, voices, m_options.voices);
                clusters = dissolveScatteredGroups(again, voices, m_options.minVoiceRun, m_options.voices);
            }
        }

        std::vector<int> frameSpeakers = speakersPerFrame(windows, clusters, m_speech);
        if (m_options.resegment) {
            frameSpeakers = resegmentFrames(frameSpeakers, voices.values(), kFrameDims, voices.voiced(),
                                            clusterModels(clusters, voices.stats()), m_options.switchPenalty,
                                            size_t(std::max(1, m_options.pauseMs / frameHopMs)));
        }
        const std::int64_t offsetMs = std::int64_t(m_frameSamples / 2) * 1000 / m_rate - frameHopMs / 2;
        std::vector<SpeakerSpan> spans
            = spansFromFrames(frameSpeakers, frameHopMs, std::max<std::int64_t>(0, offsetMs));
        spans = smoothTurns(std::move(spans), m_options.smoothing);
        return labelled(spans, clusters, embeddings);
    }

private:
    // A voiced speech frame's features: its cepstrum, its harmonic shape and
    // its log pitch, last.
    static constexpr size_t kCepstrumDims = 19;
    static constexpr size_t kFrameDims = kCepstrumDims + PitchTracker::kShapeValues + 1;

    std::vector<bool> voicedSpeech() const
    {
        std::vector<bool> voiced(m_frames, false);
        for (size_t k = 0; k < m_frames && k < m_pitches.size(); ++k)
            voiced[k] = m_speech[k] && m_pitches[k] > 0;
        return voiced;
    }

    // Features of every frame (zeros where not voiced speech), kFrameDims
    // each. A voiced frame has a pitch, and the tracker gives a shape with
    // every pitch.
    std::vector<float> voiceFrames(const std::vector<bool> &voiced) const
    {
        const size_t dims = size_t(m_cepstrum.options().coefficients);
        const size_t kept = std::min(dims, kCepstrumDims);
        constexpr size_t shapeDims = PitchTracker::kShapeValues;
        std::vector<float> frames(m_frames * kFrameDims, 0.0f);
        for (size_t k = 0; k < m_frames; ++k) {
            if (!voiced[k])
                continue;
            float *frame = frames.data() + k * kFrameDims;
            std::copy_n(m_cepstra.data() + k * dims, kept, frame);
            std::copy_n(m_shapes.data() + k * shapeDims, shapeDims, frame + kCepstrumDims);
            frame[kFrameDims - 1] = std::log(m_pitches[k]);
        }
        return frames;
    }

    // The steady noise of the recording, the median band powers of its
    // sampled quiet frames, so that hiss or hum under every voice does not
    // make the voices alike. None when too little of it is quiet.
    std::vector<float> steadyNoise() const
    {
        const size_t bands = m_cepstrum.bands();
        std::vector<size_t> quiet;
        for (size_t i = 0; i * bands < m_sampledPowers.size(); ++i) {
            if (!m_speech[i * kNoiseStride])
                quiet.push_back(i);
        }
        std::vector<float> noise(bands, 0.0f);
        if (quiet.size() * kNoiseStride < kMinQuietFrames)
            return noise;
        std::vector<float> band(quiet.size());
        for (size_t b = 0; b < bands; ++b) {
            for (size_t i = 0; i < quiet.size(); ++i)
                band[i] = m_sampledPowers[quiet[i] * bands + b];
            std::nth_element(band.begin(), band.begin() + std::ptrdiff_t(band.size() / 2), band.end());
            noise[b] = band[band.size() / 2];
        }
        return noise;
    }

    static PitchOptions pitchOptions(const DiarizerOptions &options, int sampleRate)
    {
        PitchOptions pitch = options.pitch;
        pitch.sampleRate = sampleRate;
        pitch.hopMs = options.cepstrum.hopMs;
        return pitch;
    }

    static CepstrumOptions cepstrumOptions(const DiarizerOptions &options, int sampleRate)
    {
        CepstrumOptions cepstrum = options.cepstrum;
        cepstrum.sampleRate = sampleRate;
        return cepstrum;
    }

    // Each speech frame takes the speaker with the largest vote of the
    // windows over it, each window weighing more the nearer its centre;
    // a speech frame no window covers takes the nearest window's speaker.
    std::vector<int> speakersPerFrame(const std::vector<VoiceWindow> &windows, const std::vector<int> &clusters,
                                      const std::vector<bool> &speech) const
    {
        const int speakers = clusterCount(clusters);
        std::vector<int> out(speech.size(), -1);
        std::vector<double> votes(static_cast<size_t>(speakers));
        size_t firstWindow = 0;
        for (size_t k = 0; k < speech.size(); ++k) {
            if (!speech[k])
                continue;
            while (firstWindow < windows.size() && windows[firstWindow].endFrame <= k)
                ++firstWindow;
            std::fill(votes.begin(), votes.end(), 0.0);
            bool any = false;
            for (size_t w = firstWindow; w < windows.size() && windows[w].firstFrame <= k; ++w) {
                if (windows[w].endFrame <= k)
                    continue;
                const double centre = double(windows[w].firstFrame + windows[w].endFrame) / 2.0;
                const double half = double(windows[w].endFrame - windows[w].firstFrame) / 2.0;
                votes[size_t(clusters[w])] += 1.0 - std::abs(double(k) + 0.5 - centre) / (half + 1.0);
                any = true;
            }
            if (any) {
                out[k] = int(std::max_element(votes.begin(), votes.end()) - votes.begin());
                continue;
            }
            // Nearest window by centre.
            size_t nearest = 0;
            double best = 1e300;
            const size_t from = firstWindow > 0 ? firstWindow - 1 : 0;
            for (size_t w = from; w < windows.size() && w <= firstWindow + 1; ++w) {
                const double centre = double(windows[w].firstFrame + windows[w].endFrame) / 2.0;
                if (std::abs(centre - double(k)) < best) {
                    best = std::abs(centre - double(k));
                    nearest = w;
                }
            }
            out[k] = clusters[nearest];
        }
        return out;
    }

    // "S1", "S2", ... in order of first turn, with each speaker's mean embedding.
    static Diarization labelled(const std::vector<SpeakerSpan> &spans, const std::vector<int> &clusters,
                                const std::vector<Embedding> &embeddings)
    {
        Diarization out;
        const std::vector<Embedding> centroids = clusterCentroids(clusters, embeddings);
        std::map<int, QString> labels;
        for (const SpeakerSpan &span : spans) {
            auto it = labels.find(span.speaker);
            if (it == labels.end()) {
                it = labels.emplace(span.speaker, QStringLiteral("S%1").arg(labels.size() + 1)).first;
                if (size_t(span.speaker) < centroids.size())
                    out.embeddings.emplace(it->second, centroids[size_t(span.speaker)]);
            }
            out.turns.push_back({it->second, span.startMs, span.endMs});
        }
        return out;
    }

    const DiarizerOptions &m_options;
    const int m_rate;
    MelCepstrum m_cepstrum;
    PitchTracker m_pitchTracker;
    const size_t m_levelFrame;
    const size_t m_frameSamples;
    std::vector<float> m_block; // band powers of the frames of one block
    size_t m_frames = 0; // feature frames of the first pass
    size_t m_frame = 0; // of the second
    std::vector<float> m_sampledPowers; // every kNoiseStride-th frame's band powers
    std::vector<float> m_levels;
    double m_levelSum = 0;
    size_t m_levelCount = 0;
    std::vector<bool> m_speech; // per feature frame
    std::vector<float> m_noise;
    std::vector<float> m_cepstra; // per feature frame; zeros outside speech
    std::vector<float> m_pitches; // per feature frame, Hz; 0 unvoiced
    std::vector<float> m_shapes; // per feature frame, PitchTracker::kShapeValues values
};

Diarizer::Diarizer(const DiarizerOptions &options)
    : m_options(options)
{ }

Diarization Diarizer::diarize(std::span<const float> samples, int sampleRate) const
{
    if (sampleRate < 4'000)
        return {};
    Run run(m_options, sampleRate);
    run.survey(samples);
    run.surveyed();
    run.analyse(samples);
    return run.finish();
}

Diarization Diarizer::diarizeFile(const QString &path, const std::atomic<bool> *stop) const
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    if (info.channels < 1 || info.samplerate < 4'000) {
        sf_close(file);
        return {};
    }
    Run run(m_options, info.samplerate);
    const size_t channels = size_t(info.channels);
    constexpr sf_count_t kBlockFrames = 16'384;
    std::vector<float> block(size_t(kBlockFrames) * channels);
    std::vector<float> mono(static_cast<size_t>(kBlockFrames));
    // Reads the whole file once, block by block; false when stopped.
    auto pass = [&](auto &&use) {
        if (sf_seek(file, 0, SEEK_SET) != 0)
            return false;
        for (;;) {
            if (stop && stop->load())
                return false;
            const sf_count_t read = sf_readf_float(file, block.data(), kBlockFrames);
            if (read <= 0)
                return true;
            mono.resize(size_t(read));
            for (size_t i = 0; i < size_t(read); ++i) {
                float sum = 0;
                for (size_t c = 0; c < channels; ++c)
                    sum += block[i * channels + c];
                mono[i] = sum / float(channels);
            }
            use(std::span<const float>(mono));
        }
    };
    bool read = pass([&run](std::span<const float> samples) { run.survey(samples); });
    if (read) {
        run.surveyed();
        read = pass([&run](std::span<const float> samples) { run.analyse(samples); });
    }
    sf_close(file);
    if (!read || (stop && stop->load()))
        return {};
    return run.finish();
}

} // namespace ph::speech
