#include "workmemory/SecretRedactor.h"

#include "workmemory/WorkMemoryExclusion.h"

#include <QMap>
#include <QRegularExpression>

#include <unicode/ubrk.h>
#include <unicode/uregex.h>

#include <algorithm>
#include <array>
#include <memory>

namespace ph::workmemory {

namespace {

constexpr int kScrollbackLines = 200;
constexpr qsizetype kLongestLine = 20000;

// Not right after a token character: a secret starts a word.
#define PH_WORD_START "(?<![A-Za-z0-9_-])"

bool luhnValidator(QStringView matched)
{
    return passesLuhnCheck(matched);
}

// Characters a wrapped token may hold on both sides of the line break.
bool isJoinCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'
        || c == u'.' || c == u'/' || c == u'=' || c == u'_';
}

bool isBase64Character(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/'
        || u == u'=';
}

// After a private-key begin boundary without an end boundary: the rest of
// its line and the following lines while they hold nothing but base64
// characters (around spaces and tabs); the first other line ends the key.
qsizetype endOfKeyBody(const QString &input, qsizetype from)
{
    const auto lineIsKeyMaterial = [&](qsizetype start, qsizetype end) {
        bool any = false;
        for (qsizetype i = start; i < end; ++i) {
            const QChar c = input[i];
            if (c == u' ' || c == u'\t')
                continue;
            if (!isBase64Character(c))
                return false;
            any = true;
        }
        return any;
    };
    const auto lineEnd = [&](qsizetype start) {
        qsizetype end = start;
        while (end < input.size() && input[end] != u'\n' && input[end] != u'\r')
            ++end;
        return end;
    };
    qsizetype end = from;
    // The rest of the boundary's own line.
    const qsizetype restEnd = lineEnd(from);
    if (restEnd > from) {
        if (!lineIsKeyMaterial(from, restEnd))
            return end;
        end = restEnd;
    }
    while (end < input.size()) {
        qsizetype next = end;
        if (input[next] == u'\r')
            ++next;
        if (next < input.size() && input[next] == u'\n')
            ++next;
        if (next == end)
            break;
        const qsizetype nextEnd = lineEnd(next);
        if (!lineIsKeyMaterial(next, nextEnd))
            break;
        end = nextEnd;
    }
    return end;
}

struct Span
{
    qsizetype start;
    qsizetype end;
    int detector;
};

struct RegexCloser
{
    void operator()(URegularExpression *regex) const { uregex_close(regex); }
};

// Appends the spans of one detector's matches in [regionStart, regionEnd)
// of `data`, mapped to offsets of the input through `offsets` (none: `data`
// is the input). Look-arounds see past the region.
void scanRegion(URegularExpression *regex, const SecretDetector &detector, int index, const char16_t *data,
                int32_t regionStart, int32_t regionEnd, const std::vector<qsizetype> *offsets, const QString &input,
                std::vector<Span> &spans)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t groups = uregex_groupCount(regex, &status);
    const auto inputOffset = [offsets](int32_t at) {
        return offsets ? (*offsets)[size_t(at)] : qsizetype(at);
    };
    int32_t from = regionStart;
    while (from < regionEnd) {
        uregex_setRegion(regex, from, regionEnd, &status);
        if (U_FAILURE(status) || !uregex_findNext(regex, &status) || U_FAILURE(status))
            break;
        const int32_t matchStart = uregex_start(regex, 0, &status);
        const int32_t matchEnd = uregex_end(regex, 0, &status);
        from = matchEnd > matchStart ? matchEnd : matchStart + 1;
        int32_t start = -1;
        int32_t end = -1;
        if (detector.group == 0) {
            start = matchStart;
            end = matchEnd;
        } else {
            for (int32_t g = 1; g <= groups; ++g) {
                const int32_t s = uregex_start(regex, g, &status);
                if (s >= 0) {
                    start = s;
                    end = uregex_end(regex, g, &status);
                    break;
                }
            }
        }
        if (U_FAILURE(status) || start < 0 || end <= start)
            continue;
        if (detector.validator && !detector.validator(QStringView(data + start, end - start))) {
            // A rejected match may hold a shorter one that passes (a card
            // number followed by another number); else the search goes on
            // from the next character, not after the rejected match.
            end = detector.shorterMatch ? int32_t(detector.shorterMatch(QStringView(data + start, end - start))) : 0;
            if (end <= 0) {
                from = matchStart + 1;
                continue;
            }
            end += start;
            from = end;
        }
        Span span {inputOffset(start), inputOffset(end - 1) + 1, index};
        if (detector.takesKeyBody && uregex_start(regex, 1, &status) < 0)
            span.end = endOfKeyBody(input, span.end);
        spans.push_back(span);
    }
}

bool isRunCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/'
        || c == u'=';
}

bool isNameCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || QChar::isSpace(c);
}

using Regions = std::vector<std::pair<qsizetype, qsizetype>>;

// Runs of base64 characters at least `minimum` long: key material lies only there.
Regions base64Runs(const char16_t *data, qsizetype length, qsizetype minimum)
{
    Regions regions;
    for (qsizetype at = 0; at < length;) {
        if (!isRunCharacter(data[at])) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < length && isRunCharacter(data[end]))
            ++end;
        if (end - at >= minimum)
            regions.emplace_back(at, end);
        at = end;
    }
    return regions;
}

// Around each place a credential's name or a URL's "://" occurs: from the
// start of the word it is in to the end of the value after the next "=" or
// ":" (for a name) or of the address (for "://").
Regions anchoredRegions(const char16_t *data, const std::u16string &lowered, const std::vector<std::u16string> &anchors,
                        bool address)
{
    const qsizetype length = qsizetype(lowered.size());
    Regions regions;
    for (const std::u16string &anchor : anchors) {
        for (size_t found = lowered.find(anchor); found != std::u16string::npos;
             found = lowered.find(anchor, found + 1)) {
            qsizetype start = qsizetype(found);
            if (address) {
                while (start > 0
                       && (isNameCharacter(data[start - 1]) || data[start - 1] == u'+' || data[start - 1] == u'.'))
                    --start;
            } else {
                while (start > 0 && isNameCharacter(data[start - 1]))
                    --start;
            }
            qsizetype end = qsizetype(found + anchor.size());
            if (!address) {
                // To the "=" or ":" after the name, then over white space, a quote and the value.
                while (end < length && data[end] != u'=' && data[end] != u':' && !isSpace(data[end]))
                    ++end;
                while (end < length && isSpace(data[end]))
                    ++end;
                if (end < length && (data[end] == u'=' || data[end] == u':'))
                    ++end;
                while (end < length && isSpace(data[end]))
                    ++end;
            }
            while (end < length && !isSpace(data[end]))
                ++end;
            regions.emplace_back(start, end);
        }
    }
    return regions;
}

// One detector over `data`: skipped when the text lacks what every match
// holds, and searched only where a match can be when the detector says so.
void findSpans(URegularExpression *regex, const SecretDetector &detector, int index, const char16_t *data,
               qsizetype length, const std::u16string &lowered, const std::vector<qsizetype> *offsets,
               const QString &input, std::vector<Span> &spans)
{
    if (!detector.needle.isEmpty()) {
        const QString needle = detector.needle.toLower();
        if (lowered.find(reinterpret_cast<const char16_t *>(needle.utf16()), 0, size_t(needle.size()))
            == std::u16string::npos)
            return;
    }
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(regex, reinterpret_cast<const UChar *>(data), int32_t(length), &status);
    uregex_useTransparentBounds(regex, true, &status);
    if (U_FAILURE(status))
        return;
    Regions regions;
    switch (detector.scope) {
    case SecretDetector::Scope::Whole: regions.emplace_back(0, length); break;
    case SecretDetector::Scope::Base64Runs: regions = base64Runs(data, length, 32); break;
    case SecretDetector::Scope::CredentialNames: {
        static const std::vector<std::u16string> names {u"key",   u"secret",     u"token",
                                                        u"passw", u"passphrase", u"credential"};
        regions = anchoredRegions(data, lowered, names, false);
        break;
    }
    case SecretDetector::Scope::Addresses: {
        static const std::vector<std::u16string> schemes {u"://"};
        regions = anchoredRegions(data, lowered, schemes, true);
        break;
    }
    }
    for (const auto &[start, end] : regions)
        scanRegion(regex, detector, index, data, int32_t(start), int32_t(end), offsets, input, spans);
}

// The longest leading part of a rejected card match that ends before a
// separator and passes the Luhn test, as a length; 0 when there is none.
qsizetype shorterCardNumber(QStringView matched)
{
    for (qsizetype end = matched.size() - 1; end > 0; --end) {
        if ((matched[end] == u' ' || matched[end] == u'-') && matched[end - 1].isDigit()
            && passesLuhnCheck(matched.first(end)))
            return end;
    }
    return 0;
}

// Values of a credential assignment that are code, not a secret: a
// comparison ("key == x", "key :: x"), a call ("key = make(...)"), a
// braced, bracketed or parenthesised expression, or the closing part of one
// ("for (key : keys)").
bool isAssignedValue(QStringView value)
{
    static const QRegularExpression call(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.:>-]*\\("));
    // Code after a "key:" label or a "key =": "case Key_Shift: return",
    // "key = reinterpret_cast<...>", "keys = new ...".
    static const QRegularExpression keyword(
        QStringLiteral("^(?:case|return|break|continue|emit|new|delete|default|static_cast|reinterpret_cast"
                       "|const_cast|dynamic_cast|qobject_cast)(?![A-Za-z0-9_])"));
    if (value.isEmpty() || QStringLiteral("=:{[(").contains(value.front()))
        return false;
    if (call.match(value.toString()).hasMatch() || keyword.match(value.toString()).hasMatch())
        return false;
    if (value.endsWith(u')') && !value.contains(u'('))
        return false;
    return true;
}

} // namespace

const std::vector<SecretDetector> &secretDetectors()
{
    static const std::vector<SecretDetector> detectors = [] {
        std::vector<SecretDetector> table {
            {QStringLiteral("Private Key Block"),
             QStringLiteral("-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----"
                            "(?:[\\s\\S]*?(-----END (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----))?"),
             0, nullptr, true},
            {QStringLiteral("Anthropic API Key"), QStringLiteral("sk-ant-(?<![A-Za-z0-9_-]sk-ant-)[A-Za-z0-9_-]*")},
            {QStringLiteral("OpenAI API Key"),
             QStringLiteral("sk-(?<![A-Za-z0-9_-]sk-)(?:proj-|svcacct-|admin-)?[A-Za-z0-9_-]*")},
            {QStringLiteral("Google API Key"), QStringLiteral("AIza(?<![A-Za-z0-9_-]AIza)[A-Za-z0-9_-]*")},
            {QStringLiteral("GitHub Token"),
             QStringLiteral("g(?<![A-Za-z0-9_-]g)(?:h[pousr]_[A-Za-z0-9]*|ithub_pat_[A-Za-z0-9_]*)")},
            {QStringLiteral("Slack Token"), QStringLiteral("xox(?<![A-Za-z0-9_-]xox)[abeprs]-[A-Za-z0-9-]*")},
            {QStringLiteral("Stripe Key"),
             QStringLiteral("(?:sk|pk|rk|whsec)_(?<![A-Za-z0-9_-](?:sk|pk|rk|whsec)_)(?:test|live)_[A-Za-z0-9]*")},
            {QStringLiteral("JSON Web Token"),
             QStringLiteral("eyJ(?<![A-Za-z0-9_-]eyJ)[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]*")},
            {QStringLiteral("AWS Access Key Id"),
             QStringLiteral("A(?<![A-Za-z0-9]A)(?:KIA|SIA|BIA|CCA|GPA|IDA|ROA|NPA)[A-Z0-9]{16}(?![A-Za-z0-9])")},
            {QStringLiteral("Telegram Bot Token"),
             QStringLiteral(PH_WORD_START "(?:bot)?[0-9]{8,10}:AA[A-Za-z0-9_-]{30,}")},
            {QStringLiteral("Meta Access Token"), QStringLiteral("EAA(?<![A-Za-z0-9_-]EAA)[A-Za-z0-9]{20,}")},
            {QStringLiteral("Bearer Token"),
             QStringLiteral("[Bb](?<![A-Za-z0-9_-][Bb])(?i:earer)\\s+([A-Za-z0-9._~+/=-]{8,})"), 1},
            // Any-case scheme; the password runs to the last "@" of the authority.
            {QStringLiteral("URL Credentials"),
             QStringLiteral(PH_WORD_START "[A-Za-z][A-Za-z0-9+.-]*://[^\\s/:@]+:([^\\s/?#]+)@"), 1},
            {QStringLiteral("Credential Flag"),
             QStringLiteral("--(?<![A-Za-z0-9_-]--)(?i:api[-_]?key|key|token|secret|password|passwd|auth[-_]?token"
                            "|access[-_]?token)(?:=|\\s+)([^\\s'\"]+)"),
             1},
            // "-u user:password", and the credentials of an "Authorization: Basic" header.
            {QStringLiteral("Basic Auth Credentials"),
             QStringLiteral("(?:-u(?<![A-Za-z0-9_-]-u)\\s+[^\\s:]+:(\\S+)|[Aa](?<![A-Za-z0-9_-][Aa])(?i:uthorization)[ "
                            "\\t]*:[ \\t]*(?i:basic)[ \\t]+"
                            "([A-Za-z0-9+/=._~-]+))"),
             1},
            {QStringLiteral("Credential Assignment"),
             QStringLiteral(PH_WORD_START
                            "(?i:(?:[a-z0-9]+[_-])*(?:api[_-]?keys?|keys?|secrets?|tokens?|passwords?|passwd"
                            "|passphrase|credentials?)(?:[_-][a-z0-9_-]*)?)"
                            "\\s*[=:]\\s*['\"]?([^\\s'\"`,;]+)"),
             1, &isAssignedValue},
            // Padded base64; unpadded runs that mix upper case, lower case and
            // digits; hex runs that mix digits and letters.
            {QStringLiteral("Base64 Key Material"),
             QStringLiteral("(?<![A-Za-z0-9+/=])(?:[A-Za-z0-9+/]{32,}={1,2}(?![A-Za-z0-9+/=])"
                            "|(?=[A-Za-z0-9+/]*[A-Z])(?=[A-Za-z0-9+/]*[a-z])(?=[A-Za-z0-9+/]*[0-9])"
                            "[A-Za-z0-9+/]{32,}(?![A-Za-z0-9+/=])"
                            "|(?=[0-9a-fA-F]*[0-9])(?=[0-9a-fA-F]*[a-fA-F])[0-9a-fA-F]{32,}(?![A-Za-z0-9+/=]))")},
            {QStringLiteral("Credit Card Number"), QStringLiteral("(?<![0-9])[0-9](?:[ -]?[0-9]){11,18}(?![0-9])"), 0,
             &luhnValidator, false, &shorterCardNumber},
        };
        // What every match of a detector holds, so a text without it is not searched.
        const std::pair<const char *, const char *> needles[] = {
            {"Private Key Block", "PRIVATE KEY"}, {"Anthropic API Key", "sk-ant-"}, {"OpenAI API Key", "sk-"},
            {"Google API Key", "AIza"},           {"Slack Token", "xox"},           {"JSON Web Token", "eyJ"},
            {"Telegram Bot Token", ":AA"},        {"Meta Access Token", "EAA"},     {"Bearer Token", "bearer"},
            {"URL Credentials", "://"},           {"Credential Flag", "--"},
        };
        for (SecretDetector &detector : table) {
            for (const auto &[name, needle] : needles)
                if (detector.name == QLatin1String(name))
                    detector.needle = QString::fromLatin1(needle);
            detector.needsTokenEnd = detector.name == QLatin1String("AWS Access Key Id")
                || detector.name == QLatin1String("Base64 Key Material")
                || detector.name == QLatin1String("Credit Card Number");
            if (detector.name == QLatin1String("Base64 Key Material"))
                detector.scope = SecretDetector::Scope::Base64Runs;
            else if (detector.name == QLatin1String("Credential Assignment"))
                detector.scope = SecretDetector::Scope::CredentialNames;
            else if (detector.name == QLatin1String("URL Credentials"))
                detector.scope = SecretDetector::Scope::Addresses;
        }
        return table;
    }();
    return detectors;
}

RedactedText redactSecrets(const QString &text)
{
    if (text.isEmpty())
        return {text, {}};

    const qsizetype length = text.size();
    const char16_t *input = reinterpret_cast<const char16_t *>(text.utf16());
    // The copy the detectors read: a run of line breaks between two token
    // characters is left out, so a token wrapped across lines is one again.
    // `parity` 0 or 1 joins every other such run (the even or the odd
    // ones), -1 all of them and -2 none.
    struct Copy
    {
        std::u16string text;
        std::vector<qsizetype> offsets;
        std::u16string lower; // ASCII lower case, for the detectors' quick checks
    };
    // Each thread keeps its own buffers from call to call.
    thread_local std::array<Copy, 4> copies;
    const auto fill = [&](Copy &copy, int parity) {
        copy.text.clear();
        copy.offsets.clear();
        copy.text.reserve(size_t(length));
        copy.offsets.reserve(size_t(length));
        int joinable = 0;
        for (qsizetype i = 0; i < length;) {
            const char16_t c = input[i];
            if (c == u'\r' || c == u'\n') {
                qsizetype runEnd = i;
                while (runEnd < length && (input[runEnd] == u'\r' || input[runEnd] == u'\n'))
                    ++runEnd;
                if (!copy.text.empty() && runEnd < length && isJoinCharacter(copy.text.back())
                    && isJoinCharacter(input[runEnd]) && (parity == -1 || (parity >= 0 && joinable++ % 2 == parity))) {
                    i = runEnd;
                    continue;
                }
            }
            copy.text.push_back(c);
            copy.offsets.push_back(i);
            ++i;
        }
        copy.lower.assign(copy.text);
        for (char16_t &c : copy.lower)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
    };
    Copy &joined = copies[0];
    fill(joined, -1);

    // Joining glues a secret on its own line to its neighbours, whose
    // characters then hide where it starts or ends: when anything was
    // joined, each detector also reads the text as it stands, and those
    // that need the end of a token (key ids, key material, card numbers)
    // also read copies that join every other line break, where a wrapped
    // token's own break is joined and the next one is not.
    const bool anyJoined = joined.text.size() != size_t(length);
    if (anyJoined) {
        fill(copies[1], -2);
        fill(copies[2], 0);
        fill(copies[3], 1);
    }
    std::vector<Span> spans;
    const auto &detectors = secretDetectors();
    for (int d = 0; d < int(detectors.size()); ++d) {
        const SecretDetector &detector = detectors[size_t(d)];
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<URegularExpression, RegexCloser> regex(
            uregex_open(reinterpret_cast<const UChar *>(detector.pattern.utf16()), int32_t(detector.pattern.size()), 0,
                        nullptr, &status));
        if (U_FAILURE(status) || !regex)
            continue;
        const auto search = [&](const Copy &copy) {
            findSpans(regex.get(), detector, d, copy.text.data(), qsizetype(copy.text.size()), copy.lower,
                      &copy.offsets, text, spans);
        };
        search(joined);
        if (!anyJoined)
            continue;
        search(copies[1]);
        if (detector.needsTokenEnd) {
            search(copies[2]);
            search(copies[3]);
        }
    }
    if (spans.empty())
        return {text, {}};

    std::stable_sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    std::vector<Span> merged;
    for (const Span &span : spans) {
        if (!merged.empty() && merged.back().end >= span.start)
            merged.back().end = std::max(merged.back().end, span.end);
        else
            merged.push_back(span);
    }

    QString out;
    out.reserve(length);
    QMap<QString, qint64> counts;
    qsizetype copied = 0;
    for (const Span &span : merged) {
        out.append(QStringView(text).mid(copied, span.start - copied));
        const QString &name = detectors[size_t(span.detector)].name;
        out.append(QStringLiteral("[redacted: ") + name + u']');
        ++counts[name];
        copied = span.end;
    }
    out.append(QStringView(text).mid(copied));

    QList<RedactionRecord> records;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        records.append({it.key(), it.value()});
    return {out, records};
}

RedactedText flattenCapturedNodes(const QList<CapturedNode> &nodes)
{
    QStringList kept;
    qint64 secure = 0;
    qint64 scrollback = 0;
    for (const CapturedNode &node : nodes) {
        if (isSecureFieldRole(node.role, node.subrole)) {
            ++secure;
            continue;
        }
        auto [tail, removed] = tailLines(node.text, kScrollbackLines);
        scrollback += removed;
        kept.append(std::move(tail));
    }
    RedactedText result {kept.join(u'\n'), {}};
    if (secure > 0)
        result.redactions.append({QStringLiteral("Password Field"), secure});
    if (scrollback > 0)
        result.redactions.append({QStringLiteral("Scrollback"), scrollback});
    return result;
}

bool isSecureFieldRole(QStringView role, const std::optional<QString> &subrole)
{
    const auto names = [](QStringView text) {
        const QString lower = lowerCased(text);
        return lower.contains(QLatin1String("secure")) || lower.contains(QLatin1String("password"));
    };
    return names(role) || (subrole && names(*subrole));
}

std::optional<QString> readerSubrole(const std::optional<QString> &subrole, bool editable, QStringView name,
                                     QStringView description)
{
    if (!editable)
        return subrole;
    static const QRegularExpression secretLabel(
        QStringLiteral("\\b(?:password|passphrase|passcode|pin|secret|token|api[ _-]?key|security[ _-]?code)s?\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (secretLabel.match(name).hasMatch() || secretLabel.match(description).hasMatch())
        return kSecureSubrole;
    return subrole;
}

qsizetype graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *iterator
        = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    if (U_FAILURE(status) || !iterator)
        return text.size();
    qsizetype count = 0;
    for (int32_t at = ubrk_next(iterator); at != UBRK_DONE; at = ubrk_next(iterator))
        ++count;
    ubrk_close(iterator);
    return count;
}

std::pair<QString, qint64> tailLines(const QString &text, int limit)
{
    QList<QStringView> lines = QStringView(text).split(u'\n');
    qint64 removed = 0;
    if (lines.size() > limit) {
        removed = lines.size() - limit;
        lines.remove(0, lines.size() - limit);
    }
    // A line of at most 20,000 code units holds at most as many characters.
    const auto tooLong = [](QStringView line) {
        return line.size() > kLongestLine && graphemeCount(line) > kLongestLine;
    };
    removed += lines.removeIf(tooLong);
    QString joined;
    qsizetype total = lines.isEmpty() ? 0 : lines.size() - 1;
    for (QStringView line : lines)
        total += line.size();
    joined.reserve(total);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined.append(u'\n');
        joined.append(lines[i]);
    }
    return {joined, removed};
}

bool passesLuhnCheck(QStringView matched)
{
    std::vector<int> digits;
    for (QChar c : matched)
        if (c >= u'0' && c <= u'9')
            digits.push_back(c.unicode() - u'0');
    if (digits.size() < 13 || digits.size() > 19)
        return false;
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int value = *it;
        if (doubled) {
            value *= 2;
            if (value > 9)
                value -= 9;
        }
        sum += value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

} // namespace ph::workmemory
