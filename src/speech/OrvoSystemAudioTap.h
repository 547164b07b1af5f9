#pragma once

#include "core/Expected.h"
#include "platform/audio/AudioServer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace ph::speech {

// Why the far end could not be recorded.
struct TapError
{
    enum class Kind { NoOutputDevice, StreamOpen };
    Kind kind = Kind::NoOutputDevice;
    QString detail; // the server's reason for StreamOpen

    // "noOutputDevice", "streamOpen(<reason>)": the form the log lines use.
    QString text() const;
};

// The far end of a call: a recording of the default output device's monitor,
// so everything the computer plays reaches the owner as mono float samples.
// The recording is reopened on the new device when the default output
// changes, and rebuilt when it does not deliver (a watchdog one second after
// each build, at most three rebuilds in a row, then left alone until the next
// change of output). begin, stop, the watchdog and the rebuilds run on the
// tap's own thread, one at a time, so a stop never races a rebuild. From begin
// to stop the tap holds an idle inhibitor of the login manager (best effort),
// so the machine does not go idle in the middle of a call.
//
// A monitor carries this process's own output too: excluding it is not
// possible and is logged as unsupported.
class OrvoSystemAudioTap : public QObject
{
    Q_OBJECT
public:
    // Called on the sound server's thread with each block (48 kHz mono); it
    // must only copy the samples and hand them on.
    using SamplesHandler = std::function<void(const float *samples, size_t count, double sampleRate)>;

    explicit OrvoSystemAudioTap(bool excludeSelfAudio,
                                platform::audio::AudioServer &server = platform::audio::AudioServer::shared());
    ~OrvoSystemAudioTap() override;

    // Set before begin.
    void setOnSamples(SamplesHandler handler) { m_onSamples = std::move(handler); }
    // The watchdog's delay (1 s).
    void setWatchdogInterval(int milliseconds) { m_watchdogMs = milliseconds; }

    Expected<void, TapError> begin();
    // Tears everything down; safe in any state and more than once.
    void stop();

    double currentSampleRate() const { return m_sampleRate; }
    qint64 ioFireCount() const { return m_fireCount.load(); }
    int buildAttempts() const { return m_buildAttempts.load(); }
    bool holdsIdleInhibitor() const;
    // The device whose monitor is recorded ("" when none).
    QString currentOutputDevice() const;

signals:
    // A rebuild after an output change or a watchdog check finished (tests).
    void rebuilt(bool ok);

private:
    class Worker;
    Expected<void, TapError> start(); // on the tap's thread
    void destroy();
    void scheduleWatchdog();
    void watchdogCheck(qint64 snapshot);
    void rebuildForOutputChange();
    void acquireInhibitor();
    void releaseInhibitor();
    template<typename F> auto onThread(F &&work);

    platform::audio::AudioServer &m_server;
    const bool m_excludeSelfAudio;
    SamplesHandler m_onSamples;
    QThread *m_thread;
    Worker *m_worker;
    std::unique_ptr<platform::audio::RecordStream> m_stream;
    QString m_outputDevice;
    double m_sampleRate = platform::audio::AudioServer::kSampleRate;
    std::atomic<qint64> m_fireCount {0};
    std::atomic<int> m_buildAttempts {0};
    std::atomic<bool> m_begun {false};
    int m_inhibitorFd = -1;
    int m_watchdogMs = 1000;
    quint64 m_generation = 0; // invalidates watchdog checks of older builds
};

} // namespace ph::speech
