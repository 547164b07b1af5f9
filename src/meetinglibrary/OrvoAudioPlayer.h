#pragma once

// The player of one stored meeting's kept recording: play, pause, seek, skip
// back 15 s and three speeds (1×, 1.5×, 2×) that keep the voice's pitch, with
// the position refreshed every 0.1 s for the player bar while it plays (at
// rest nothing moves, and nothing is read). It plays through a GStreamer
// playbin whose audio filter is scaletempo, out to the sound server.
// Main thread only, except the waveform peaks, which are decoded on a pool
// thread and kept in one cache for the whole process.

#include "core/Clock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ph::meetinglibrary {

class OrvoAudioPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A meeting's detail owns its player.")
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(bool isOpening READ isOpening NOTIFY loadedChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY loadedChanged)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
public:
    static constexpr std::chrono::milliseconds kTick {100};
    static constexpr std::chrono::seconds kOpenPatience {20};
    static constexpr double kSkipBackSeconds = 15;

    explicit OrvoAudioPlayer(QObject *parent = nullptr);
    explicit OrvoAudioPlayer(Clock &clock, QObject *parent = nullptr);
    ~OrvoAudioPlayer() override;

    bool isPlaying() const { return m_playing; }
    bool isLoaded() const { return m_loaded; }
    // The last load's file is being opened: neither loaded nor failed yet.
    bool isOpening() const { return m_opening; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double rate() const { return m_rate; }
    QString loadedPath() const { return m_path; }
    // The playhead is refreshed: only while playing.
    bool isTicking() const;

    // Opens the file unless it is the one loaded or being opened; the state
    // starts over. The open goes on for as long as it takes (isOpening), and
    // ends loaded, or unloaded when the media framework reports a failure
    // (logged, nothing else said). One it says nothing of for kOpenPatience
    // (it can stall on a damaged file without a word) is made afresh once,
    // and counts as failed when that one is as silent. A file whose length grows as it is read
    // (one left fragmented by a recording that was cut off) has its duration
    // learnt again as it plays.
    void load(const QString &path);
    // Opens the last load's file again when it did not open.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void togglePlayback();
    // Moves to the time, clamped to the recording, and plays.
    Q_INVOKABLE void playFrom(double seconds);
    // Moves to the time, clamped to the recording; playing or not stays.
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void skipBack();
    // 1 → 1.5 → 2 → 1, applied at once (a paused player keeps it for play).
    Q_INVOKABLE void cycleRate();
    // Stops playback and the ticker; what is loaded and the playhead stay.
    Q_INVOKABLE void stop();

    // Waveform peaks: at most `buckets` values in [0, 1], the loudest 1.0
    // (all 0 for silence); empty for a file without sound that can be read,
    // and for 0 buckets. Cached per file for the process; `done` runs on
    // `context`'s thread, unless `context` is gone by then.
    static void peaks(const QString &path, int buckets, QObject *context,
                      std::function<void(const QList<float> &)> done);
    static std::optional<QList<float>> cachedPeaks(const QString &path);
    // The decoding and reduction, on the calling thread (no cache): the file
    // is read a chunk at a time, so its length costs time, not memory.
    static QList<float> computePeaks(const QString &path, int buckets);

    // The loudest of every kPeakStride samples, kept in at most `capacity`
    // blocks: when they are full, neighbours merge into blocks twice as wide.
    // Up to capacity × kPeakStride samples (a minute at 16 kHz) stay whole
    // and give exactly reducePeaks' result; past that a bucket's edges fall
    // on block edges, at most one block off in a bucket of at least
    // capacity / 2 / buckets blocks (over 200 for the detail's 160).
    class PeakCollector
    {
    public:
        static constexpr int kPeakStride = 16;
        explicit PeakCollector(size_t capacity = size_t(1) << 16);
        void add(const float *samples, size_t count);
        // The samples so far reduced to at most `buckets` peaks (reducePeaks).
        QList<float> finish(int buckets);
        size_t blockWidth() const { return m_blockWidth; }

    private:
        void addMagnitude(float magnitude);

        size_t m_capacity;
        std::vector<float> m_blocks;
        size_t m_blockWidth = 1; // magnitudes per block
        float m_block = 0;
        size_t m_inBlock = 0;
        float m_loudest = 0;
        size_t m_inStride = 0;
    };
    // Magnitudes to at most `buckets` maxima, normalised to a loudest 1.0.
    static QList<float> reducePeaks(const std::vector<float> &magnitudes, int buckets);
    // How many files were decoded for peaks so far (tests).
    static int peakDecodeCount();
    static void clearPeakCache();

signals:
    void playingChanged();
    void loadedChanged();
    void positionChanged();
    void rateChanged();

private:
    struct Pipeline;

    void open(const QString &path);
    // A message of the pipeline's (a GstMessageType), posted during the
    // preroll numbered `preroll`, on the main thread.
    void busMessage(int type, quint64 preroll, const QString &failure);
    // The open, or a play's start from rest, is done: prerolled, or not
    // (the media framework's `failure`).
    void opened(bool prerolled, const QString &failure);
    void openStalled(quint64 serial);
    void started(bool prerolled, const QString &failure);
    void tick();
    void startTicker();
    void setPlaying(bool playing);
    void setPosition(double position);
    void applyRate();
    double clamped(double seconds) const;
    double currentTime() const;
    void moveTo(double seconds);
    // From the playhead at the rate: prerolls first when at rest.
    void play();

    Clock &m_clock;
    std::unique_ptr<Pipeline> m_pipeline;
    std::unique_ptr<Timer> m_ticker;
    QString m_path;
    bool m_playing = false;
    bool m_loaded = false;
    bool m_opening = false;
    quint64 m_openSerial = 0; // the open under way
    bool m_openMadeAfresh = false;
    bool m_starting = false; // a play waits for its preroll
    bool m_atEnd = false;
    double m_position = 0;
    double m_duration = 0;
    double m_rate = 1.0;
};

} // namespace ph::meetinglibrary
