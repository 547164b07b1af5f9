#pragma once

// The "Audio devices" settings pane's model: the microphones and speakers of
// this computer as lists, the chosen ones, the microphone test with its level
// and the test tone, over one AudioDeviceManager for as long as the pane is on
// screen.
//
// What is stored, and when: only the user's pick in a list. A microphone pick
// goes to "ph.selectedInputUID" (the manager's key, which every capture reads)
// and to "selectedMicDeviceUID"; a speaker pick to "selectedSpeakerDeviceUID".
// Showing the pane writes nothing: it shows what the manager chose (the saved
// microphone while it is plugged in, else a stand-in that is never saved), and
// gives the manager the saved speaker back, since the manager keeps none. The
// speaker choice only routes the test tone; meeting applications pick their
// own speaker.

#include "capture/AudioDeviceManager.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ph::platform {
class UserDefaults;
}
namespace ph::platform::audio {
class AudioServer;
}

namespace ph::settings {

// One device list of the pane (microphones or speakers), in the sound
// server's order, with the row of the chosen device marked.
class AudioDeviceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the audio devices pane")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { UidRole = Qt::UserRole + 1, NameRole, SelectedRole, LastRole };

    explicit AudioDeviceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_devices.size()); }
    const QList<capture::AudioDevice> &devices() const { return m_devices; }
    // A device that stays keeps its row: rows are removed, inserted and
    // changed one by one while the devices that stay keep their order.
    void setDevices(const QList<capture::AudioDevice> &devices);
    void setSelectedUid(const QString &uid);

signals:
    void countChanged();

private:
    int rowOf(const QString &uid) const;
    void changed(int row);

    QList<capture::AudioDevice> m_devices;
    QString m_selectedUid;
};

namespace AudioDevicesText {
// The name a device list's trigger shows: the chosen device's, else
// "Select device" (also with nothing chosen).
QString shownName(const QList<capture::AudioDevice> &devices, const QString &selectedUid);
} // namespace AudioDevicesText

class AudioDevicesPane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::settings::AudioDeviceListModel *microphones READ microphones CONSTANT)
    Q_PROPERTY(ph::settings::AudioDeviceListModel *speakers READ speakers CONSTANT)
    Q_PROPERTY(QString selectedInputUID READ selectedInputUID NOTIFY selectedInputUIDChanged)
    Q_PROPERTY(QString selectedOutputUID READ selectedOutputUID NOTIFY selectedOutputUIDChanged)
    Q_PROPERTY(QString micName READ micName NOTIFY micNameChanged)
    Q_PROPERTY(QString speakerName READ speakerName NOTIFY speakerNameChanged)
    Q_PROPERTY(bool isTestingMic READ isTestingMic NOTIFY isTestingMicChanged)
    Q_PROPERTY(double testLevel READ testLevel NOTIFY testLevelChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
public:
    // The pane's own keys: the last microphone and speaker the user picked.
    static constexpr char kSavedMicKey[] = "selectedMicDeviceUID";
    static constexpr char kSavedSpeakerKey[] = "selectedSpeakerDeviceUID";

    // What a pane made by QML works with; unset: the session's sound server
    // and the standard settings. Tests install their own.
    struct Services
    {
        platform::audio::AudioServer *server = nullptr;
        platform::UserDefaults *defaults = nullptr;
    };
    static void installServices(Services services);

    explicit AudioDevicesPane(QObject *parent = nullptr);
    AudioDevicesPane(platform::audio::AudioServer &server, platform::UserDefaults &defaults, QObject *parent = nullptr);
    ~AudioDevicesPane() override;

    AudioDeviceListModel *microphones() const { return m_microphones.get(); }
    AudioDeviceListModel *speakers() const { return m_speakers.get(); }
    QString selectedInputUID() const { return m_manager->selectedInputUID(); }
    QString selectedOutputUID() const { return m_manager->selectedOutputUID(); }
    QString micName() const { return m_micName; }
    QString speakerName() const { return m_speakerName; }
    bool isTestingMic() const { return m_manager->isTestingMic(); }
    double testLevel() const { return m_manager->testLevel(); }
    bool isShown() const { return m_shown; }
    capture::AudioDeviceManager &manager() { return *m_manager; }

    // The pane came on screen: the saved speaker back into the manager, the
    // lists read and kept current while shown.
    Q_INVOKABLE void show();
    // The pane went: the test ends, the lists stop following the server.
    Q_INVOKABLE void hide();
    // The user's pick in a list (stored, see above).
    Q_INVOKABLE void pickInput(const QString &uid);
    Q_INVOKABLE void pickOutput(const QString &uid);
    // Starts the microphone test, or ends the running one.
    Q_INVOKABLE void toggleMicTest();
    // A tone on the chosen speaker; nothing without one. Each call plays its own.
    Q_INVOKABLE void playTestTone();

signals:
    void selectedInputUIDChanged();
    void selectedOutputUIDChanged();
    void micNameChanged();
    void speakerNameChanged();
    void isTestingMicChanged();
    void testLevelChanged();
    void shownChanged();
    // A test tone finished playing, or failed.
    void tonePlayed(bool ok);

private:
    void inputChanged();
    void outputChanged();
    void devicesChanged();
    void updateNames();

    platform::UserDefaults &m_defaults;
    std::unique_ptr<capture::AudioDeviceManager> m_manager;
    std::unique_ptr<AudioDeviceListModel> m_microphones;
    std::unique_ptr<AudioDeviceListModel> m_speakers;
    QString m_micName;
    QString m_speakerName;
    bool m_shown = false;
};

} // namespace ph::settings
