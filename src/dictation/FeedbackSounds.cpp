/*
 * Synthesises each cue sample by sample and hands the buffer to the sound server. play() reads the
 * preferences anew at every cue, while samples() depends on its arguments alone and so can be
 * called without a server.
 */
#include "dictation/FeedbackSounds.h"

#include "core/Log.h"
#include "dictation/PreferencesStore.h"
#include "platform/audio/AudioServer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ph::dictation {

namespace {

constexpr double kRate = 48000.0;

} // namespace

FeedbackSounds::FeedbackSounds(PreferencesStore &preferences, platform::audio::AudioServer &server, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_server(server)
{ }

std::vector<float> FeedbackSounds::samples(Cue cue, double volume)
{
    volume = std::clamp(volume, 0.0, 1.0);
    // Start: 80 ms rising from 520 to 780 Hz. Stop: 120 ms at 1760 Hz with
    // its octave. Both with a 3 ms fade-in and an exponential decay.
    const bool stop = cue == Cue::Stop;
    const double seconds = stop ? 0.12 : 0.08;
    // At 48000 samples a second, Stop gets 5760 samples and Start 3840.
    const auto count = size_t(seconds * kRate);
    std::vector<float> out(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        const double frequency = stop ? 1760.0 : 520.0 + 260.0 * (t / seconds);
        // Phase is summed step by step because Start's pitch moves. Taking sin(2 * pi * frequency
        // * t) instead would sweep to 1040 Hz at the end, not 780.
        phase += 2 * std::numbers::pi * frequency / kRate;
        // The ramp covers the first 144 samples and starts at zero, so the cue doesn't open with a
        // click.
        const double attack = std::min(1.0, t / 0.003);
        const double decay = std::exp(-t / (stop ? 0.035 : 0.025));
        double wave = std::sin(phase);
        if (stop)
            wave = 0.75 * wave + 0.25 * std::sin(2 * phase);
        // The two Stop partials weigh 0.75 + 0.25 = 1, so no sample exceeds 0.6 in magnitude, even
        // at full volume.
        out[i] = float(0.6 * volume * attack * decay * wave);
    }
    return out;
}

void FeedbackSounds::play(Cue cue)
{
    if (!m_preferences.soundsEnabled())
        return;
    // An empty device name is the sound server's default output.
    m_server.play(m_preferences.outputDeviceUID(), samples(cue, m_preferences.soundVolume()), this,
                  [](const platform::audio::AudioServer::Played &played) {
                      if (!played)
                          Log::audio().error(QStringLiteral("Feedback sound not played: ") + played.error());
                  });
}

} // namespace ph::dictation

#include "moc_FeedbackSounds.cpp"
