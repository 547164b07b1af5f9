// Audio files: WAV and AAC written chunk by chunk read back with their
// length, rate and content; the reader gives the same samples however it is
// asked for them, resamples a chunk at a time as the whole would be, and
// reads a file cut short up to the cut; a file closed unwritten is valid and empty; the
// recording's timeline mixes the two sides by capture time, never two chunks
// of one side, and turns a long gap into silence without holding it in
// memory.

#include "speech/AudioFiles.h"
#include "speech/OrvoAudioRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <numbers>

using namespace ph::speech;
using namespace std::chrono_literals;
using Side = OrvoAudioRecorder::Side;

namespace {

std::vector<float> sine(size_t count, size_t offset = 0)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(i + offset) / 16'000.0));
    return samples;
}

// One append of the mixing table: `count` samples of `value` from `side`,
// stamped `atMs` after the recording's start.
struct Append
{
    Side side;
    float value;
    int count;
    int atMs;
};
// A stretch of the file: `count` samples of `value`.
struct Run
{
    float value;
    int count;
};

// Every sample the reader gives, asked for `capacity` at a time.
std::vector<float> readAll(AudioFileReader &reader, size_t capacity)
{
    std::vector<float> all;
    std::vector<float> chunk(capacity);
    for (;;) {
        const auto got = reader.read(chunk.data(), capacity);
        if (!got) {
            qWarning() << got.error();
            return {};
        }
        if (*got == 0)
            return all;
        all.insert(all.end(), chunk.begin(), chunk.begin() + qsizetype(*got));
    }
}

// Two voices a channel apart: a 440 Hz and a 300 Hz tone.
float channelSample(int channel, size_t i, int rate)
{
    return float(0.4 * std::sin(2 * std::numbers::pi * (channel == 0 ? 440.0 : 300.0) * double(i) / rate));
}

} // namespace

Q_DECLARE_METATYPE(QList<Append>)
Q_DECLARE_METATYPE(QList<Run>)

class TestAudioFiles : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<AudioFileWriter::Format>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("wav") << AudioFileWriter::Format::Wav16 << "a.wav";
        QTest::newRow("aac") << AudioFileWriter::Format::Aac << "a.m4a";
    }
    void roundTrip()
    {
        QFETCH(AudioFileWriter::Format, format);
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        const std::vector<float> all = sine(24'000);
        {
            auto writer = AudioFileWriter::create(path, format, 16'000);
            QVERIFY(writer);
            for (size_t at = 0; at < all.size(); at += 1'000)
                QVERIFY(writer->write(all.data() + at, std::min<size_t>(1'000, all.size() - at)));
        }
        const auto read = readAudioFile(path, 16'000);
        QVERIFY2(read, qPrintable(read ? QString() : read.error()));
        QCOMPARE(read->sampleRate, 16'000);
        if (format == AudioFileWriter::Format::Wav16) {
            QCOMPARE(read->samples.size(), all.size());
            for (size_t i = 0; i < all.size(); ++i)
                QVERIFY(std::abs(read->samples[i] - all[i]) < 1.0f / 16'000);
        } else {
            // The container trims the encoder's priming; a frame of padding may stay.
            QVERIFY(read->samples.size() >= all.size() && read->samples.size() <= all.size() + 1'024);
            double error = 0;
            double energy = 0;
            for (size_t i = 0; i < all.size(); ++i) {
                error += std::pow(double(read->samples[i]) - all[i], 2);
                energy += double(all[i]) * all[i];
            }
            QVERIFY2(error / energy < 0.01, qPrintable(QString::number(error / energy)));
        }
    }

    void closedUnwritten_data() { roundTrip_data(); }
    void closedUnwritten()
    {
        QFETCH(AudioFileWriter::Format, format);
        QFETCH(QString, name);
        const QString path = m_dir.filePath(QStringLiteral("empty-") + name);
        auto recorder = OrvoAudioRecorder::create(path, std::chrono::steady_clock::now(),
                                                  format == AudioFileWriter::Format::Wav16);
        QVERIFY(recorder);
        QCOMPARE(recorder->finish(), path);
        const auto read = readAudioFile(path, 16'000);
        QVERIFY2(read, qPrintable(read ? QString() : read.error()));
        QVERIFY(read->samples.empty());
    }

    // WAV headers as damaged files write them: a tiny or huge sample rate,
    // no channels, no sample size. Each is an error (never an output sized
    // from an absurd ratio, never an empty success); a plain 8 kHz stereo
    // file beside them still reads, mixed down and resampled.
    void damagedHeaders_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("samples"); // -1: an error
        QTest::newRow("1 Hz") << 1 << 1 << 16 << -1;
        QTest::newRow("10 Hz stereo") << 2 << 10 << 16 << -1;
        QTest::newRow("4 MHz") << 1 << 4'000'000 << 16 << -1;
        QTest::newRow("no channels") << 0 << 16'000 << 16 << -1;
        QTest::newRow("no sample size") << 1 << 16'000 << 0 << -1;
        QTest::newRow("8 kHz stereo") << 2 << 8'000 << 16 << 4'000;
    }
    void damagedHeaders()
    {
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, samples);
        // 2,000 frames of data, a quiet ramp.
        QByteArray data;
        for (int i = 0; i < 2'000 * std::max(channels, 1); ++i) {
            const qint16 value = qint16(i % 200);
            data.append(char(value & 0xff)).append(char(value >> 8));
        }
        const auto le16 = [](int v) {
            return QByteArray(reinterpret_cast<const char *>(&v), 2);
        };
        const auto le32 = [](int v) {
            return QByteArray(reinterpret_cast<const char *>(&v), 4);
        };
        QByteArray wav = "RIFF" + le32(36 + int(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(channels)
            + le32(rate) + le32(rate * channels * bits / 8) + le16(channels * bits / 8) + le16(bits) + "data"
            + le32(int(data.size())) + data;
        const QString path = m_dir.filePath(QStringLiteral("damaged-%1.wav").arg(QTest::currentDataTag()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(wav);
        file.close();

        const auto read = readAudioFile(path, 16'000);
        if (samples < 0) {
            QVERIFY2(!read, read ? qPrintable(QStringLiteral("%1 samples").arg(read->samples.size())) : "");
            QVERIFY(!read.error().isEmpty());
        } else {
            QVERIFY2(read, read ? "" : qPrintable(read.error()));
            QVERIFY(std::abs(int(read->samples.size()) - samples) <= 16);
        }
    }

    // The reader, over the formats the recorder and the sound server's
    // tools write: the same samples however many it is asked for at a time
    // (one, an odd count, a frame's worth, all at once); channels mixed
    // down; 16-bit files give back what was written, AAC its sound within
    // the codec's error; resampled a frame at a time as the whole file would
    // be at once.
    void readerChunks_data()
    {
        QTest::addColumn<QString>("format"); // "wav", "flac", "m4a"
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("askedRate"); // 0: the file's own
        QTest::newRow("wav mono, its own rate") << "wav" << 1 << 16'000 << 0;
        QTest::newRow("wav stereo 48 kHz to 16 kHz") << "wav" << 2 << 48'000 << 16'000;
        QTest::newRow("flac stereo, its own rate") << "flac" << 2 << 44'100 << 0;
        QTest::newRow("flac mono 22.05 kHz to 16 kHz") << "flac" << 1 << 22'050 << 16'000;
        QTest::newRow("m4a, its own rate") << "m4a" << 1 << 16'000 << 0;
        QTest::newRow("m4a 16 kHz to 48 kHz") << "m4a" << 1 << 16'000 << 48'000;
    }
    void readerChunks()
    {
        QFETCH(QString, format);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, askedRate);
        const size_t frames = size_t(rate) * 3 / 2;
        std::vector<float> mixed(frames);
        for (size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c)
                mixed[i] += channelSample(c, i, rate) / float(channels);
        }
        const QString path = m_dir.filePath(QStringLiteral("reader-%1.%2").arg(QTest::currentDataTag(), format));
        if (format == u"m4a") {
            auto writer = AudioFileWriter::create(path, AudioFileWriter::Format::Aac, rate);
            QVERIFY(writer);
            QVERIFY(writer->write(mixed.data(), mixed.size()));
        } else {
            SF_INFO info {};
            info.samplerate = rate;
            info.channels = channels;
            info.format = (format == u"wav" ? SF_FORMAT_WAV : SF_FORMAT_FLAC) | SF_FORMAT_PCM_16;
            SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
            QVERIFY(file);
            std::vector<float> interleaved(frames * size_t(channels));
            for (size_t i = 0; i < frames; ++i) {
                for (int c = 0; c < channels; ++c)
                    interleaved[i * size_t(channels) + size_t(c)] = channelSample(c, i, rate);
            }
            QCOMPARE(sf_writef_float(file, interleaved.data(), sf_count_t(frames)), sf_count_t(frames));
            sf_close(file);
        }

        // At the file's own rate: what was written.
        auto own = AudioFileReader::open(path);
        QVERIFY2(own, qPrintable(own ? QString() : own.error()));
        const std::vector<float> native = readAll(**own, 4'096);
        QCOMPARE((*own)->sampleRate(), rate);
        if (format == u"m4a") {
            QVERIFY(native.size() >= frames && native.size() <= frames + 1'024);
            double error = 0;
            double energy = 0;
            for (size_t i = 0; i < frames; ++i) {
                error += std::pow(double(native[i]) - mixed[i], 2);
                energy += double(mixed[i]) * mixed[i];
            }
            QVERIFY2(error / energy < 0.01, qPrintable(QString::number(error / energy)));
        } else {
            QCOMPARE(native.size(), frames);
            for (size_t i = 0; i < frames; ++i)
                QVERIFY2(std::abs(native[i] - mixed[i]) < 2.0f / 32'768, qPrintable(QString::number(i)));
        }

        // Resampled as the whole file would be in one go.
        std::vector<float> expected = native;
        if (askedRate != 0) {
            expected.resize(size_t(double(native.size()) * askedRate / rate) + 16);
            size_t made = 0;
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
            QVERIFY(!soxr_oneshot(rate, askedRate, 1, native.data(), native.size(), nullptr, expected.data(),
                                  expected.size(), &made, &io, &quality, nullptr));
            expected.resize(made);
        }
        for (const size_t capacity : {size_t(1), size_t(7), size_t(1'024), size_t(1) << 20}) {
            auto reader = AudioFileReader::open(path, askedRate);
            QVERIFY(reader);
            const std::vector<float> read = readAll(**reader, capacity);
            QCOMPARE((*reader)->sampleRate(), askedRate != 0 ? askedRate : rate);
            QCOMPARE(read.size(), expected.size());
            for (size_t i = 0; i < read.size(); ++i)
                QVERIFY2(std::abs(read[i] - expected[i]) < 1e-5f,
                         qPrintable(QStringLiteral("%1 at a time, sample %2").arg(capacity).arg(i)));
            // At the end it stays at the end.
            float more = 0;
            const auto after = (*reader)->read(&more, 1);
            QVERIFY(after && *after == 0);
        }
    }

    // A file cut short: a WAV (mid-sample, or right after its header) reads
    // up to the cut and ends without an error; an m4a as its writer leaves it
    // when the process is killed reads up to its last whole second, while a
    // finished one cut before its index cannot be opened; an m4a with part of
    // its audio overwritten reads to its end, the damaged frames left out.
    void readerTruncated()
    {
        const std::vector<float> all = sine(16'000);
        const QString wav = m_dir.filePath(QStringLiteral("whole.wav"));
        const QString m4a = m_dir.filePath(QStringLiteral("whole.m4a"));
        for (const auto &[path, format] :
             {std::pair(wav, AudioFileWriter::Format::Wav16), std::pair(m4a, AudioFileWriter::Format::Aac)}) {
            auto writer = AudioFileWriter::create(path, format, 16'000);
            QVERIFY(writer);
            QVERIFY(writer->write(all.data(), all.size()));
        }
        QFile source(wav);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray wavBytes = source.readAll();
        const qsizetype header = wavBytes.indexOf("data") + 8;
        QVERIFY(header > 8);
        for (const qsizetype kept : {qsizetype(5'000), qsizetype(0)}) {
            const QString cut = m_dir.filePath(QStringLiteral("cut-%1.wav").arg(kept));
            QFile file(cut);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(wavBytes.left(header + 2 * kept + 1)); // and half a sample
            file.close();
            auto reader = AudioFileReader::open(cut);
            QVERIFY2(reader, qPrintable(reader ? QString() : reader.error()));
            const std::vector<float> read = readAll(**reader, 1'000);
            QCOMPARE(qsizetype(read.size()), kept);
            for (size_t i = 0; i < read.size(); ++i)
                QVERIFY(std::abs(read[i] - all[i]) < 1.0f / 16'000);
        }

        // Six seconds, copied while the writer is still open after five.
        const std::vector<float> longer = sine(16'000 * 6);
        const QString open = m_dir.filePath(QStringLiteral("open.m4a"));
        const QString killed = m_dir.filePath(QStringLiteral("killed.m4a"));
        {
            auto writer = AudioFileWriter::create(open, AudioFileWriter::Format::Aac, 16'000);
            QVERIFY(writer);
            QVERIFY(writer->write(longer.data(), 16'000 * 5));
            QVERIFY(QFile::copy(open, killed));
            QVERIFY(writer->write(longer.data() + 16'000 * 5, 16'000));
        }
        const auto cutShort = readAudioFile(killed);
        QVERIFY2(cutShort, qPrintable(cutShort ? QString() : cutShort.error()));
        QVERIFY2(cutShort->samples.size() >= 16'000 * 4 && cutShort->samples.size() <= 16'000 * 5,
                 qPrintable(QString::number(cutShort->samples.size())));
        // A finished file is plain again: cut before its index, it cannot
        // be opened.
        QFile whole(m4a);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QByteArray m4aBytes = whole.readAll();
        const QString halved = m_dir.filePath(QStringLiteral("halved.m4a"));
        QFile half(halved);
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(m4aBytes.left(m4aBytes.size() / 2));
        half.close();
        QVERIFY(!AudioFileReader::open(halved));
        QVERIFY(!readAudioFile(halved));

        const qsizetype audioAt = m4aBytes.indexOf("mdat") + 4;
        QVERIFY(audioAt > 4);
        for (qsizetype i = audioAt + 2'000; i < audioAt + 3'000; ++i)
            m4aBytes[i] = char(i * 37);
        const QString damaged = m_dir.filePath(QStringLiteral("damaged.m4a"));
        QFile broken(damaged);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(m4aBytes);
        broken.close();
        auto reader = AudioFileReader::open(damaged);
        QVERIFY2(reader, qPrintable(reader ? QString() : reader.error()));
        const std::vector<float> read = readAll(**reader, 4'096);
        QVERIFY2(read.size() >= all.size() / 2 && read.size() <= all.size() + 1'024,
                 qPrintable(QString::number(read.size())));
    }

    // What a process killed while it rewrote a closed AAC file leaves: the
    // copy beside the file goes at the next start (also one whose file has
    // moved on, and a link under such a name, never what it leads to); the
    // file stays as it was, and a rewrite going on now is left alone.
    void unfinishedRewritesGo()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        const QString kept = folder.filePath(QStringLiteral("orvo-capture-A.m4a"));
        const QString suffix = QLatin1String(AudioFileWriter::kRewriteSuffix);
        const QString outside = m_dir.filePath(QStringLiteral("the user's.m4a"));
        QVERIFY(write(kept, "fragmented, whole") && write(kept + suffix, QByteArray(44, 'h'))
                && write(folder.filePath(QStringLiteral("orvo-capture-B.m4a")) + suffix, QByteArray(44, 'h'))
                && write(outside, "the user's own"));
        QVERIFY(QFile::link(outside, folder.filePath(QStringLiteral("orvo-capture-C.m4a")) + suffix));
        // The start of the run: a moment after every file above was made.
        const QDateTime before = QDateTime::currentDateTime().addSecs(1);
        const QString now = folder.filePath(QStringLiteral("orvo-capture-D.m4a")) + suffix;
        QVERIFY(write(now, "being written"));
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::System)) {
            if (folder.filePath(name) == now)
                continue;
            QFile file(folder.filePath(name));
            // A link keeps its own time, from before the start.
            if (!QFileInfo(file).isSymLink())
                QVERIFY(file.open(QIODevice::ReadWrite)
                        && file.setFileTime(before.addSecs(-60), QFile::FileModificationTime));
        }
        QFile fresh(now);
        QVERIFY(fresh.open(QIODevice::ReadWrite) && fresh.setFileTime(before.addSecs(5), QFile::FileModificationTime));

        const QStringList removed = removeUnfinishedRewrites(folder.path(), before);
        QCOMPARE(removed.size(), 3);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System, QDir::Name),
                 QStringList({QStringLiteral("orvo-capture-A.m4a"), QStringLiteral("orvo-capture-D.m4a") + suffix}));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("fragmented, whole"));
        QFile user(outside);
        QVERIFY(user.open(QIODevice::ReadOnly));
        QCOMPARE(user.readAll(), QByteArray("the user's own"));
    }

    void cannotCreate()
    {
        QVERIFY(!OrvoAudioRecorder::create(m_dir.filePath(QStringLiteral("no/such/folder/x.wav")),
                                           std::chrono::steady_clock::now(), true));
        QVERIFY(!OrvoAudioRecorder::create(m_dir.filePath(QStringLiteral("no/such/folder/x.m4a")),
                                           std::chrono::steady_clock::now(), false));
    }

    void mixing_data()
    {
        QTest::addColumn<QList<Append>>("appends");
        QTest::addColumn<QList<Run>>("expected");
        QTest::newRow("both sides at one time sum")
            << QList<Append> {{Side::Me, 0.25f, 800, 0}, {Side::Them, 0.5f, 800, 0}} << QList<Run> {{0.75f, 800}};
        QTest::newRow("the sum is clamped when written")
            << QList<Append> {{Side::Me, 0.75f, 400, 0}, {Side::Them, 0.75f, 400, 0}} << QList<Run> {{1.0f, 400}};
        QTest::newRow("the sides overlap in part")
            << QList<Append> {{Side::Me, 0.25f, 1'600, 0}, {Side::Them, 0.5f, 1'600, 50}}
            << QList<Run> {{0.25f, 800}, {0.75f, 800}, {0.5f, 800}};
        QTest::newRow("a second after the end leaves a second of silence")
            << QList<Append> {{Side::Me, 0.25f, 1'600, 0}, {Side::Me, 0.5f, 1'600, 1'100}}
            << QList<Run> {{0.25f, 1'600}, {0.0f, 16'000}, {0.5f, 1'600}};
        QTest::newRow("one side's chunks stamped close together follow each other")
            << QList<Append> {{Side::Them, 0.25f, 1'600, 0}, {Side::Them, 0.5f, 1'600, 20}}
            << QList<Run> {{0.25f, 1'600}, {0.5f, 1'600}};
        QTest::newRow("a late chunk of the other side still mixes")
            << QList<Append> {{Side::Me, 0.25f, 1'600, 0}, {Side::Me, 0.25f, 1'600, 100}, {Side::Them, 0.5f, 800, 0}}
            << QList<Run> {{0.75f, 800}, {0.25f, 2'400}};
        // 3 s of one side, then a chunk of the other stamped at the start:
        // the first second is written already, so it lands after it.
        QTest::newRow("stamped before the written part starts at the first open sample")
            << QList<Append> {{Side::Me, 0.25f, 48'000, 0}, {Side::Them, 0.5f, 800, 0}}
            << QList<Run> {{0.25f, 16'000}, {0.75f, 800}, {0.25f, 31'200}};
        // A chunk longer than the lag, stamped where the other side is still
        // pending, mixes into it (it used to index before the buffer).
        QTest::newRow("a chunk longer than the lag inside the pending part")
            << QList<Append> {{Side::Me, 0.25f, 800, 0}, {Side::Them, 0.5f, 48'000, 0}}
            << QList<Run> {{0.75f, 800}, {0.5f, 47'200}};
    }
    void mixing()
    {
        QFETCH(QList<Append>, appends);
        QFETCH(QList<Run>, expected);
        const QString path = m_dir.filePath(QStringLiteral("mix-%1.wav").arg(QTest::currentDataTag()));
        const auto start = std::chrono::steady_clock::now();
        auto recorder = OrvoAudioRecorder::create(path, start, true);
        QVERIFY(recorder);
        for (const Append &a : appends)
            recorder->append(a.side, std::vector<float>(size_t(a.count), a.value),
                             start + std::chrono::milliseconds(a.atMs));
        recorder->finish();
        const auto read = readAudioFile(path, 16'000);
        QVERIFY(read);
        std::vector<float> want;
        for (const Run &run : expected)
            want.insert(want.end(), size_t(run.count), run.value);
        QCOMPARE(read->samples.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            QVERIFY2(std::abs(read->samples[i] - want[i]) < 1e-3, qPrintable(QString::number(i)));
    }

    // A capture time three hours on (a machine that slept): the gap is
    // written as silence, while the memory held stays within the two-second
    // lag plus one chunk.
    void longGapStaysBounded()
    {
        const QString path = m_dir.filePath(QStringLiteral("gap.wav"));
        const auto start = std::chrono::steady_clock::now();
        auto recorder = OrvoAudioRecorder::create(path, start, true);
        QVERIFY(recorder);
        const std::vector<float> chunk = sine(1'600);
        recorder->append(Side::Me, chunk, start);
        recorder->append(Side::Them, chunk, start + 3h);
        recorder->append(Side::Me, chunk, start + 3h + 100ms);
        QVERIFY(recorder->peakPendingCount() <= OrvoAudioRecorder::kLagSamples + qsizetype(chunk.size()));
        recorder->finish();

        const qint64 gapAt = qint64(3 * 3600) * 16'000;
        SF_INFO info {};
        SNDFILE *file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
        QVERIFY(file);
        QCOMPARE(info.samplerate, 16'000);
        QCOMPARE(qint64(info.frames), gapAt + 2 * 1'600);
        std::vector<float> tail(3'200 + 10);
        sf_seek(file, gapAt - 10, SEEK_SET);
        QCOMPARE(sf_read_float(file, tail.data(), sf_count_t(tail.size())), sf_count_t(tail.size()));
        sf_close(file);
        for (size_t i = 0; i < 10; ++i)
            QCOMPARE(tail[i], 0.0f);
        for (size_t i = 0; i < 1'600; ++i)
            QVERIFY(std::abs(tail[10 + i] - chunk[i]) < 1e-3 && std::abs(tail[1'610 + i] - chunk[i]) < 1e-3);
        QFile::remove(path);
    }

    // A recording that ends while its disk is full: tryFinish keeps what
    // waits in memory and the file open, however often it is asked, and
    // completes the file, all of it in place, once there is room.
    void aFullDiskAtTheEndWaitsForRoom()
    {
        const QString path = m_dir.filePath(QStringLiteral("end.wav"));
        const auto start = std::chrono::steady_clock::now();
        qint64 free = 0;
        auto recorder = OrvoAudioRecorder::create(path, start, true, [&] { return std::optional(free); });
        QVERIFY(recorder);
        constexpr int kSeconds = 10;
        for (int s = 0; s < kSeconds; ++s)
            recorder->append(Side::Me, std::vector<float>(16'000, float(s + 1) / 64.0f), start + s * 1s);
        for (int tries = 0; tries < 3; ++tries) {
            QVERIFY(!recorder->tryFinish());
            QVERIFY(!recorder->isFinished());
            QCOMPARE(recorder->heldBackCount(), kSeconds * 16'000);
            QCOMPARE(recorder->lostCount(), 0);
            QVERIFY(QFileInfo(path).size() <= 44);
        }
        free = qint64(1) << 30;
        QVERIFY(recorder->tryFinish());
        QVERIFY(recorder->isFinished());
        QCOMPARE(recorder->heldBackCount(), 0);
        QCOMPARE(recorder->lostCount(), 0);
        QCOMPARE(recorder->finish(), path);

        SF_INFO info {};
        SNDFILE *file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
        QVERIFY(file);
        QCOMPARE(qint64(info.frames), qint64(kSeconds) * 16'000);
        std::vector<float> all(size_t(info.frames));
        QCOMPARE(sf_read_float(file, all.data(), info.frames), info.frames);
        sf_close(file);
        for (int s = 0; s < kSeconds; ++s)
            QVERIFY2(std::abs(all[size_t(s * 16'000 + 8'000)] - float(s + 1) / 64.0f) < 1e-3,
                     qPrintable(QString::number(s)));
    }

    // A disk without room is not written to: what is final waits in memory
    // and is written, in its place, once there is room; past the bound the
    // oldest is let go and silence stands in its place, so everything after
    // it keeps its place; what still waits at the end is lost, and counted.
    void aFullDiskHoldsTheAudioBack()
    {
        const QString path = m_dir.filePath(QStringLiteral("full.wav"));
        const auto start = std::chrono::steady_clock::now();
        qint64 free = qint64(1) << 30;
        auto recorder = OrvoAudioRecorder::create(path, start, true, [&] { return std::optional(free); });
        QVERIFY(recorder);
        // One second of a level of its own for each second of the recording.
        const auto second = [&](int s) {
            recorder->append(Side::Me, std::vector<float>(16'000, float(s % 100 + 1) / 128.0f), start + s * 1s);
        };
        const qint64 bound = OrvoAudioRecorder::kMostHeldBack / 16'000;
        for (int s = 0; s < 10; ++s)
            second(s);
        free = OrvoAudioRecorder::kHeadroomBytes - 1; // full for 30 s, then room
        for (int s = 10; s < 40; ++s)
            second(s);
        QVERIFY(recorder->heldBackCount() > 0);
        QCOMPARE(QFileInfo(path).size(), qint64(44 + 2 * 8 * 16'000));
        free = qint64(1) << 30;
        second(40);
        QCOMPARE(recorder->heldBackCount(), 0);
        QCOMPARE(recorder->lostCount(), 0);
        // Full for 20 s longer than the bound: the oldest 20 s are let go
        // (what becomes final lags two seconds behind what comes in).
        free = 0;
        const int full = 41;
        for (int s = full; s < full + bound + 20; ++s)
            second(s);
        QCOMPARE(recorder->lostCount(), 20 * 16'000);
        const int lostFrom = full - 2;
        free = qint64(1) << 30;
        const int end = full + int(bound) + 30;
        for (int s = full + int(bound) + 20; s < end; ++s)
            second(s);
        QCOMPARE(recorder->heldBackCount(), 0);
        const qint64 lost = recorder->lostCount();
        // Full at the end: the last two seconds wait and go.
        free = 0;
        recorder->finish();
        QCOMPARE(recorder->lostCount(), lost + 2 * 16'000);

        SF_INFO info {};
        SNDFILE *file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
        QVERIFY(file);
        QCOMPARE(qint64(info.frames), qint64(end - 2) * 16'000);
        std::vector<float> all(size_t(info.frames));
        QCOMPARE(sf_read_float(file, all.data(), info.frames), info.frames);
        sf_close(file);
        for (qint64 s = 0; s < end - 2; ++s) {
            const float level = all[size_t(s * 16'000 + 8'000)];
            if (s >= lostFrom && s < lostFrom + 20)
                QVERIFY2(level == 0.0f, qPrintable(QString::number(s)));
            else
                QVERIFY2(std::abs(level - float(s % 100 + 1) / 128.0f) < 1e-3, qPrintable(QString::number(s)));
        }
    }

    // The last chance (the application quits) on a disk under the headroom
    // but not quite full: what waits is written, in its place, a second at a
    // time while the disk takes it with room to spare; only the rest is let
    // go.
    void theLastChanceKeepsWhatTheDiskTakes()
    {
        const QString path = m_dir.filePath(QStringLiteral("last.wav"));
        const auto start = std::chrono::steady_clock::now();
        // The disk's room: what the file has not taken of a budget.
        qint64 budget = qint64(1) << 30;
        auto recorder = OrvoAudioRecorder::create(path, start, true,
                                                  [&] { return std::optional(budget - QFileInfo(path).size()); });
        QVERIFY(recorder);
        const auto second = [&](int s) {
            recorder->append(Side::Me, std::vector<float>(16'000, float(s + 1) / 64.0f), start + s * 1s);
        };
        for (int s = 0; s < 4; ++s)
            second(s);
        QCOMPARE(QFileInfo(path).size(), qint64(44 + 2 * 32'000));
        // Room for four seconds more at the last chance, far under the headroom.
        budget = QFileInfo(path).size() + OrvoAudioRecorder::kLastChanceBytes + 3 * 32'000 + 100;
        for (int s = 4; s < 12; ++s)
            second(s);
        QVERIFY(!recorder->tryFinish());
        QCOMPARE(recorder->heldBackCount(), 10 * 16'000);
        recorder->finish();
        QCOMPARE(recorder->lostCount(), 6 * 16'000);

        SF_INFO info {};
        SNDFILE *file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
        QVERIFY(file);
        QCOMPARE(qint64(info.frames), qint64(6) * 16'000);
        std::vector<float> all(size_t(info.frames));
        QCOMPARE(sf_read_float(file, all.data(), info.frames), info.frames);
        sf_close(file);
        for (int s = 0; s < 6; ++s)
            QVERIFY2(std::abs(all[size_t(s * 16'000 + 8'000)] - float(s + 1) / 64.0f) < 1e-3,
                     qPrintable(QString::number(s)));
    }

    void spanMs_data()
    {
        QTest::addColumn<qint64>("windowUs"); // window start after the capture start; -1: none
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("startMs"); // -1: no result
        QTest::addColumn<qint64>("endMs");
        QTest::newRow("1.2344 s in") << qint64(1'234'400) << qint64(16'000) << 16'000.0 << qint64(1234) << qint64(2234);
        QTest::newRow("half rounds away from zero") << qint64(2'500) << qint64(8) << 16'000.0 << qint64(3) << qint64(4);
        QTest::newRow("before the capture start")
            << qint64(-500'000) << qint64(1'600) << 16'000.0 << qint64(0) << qint64(100);
        QTest::newRow("no window start") << qint64(-1) << qint64(16'000) << 16'000.0 << qint64(-1) << qint64(-1);
        QTest::newRow("no samples") << qint64(0) << qint64(0) << 16'000.0 << qint64(-1) << qint64(-1);
        QTest::newRow("no rate") << qint64(0) << qint64(100) << 0.0 << qint64(-1) << qint64(-1);
    }
    void spanMs()
    {
        QFETCH(qint64, windowUs);
        QFETCH(qint64, count);
        QFETCH(double, rate);
        QFETCH(qint64, startMs);
        QFETCH(qint64, endMs);
        const auto capture = std::chrono::steady_clock::now();
        std::optional<OrvoAudioRecorder::TimePoint> window;
        if (windowUs != -1)
            window = capture + std::chrono::microseconds(windowUs);
        const auto span = OrvoAudioRecorder::spanMs(window, capture, count, rate);
        QCOMPARE(span.has_value(), startMs >= 0);
        if (span) {
            QCOMPARE(span->first, startMs);
            QCOMPARE(span->second, endMs);
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestAudioFiles)
#include "tst_audiofiles.moc"
