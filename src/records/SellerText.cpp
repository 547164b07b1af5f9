/*
 * Filters and tidies seller texts before display. cleanSellerText is the common gate: it trims a
 * text and drops it when the phrase expression matches, and both the shared-text search and the
 * competitor reason build on it. dedupeTextPairs works apart from that gate, with its own
 * trimming, edge stripping and dash replacement.
 */
#include "records/SellerText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace ph::records {
namespace {

// The pipeline's phrases, matched as whole words with Unicode word boundaries.
const QRegularExpression &pipelinePhrases()
{
    // Built once, on the first call, and then shared; C++ guarantees that concurrent first calls
    // initialize it a single time.
    static const QRegularExpression expression = [] {
        const QStringList phrases {
            QStringLiteral("onboarding"),    QStringLiteral("product research"),
            QStringLiteral("from crawl"),    QStringLiteral("from analysis"),
            QStringLiteral("pages_fetched"), QStringLiteral("fetch_errors"),
            QStringLiteral("provenance"),    QStringLiteral("asr"),
            QStringLiteral("misspell"),      QStringLiteral("also heard as"),
            QStringLiteral("whisper alias"), QStringLiteral("keyterm"),
            QStringLiteral("stt"),
        };
        QStringList alternatives;
        for (const QString &phrase : phrases)
            alternatives.append(
                QRegularExpression::escape(phrase).replace(QStringLiteral("\\ "), QStringLiteral("\\s+")));
        // The group makes both word boundaries apply to every phrase. Underscore is a word
        // character, so "asr_score" does not match "asr", nor does "misspelled" match "misspell".
        QRegularExpression built(QStringLiteral("\\b(?:") + alternatives.join(u'|') + QStringLiteral(")\\b"),
                                 QRegularExpression::CaseInsensitiveOption
                                     | QRegularExpression::UseUnicodePropertiesOption);
        built.optimize();
        return built;
    }();
    return expression;
}

QString withPlainDashes(QString text)
{
    text.replace(QChar(0x2014), u'-');
    text.replace(QChar(0x2013), u'-');
    return text;
}

QString stripEdgePunctuation(const QString &text)
{
    static const QString edge = QStringLiteral(".!?;:, ");
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && edge.contains(text.at(begin)))
        ++begin;
    // The end > begin test stops text made of punctuation alone from running past the start; it
    // becomes empty.
    while (end > begin && edge.contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<QString> cleanSellerText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || pipelinePhrases().match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> cleanSellerTexts(const QList<std::optional<QString>> &texts)
{
    // One entry can't show that a text is shared.
    if (texts.size() < 2)
        return std::nullopt;
    std::optional<QString> common;
    for (const auto &text : texts) {
        const std::optional<QString> cleaned = cleanSellerText(text);
        if (!cleaned)
            return std::nullopt;
        // Compares cleaned texts, so differences in outer blanks don't matter.
        if (common && *common != *cleaned)
            return std::nullopt;
        common = cleaned;
    }
    return common;
}

QList<TextPair> dedupeTextPairs(const std::optional<QList<OptionalTextPair>> &pairs, qsizetype limit)
{
    // A limit of zero or less has to return here, because the loop tests for equality after
    // appending and would run past it.
    QList<TextPair> result;
    if (!pairs || limit <= 0)
        return result;
    QSet<QString> seen;
    for (const auto &[first, second] : *pairs) {
        if (!first || first->trimmed().isEmpty())
            continue;
        const QString lead = withPlainDashes(stripEdgePunctuation(first->trimmed()));
        // Checked before the key is recorded, so a pair without a second text doesn't block a
        // later complete pair with the same first text.
        if (!second || second->trimmed().isEmpty())
            continue;
        // Taken after stripping and dash replacement, so "Slow setup." and "slow setup" count as
        // repeats.
        const QString key = lead.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append({lead, withPlainDashes(second->trimmed())});
        if (result.size() == limit)
            break;
    }
    return result;
}

std::optional<QString> competitorReason(const std::optional<QString> &name, const std::optional<QString> &reason)
{
    // A reason dropped for naming the pipeline is replaced just like an absent one.
    if (std::optional<QString> cleaned = cleanSellerText(reason))
        return cleaned;
    if (name && !name->trimmed().isEmpty())
        return QStringLiteral("Buyers often evaluate %1 when comparing options in your category.").arg(name->trimmed());
    return std::nullopt;
}

} // namespace ph::records
