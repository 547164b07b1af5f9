/*
 * Sorts a question into one intent by fixed phrases and by the companies it names. classify() runs
 * its tests in a set order and the first hit wins, so the order is as much a part of the rules as
 * the phrases. Names are matched by whole words: words() splits the text, lowerWordSet() folds the
 * case and mentions() compares the sets. The remaining tests stand alone, lower-case the question
 * themselves and look for phrases in it. No state is kept beyond constant tables built on first
 * use.
 */
#include "chat/ChatIntent.h"

#include <QRegularExpression>
#include <QSet>

#include <initializer_list>

namespace ph::chat::Intent {

namespace {

// The text must already be lower-cased and the phrases written in lower case, as the comparison
// itself is case-sensitive. Word boundaries play no part, so a phrase may be a stem.
bool containsAny(const QString &lower, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases) {
        if (lower.contains(QLatin1StringView(phrase)))
            return true;
    }
    return false;
}

// Words too common to identify a company or person. A name made up of nothing else, such as "The
// One", loses all its words in mentions() and can't be matched.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word : {"are", "the",  "and", "for", "you", "they", "our", "their", "was", "has", "can", "all",
                                 "how", "what", "who", "why", "now", "get",  "see", "use",   "one", "two", "new", "top",
                                 "end", "set",  "go",  "at",  "on",  "it",   "so",  "up",    "we",  "us",  "my",  "me"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

QSet<QString> lowerWordSet(const QString &text)
{
    QSet<QString> set;
    for (const QString &word : words(text))
        set.insert(word.toLower());
    return set;
}

// Whether the question names the thing whose words are `ownWords`: a word of
// three or more characters in any case, or a shorter one written with a capital.
bool mentions(const QString &question, const QSet<QString> &questionWords, QSet<QString> ownWords)
{
    // ownWords is taken by value because it is thinned out here. One word that is left is enough
    // for a match: "Blue River" is named by a question that says only "river".
    for (const QString &stop : stopWords())
        ownWords.remove(stop);
    QSet<QString> shortWords;
    for (const QString &word : ownWords) {
        if (word.size() >= 3 && questionWords.contains(word))
            return true;
        if (word.size() < 3)
            shortWords.insert(word);
    }
    if (shortWords.isEmpty())
        return false;
    for (const QString &word : words(question)) {
        const QString lower = word.toLower();
        // The word differs from its lower-case form only if it holds a capital. For a name with
        // the word "AI", "Is AI ready" matches and "is ai ready" does not.
        if (lower != word && shortWords.contains(lower))
            return true;
    }
    return false;
}

} // namespace

QString name(ChatIntent intent)
{
    // There is no default label, so a compiler that checks switches can point out an intent added
    // to the enum but not here.
    switch (intent) {
    case ChatIntent::Calendar: return QStringLiteral("calendar");
    case ChatIntent::DealRecall: return QStringLiteral("dealRecall");
    case ChatIntent::Product: return QStringLiteral("product");
    case ChatIntent::SelfCoaching: return QStringLiteral("selfCoaching");
    case ChatIntent::Comparative: return QStringLiteral("comparative");
    case ChatIntent::Person: return QStringLiteral("person");
    case ChatIntent::Activity: return QStringLiteral("activity");
    case ChatIntent::None: return QStringLiteral("none");
    }
    return {};
}

std::optional<ChatIntent> fromName(const QString &text)
{
    // Compares against name(), so the spelling lives in one place; the match is exact, and
    // "CALENDAR" gives none. A new intent has to be added to this list as well, or its name can't
    // be read back.
    for (ChatIntent intent :
         {ChatIntent::Calendar, ChatIntent::DealRecall, ChatIntent::Product, ChatIntent::SelfCoaching,
          ChatIntent::Comparative, ChatIntent::Person, ChatIntent::Activity, ChatIntent::None}) {
        if (name(intent) == text)
            return intent;
    }
    return std::nullopt;
}

QString wireName(ChatIntent intent)
{
    switch (intent) {
    case ChatIntent::Calendar: return QStringLiteral("CALENDAR");
    case ChatIntent::DealRecall: return QStringLiteral("DEAL_RECALL");
    case ChatIntent::Product: return QStringLiteral("PRODUCT");
    case ChatIntent::SelfCoaching: return QStringLiteral("SELF_COACHING");
    case ChatIntent::Comparative: return QStringLiteral("COMPARATIVE");
    case ChatIntent::Person: return QStringLiteral("PERSON");
    case ChatIntent::Activity: return QStringLiteral("ACTIVITY");
    case ChatIntent::None: return QStringLiteral("NONE");
    }
    return {};
}

ChatIntent classify(const QString &question, const QList<KnownCompany> &companies)
{
    const QString trimmed = question.trimmed();
    const QString lower = trimmed.toLower();
    if (lower.isEmpty())
        return ChatIntent::None;
    if (containsAny(lower,
                    {"how did i", "how am i", "where am i", "my weak", "am i doing", "should i improve", "my gaps"}))
        return ChatIntent::SelfCoaching;
    // Takes the trimmed text and not the lower-cased one, because mentions() needs the capitals to
    // accept short words.
    const qsizetype mentioned = matchedCompanies(trimmed, companies).size();
    if (mentioned >= 2)
        return ChatIntent::Comparative;
    if (mentioned == 0 && isActivityQuestion(trimmed))
        return ChatIntent::Activity;
    if (containsAny(lower,
                    {"calendar", "schedule", "upcoming", "next meeting", "tomorrow", "this week", "next week",
                     "who was in", "who attended"}))
        return ChatIntent::Calendar;
    // A single company settles what the calendar phrases did not, so the product and person
    // phrases below are reached only when no company is named.
    if (mentioned == 1)
        return ChatIntent::DealRecall;
    // The space that ends "can we " keeps it from matching inside a longer word, as in "can west".
    if (containsAny(
            lower,
            {"do we support", "can we ", "does our", "our product", "pricing page", "how does our", "do we have"}))
        return ChatIntent::Product;
    if (containsAny(lower,
                    {"who's", "who is", "when did i meet", "when did i last meet", "how many times have i met",
                     "who have i met", "who do i meet"}))
        return ChatIntent::Person;
    return ChatIntent::None;
}

QStringList words(const QString &text)
{
    QStringList result;
    QString current;
    // Goes by code points, so a letter outside the basic plane is not split into surrogates. Marks
    // count as part of a word, which keeps a letter and its separate accent together.
    for (const char32_t code : text.toUcs4()) {
        if (QChar::isLetterOrNumber(code) || QChar::isMark(code)) {
            current.append(QString::fromUcs4(&code, 1));
        } else if (!current.isEmpty()) {
            result.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

QStringList matchedCompanies(const QString &question, const QList<KnownCompany> &companies)
{
    QStringList keys;
    if (companies.isEmpty())
        return keys;
    const QSet<QString> questionWords = lowerWordSet(question);
    // The words of key and name are pooled, and either may match. A company listed twice gives its
    // key twice, and classify() would then count two and answer Comparative, so the list should
    // hold one entry per company.
    for (const KnownCompany &company : companies) {
        if (mentions(question, questionWords, lowerWordSet(company.key) | lowerWordSet(company.name)))
            keys.append(company.key);
    }
    return keys;
}

QStringList matchedNames(const QString &question, const QStringList &names)
{
    QStringList matched;
    if (names.isEmpty())
        return matched;
    const QSet<QString> questionWords = lowerWordSet(question);
    for (const QString &name : names) {
        if (mentions(question, questionWords, lowerWordSet(name)))
            matched.append(name);
    }
    return matched;
}

CalendarTimeScope calendarTimeScope(const QString &question)
{
    const QString lower = question.toLower();
    if (containsAny(lower,
                    {"was in", "were in", "attended", "yesterday", "last week", "did i have", "have i had", "earlier",
                     "this morning"}))
        return CalendarTimeScope::Past;
    if (containsAny(lower, {"next", "upcoming", "tomorrow", "coming up", "rest of my day", "rest of the day"}))
        return CalendarTimeScope::Upcoming;
    return CalendarTimeScope::Any;
}

bool isActivityQuestion(const QString &question)
{
    // Several entries are stems that cover more than one form: "what have i been look" also finds
    // "looking", and "what was i research" finds "researching".
    return containsAny(question.toLower(),
                       {"what website",
                        "which website",
                        "what site",
                        "which site",
                        "what page",
                        "which page",
                        "what url",
                        "which url",
                        "what am i looking at",
                        "what am i looking",
                        "what is on my screen",
                        "what's on my screen",
                        "what am i reading",
                        "what am i on",
                        "what did i look",
                        "what did i work",
                        "what did i do",
                        "what did i read",
                        "what did i open",
                        "what did i visit",
                        "what did i browse",
                        "what did i research",
                        "what have i look",
                        "what have i work",
                        "what have i been look",
                        "what have i opened",
                        "what was i look",
                        "what was i work",
                        "what was i doing",
                        "what was i research",
                        "what websites",
                        "what web sites",
                        "what pages",
                        "what account pages",
                        "what have i been working",
                        "what am i working"});
}

bool refersToEarlierContext(const QString &question)
{
    return containsAny(question.toLower(), {"they", "their", "them", "this deal", "the call"});
}

bool asksAboutLastCall(const QString &question)
{
    const QString lower = question.toLower();
    if (containsAny(lower, {"last time we spoke", "last time we talked"}))
        return true;
    // Allows up to 24 characters between the two words: in "the last product demo" the gap is "
    // product ", 9 characters. The \b marks keep "last" from matching in "blast" and "call" in
    // "recall". "Last time we spoke" has none of these nouns, hence the phrase test above.
    static const QRegularExpression pattern(
        QStringLiteral("\\b(last|previous|latest|most recent)\\b.{0,24}?\\b(call|meeting|conversation|convo|chat|demo|"
                       "sync|standup|catchup|catch-up)\\b"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(lower).hasMatch();
}

bool asksAboutPresent(const QString &question)
{
    const QString lower = question.toLower();
    // Both a time word and a question form are needed: "are they using it today" passes through
    // "today" and "are they", while "what happened today" has only the first.
    return containsAny(lower, {"today", "right now", "currently", "at the moment", "atm", "these days", "nowadays"})
        && containsAny(lower,
                       {"are they", "are you", "is it", "is their", "is there", "do they", "does it", "have they",
                        "they use", "they using", "are using", "are we", "do we"});
}

} // namespace ph::chat::Intent
