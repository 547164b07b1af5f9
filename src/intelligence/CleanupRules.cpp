#include "intelligence/CleanupRules.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace ph::intelligence {

namespace {

// Calls f(codePoint, utf16Piece) for every code point of the text.
template<typename F> void forEachCodePoint(QStringView text, F &&f)
{
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype n = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            n = 2;
        }
        f(c, text.mid(i, n));
        i += n;
    }
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c) || QChar::isMark(c);
}

bool hasLetter(QStringView text)
{
    bool found = false;
    forEachCodePoint(text, [&](char32_t c, QStringView) { found = found || QChar::isLetter(c); });
    return found;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

const QSet<QString> &nonNameWords()
{
    static const QSet<QString> words {
        QStringLiteral("you"),      QStringLiteral("your"),       QStringLiteral("yours"),
        QStringLiteral("them"),     QStringLiteral("they"),       QStringLiteral("their"),
        QStringLiteral("theirs"),   QStringLiteral("me"),         QStringLiteral("my"),
        QStringLiteral("mine"),     QStringLiteral("us"),         QStringLiteral("we"),
        QStringLiteral("our"),      QStringLiteral("ours"),       QStringLiteral("i"),
        QStringLiteral("he"),       QStringLiteral("him"),        QStringLiteral("his"),
        QStringLiteral("she"),      QStringLiteral("her"),        QStringLiteral("hers"),
        QStringLiteral("it"),       QStringLiteral("someone"),    QStringLiteral("somebody"),
        QStringLiteral("anyone"),   QStringLiteral("everyone"),   QStringLiteral("nobody"),
        QStringLiteral("no one"),   QStringLiteral("the user"),   QStringLiteral("user"),
        QStringLiteral("the rep"),  QStringLiteral("rep"),        QStringLiteral("the customer"),
        QStringLiteral("customer"), QStringLiteral("the client"), QStringLiteral("client"),
        QStringLiteral("the team"), QStringLiteral("team"),       QStringLiteral("the prospect"),
        QStringLiteral("prospect"), QStringLiteral("attendee"),   QStringLiteral("attendees"),
        QStringLiteral("speaker"),  QStringLiteral("unknown"),    QStringLiteral("n/a"),
        QStringLiteral("none"),     QStringLiteral("tbd"),
    };
    return words;
}

const QSet<QString> &systemStopWords()
{
    static const QSet<QString> words {
        QStringLiteral("are"),  QStringLiteral("is"),   QStringLiteral("was"),  QStringLiteral("were"),
        QStringLiteral("the"),  QStringLiteral("and"),  QStringLiteral("or"),   QStringLiteral("but"),
        QStringLiteral("we"),   QStringLiteral("they"), QStringLiteral("you"),  QStringLiteral("i"),
        QStringLiteral("to"),   QStringLiteral("of"),   QStringLiteral("for"),  QStringLiteral("that"),
        QStringLiteral("this"), QStringLiteral("with"), QStringLiteral("have"), QStringLiteral("has"),
        QStringLiteral("had"),  QStringLiteral("do"),   QStringLiteral("does"), QStringLiteral("did"),
        QStringLiteral("yes"),
    };
    return words;
}

QSet<QString> matchWordSet(const QString &text)
{
    const QStringList words = matchWords(text);
    return QSet<QString>(words.begin(), words.end());
}

// Calls `visit` with each word of `text` as matchWords gives them (runs of
// word characters, lower case), each a view into one lowered copy, until
// `visit` returns false.
template<typename Visit> void forEachMatchWord(const QString &text, Visit &&visit)
{
    const QString lowered = text.toLower();
    const QStringView all(lowered);
    qsizetype start = -1;
    bool going = true;
    forEachCodePoint(all, [&](char32_t c, QStringView piece) {
        const qsizetype at = piece.data() - all.data();
        if (isWordCharacter(c)) {
            if (start < 0)
                start = at;
        } else if (start >= 0) {
            going = going && visit(all.mid(start, at - start));
            start = -1;
        }
    });
    if (going && start >= 0)
        visit(all.mid(start));
}

bool setsNest(const QSet<QString> &a, const QSet<QString> &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a.contains(b) || b.contains(a);
}

} // namespace

int graphemeLength(const QString &text)
{
    // Plain ASCII text has one character per code unit except "\r\n".
    bool simple = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r') {
            simple = false;
            break;
        }
    }
    if (simple)
        return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemeLeft(const QString &text, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype position = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++taken;
    }
    return text.left(position);
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString alphanumericKey(QStringView text)
{
    QString key;
    key.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, QStringView piece) {
        if (isWordCharacter(c))
            key += piece;
    });
    return key;
}

QString lowerKey(const QString &text)
{
    return alphanumericKey(text.toLower());
}

QString normalizedForMatching(const QString &text)
{
    const QString lowered = text.toLower();
    QString out;
    out.reserve(lowered.size());
    bool pendingSpace = false;
    forEachCodePoint(lowered, [&](char32_t c, QStringView piece) {
        if (!isWordCharacter(c)) {
            pendingSpace = true;
            return;
        }
        if (pendingSpace && !out.isEmpty())
            out += u' ';
        pendingSpace = false;
        out += piece;
    });
    return out;
}

QStringList matchWords(const QString &text)
{
    return normalizedForMatching(text).split(u' ', Qt::SkipEmptyParts);
}

QStringList splitWords(QStringView text)
{
    QStringList words;
    QString current;
    forEachCodePoint(text, [&](char32_t c, QStringView piece) {
        if (isWordCharacter(c)) {
            current += piece;
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    });
    if (!current.isEmpty())
        words.append(current);
    return words;
}

QStringList spaceWords(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

Side parseSide(const QString &label)
{
    static const QSet<QString> ours {
        QStringLiteral("ours"),   QStringLiteral("our side"), QStringLiteral("our"), QStringLiteral("us"),
        QStringLiteral("seller"), QStringLiteral("rep"),      QStringLiteral("you"), QStringLiteral("me"),
    };
    static const QSet<QString> theirs {
        QStringLiteral("theirs"),   QStringLiteral("their side"), QStringLiteral("their"),    QStringLiteral("them"),
        QStringLiteral("customer"), QStringLiteral("client"),     QStringLiteral("prospect"),
    };
    const QString key = label.trimmed().toLower();
    if (ours.contains(key))
        return Side::Ours;
    if (theirs.contains(key))
        return Side::Theirs;
    return Side::Unknown;
}

bool isGenericSpeakerLabel(const QString &text)
{
    const QString lowered = text.trimmed().toLower();
    static const QString prefix = QStringLiteral("speaker");
    if (!lowered.startsWith(prefix))
        return false;
    qsizetype i = prefix.size();
    while (i < lowered.size() && lowered.at(i) == u' ')
        ++i;
    if (i < lowered.size() && lowered.at(i).isLetter())
        ++i;
    const QStringView rest = QStringView(lowered).mid(i);
    if (rest.isEmpty())
        return false;
    return std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isNumber(); });
}

Person mergePerson(const Person &first, const Person &second)
{
    Person merged;
    const QString name = graphemeLength(second.name) > graphemeLength(first.name) ? second.name : first.name;
    merged.name = name.trimmed();
    merged.role = recorder::nilIfPlaceholder(first.role ? first.role : second.role);
    merged.side = first.side != Side::Unknown ? first.side : second.side;
    merged.context = recorder::nilIfPlaceholder(first.context ? first.context : second.context);
    return merged;
}

QList<Person> cleanPeople(const QList<Person> &people)
{
    QList<Person> result;
    for (const Person &person : people) {
        const QString name = person.name.trimmed();
        if (name.isEmpty() || nonNameWords().contains(name.toLower()) || isGenericSpeakerLabel(name)
            || graphemeLength(name) < 2 || !hasLetter(name))
            continue;
        const auto match = std::find_if(result.begin(), result.end(), [&](const Person &kept) {
            return recorder::namesMatch(kept.name, person.name);
        });
        if (match != result.end())
            *match = mergePerson(*match, person);
        else
            result.append(person);
    }
    return result;
}

QList<Person> reconcilePeople(const QList<Person> &people, const QSet<QString> &knownNames)
{
    QSet<QString> known;
    for (const QString &name : knownNames)
        known.insert(name.toLower());
    QList<Person> result;
    for (Person person : people) {
        const QString name = person.name.trimmed();
        if (name.isEmpty() || name.compare(u"Unknown participant", Qt::CaseInsensitive) == 0)
            continue;
        if (person.side == Side::Theirs && !known.isEmpty() && !known.contains(name.toLower()))
            person.side = Side::Unknown;
        result.append(person);
    }
    return result;
}

bool wordSetsNest(const QString &a, const QString &b)
{
    return setsNest(matchWordSet(a), matchWordSet(b));
}

QStringList keepOverlapping(const QStringList &items, const QStringList &reference)
{
    QList<QSet<QString>> referenceSets;
    for (const QString &text : reference)
        referenceSets.append(matchWordSet(text));
    QStringList kept;
    for (const QString &item : items) {
        const QSet<QString> words = matchWordSet(item);
        if (std::any_of(referenceSets.begin(), referenceSets.end(),
                        [&](const QSet<QString> &other) { return setsNest(words, other); }))
            kept.append(item);
    }
    return kept;
}

QStringList recurringAcross(const QList<QStringList> &lists, int minimum)
{
    QList<QList<QSet<QString>>> listSets;
    for (const QStringList &list : lists) {
        QList<QSet<QString>> sets;
        for (const QString &item : list)
            sets.append(matchWordSet(item));
        listSets.append(sets);
    }
    QStringList result;
    QList<QSet<QString>> resultSets;
    for (qsizetype l = 0; l < lists.size(); ++l) {
        for (qsizetype i = 0; i < lists[l].size(); ++i) {
            const QSet<QString> &words = listSets[l][i];
            if (std::any_of(resultSets.begin(), resultSets.end(),
                            [&](const QSet<QString> &kept) { return setsNest(kept, words); }))
                continue;
            const auto count = std::count_if(listSets.begin(), listSets.end(), [&](const QList<QSet<QString>> &sets) {
                return std::any_of(sets.begin(), sets.end(),
                                   [&](const QSet<QString> &other) { return setsNest(words, other); });
            });
            if (count >= minimum) {
                result.append(lists[l][i]);
                resultSets.append(words);
            }
        }
    }
    return result;
}

QStringList clusterKeepLongest(const QStringList &items)
{
    struct Group
    {
        QList<QSet<QString>> memberWords;
        QString longest;
        int longestLength = 0;
    };
    QList<Group> groups;
    for (const QString &item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QSet<QString> words = matchWordSet(trimmed);
        const int length = graphemeLength(trimmed);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
            return std::any_of(g.memberWords.begin(), g.memberWords.end(),
                               [&](const QSet<QString> &member) { return setsNest(member, words); });
        });
        if (group == groups.end()) {
            groups.append(Group {{words}, trimmed, length});
            continue;
        }
        group->memberWords.append(words);
        if (length > group->longestLength) {
            group->longest = trimmed;
            group->longestLength = length;
        }
    }
    QStringList result;
    for (const Group &group : groups)
        result.append(group.longest);
    return result;
}

QStringList dedupeByKey(const QStringList &items, const QStringList &reference,
                        const std::function<QString(const QString &)> &keyOf)
{
    const auto key = [&](const QString &text) {
        return keyOf ? keyOf(text) : lowerKey(text);
    };
    QStringList seen;
    for (const QString &text : reference) {
        const QString k = key(text);
        if (!k.isEmpty())
            seen.append(k);
    }
    QStringList result;
    for (const QString &item : items) {
        const QString k = key(item);
        if (k.isEmpty())
            continue;
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const QString &other) { return k.contains(other) || other.contains(k); }))
            continue;
        seen.append(k);
        result.append(item);
    }
    return result;
}

QString stripSpeakerLabel(const QString &line)
{
    const QString trimmed = trimSpacesAndTabs(line);
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon < 0)
        return trimmed;
    const QString label = trimmed.left(colon);
    if (graphemeLength(label) <= 12 && (!label.contains(u' ') || label.toLower().startsWith(u"speaker")))
        return trimSpacesAndTabs(trimmed.mid(colon + 1));
    return trimmed;
}

bool looksLikeProse(const QString &candidate)
{
    for (qsizetype i = 0; i < candidate.size(); ++i) {
        const QChar c = candidate.at(i);
        if ((c == u'.' || c == u'!' || c == u'?') && (i + 1 == candidate.size() || candidate.at(i + 1).isSpace()))
            return true;
    }
    const QStringList words = matchWords(candidate);
    if (words.isEmpty() || words.size() > 6)
        return true;
    return std::any_of(words.begin(), words.end(), [](const QString &w) { return systemStopWords().contains(w); });
}

QStringList groundedSystems(const QStringList &candidates, const QString &transcript)
{
    static const QStringList webMarks {QStringLiteral("www."), QStringLiteral("http"), QStringLiteral(".com"),
                                       QStringLiteral(".org"), QStringLiteral(".gov"), QStringLiteral(".net")};
    // The candidates that may name a system, each with the words of it the
    // transcript has to hold.
    std::vector<std::pair<QString, QStringList>> possible;
    QStringList wanted;
    for (const QString &candidate : candidates) {
        const QString lowered = candidate.toLower();
        if (std::any_of(webMarks.begin(), webMarks.end(), [&](const QString &m) { return lowered.contains(m); }))
            continue;
        if (looksLikeProse(candidate))
            continue;
        const QStringList words = matchWords(candidate);
        if (words.isEmpty())
            continue;
        QStringList needed;
        for (const QString &word : words) {
            if (graphemeLength(word) < 2)
                continue;
            needed.append(word);
            if (!wanted.contains(word))
                wanted.append(word);
        }
        possible.emplace_back(candidate, needed);
    }
    // One pass over the transcript's words that looks only for those (a
    // meeting of hours is never split into a list or a set of its words),
    // over as soon as each was found. A transcript without a word grounds
    // nothing.
    bool saidAnything = false;
    QSet<QString> said;
    forEachMatchWord(transcript, [&](QStringView word) {
        saidAnything = true;
        const auto it = std::find(wanted.begin(), wanted.end(), word);
        if (it != wanted.end())
            said.insert(*it);
        return said.size() < wanted.size();
    });
    if (!saidAnything)
        return {};
    QStringList kept;
    for (const auto &[candidate, needed] : possible) {
        if (std::all_of(needed.begin(), needed.end(), [&](const QString &w) { return said.contains(w); }))
            kept.append(candidate);
    }
    return kept;
}

QStringList dropSystemsNamingPeople(const QStringList &systems, const QList<Person> &people)
{
    if (people.isEmpty())
        return systems;
    QSet<QString> nameWords;
    for (const Person &person : people) {
        for (const QString &word : matchWords(person.name)) {
            if (graphemeLength(word) > 3)
                nameWords.insert(word);
        }
    }
    QStringList kept;
    for (const QString &system : systems) {
        const bool isName = std::any_of(people.begin(), people.end(),
                                        [&](const Person &p) { return recorder::namesMatch(system, p.name); });
        const QStringList words = matchWords(system);
        const bool sharesWord = std::any_of(words.begin(), words.end(), [&](const QString &w) {
            return graphemeLength(w) > 3 && nameWords.contains(w);
        });
        if (!isName && !sharesWord)
            kept.append(system);
    }
    return kept;
}

} // namespace ph::intelligence
