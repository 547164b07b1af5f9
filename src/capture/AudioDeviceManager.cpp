#include "capture/AudioDeviceManager.h"

#include "capture/CaptureProcessor.h"
#include "capture/InputDeviceSelection.h"
#include "core/Clock.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cmath>
#include <numbers>

Q_LOGGING_CATEGORY(lcDevices, "com.Tarnwick.Mirel.capture.AudioDeviceManager", QtInfoMsg)

namespace ph::capture {

using platform::audio::Device;
using platform::audio::ServerState;

namespace {
constexpr auto kTestDuration = std::chrono::seconds(10);
constexpr int kTestFragmentFrames = 2'400; // 50 ms

AudioDevice toAudioDevice(const Device &device)
{
    return AudioDevice {device.index, device.name.isEmpty() ? QString::number(device.index) : device.name,
                        device.description.isEmpty() ? QStringLiteral("Unknown Device") : device.description};
}

bool listed(const QList<AudioDevice> &devices, const QString &uid)
{
    return std::any_of(devices.begin(), devices.end(), [&](const AudioDevice &d) { return d.uid == uid; });
}

// The device to show: the user's choice while it is listed, else the one
// shown now while it is listed, else the default, else the first device,
// else nothing.
QString repairedSelection(const QList<AudioDevice> &devices, const QString &chosen, const QString &selected,
                          const QString &systemDefault)
{
    if (!chosen.isEmpty() && listed(devices, chosen))
        return chosen;
    if (!selected.isEmpty() && listed(devices, selected))
        return selected;
    if (!systemDefault.isEmpty() && listed(devices, systemDefault))
        return systemDefault;
    return devices.isEmpty() ? QString() : devices.first().uid;
}
} // namespace

AudioDeviceManager::AudioDeviceManager(platform::audio::AudioServer &server, platform::UserDefaults &defaults,
                                       Clock *clock, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_defaults(defaults)
    , m_clock(clock ? *clock : Clock::shared())
{ }

AudioDeviceManager::~AudioDeviceManager()
{
    stopMicTest();
    stopObservingDevices();
    m_pool.waitForDone();
    // Streams opened meanwhile wait in posted results: close them now.
    QCoreApplication::removePostedEvents(this);
}

void AudioDeviceManager::setSelectedInputUID(const QString &uid)
{
    // The user's pick: saved, also when it is what a stand-in showed.
    const QString key = QString::fromLatin1(InputDeviceSelection::kSelectedInputKey);
    if (m_defaults.string(key) != uid)
        m_defaults.set(key, uid);
    showInput(uid);
}

void AudioDeviceManager::setSelectedOutputUID(const QString &uid)
{
    m_chosenOutputUID = uid;
    showOutput(uid);
}

void AudioDeviceManager::showInput(const QString &uid)
{
    if (uid == m_selectedInputUID)
        return;
    m_selectedInputUID = uid;
    emit selectedInputUIDChanged();
}

void AudioDeviceManager::showOutput(const QString &uid)
{
    if (uid == m_selectedOutputUID)
        return;
    m_selectedOutputUID = uid;
    emit selectedOutputUIDChanged();
}

void AudioDeviceManager::refreshDevices()
{
    if (!m_isObservingDevices) {
        m_isObservingDevices = true;
        connect(&m_server, &platform::audio::AudioServer::devicesChanged, this, &AudioDeviceManager::refreshDevices);
        connect(&m_server, &platform::audio::AudioServer::defaultsChanged, this, &AudioDeviceManager::refreshDevices);
        connect(&m_server, &platform::audio::AudioServer::connectionChanged, this, &AudioDeviceManager::refreshDevices);
    }
    const ServerState state = m_server.state();
    // Without the server the lists and choices stay as they were.
    if (!state.connected || (state.sources.isEmpty() && state.sinks.isEmpty()))
        return;
    QList<AudioDevice> inputs;
    for (const Device &device : state.sources) {
        if (!device.isMonitor && device.channels > 0 && device.transport != platform::audio::Transport::Other)
            inputs.append(toAudioDevice(device));
    }
    QList<AudioDevice> outputs;
    for (const Device &device : state.sinks) {
        if (device.channels > 0 && device.transport != platform::audio::Transport::Other)
            outputs.append(toAudioDevice(device));
    }
    const bool changed = inputs != m_inputDevices || outputs != m_outputDevices;
    m_inputDevices = inputs;
    m_outputDevices = outputs;

    // A stand-in is shown, never saved: the saved choice stays the user's
    // and wins again as soon as its device is back.
    const QString saved = m_defaults.string(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey));
    showInput(repairedSelection(m_inputDevices, saved, m_selectedInputUID, state.defaultSource));
    showOutput(repairedSelection(m_outputDevices, m_chosenOutputUID, m_selectedOutputUID, state.defaultSink));
    qCDebug(lcDevices, "Found %lld input, %lld output devices", qlonglong(m_inputDevices.size()),
            qlonglong(m_outputDevices.size()));
    if (changed)
        emit devicesChanged();
}

void AudioDeviceManager::stopObservingDevices()
{
    if (!m_isObservingDevices)
        return;
    m_isObservingDevices = false;
    disconnect(&m_server, nullptr, this, nullptr);
}

void AudioDeviceManager::startMicTest()
{
    stopMicTest();
    const auto device = std::find_if(m_inputDevices.cbegin(), m_inputDevices.cend(),
                                     [&](const AudioDevice &d) { return d.uid == m_selectedInputUID; });
    if (device == m_inputDevices.cend())
        return;
    const quint64 generation = ++m_testGeneration;
    const QString uid = device->uid;
    const QString name = device->name;
    m_pool.start([this, generation, uid, name] {
        auto recording = m_server.openRecording(
            uid, kTestFragmentFrames,
            [this, generation](const float *samples, size_t count) {
                const double level = std::min(double(CaptureProcessor::rms(samples, count)) * 5.0, 1.0);
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, level] {
                        if (generation == m_testGeneration && m_isTestingMic)
                            setTestLevel(level);
                    },
                    Qt::QueuedConnection);
            },
            // The device went away (unplugged, the server quit): the test ends with it.
            [this, generation](const QString &) {
                QMetaObject::invokeMethod(
                    this,
                    [this, generation] {
                        if (generation == m_testGeneration)
                            stopMicTest();
                    },
                    Qt::QueuedConnection);
            });
        const QString error = recording ? QString() : recording.error();
        auto holder = std::make_shared<std::unique_ptr<platform::audio::RecordStream>>(
            recording ? std::move(recording.value()) : nullptr);
        QMetaObject::invokeMethod(
            this,
            [this, generation, holder, name, error] {
                if (generation != m_testGeneration)
                    return;
                if (!*holder) {
                    qCWarning(lcDevices, "Mic test aborted for '%s' — %s", qUtf8Printable(name), qUtf8Printable(error));
                    setMicTestError(QStringLiteral("Couldn't test this microphone. Try selecting it again."));
                    return;
                }
                setMicTestError(std::nullopt);
                m_testStream = std::move(*holder);
                m_isTestingMic = true;
                emit isTestingMicChanged();
                m_testTimeout = m_clock.createTimer();
                m_testTimeout->setSingleShot(true);
                connect(m_testTimeout.get(), &Timer::timeout, this, [this] {
                    QMetaObject::invokeMethod(this, &AudioDeviceManager::stopMicTest, Qt::QueuedConnection);
                });
                m_testTimeout->start(kTestDuration);
            },
            Qt::QueuedConnection);
    });
}

void AudioDeviceManager::stopMicTest()
{
    ++m_testGeneration;
    m_testTimeout.reset();
    m_testStream.reset();
    if (m_isTestingMic) {
        m_isTestingMic = false;
        emit isTestingMicChanged();
    }
    setTestLevel(0);
}

void AudioDeviceManager::playTestTone(const AudioDevice &device,
                                      std::function<void(const Expected<void, QString> &)> done)
{
    constexpr int rate = platform::audio::AudioServer::kSampleRate;
    constexpr std::chrono::milliseconds toneLength(400);
    std::vector<float> tone(size_t(rate * toneLength.count() / 1000));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / rate) * 0.1);
    m_server.play(device.uid, std::move(tone), this,
                  [done = std::move(done)](const platform::audio::AudioServer::Played &played) {
                      if (done)
                          done(played);
                  });
}

void AudioDeviceManager::setTestLevel(double level)
{
    if (qFuzzyCompare(level + 1, m_testLevel + 1))
        return;
    m_testLevel = level;
    emit testLevelChanged();
}

void AudioDeviceManager::setMicTestError(std::optional<QString> error)
{
    if (error == m_micTestError)
        return;
    m_micTestError = std::move(error);
    emit micTestErrorChanged();
}

} // namespace ph::capture

#include "moc_AudioDeviceManager.cpp"
