/*
 * Loads the dictation settings into members once, at construction, and writes each stored one back
 * from its setter. read() looks at the type of the stored variant before converting it, because
 * QVariant would otherwise coerce unsuitable values. The setters compare, assign, emit and only
 * then write, so an unchanged value causes neither a signal nor a write, and a directly connected
 * slot sees the new member while the settings still hold the old value. A macro generates the
 * plain setters; volume and vocabulary have their own for clamping and for a comparison that
 * includes ids.
 */
#include "dictation/PreferencesStore.h"

#include "platform/UserDefaults.h"

#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <limits>

namespace ph::dictation {
namespace {

// Tests the type itself, not whether a conversion is possible: QVariant would turn a bool or a
// string of digits into an integer without complaint.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

// Used for the volume, where a stored whole 1 is as valid as 0.5.
bool isNumber(const QVariant &value)
{
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A 32-bit unsigned value, or none when out of range.
std::optional<quint32> unsigned32(const QVariant &value)
{
    // Unsigned 64-bit values are compared as unsigned, so a very large one never passes through a
    // signed type.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 number = value.toULongLong();
        return number <= std::numeric_limits<quint32>::max() ? std::optional(quint32(number)) : std::nullopt;
    }
    const qint64 number = value.toLongLong();
    // 4294967295 is the last value accepted; 4294967296 and -1 both give none, so the caller's
    // default applies instead of a wrapped number.
    if (number < 0 || number > qint64(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(number);
}

// Strict on purpose of the fallback: a stored 1 or "true" gives none, and the caller's default is
// used.
std::optional<bool> storedBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

// An empty string is still a value here; only another type, or an absent key, gives none.
std::optional<QString> storedString(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

} // namespace

PreferencesStore::PreferencesStore(platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_llmCleanupPrompt(defaultCleanupPrompt())
{
    // read() assigns the members directly and not through the setters, so loading emits no signal
    // and writes no key back.
    read();
}

PreferencesStore::~PreferencesStore() = default;

PreferencesStore &PreferencesStore::shared()
{
    // Allocated once and never deleted, so references to the store stay valid while other static
    // objects are destroyed at exit.
    static PreferencesStore *store = new PreferencesStore(platform::UserDefaults::standard());
    return *store;
}

void PreferencesStore::read()
{
    const auto value = [this](const char *key) {
        return m_defaults.object(QString::fromLatin1(key));
    };

    // The key code: an integer in range, nothing else (a string of digits is
    // not a key code).
    if (const QVariant code = value(Keys::HotkeyKeyCode); isInteger(code))
        m_hotkeyKeyCode = unsigned32(code).value_or(kDefaultKeyCode);

    // The modifiers: a number, or a string holding one.
    const QVariant modifiers = value(Keys::HotkeyModifiers);
    // A type that none of these branches handles leaves the member at its initial 0, no modifiers.
    if (isInteger(modifiers)) {
        m_hotkeyModifiers = unsigned32(modifiers).value_or(0);
    } else if (modifiers.typeId() == QMetaType::Double) {
        const double number = modifiers.toDouble();
        // The range is tested before the cast because converting a NaN or an out-of-range double
        // to an integer is undefined in C++. A fraction is cut off: 256.7 becomes 256.
        m_hotkeyModifiers = std::isfinite(number) && number >= 0 && number <= 4294967295.0 ? quint32(number) : 0;
    } else if (modifiers.typeId() == QMetaType::QString) {
        bool ok = false;
        // " 768 " gives 768 after trimming. "-1" parses but is refused by unsigned32, and "abc"
        // does not parse; both end as 0.
        const qint64 number = modifiers.toString().trimmed().toLongLong(&ok);
        m_hotkeyModifiers = ok ? unsigned32(QVariant(number)).value_or(0) : 0;
    }

    // Two fallbacks in a row: a missing or mistyped value becomes an empty string, and text that
    // selects no mode gives push-to-talk. The clean-up model and the provider below are read the
    // same way.
    m_hotkeyMode
        = hotkeyModeFromRaw(storedString(value(Keys::HotkeyMode)).value_or(QString())).value_or(HotkeyMode::PushToTalk);

    if (const auto text = storedString(value(Keys::Vocabulary))) {
        const Vocabulary::Decoded decoded = Vocabulary::decode(*text);
        m_vocabulary = decoded.entries;
        // Kept beyond reading because setVocabulary() rewrites the key when it is not zero, even
        // for an identical list.
        m_vocabularyRejected = decoded.rejected;
    }

    m_mirelEnabled = storedBool(value(Keys::MirelEnabled)).value_or(false);
    m_llmCleanupEnabled = storedBool(value(Keys::CleanupEnabled)).value_or(true);
    m_llmCleanupModel = cleanupModelFromRaw(storedString(value(Keys::CleanupModel)).value_or(QString()))
                            .value_or(LLMCleanupModel::GroqLlama70B);
    m_apiProvider
        = apiProviderFromRaw(storedString(value(Keys::APIProvider)).value_or(QString())).value_or(APIProvider::Local);
    // A prompt stored as an empty string stays empty; the default prompt replaces only a missing
    // or mistyped one.
    m_llmCleanupPrompt = storedString(value(Keys::CleanupPrompt)).value_or(defaultCleanupPrompt());
    m_soundsEnabled = storedBool(value(Keys::SoundsEnabled)).value_or(true);

    if (const QVariant volume = value(Keys::SoundVolume); isNumber(volume)) {
        const double number = volume.toDouble();
        // An out-of-range stored volume is replaced, not clamped: a stored 1.4 reads as 0.5,
        // whereas setSoundVolume(1.4) gives 1.
        m_soundVolume = std::isfinite(number) && number >= 0 && number <= 1 ? number : kDefaultVolume;
    }

    m_hudEnabled = storedBool(value(Keys::HudEnabled)).value_or(true);
    m_inputDeviceUID = storedString(value(Keys::InputDeviceUID)).value_or(QString());
    m_outputDeviceUID = storedString(value(Keys::OutputDeviceUID)).value_or(QString());
}

// Each setter publishes the change, then writes the key.
#define PH_DICTATION_SETTER(Setter, member, signal, key, stored)                                                       \
    void PreferencesStore::Setter                                                                                      \
    {                                                                                                                  \
        if (member == newValue)                                                                                        \
            return;                                                                                                    \
        member = newValue;                                                                                             \
        emit signal();                                                                                                 \
        m_defaults.set(QString::fromLatin1(key), stored);                                                              \
    }

// The first argument is the whole signature, and its parameter must be called newValue because the
// macro body uses that name. The two quint32 settings are stored as qint64, which holds their full
// range and is a type isInteger() accepts on the next read; enumerations are stored as their raw
// values.
PH_DICTATION_SETTER(setHotkeyKeyCode(quint32 newValue), m_hotkeyKeyCode, hotkeyKeyCodeChanged, Keys::HotkeyKeyCode,
                    qint64(newValue))
PH_DICTATION_SETTER(setHotkeyModifiers(quint32 newValue), m_hotkeyModifiers, hotkeyModifiersChanged,
                    Keys::HotkeyModifiers, qint64(newValue))
PH_DICTATION_SETTER(setHotkeyMode(HotkeyMode newValue), m_hotkeyMode, hotkeyModeChanged, Keys::HotkeyMode,
                    rawValue(newValue))
PH_DICTATION_SETTER(setMirelEnabled(bool newValue), m_mirelEnabled, mirelEnabledChanged, Keys::MirelEnabled, newValue)
PH_DICTATION_SETTER(setLlmCleanupEnabled(bool newValue), m_llmCleanupEnabled, llmCleanupEnabledChanged,
                    Keys::CleanupEnabled, newValue)
PH_DICTATION_SETTER(setLlmCleanupModel(LLMCleanupModel newValue), m_llmCleanupModel, llmCleanupModelChanged,
                    Keys::CleanupModel, rawValue(newValue))
PH_DICTATION_SETTER(setApiProvider(APIProvider newValue), m_apiProvider, apiProviderChanged, Keys::APIProvider,
                    rawValue(newValue))
PH_DICTATION_SETTER(setLlmCleanupPrompt(const QString &newValue), m_llmCleanupPrompt, llmCleanupPromptChanged,
                    Keys::CleanupPrompt, newValue)
PH_DICTATION_SETTER(setSoundsEnabled(bool newValue), m_soundsEnabled, soundsEnabledChanged, Keys::SoundsEnabled,
                    newValue)
PH_DICTATION_SETTER(setHudEnabled(bool newValue), m_hudEnabled, hudEnabledChanged, Keys::HudEnabled, newValue)
PH_DICTATION_SETTER(setInputDeviceUID(const QString &newValue), m_inputDeviceUID, inputDeviceUIDChanged,
                    Keys::InputDeviceUID, newValue)
PH_DICTATION_SETTER(setOutputDeviceUID(const QString &newValue), m_outputDeviceUID, outputDeviceUIDChanged,
                    Keys::OutputDeviceUID, newValue)

#undef PH_DICTATION_SETTER

void PreferencesStore::setSoundVolume(double volume)
{
    // A NaN cannot be clamped and never equals itself, so it would defeat the comparison below; it
    // and the infinities become 0.5. Finite values go to the nearer limit: -0.2 to 0 and 3 to 1.
    const double clamped = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : kDefaultVolume;
    if (m_soundVolume == clamped)
        return;
    m_soundVolume = clamped;
    emit soundVolumeChanged();
    m_defaults.set(QString::fromLatin1(Keys::SoundVolume), clamped);
}

void PreferencesStore::setVocabulary(const QList<Vocabulary::Entry> &entries)
{
    // Entries compare without their ids: a list of new ids is a change too
    // (rows of the pane are told apart by them).
    bool same = entries.size() == m_vocabulary.size();
    // `same` in the condition stops at the first difference and also guards the indexing: with
    // lists of different sizes the body never runs.
    for (qsizetype i = 0; same && i < entries.size(); ++i)
        same = entries[i] == m_vocabulary[i] && entries[i].id == m_vocabulary[i].id;
    // With rejected elements in the stored text, even an equal list goes on to be written, which
    // replaces that text and drops them.
    if (same && m_vocabularyRejected == 0)
        return;
    m_vocabulary = entries;
    // Reset before the signal, so that a slot reading vocabularyRejected() sees the count that
    // goes with the new list.
    m_vocabularyRejected = 0;
    emit vocabularyChanged();
    m_defaults.set(QString::fromLatin1(Keys::Vocabulary), Vocabulary::encode(entries));
}

void PreferencesStore::setHotkeyRegistrationOK(bool ok)
{
    // The flag starts as true, so a first successful registration is silent and only a failure, or
    // a later recovery from one, notifies.
    if (m_hotkeyRegistrationOK == ok)
        return;
    m_hotkeyRegistrationOK = ok;
    emit hotkeyRegistrationOKChanged();
}

} // namespace ph::dictation

#include "moc_PreferencesStore.cpp"
