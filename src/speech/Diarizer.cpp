#include "speech/Diarizer.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace ph::speech {

// One diarization: the streamed analysis of the samples, then the decisions.
class Diarizer::Run
{
    // Half a second of quiet frames is enough to know the noise under the voices.
    static constexpr size_t kMinQuietFrames = 50;
    static constexpr size_t kNoiseSampleFrames = 20'000;

public:
    Run(const DiarizerOptions &options, int sampleRate)
        : m_options(options)
        , m_rate(sampleRate)
        , m_cepstrum(cepstrumOptions(options, sampleRate))
        , m_levelFrame(size_t(std::max(1, sampleRate * options.activity.frameMs / 1000)))
    { }

    void feed(std::span<const float> samples)
    {
        m_cepstrum.feedPowers(samples, m_powers);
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

    Diarization finish()
    {
        const std::vector<bool> activity = detectSpeech(m_levels, m_options.activity);
        const size_t bands = m_cepstrum.bands();
        const size_t frames = m_powers.size() / bands;
        const size_t hop = m_cepstrum.hopSamples();
        const size_t frameSamples = size_t(m_rate) * size_t(m_options.cepstrum.frameMs) / 1000;
        // A feature frame is speech when the activity frame under its centre is.
        std::vector<bool> speech(frames);
        for (size_t k = 0; k < frames; ++k) {
            const size_t at = (k * hop + frameSamples / 2) / m_levelFrame;
            speech[k] = at < activity.size() && activity[at];
        }
        const std::vector<float> cepstra = cepstraOverNoise(speech);
        const size_t dims = size_t(m_cepstrum.options().coefficients);
        const int frameHopMs = int(hop * 1000 / size_t(m_rate));
        std::vector<VoiceWindow> windows = voiceWindows(cepstra, dims, speech, frameHopMs, m_options.embedding);
        if (windows.empty())
            return {};

        std::vector<Embedding> embeddings;
        embeddings.reserve(windows.size());
        for (VoiceWindow &window : windows)
            embeddings.push_back(std::move(window.embedding));
        const std::vector<Embedding> scaled = standardized(embeddings);
        std::vector<int> clusters = clusterByCosine(scaled, m_options.similarityThreshold);
        clusters = foldSmallClusters(clusters, scaled, m_options.minSpeakerWindows);
        clusters = mergeCloseClusters(clusters, embeddings, m_options.minSpeakerDistance);

        const std::vector<int> frameSpeakers = speakersPerFrame(windows, clusters, speech);
        const std::int64_t offsetMs = std::int64_t(frameSamples / 2) * 1000 / m_rate - frameHopMs / 2;
        std::vector<SpeakerSpan> spans
            = spansFromFrames(frameSpeakers, frameHopMs, std::max<std::int64_t>(0, offsetMs));
        spans = smoothTurns(std::move(spans), m_options.smoothing);
        return labelled(spans, clusters, embeddings);
    }

private:
    // The frames' cepstra with the steady noise of the recording (the
    // median band powers of its quiet frames) taken off, so that hiss or hum
    // under every voice does not make the voices alike.
    std::vector<float> cepstraOverNoise(const std::vector<bool> &speech)
    {
        const size_t bands = m_cepstrum.bands();
        const size_t frames = speech.size();
        std::vector<size_t> quiet;
        for (size_t k = 0; k < frames; ++k) {
            if (!speech[k])
                quiet.push_back(k);
        }
        std::vector<float> noise(bands, 0.0f);
        if (quiet.size() >= kMinQuietFrames) {
            // Every frame of a long quiet stretch is not needed for a median.
            const size_t step = std::max<size_t>(1, quiet.size() / kNoiseSampleFrames);
            std::vector<float> band;
            for (size_t b = 0; b < bands; ++b) {
                band.clear();
                for (size_t i = 0; i < quiet.size(); i += step)
                    band.push_back(m_powers[quiet[i] * bands + b]);
                std::nth_element(band.begin(), band.begin() + std::ptrdiff_t(band.size() / 2), band.end());
                noise[b] = band[band.size() / 2];
            }
        }
        const size_t dims = size_t(m_cepstrum.options().coefficients);
        std::vector<float> cepstra(frames * dims);
        for (size_t k = 0; k < frames; ++k) {
            if (speech[k])
                m_cepstrum.cepstrum(m_powers.data() + k * bands, noise.data(), cepstra.data() + k * dims);
        }
        return cepstra;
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
        int speakers = 0;
        for (const int c : clusters)
            speakers = std::max(speakers, c + 1);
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
    const size_t m_levelFrame;
    std::vector<float> m_powers; // mel-band powers, frame by frame
    std::vector<float> m_levels;
    double m_levelSum = 0;
    size_t m_levelCount = 0;
};

Diarizer::Diarizer(const DiarizerOptions &options)
    : m_options(options)
{ }

Diarization Diarizer::diarize(std::span<const float> samples, int sampleRate) const
{
    if (sampleRate < 4'000)
        return {};
    Run run(m_options, sampleRate);
    run.feed(samples);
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
    for (;;) {
        if (stop && stop->load()) {
            sf_close(file);
            return {};
        }
        const sf_count_t read = sf_readf_float(file, block.data(), kBlockFrames);
        if (read <= 0)
            break;
        mono.resize(size_t(read));
        for (size_t i = 0; i < size_t(read); ++i) {
            float sum = 0;
            for (size_t c = 0; c < channels; ++c)
                sum += block[i * channels + c];
            mono[i] = sum / float(channels);
        }
        run.feed(mono);
    }
    sf_close(file);
    if (stop && stop->load())
        return {};
    return run.finish();
}

} // namespace ph::speech
