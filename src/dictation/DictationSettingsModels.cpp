#include "dictation/DictationSettingsModels.h"

#include "core/SoftwareUpdater.h"
#include "design/TextRowsModel.h"
#include "dictation/AudioDevices.h"
#include "dictation/CleanupClient.h"
#include "dictation/KeptTakes.h"
#include "dictation/PreferencesStore.h"
#include "dictation/TranscriptionService.h"
#include "dictation/VocabularyModel.h"
#include "platform/audio/AudioServer.h"
#include "platform/Autostart.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QClipboard>

#include <algorithm>
#include <QGuiApplication>

namespace ph::dictation {

namespace {

DictationSettingsServices &services()
{
    static DictationSettingsServices installed;
    return installed;
}

// Without an installed key store (a page shown outside the application) the
// pane works on one of its own over the user's Secret Service.
APIKeyStore &keyStore()
{
    if (APIKeyStore *keys = services().keys)
        return *keys;
    static APIKeyStore *fallback
        = new APIKeyStore(platform::Keychain::secretService(), platform::UserDefaults::standard());
    return *fallback;
}

platform::audio::AudioServer &audioServer()
{
    return services().audio ? *services().audio : platform::audio::AudioServer::shared();
}

} // namespace

void DictationSettingsServices::install(DictationSettingsServices installed)
{
    services() = std::move(installed);
}

const DictationSettingsServices &DictationSettingsServices::installed()
{
    return services();
}

PreferencesStore &DictationSettingsServices::preferencesOrShared()
{
    return services().preferences ? *services().preferences : PreferencesStore::shared();
}

// --- The page and its panes ------------------------------------------------

const QList<DictationPaneListModel::Pane> &DictationPaneListModel::panes()
{
    static const QList<Pane> list {
        {QStringLiteral("transcription"), QStringLiteral("Transcription"), QStringLiteral("waveform.circle.fill")},
        {QStringLiteral("hotkey"), QStringLiteral("Hotkey"), QStringLiteral("keyboard.fill")},
        {QStringLiteral("vocabulary"), QStringLiteral("Vocabulary"), QStringLiteral("text.book.closed.fill")},
        {QStringLiteral("audio"), QStringLiteral("Audio"), QStringLiteral("mic.fill")},
        {QStringLiteral("cleanup"), QStringLiteral("Cleanup"), QStringLiteral("wand.and.stars")},
    };
    return list;
}

int DictationPaneListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(panes().size());
}

QVariant DictationPaneListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Pane &pane = panes().at(index.row());
    switch (role) {
    case KeyRole: return pane.key;
    case Qt::DisplayRole:
    case LabelRole: return pane.label;
    case IconRole: return pane.icon;
    default: return {};
    }
}

QHash<int, QByteArray> DictationPaneListModel::roleNames() const
{
    return {{KeyRole, "key"}, {LabelRole, "label"}, {IconRole, "icon"}};
}

DictationSettingsPage::DictationSettingsPage(QObject *parent)
    : QObject(parent)
    , m_prefs(&DictationSettingsServices::preferencesOrShared())
    , m_panes(new DictationPaneListModel(this))
{ }

// --- Transcription ---------------------------------------------------------

ProviderListModel::ProviderListModel(PreferencesStore &prefs, QObject *parent)
    : QAbstractListModel(parent)
    , m_prefs(&prefs)
    , m_chosen(int(allProviders().indexOf(prefs.apiProvider())))
{
    connect(&prefs, &PreferencesStore::apiProviderChanged, this, &ProviderListModel::chosenChanged);
}

QString ProviderListModel::rowName(APIProvider provider)
{
    switch (provider) {
    case APIProvider::Hosted: return QStringLiteral("Hosted (Parleyhound)");
    case APIProvider::Groq:
    case APIProvider::OpenAI: return displayName(provider);
    case APIProvider::Local: break;
    }
    return QStringLiteral("On this computer (no cloud)");
}

QString ProviderListModel::summary(APIProvider provider)
{
    switch (provider) {
    case APIProvider::Hosted:
        return QStringLiteral("Uses your Parleyhound account - nothing to configure. Most accurate.");
    case APIProvider::Groq: return QStringLiteral("Your own Groq key, billed to you directly.");
    case APIProvider::OpenAI: return QStringLiteral("Your own OpenAI key, billed to you directly.");
    case APIProvider::Local: break;
    }
    return QStringLiteral("Runs on this computer. No key, no account, and your audio never leaves the machine. "
                          "Slightly less accurate than the cloud on hard audio.");
}

int ProviderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(allProviders().size());
}

QVariant ProviderListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const APIProvider provider = allProviders().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return rowName(provider);
    case SummaryRole: return summary(provider);
    case ChosenRole: return index.row() == m_chosen;
    default: return {};
    }
}

QHash<int, QByteArray> ProviderListModel::roleNames() const
{
    return {{NameRole, "name"}, {SummaryRole, "summary"}, {ChosenRole, "chosen"}};
}

void ProviderListModel::chosenChanged()
{
    if (!m_prefs)
        return;
    const int previous = m_chosen;
    m_chosen = int(allProviders().indexOf(m_prefs->apiProvider()));
    if (previous == m_chosen)
        return;
    for (const int row : {previous, m_chosen}) {
        if (row >= 0)
            emit dataChanged(index(row), index(row), {ChosenRole});
    }
}

TranscriptionPaneModel::TranscriptionPaneModel(QObject *parent)
    : QObject(parent)
    , m_prefs(DictationSettingsServices::preferencesOrShared())
    , m_providers(new ProviderListModel(m_prefs, this))
    , m_kept(DictationSettingsServices::installed().keptTakes)
{
    connect(&m_prefs, &PreferencesStore::apiProviderChanged, this, &TranscriptionPaneModel::providerChanged);
    connect(&m_prefs, &PreferencesStore::apiProviderChanged, this, &TranscriptionPaneModel::keptChanged);
    if (m_kept)
        connect(m_kept, &KeptTakes::changed, this, &TranscriptionPaneModel::keptChanged);
}

QString TranscriptionPaneModel::keptNote() const
{
    const int count = m_kept ? m_kept->count() : 0;
    if (count == 0)
        return {};
    const QString what
        = m_kept->waitsForModel() ? QStringLiteral("for the speech model") : QStringLiteral("to be transcribed");
    return count == 1 ? QStringLiteral("1 take waits ") + what : QStringLiteral("%1 takes wait ").arg(count) + what;
}

void TranscriptionPaneModel::deleteKeptTakes()
{
    if (m_kept)
        m_kept->deleteAll();
}

bool TranscriptionPaneModel::keyNeeded() const
{
    return needsKey(m_prefs.apiProvider());
}

QString TranscriptionPaneModel::keyTitle() const
{
    return displayName(m_prefs.apiProvider()) + QStringLiteral(" API key");
}

QString TranscriptionPaneModel::billingNote() const
{
    return QStringLiteral("You'll be billed directly by %1.").arg(displayName(m_prefs.apiProvider()));
}

void TranscriptionPaneModel::load()
{
    const QString account = APIKeyStore::account(m_prefs.apiProvider());
    const int ticket = ++m_loads;
    if (account.isEmpty())
        return showKey({});
    keyStore().load(account,
                    [this, guard = QPointer<TranscriptionPaneModel>(this), ticket, account](const QString &key) {
                        // A later selection or edit wins over an older read.
                        if (guard && ticket == m_loads && APIKeyStore::account(m_prefs.apiProvider()) == account)
                            showKey(key);
                    });
}

void TranscriptionPaneModel::showKey(const QString &key)
{
    if (key != m_key) {
        m_key = key;
        emit keyChanged();
        clearResult();
    }
    emit testChanged();
}

void TranscriptionPaneModel::setKey(const QString &key)
{
    if (key == m_key)
        return;
    ++m_loads; // what is typed wins over a read still under way
    m_key = key;
    const QString account = APIKeyStore::account(m_prefs.apiProvider());
    if (!account.isEmpty())
        keyStore().save(account, key);
    emit keyChanged();
    clearResult();
    emit testChanged();
}

void TranscriptionPaneModel::selectProvider(int row)
{
    const QList<APIProvider> providers = allProviders();
    if (row < 0 || row >= providers.size())
        return;
    m_prefs.setApiProvider(providers.at(row));
    clearResult();
    load();
}

void TranscriptionPaneModel::clearResult()
{
    if (m_result.isEmpty())
        return;
    m_result.clear();
    m_message.clear();
    emit testChanged();
}

void TranscriptionPaneModel::runKeyTest()
{
    if (!canTest())
        return;
    m_testing = true;
    m_result.clear();
    m_message.clear();
    emit testChanged();
    ProviderTester::test(
        m_prefs.apiProvider(), keyStore(), this,
        [this](const ProviderTester::Outcome &outcome) {
            m_result = outcome.ok ? QStringLiteral("ok") : QStringLiteral("failure");
            m_message = outcome.message;
            m_testing = false;
            emit testChanged();
        },
        services().cloud);
}

// --- Audio -----------------------------------------------------------------

int DeviceChoiceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DeviceChoiceModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return entry.name;
    case ChosenRole: return index.row() == chosenRow();
    default: return {};
    }
}

QHash<int, QByteArray> DeviceChoiceModel::roleNames() const
{
    return {{NameRole, "name"}, {ChosenRole, "chosen"}};
}

int DeviceChoiceModel::chosenRow() const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].value == m_chosen)
            return int(i);
    }
    return -1;
}

QString DeviceChoiceModel::chosenName() const
{
    const int row = chosenRow();
    return row < 0 ? QString() : m_entries.at(row).name;
}

QString DeviceChoiceModel::valueAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).value : QString();
}

void DeviceChoiceModel::setEntries(const QList<Entry> &entries, const QString &chosenValue)
{
    const int previousRow = chosenRow();
    const qsizetype oldCount = m_entries.size();
    if (entries == m_entries) {
        // Nothing to redraw but the mark.
    } else if (entries.size() == oldCount + 1 && entries.mid(0, oldCount) == m_entries) {
        beginInsertRows({}, int(oldCount), int(oldCount));
        m_entries = entries;
        endInsertRows();
    } else if (entries.size() + 1 == oldCount && m_entries.mid(0, entries.size()) == entries) {
        beginRemoveRows({}, int(entries.size()), int(entries.size()));
        m_entries = entries;
        endRemoveRows();
    } else {
        beginResetModel();
        m_entries = entries;
        m_chosen = chosenValue;
        endResetModel();
    }
    m_chosen = chosenValue;
    if (oldCount != m_entries.size())
        emit countChanged();
    const int row = chosenRow();
    if (row != previousRow) {
        for (const int changed : {previousRow, row}) {
            if (changed >= 0 && changed < m_entries.size())
                emit dataChanged(index(changed), index(changed), {ChosenRole});
        }
    }
    emit chosenChanged();
}

AudioPaneModel::AudioPaneModel(QObject *parent)
    : QObject(parent)
    , m_prefs(DictationSettingsServices::preferencesOrShared())
    , m_inputs(new DeviceChoiceModel(this))
    , m_outputs(new DeviceChoiceModel(this))
{
    connect(&m_prefs, &PreferencesStore::inputDeviceUIDChanged, this, &AudioPaneModel::showChoices);
    connect(&m_prefs, &PreferencesStore::outputDeviceUIDChanged, this, &AudioPaneModel::showChoices);
    showChoices();
}

bool AudioPaneModel::micMissing() const
{
    const QString pinned = m_prefs.inputDeviceUID();
    return !pinned.isEmpty()
        && std::none_of(m_inputDevices.cbegin(), m_inputDevices.cend(),
                        [&](const DeviceChoiceModel::Entry &device) { return device.value == pinned; });
}

void AudioPaneModel::load()
{
    const auto read = [](bool output) {
        QList<DeviceChoiceModel::Entry> list;
        for (const AudioDevices::Device &device : AudioDevices::devices(audioServer(), output))
            list.append({device.name, device.id});
        return list;
    };
    m_inputDevices = read(false);
    m_outputDevices = read(true);
    showChoices();
}

void AudioPaneModel::showChoices()
{
    const DeviceChoiceModel::Entry systemDefault {QStringLiteral("System default"), QString()};
    QList<DeviceChoiceModel::Entry> inputs {systemDefault};
    inputs.append(m_inputDevices);
    if (micMissing())
        inputs.append({QStringLiteral("Previously selected device (unavailable)"), m_prefs.inputDeviceUID()});
    m_inputs->setEntries(inputs, m_prefs.inputDeviceUID());
    QList<DeviceChoiceModel::Entry> outputs {systemDefault};
    outputs.append(m_outputDevices);
    m_outputs->setEntries(outputs, m_prefs.outputDeviceUID());
    emit micMissingChanged();
}

void AudioPaneModel::chooseInput(int row)
{
    if (row >= 0 && row < m_inputs->count())
        m_prefs.setInputDeviceUID(m_inputs->valueAt(row));
}

void AudioPaneModel::chooseOutput(int row)
{
    if (row >= 0 && row < m_outputs->count())
        m_prefs.setOutputDeviceUID(m_outputs->valueAt(row));
}

void AudioPaneModel::playTest()
{
    if (m_prefs.soundsEnabled() && services().playTestSound)
        services().playTestSound();
}

// --- Clean-up --------------------------------------------------------------

CleanupPaneModel::CleanupPaneModel(QObject *parent)
    : QObject(parent)
    , m_prefs(DictationSettingsServices::preferencesOrShared())
    , m_models(new design::TextRowsModel(this))
{
    QStringList names;
    for (const LLMCleanupModel model : allCleanupModels())
        names.append(modelName(model));
    m_models->setTexts(names);
    connect(&m_prefs, &PreferencesStore::apiProviderChanged, this, &CleanupPaneModel::changed);
    connect(&m_prefs, &PreferencesStore::llmCleanupModelChanged, this, &CleanupPaneModel::changed);
}

QString CleanupPaneModel::modelName(LLMCleanupModel model)
{
    return model == LLMCleanupModel::OpenAIGPT4oMini ? QStringLiteral("OpenAI GPT-4o-mini")
                                                     : QStringLiteral("Groq Llama 3.3 70B");
}

bool CleanupPaneModel::unavailable() const
{
    return m_prefs.apiProvider() == APIProvider::Local;
}

bool CleanupPaneModel::keyNoteShown() const
{
    return m_prefs.llmCleanupModel() == LLMCleanupModel::OpenAIGPT4oMini && !m_hasOpenAIKey;
}

int CleanupPaneModel::modelRow() const
{
    return int(allCleanupModels().indexOf(m_prefs.llmCleanupModel()));
}

QString CleanupPaneModel::chosenModelName() const
{
    return modelName(m_prefs.llmCleanupModel());
}

void CleanupPaneModel::load()
{
    keyStore().load(QString::fromLatin1(APIKeyStore::kOpenAIAccount),
                    [guard = QPointer<CleanupPaneModel>(this)](const QString &key) {
                        if (!guard)
                            return;
                        guard->m_hasOpenAIKey = !key.isEmpty();
                        emit guard->changed();
                    });
}

void CleanupPaneModel::chooseModel(int row)
{
    const QList<LLMCleanupModel> models = allCleanupModels();
    if (row >= 0 && row < models.size())
        m_prefs.setLlmCleanupModel(models.at(row));
}

// --- Launch at login -------------------------------------------------------

LoginItemSwitch::LoginItemSwitch(QObject *parent)
    : QObject(parent)
    , m_autostart(services().autostart ? *services().autostart : platform::Autostart::xdg())
{
    refresh();
}

void LoginItemSwitch::refresh()
{
    const bool enabled = m_autostart.isEnabled();
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void LoginItemSwitch::setOn(bool on)
{
    // A refusal is logged there; the switch shows what the system says now.
    (void)LoginItemManager::setEnabled(on, m_autostart);
    refresh();
}

// --- Vocabulary ------------------------------------------------------------

VocabularyPaneModel::VocabularyPaneModel(QObject *parent)
    : QObject(parent)
    , m_rows(new VocabularyModel(DictationSettingsServices::preferencesOrShared(), this))
{ }

int VocabularyPaneModel::pasteClipboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? m_rows->paste(clipboard->text()) : 0;
}

} // namespace ph::dictation

#include "moc_DictationSettingsModels.cpp"
