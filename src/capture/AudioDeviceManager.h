#pragma once

#include "core/Expected.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph
namespace ph::platform {
class UserDefaults;
}
namespace ph::platform::audio {
class AudioServer;
class RecordStream;
} // namespace ph::platform::audio

namespace ph::capture {

struct AudioDevice
{
    quint32 id = 0; // the server's index
    QString uid; // the server's stable device name
    QString name; // the name to show

    bool operator==(const AudioDevice &) const = default;
};

// The computer's microphones and speakers for the settings' audio card:
// keeps the chosen microphone (saved under "ph.selectedInputUID") and speaker
// valid as devices come and go, tests a microphone with a level meter for up
// to 10 s (ending early when the device goes away), and plays a test tone. Monitors of sinks are never offered as
// microphones. Main thread only.
//
// The selection shown is the user's choice while its device is there, and a
// stand-in (the default device, else the first) while it is not: only the
// user's own pick through the setters changes the choice (and, for the
// microphone, the saved one), so an unplugged headset is selected again when
// it comes back.
class AudioDeviceManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedInputUID READ selectedInputUID WRITE setSelectedInputUID NOTIFY selectedInputUIDChanged)
    Q_PROPERTY(
        QString selectedOutputUID READ selectedOutputUID WRITE setSelectedOutputUID NOTIFY selectedOutputUIDChanged)
    Q_PROPERTY(bool isTestingMic READ isTestingMic NOTIFY isTestingMicChanged)
    Q_PROPERTY(double testLevel READ testLevel NOTIFY testLevelChanged)
    Q_PROPERTY(QString micTestError READ micTestError NOTIFY micTestErrorChanged)
public:
    AudioDeviceManager(platform::audio::AudioServer &server, platform::UserDefaults &defaults, Clock *clock = nullptr,
                       QObject *parent = nullptr);
    ~AudioDeviceManager() override;

    QList<AudioDevice> inputDevices() const { return m_inputDevices; }
    QList<AudioDevice> outputDevices() const { return m_outputDevices; }
    QString selectedInputUID() const { return m_selectedInputUID; }
    void setSelectedInputUID(const QString &uid);
    QString selectedOutputUID() const { return m_selectedOutputUID; }
    void setSelectedOutputUID(const QString &uid);
    bool isTestingMic() const { return m_isTestingMic; }
    double testLevel() const { return m_testLevel; }
    QString micTestError() const { return m_micTestError.value_or(QString()); }
    bool isObservingDevices() const { return m_isObservingDevices; }

    void refreshDevices();
    void stopObservingDevices();
    void startMicTest();
    void stopMicTest();
    // Plays 0.4 s of a 440 Hz tone at a tenth of full scale on `device`;
    // `done` runs when it has played, or with why not.
    void playTestTone(const AudioDevice &device, std::function<void(const Expected<void, QString> &)> done = {});

signals:
    void devicesChanged();
    void selectedInputUIDChanged();
    void selectedOutputUIDChanged();
    void isTestingMicChanged();
    void testLevelChanged();
    void micTestErrorChanged();

private:
    void setTestLevel(double level);
    void setMicTestError(std::optional<QString> error);
    void showInput(const QString &uid);
    void showOutput(const QString &uid);

    platform::audio::AudioServer &m_server;
    platform::UserDefaults &m_defaults;
    Clock &m_clock;
    QList<AudioDevice> m_inputDevices;
    QList<AudioDevice> m_outputDevices;
    QString m_selectedInputUID;
    QString m_selectedOutputUID;
    QString m_chosenOutputUID; // the user's pick of a speaker, kept while it is unplugged
    bool m_isTestingMic = false;
    double m_testLevel = 0;
    std::optional<QString> m_micTestError;
    bool m_isObservingDevices = false;
    quint64 m_testGeneration = 0;
    std::unique_ptr<platform::audio::RecordStream> m_testStream;
    std::unique_ptr<Timer> m_testTimeout;
    QThreadPool m_pool; // destroyed first: waits for a test stream being opened
};

} // namespace ph::capture
