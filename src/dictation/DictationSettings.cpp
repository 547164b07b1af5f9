#include "dictation/DictationSettings.h"

#include "core/JsonRecord.h"

#include <QStringList>

namespace ph::dictation {

QString rawValue(HotkeyMode mode)
{
    return mode == HotkeyMode::Toggle ? QStringLiteral("toggle") : QStringLiteral("push_to_talk");
}

QString rawValue(APIProvider provider)
{
    switch (provider) {
    case APIProvider::Hosted: return QStringLiteral("hosted");
    case APIProvider::Groq: return QStringLiteral("groq");
    case APIProvider::OpenAI: return QStringLiteral("openai");
    case APIProvider::Local: break;
    }
    return QStringLiteral("local");
}

QString rawValue(LLMCleanupModel model)
{
    return model == LLMCleanupModel::OpenAIGPT4oMini ? QStringLiteral("openai/gpt-4o-mini")
                                                     : QStringLiteral("groq/llama-3.3-70b-versatile");
}

std::optional<HotkeyMode> hotkeyModeFromRaw(const QString &raw)
{
    for (HotkeyMode mode : {HotkeyMode::PushToTalk, HotkeyMode::Toggle}) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<APIProvider> apiProviderFromRaw(const QString &raw)
{
    for (APIProvider provider : allProviders()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return std::nullopt;
}

std::optional<LLMCleanupModel> cleanupModelFromRaw(const QString &raw)
{
    for (LLMCleanupModel model : allCleanupModels()) {
        if (rawValue(model) == raw)
            return model;
    }
    return std::nullopt;
}

QList<APIProvider> allProviders()
{
    return {APIProvider::Hosted, APIProvider::Groq, APIProvider::OpenAI, APIProvider::Local};
}

QList<LLMCleanupModel> allCleanupModels()
{
    return {LLMCleanupModel::OpenAIGPT4oMini, LLMCleanupModel::GroqLlama70B};
}

bool needsKey(APIProvider provider)
{
    return provider == APIProvider::Groq || provider == APIProvider::OpenAI;
}

QString displayName(APIProvider provider)
{
    switch (provider) {
    case APIProvider::Hosted: return QStringLiteral("Parleyhound");
    case APIProvider::Groq: return QStringLiteral("Groq");
    case APIProvider::OpenAI: return QStringLiteral("OpenAI");
    case APIProvider::Local: break;
    }
    return QStringLiteral("This computer");
}

QString modelSent(LLMCleanupModel model)
{
    const QString raw = rawValue(model);
    return raw.mid(raw.indexOf(u'/') + 1);
}

QString defaultCleanupPrompt()
{
    static const QString prompt = QStringList {
        QStringLiteral("You are a text formatter for dictated speech. Apply ONLY these fixes and nothing else:"),
        QStringLiteral("- Add correct sentence-ending punctuation. Use a question mark when the sentence is phrased "
                       "as a question."),
        QStringLiteral(
            "- Add commas only where grammar requires them. Do not add a comma for every spoken pause."),
        QStringLiteral("- Capitalize sentence starts and obvious proper nouns."),
        QStringLiteral("- Remove filler words (um, uh, like, you know) and false starts."),
        QStringLiteral("Keep the user's exact words and sentence structure. Do not rephrase, reword, summarize, "
                       "translate, answer, or add or remove content. Preserve names, file names, URLs, and "
                       "technical terms exactly as written."),
        QStringLiteral("Output ONLY the formatted text itself: no preamble, no quotation marks, and never any "
                       "commentary about the text (for example, never output phrases like \"there is no text to "
                       "clean\"). If the input has no real words, return it unchanged."),
    }.join(u'\n');
    return prompt;
}

std::optional<Json> storedJsonArray(const QVariant &stored)
{
    QByteArray bytes;
    if (stored.typeId() == QMetaType::QByteArray)
        bytes = stored.toByteArray();
    else if (stored.typeId() == QMetaType::QString)
        bytes = stored.toString().toUtf8();
    else
        return std::nullopt;
    std::optional<Json> parsed = json::parse(bytes);
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    return parsed;
}

QUuid UuidCodec::read(const Json &value, const char *key)
{
    const QUuid id(wire::read<QString>(value, key));
    if (id.isNull())
        wire::fail(key, "a UUID");
    return id;
}

Json UuidCodec::write(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

namespace Vocabulary {

namespace {

constexpr std::tuple dictationSettingsEntryFields {
    wire::field("from", &Entry::from),
    wire::field("to", &Entry::to),
    wire::field("caseInsensitive", &Entry::caseInsensitive),
};

} // namespace

Entry Entry::make(QString from, QString to, bool caseInsensitive)
{
    return Entry {QUuid::createUuid(), std::move(from), std::move(to), caseInsensitive};
}

Entry Entry::fromJson(const Json &value)
{
    Entry entry = wire::decodeFields<Entry>(value, "vocabulary entry", dictationSettingsEntryFields);
    entry.id = QUuid::createUuid();
    return entry;
}

Json Entry::toJson() const
{
    return wire::encodeFields(*this, dictationSettingsEntryFields);
}

Decoded decode(const QString &json)
{
    Decoded result;
    if (json.isEmpty())
        return result;
    const std::optional<Json> parsed = json::parse(json.toUtf8());
    if (!parsed || !parsed->is_array()) {
        result.readable = false;
        return result;
    }
    const wire::DecodedList<Entry> list = wire::readEach<Entry>(*parsed);
    result.entries = list.items;
    result.rejected = int(list.dropped);
    return result;
}

QString encode(const QList<Entry> &entries)
{
    // nlohmann's objects keep their keys sorted, so each object reads
    // "caseInsensitive", "from", "to".
    Json array = Json::array();
    for (const Entry &entry : entries)
        array.push_back(entry.toJson());
    return QString::fromUtf8(json::dumpPretty(array)).trimmed();
}

} // namespace Vocabulary

} // namespace ph::dictation

#include "moc_DictationSettings.cpp"
