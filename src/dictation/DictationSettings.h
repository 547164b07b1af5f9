#pragma once

// The value types of the dictation settings: how the hotkey drives a
// recording, where speech is transcribed, which chat model tidies a
// transcript, and the user's vocabulary of word replacements. Each enumeration
// is stored as its raw text ("push_to_talk", "groq", ...), exactly as written
// here; a text that is not one of them gives no value.

#include "core/Json.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace ph::dictation {
Q_NAMESPACE

enum class HotkeyMode {
    PushToTalk, // "push_to_talk"
    Toggle, // "toggle"
};
Q_ENUM_NS(HotkeyMode)

enum class APIProvider {
    Hosted, // "hosted": the backend, with the signed-in session
    Groq, // "groq": the user's own key
    OpenAI, // "openai": the user's own key
    Local, // "local": on this computer
};
Q_ENUM_NS(APIProvider)

enum class LLMCleanupModel {
    OpenAIGPT4oMini, // "openai/gpt-4o-mini"
    GroqLlama70B, // "groq/llama-3.3-70b-versatile"
};
Q_ENUM_NS(LLMCleanupModel)

QString rawValue(HotkeyMode mode);
QString rawValue(APIProvider provider);
QString rawValue(LLMCleanupModel model);
std::optional<HotkeyMode> hotkeyModeFromRaw(const QString &raw);
std::optional<APIProvider> apiProviderFromRaw(const QString &raw);
std::optional<LLMCleanupModel> cleanupModelFromRaw(const QString &raw);

// Every case, in the order the settings list them.
QList<APIProvider> allProviders();
QList<LLMCleanupModel> allCleanupModels();

// Whether the provider is called with the user's own key (Groq, OpenAI).
bool needsKey(APIProvider provider);
// The name a sentence shown to the user gives the provider.
QString displayName(APIProvider provider);
// The model name a request carries: the raw value after its provider prefix.
QString modelSent(LLMCleanupModel model);

// The system prompt of the clean-up request when the user has set none.
QString defaultCleanupPrompt();

// The user's word replacements, applied to every transcript and offered to
// speech recognition as terms to expect.
// A list stored in the settings as JSON text (a string or bytes); nothing
// when the value is of another type or is not a JSON array.
std::optional<Json> storedJsonArray(const QVariant &stored);

// Stored ids: upper-case text without braces; anything not a UUID fails.
struct UuidCodec
{
    static QUuid read(const Json &value, const char *key);
    static Json write(const QUuid &id);
};

namespace Vocabulary {

struct Entry
{
    QUuid id; // identity in lists, new for every entry made or read; never stored
    QString from; // the word or phrase as the recogniser writes it
    QString to; // its replacement
    bool caseInsensitive = false;

    // Equal when the three stored fields are; the id takes no part.
    friend bool operator==(const Entry &a, const Entry &b)
    {
        return a.from == b.from && a.to == b.to && a.caseInsensitive == b.caseInsensitive;
    }

    static Entry make(QString from, QString to, bool caseInsensitive);
    // "from", "to" and "caseInsensitive", all required; throws wire::DecodeError.
    static Entry fromJson(const Json &value);
    Json toJson() const;
};

// What a stored list gave: the entries that decoded, in order, and how many
// elements did not (left out). Text that is not a JSON array gives nothing.
struct Decoded
{
    QList<Entry> entries;
    int rejected = 0;
    bool readable = true; // false when the text as a whole is not a JSON array
};

Decoded decode(const QString &json);
// Pretty-printed with sorted keys ("caseInsensitive", "from", "to").
QString encode(const QList<Entry> &entries);

} // namespace Vocabulary

} // namespace ph::dictation

Q_DECLARE_METATYPE(ph::dictation::Vocabulary::Entry)
