#pragma once

// Everything the on-device summary sends to the language model: the three
// instruction texts, the prompts, the known-parties note, and the generated
// types with their schemas. The texts are sent exactly as written here.

#include "core/Json.h"
#include "intelligence/LanguageModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ph::intelligence {

struct GeneratedAction
{
    QString task;
    QString owner;
    QString due;

    static GeneratedAction fromJson(const Json &value);
    Json toJson() const;
};

struct GeneratedPerson
{
    QString name;
    QString role;
    QString side;
    QString context;

    static GeneratedPerson fromJson(const Json &value);
    Json toJson() const;
};

// The answer of a map or reduce generation.
struct GeneratedOrvoSummary
{
    QString headline;
    QStringList keyPoints;
    QList<GeneratedAction> actionItems;
    QStringList openLoops;
    QString topicLabel;
    QList<GeneratedPerson> people;

    // The object must match summarySchema() (the model session checks it).
    static GeneratedOrvoSummary fromJson(const Json &value);
    Json toJson() const;
};

const GenerationSchema &summarySchema();
const GenerationSchema &actionSchema();
const GenerationSchema &personSchema();
// One property, "systems" (list of strings).
const GenerationSchema &systemsSchema();

QString mapInstructions();
QString reduceInstructions();
QString systemsInstructions();

// Output limits in tokens.
constexpr int kMapResponseTokens = 900;
constexpr int kReduceResponseTokens = 1400;
constexpr int kSystemsResponseTokens = 400;

// The minutes a prompt names: 1 below 60 seconds, else whole minutes.
qint64 promptMinutes(qint64 durationSeconds);
QString mapPrompt(qint64 durationSeconds, const QString &text);
QString reducePrompt(qint64 durationSeconds, const QString &notes);
QString systemsPrompt(const QString &chunkText);
// "Known other parties on this call: A, B. ..." or empty without names.
QString knownPartiesNote(const QStringList &names);

} // namespace ph::intelligence
