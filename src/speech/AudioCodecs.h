#pragma once

// The part of the audio files that FFmpeg does (AAC in ".m4a" written, any
// format read), in a module of its own that AudioFiles loads at the first
// such file. FFmpeg brings some 130 libraries with it; loaded with the
// application they cost every start a fifth of a second and 20 MB of memory,
// though most runs never touch an audio file. Only AudioFiles.cpp and the
// module include this header.

#include "core/Expected.h"
#include "speech/AudioFiles.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace ph::speech::codecs {

// Rates audio files use, from telephone speech to studio masters.
inline bool plausibleRate(int rate)
{
    return rate >= 1'000 && rate <= 768'000;
}

inline std::vector<float> clamped(const float *samples, size_t count)
{
    std::vector<float> out(samples, samples + count);
    for (float &x : out)
        x = std::clamp(x, -1.0f, 1.0f);
    return out;
}

// An open audio file being decoded: AudioFileReader's work (see there).
class Decoder
{
public:
    virtual ~Decoder() = default;
    virtual int sampleRate() const = 0;
    virtual Expected<size_t, QString> read(float *out, size_t capacity) = 0;
};

// What the module offers; `version` is kVersion when the module was built
// from the same sources.
struct Table
{
    int version;
    std::unique_ptr<AudioFileWriter> (*openAac)(const QString &path, int sampleRate);
    Expected<std::unique_ptr<Decoder>, QString> (*openDecoder)(const QString &path, int sampleRate);
    // A fragmented AAC file (one the AAC writer never closed) rewritten as a
    // plain one in its place; false when it could not be, the file as it was.
    bool (*makeWhole)(const QString &path);
};
constexpr int kVersion = 2;

// The module's one entry point.
using Entry = const Table *(*)();
constexpr char kEntryName[] = "ph_speech_codecs";

} // namespace ph::speech::codecs
