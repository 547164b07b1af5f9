#pragma once

#include "core/Expected.h"

#include <QString>

#include <memory>
#include <vector>

namespace ph::speech {

// A mono audio file written chunk by chunk: 16-bit PCM WAV (libsndfile) or AAC
// in an MPEG-4 ".m4a" container (FFmpeg's native encoder). Samples are
// clamped to [-1, 1] as they are written. A file closed without a single
// sample is a valid, empty file.
class AudioFileWriter
{
public:
    enum class Format { Wav16, Aac };

    // Nothing when the file cannot be created.
    static std::unique_ptr<AudioFileWriter> create(const QString &path, Format format, int sampleRate);
    virtual ~AudioFileWriter() = default;

    // False when the samples could not be written (they are lost).
    virtual bool write(const float *samples, size_t count) = 0;
    // Completes the container. Called by the destructor when not before.
    virtual void close() = 0;
};

// A whole audio file in any format FFmpeg reads, mixed down to mono and
// resampled to `sampleRate`; the error says why it could not be read.
struct DecodedAudio
{
    std::vector<float> samples;
    int sampleRate = 0;
};
Expected<DecodedAudio, QString> readAudioFile(const QString &path, int sampleRate = 16'000);

} // namespace ph::speech
