#pragma once

#include "core/Expected.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ph::platform::audio {

// How a device is attached to the computer, read from the server's "device.bus"
// property. A device without one (a virtual microphone, a filter such as an
// echo-cancelling source) is Unknown.
enum class Transport { BuiltIn, Usb, Bluetooth, Thunderbolt, Unknown, Other };

// One source (recording device) or sink (playback device) of the sound server.
struct Device
{
    quint32 index = 0;
    QString name; // the server's stable name, used as the device's UID
    QString description; // the name to show
    Transport transport = Transport::Unknown;
    bool isMonitor = false; // a sink's monitor: carries what the sink plays
    bool isRunning = false; // some stream records from it (or plays to it)
    int channels = 0;
    QString monitorSource; // sinks: the name of the source that carries what it plays

    bool operator==(const Device &) const = default;
};

// One stream of some process: a recording (source-output) or a playback
// (sink-input).
struct Client
{
    quint32 index = 0;
    quint32 device = 0; // source index of a recording, sink index of a playback
    qint64 pid = 0; // 0 when the stream names no process (a module's own stream)
    QString binary; // executable name
    QString appName; // the name the application gives itself
    QString appId; // desktop-file or Flatpak id, when the stream carries one
    bool corked = false;

    bool operator==(const Client &) const = default;
};

// What the server knows at one moment.
struct ServerState
{
    bool connected = false;
    QString defaultSource;
    QString defaultSink;
    QList<Device> sources;
    QList<Device> sinks;
    QList<Client> recordings;
    QList<Client> playbacks;

    const Device *source(const QString &name) const;
    const Device *sourceByIndex(quint32 index) const;
    const Device *sink(const QString &name) const;
};

// An open recording; closing it (destroying the object) stops every callback
// before the destructor returns.
class RecordStream
{
public:
    virtual ~RecordStream() = default;
};

// The sound server: its devices, the streams of every process, and recording
// and playback for this process. Every stream is 48 kHz mono Float32.
//
// The state is mirrored in the process and kept current from the server's
// event subscription, so state() never waits for the server and may be called
// on the GUI thread. The change signals are emitted after the mirror changed.
class AudioServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSampleRate = 48'000;

    // Called on the server's own thread with each block of samples; it must
    // only copy them and hand them on.
    using SamplesHandler = std::function<void(const float *samples, size_t count)>;
    // Called on the server's own thread when an open stream ends without
    // being closed (its device went away, the server quit).
    using FailureHandler = std::function<void(const QString &reason)>;

    using QObject::QObject;
    ~AudioServer() override = default;

    // The process-wide connection to the user's sound server.
    static AudioServer &shared();

    virtual ServerState state() const = 0;

    // An open recording, or the server's reason for refusing it.
    using Recording = Expected<std::unique_ptr<RecordStream>, QString>;

    // Opens a recording on `source` (a device name) that delivers about
    // `fragmentFrames` frames per callback. Blocks until the server accepted
    // or refused it (a few milliseconds); never call it on the server's
    // thread.
    virtual Recording openRecording(const QString &source, int fragmentFrames, SamplesHandler onSamples,
                                    FailureHandler onFailure)
        = 0;

    // Played, or why not.
    using Played = Expected<void, QString>;
    // Plays `samples` once on `sink`; `done` runs on the receiver's thread
    // of `context` when playback has finished or failed.
    virtual void play(const QString &sink, std::vector<float> samples, QObject *context,
                      std::function<void(const Played &)> done)
        = 0;

    // This process's id as the server sees it; streams of it are our own.
    virtual qint64 ownPid() const;

signals:
    void devicesChanged(); // a source or sink appeared, went or changed (running state included)
    void defaultsChanged(); // the default source or sink changed
    void clientsChanged(); // a recording or playback stream appeared, went or changed
    void connectionChanged(bool connected);
};

// The transport of a "device.bus" value.
Transport transportFromBus(const QString &bus);

} // namespace ph::platform::audio
