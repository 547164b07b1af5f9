#pragma once

// What the dictation settings page shows, as objects its QML makes: the page
// with its list of panes, and one object per pane holding that pane's own
// state (the key field and its test, the device lists, the key note, the
// launch-at-login switch). Every setting is read from and written to the
// dictation's PreferencesStore (or the key store) at once; the objects keep
// only what a pane forgets when it goes. Main thread only.

#include "dictation/CloudExchange.h"
#include "dictation/DictationSettings.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ph::platform {
class Autostart;
}
namespace ph::platform::audio {
class AudioServer;
}
namespace ph::design {
class TextRowsModel;
}

Q_MOC_INCLUDE("design/TextRowsModel.h")
Q_MOC_INCLUDE("dictation/PreferencesStore.h")
Q_MOC_INCLUDE("dictation/VocabularyModel.h")

namespace ph::dictation {

class APIKeyStore;
class KeptTakes;
class PreferencesStore;
class VocabularyModel;

// What the page's objects work with. The launch step installs the
// application's; tests install their own. Unset members fall back to the
// process's store, the user's autostart entry and sound server; without a key
// store the key fields stay empty and the key test says so.
struct DictationSettingsServices
{
    PreferencesStore *preferences = nullptr;
    APIKeyStore *keys = nullptr;
    platform::Autostart *autostart = nullptr;
    platform::audio::AudioServer *audio = nullptr;
    // Plays the stop cue at the stored volume on the stored output.
    std::function<void()> playTestSound;
    // Lifts the global hotkey while the shortcut field listens (true) and
    // puts it back (false), so the key reaches the field.
    std::function<void(bool)> holdHotkey;
    CloudOptions cloud;
    KeptTakes *keptTakes = nullptr; // none: no kept takes to show

    static void install(DictationSettingsServices services);
    static const DictationSettingsServices &installed();
    static PreferencesStore &preferencesOrShared();
};

// The five panes in the order the page lists them: "key" (the pane's name),
// "label" and "icon".
class DictationPaneListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dictation settings page")
public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, IconRole };
    struct Pane
    {
        QString key;
        QString label;
        QString icon;
    };
    static const QList<Pane> &panes();

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The page: the store (its "Enable" switch) and the panes.
class DictationSettingsPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dictation::PreferencesStore *prefs READ prefs CONSTANT)
    Q_PROPERTY(ph::dictation::DictationPaneListModel *panes READ panes CONSTANT)
public:
    explicit DictationSettingsPage(QObject *parent = nullptr);

    PreferencesStore *prefs() const { return m_prefs; }
    DictationPaneListModel *panes() const { return m_panes; }

private:
    PreferencesStore *m_prefs;
    DictationPaneListModel *m_panes;
};

// The four transcription routes in the order the pane lists them: "name",
// "summary" (the description) and "chosen" (the stored route).
class ProviderListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the transcription pane")
public:
    enum Role { NameRole = Qt::UserRole + 1, SummaryRole, ChosenRole };

    explicit ProviderListModel(PreferencesStore &prefs, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The name a row shows ("On this computer (no cloud)") and its line.
    static QString rowName(APIProvider provider);
    static QString summary(APIProvider provider);

private:
    void chosenChanged();

    QPointer<PreferencesStore> m_prefs;
    int m_chosen = -1;
};

// The Transcription pane: the routes, the user's own key of the chosen route
// (stored on every edit) and its test.
class TranscriptionPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dictation::ProviderListModel *providers READ providers CONSTANT)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool keyNeeded READ keyNeeded NOTIFY providerChanged)
    Q_PROPERTY(QString keyTitle READ keyTitle NOTIFY providerChanged)
    Q_PROPERTY(QString billingNote READ billingNote NOTIFY providerChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY testChanged)
    Q_PROPERTY(bool canTest READ canTest NOTIFY testChanged)
    // "" (no result), "ok" or "failure"; the failure's sentence in testMessage.
    Q_PROPERTY(QString testResult READ testResult NOTIFY testChanged)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY testChanged)
    // "1 take waits for the speech model", or "" when no failed take is kept.
    Q_PROPERTY(QString keptNote READ keptNote NOTIFY keptChanged)
public:
    explicit TranscriptionPaneModel(QObject *parent = nullptr);

    ProviderListModel *providers() const { return m_providers; }
    QString key() const { return m_key; }
    // The field's text: stored for the chosen route as typed ("" removes it).
    void setKey(const QString &key);
    bool keyNeeded() const;
    QString keyTitle() const;
    QString billingNote() const;
    bool testing() const { return m_testing; }
    bool canTest() const { return !m_testing && !m_key.isEmpty(); }
    QString testResult() const { return m_result; }
    QString testMessage() const { return m_message; }
    QString keptNote() const;

    // The pane came on screen: the chosen route's key is read again.
    Q_INVOKABLE void load();
    Q_INVOKABLE void selectProvider(int row);
    Q_INVOKABLE void runKeyTest();
    // The user's word: the kept takes are deleted.
    Q_INVOKABLE void deleteKeptTakes();

signals:
    void keyChanged();
    void providerChanged();
    void testChanged();
    void keptChanged();

private:
    void showKey(const QString &key);
    void clearResult();

    PreferencesStore &m_prefs;
    ProviderListModel *m_providers;
    QPointer<KeptTakes> m_kept;
    QString m_key;
    bool m_testing = false;
    QString m_result;
    QString m_message;
    int m_loads = 0; // the newest key read; older answers are dropped
};

// One picker's entries: "name" and "chosen".
class DeviceChoiceModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the audio pane")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int chosenRow READ chosenRow NOTIFY chosenChanged)
    Q_PROPERTY(QString chosenName READ chosenName NOTIFY chosenChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, ChosenRole };
    struct Entry
    {
        QString name;
        QString value;
        bool operator==(const Entry &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    // A list that only gained or lost its last entry is an insert or a removal.
    void setEntries(const QList<Entry> &entries, const QString &chosenValue);
    int chosenRow() const;
    QString chosenName() const;
    QString valueAt(int row) const;

signals:
    void countChanged();
    void chosenChanged();

private:
    QList<Entry> m_entries;
    QString m_chosen;
};

// The Audio pane: the microphones and outputs present when it was shown, the
// pinned microphone that is missing, and the test sound.
class AudioPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dictation::DeviceChoiceModel *inputs READ inputs CONSTANT)
    Q_PROPERTY(ph::dictation::DeviceChoiceModel *outputs READ outputs CONSTANT)
    Q_PROPERTY(bool micMissing READ micMissing NOTIFY micMissingChanged)
public:
    explicit AudioPaneModel(QObject *parent = nullptr);

    DeviceChoiceModel *inputs() const { return m_inputs; }
    DeviceChoiceModel *outputs() const { return m_outputs; }
    bool micMissing() const;

    // The pane came on screen: the devices are read again.
    Q_INVOKABLE void load();
    Q_INVOKABLE void chooseInput(int row);
    Q_INVOKABLE void chooseOutput(int row);
    Q_INVOKABLE void playTest();

signals:
    void micMissingChanged();

private:
    void showChoices();

    PreferencesStore &m_prefs;
    DeviceChoiceModel *m_inputs;
    DeviceChoiceModel *m_outputs;
    QList<DeviceChoiceModel::Entry> m_inputDevices;
    QList<DeviceChoiceModel::Entry> m_outputDevices;
};

// The Clean-up pane: whether clean-up can run at all (not with on-device
// transcription), the models and the note about a missing OpenAI key.
class CleanupPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY changed)
    Q_PROPERTY(bool keyNoteShown READ keyNoteShown NOTIFY changed)
    Q_PROPERTY(ph::design::TextRowsModel *models READ models CONSTANT)
    Q_PROPERTY(int modelRow READ modelRow NOTIFY changed)
    Q_PROPERTY(QString chosenModelName READ chosenModelName NOTIFY changed)
public:
    explicit CleanupPaneModel(QObject *parent = nullptr);

    bool unavailable() const;
    bool keyNoteShown() const;
    design::TextRowsModel *models() const { return m_models; }
    int modelRow() const;
    QString chosenModelName() const;

    static QString modelName(LLMCleanupModel model);

    // The pane came on screen: the OpenAI key is read again.
    Q_INVOKABLE void load();
    Q_INVOKABLE void chooseModel(int row);

signals:
    void changed();

private:
    PreferencesStore &m_prefs;
    design::TextRowsModel *m_models;
    bool m_hasOpenAIKey = true; // until read: no note
};

// The launch-at-login switch: a change goes to the autostart entry, and the
// switch then shows what the system reports, whether or not it took.
class LoginItemSwitch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    explicit LoginItemSwitch(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setOn(bool on);

signals:
    void enabledChanged();

private:
    platform::Autostart &m_autostart;
    bool m_enabled = false;
};

// The Vocabulary pane's rows over the store.
class VocabularyPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ph::dictation::VocabularyModel *rows READ rows CONSTANT)
public:
    explicit VocabularyPaneModel(QObject *parent = nullptr);
    VocabularyModel *rows() const { return m_rows; }

    // The clipboard's lines as rows (VocabularyModel::paste); how many.
    Q_INVOKABLE int pasteClipboard();

private:
    VocabularyModel *m_rows;
};

} // namespace ph::dictation
