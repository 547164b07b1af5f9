/*
 * Plays a language model from queued answers, with one mutex guarding the script, the settings and
 * the call record. A session only packs its request into a `Call` and hands it to `take`, which
 * records it, then answers from the label's queue or, when that is empty, from the responder. The
 * three token counting methods share `count`, which runs under the lock its caller holds.
 */
#include "intelligence/ScriptedLanguageModel.h"

#include <QMutexLocker>

#include <cmath>

namespace ph::intelligence {

class ScriptedLanguageModel::Session : public LanguageModelSession
{
public:
    Session(ScriptedLanguageModel &model, Guardrails guardrails, QString instructions)
        : m_model(model)
        , m_guardrails(guardrails)
        , m_instructions(std::move(instructions))
    { }

protected:
    Expected<Json, GenerationError> generate(const QString &prompt, const GenerationSchema &schema,
                                             int maximumResponseTokens, const QString &label) override
    {
        // The thread noted is the one that runs the generation, which may differ from the one that
        // opened the session. The session refers to the model without owning it, so the model must
        // outlive it.
        return m_model.take(Call {label, m_guardrails, m_instructions, prompt, schema.name, maximumResponseTokens,
                                  QThread::currentThread()});
    }

private:
    ScriptedLanguageModel &m_model;
    Guardrails m_guardrails;
    QString m_instructions;
};

ScriptedLanguageModel::ScriptedLanguageModel()
    : m_responder([](const Call &call) -> Answer {
        return GenerationError {GenerationError::Kind::Other, QStringLiteral("nothing scripted for ") + call.label};
    })
{ }

void ScriptedLanguageModel::answer(const QString &label, Json object)
{
    QMutexLocker lock(&m_mutex);
    // Indexing creates the label's queue on first use; answers and failures share it, so they come
    // back in the order they were queued.
    m_script[label].push_back(Answer(std::move(object)));
}

void ScriptedLanguageModel::fail(const QString &label, GenerationError::Kind kind, const QString &description)
{
    QMutexLocker lock(&m_mutex);
    m_script[label].push_back(Answer(GenerationError {kind, description}));
}

void ScriptedLanguageModel::setResponder(Responder responder)
{
    QMutexLocker lock(&m_mutex);
    m_responder = std::move(responder);
}

void ScriptedLanguageModel::setAvailability(ModelAvailability availability)
{
    QMutexLocker lock(&m_mutex);
    m_availability = availability;
}

void ScriptedLanguageModel::setContextSize(std::optional<int> tokens)
{
    QMutexLocker lock(&m_mutex);
    m_contextSize = tokens;
}

void ScriptedLanguageModel::setCharactersPerToken(double ratio)
{
    QMutexLocker lock(&m_mutex);
    m_charactersPerToken = ratio;
}

void ScriptedLanguageModel::setInstructionTokens(std::optional<int> tokens)
{
    QMutexLocker lock(&m_mutex);
    m_instructionTokens = tokens;
}

void ScriptedLanguageModel::setSchemaTokens(std::optional<int> tokens)
{
    QMutexLocker lock(&m_mutex);
    m_schemaTokens = tokens;
}

void ScriptedLanguageModel::failTokenCounts(std::optional<GenerationError> error)
{
    QMutexLocker lock(&m_mutex);
    // Passing none clears the error, and counting works again.
    m_countError = std::move(error);
}

QList<ScriptedLanguageModel::Call> ScriptedLanguageModel::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList ScriptedLanguageModel::labels() const
{
    QMutexLocker lock(&m_mutex);
    QStringList labels;
    for (const Call &call : m_calls)
        labels.append(call.label);
    return labels;
}

int ScriptedLanguageModel::tokenCountCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_tokenCountCalls;
}

ModelAvailability ScriptedLanguageModel::availability() const
{
    QMutexLocker lock(&m_mutex);
    return m_availability;
}

std::unique_ptr<LanguageModelSession> ScriptedLanguageModel::openSession(Guardrails guardrails,
                                                                         const QString &instructions)
{
    return std::make_unique<Session>(*this, guardrails, instructions);
}

std::optional<int> ScriptedLanguageModel::contextSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_contextSize;
}

Expected<int, GenerationError> ScriptedLanguageModel::instructionTokens(const QString &instructions)
{
    QMutexLocker lock(&m_mutex);
    return count(instructions, m_instructionTokens);
}

Expected<int, GenerationError> ScriptedLanguageModel::schemaTokens(const GenerationSchema &schema)
{
    QMutexLocker lock(&m_mutex);
    // Without a fixed count, the schema is measured by the length of its described text.
    return count(schema.describe(), m_schemaTokens);
}

Expected<int, GenerationError> ScriptedLanguageModel::promptTokens(const QString &prompt)
{
    QMutexLocker lock(&m_mutex);
    return count(prompt, std::nullopt);
}

// Call with `m_mutex` held: it is not recursive, so locking here would deadlock. The counter rises
// before any outcome, so failed counts are included. An error outranks a fixed count, which
// outranks the ratio: 10 characters at 4.0 give 2.5, rounded up to 3.
Expected<int, GenerationError> ScriptedLanguageModel::count(const QString &text, std::optional<int> fixed)
{
    ++m_tokenCountCalls;
    if (m_countError)
        return *m_countError;
    if (fixed)
        return *fixed;
    return int(std::ceil(double(text.size()) / m_charactersPerToken));
}

ScriptedLanguageModel::Answer ScriptedLanguageModel::take(Call call)
{
    QMutexLocker lock(&m_mutex);
    // Recorded before an answer is chosen, so calls that end in an error appear in the record too.
    m_calls.append(call);
    auto queued = m_script.find(call.label);
    if (queued != m_script.end() && !queued->empty()) {
        Answer answer = std::move(queued->front());
        // Each queued answer serves one call; a later call with the same label gets the next one.
        queued->pop_front();
        return answer;
    }
    // The responder is copied and run unlocked, so it can call this model's own methods without
    // deadlock, and a concurrent `setResponder` cannot destroy it while it runs.
    const Responder responder = m_responder;
    lock.unlock();
    return responder(call);
}

} // namespace ph::intelligence
