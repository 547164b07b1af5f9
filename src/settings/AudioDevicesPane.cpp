/*
 * Keeps the lists, selections and shown names of an audio settings screen in step with a device
 * manager that the pane owns. Picks go to the manager, and its signals bring the pane's handlers
 * to copy the new state into the two list models and recompute the names. The models change single
 * rows where they can, so a view need not rebuild. Showing the pane restores the saved speaker
 * before it reads the devices; hiding or destroying it ends the microphone test and the watching
 * of devices.
 */
#include "settings/AudioDevicesPane.h"

#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAudioPane, "com.Tarnwick.Mirel.settings.AudioDevicesPane", QtInfoMsg)

namespace ph::settings {

// ---- AudioDeviceListModel ----

AudioDeviceListModel::AudioDeviceListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int AudioDeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, so a valid parent, which is itself a device,
    // has none.
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant AudioDeviceListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index that is out of range, belongs to another model or has a parent, so the at()
    // below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const capture::AudioDevice &device = m_devices.at(index.row());
    switch (role) {
    case UidRole: return device.uid;
    case Qt::DisplayRole:
    case NameRole: return device.name;
    // The empty check keeps a device with an empty UID from looking chosen when nothing is
    // selected.
    case SelectedRole: return !m_selectedUid.isEmpty() && device.uid == m_selectedUid;
    case LastRole: return index.row() == m_devices.size() - 1;
    default: return {};
    }
}

QHash<int, QByteArray> AudioDeviceListModel::roleNames() const
{
    // This replaces the default role names, so QML reaches the text as "name"; Qt::DisplayRole
    // still answers for callers that use role numbers.
    return {{UidRole, "uid"}, {NameRole, "name"}, {SelectedRole, "selected"}, {LastRole, "last"}};
}

// Gives the first row with this UID, or -1 when it is not listed; changed() accepts that -1 and
// does nothing.
int AudioDeviceListModel::rowOf(const QString &uid) const
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).uid == uid)
            return i;
    }
    return -1;
}

void AudioDeviceListModel::changed(int row)
{
    if (row >= 0 && row < m_devices.size())
        emit dataChanged(index(row), index(row));
}

// Turns the old list into the new one with the fewest disturbances: removals first, then a walk
// that inserts or updates. For example, [A, B, C] becoming [A, D, C] removes B, keeps A, inserts D
// at row 1 and finds C already in place at row 2.
void AudioDeviceListModel::setDevices(const QList<capture::AudioDevice> &devices)
{
    if (devices == m_devices)
        return;
    const auto uids = [](const QList<capture::AudioDevice> &list) {
        QStringList out;
        for (const capture::AudioDevice &d : list)
            out << d.uid;
        return out;
    };
    const QStringList newUids = uids(devices);
    // The devices common to both lists are collected twice, once in the old order and once in the
    // new, so comparing the two shows whether any of them moved.
    QStringList staying;
    for (const QString &uid : uids(m_devices)) {
        if (newUids.contains(uid))
            staying << uid;
    }
    QStringList stayingInNewOrder;
    for (const QString &uid : newUids) {
        if (staying.contains(uid))
            stayingInNewOrder << uid;
    }
    // Devices that stay but changed places, or one UID listed twice: the
    // whole list is new.
    QStringList distinct = newUids;
    // Going from [A, B] to [B, A] gives two different orders and resets. Repeated UIDs reset too,
    // since the row-by-row walk below matches devices by UID alone.
    if (staying != stayingInNewOrder || distinct.removeDuplicates() > 0) {
        beginResetModel();
        m_devices = devices;
        endResetModel();
        emit countChanged();
        return;
    }
    const qsizetype before = m_devices.size();
    const int oldLast = int(before) - 1;
    // Runs from the end so that a removal does not shift the rows still to be visited.
    for (int row = int(m_devices.size()) - 1; row >= 0; --row) {
        if (!newUids.contains(m_devices.at(row).uid)) {
            beginRemoveRows({}, row, row);
            m_devices.removeAt(row);
            endRemoveRows();
        }
    }
    // After the removals, what is left appears in the new list in the same order. A mismatch at a
    // row therefore means a device that was not there before, and inserting it pushes the
    // remaining ones down to be matched later.
    for (int row = 0; row < devices.size(); ++row) {
        if (row < m_devices.size() && m_devices.at(row).uid == devices.at(row).uid) {
            // Same UID but other details, such as a new name: the row is replaced in place, and
            // views hear of a data change only.
            if (m_devices.at(row) != devices.at(row)) {
                m_devices[row] = devices.at(row);
                changed(row);
            }
            continue;
        }
        beginInsertRows({}, row, row);
        m_devices.insert(row, devices.at(row));
        endInsertRows();
    }
    // The row that ends the list draws no separator.
    if (oldLast >= 0 && oldLast < m_devices.size() - 1)
        changed(oldLast);
    changed(int(m_devices.size()) - 1);
    // One device swapped for another leaves the count as it was, so no signal is sent.
    if (m_devices.size() != before)
        emit countChanged();
}

void AudioDeviceListModel::setSelectedUid(const QString &uid)
{
    if (uid == m_selectedUid)
        return;
    // Both rows need a repaint, the one losing the mark and the one gaining it. A UID that is not
    // listed is still remembered, so its row shows as selected if the device is inserted later.
    const int previous = rowOf(m_selectedUid);
    m_selectedUid = uid;
    changed(previous);
    changed(rowOf(uid));
}

// ---- the pane ----

namespace AudioDevicesText {
// A chosen UID that is absent from the list, as with an unplugged device, also falls through to
// the placeholder text.
QString shownName(const QList<capture::AudioDevice> &devices, const QString &selectedUid)
{
    if (!selectedUid.isEmpty()) {
        for (const capture::AudioDevice &device : devices) {
            if (device.uid == selectedUid)
                return device.name;
        }
    }
    return QStringLiteral("Select device");
}
} // namespace AudioDevicesText

namespace {
AudioDevicesPane::Services &installedDeviceServices()
{
    // Made on first use and shared by all panes; the pointers it holds are not owned here.
    static AudioDevicesPane::Services services;
    return services;
}
} // namespace

void AudioDevicesPane::installServices(Services services)
{
    // Read only while a pane is being constructed, so a later install leaves existing panes on
    // their earlier services. Installed objects must outlive the panes built on them, which keep
    // references.
    installedDeviceServices() = services;
}

AudioDevicesPane::AudioDevicesPane(QObject *parent)
    : AudioDevicesPane(
        installedDeviceServices().server ? *installedDeviceServices().server : platform::audio::AudioServer::shared(),
        installedDeviceServices().defaults ? *installedDeviceServices().defaults : platform::UserDefaults::standard(),
        parent)
{ }

// The speaker name is initialized from the microphone name, which relies on m_micName being
// declared first. Both start as the placeholder, so the first real name counts as a change and is
// signalled.
AudioDevicesPane::AudioDevicesPane(platform::audio::AudioServer &server, platform::UserDefaults &defaults,
                                   QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_manager(std::make_unique<capture::AudioDeviceManager>(server, defaults))
    , m_microphones(std::make_unique<AudioDeviceListModel>())
    , m_speakers(std::make_unique<AudioDeviceListModel>())
    , m_micName(AudioDevicesText::shownName({}, {}))
    , m_speakerName(m_micName)
{
    using capture::AudioDeviceManager;
    connect(m_manager.get(), &AudioDeviceManager::devicesChanged, this, &AudioDevicesPane::devicesChanged);
    connect(m_manager.get(), &AudioDeviceManager::selectedInputUIDChanged, this, &AudioDevicesPane::inputChanged);
    connect(m_manager.get(), &AudioDeviceManager::selectedOutputUIDChanged, this, &AudioDevicesPane::outputChanged);
    connect(m_manager.get(), &AudioDeviceManager::isTestingMicChanged, this, &AudioDevicesPane::isTestingMicChanged);
    connect(m_manager.get(), &AudioDeviceManager::testLevelChanged, this, &AudioDevicesPane::testLevelChanged);
}

AudioDevicesPane::~AudioDevicesPane()
{
    // Disconnecting comes first, so that stopping the test cannot run the pane's handlers during
    // destruction. The list models are destroyed before the manager, and a late signal would
    // otherwise reach deleted models.
    m_manager->disconnect(this);
    m_manager->stopMicTest();
    m_manager->stopObservingDevices();
}

void AudioDevicesPane::show()
{
    if (m_shown)
        return;
    m_shown = true;
    // The manager keeps no speaker: the user's last pick is handed back as
    // the choice, shown while that speaker is plugged in. The microphone is
    // the manager's own choice (the saved one, else a stand-in).
    const QString speaker = m_defaults.string(QString::fromLatin1(kSavedSpeakerKey));
    // A speaker already chosen in the manager wins over the saved one, so showing the pane again
    // does not override it.
    if (!speaker.isEmpty() && m_manager->selectedOutputUID().isEmpty())
        m_manager->setSelectedOutputUID(speaker);
    m_manager->refreshDevices();
    // Called directly so the lists and names are filled whether or not the refresh signalled a
    // change; if it did, the repeat finds equal values and emits nothing from the models.
    devicesChanged();
    emit shownChanged();
}

void AudioDevicesPane::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_manager->stopMicTest();
    m_manager->stopObservingDevices();
    emit shownChanged();
}

void AudioDevicesPane::pickInput(const QString &uid)
{
    if (uid.isEmpty())
        return;
    const QString key = QString::fromLatin1(kSavedMicKey);
    if (m_defaults.string(key) != uid)
        m_defaults.set(key, uid);
    m_manager->setSelectedInputUID(uid);
}

void AudioDevicesPane::pickOutput(const QString &uid)
{
    if (uid.isEmpty())
        return;
    const QString key = QString::fromLatin1(kSavedSpeakerKey);
    if (m_defaults.string(key) != uid)
        m_defaults.set(key, uid);
    m_manager->setSelectedOutputUID(uid);
}

void AudioDevicesPane::toggleMicTest()
{
    if (m_manager->isTestingMic())
        m_manager->stopMicTest();
    else
        m_manager->startMicTest();
}

void AudioDevicesPane::playTestTone()
{
    // A local copy keeps both iterators on the same list and valid until the tone is requested. If
    // the chosen speaker is not listed, the call ends without tonePlayed.
    const QList<capture::AudioDevice> outputs = m_manager->outputDevices();
    const auto device = std::find_if(outputs.cbegin(), outputs.cend(), [&](const capture::AudioDevice &d) {
        return d.uid == m_manager->selectedOutputUID();
    });
    if (device == outputs.cend())
        return;
    m_manager->playTestTone(*device, [this](const Expected<void, QString> &played) {
        if (!played)
            qCInfo(lcAudioPane, "the test tone did not play");
        emit tonePlayed(played.ok());
    });
}

void AudioDevicesPane::inputChanged()
{
    m_microphones->setSelectedUid(m_manager->selectedInputUID());
    updateNames();
    // Another microphone (picked, or standing in for one unplugged) ends the
    // test of the earlier one.
    if (m_manager->isTestingMic())
        m_manager->stopMicTest();
    emit selectedInputUIDChanged();
}

void AudioDevicesPane::outputChanged()
{
    m_speakers->setSelectedUid(m_manager->selectedOutputUID());
    updateNames();
    emit selectedOutputUIDChanged();
}

// Devices go in before selections, so the selection's row is looked up in the new list and not the
// old one.
void AudioDevicesPane::devicesChanged()
{
    m_microphones->setDevices(m_manager->inputDevices());
    m_speakers->setDevices(m_manager->outputDevices());
    m_microphones->setSelectedUid(m_manager->selectedInputUID());
    m_speakers->setSelectedUid(m_manager->selectedOutputUID());
    updateNames();
    // A list that lost the tested microphone ends the test.
    const QList<capture::AudioDevice> inputs = m_manager->inputDevices();
    const bool listed = std::any_of(inputs.cbegin(), inputs.cend(), [&](const capture::AudioDevice &d) {
        return d.uid == m_manager->selectedInputUID();
    });
    if (m_manager->isTestingMic() && !listed)
        m_manager->stopMicTest();
}

// Recomputes both names from the manager's current state, so any handler can call it after any
// change; each signal goes out only if its text differs.
void AudioDevicesPane::updateNames()
{
    const QString mic = AudioDevicesText::shownName(m_manager->inputDevices(), m_manager->selectedInputUID());
    const QString speaker = AudioDevicesText::shownName(m_manager->outputDevices(), m_manager->selectedOutputUID());
    if (mic != m_micName) {
        m_micName = mic;
        emit micNameChanged();
    }
    if (speaker != m_speakerName) {
        m_speakerName = speaker;
        emit speakerNameChanged();
    }
}

} // namespace ph::settings

#include "moc_AudioDevicesPane.cpp"
