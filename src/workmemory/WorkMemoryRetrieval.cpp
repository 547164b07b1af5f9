#include "workmemory/WorkMemoryRetrieval.h"

#include "workmemory/WorkMemoryText.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ph::workmemory::WorkMemoryRetrieval {

namespace {

bool isWordByte(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '_'
        || byte >= 0x80;
}

struct Features
{
    std::vector<qsizetype> counts; // per term-list entry, 0 when absent
    std::vector<bool> field;
    std::vector<bool> domain;
    double length = 0;
};

// A text folded for the excerpt search: each character decomposed, without
// its marks and case-folded; `owner` maps each folded unit to its character.
struct Folded
{
    QString text;
    std::vector<qsizetype> owner;
};

Folded fold(const QString &text, const std::vector<qsizetype> &bounds)
{
    Folded folded;
    folded.text.reserve(text.size());
    folded.owner.reserve(size_t(text.size()));
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const QStringView character = QStringView(text).sliced(bounds[i], bounds[i + 1] - bounds[i]);
        QString plain;
        if (character.size() == 1 && character[0].unicode() < 0x80) {
            plain = character.toString();
        } else {
            const QString decomposed = character.toString().normalized(QString::NormalizationForm_D);
            for (QChar c : decomposed)
                if (!c.isMark())
                    plain.append(c);
        }
        plain = plain.toCaseFolded();
        folded.text.append(plain);
        folded.owner.insert(folded.owner.end(), size_t(plain.size()), qsizetype(i));
    }
    return folded;
}

QString foldTerm(const QString &term)
{
    const QString decomposed = term.normalized(QString::NormalizationForm_D);
    QString plain;
    for (QChar c : decomposed)
        if (!c.isMark())
            plain.append(c);
    return plain.toCaseFolded();
}

struct Range
{
    qsizetype start; // characters
    qsizetype end;
};

struct Find
{
    Range range;
    int term;
};

std::optional<Range> bestWindowCentre(const Folded &folded, const QStringList &foldedTerms, qsizetype characters,
                                      qsizetype window, const std::vector<Range> &chosen)
{
    std::vector<Find> finds;
    std::vector<int> hits(size_t(foldedTerms.size()), 0);
    for (int t = 0; t < foldedTerms.size(); ++t) {
        const QString &term = foldedTerms[t];
        if (term.isEmpty())
            continue;
        qsizetype from = 0;
        for (int found = 0; found < 40; ++found) {
            const qsizetype at = folded.text.indexOf(term, from);
            if (at < 0)
                break;
            from = at + term.size();
            const Range range {folded.owner[size_t(at)], folded.owner[size_t(at + term.size() - 1)] + 1};
            const bool inside = std::any_of(chosen.begin(), chosen.end(), [&](const Range &w) {
                return range.start >= w.start && range.start < w.end;
            });
            if (inside)
                continue;
            finds.push_back({range, t});
            ++hits[size_t(t)];
        }
    }
    if (finds.empty())
        return std::nullopt;
    const Find *best = nullptr;
    int bestDistinct = -1;
    double bestWeight = 0;
    for (const Find &c : finds) {
        const qsizetype ws = std::max<qsizetype>(0, c.range.start - window / 3);
        const qsizetype we = std::min(characters, ws + window);
        std::vector<bool> seen(size_t(foldedTerms.size()), false);
        int distinct = 0;
        double weight = 0;
        for (const Find &f : finds) {
            if (f.range.start < ws || f.range.end > we)
                continue;
            if (!seen[size_t(f.term)]) {
                seen[size_t(f.term)] = true;
                ++distinct;
            }
            weight += 1.0 / hits[size_t(f.term)];
        }
        if (distinct > bestDistinct || (distinct == bestDistinct && weight > bestWeight)) {
            best = &c;
            bestDistinct = distinct;
            bestWeight = weight;
        }
    }
    return best->range;
}

Range clipWindow(const Range &centre, const QString &text, const std::vector<qsizetype> &bounds, qsizetype window)
{
    const qsizetype n = qsizetype(bounds.size()) - 1;
    const auto isSpace = [&](qsizetype i) {
        return bounds[size_t(i + 1)] - bounds[size_t(i)] == 1 && text[bounds[size_t(i)]] == u' ';
    };
    qsizetype from = std::max<qsizetype>(0, centre.start - window / 3);
    qsizetype to = std::min(n, from + window);
    if (from > 0) {
        for (qsizetype i = from; i < to; ++i) {
            if (isSpace(i)) {
                from = i + 1;
                break;
            }
        }
    }
    if (to < n) {
        for (qsizetype i = to - 1; i >= from; --i) {
            if (isSpace(i)) {
                to = i;
                break;
            }
        }
    }
    return {from, to};
}

QString slice(const QString &text, const std::vector<qsizetype> &bounds, qsizetype from, qsizetype to)
{
    return text.sliced(bounds[size_t(from)], bounds[size_t(to)] - bounds[size_t(from)]);
}

} // namespace

const QSet<QString> &stopWords()
{
    static const QSet<QString> words {
        QStringLiteral("the"),   QStringLiteral("a"),      QStringLiteral("an"),    QStringLiteral("and"),
        QStringLiteral("or"),    QStringLiteral("of"),     QStringLiteral("to"),    QStringLiteral("in"),
        QStringLiteral("on"),    QStringLiteral("at"),     QStringLiteral("for"),   QStringLiteral("with"),
        QStringLiteral("is"),    QStringLiteral("was"),    QStringLiteral("am"),    QStringLiteral("are"),
        QStringLiteral("were"),  QStringLiteral("be"),     QStringLiteral("been"),  QStringLiteral("it"),
        QStringLiteral("this"),  QStringLiteral("that"),   QStringLiteral("these"), QStringLiteral("those"),
        QStringLiteral("i"),     QStringLiteral("we"),     QStringLiteral("they"),  QStringLiteral("he"),
        QStringLiteral("she"),   QStringLiteral("you"),    QStringLiteral("my"),    QStringLiteral("our"),
        QStringLiteral("their"), QStringLiteral("what"),   QStringLiteral("which"), QStringLiteral("who"),
        QStringLiteral("whom"),  QStringLiteral("when"),   QStringLiteral("where"), QStringLiteral("why"),
        QStringLiteral("how"),   QStringLiteral("did"),    QStringLiteral("do"),    QStringLiteral("does"),
        QStringLiteral("done"),  QStringLiteral("about"),  QStringLiteral("from"),  QStringLiteral("by"),
        QStringLiteral("as"),    QStringLiteral("if"),     QStringLiteral("then"),  QStringLiteral("there"),
        QStringLiteral("here"),  QStringLiteral("so"),     QStringLiteral("but"),   QStringLiteral("not"),
        QStringLiteral("any"),   QStringLiteral("all"),    QStringLiteral("can"),   QStringLiteral("could"),
        QStringLiteral("would"), QStringLiteral("should"),
    };
    return words;
}

QStringList tokens(QStringView text)
{
    QStringList result;
    qsizetype start = -1;
    qsizetype i = 0;
    const auto flush = [&](qsizetype end) {
        if (start >= 0 && end > start)
            result.append(lowerFull(text.sliced(start, end - start)));
        start = -1;
    };
    while (i < text.size()) {
        char32_t scalar = text[i].unicode();
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (isWordScalar(scalar)) {
            if (start < 0)
                start = i;
        } else {
            flush(i);
        }
        i += width;
    }
    flush(text.size());
    return result;
}

QStringList terms(QStringView question)
{
    QStringList result = tokens(question);
    result.removeIf([](const QString &token) { return stopWords().contains(token); });
    return result;
}

qsizetype wordCount(QByteArrayView term, QByteArrayView text)
{
    const qsizetype m = term.size();
    const qsizetype n = text.size();
    if (m == 0 || n < m)
        return 0;
    const auto *t = reinterpret_cast<const unsigned char *>(text.data());
    const auto *w = reinterpret_cast<const unsigned char *>(term.data());
    qsizetype count = 0;
    qsizetype j = 0;
    while (j <= n - m) {
        bool match = true;
        for (qsizetype k = 0; k < m; ++k) {
            unsigned char c = t[j + k];
            if (c >= 'A' && c <= 'Z')
                c = c - 'A' + 'a';
            if (c != w[k]) {
                match = false;
                break;
            }
        }
        if (match && (j == 0 || !isWordByte(t[j - 1])) && (j + m == n || !isWordByte(t[j + m]))) {
            ++count;
            j += m;
        } else {
            ++j;
        }
    }
    return count;
}

QList<Hit> rank(const QString &question, const QList<Candidate> &candidates, const QDateTime &now, qsizetype limit)
{
    const QStringList termList = terms(question);
    if (termList.isEmpty() || candidates.isEmpty() || limit <= 0)
        return {};
    std::vector<QByteArray> termBytes;
    termBytes.reserve(size_t(termList.size()));
    for (const QString &term : termList)
        termBytes.push_back(term.toUtf8());
    const size_t termCount = termBytes.size();

    std::vector<Features> features(size_t(candidates.size()));
    QHash<QString, double> df;
    double totalLength = 0;
    for (qsizetype c = 0; c < candidates.size(); ++c) {
        const Candidate &candidate = candidates[c];
        const QByteArray text = candidate.text.toUtf8();
        const QByteArray title = candidate.windowTitle.value_or(QString()).toUtf8();
        const QByteArray domain = candidate.domain.value_or(QString()).toUtf8();
        Features &f = features[size_t(c)];
        f.counts.assign(termCount, 0);
        f.field.assign(termCount, false);
        f.domain.assign(termCount, false);
        f.length = double(text.size());
        totalLength += f.length;
        for (size_t t = 0; t < termCount; ++t) {
            f.counts[t] = wordCount(termBytes[t], text);
            f.domain[t] = wordCount(termBytes[t], domain) > 0;
            f.field[t] = f.domain[t] || wordCount(termBytes[t], title) > 0;
            if (f.counts[t] > 0 || f.field[t])
                df[termList[qsizetype(t)]] += 1;
        }
    }
    const double n = double(candidates.size());
    const double avgLength = std::max(totalLength / n, 1.0);

    struct Scored
    {
        qsizetype index;
        double score;
    };
    std::vector<Scored> scored;
    for (qsizetype c = 0; c < candidates.size(); ++c) {
        const Features &f = features[size_t(c)];
        const double k = ((f.length / avgLength) * 0.75 + 0.25) * 1.2;
        double score = 0;
        qsizetype matched = 0;
        bool anyDomain = false;
        for (size_t t = 0; t < termCount; ++t) {
            const double tf = double(f.counts[t]);
            if (tf > 0 || f.field[t])
                ++matched;
            if (f.domain[t])
                anyDomain = true;
            if (tf == 0 && !f.field[t])
                continue;
            const double d = df.value(termList[qsizetype(t)], 0.0);
            const double idf = std::max(std::log(((n - d) + 0.5) / (d + 0.5) + 1.0), 0.05);
            double part = ((tf * 2.2) * idf) / (k + tf);
            if (f.field[t])
                part = (idf * 1.5) + part;
            if (f.domain[t])
                part = part + 3.0;
            score = score + part;
        }
        if (!(score > 0))
            continue;
        const double coverage = double(matched) / double(termCount);
        if (coverage < 0.5 && !anyDomain)
            continue;
        const double days = double(candidates[c].capturedAt.msecsTo(now)) / 1000.0 / 86400.0;
        if (days >= 0)
            score *= std::exp(days / -7.0) * 0.4 + 0.6;
        scored.push_back({c, score});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });

    QHash<QString, int> perSurface;
    QList<Hit> hits;
    for (const Scored &s : scored) {
        if (hits.size() >= limit)
            break;
        const Candidate &candidate = candidates[s.index];
        int &kept = perSurface[surfaceKey(candidate)];
        if (kept >= 2)
            continue;
        ++kept;
        QString source = candidate.text;
        const QString title = candidate.windowTitle.value_or(QString());
        if (!title.isEmpty() && source.startsWith(title)) {
            const std::vector<qsizetype> bounds = graphemeBoundaries(source);
            const qsizetype characters = qsizetype(graphemeBoundaries(title).size()) - 1;
            const qsizetype cut = bounds[size_t(std::min<qsizetype>(characters, qsizetype(bounds.size()) - 1))];
            source = source.sliced(cut).trimmed();
        }
        hits.append({candidate, s.score, snippet(source, termList, kSnippetBudget)});
    }
    return hits;
}

QString surfaceKey(const Candidate &candidate)
{
    static const TextPatterns noise({
        QStringLiteral("[\u25d0\u25d1\u25d2\u25d3\u25d4\u25d5\u2733\u273b\u23fa\u00b7]"),
        QStringLiteral("\\s*\u2014\\s*\\d{2,3}\u00d7\\d{2,3}\\s*$"),
        QStringLiteral("\\s*\u2014\\s*[^\u2014]*\u25c2[^\u2014]*$"),
        QStringLiteral("\\s*-\\s*\\d+ new items"),
    });
    const QString base
        = candidate.windowTitle && !candidate.windowTitle->isEmpty() ? *candidate.windowTitle : candidate.appName;
    QString clean = collapseSpaces(noise.replaceEach(base));
    qsizetype begin = 0;
    qsizetype end = clean.size();
    while (begin < end && (clean[begin] == u' ' || clean[begin] == u'\t'))
        ++begin;
    while (end > begin && (clean[end - 1] == u' ' || clean[end - 1] == u'\t'))
        --end;
    clean = clean.sliced(begin, end - begin);
    const QString domain = candidate.domain.value_or(QString());
    const QString prefix = domain.isEmpty() || domain == QLatin1String("newtab")
        ? QStringLiteral("win:") + candidate.appName
        : QStringLiteral("host:") + domain;
    return prefix + u'|' + clean;
}

QString snippet(const QString &text, const QStringList &termList, int budget)
{
    const std::vector<qsizetype> bounds = graphemeBoundaries(text);
    const qsizetype n = qsizetype(bounds.size()) - 1;
    if (n <= budget)
        return text;
    const qsizetype window = budget < 360 ? 120 : budget / 3;
    const Folded folded = fold(text, bounds);
    QStringList foldedTerms;
    for (const QString &term : termList)
        foldedTerms.append(foldTerm(term));
    std::vector<Range> chosen;
    for (int pass = 0; pass < 3; ++pass) {
        const std::optional<Range> centre = bestWindowCentre(folded, foldedTerms, n, window, chosen);
        if (!centre)
            break;
        chosen.push_back(clipWindow(*centre, text, bounds, window));
    }
    const QString dots = QStringLiteral("...");
    if (chosen.empty())
        return slice(text, bounds, 0, budget) + dots;
    std::stable_sort(chosen.begin(), chosen.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    QStringList pieces;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const QString piece = slice(text, bounds, chosen[i].start, chosen[i].end).trimmed();
        if (piece.isEmpty())
            continue;
        pieces.append(i > 0 || chosen[i].start != 0 ? dots + piece : piece);
    }
    QString result = pieces.join(u'\n');
    if (chosen.back().end != n)
        result += dots;
    return result;
}

} // namespace ph::workmemory::WorkMemoryRetrieval
