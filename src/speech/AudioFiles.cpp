#include "speech/AudioFiles.h"

#include <QFile>

#include <sndfile.h>
#include <soxr.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace ph::speech {
namespace {

std::vector<float> clamped(const float *samples, size_t count)
{
    std::vector<float> out(samples, samples + count);
    for (float &x : out)
        x = std::clamp(x, -1.0f, 1.0f);
    return out;
}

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
        const std::vector<float> block = clamped(samples, count);
        return sf_write_float(m_file, block.data(), sf_count_t(block.size())) == sf_count_t(block.size());
    }
    void close() override
    {
        if (m_file)
            sf_close(m_file);
        m_file = nullptr;
    }

private:
    explicit WavWriter(SNDFILE *file)
        : m_file(file)
    { }
    SNDFILE *m_file;
};

class AacWriter final : public AudioFileWriter
{
public:
    static std::unique_ptr<AudioFileWriter> open(const QString &path, int sampleRate)
    {
        std::unique_ptr<AacWriter> writer(new AacWriter);
        if (!writer->start(QFile::encodeName(path), sampleRate))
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
        av_write_trailer(m_format);
        avio_closep(&m_format->pb);
    }

private:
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
        m_codec->bit_rate = 48'000;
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
        if (avformat_write_header(m_format, nullptr) < 0) {
            avio_closep(&m_format->pb);
            return false;
        }
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        m_open = m_frame && m_packet;
        return m_open;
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
    qint64 m_nextPts = 0;
    bool m_open = false;
    std::vector<float> m_pending;
};

// Rates audio files use, from telephone speech to studio masters.
constexpr int kMinRate = 1'000;
constexpr int kMaxRate = 768'000;

bool plausibleRate(int rate)
{
    return rate >= kMinRate && rate <= kMaxRate;
}

// One decoded frame's samples, mixed down to mono.
void appendMono(const AVFrame *frame, int channels, std::vector<float> &out)
{
    const auto format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int n = frame->nb_samples;
    auto sample = [&](int channel, int i) -> float {
        const uint8_t *data = planar ? frame->extended_data[channel] : frame->extended_data[0];
        const int index = planar ? i : i * channels + channel;
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8: return (float(data[index]) - 128.0f) / 128.0f;
        case AV_SAMPLE_FMT_S16: return float(reinterpret_cast<const int16_t *>(data)[index]) / 32768.0f;
        case AV_SAMPLE_FMT_S32: return float(double(reinterpret_cast<const int32_t *>(data)[index]) / 2147483648.0);
        case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float *>(data)[index];
        case AV_SAMPLE_FMT_DBL: return float(reinterpret_cast<const double *>(data)[index]);
        default: return 0.0f;
        }
    };
    // Grows geometrically (push_back's own doubling): reserving the exact
    // size for every frame would copy the whole buffer each time.
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += sample(c, i);
        out.push_back(sum / float(channels));
    }
}

} // namespace

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const QString &path, Format format, int sampleRate)
{
    return format == Format::Wav16 ? WavWriter::open(path, sampleRate) : AacWriter::open(path, sampleRate);
}

Expected<DecodedAudio, QString> readAudioFile(const QString &path, int sampleRate)
{
    if (!plausibleRate(sampleRate))
        return QStringLiteral("the sample rate asked for (%1 Hz) is not plausible").arg(sampleRate);
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return QStringLiteral("cannot open the file");
    std::unique_ptr<AVFormatContext *, void (*)(AVFormatContext **)> inputGuard(&input, avformat_close_input);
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
        if (input->nb_streams == 0)
            return DecodedAudio {{}, sampleRate};
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                return DecodedAudio {{}, sampleRate};
        }
        return QStringLiteral("no audio stream");
    }
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    std::unique_ptr<AVCodecContext *, void (*)(AVCodecContext **)> decoderGuard(&decoder, avcodec_free_context);
    if (!decoder || avcodec_parameters_to_context(decoder, input->streams[streamIndex]->codecpar) < 0
        || avcodec_open2(decoder, codec, nullptr) < 0)
        return QStringLiteral("cannot decode the audio stream");

    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    std::unique_ptr<AVPacket *, void (*)(AVPacket **)> packetGuard(&packet, av_packet_free);
    std::unique_ptr<AVFrame *, void (*)(AVFrame **)> frameGuard(&frame, av_frame_free);
    std::vector<float> mono;
    int rate = decoder->sample_rate;
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            rate = frame->sample_rate > 0 ? frame->sample_rate : rate;
            appendMono(frame, std::max(1, frame->ch_layout.nb_channels), mono);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == streamIndex && avcodec_send_packet(decoder, packet) >= 0)
            receive();
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    receive();

    DecodedAudio decoded {{}, sampleRate};
    if (!mono.empty() && !plausibleRate(rate))
        return QStringLiteral("the audio stream's sample rate (%1 Hz) is not plausible").arg(rate);
    if (mono.empty() || rate == sampleRate) {
        decoded.samples = std::move(mono);
        return decoded;
    }
    // The output is the input's length times the ratio of two plausible
    // rates: bounded by the input's length.
    const size_t capacity = size_t(double(mono.size()) * sampleRate / rate) + 16;
    decoded.samples.resize(capacity);
    size_t made = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    if (soxr_error_t error = soxr_oneshot(rate, sampleRate, 1, mono.data(), mono.size(), nullptr,
                                          decoded.samples.data(), capacity, &made, &io, &quality, nullptr))
        return QStringLiteral("cannot resample: %1").arg(QString::fromUtf8(error));
    decoded.samples.resize(made);
    return decoded;
}

} // namespace ph::speech
