/*
 * Turns a raw transcript into the text to insert and looks up per-application prompts. process()
 * normalises, tests for letters, applies the vocabulary and capitalises, in that order, then may
 * pass the result to the clean-up client; a failed or implausible answer falls back to the locally
 * corrected text. Its exits share one finish closure, which delivers from the event loop.
 * withoutCleanup() repeats the same local steps synchronously, so a change to their order concerns
 * both. The prompt lookup parses the stored rules afresh on each call and shares no state with the
 * processor.
 */
#include "dictation/PostProcessor.h"

#include "core/JsonRecord.h"
#include "core/Log.h"
#include "dictation/DictationTranscriber.h"
#include "dictation/PreferencesStore.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace ph::dictation {

QString PostProcessor::summary(const QString &text)
{
    return QStringLiteral("%1 chars").arg(characterCount(text));
}

QString PostProcessor::normalise(const QString &text)
{
    // Static, so the pattern is compiled once. Without the Unicode option \s covers ASCII white
    // space only and a no-break space would stay in the text.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(whitespace, QStringLiteral(" "));
    return result.trimmed();
}

bool PostProcessor::holdsLetter(const QString &text)
{
    // UCS-4 joins surrogate pairs, so a letter outside the basic plane is classed as a letter and
    // not as two surrogates. Combining marks count too; digits and punctuation do not, so "42..."
    // gives false.
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing: return true;
        default: break;
        }
    }
    return false;
}

QString PostProcessor::applyVocabulary(const QString &text, int *fired) const
{
    // Each entry works on the result of the one before: with foo→bar then bar→baz, "foo" ends as
    // "baz" and both entries count as fired.
    QString result = text;
    int count = 0;
    for (const Vocabulary::Entry &entry : vocabulary) {
        // An empty pattern would match at every word boundary and put the
        // replacement between all words.
        if (entry.from.trimmed().isEmpty())
            continue;
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (entry.caseInsensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        // Escaping makes a dot in an entry match only a dot, and the \b on both sides keeps "cat"
        // from matching inside "category".
        const QRegularExpression pattern(
            QStringLiteral("\\b") + QRegularExpression::escape(entry.from) + QStringLiteral("\\b"), options);
        if (!pattern.isValid())
            continue;
        // The replacement goes in literally: no "$1" or "\1" references.
        QString replaced;
        // End of the part of `result` already copied. For cat→dog in "the cat sat" the match spans
        // 4 to 7: "the " and "dog" are appended, `from` becomes 7, and the tail " sat" follows
        // after the loop.
        qsizetype from = 0;
        bool changed = false;
        bool matched = false;
        QRegularExpressionMatchIterator it = pattern.globalMatch(result);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            matched = true;
            replaced += QStringView(result).mid(from, match.capturedStart() - from);
            replaced += entry.to;
            from = match.capturedEnd();
            // A match that already reads like the replacement does not count: a case-insensitive
            // qt→Qt leaves "Qt" as it is and has not fired.
            changed = changed || match.captured() != entry.to;
        }
        if (!matched)
            continue;
        replaced += QStringView(result).mid(from);
        result = replaced;
        if (changed)
            ++count;
    }
    if (fired)
        *fired = count;
    return result;
}

QString PostProcessor::capitaliseFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two UTF-16 units, and half of one has no upper
    // case. The upper-case form may be longer than the original: "ßa" becomes "SSa".
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toUpper() + text.mid(length);
}

bool PostProcessor::plausibleLength(qsizetype original, qsizetype answer, bool allowsExpansion)
{
    if (allowsExpansion)
        return true;
    // Both limits are inclusive: for 40 characters, 20 to 60 pass and 61 (1.525) does not. An
    // original of 0 counts as 1 to avoid dividing by zero.
    const double ratio = double(answer) / double(original == 0 ? 1 : original);
    return ratio >= 0.5 && ratio <= 1.5;
}

QString PostProcessor::withoutCleanup(const QString &text) const
{
    const QString normalised = normalise(text);
    // The letter test comes before the vocabulary, as in process(), so an entry that would turn
    // "42" into a word never gets to see it.
    return holdsLetter(normalised) ? capitaliseFirst(applyVocabulary(normalised)) : QString();
}

void PostProcessor::process(const QString &text, QObject *context, std::function<void(const QString &)> done) const
{
    QPointer<QObject> guard = context;
    // A null guard alone could mean either that no context was given or that it has been
    // destroyed; only the second must silence `done`.
    const bool hasContext = context != nullptr;
    const auto finish = [guard, hasContext, done](const QString &result) {
        // The guard is tested when the timer fires, not when it is set, so a context destroyed in
        // between still prevents the call.
        QTimer::singleShot(0, QCoreApplication::instance(), [guard, hasContext, done, result] {
            if (hasContext && !guard)
                return;
            done(result);
        });
    };

    const QString normalised = normalise(text);
    if (normalised.isEmpty())
        return finish(QString());
    const Log::Category &log = Log::dictation();
    if (!holdsLetter(normalised)) {
        log.info(QStringLiteral("Discarded non-speech transcription: ") + summary(normalised));
        return finish(QString());
    }
    log.info(QStringLiteral("Raw transcription: ") + summary(normalised));

    int fired = 0;
    const QString corrected = capitaliseFirst(applyVocabulary(normalised, &fired));
    if (fired > 0)
        log.info(QStringLiteral("Vocabulary fired: %1 of %2 entries").arg(fired).arg(vocabulary.size()));
    // A null client is allowed and acts like clean-up being off.
    if (!cleanupEnabled || !llmClient)
        return finish(corrected);

    // Copied to a local so that the callback captures values and not `this`: the processor may be
    // changed or destroyed while the request is under way.
    const bool expansion = allowsExpansion;
    llmClient->cleanup(
        corrected, cleanupPrompt, context, [corrected, expansion, finish](const LLMCleanupClient::Result &answer) {
            const Log::Category &network = Log::network();
            if (!answer) {
                network.error(QStringLiteral("LLM cleanup failed (kept raw text): ") + answer.error().describe());
                return finish(corrected);
            }
            const QString &cleaned = answer.value();
            // The answer is measured against the corrected text, which is what the client was
            // sent, not against the raw transcript.
            const qsizetype before = characterCount(corrected);
            const qsizetype after = characterCount(cleaned);
            if (!plausibleLength(before, after, expansion)) {
                const double ratio = double(after) / double(before == 0 ? 1 : before);
                network.error(QStringLiteral("Cleanup rejected (length ratio %1) — kept raw text")
                                  .arg(QString::asprintf("%.2f", ratio)));
                return finish(corrected);
            }
            // The delivered text would be the same either way; leaving here only skips the log
            // line.
            if (cleaned == corrected)
                return finish(corrected);
            Log::dictation().info(QStringLiteral("LLM cleanup: ") + summary(corrected) + QStringLiteral(" → ")
                                  + summary(cleaned));
            finish(cleaned);
        });
}

namespace PerAppPrompts {
namespace {

// One table serves both fromJson and toJson, so a field added here is read and written alike.
constexpr std::tuple ruleFields {
    wire::fieldAs<UuidCodec>("id", &Rule::id),
    wire::field("bundleIdentifier", &Rule::bundleIdentifier),
    wire::field("displayName", &Rule::displayName),
    wire::field("prompt", &Rule::prompt),
};

} // namespace

Rule Rule::fromJson(const Json &value)
{
    return wire::decodeFields<Rule>(value, "per-application rule", ruleFields);
}

Json Rule::toJson() const
{
    return wire::encodeFields(*this, ruleFields);
}

QList<Rule> rules(const platform::UserDefaults &defaults)
{
    const QVariant stored = defaults.object(QString::fromLatin1(Keys::PerAppRules));
    const std::optional<Json> parsed = storedJsonArray(stored);
    if (!parsed)
        return {};
    return wire::readEach<Rule>(*parsed).items;
}

std::optional<QString> prompt(const platform::UserDefaults &defaults, const std::optional<QString> &applicationId)
{
    if (!applicationId)
        return std::nullopt;
    // The comparison is exact and case-sensitive: a rule for "Editor" does not apply to "editor".
    // With duplicate rules the earlier one in the stored array wins.
    for (const Rule &rule : rules(defaults)) {
        if (rule.bundleIdentifier == *applicationId)
            return rule.prompt;
    }
    return std::nullopt;
}

} // namespace PerAppPrompts

} // namespace ph::dictation
