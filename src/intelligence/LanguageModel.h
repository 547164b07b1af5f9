#pragma once

// The on-device language model as the summarizer sees it: whether it can be
// used, sessions that answer a prompt with an object filled after a schema,
// and the token counts that size the transcript slices. Calls block until the
// model answers; callers run them on a worker thread, one after another.

#include "core/Expected.h"
#include "core/Json.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ph::intelligence {

// Whether the model can be used, and why not.
struct ModelAvailability
{
    enum class Reason {
        NotChecked, // nobody has looked yet
        NoServer, // no model server answers on this computer
        NotLocal, // the address set is not on this computer; nothing was sent
        NoModel, // the server answers but has no model
        ModelNotReady, // the server is still loading its model
        ServerError, // the server answered, but not as a model server does
        Other,
    };

    std::optional<Reason> unavailable; // none: available
    QString modelName; // the model that answers, when available

    bool available() const { return !unavailable.has_value(); }
    static ModelAvailability ready(QString modelName = {}) { return {std::nullopt, std::move(modelName)}; }
    static ModelAvailability notAvailable(Reason reason) { return {reason, {}}; }
    friend bool operator==(const ModelAvailability &, const ModelAvailability &) = default;
};

// One property of a generated object: its name, type and the description the
// model is given, in declaration order.
struct GenerationSchema;

struct SchemaProperty
{
    enum class Type { String, StringList, ObjectList };

    QString name;
    Type type = Type::String;
    QString description;
    const GenerationSchema *element = nullptr; // the element type of an ObjectList
};

struct GenerationSchema
{
    QString name;
    QList<SchemaProperty> properties;

    // One "name (type): description" line per property, nested types indented;
    // what token counting and the stand-in models read.
    QString describe() const;
};

// True when the object has every property of the schema with its type, nested
// objects included.
bool matchesSchema(const Json &object, const GenerationSchema &schema);

struct GenerationError
{
    enum class Kind {
        ContextOverflow, // the prompt and the answer exceed the context window
        Guardrail, // the content was refused by the model's safety rules
        Throttled, // rate limited
        Concurrent, // another request is in flight
        AssetsUnavailable,
        UnsupportedGuide,
        UnsupportedLanguage,
        DecodingFailure, // the answer does not fill the schema
        Refusal,
        Other,
    };

    Kind kind = Kind::Other;
    QString description;

    // "decodingFailure(...)": the kind and the description, for log lines.
    QString spelledOut() const;
    static QString kindName(Kind kind);
};

// Which of the model's safety settings a session runs under: the permissive
// one for transforming given content (summaries) or the default one.
enum class Guardrails { Default, PermissiveContentTransformations };

class LanguageModelSession
{
public:
    virtual ~LanguageModelSession() = default;

    // Asks for an object after `schema` (included in the prompt) with at most
    // `maximumResponseTokens` of answer. An answer that lacks a property or
    // has one of the wrong type is a DecodingFailure. `label` names the call
    // in logs and scripted doubles; models need not read it.
    Expected<Json, GenerationError> respond(const QString &prompt, const GenerationSchema &schema,
                                            int maximumResponseTokens, const QString &label);

protected:
    virtual Expected<Json, GenerationError> generate(const QString &prompt, const GenerationSchema &schema,
                                                     int maximumResponseTokens, const QString &label)
        = 0;
};

class LanguageModel
{
public:
    virtual ~LanguageModel() = default;

    // What the last look found; never blocks.
    virtual ModelAvailability availability() const = 0;
    // Looks again (may block on the model) and returns what it found.
    virtual ModelAvailability probe() { return availability(); }
    // While on, the call in flight ends at once and every later call fails
    // without reaching the model (quit, a deleted meeting).
    virtual void interrupt(bool on) { Q_UNUSED(on); }
    // The model stopped answering since the last probe (its server went away).
    virtual bool lostSinceProbe() const { return false; }
    // A new session with the given instructions; nothing carries over between
    // sessions.
    virtual std::unique_ptr<LanguageModelSession> openSession(Guardrails guardrails, const QString &instructions) = 0;

    // The context window in tokens, or none when the model cannot count tokens.
    virtual std::optional<int> contextSize() const = 0;
    virtual Expected<int, GenerationError> instructionTokens(const QString &instructions) = 0;
    virtual Expected<int, GenerationError> schemaTokens(const GenerationSchema &schema) = 0;
    virtual Expected<int, GenerationError> promptTokens(const QString &prompt) = 0;
};

// The model of this computer: the process's local model server
// (LocalModelServer::shared()), through a handle of its own.
std::unique_ptr<LanguageModel> makeSystemLanguageModel();

} // namespace ph::intelligence
