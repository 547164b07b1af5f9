/*
 * Derives company domains from websites, names and mail addresses, and keeps the stored values
 * that some of them come from. Text with a dot is read as a website and other text as a name; both
 * paths give no result when unsure. The store functions write to the user defaults, and
 * sellerCompanyDomain() and ownEmailDomains() read those keys back, deriving the domain at each
 * call. The functions share no other changing state.
 */
#include "core/CompanyDomain.h"

#include "platform/UserDefaults.h"

#include <QSet>
#include <QUrl>

namespace ph {

namespace {

// Entries must be in lower case, because domainFromName() looks up words it has already
// lower-cased.
const QSet<QString> &noiseWords()
{
    static const QSet<QString> words {
        QStringLiteral("phone"), QStringLiteral("phones"), QStringLiteral("connect"),  QStringLiteral("teams"),
        QStringLiteral("voice"), QStringLiteral("meet"),   QStringLiteral("meetings"), QStringLiteral("cloud"),
        QStringLiteral("suite"), QStringLiteral("one"),    QStringLiteral("hub"),      QStringLiteral("desk"),
        QStringLiteral("chat"),  QStringLiteral("video"),
    };
    return words;
}

const QSet<QString> &publicMailDomains()
{
    static const QSet<QString> domains {
        QStringLiteral("gmail.com"),   QStringLiteral("googlemail.com"), QStringLiteral("outlook.com"),
        QStringLiteral("hotmail.com"), QStringLiteral("live.com"),       QStringLiteral("msn.com"),
        QStringLiteral("yahoo.com"),   QStringLiteral("ymail.com"),      QStringLiteral("icloud.com"),
        QStringLiteral("me.com"),      QStringLiteral("mac.com"),        QStringLiteral("aol.com"),
        QStringLiteral("proton.me"),   QStringLiteral("protonmail.com"), QStringLiteral("pm.me"),
        QStringLiteral("gmx.com"),     QStringLiteral("gmx.de"),         QStringLiteral("mail.com"),
        QStringLiteral("zoho.com"),    QStringLiteral("yandex.com"),     QStringLiteral("fastmail.com"),
        QStringLiteral("hey.com"),     QStringLiteral("qq.com"),         QStringLiteral("163.com"),
        QStringLiteral("126.com"),     QStringLiteral("web.de"),         QStringLiteral("t-online.de"),
        QStringLiteral("orange.fr"),   QStringLiteral("free.fr"),        QStringLiteral("telenet.be"),
        QStringLiteral("bluewin.ch"),  QStringLiteral("seznam.cz"),
    };
    return domains;
}

// Combining marks count as part of a word, so a letter followed by a separate accent does not
// split the name in two.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// Splits at everything that is not a word character: "Acme-Voice" gives "acme" and "voice", and so
// "acme.com". "Acme Tools" gives nothing, since "tools" is not a noise word and the name may
// belong to another company. The first word is not checked against the noise words.
std::optional<QString> domainFromName(const QString &name)
{
    QStringList words;
    QString word;
    for (const QChar c : name.toLower()) {
        if (isWordCharacter(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // The last word has no separator after it, so the loop has not stored it yet.
    if (!word.isEmpty())
        words.append(word);
    // Text made of punctuation alone reaches this point without a word.
    if (words.isEmpty())
        return std::nullopt;
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (!noiseWords().contains(words.at(i)))
            return std::nullopt;
    }
    return words.first() + QStringLiteral(".com");
}

std::optional<QString> domainFromWebsite(QString website)
{
    // Without a scheme QUrl would read "acme.com" as a path and leave the host empty.
    if (!website.startsWith(u"http"))
        website.prepend(u"https://");
    // A name with a dot, such as "Acme Inc. Group", also comes here; the spaces make its host
    // invalid, so it gives nothing.
    const QUrl url(website, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    QString host = url.host().toLower();
    if (host.startsWith(u"www."))
        host.remove(0, 4);
    return host;
}

} // namespace

std::optional<QString> domainFromNameOrURL(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.contains(u'.'))
        return domainFromWebsite(trimmed);
    return domainFromName(trimmed);
}

QString websiteWithScheme(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (trimmed.startsWith(scheme, Qt::CaseInsensitive))
            return scheme + trimmed.mid(scheme.size());
    }
    return QStringLiteral("https://") + trimmed;
}

std::optional<QString> domainFromEmail(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString address = text->trimmed().toLower();
    if (address.isEmpty())
        return std::nullopt;
    const QStringList parts = address.split(u'@', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    const QString &domain = parts.at(1);
    if (!domain.contains(u'.') || domain.startsWith(u'.') || domain.endsWith(u'.'))
        return std::nullopt;
    const QStringList labels = domain.split(u'.', Qt::SkipEmptyParts);
    if (labels.isEmpty() || labels.last().size() <= 1)
        return std::nullopt;
    if (publicMailDomains().contains(domain))
        return std::nullopt;
    return domain;
}

std::optional<QString> emailDomain(const QString &email)
{
    const QStringList pieces = email.toLower().split(u'@', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    return pieces.at(1);
}

void storeUserEmailDomain(const std::optional<QString> &email, platform::UserDefaults &defaults)
{
    const QString key = QString::fromLatin1(kUserEmailDomainKey);
    if (email) {
        const QStringList pieces = email->split(u'@', Qt::SkipEmptyParts);
        const QString domain = pieces.isEmpty() ? QString() : pieces.last().toLower();
        if (!domain.isEmpty()) {
            defaults.set(key, domain);
            return;
        }
    }
    // Reached with no e-mail or an empty domain. Removing the key keeps the domain of an earlier
    // account from counting as the user's own.
    defaults.remove(key);
}

QSet<QString> ownEmailDomains(const std::optional<QString> &extra, const platform::UserDefaults &defaults)
{
    QSet<QString> domains;
    const auto add = [&domains](const std::optional<QString> &domain) {
        if (!domain)
            return;
        qsizetype begin = 0;
        qsizetype end = domain->size();
        const auto blank = [](QChar c) {
            return c == u' ' || c == u'\t';
        };
        while (begin < end && blank(domain->at(begin)))
            ++begin;
        // The bound against begin matters for text of blanks only: two spaces leave begin and end
        // both at 2, the cleaned text is empty, and nothing is inserted.
        while (end > begin && blank(domain->at(end - 1)))
            --end;
        const QString cleaned = domain->mid(begin, end - begin).toLower();
        if (!cleaned.isEmpty())
            domains.insert(cleaned);
    };
    const QVariant stored = defaults.object(QLatin1String(kUserEmailDomainKey));
    // A stored value of another type is ignored, not converted to text.
    if (stored.typeId() == QMetaType::QString)
        add(stored.toString());
    add(sellerCompanyDomain(defaults));
    add(extra);
    return domains;
}

std::optional<QString> sellerCompanyDomain(const platform::UserDefaults &defaults)
{
    const auto stored = [&](const char *key) -> std::optional<QString> {
        const QVariant value = defaults.object(QLatin1String(key));
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    // The name is tried also when a website is stored but gives no domain. A stored website
    // without a dot is itself read as a name here.
    if (auto domain = domainFromNameOrURL(stored(kSellerCompanyURLKey)))
        return domain;
    return domainFromNameOrURL(stored(kSellerCompanyNameKey));
}

void storeSellerCompany(const std::optional<QString> &url, const std::optional<QString> &name,
                        platform::UserDefaults &defaults)
{
    // Each key is handled on its own, so a report with only a name replaces the name and keeps the
    // earlier website.
    const auto store = [&](const char *key, const std::optional<QString> &value) {
        if (!value)
            return;
        const QString trimmed = value->trimmed();
        if (!trimmed.isEmpty())
            defaults.set(QLatin1String(key), trimmed);
    };
    store(kSellerCompanyURLKey, url);
    store(kSellerCompanyNameKey, name);
}

} // namespace ph
