#pragma once

// The dictation and hotkey settings, read once from the user's settings when
// the store is made and written back the moment a property changes. Every
// property notifies, so the settings panes and the dictation runtime follow
// changes as they are made; there is no save step.
//
// Reading rules: a value that is absent, of the wrong type or out of range
// reads as its default (hotkey F5 without modifiers, push-to-talk, empty
// vocabulary, dictation off, clean-up on with the Groq model and the default
// prompt, transcription on this computer, sounds on at half volume, the
// heads-up display on, the default microphone and output). Only the exact raw
// values select an enumeration's case. A stored vocabulary keeps the entries
// that decode; the next change rewrites it whole.
//
// Other dictation components keep their own keys in the same settings
// ("modes.custom", "mode.active", "cleanup.perAppRules",
// "permissions.accessibility.hasPrompted"); the store never touches them.
// The history of dictated texts lives in a file of its own
// (TranscriptHistory.h). Main thread only.

#include "dictation/DictationSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ph::platform {
class UserDefaults;
}

namespace ph::dictation {

namespace Keys {
inline constexpr const char *HotkeyKeyCode = "hotkey.keyCode";
inline constexpr const char *HotkeyModifiers = "hotkey.modifiers";
inline constexpr const char *HotkeyMode = "hotkey.mode";
inline constexpr const char *Vocabulary = "vocabulary.json";
inline constexpr const char *MirelEnabled = "mirelEnabled";
inline constexpr const char *CleanupEnabled = "llm.cleanup.enabled";
inline constexpr const char *CleanupModel = "llm.cleanup.model";
inline constexpr const char *CleanupPrompt = "llm.cleanup.prompt";
inline constexpr const char *APIProvider = "api.provider";
inline constexpr const char *SoundsEnabled = "feedback.sounds.enabled";
inline constexpr const char *SoundVolume = "feedback.sounds.volume";
inline constexpr const char *HudEnabled = "feedback.hud.enabled";
inline constexpr const char *InputDeviceUID = "audio.inputDeviceUID";
inline constexpr const char *OutputDeviceUID = "audio.outputDeviceUID";
inline constexpr const char *CustomModes = "modes.custom";
inline constexpr const char *ActiveMode = "mode.active";
inline constexpr const char *PerAppRules = "cleanup.perAppRules";
inline constexpr const char *TranscriptHistory = "transcript.history";
inline constexpr const char *AccessibilityPrompted = "permissions.accessibility.hasPrompted";
} // namespace Keys

class PreferencesStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dictation session")
    Q_PROPERTY(quint32 hotkeyKeyCode READ hotkeyKeyCode WRITE setHotkeyKeyCode NOTIFY hotkeyKeyCodeChanged)
    Q_PROPERTY(quint32 hotkeyModifiers READ hotkeyModifiers WRITE setHotkeyModifiers NOTIFY hotkeyModifiersChanged)
    Q_PROPERTY(ph::dictation::HotkeyMode hotkeyMode READ hotkeyMode WRITE setHotkeyMode NOTIFY hotkeyModeChanged)
    Q_PROPERTY(bool mirelEnabled READ mirelEnabled WRITE setMirelEnabled NOTIFY mirelEnabledChanged)
    Q_PROPERTY(bool llmCleanupEnabled READ llmCleanupEnabled WRITE setLlmCleanupEnabled NOTIFY llmCleanupEnabledChanged)
    Q_PROPERTY(ph::dictation::LLMCleanupModel llmCleanupModel READ llmCleanupModel WRITE setLlmCleanupModel NOTIFY
                   llmCleanupModelChanged)
    Q_PROPERTY(ph::dictation::APIProvider apiProvider READ apiProvider WRITE setApiProvider NOTIFY apiProviderChanged)
    Q_PROPERTY(QString llmCleanupPrompt READ llmCleanupPrompt WRITE setLlmCleanupPrompt NOTIFY llmCleanupPromptChanged)
    Q_PROPERTY(bool soundsEnabled READ soundsEnabled WRITE setSoundsEnabled NOTIFY soundsEnabledChanged)
    Q_PROPERTY(double soundVolume READ soundVolume WRITE setSoundVolume NOTIFY soundVolumeChanged)
    Q_PROPERTY(bool hudEnabled READ hudEnabled WRITE setHudEnabled NOTIFY hudEnabledChanged)
    Q_PROPERTY(QString inputDeviceUID READ inputDeviceUID WRITE setInputDeviceUID NOTIFY inputDeviceUIDChanged)
    Q_PROPERTY(QString outputDeviceUID READ outputDeviceUID WRITE setOutputDeviceUID NOTIFY outputDeviceUIDChanged)
    Q_PROPERTY(bool hotkeyRegistrationOK READ hotkeyRegistrationOK WRITE setHotkeyRegistrationOK NOTIFY
                   hotkeyRegistrationOKChanged)
    Q_PROPERTY(int vocabularyCount READ vocabularyCount NOTIFY vocabularyChanged)

public:
    static constexpr quint32 kDefaultKeyCode = 96; // F5
    static constexpr double kDefaultVolume = 0.5;

    // Reads every key now; writes nothing.
    explicit PreferencesStore(platform::UserDefaults &defaults, QObject *parent = nullptr);
    ~PreferencesStore() override;

    // The process's store over the user's settings, made on first use.
    static PreferencesStore &shared();

    platform::UserDefaults &defaults() const { return m_defaults; }

    quint32 hotkeyKeyCode() const { return m_hotkeyKeyCode; }
    quint32 hotkeyModifiers() const { return m_hotkeyModifiers; }
    HotkeyMode hotkeyMode() const { return m_hotkeyMode; }
    const QList<Vocabulary::Entry> &vocabulary() const { return m_vocabulary; }
    int vocabularyCount() const { return int(m_vocabulary.size()); }
    // Elements of the stored vocabulary that did not decode and were left out.
    int vocabularyRejected() const { return m_vocabularyRejected; }
    bool mirelEnabled() const { return m_mirelEnabled; }
    bool llmCleanupEnabled() const { return m_llmCleanupEnabled; }
    LLMCleanupModel llmCleanupModel() const { return m_llmCleanupModel; }
    APIProvider apiProvider() const { return m_apiProvider; }
    QString llmCleanupPrompt() const { return m_llmCleanupPrompt; }
    bool soundsEnabled() const { return m_soundsEnabled; }
    double soundVolume() const { return m_soundVolume; }
    bool hudEnabled() const { return m_hudEnabled; }
    QString inputDeviceUID() const { return m_inputDeviceUID; }
    QString outputDeviceUID() const { return m_outputDeviceUID; }
    bool hotkeyRegistrationOK() const { return m_hotkeyRegistrationOK; }

    void setHotkeyKeyCode(quint32 keyCode);
    void setHotkeyModifiers(quint32 modifiers);
    void setHotkeyMode(HotkeyMode mode);
    void setVocabulary(const QList<Vocabulary::Entry> &entries);
    void setMirelEnabled(bool enabled);
    void setLlmCleanupEnabled(bool enabled);
    void setLlmCleanupModel(LLMCleanupModel model);
    void setApiProvider(APIProvider provider);
    void setLlmCleanupPrompt(const QString &prompt);
    void setSoundsEnabled(bool enabled);
    // Clamped to 0...1.
    void setSoundVolume(double volume);
    void setHudEnabled(bool enabled);
    void setInputDeviceUID(const QString &uid);
    void setOutputDeviceUID(const QString &uid);
    // Not stored: whether the desktop accepted the hotkey at the last arming.
    void setHotkeyRegistrationOK(bool ok);

    Q_INVOKABLE void resetCleanupPrompt() { setLlmCleanupPrompt(defaultCleanupPrompt()); }

signals:
    void hotkeyKeyCodeChanged();
    void hotkeyModifiersChanged();
    void hotkeyModeChanged();
    void vocabularyChanged();
    void mirelEnabledChanged();
    void llmCleanupEnabledChanged();
    void llmCleanupModelChanged();
    void apiProviderChanged();
    void llmCleanupPromptChanged();
    void soundsEnabledChanged();
    void soundVolumeChanged();
    void hudEnabledChanged();
    void inputDeviceUIDChanged();
    void outputDeviceUIDChanged();
    void hotkeyRegistrationOKChanged();

private:
    void read();

    platform::UserDefaults &m_defaults;
    quint32 m_hotkeyKeyCode = kDefaultKeyCode;
    quint32 m_hotkeyModifiers = 0;
    HotkeyMode m_hotkeyMode = HotkeyMode::PushToTalk;
    QList<Vocabulary::Entry> m_vocabulary;
    int m_vocabularyRejected = 0;
    bool m_mirelEnabled = false;
    bool m_llmCleanupEnabled = true;
    LLMCleanupModel m_llmCleanupModel = LLMCleanupModel::GroqLlama70B;
    APIProvider m_apiProvider = APIProvider::Local;
    QString m_llmCleanupPrompt;
    bool m_soundsEnabled = true;
    double m_soundVolume = kDefaultVolume;
    bool m_hudEnabled = true;
    QString m_inputDeviceUID;
    QString m_outputDeviceUID;
    bool m_hotkeyRegistrationOK = true;
};

} // namespace ph::dictation
