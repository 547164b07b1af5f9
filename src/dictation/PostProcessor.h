#pragma once

// Every transcript passes through PostProcessor before it is inserted: runs of
// white space become one blank, a text without any letter is dropped as
// noise, the vocabulary is applied, the first letter is capitalised and, when
// clean-up is on, a chat model tidies the text; its answer is kept only when
// its length is plausible (half to one and a half times the text's, unless
// the mode allows expansion) and the text goes on unchanged when the call
// fails.
//
// Log lines give counts only ("Raw transcription: 42 chars"): no dictated
// word, vocabulary entry or clean-up answer reaches the journal or the file
// log.

#include "dictation/CleanupClient.h"
#include "dictation/DictationSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ph::platform {
class UserDefaults;
}

namespace ph::dictation {

struct PostProcessor
{
    std::shared_ptr<const LLMCleanupClient> llmClient = std::make_shared<NoopCleanupClient>();
    QList<Vocabulary::Entry> vocabulary;
    bool cleanupEnabled = false;
    QString cleanupPrompt;
    bool allowsExpansion = false;

    // The final text (empty: nothing to insert). `done` runs on the main
    // thread, never inside the call, and not at all when `context` is gone.
    void process(const QString &text, QObject *context, std::function<void(const QString &)> done) const;

    // The text as process() gives it without a clean-up call: blanks
    // normalised, the vocabulary applied, the first letter capitalised;
    // empty when it holds no letter. Logs nothing.
    QString withoutCleanup(const QString &text) const;

    // Steps of process(), for the benchmarks and tests.
    static QString normalise(const QString &text);
    static bool holdsLetter(const QString &text);
    // Each entry in order on whole words; entries whose `from` is blank once
    // trimmed are skipped. `fired`, when given, counts the entries that
    // changed the text.
    QString applyVocabulary(const QString &text, int *fired = nullptr) const;
    static QString capitaliseFirst(const QString &text);
    // Whether a clean-up answer of `answer` characters may replace `original`.
    static bool plausibleLength(qsizetype original, qsizetype answer, bool allowsExpansion);

    // "<n> chars": how a text appears in a log line.
    static QString summary(const QString &text);
};

// Clean-up instructions per front application, read from the setting
// "cleanup.perAppRules" (a JSON array of rules) on every call; a rule that
// does not decode is left out. Nothing in the application writes them.
namespace PerAppPrompts {

struct Rule
{
    QUuid id;
    QString bundleIdentifier; // the application: its desktop id
    QString displayName;
    QString prompt;

    friend bool operator==(const Rule &a, const Rule &b)
    {
        return a.bundleIdentifier == b.bundleIdentifier && a.displayName == b.displayName && a.prompt == b.prompt;
    }
    static Rule fromJson(const Json &value);
    Json toJson() const;
};

QList<Rule> rules(const platform::UserDefaults &defaults);
// The prompt of the first rule for exactly this application id (the prompt
// even when empty); none without an id or a rule.
std::optional<QString> prompt(const platform::UserDefaults &defaults, const std::optional<QString> &applicationId);

} // namespace PerAppPrompts

} // namespace ph::dictation
