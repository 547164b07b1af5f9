#pragma once

#include "core/Expected.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ph::speech {

// A mono audio file written chunk by chunk: 16-bit PCM WAV (libsndfile) or AAC
// in a fragmented MPEG-4 ".m4a" container (FFmpeg's native encoder). Samples
// are clamped to [-1, 1] as they are written. A file closed without a single
// sample is a valid, empty file. What was written reaches the file as it
// goes (the WAV at every write, the AAC a fragment about every second), so a
// file whose writer never closed (the process killed) reads up to a second
// or so before the end.
class AudioFileWriter
{
public:
    enum class Format { Wav16, Aac };

    // Closing an AAC file rewrites it as a plain MPEG-4 file: the copy is
    // written beside it under its name with this suffix and renamed over it
    // once complete and on the disk; the file itself is never touched before.
    static constexpr char kRewriteSuffix[] = ".whole";

    // Nothing when the file cannot be created.
    static std::unique_ptr<AudioFileWriter> create(const QString &path, Format format, int sampleRate);
    virtual ~AudioFileWriter() = default;

    // False when the samples could not be written (they are lost).
    virtual bool write(const float *samples, size_t count) = 0;
    // Completes the container. Called by the destructor when not before.
    virtual void close() = 0;
};

// Makes an ".m4a" file that its writer never closed (its process killed, or
// the rewrite at its close failed for want of room) a plain MPEG-4 file in its
// place, as a clean close does. Some players read only the first fragment's
// length from a fragmented file; a plain one has its whole length in its
// header. A plain file, or one that is no MPEG-4 file, is left as it is, byte
// for byte. The file is read without following a link. True when the file is
// plain now (or was never fragmented); false leaves it as it was, readable.
bool makeAudioFileWhole(const QString &path);

// Removes the copies of closing rewrites (AudioFileWriter::kRewriteSuffix)
// that a process ended mid-way left in `folder`, those last written before
// `before` (a rewrite going on now is left alone). Such a copy is never the
// only one: its file stayed whole beside it, or has moved on with its meeting
// since. A link under such a name goes itself, never what it leads to.
// Returns the paths removed.
QStringList removeUnfinishedRewrites(const QString &folder, const QDateTime &before);

// An audio file in any format FFmpeg reads, decoded a chunk at a time and
// mixed down to mono, optionally resampled as it goes. What it holds stays
// the same however long the file is: one decoded frame, the resampler's
// state and what `read` has not handed out yet. A file cut short gives the
// samples up to the cut, then its end. Not thread-safe: one thread at a time.
class AudioFileReader
{
public:
    // `sampleRate` 0 keeps the stream's own rate. The error says why the
    // file cannot be read (no such file, no streams, a damaged header). A
    // file whose audio track holds no frame opens and gives no sample.
    static Expected<std::unique_ptr<AudioFileReader>, QString> open(const QString &path, int sampleRate = 0);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader &) = delete;
    AudioFileReader &operator=(const AudioFileReader &) = delete;

    // The rate of what `read` gives: the one asked for, else the stream's as
    // far as it is known (its first frame settles it; 0 without audio).
    int sampleRate() const;
    // Fills `out` with the next samples, at most `capacity`; 0 once the file
    // is read to its end. A failure (a rate that is damage, the resampler)
    // is reported once no sample before it is left, then the reader ends.
    Expected<size_t, QString> read(float *out, size_t capacity);

private:
    struct State;
    explicit AudioFileReader(std::unique_ptr<State> state);
    std::unique_ptr<State> d;
};

// A whole audio file, read with AudioFileReader into memory, mixed down to
// mono and resampled to `sampleRate`; the error says why it could not be
// read. A file longer than `longestSeconds` is refused as it is read (its
// samples would not fit a sensible share of memory): longer files are read
// with the reader itself, a part at a time.
struct DecodedAudio
{
    std::vector<float> samples;
    int sampleRate = 0;
};
constexpr qint64 kLongestWholeReadSeconds = 3'600;
Expected<DecodedAudio, QString> readAudioFile(const QString &path, int sampleRate = 16'000,
                                              qint64 longestSeconds = kLongestWholeReadSeconds);

} // namespace ph::speech
