#pragma once

// A language model that answers from a script, for tests and benchmarks:
// answers and errors queued per call label, token counts from a fixed
// characters-per-token ratio, and a record of every call. Thread-safe: the
// script is written on one thread while a summary runs on another.

#include "intelligence/LanguageModel.h"

#include <QHash>
#include <QMutex>
#include <QThread>

#include <deque>
#include <functional>

namespace ph::intelligence {

class ScriptedLanguageModel : public LanguageModel
{
public:
    struct Call
    {
        QString label;
        Guardrails guardrails = Guardrails::Default;
        QString instructions;
        QString prompt;
        QString schemaName;
        int maximumResponseTokens = 0;
        QThread *thread = nullptr; // where the call ran
    };
    using Answer = Expected<Json, GenerationError>;
    // Answers a call the script holds nothing for.
    using Responder = std::function<Answer(const Call &)>;

    ScriptedLanguageModel();

    // Queues the next answer for calls with this label; the queue is used in
    // order, then the responder answers.
    void answer(const QString &label, Json object);
    void fail(const QString &label, GenerationError::Kind kind, const QString &description = QString());
    // Default: an Other error "nothing scripted for <label>".
    void setResponder(Responder responder);

    void setAvailability(ModelAvailability availability);
    // None: the model cannot count tokens. Default 4096.
    void setContextSize(std::optional<int> tokens);
    // Default 4.0. Counts are the characters (UTF-16) divided by it, rounded up.
    void setCharactersPerToken(double ratio);
    // Fixed counts in place of the ratio.
    void setInstructionTokens(std::optional<int> tokens);
    void setSchemaTokens(std::optional<int> tokens);
    // Every token count fails with this error.
    void failTokenCounts(std::optional<GenerationError> error);

    QList<Call> calls() const;
    QStringList labels() const;
    int tokenCountCalls() const;

    ModelAvailability availability() const override;
    std::unique_ptr<LanguageModelSession> openSession(Guardrails guardrails, const QString &instructions) override;
    std::optional<int> contextSize() const override;
    Expected<int, GenerationError> instructionTokens(const QString &instructions) override;
    Expected<int, GenerationError> schemaTokens(const GenerationSchema &schema) override;
    Expected<int, GenerationError> promptTokens(const QString &prompt) override;

private:
    class Session;
    Answer take(Call call);
    Expected<int, GenerationError> count(const QString &text, std::optional<int> fixed);

    mutable QMutex m_mutex;
    QHash<QString, std::deque<Answer>> m_script;
    Responder m_responder;
    ModelAvailability m_availability;
    std::optional<int> m_contextSize = 4096;
    double m_charactersPerToken = 4.0;
    std::optional<int> m_instructionTokens;
    std::optional<int> m_schemaTokens;
    std::optional<GenerationError> m_countError;
    QList<Call> m_calls;
    int m_tokenCountCalls = 0;
};

} // namespace ph::intelligence
