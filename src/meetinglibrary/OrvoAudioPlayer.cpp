// GLib's headers come first: Qt's "signals" keyword clashes with them.
#include <gst/gst.h>

#include "meetinglibrary/OrvoAudioPlayer.h"

#include "core/Log.h"
#include "speech/AudioFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace ph::meetinglibrary {

namespace {

Q_LOGGING_CATEGORY(lcPlayer, "ph.meetinglibrary.player")

// playbin's "flags": audio only (no video or subtitles for a recording).
constexpr guint kAudioOnly = 0x2;
// What the player acts on: a preroll done (the open, a start), the end, a
// failure the media framework reports.
constexpr auto kBusMessages = GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
// Each preroll of any pipeline in the process gets the next number.
std::atomic<quint64> prerolls {0};
// How long a seek waits for its flush to settle, so that the next position
// read is the new place; one that takes longer settles on its own.
constexpr GstClockTime kSeekSettle = 5 * GST_SECOND;
// The peaks are read this many samples at a time.
constexpr size_t kPeakChunk = 16'384;

void ensureGstreamer()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

GstClockTime toClockTime(double seconds)
{
    return GstClockTime(std::llround(std::max(0.0, seconds) * double(GST_SECOND)));
}

// The media framework's own words for a failure it reports.
QString errorText(GstMessage *message)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    return text;
}

struct PeakCache
{
    QMutex mutex;
    QHash<QString, QList<float>> entries;
    std::atomic<int> decodes {0};
};

PeakCache &peakCache()
{
    static PeakCache cache;
    return cache;
}

} // namespace

// The playbin rests in READY between plays: opened only to read the length,
// then let go. Left prerolled in PAUSED it holds a corked sound-server stream
// whose clock runs on, and the first play then writes its samples as far
// into that stream as the wait lasted: silence with the playhead at 0:00 until
// a flush. So a play always starts from a fresh preroll.
//
// Opening and prerolling take as long as they take (a busy computer, a slow
// disk): nothing waits for them. What the player acts on reaches it on the
// main thread, marked with the preroll it came from, and only a failure the
// media framework reports is one.
struct OrvoAudioPlayer::Pipeline
{
    explicit Pipeline(OrvoAudioPlayer *owner)
        : player(owner)
    { }

    OrvoAudioPlayer *player;
    GstElement *playbin = nullptr;
    GstBus *bus = nullptr;
    double appliedRate = 1.0;
    bool prerolled = false;
    // The preroll under way or done; messages of earlier ones are stale.
    std::atomic<quint64> preroll {0};

    // Called on the thread that posts. Nothing stays on the bus: no one
    // reads it.
    static GstBusSyncReply forward(GstBus *, GstMessage *message, gpointer data)
    {
        const auto *self = static_cast<const Pipeline *>(data);
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if (type & kBusMessages) {
            OrvoAudioPlayer *player = self->player;
            const quint64 preroll = self->preroll;
            const QString failure = type == GST_MESSAGE_ERROR ? errorText(message) : QString();
            QMetaObject::invokeMethod(
                player, [player, type, preroll, failure] { player->busMessage(type, preroll, failure); },
                Qt::QueuedConnection);
        }
        return GST_BUS_DROP;
    }

    ~Pipeline()
    {
        if (bus)
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        if (playbin) {
            gst_element_set_state(playbin, GST_STATE_NULL);
            gst_object_unref(playbin);
        }
        if (bus)
            gst_object_unref(bus);
    }

    // Starts a preroll; it ends with an ASYNC_DONE or an ERROR.
    bool startPreroll()
    {
        prerolled = false;
        appliedRate = 1.0;
        preroll = ++prerolls;
        return gst_element_set_state(playbin, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
    }

    // Back to rest: the sound-server stream closes, and whatever was posted
    // before is of no more use.
    void rest()
    {
        gst_element_set_state(playbin, GST_STATE_READY);
        preroll = ++prerolls;
        prerolled = false;
        appliedRate = 1.0;
    }

    // A flushing seek to the time at the rate; the rate stays for play.
    bool seek(double seconds, double rate)
    {
        const bool done = gst_element_seek(
            playbin, rate, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            GST_SEEK_TYPE_SET, gint64(toClockTime(seconds)), GST_SEEK_TYPE_NONE, gint64(GST_CLOCK_TIME_NONE));
        if (done)
            appliedRate = rate;
        gst_element_get_state(playbin, nullptr, nullptr, kSeekSettle);
        return done;
    }
};

OrvoAudioPlayer::OrvoAudioPlayer(QObject *parent)
    : OrvoAudioPlayer(Clock::shared(), parent)
{ }

OrvoAudioPlayer::OrvoAudioPlayer(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

OrvoAudioPlayer::~OrvoAudioPlayer() = default;

bool OrvoAudioPlayer::isTicking() const
{
    return m_ticker && m_ticker->isActive();
}

void OrvoAudioPlayer::load(const QString &path)
{
    if (path == m_path && (m_loaded || m_opening))
        return;
    m_openMadeAfresh = false;
    open(path);
}

void OrvoAudioPlayer::retry()
{
    if (m_loaded || m_opening || m_path.isEmpty())
        return;
    m_openMadeAfresh = false;
    open(m_path);
}

void OrvoAudioPlayer::open(const QString &path)
{
    m_ticker.reset();
    m_pipeline.reset();
    m_path = path;
    m_atEnd = false;
    m_starting = false;
    const bool wasLoaded = m_loaded;
    const bool wasOpening = m_opening;
    m_loaded = false;
    m_opening = false;
    m_duration = 0;
    setPlaying(false);
    setPosition(0);
    ensureGstreamer();
    auto pipeline = std::make_unique<Pipeline>(this);
    pipeline->playbin = gst_element_factory_make("playbin", nullptr);
    gchar *uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    if (!pipeline->playbin) {
        qCWarning(lcPlayer) << "GStreamer has no playbin: the recording cannot be played";
    } else if (uri) {
        gst_object_ref_sink(pipeline->playbin);
        pipeline->bus = gst_element_get_bus(pipeline->playbin);
        // scaletempo keeps the pitch when the rate changes.
        if (GstElement *tempo = gst_element_factory_make("scaletempo", nullptr))
            g_object_set(pipeline->playbin, "audio-filter", tempo, nullptr);
        else
            qCWarning(lcPlayer) << "GStreamer has no scaletempo: faster playback raises the pitch";
        g_object_set(pipeline->playbin, "flags", kAudioOnly, "uri", uri, nullptr);
        gst_bus_set_sync_handler(pipeline->bus, &Pipeline::forward, pipeline.get(), nullptr);
        m_opening = pipeline->startPreroll();
        if (m_opening)
            m_pipeline = std::move(pipeline);
    }
    g_free(uri);
    const quint64 serial = ++m_openSerial;
    if (m_opening)
        m_clock.singleShot(kOpenPatience, this, [this, serial] { openStalled(serial); });
    else
        qCInfo(lcPlayer) << "the kept recording could not be opened";
    if (wasLoaded || wasOpening != m_opening)
        emit loadedChanged();
}

void OrvoAudioPlayer::busMessage(int type, quint64 preroll, const QString &failure)
{
    // From a pipeline gone since, or from before its last rest.
    if (!m_pipeline || preroll != m_pipeline->preroll)
        return;
    if (m_opening) {
        opened(type == GST_MESSAGE_ASYNC_DONE, failure);
    } else if (m_starting) {
        started(type == GST_MESSAGE_ASYNC_DONE, failure);
    } else if (type != GST_MESSAGE_ASYNC_DONE && m_loaded) {
        // At the end (or a failure mid-file): at rest, the playhead at the end.
        if (type == GST_MESSAGE_ERROR)
            qCWarning(lcPlayer).noquote() << "playback stopped on an error:" << failure;
        m_pipeline->rest();
        m_ticker.reset();
        m_atEnd = true;
        setPlaying(false);
        setPosition(m_duration);
    }
}

void OrvoAudioPlayer::opened(bool prerolled, const QString &failure)
{
    m_opening = false;
    gint64 length = 0;
    if (prerolled && gst_element_query_duration(m_pipeline->playbin, GST_FORMAT_TIME, &length) && length > 0) {
        m_pipeline->rest();
        m_loaded = true;
        m_duration = double(length) / double(GST_SECOND);
    } else {
        qCInfo(lcPlayer).noquote() << "the kept recording could not be opened:"
                                   << (failure.isEmpty() ? QStringLiteral("it holds no sound") : failure);
        m_pipeline.reset();
    }
    emit loadedChanged();
}

// No word of the open for a while: a slow computer gets a second open, a
// stalled one a failure.
void OrvoAudioPlayer::openStalled(quint64 serial)
{
    if (serial != m_openSerial || !m_opening)
        return;
    if (!m_openMadeAfresh) {
        qCInfo(lcPlayer) << "no word of the open from the media framework: opened afresh";
        m_openMadeAfresh = true;
        return open(m_path);
    }
    qCInfo(lcPlayer) << "the kept recording could not be opened: no word from the media framework";
    m_opening = false;
    m_pipeline.reset();
    emit loadedChanged();
}

void OrvoAudioPlayer::started(bool prerolled, const QString &failure)
{
    m_starting = false;
    if (!prerolled) {
        qCWarning(lcPlayer).noquote() << "the kept recording could not be started:" << failure;
        m_pipeline->rest();
        m_ticker.reset();
        setPlaying(false);
        return;
    }
    // Paused again before the start was done: back to rest.
    if (!m_playing) {
        m_pipeline->rest();
        return;
    }
    m_pipeline->prerolled = true;
    if (m_position > 0 || m_rate != 1.0)
        m_pipeline->seek(m_position, m_rate);
    gst_element_set_state(m_pipeline->playbin, GST_STATE_PLAYING);
}

void OrvoAudioPlayer::startTicker()
{
    if (isTicking())
        return;
    m_ticker = m_clock.createTimer();
    connect(m_ticker.get(), &Timer::timeout, this, &OrvoAudioPlayer::tick);
    m_ticker->start(kTick);
}

void OrvoAudioPlayer::tick()
{
    if (!m_loaded)
        return;
    // A file whose length grows as it is read (one its writer never closed
    // reads as long as its first fragment at first): learnt again as it plays.
    gint64 length = 0;
    if (m_pipeline->prerolled && gst_element_query_duration(m_pipeline->playbin, GST_FORMAT_TIME, &length)
        && double(length) / double(GST_SECOND) > m_duration) {
        m_duration = double(length) / double(GST_SECOND);
        emit loadedChanged();
    }
    setPosition(currentTime());
}

double OrvoAudioPlayer::currentTime() const
{
    if (!m_loaded)
        return m_position;
    if (m_atEnd)
        return m_duration;
    if (!m_pipeline->prerolled)
        return m_position;
    gint64 at = 0;
    if (!gst_element_query_position(m_pipeline->playbin, GST_FORMAT_TIME, &at) || at < 0)
        return m_position;
    return std::min(m_duration, double(at) / double(GST_SECOND));
}

void OrvoAudioPlayer::togglePlayback()
{
    if (!m_loaded)
        return;
    if (m_playing) {
        // Paused: nothing moves, so nothing is read until the next play.
        if (m_pipeline->prerolled)
            gst_element_set_state(m_pipeline->playbin, GST_STATE_PAUSED);
        m_ticker.reset();
        setPosition(currentTime());
        setPlaying(false);
        return;
    }
    if (m_atEnd)
        moveTo(0);
    play();
}

void OrvoAudioPlayer::play()
{
    setPlaying(true);
    startTicker();
    if (m_pipeline->prerolled) {
        applyRate();
        gst_element_set_state(m_pipeline->playbin, GST_STATE_PLAYING);
        return;
    }
    // From rest: it plays once prerolled (started), at the playhead then.
    if (m_starting)
        return;
    m_starting = m_pipeline->startPreroll();
    if (!m_starting) {
        qCWarning(lcPlayer) << "the kept recording could not be started";
        m_pipeline->rest();
        m_ticker.reset();
        setPlaying(false);
    }
}

double OrvoAudioPlayer::clamped(double seconds) const
{
    if (!std::isfinite(seconds))
        return 0;
    return std::max(0.0, std::min(seconds, m_duration));
}

void OrvoAudioPlayer::moveTo(double seconds)
{
    const double target = clamped(seconds);
    if (m_pipeline->prerolled)
        m_pipeline->seek(target, m_rate);
    m_atEnd = false;
    setPosition(target);
}

void OrvoAudioPlayer::playFrom(double seconds)
{
    if (!m_loaded)
        return;
    moveTo(seconds);
    play();
}

void OrvoAudioPlayer::seek(double seconds)
{
    if (!m_loaded)
        return;
    moveTo(seconds);
}

void OrvoAudioPlayer::skipBack()
{
    if (!m_loaded)
        return;
    seek(currentTime() - kSkipBackSeconds);
}

void OrvoAudioPlayer::cycleRate()
{
    if (m_rate == 1.0)
        m_rate = 1.5;
    else if (m_rate == 1.5)
        m_rate = 2.0;
    else
        m_rate = 1.0;
    emit rateChanged();
    if (m_loaded && !m_atEnd)
        applyRate();
}

void OrvoAudioPlayer::applyRate()
{
    if (m_loaded && m_pipeline->prerolled && m_pipeline->appliedRate != m_rate)
        m_pipeline->seek(currentTime(), m_rate);
}

void OrvoAudioPlayer::stop()
{
    if (m_loaded) {
        setPosition(currentTime());
        m_pipeline->rest();
    }
    m_starting = false;
    m_ticker.reset();
    setPlaying(false);
}

void OrvoAudioPlayer::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void OrvoAudioPlayer::setPosition(double position)
{
    if (m_position == position)
        return;
    m_position = position;
    emit positionChanged();
}

// Waveform peaks.

void OrvoAudioPlayer::peaks(const QString &path, int buckets, QObject *context,
                            std::function<void(const QList<float> &)> done)
{
    if (buckets <= 0) {
        done({});
        return;
    }
    if (auto cached = cachedPeaks(path)) {
        done(*cached);
        return;
    }
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([path, buckets, guard, done = std::move(done)] {
        const QList<float> result = computePeaks(path, buckets);
        {
            PeakCache &cache = peakCache();
            const QMutexLocker lock(&cache.mutex);
            cache.entries.insert(path, result);
        }
        // Back on the main thread, where the guard may be read.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, result] {
                if (guard)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

std::optional<QList<float>> OrvoAudioPlayer::cachedPeaks(const QString &path)
{
    PeakCache &cache = peakCache();
    const QMutexLocker lock(&cache.mutex);
    const auto found = cache.entries.constFind(path);
    if (found == cache.entries.cend())
        return std::nullopt;
    return *found;
}

OrvoAudioPlayer::PeakCollector::PeakCollector(size_t capacity)
    : m_capacity(std::max<size_t>(2, capacity & ~size_t(1)))
{
    m_blocks.reserve(m_capacity);
}

void OrvoAudioPlayer::PeakCollector::add(const float *samples, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        m_loudest = std::max(m_loudest, std::fabs(samples[i]));
        if (++m_inStride < size_t(kPeakStride))
            continue;
        addMagnitude(std::min(m_loudest, 1.0f));
        m_loudest = 0;
        m_inStride = 0;
    }
}

void OrvoAudioPlayer::PeakCollector::addMagnitude(float magnitude)
{
    m_block = std::max(m_block, magnitude);
    if (++m_inBlock < m_blockWidth)
        return;
    if (m_blocks.size() == m_capacity) {
        // Full: neighbours merge, and every block now spans twice as much.
        for (size_t i = 0; i < m_capacity / 2; ++i)
            m_blocks[i] = std::max(m_blocks[2 * i], m_blocks[2 * i + 1]);
        m_blocks.resize(m_capacity / 2);
        m_blockWidth *= 2;
        // The block just filled is half of a wider one: it stays open.
        if (m_inBlock < m_blockWidth)
            return;
    }
    m_blocks.push_back(m_block);
    m_block = 0;
    m_inBlock = 0;
}

QList<float> OrvoAudioPlayer::PeakCollector::finish(int buckets)
{
    if (m_inStride > 0)
        addMagnitude(std::min(m_loudest, 1.0f));
    m_inStride = 0;
    m_loudest = 0;
    if (m_inBlock > 0)
        m_blocks.push_back(m_block);
    m_inBlock = 0;
    m_block = 0;
    return reducePeaks(m_blocks, buckets);
}

QList<float> OrvoAudioPlayer::computePeaks(const QString &path, int buckets)
{
    if (buckets <= 0)
        return {};
    ++peakCache().decodes;
    // The file's own rate: a waveform needs no resampling.
    auto reader = speech::AudioFileReader::open(path);
    if (!reader)
        return {};
    PeakCollector collector;
    std::vector<float> chunk(kPeakChunk);
    for (;;) {
        const auto got = (*reader)->read(chunk.data(), chunk.size());
        if (!got)
            return {};
        if (*got == 0)
            break;
        collector.add(chunk.data(), *got);
    }
    return collector.finish(buckets);
}

QList<float> OrvoAudioPlayer::reducePeaks(const std::vector<float> &magnitudes, int buckets)
{
    if (buckets <= 0 || magnitudes.empty())
        return {};
    const size_t count = magnitudes.size();
    const size_t step = std::max<size_t>(1, count / size_t(buckets));
    QList<float> result;
    result.reserve(std::min<qsizetype>(buckets, qsizetype(count)));
    size_t index = 0;
    while (result.size() < buckets) {
        const size_t end = std::min(count, index + step);
        result.append(*std::max_element(magnitudes.begin() + qsizetype(index), magnitudes.begin() + qsizetype(end)));
        if (end >= count)
            break;
        index = end;
    }
    const float loudest = *std::max_element(result.cbegin(), result.cend());
    if (loudest > 0) {
        for (float &value : result)
            value /= loudest;
    }
    return result;
}

int OrvoAudioPlayer::peakDecodeCount()
{
    return peakCache().decodes.load();
}

void OrvoAudioPlayer::clearPeakCache()
{
    PeakCache &cache = peakCache();
    const QMutexLocker lock(&cache.mutex);
    cache.entries.clear();
}

} // namespace ph::meetinglibrary

#include "moc_OrvoAudioPlayer.cpp"
