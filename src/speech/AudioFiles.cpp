/*
 * Creates audio writers, reads audio as mono float samples and tidies up files that an interrupted
 * AAC write left behind. WAV goes straight to libsndfile, while AAC writing, decoding and the
 * repair of fragmented files go through a table of function pointers from a module loaded on
 * demand. Readers wrap that module's decoder and forward to it, and whole-file reading is a loop
 * over such a reader. The cheap checks, on the format, the rate or the file's boxes, come before
 * the module is asked for, so that work which doesn't need it never loads it.
 */
#include "speech/AudioFiles.h"

#include "speech/AudioCodecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QtEndian>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace ph::speech {
namespace {

Q_LOGGING_CATEGORY(lcAudioFiles, "com.Tarnwick.Mirel.speech.AudioFiles", QtInfoMsg)

using codecs::clamped;
using codecs::plausibleRate;

class WavWriter final : public AudioFileWriter
{
public:
    static std::unique_ptr<AudioFileWriter> open(const QString &path, int sampleRate)
    {
        SF_INFO info {};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        if (!file)
            return nullptr;
        return std::unique_ptr<AudioFileWriter>(new WavWriter(file));
    }
    ~WavWriter() override { close(); }

    bool write(const float *samples, size_t count) override
    {
        if (!m_file)
            return false;
        // Clamped first because libsndfile does not clip by default when it converts floats to
        // 16-bit: a sample just above 1.0 could wrap round to a loud negative value.
        const std::vector<float> block = clamped(samples, count);
        return sf_write_float(m_file, block.data(), sf_count_t(block.size())) == sf_count_t(block.size());
    }
    void close() override
    {
        if (m_file)
            sf_close(m_file);
        // Null marks the writer as closed: later writes return false, and the destructor's own
        // close does nothing after an explicit one.
        m_file = nullptr;
    }

private:
    explicit WavWriter(SNDFILE *file)
        : m_file(file)
    { }
    SNDFILE *m_file;
};

// The codecs module, loaded at the first need and kept to the end of the
// process (its writers and readers may live that long); null, with a log
// line each time it is needed, when it cannot be loaded.
const codecs::Table *loadedCodecs()
{
    // The static is initialised once, so a failed load is remembered too and not tried again in
    // this process.
    static const codecs::Table *const table = []() -> const codecs::Table * {
        for (const char *path : {PH_SPEECH_CODECS_INSTALLED, PH_SPEECH_CODECS_BUILT}) {
            QLibrary module(QString::fromUtf8(path));
            module.setLoadHints(QLibrary::PreventUnloadHint);
            // Resolving loads the library when needed and gives null for a missing file as well as
            // a missing symbol. Either case, or a table of another version, moves on to the next
            // path.
            const auto entry = reinterpret_cast<codecs::Entry>(module.resolve(codecs::kEntryName));
            if (const codecs::Table *found = entry ? entry() : nullptr; found && found->version == codecs::kVersion)
                return found;
        }
        return nullptr;
    }();
    if (!table)
        qCWarning(lcAudioFiles,
                  "The audio codecs module could not be loaded: no AAC file is written or audio file read");
    return table;
}

} // namespace

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const QString &path, Format format, int sampleRate)
{
    if (format == Format::Wav16)
        return WavWriter::open(path, sampleRate);
    const codecs::Table *table = loadedCodecs();
    return table ? table->openAac(path, sampleRate) : nullptr;
}

namespace {

// Bounds the walk, so that a large file made of tiny boxes costs at most this many reads.
constexpr int kMostBoxesBeforeAFragment = 64;

// Whether the MPEG-4 file holds movie fragments: its top-level boxes are
// walked by their headers up to the first fragment ("moof"), which the AAC
// writer puts third (plain files have a handful of boxes in all).
bool isFragmented(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat info
    { };
    bool fragmented = false;
    // Only a regular file has a size that can bound the walk.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const qint64 size = qint64(info.st_size);
        qint64 at = 0;
        unsigned char header[16];
        for (int boxes = 0; boxes < kMostBoxesBeforeAFragment && at + 8 <= size; ++boxes) {
            // Sixteen bytes cover the long form of a header, but eight are enough, since a short
            // box may end the file.
            if (::pread(fd, header, 16, off_t(at)) < 8)
                break;
            qint64 length = qFromBigEndian<quint32>(header);
            // A 32-bit length of 1 means that the real length follows the type as 64 bits. One too
            // large for a signed value turns negative and ends the walk below.
            if (length == 1 && at + 16 <= size)
                length = qint64(qFromBigEndian<quint64>(header + 8));
            if (std::memcmp(header + 4, "moof", 4) == 0) {
                fragmented = true;
                break;
            }
            // 0: the box runs to the end of the file; anything shorter than
            // a header is damage.
            if (length < 8)
                break;
            // The length counts the header too, so this lands on the next box: after boxes of 28
            // and 700 bytes, the third header is read at 728.
            at += length;
        }
    }
    ::close(fd);
    return fragmented;
}

} // namespace

// True also means that there was nothing to do, which includes a path that isFragmented cannot
// open, such as a symbolic link.
bool makeAudioFileWhole(const QString &path)
{
    if (!isFragmented(path))
        return true;
    const codecs::Table *table = loadedCodecs();
    const bool whole = table && table->makeWhole(path);
    if (whole)
        qCInfo(lcAudioFiles, "an audio file left fragmented has been made a plain file");
    else
        qCWarning(lcAudioFiles, "an audio file left fragmented could not be made a plain file; it stays as it is");
    return whole;
}

// The rewrite takes the recording's name only once it is complete, so a file still carrying the
// suffix has replaced nothing. Only those last modified strictly before `before` go, which spares
// a rewrite running since then. Returns the paths actually removed.
QStringList removeUnfinishedRewrites(const QString &folder, const QDateTime &before)
{
    QStringList removed;
    const QString pattern = QStringLiteral("*") + QLatin1String(AudioFileWriter::kRewriteSuffix);
    for (const QFileInfo &entry : QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::System | QDir::Hidden)) {
        const QByteArray path = QFile::encodeName(entry.filePath());
        struct stat status
        { };
        // lstat judges a symbolic link by its own time, matching unlink, which removes the link
        // and not its target.
        if (::lstat(path.constData(), &status) != 0
            || QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000)
                >= before)
            continue;
        if (::unlink(path.constData()) == 0) {
            qCInfo(lcAudioFiles).noquote() << "Removed the unfinished rewrite" << entry.fileName()
                                           << "that an earlier process left; its file was kept whole";
            removed.append(entry.filePath());
        }
    }
    return removed;
}

struct AudioFileReader::State
{
    std::unique_ptr<codecs::Decoder> decoder;
};

AudioFileReader::AudioFileReader(std::unique_ptr<State> state)
    : d(std::move(state))
{ }

// Defaulted here because destroying State needs its complete type.
AudioFileReader::~AudioFileReader() = default;

Expected<std::unique_ptr<AudioFileReader>, QString> AudioFileReader::open(const QString &path, int sampleRate)
{
    // Zero is let through: it asks for the stream's own rate, without resampling.
    if (sampleRate != 0 && !plausibleRate(sampleRate))
        return QStringLiteral("the sample rate asked for (%1 Hz) is not plausible").arg(sampleRate);
    const codecs::Table *table = loadedCodecs();
    if (!table)
        return QStringLiteral("the audio decoders could not be loaded");
    auto decoder = table->openDecoder(path, sampleRate);
    if (!decoder)
        return decoder.error();
    auto state = std::make_unique<State>();
    state->decoder = std::move(decoder.value());
    return std::unique_ptr<AudioFileReader>(new AudioFileReader(std::move(state)));
}

int AudioFileReader::sampleRate() const
{
    return d->decoder->sampleRate();
}

// A failure midway is reported only after the samples decoded before it have been handed out, and
// then once. A count of 0 means the end.
Expected<size_t, QString> AudioFileReader::read(float *out, size_t capacity)
{
    return d->decoder->read(out, capacity);
}

// Unlike open, this refuses a rate of 0, as the length limit is computed from the rate.
Expected<DecodedAudio, QString> readAudioFile(const QString &path, int sampleRate, qint64 longestSeconds)
{
    if (!plausibleRate(sampleRate))
        return QStringLiteral("the sample rate asked for (%1 Hz) is not plausible").arg(sampleRate);
    auto reader = AudioFileReader::open(path, sampleRate);
    if (!reader)
        return reader.error();
    DecodedAudio decoded {{}, sampleRate};
    constexpr size_t kChunk = 1 << 16;
    for (;;) {
        const size_t at = decoded.samples.size();
        decoded.samples.resize(at + kChunk);
        const auto got = (*reader)->read(decoded.samples.data() + at, kChunk);
        if (!got)
            return got.error();
        decoded.samples.resize(at + *got);
        if (*got == 0)
            break;
        // Checked per chunk, so an overlong file is given up early rather than decoded whole. At
        // 16000 Hz and 600 seconds the limit is 9,600,000 samples: 146 full chunks (9,568,256)
        // pass, the 147th (9,633,792) is refused.
        if (qint64(decoded.samples.size()) > longestSeconds * qint64(sampleRate))
            return QStringLiteral("the file is longer than %1 minutes").arg(longestSeconds / 60);
    }
    return decoded;
}

} // namespace ph::speech
