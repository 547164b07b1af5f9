// The FFmpeg side of the audio files (see AudioCodecs.h): a module that
// AudioFiles loads at the first AAC file written or audio file read.

#include "speech/AudioCodecs.h"

#include <QFile>

#include <soxr.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace ph::speech::codecs {
namespace {

class AacWriter final : public AudioFileWriter
{
public:
    static constexpr int kBitRate = 48'000;

    static std::unique_ptr<AudioFileWriter> open(const QString &path, int sampleRate)
    {
        std::unique_ptr<AacWriter> writer(new AacWriter);
        writer->m_path = QFile::encodeName(path);
        if (!writer->start(writer->m_path, sampleRate))
            return nullptr;
        return writer;
    }
    ~AacWriter() override
    {
        close();
        release();
    }

    bool write(const float *samples, size_t count) override
    {
        if (!m_open)
            return false;
        const std::vector<float> block = clamped(samples, count);
        m_pending.insert(m_pending.end(), block.begin(), block.end());
        const size_t frameSize = size_t(m_codec->frame_size);
        size_t used = 0;
        bool ok = true;
        while (m_pending.size() - used >= frameSize) {
            ok = encode(m_pending.data() + used, frameSize) && ok;
            used += frameSize;
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(used));
        m_unflushed += used;
        if (m_unflushed >= size_t(m_codec->sample_rate)) {
            m_unflushed = 0;
            ok = flushFragment() && ok;
        }
        return ok;
    }

    void close() override
    {
        if (!m_open)
            return;
        m_open = false;
        if (!m_pending.empty())
            encode(m_pending.data(), m_pending.size());
        m_pending.clear();
        avcodec_send_frame(m_codec, nullptr);
        drain();
        const bool complete = av_write_trailer(m_format) >= 0 && m_format->pb->error == 0;
        avio_closep(&m_format->pb);
        // Written whole: made a plain file again, its encoder priming trimmed
        // and its length in its header, as players expect. When that fails the
        // fragmented file stays, readable as it is (and is made plain before
        // it is stored, makeWhole).
        if (complete)
            rewriteWhole(m_path, m_codec->initial_padding, m_codec->sample_rate);
    }

    // A file this writer left fragmented (its process killed, or its close's
    // rewrite failed), made plain as its close makes it: the priming is the
    // encoder's, which the fragments do not record.
    static bool makeWhole(const QString &path)
    {
        av_log_set_level(AV_LOG_ERROR);
        AVFormatContext *input = nullptr;
        const QByteArray name = QFile::encodeName(path);
        int rate = 0;
        if (avformat_open_input(&input, name.constData(), nullptr, nullptr) == 0) {
            if (avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams == 1)
                rate = input->streams[0]->codecpar->sample_rate;
            avformat_close_input(&input);
        }
        const std::optional<int> priming = plausibleRate(rate) ? encoderPriming(rate) : std::nullopt;
        return priming && rewriteWhole(name, *priming, rate);
    }

private:
    // The samples the encoder puts before the audio at this rate.
    static std::optional<int> encoderPriming(int sampleRate)
    {
        const AVCodec *codec = avcodec_find_encoder_by_name("aac");
        AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!context)
            return std::nullopt;
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        context->sample_rate = sampleRate;
        av_channel_layout_default(&context->ch_layout, 1);
        context->bit_rate = kBitRate;
        context->time_base = AVRational {1, sampleRate};
        std::optional<int> priming;
        if (avcodec_open2(context, codec, nullptr) >= 0)
            priming = context->initial_padding;
        avcodec_free_context(&context);
        return priming;
    }

    // Copies the fragmented file's packets into a plain MPEG-4 file beside
    // it, their times moved back by the encoder's priming (which the plain
    // file's edit list then trims), and puts it in the file's place once it
    // is complete and on the disk.
    static bool rewriteWhole(const QByteArray &path, int priming, int sampleRate)
    {
        const QByteArray partial = path + AudioFileWriter::kRewriteSuffix;
        AVFormatContext *input = nullptr;
        AVFormatContext *output = nullptr;
        AVPacket *packet = av_packet_alloc();
        bool ok = packet && avformat_open_input(&input, path.constData(), nullptr, nullptr) == 0
            && avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams == 1
            && avformat_alloc_output_context2(&output, nullptr, "ipod", partial.constData()) >= 0 && output;
        AVStream *stream = ok ? avformat_new_stream(output, nullptr) : nullptr;
        ok = ok && stream && avcodec_parameters_copy(stream->codecpar, input->streams[0]->codecpar) >= 0;
        if (ok) {
            stream->codecpar->codec_tag = 0;
            stream->time_base = input->streams[0]->time_base;
            ok = avio_open(&output->pb, partial.constData(), AVIO_FLAG_WRITE) >= 0
                && avformat_write_header(output, nullptr) >= 0;
        }
        const AVRational from = ok ? input->streams[0]->time_base : AVRational {1, 1};
        const int64_t shift = av_rescale_q(priming, AVRational {1, sampleRate}, from);
        while (ok && av_read_frame(input, packet) >= 0) {
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts -= shift;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts -= shift;
            av_packet_rescale_ts(packet, from, stream->time_base);
            packet->stream_index = stream->index;
            packet->pos = -1;
            ok = av_interleaved_write_frame(output, packet) >= 0;
            av_packet_unref(packet);
        }
        ok = ok && av_write_trailer(output) >= 0 && output->pb->error == 0;
        if (output) {
            if (output->pb)
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
        if (input)
            avformat_close_input(&input);
        av_packet_free(&packet);
        if (ok) {
            // As private as the file it replaces, and on the disk first.
            struct stat original
            { };
            const int fd = ::open(partial.constData(), O_RDONLY | O_CLOEXEC);
            ok = fd >= 0 && ::stat(path.constData(), &original) == 0 && ::fchmod(fd, original.st_mode & 07777) == 0
                && ::fsync(fd) == 0;
            if (fd >= 0)
                ::close(fd);
        }
        if (!ok || std::rename(partial.constData(), path.constData()) != 0) {
            std::remove(partial.constData());
            return false;
        }
        return true;
    }

    bool start(const QByteArray &path, int sampleRate)
    {
        // FFmpeg's own lines (encoder statistics) stay out of the output.
        static const bool quiet = [] {
            av_log_set_level(AV_LOG_ERROR);
            return true;
        }();
        Q_UNUSED(quiet);
        if (avformat_alloc_output_context2(&m_format, nullptr, "ipod", path.constData()) < 0 || !m_format)
            return false;
        const AVCodec *codec = avcodec_find_encoder_by_name("aac");
        if (!codec)
            return false;
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec)
            return false;
        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = sampleRate;
        av_channel_layout_default(&m_codec->ch_layout, 1);
        m_codec->bit_rate = kBitRate;
        m_codec->time_base = AVRational {1, sampleRate};
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_codec, codec, nullptr) < 0)
            return false;
        m_stream = avformat_new_stream(m_format, nullptr);
        if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
            return false;
        m_stream->time_base = m_codec->time_base;
        if (avio_open(&m_format->pb, path.constData(), AVIO_FLAG_WRITE) < 0)
            return false;
        // Fragmented while it is written: a header without samples first,
        // then a fragment of its own for about every second of audio
        // (flushFragment), so that a file cut off at any moment (the process
        // killed) still opens and plays up to its last whole fragment. Once
        // closed it is rewritten as a plain file (rewriteWhole).
        AVDictionary *options = nullptr;
        av_dict_set(&options, "movflags", "frag_custom+empty_moov+default_base_moof", 0);
        const int written = avformat_write_header(m_format, &options);
        av_dict_free(&options);
        if (written < 0) {
            avio_closep(&m_format->pb);
            return false;
        }
        avio_flush(m_format->pb);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        m_open = m_frame && m_packet;
        return m_open;
    }

    // Ends the fragment with what has been encoded so far and hands it to
    // the file: from here on it survives the process.
    bool flushFragment()
    {
        if (av_interleaved_write_frame(m_format, nullptr) < 0 || av_write_frame(m_format, nullptr) < 0)
            return false;
        avio_flush(m_format->pb);
        return m_format->pb->error == 0;
    }

    bool encode(const float *samples, size_t count)
    {
        av_frame_unref(m_frame);
        m_frame->format = m_codec->sample_fmt;
        m_frame->sample_rate = m_codec->sample_rate;
        m_frame->nb_samples = int(count);
        av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
        if (av_frame_get_buffer(m_frame, 0) < 0)
            return false;
        std::memcpy(m_frame->data[0], samples, count * sizeof(float));
        m_frame->pts = m_nextPts;
        m_nextPts += qint64(count);
        if (avcodec_send_frame(m_codec, m_frame) < 0)
            return false;
        return drain();
    }

    bool drain()
    {
        for (;;) {
            const int status = avcodec_receive_packet(m_codec, m_packet);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return true;
            if (status < 0)
                return false;
            av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            if (av_interleaved_write_frame(m_format, m_packet) < 0)
                return false;
        }
    }

    void release()
    {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_codec);
        if (m_format) {
            if (m_format->pb)
                avio_closep(&m_format->pb);
            avformat_free_context(m_format);
            m_format = nullptr;
        }
    }

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    QByteArray m_path;
    qint64 m_nextPts = 0;
    size_t m_unflushed = 0; // samples encoded since the last fragment
    bool m_open = false;
    std::vector<float> m_pending;
};

// The samples of one channel layout in `frame`, mixed down into `out`.
template<typename Sample, typename Convert>
void mixDown(const AVFrame *frame, int channels, bool planar, float *out, Convert convert)
{
    const int n = frame->nb_samples;
    if (planar) {
        for (int c = 0; c < channels; ++c) {
            const auto *data = reinterpret_cast<const Sample *>(frame->extended_data[c]);
            if (c == 0) {
                for (int i = 0; i < n; ++i)
                    out[i] = convert(data[i]);
            } else {
                for (int i = 0; i < n; ++i)
                    out[i] += convert(data[i]);
            }
        }
    } else {
        const auto *data = reinterpret_cast<const Sample *>(frame->extended_data[0]);
        for (int i = 0; i < n; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += convert(data[i * channels + c]);
            out[i] = sum;
        }
    }
    if (channels > 1) {
        const float scale = 1.0f / float(channels);
        for (int i = 0; i < n; ++i)
            out[i] *= scale;
    }
}

// One decoded frame's samples, mixed down to mono, appended to `out` (whose
// own doubling keeps appending cheap).
void appendMono(const AVFrame *frame, int channels, std::vector<float> &out)
{
    const auto format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    const size_t at = out.size();
    out.resize(at + size_t(std::max(0, frame->nb_samples)));
    float *target = out.data() + at;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        mixDown<uint8_t>(frame, channels, planar, target, [](uint8_t x) { return (float(x) - 128.0f) / 128.0f; });
        break;
    case AV_SAMPLE_FMT_S16:
        mixDown<int16_t>(frame, channels, planar, target, [](int16_t x) { return float(x) / 32768.0f; });
        break;
    case AV_SAMPLE_FMT_S32:
        mixDown<int32_t>(frame, channels, planar, target, [](int32_t x) { return float(double(x) / 2147483648.0); });
        break;
    case AV_SAMPLE_FMT_FLT: mixDown<float>(frame, channels, planar, target, [](float x) { return x; }); break;
    case AV_SAMPLE_FMT_DBL: mixDown<double>(frame, channels, planar, target, [](double x) { return float(x); }); break;
    default: std::fill(target, target + frame->nb_samples, 0.0f); break;
    }
}

class FileDecoder final : public Decoder
{
public:
    AVFormatContext *input = nullptr;
    AVCodecContext *decoder = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    soxr_t resampler = nullptr;
    int streamIndex = -1;
    int askedRate = 0; // 0: the stream's own
    int streamRate = 0; // of the decoded frames, once one came
    bool inputDone = false; // the demuxer is through and the decoder flushed
    bool finished = false; // nothing more will come
    std::optional<QString> failure; // reported once the pending samples are out
    std::vector<float> mono; // one frame, mixed down
    std::vector<float> pending; // made, not yet handed out
    size_t pendingAt = 0;

    ~FileDecoder() override
    {
        if (resampler)
            soxr_delete(resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        if (input)
            avformat_close_input(&input);
    }

    void fail(const QString &why)
    {
        failure = why;
        finished = true;
    }

    // Resamples `count` samples (none: the resampler's tail) into `pending`.
    bool resample(const float *samples, size_t count)
    {
        const double ratio = double(askedRate) / double(streamRate);
        size_t used = 0;
        for (;;) {
            const size_t room = size_t(double(count - used) * ratio) + 256;
            const size_t at = pending.size();
            pending.resize(at + room);
            size_t consumed = 0;
            size_t made = 0;
            if (soxr_error_t error = soxr_process(resampler, samples ? samples + used : nullptr, count - used,
                                                  &consumed, pending.data() + at, room, &made)) {
                pending.resize(at);
                fail(QStringLiteral("cannot resample: %1").arg(QString::fromUtf8(error)));
                return false;
            }
            pending.resize(at + made);
            used += consumed;
            // Input is taken while there is room for its output; the tail
            // comes out in as many calls as it needs.
            if (samples ? used >= count : made == 0)
                return true;
        }
    }

    // The frame just decoded, into `pending`.
    bool take()
    {
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : decoder->sample_rate;
        if (!plausibleRate(rate)) {
            fail(QStringLiteral("the audio stream's sample rate (%1 Hz) is not plausible").arg(rate));
            return false;
        }
        if (streamRate != 0 && rate != streamRate && resampler) {
            fail(QStringLiteral("the audio stream changes its sample rate"));
            return false;
        }
        if (streamRate == 0 && askedRate != 0 && rate != askedRate) {
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
            soxr_error_t error = nullptr;
            resampler = soxr_create(rate, askedRate, 1, &error, &io, &quality, nullptr);
            if (error || !resampler) {
                fail(QStringLiteral("cannot resample: %1").arg(QString::fromUtf8(error ? error : "no resampler")));
                return false;
            }
        }
        streamRate = rate;
        if (!resampler) {
            appendMono(frame, std::max(1, frame->ch_layout.nb_channels), pending);
            return true;
        }
        mono.clear();
        appendMono(frame, std::max(1, frame->ch_layout.nb_channels), mono);
        return resample(mono.data(), mono.size());
    }

    // Decodes until `pending` holds samples or the file is through.
    void refill()
    {
        pending.clear();
        pendingAt = 0;
        while (!finished && pending.empty()) {
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) {
                const bool taken = take();
                av_frame_unref(frame);
                if (!taken)
                    return;
                continue;
            }
            if (inputDone) {
                // The decoder is drained (or broken): the resampler's tail ends it.
                if (resampler)
                    resample(nullptr, 0);
                finished = true;
                return;
            }
            // The decoder wants more: the next packet of the stream. A read
            // error is a file cut short: what came before it stands.
            if (av_read_frame(input, packet) < 0) {
                inputDone = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            // A packet the decoder refuses (damage) is left out.
            if (packet->stream_index == streamIndex)
                avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
        }
    }

    int sampleRate() const override
    {
        if (askedRate != 0)
            return askedRate;
        if (streamRate != 0)
            return streamRate;
        return decoder ? decoder->sample_rate : 0;
    }

    Expected<size_t, QString> read(float *out, size_t capacity) override
    {
        size_t written = 0;
        while (written < capacity) {
            if (pendingAt == pending.size()) {
                if (finished)
                    break;
                refill();
                continue;
            }
            const size_t count = std::min(capacity - written, pending.size() - pendingAt);
            std::copy_n(pending.data() + pendingAt, count, out + written);
            pendingAt += count;
            written += count;
        }
        if (written == 0 && failure) {
            const QString why = *failure;
            failure.reset();
            return why;
        }
        return written;
    }
};

Expected<std::unique_ptr<Decoder>, QString> openDecoder(const QString &path, int sampleRate)
{
    av_log_set_level(AV_LOG_ERROR);
    auto state = std::make_unique<FileDecoder>();
    state->askedRate = sampleRate;
    if (avformat_open_input(&state->input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return QStringLiteral("cannot open the file");
    AVFormatContext *input = state->input;
    if (avformat_find_stream_info(input, nullptr) < 0)
        return QStringLiteral("cannot read the file's streams");
    const AVCodec *codec = nullptr;
    const int streamIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    // A header that declares no channels or no sample size (the reader
    // knows no encoding for it) holds nothing that can be read, and a rate
    // outside what audio uses is damage: errors, not an empty recording.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters *declared = input->streams[i]->codecpar;
        if (declared->codec_type != AVMEDIA_TYPE_AUDIO || (streamIndex >= 0 && int(i) != streamIndex))
            continue;
        if (declared->codec_id == AV_CODEC_ID_NONE)
            return QStringLiteral("the audio stream's encoding is unknown (no sample size)");
        if (declared->ch_layout.nb_channels <= 0)
            return QStringLiteral("the audio stream declares no channels");
        if (declared->sample_rate != 0 && !plausibleRate(declared->sample_rate))
            return QStringLiteral("the audio stream's sample rate (%1 Hz) is not plausible").arg(declared->sample_rate);
    }
    if (streamIndex < 0 || !codec) {
        // A file closed before any audio was written holds an audio track
        // without a single frame, which the MPEG-4 reader leaves out: an
        // empty recording.
        bool audioTrack = input->nb_streams == 0;
        for (unsigned i = 0; i < input->nb_streams; ++i)
            audioTrack = audioTrack || input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        if (!audioTrack)
            return QStringLiteral("no audio stream");
        state->finished = true;
        return std::unique_ptr<Decoder>(std::move(state));
    }
    state->streamIndex = streamIndex;
    state->decoder = avcodec_alloc_context3(codec);
    if (!state->decoder || avcodec_parameters_to_context(state->decoder, input->streams[streamIndex]->codecpar) < 0
        || avcodec_open2(state->decoder, codec, nullptr) < 0)
        return QStringLiteral("cannot decode the audio stream");
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (!state->packet || !state->frame)
        return QStringLiteral("out of memory");
    // Only the audio stream is demuxed.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        input->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return std::unique_ptr<Decoder>(std::move(state));
}

const Table kTable {kVersion, &AacWriter::open, &openDecoder, &AacWriter::makeWhole};

} // namespace
} // namespace ph::speech::codecs

extern "C" Q_DECL_EXPORT const ph::speech::codecs::Table *ph_speech_codecs()
{
    return &ph::speech::codecs::kTable;
}
